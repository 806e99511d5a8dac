/*
 * Converts between Windows-1252 bytes, UTF-8 and QString for stream strings, and gives Value its
 * helpers that depend on its kind: picking a string kind, reading out text or a number, and
 * comparing two values field by field. The 32-entry table covers only the bytes 0x80 to 0x9F.
 * Every other byte maps to the code point of the same number, so both decoding and encoding rest
 * on that one table.
 */
#include "storage/stream/streamvalue.h"

#include <QStringDecoder>

namespace korvel::stream {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned positions.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

} // namespace

QString decodeUtf8(const QByteArray &bytes)
{
    // A fresh decoder is built per call, so no partial sequence carries over from an earlier call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

QString decodeCp1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Only 0x80..0x9F with a nonzero table entry use the table. For example, 0x80 takes the
        // entry at index 0, while 0xC9 passes straight through as U+00C9.
        if (b >= 0x80 && b < 0xA0 && cp1252High[b - 0x80])
            out.append(QChar(cp1252High[b - 0x80]));
        else
            out.append(QChar(b)); // unassigned bytes map to the C1 control, as the platform does
    }
    return out;
}

bool encodeCp1252(const QString &text, QByteArray *out)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // ASCII and U+00A0..U+00FF have the same number in both code pages, so each is copied as a
        // single byte.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(char(u));
            continue;
        }
        // The table is searched for the character. A zero entry also matches its own C1 code
        // point, so text decoded from an unassigned byte encodes back to that byte. If nothing
        // matches, the whole call fails and *out is left untouched.
        int found = -1;
        for (int i = 0; i < 32; ++i)
            if (cp1252High[i] == u || (cp1252High[i] == 0 && u == 0x80 + i))
                found = i;
        if (found < 0)
            return false;
        bytes.append(char(0x80 + found));
    }
    if (out)
        *out = bytes;
    return true;
}

Value Value::fromString(const QString &s)
{
    for (QChar c : s) {
        // Any character from 0x80 upward makes a wide string, so toLatin1 below only ever sees
        // ASCII and loses nothing.
        if (c.unicode() >= 0x80) {
            Value v;
            v.kind = Kind::WideString;
            v.text = s;
            return v;
        }
    }
    return fromString8(s.toLatin1());
}

bool Value::isNumber() const
{
    switch (kind) {
    case Kind::Integer: case Kind::Extended: case Kind::Single:
    case Kind::Currency: case Kind::Date:
        return true;
    default:
        return false;
    }
}

QString Value::toText() const
{
    if (kind == Kind::String8)
        return decodeCp1252(bytes);
    return text;
}

double Value::toDouble() const
{
    switch (kind) {
    case Kind::Integer: return double(integer);
    case Kind::Extended: return double(extended);
    case Kind::Single: case Kind::Date: return real;
    // Currency holds the amount times 10000, so a scaled 15000 gives 1.5.
    case Kind::Currency: return double(integer) / 10000.0;
    default: return 0;
    }
}

bool Value::operator==(const Value &o) const
{
    if (kind != o.kind)
        return false;
    switch (kind) {
    case Kind::Nil: return true;
    case Kind::Boolean: return boolean == o.boolean;
    case Kind::Integer: case Kind::Currency: return integer == o.integer;
    case Kind::Extended:
        // NaN is unequal to itself, so two NaNs of the same kind are treated as equal here. This
        // keeps any value equal to a copy of itself.
        return extended == o.extended || (extended != extended && o.extended != o.extended);
    case Kind::Single: case Kind::Date:
        return real == o.real || (real != real && o.real != o.real);
    case Kind::Ident: case Kind::WideString: case Kind::Utf8String: return text == o.text;
    case Kind::String8: case Kind::Binary: return bytes == o.bytes;
    case Kind::Set: return members == o.members;
    case Kind::List: return list == o.list;
    case Kind::Collection: return items == o.items;
    }
    return false;
}

} // namespace korvel::stream
