/*
 * Converts an Object tree to and from the binary component form. writeBinary first has
 * BinaryWriter serialize the object body (prefix, class name, name, properties, children, each
 * list ended by a zero byte), then prepends the resource header and the signature, whose length
 * field covers the signature plus that body. readBinary checks the header and has BinaryReader
 * rebuild the tree recursively, refusing nesting deeper than MaxNesting and any name the text form
 * could not hold. Every read goes through need(), so malformed input throws Error with an offset
 * instead of reading past the data.
 */
#include "storage/stream/binaryform.h"
#include "storage/stream/textform.h"

#include <QtEndian>

#include <cstring>

namespace korvel::stream {

namespace {

// Each value is one of these tag bytes followed by its payload. A zero byte also ends property
// lists, child lists, lists and collections, because an empty short string has length byte 0.
enum Tag : quint8 {
    TagNull = 0, TagList = 1, TagInt8 = 2, TagInt16 = 3, TagInt32 = 4, TagExtended = 5,
    TagString = 6, TagIdent = 7, TagFalse = 8, TagTrue = 9, TagBinary = 10, TagSet = 11,
    TagLString = 12, TagNil = 13, TagCollection = 14, TagSingle = 15, TagCurrency = 16,
    TagDate = 17, TagWString = 18, TagInt64 = 19, TagUtf8String = 20,
};

// An object whose first byte has all four top bits set starts with a prefix, and the low four bits
// of that byte carry its flags.
constexpr quint8 PrefixMask = 0xF0;
constexpr quint16 ResourceType = 10;
constexpr quint16 ResourceFlags = 0x1030;
const QByteArray Signature = QByteArrayLiteral("TPF0");

// ---------------------------------------------------------------- writing

class BinaryWriter
{
public:
    // Moves the buffer out, so a second call returns an empty array.
    QByteArray take() { return std::move(m_out); }

    void object(const Object &o)
    {
        // Only these three flags are written, and any other bits in o.flags are dropped.
        const int prefixFlags = o.flags & (Object::Inherited | Object::HasPosition | Object::Inline);
        const QByteArray className = o.className.toUtf8();
        // A length byte of 240 or more would read as the prefix byte, so such
        // a class name always gets a prefix, if need be one without flags.
        if (prefixFlags || className.size() >= PrefixMask) {
            byte(PrefixMask | quint8(prefixFlags));
            // The position is written as a tagged integer, and the reader accepts it only if it
            // reads back as Integer.
            if (o.flags & Object::HasPosition)
                integer(o.position);
        }
        shortString(className);
        shortString(o.name.toUtf8());
        properties(o.properties);
        for (const Object &child : o.children)
            object(child);
        // Ends the child list. The reader reads children until it peeks this zero byte.
        byte(TagNull);
    }

private:
    void byte(quint8 b) { m_out.append(char(b)); }
    template<class T>
    void little(T v)
    {
        char buffer[sizeof(T)];
        // Byte order is little-endian whatever the host's order.
        qToLittleEndian(v, buffer);
        m_out.append(buffer, sizeof(T));
    }

    void shortString(const QByteArray &s)
    {
        // The length must fit the single length byte. Longer text throws, and the message quotes
        // its first 40 bytes.
        if (s.size() > 255)
            throw Error(QStringLiteral("De naam \"%1…\" is te lang voor de binaire vorm.")
                            .arg(QString::fromUtf8(s.left(40))));
        byte(quint8(s.size()));
        m_out.append(s);
    }

    // Lengths are signed 32-bit on the wire. The reader refuses negative values, so anything above
    // 0x7FFFFFFF is refused here as well.
    void length(qsizetype n)
    {
        if (n > 0x7FFFFFFF)
            throw Error(QStringLiteral("Een waarde is te groot voor de binaire vorm."));
        little<qint32>(qint32(n));
    }

    void properties(const QList<Property> &props)
    {
        for (const Property &p : props) {
            // An empty name would be written as the length byte 0, which the reader takes as the
            // end of the property list.
            if (p.name.isEmpty())
                throw Error(QStringLiteral("Een eigenschap zonder naam kan niet binair worden geschreven."));
            shortString(p.name.toUtf8());
            value(p.value);
        }
        byte(TagNull);
    }

    void integer(qint64 i)
    {
        // Picks the smallest tag that holds the value. For example, 100 becomes 02 64, 300
        // (0x012C) becomes 03 2C 01, and -1 becomes 02 FF.
        if (i >= -128 && i <= 127) {
            byte(TagInt8);
            byte(quint8(qint8(i)));
        } else if (i >= -32768 && i <= 32767) {
            byte(TagInt16);
            little<qint16>(qint16(i));
        } else if (i >= INT32_MIN && i <= INT32_MAX) {
            byte(TagInt32);
            little<qint32>(qint32(i));
        } else {
            byte(TagInt64);
            little<qint64>(i);
        }
    }

