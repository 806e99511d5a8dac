/*
 * Writes Object and Value trees in the textual form that the reader parses. writeText first walks
 * the whole tree with needsBom. If any name, class, identifier or set member holds a non-ASCII
 * character, the text is written in UTF-8 mode and prefixed with the byte-order mark; in that
 * mode, 8-bit string bytes above 127 are also written as #n codes. TextWriter appends to one byte
 * buffer, indenting two blanks per level and ending lines with CR LF. Every name passes through
 * identifier, which throws Error instead of writing something the reader would refuse.
 */
#include "storage/stream/textform.h"

#include <charconv>
#include <cmath>

namespace korvel::stream {

namespace {

constexpr int StringChunk = 64;
constexpr int BinaryChunk = 32;

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Declared ahead because value and property-list checks call each other through collections.
bool needsBom(const QList<Property> &properties);

// Strings never need the mark. Wide text above 127 is always written as #n codes, and 8-bit bytes
// are written raw only when no mark is present.
bool needsBom(const Value &v)
{
    switch (v.kind) {
    case Value::Kind::Ident:
        return !isAscii(v.text);
    case Value::Kind::Set:
        for (const QString &m : v.members)
            if (!isAscii(m))
                return true;
        return false;
    case Value::Kind::List:
        for (const Value &item : v.list)
            if (needsBom(item))
                return true;
        return false;
    case Value::Kind::Collection:
        for (const Value::Item &item : v.items)
            if (needsBom(item.properties))
                return true;
        return false;
    default:
        return false;
    }
}

bool needsBom(const QList<Property> &properties)
{
    for (const Property &p : properties)
        if (!isAscii(p.name) || needsBom(p.value))
            return true;
    return false;
}

bool needsBom(const Object &o)
{
    if (!isAscii(o.name) || !isAscii(o.className) || needsBom(o.properties))
        return true;
    for (const Object &child : o.children)
        if (needsBom(child))
            return true;
    return false;
}

bool isIdentStart(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

// Follows the reader's name rule: a letter, underscore or non-ASCII character first, then those,
// digits or dots. An empty string fails.
bool isIdentifier(const QString &s)
{
    if (s.isEmpty() || !isIdentStart(s.at(0)))
        return false;
    for (QChar c : s)
        if (!isIdentStart(c) && !c.isDigit() && c != QLatin1Char('.'))
            return false;
    return true;
}

// An identifier or a whole number written plainly: digits only, perhaps
// after a minus (the number conversion alone also takes "+1", " 1" and a
// number followed by a NUL character, which the reader would not take back).
bool isSetMember(const QString &s)
{
    if (isIdentifier(s))
        return true;
    // A lone "-" has no digits and is refused. toLongLong then rejects numbers outside 64 bits,
    // which the reader's integer() would refuse too.
    const qsizetype first = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (first >= s.size())
        return false;
    for (qsizetype i = first; i < s.size(); ++i)
        if (s.at(i) < QLatin1Char('0') || s.at(i) > QLatin1Char('9'))
            return false;
    bool ok = false;
    s.toLongLong(&ok);
    return ok;
}

// A name the reader could not read back must not reach a file: saving fails
// with a message instead of leaving a report that no longer opens.
QByteArray identifier(const QString &s, bool (*valid)(const QString &) = isIdentifier)
{
    if (!valid(s))
        throw Error(QStringLiteral("De naam \"%1\" kan niet in de componenttekst worden geschreven.")
                        .arg(printableName(s)));
    // Always written as UTF-8, which is why needsBom must see every such name before writing
    // starts.
    return s.toUtf8();
}

QByteArray formatNonFinite(long double d)
{
    // NaN is the only value that is unequal to itself.
    if (d != d)
        return "NAN";
    return d < 0 ? "-INF" : "INF";
}

template<class F>
QByteArray formatShortest(F value)
{
    // For an infinity, value - value is NaN, so this test catches both non-finite cases.
    if (value != value || value - value != 0)
        return formatNonFinite(value);
    char buffer[64];
    // Without a format, to_chars gives the shortest text that reads back to the same value; 0.1f,
    // for example, is written as 0.1.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

QByteArray formatExtended(long double value)
{
    if (value != value || value - value != 0)
        return formatNonFinite(value);
    // Fixed notation up to 1e18; beyond that (never a length or a factor of
    // a report) the exponent form, which the reader takes as well, so that
    // 10 bytes of a binary part cannot grow into 5000 characters of text.
    char buffer[64];
    // Eighteen digits follow the point in either form, so 1.5 becomes 1.500000000000000000. The
    // point makes the reader take the value back as an Extended rather than an Integer.
    const auto format = std::fabs(value) < 1e18L ? std::chars_format::fixed : std::chars_format::scientific;
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, 18);
    if (result.ec != std::errc())
        return formatNonFinite(value);
    return QByteArray(buffer, result.ptr - buffer);
}

QByteArray formatCurrency(qint64 scaled)
{
    const bool negative = scaled < 0;
    // Work in unsigned so the most negative value does not overflow.
    quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    // The integer part is followed by the four fraction digits with trailing zeros cut: -15000
    // gives -1.5, 12345 gives 1.2345, and a whole amount has no point.
    QByteArray text = QByteArray::number(magnitude / 10000);
    quint64 fraction = magnitude % 10000;
    if (fraction) {
        QByteArray digits = QByteArray::number(fraction).rightJustified(4, '0');
        while (digits.endsWith('0'))
            digits.chop(1);
        text += '.' + digits;
    }
    return negative ? '-' + text : text;
}

class TextWriter
{
public:
    explicit TextWriter(bool utf8) : m_utf8(utf8) {}

    QByteArray take() { return std::move(m_out); }

    void object(const Object &o, int level)
    {
        indent(level);
        if (o.flags & Object::Inherited)
            m_out += "inherited ";
        else if (o.flags & Object::Inline)
            m_out += "inline ";
        else
            m_out += "object ";
        // An empty name leaves out "Name: ", and the reader then takes the single word as the
        // class.
        if (!o.name.isEmpty()) {
            m_out += identifier(o.name);
            m_out += ": ";
        }
        m_out += identifier(o.className);
        if (o.flags & Object::HasPosition) {
            m_out += " [";
            m_out += QByteArray::number(o.position);
            m_out += ']';
        }
        m_out += "\r\n";
        for (const Property &p : o.properties)
            property(p, level + 1);
        for (const Object &child : o.children)
            object(child, level + 1);
        indent(level);
        m_out += "end\r\n";
    }

    void property(const Property &p, int level)
    {
        indent(level);
        m_out += identifier(p.name);
        m_out += " = ";
        // level is the property's own indentation; list items and binary lines inside the value
        // indent one level deeper.
        value(p.value, level, false);
        m_out += "\r\n";
    }

    // level: indentation of the line the value starts on; atLineStart: the
    // value already has a line of its own (a list item).
    void value(const Value &v, int level, bool atLineStart)
    {
        switch (v.kind) {
        case Value::Kind::Nil: m_out += "nil"; break;
        case Value::Kind::Boolean: m_out += v.boolean ? "True" : "False"; break;
        case Value::Kind::Integer: m_out += QByteArray::number(v.integer); break;
        case Value::Kind::Extended: m_out += formatExtended(v.extended); break;
        // Single is held as a double. Narrowing back to float gives the shortest float text, so
        // 1.1f is written as 1.1s rather than with the double's longer digits.
        case Value::Kind::Single: m_out += formatShortest(float(v.real)) + 's'; break;
        case Value::Kind::Currency: m_out += formatCurrency(v.integer) + 'c'; break;
        case Value::Kind::Date: m_out += formatShortest(v.real) + 'd'; break;
        case Value::Kind::Ident: m_out += identifier(v.text); break;
        case Value::Kind::String8: case Value::Kind::WideString: case Value::Kind::Utf8String:
            string(v, level, atLineStart);
            break;
        case Value::Kind::Set:
            m_out += '[';
            for (qsizetype i = 0; i < v.members.size(); ++i) {
                if (i)
                    m_out += ", ";
                m_out += identifier(v.members.at(i), isSetMember);
            }
            m_out += ']';
            break;
        case Value::Kind::List:
            m_out += '(';
            // Each list item starts its own line one level deeper, with no separators, and the
            // closing parenthesis follows the last item directly.
            for (const Value &item : v.list) {
                m_out += "\r\n";
                indent(level + 1);
                value(item, level + 1, true);
            }
            m_out += ')';
            break;
        case Value::Kind::Binary:
            binary(v.bytes, level);
            break;
        case Value::Kind::Collection:
            collection(v, level);
            break;
        }
    }

private:
    void indent(int level) { m_out.append(qsizetype(level) * 2, ' '); }

    void string(const Value &v, int level, bool atLineStart)
    {
        const bool eightBit = v.kind == Value::Kind::String8;
        const qsizetype length = eightBit ? v.bytes.size() : v.text.size();
        if (length == 0) {
            m_out += "''";
            return;
        }
        // Up to 64 characters stay on one line. Longer strings are split into 64-character pieces
        // joined by " +" line breaks, starting on a fresh line one level deeper unless the value
        // already has its own line. For example, 130 characters give pieces of 64, 64 and 2.
        if (length <= StringChunk) {
            piece(v, 0, length);
            return;
        }
        int chunkLevel = level;
        if (!atLineStart) {
            chunkLevel = level + 1;
            m_out += "\r\n";
            indent(chunkLevel);
        }
        for (qsizetype start = 0; start < length; start += StringChunk) {
            if (start) {
                m_out += " +\r\n";
                indent(chunkLevel);
            }
            piece(v, start, std::min<qsizetype>(StringChunk, length - start));
        }
    }

    // Quoted runs for printable characters, #n for the rest.
    void piece(const Value &v, qsizetype start, qsizetype count)
    {
        const bool eightBit = v.kind == Value::Kind::String8;
        bool inRun = false;
        for (qsizetype i = start; i < start + count; ++i) {
            uint code;
            bool literal;
            if (eightBit) {
                const auto b = static_cast<unsigned char>(v.bytes.at(i));
                code = b;
                // With the byte-order mark the text is UTF-8; an 8-bit
                // character above 127 can then only travel as a code.
                literal = b >= 32 && b != '\'' && !(m_utf8 && b >= 128);
                // Such a byte is written as the code of its Windows-1252 character. Because the
                // reader makes a wide string from any code of 128 or more, it gets the same text
                // back as a WideString.
                if (!literal && b >= 128)
                    code = decodeCp1252(QByteArray(1, char(b))).at(0).unicode();
            } else {
                code = v.text.at(i).unicode();
                // Wide text keeps only printable ASCII other than the quote literal; every other
                // UTF-16 unit becomes #n.
                literal = code >= 32 && code < 128 && code != '\'';
            }
            if (literal) {
                if (!inRun) {
                    m_out += '\'';
                    inRun = true;
                }
                m_out += char(code);
            } else {
                if (inRun) {
                    m_out += '\'';
                    inRun = false;
                }
                m_out += '#';
                m_out += QByteArray::number(code);
            }
        }
        if (inRun)
            m_out += '\'';
    }

    void binary(const QByteArray &bytes, int level)
    {
        m_out += '{';
        // Writes 32 bytes (64 hex digits) per line, each line one level deeper; an empty array
        // gives "{}".
        for (qsizetype start = 0; start < bytes.size(); start += BinaryChunk) {
            m_out += "\r\n";
            indent(level + 1);
            m_out += bytes.mid(start, BinaryChunk).toHex().toUpper();
        }
        m_out += '}';
    }

    void collection(const Value &v, int level)
    {
        m_out += '<';
        // "item" and "end" are indented one level below the collection's line, and the item's
        // properties two levels.
        for (const Value::Item &item : v.items) {
            m_out += "\r\n";
            indent(level + 1);
            m_out += "item";
            if (item.hasIndex) {
                m_out += " [";
                m_out += QByteArray::number(item.index);
                m_out += ']';
            }
            m_out += "\r\n";
            for (const Property &p : item.properties)
                property(p, level + 2);
            indent(level + 1);
            m_out += "end";
        }
        m_out += '>';
    }

    bool m_utf8;
    QByteArray m_out;
};

} // namespace

bool isTextName(const QString &s)
{
    return isIdentifier(s);
}

bool isTextSetMember(const QString &s)
{
    return isSetMember(s);
}

QString printableName(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        // Characters below 0x20 and DEL become #n, so a tab shows as #9.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QLatin1Char('#') + QString::number(c.unicode());
        else
            out += c;
    }
    return out;
}

QByteArray writeText(const Object &root)
{
    // needsBom runs over the whole tree before anything is written, because the mark must come
    // first and it changes how 8-bit strings are written.
    const bool utf8 = needsBom(root);
    TextWriter writer(utf8);
    writer.object(root, 0);
    QByteArray text = writer.take();
    if (utf8)
        text.prepend("\xEF\xBB\xBF");
    return text;
}

QByteArray writeTextValue(const Value &value)
{
    TextWriter writer(needsBom(value));
    writer.value(value, 0, false);
    return writer.take();
}

} // namespace korvel::stream