    void value(const Value &v)
    {
        switch (v.kind) {
        case Value::Kind::Nil: byte(TagNil); break;
        case Value::Kind::Boolean: byte(v.boolean ? TagTrue : TagFalse); break;
        case Value::Kind::Integer: integer(v.integer); break;
        case Value::Kind::Extended: {
            byte(TagExtended);
            unsigned char raw[sizeof(long double)] = {};
            // Always writes ten bytes after the tag, copied from the value's memory. The reader
            // performs the same copy in reverse.
            std::memcpy(raw, &v.extended, sizeof(long double) < 10 ? sizeof(long double) : 10);
            m_out.append(reinterpret_cast<const char *>(raw), 10);
            break;
        }
        case Value::Kind::Single: {
            byte(TagSingle);
            // Narrowed to float, then stored as its 32-bit pattern in little-endian order.
            const float f = float(v.real);
            quint32 bits;
            std::memcpy(&bits, &f, 4);
            little<quint32>(bits);
            break;
        }
        // v.integer already holds the scaled amount, and the reader passes it back through
        // fromCurrencyScaled.
        case Value::Kind::Currency: byte(TagCurrency); little<qint64>(v.integer); break;
        case Value::Kind::Date: {
            byte(TagDate);
            quint64 bits;
            std::memcpy(&bits, &v.real, 8);
            little<quint64>(bits);
            break;
        }
        case Value::Kind::Ident: byte(TagIdent); shortString(v.text.toUtf8()); break;
        case Value::Kind::String8:
            // Up to 255 bytes uses the short form. A 300-byte string becomes tag 12, the length 2C
            // 01 00 00, and then the 300 bytes.
            if (v.bytes.size() <= 255) {
                byte(TagString);
                shortString(v.bytes);
            } else {
                byte(TagLString);
                length(v.bytes.size());
                m_out.append(v.bytes);
            }
            break;
        case Value::Kind::WideString:
            byte(TagWString);
            // The length counts UTF-16 code units, not bytes, and each unit follows as a
            // little-endian 16-bit value.
            length(v.text.size());
            for (QChar c : v.text)
                little<quint16>(c.unicode());
            break;
        case Value::Kind::Utf8String: {
            byte(TagUtf8String);
            const QByteArray utf8 = v.text.toUtf8();
            length(utf8.size());
            m_out.append(utf8);
            break;
        }
        case Value::Kind::Set:
            byte(TagSet);
            for (const QString &m : v.members) {
                // An empty member would be read as the zero byte that ends the set, so it is
                // refused.
                if (m.isEmpty())
                    throw Error(QStringLiteral("Een lege naam in een verzameling kan niet binair worden geschreven."));
                shortString(m.toUtf8());
            }
            byte(0);
            break;
        case Value::Kind::List:
            byte(TagList);
            for (const Value &item : v.list)
                value(item);
            byte(TagNull);
            break;
        case Value::Kind::Binary:
            byte(TagBinary);
            length(v.bytes.size());
            m_out.append(v.bytes);
            break;
        case Value::Kind::Collection:
            byte(TagCollection);
            // Each item is an optional integer index, then TagList, then its properties ended by a
            // zero byte. The reader recognises the index by peeking for an integer tag.
            for (const Value::Item &item : v.items) {
                if (item.hasIndex)
                    integer(item.index);
                byte(TagList);
                properties(item.properties);
            }
            byte(TagNull);
            break;
        }
    }

    QByteArray m_out;
};

// ---------------------------------------------------------------- reading

class BinaryReader
{
public:
    BinaryReader(const QByteArray &data, qsizetype pos) : m_data(data), m_pos(pos) {}
    qsizetype pos() const { return m_pos; }

    void header()
    {
        // Checks the marker byte and the resource type only. The resource name is skipped, and the
        // flags and length are read without being checked.
        if (byte() != 0xFF)
            fail(QStringLiteral("binaire vorm verwacht"));
        if (little<quint16>() != ResourceType)
            fail(QStringLiteral("onbekend resourcetype"));
        // Consumes the resource name up to and including its zero terminator. If no terminator is
        // present, need() throws at the end of the data.
        while (byte() != 0) {
        }
        little<quint16>(); // flags, not checked
        little<quint32>(); // data length; the object itself says where it ends
        if (bytes(4) != Signature)
            fail(QStringLiteral("handtekening TPF0 ontbreekt"));
    }

    Object object(int depth)
    {
        // The depth limit keeps nested input from exhausting the stack.
        if (depth > MaxNesting)
            fail(QStringLiteral("de objecten zijn te diep genest"));
        Object o;
        if ((peek() & PrefixMask) == PrefixMask) {
            const quint8 prefix = byte();
            // Keeps only the three known flags from the low four bits, the same ones the writer
            // emits.
            o.flags = prefix & 0x0F & (Object::Inherited | Object::HasPosition | Object::Inline);
            if (prefix & Object::HasPosition) {
                const Value position = value(depth + 1);
                if (position.kind != Value::Kind::Integer)
                    fail(QStringLiteral("positie moet een geheel getal zijn"));
                o.position = position.integer;
            }
        }
        // An object must have a class name, but its own name may be empty.
        o.className = name(QStringLiteral("de klassenaam"), isTextName);
        if (o.className.isEmpty())
            fail(QStringLiteral("klassenaam ontbreekt"));
        o.name = name(QStringLiteral("de objectnaam"), isTextName);
        o.properties = properties(depth);
        // The zero byte that ends the children is skipped by the increment below.
        while (peek() != 0)
            o.children.append(object(depth + 1));
        ++m_pos;
        return o;
    }

private:
    // Reports the current offset. failAt is used where the error belongs to an offset saved
    // earlier.
    [[noreturn]] void fail(const QString &what) const { failAt(m_pos, what); }

    [[noreturn]] static void failAt(qsizetype offset, const QString &what)
    {
        throw Error(QStringLiteral("Fout in de binaire componentstroom op positie %1: %2.").arg(offset).arg(what));
    }

    // A name the text form could not hold is refused here, at its offset:
    // a part that is read must also be writable.
    QString name(const QString &what, bool (*valid)(const QString &))
    {
        // The offset of the length byte is saved, so an invalid name is reported where it starts.
        const qsizetype at = m_pos;
        const QString n = decodeUtf8(shortString());
        // An empty name is not validated because callers treat it as a list terminator.
        if (!n.isEmpty() && !valid(n))
            failAt(at, QStringLiteral("%1 \"%2\" is geen geldige naam").arg(what, printableName(n)));
        return n;
    }

    void need(qsizetype n) const
    {
        // Comparing against the remaining size, rather than computing m_pos + n, cannot overflow,
        // and it also rejects a negative n.
        if (n < 0 || n > m_data.size() - m_pos)
            fail(QStringLiteral("onverwacht einde van de gegevens"));
    }

    quint8 peek() const
    {
        need(1);
        return quint8(m_data.at(m_pos));
    }

    quint8 byte()
    {
        need(1);
        return quint8(m_data.at(m_pos++));
    }

    template<class T>
    T little()
    {
        need(sizeof(T));
        T v = qFromLittleEndian<T>(m_data.constData() + m_pos);
        m_pos += sizeof(T);
        return v;
    }

    QByteArray bytes(qsizetype n)
    {
        need(n);
        QByteArray b = m_data.mid(m_pos, n);
        m_pos += n;
        return b;
    }

    // The length byte is read first, then that many bytes.
    QByteArray shortString() { return bytes(byte()); }

    qsizetype length()
    {
        const qint32 n = little<qint32>();
        // A negative 32-bit length is refused here before any bytes are taken.
        if (n < 0)
            fail(QStringLiteral("negatieve lengte"));
        return n;
    }

    QList<Property> properties(int depth)
    {
        QList<Property> result;
        for (;;) {
            const QString propertyName = name(QStringLiteral("de eigenschapsnaam"), isTextName);
            if (propertyName.isEmpty())
                return result;
            result.append(Property{propertyName, value(depth + 1)});
        }
    }

    Value value(int depth)
    {
        if (depth > MaxNesting)
            fail(QStringLiteral("de waarden zijn te diep genest"));
        const quint8 tag = byte();
        switch (tag) {
        case TagList: {
            QList<Value> items;
            // List items are read until TagNull, which is then skipped.
            while (peek() != TagNull)
                items.append(value(depth + 1));
            ++m_pos;
            return Value::fromList(items);
        }
        // The cast to qint8 restores the sign, so the byte FF reads as -1.
        case TagInt8: return Value::fromInteger(qint8(byte()));
        case TagInt16: return Value::fromInteger(little<qint16>());
        case TagInt32: return Value::fromInteger(little<qint32>());
        case TagInt64: return Value::fromInteger(little<qint64>());
        case TagExtended: {
            // Mirrors the writer: ten bytes are taken and at most ten are copied into the long
            // double.
            need(10);
            long double d = 0;
            unsigned char raw[sizeof(long double)] = {};
            std::memcpy(raw, m_data.constData() + m_pos, 10);
            std::memcpy(&d, raw, sizeof(long double) < 10 ? sizeof(long double) : 10);
            m_pos += 10;
            return Value::fromExtended(d);
        }
        case TagString: return Value::fromString8(shortString());
        case TagLString: return Value::fromString8(bytes(length()));
        case TagIdent: {
            const QString ident = name(QStringLiteral("de waarde"), isTextName);
            // An identifier value must have a name, although an empty property name elsewhere only
            // ends a list.
            if (ident.isEmpty())
                fail(QStringLiteral("lege naam als waarde"));
            return Value::fromIdent(ident);
        }
        case TagFalse: return Value::fromBool(false);
        case TagTrue: return Value::fromBool(true);
        case TagNil: return Value::nil();
        case TagBinary: return Value::fromBinary(bytes(length()));
        case TagSet: {
            QStringList members;
            for (;;) {
                // Set members are checked with isTextSetMember instead of isTextName. An empty
                // member ends the set.
                const QString m = name(QStringLiteral("het lid van een verzameling"), isTextSetMember);
                if (m.isEmpty())
                    return Value::fromSet(members);
                members.append(m);
            }
        }
        case TagCollection: return collection(depth);
        case TagSingle: {
            const quint32 bits = little<quint32>();
            float f;
            std::memcpy(&f, &bits, 4);
            return Value::fromSingle(f);
        }
        case TagCurrency: return Value::fromCurrencyScaled(little<qint64>());
        case TagDate: {
            const quint64 bits = little<quint64>();
            double d;
            std::memcpy(&d, &bits, 8);
            return Value::fromDate(d);
        }
        case TagWString: {
            const qsizetype count = length();
            // Each code unit needs two bytes. Dividing the remaining bytes by two avoids overflow
            // and avoids a huge resize. For example, with 5 bytes left a count of 3 fails because
            // 3 > 2.
            if (count > (m_data.size() - m_pos) / 2)
                fail(QStringLiteral("onverwacht einde van de gegevens"));
            Value v;
            v.kind = Value::Kind::WideString;
            v.text.resize(count);
            for (qsizetype i = 0; i < count; ++i)
                v.text[i] = QChar(little<quint16>());
            return v;
        }
        case TagUtf8String: {
            Value v;
            v.kind = Value::Kind::Utf8String;
            v.text = decodeUtf8(bytes(length()));
            return v;
        }
        default:
            // Steps back so the error offset points at the unknown tag byte itself.
            --m_pos;
            fail(QStringLiteral("onbekend waardetype %1").arg(tag));
        }
    }

    Value collection(int depth)
    {
        Value v;
        v.kind = Value::Kind::Collection;
        for (;;) {
            const quint8 tag = peek();
            if (tag == TagNull) {
                ++m_pos;
                return v;
            }
            Value::Item item;
            // An index is present only when the next byte is an integer tag, and value() consumes
            // it.
            if (tag == TagInt8 || tag == TagInt16 || tag == TagInt32 || tag == TagInt64) {
                item.hasIndex = true;
                item.index = value(depth + 1).integer;
            }
            // Every item, with or without an index, must start with TagList.
            if (byte() != TagList)
                fail(QStringLiteral("begin van een collectie-element verwacht"));
            item.properties = properties(depth + 1);
            v.items.append(item);
        }
    }

    // Holds a reference to the caller's array, which must outlive the reader.
    const QByteArray &m_data;
    qsizetype m_pos;
};

} // namespace

QByteArray writeBinary(const Object &root)
{
    // The body is built first because the header records its length.
    BinaryWriter writer;
    writer.object(root);
    const QByteArray body = writer.take();

    QByteArray out;
    out.append(BinaryMarker);
    char word[4];
    qToLittleEndian<quint16>(ResourceType, word);
    out.append(word, 2);
    const QByteArray resourceName = root.className.toUpper().toUtf8();
    // The resource name is the class name in upper case, cut at any embedded zero byte so that the
    // single terminator written next is unambiguous.
    out.append(resourceName.left(resourceName.indexOf('\0') < 0 ? resourceName.size() : resourceName.indexOf('\0')));
    out.append('\0');
    qToLittleEndian<quint16>(ResourceFlags, word);
    out.append(word, 2);
    // The length counts the signature plus the body, not the header before it.
    qToLittleEndian<quint32>(quint32(Signature.size() + body.size()), word);
    out.append(word, 4);
    out.append(Signature);
    out.append(body);
    return out;
}

Object readBinary(const QByteArray &data, qsizetype *pos)
{
    // With a null pos, reading starts at 0 and no position is returned. *pos is updated only if
    // reading succeeds, because an exception skips the write-back.
    BinaryReader reader(data, pos ? *pos : 0);
    reader.header();
    Object o = reader.object(0);
    if (pos)
        *pos = reader.pos();
    return o;
}

} // namespace korvel::stream
