/*
 * Parses the textual component form into Object and Value trees with one recursive-descent
 * TextReader that walks a byte array by position. readText and readTextValue call skipBom first;
 * it records whether a UTF-8 byte-order mark is present, and that flag decides how quoted bytes
 * above 127 are decoded. object reads the header, then property lines and nested objects until a
 * bare end. value dispatches on the first character to the number, string, set, list, binary or
 * collection readers. Every error goes through fail, which throws Error carrying the current line
 * number, and nesting depth is passed down and checked against MaxNesting.
 */
#include "storage/stream/textform.h"

#include "storage/stream/colournames.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace korvel::stream {

namespace {

// NUL counts as a blank, so zero bytes after a value or an object are skipped like spaces.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentStart(char c)
{
    // Every byte from 0x80 up can start or continue a name, so UTF-8 sequences in names stay whole
    // and are decoded afterwards.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
// The dot lets a dotted property name such as Font.Name be read as one word.
bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c) || c == '.'; }
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

class TextReader
{
public:
    // Only a reference to data is kept, so the array must outlive the reader.
    TextReader(const QByteArray &data, qsizetype pos) : m_data(data), m_pos(pos) {}

    qsizetype pos() const { return m_pos; }

    void skipBom()
    {
        // Blanks are skipped first, so a mark that follows leading spaces is still found.
        skipBlanks();
        if (m_data.mid(m_pos, 3) == "\xEF\xBB\xBF") {
            m_pos += 3;
            m_utf8 = true;
        }
    }

    Object object(int depth)
    {
        if (depth > MaxNesting)
            fail(QStringLiteral("de objecten zijn te diep genest"));
        Object o;
        // The keyword is matched in any case. After it comes "Name: TClass", or only the class
        // when no colon follows the first word, then an optional [n] position.
        const QByteArray keyword = identBytes().toLower();
        if (keyword == "inherited")
            o.flags |= Object::Inherited;
        else if (keyword == "inline")
            o.flags |= Object::Inline;
        else if (keyword != "object")
            fail(QStringLiteral("\"object\" verwacht"));
        const QString first = ident();
        if (peekSymbol(':')) {
            ++m_pos;
            o.name = first;
            o.className = ident();
        } else {
            o.className = first;
        }
        if (peekSymbol('[')) {
            ++m_pos;
            o.flags |= Object::HasPosition;
            o.position = integer();
            expectSymbol(']');
        }
        // Each pass reads one word and decides by lookahead. A bare "end" closes the object. A
        // bare object, inherited or inline keyword starts a child. Any other word must be followed
        // by "=". Because "=" is checked first, a property may itself be named End or Object.
        for (;;) {
            skipBlanks();
            if (atEnd())
                fail(QStringLiteral("\"end\" verwacht"));
            if (!isIdentStart(m_data.at(m_pos)))
                fail(QStringLiteral("eigenschapsnaam verwacht"));
            const qsizetype mark = m_pos;
            const QByteArray word = identBytes();
            const qsizetype afterWord = m_pos;
            const bool assignment = peekSymbol('=');
            const QByteArray lower = word.toLower();
            if (!assignment && lower == "end") {
                // peekSymbol skipped the blanks after the word; going back to afterWord leaves pos
                // directly after "end", as readText promises.
                m_pos = afterWord;
                break;
            }
            if (!assignment && (lower == "object" || lower == "inherited" || lower == "inline")) {
                // The position is rewound to the keyword so that the child's own call reads it and
                // sets its flags.
                m_pos = mark;
                o.children.append(object(depth + 1));
                continue;
            }
            o.properties.append(propertyAfterName(word, depth));
        }
        return o;
    }

    Value value(int depth)
    {
        if (depth > MaxNesting)
            fail(QStringLiteral("de waarden zijn te diep genest"));
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("waarde verwacht"));
        const char c = m_data.at(m_pos);
        // A leading sign or digit always means a number, including forms such as -INF and +NANs.
        if (c == '-' || c == '+' || isDigit(c))
            return number();
        if (c == '\'' || c == '#')
            return string();
        if (c == '[')
            return set();
        if (c == '(')
            return list(depth);
        if (c == '{')
            return binary();
        if (c == '<')
            return collection(depth);
        // True, False and nil match in any case. NAN and INF, with an optional suffix, become
        // floats. Any other word stays an identifier.
        if (isIdentStart(c)) {
            const QString word = ident();
            if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return Value::fromBool(true);
            if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return Value::fromBool(false);
            if (word.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
                return Value::nil();
            Value special;
            // nonFinite compares in upper case only, so a bare "nan" stays an identifier.
            if (nonFinite(word.toLatin1(), false, &special))
                return special;
            return Value::fromIdent(word);
        }
        // fail never returns, so this function needs no final return.
        fail(QStringLiteral("waarde verwacht"));
    }

    void skipBlanks()
    {
        while (m_pos < m_data.size() && isBlank(m_data.at(m_pos)))
            ++m_pos;
    }

    bool atEnd() const { return m_pos >= m_data.size(); }

    [[noreturn]] void fail(const QString &what) const
    {
        int line = 1;
        // The line number is one plus the count of newlines before the current position, with the
        // position clamped to the data size.
        const qsizetype end = std::min(m_pos, m_data.size());
        for (qsizetype i = 0; i < end; ++i)
            if (m_data.at(i) == '\n')
                ++line;
        throw Error(QStringLiteral("Fout in de componenttekst op regel %1: %2.").arg(line).arg(what));
    }

private:
    Property propertyAfterName(const QByteArray &name, int depth)
    {
        Property p;
        p.name = decodeIdent(name);
        expectSymbol('=');
        p.value = value(depth + 1);
        // An identifier assigned to a property accepted by isColourProperty is turned into its
        // number here, so such a property never keeps a colour name. An unknown name fails instead
        // of being stored.
        if (p.value.kind == Value::Kind::Ident && isColourProperty(p.name)) {
            int colour = 0;
            if (!colourOfName(p.value.text, &colour))
                fail(QStringLiteral("onbekende kleur \"%1\"").arg(p.value.text));
            p.value = Value::fromInteger(colour);
        }
        return p;
    }

    bool peekSymbol(char symbol)
    {
        skipBlanks();
        return m_pos < m_data.size() && m_data.at(m_pos) == symbol;
    }

    void expectSymbol(char symbol)
    {
        if (!peekSymbol(symbol))
            fail(QStringLiteral("\"%1\" verwacht").arg(QLatin1Char(symbol)));
        ++m_pos;
    }

    QByteArray identBytes()
    {
        skipBlanks();
        if (atEnd() || !isIdentStart(m_data.at(m_pos)))
            fail(QStringLiteral("naam verwacht"));
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && isIdentChar(m_data.at(m_pos)))
            ++m_pos;
        return m_data.mid(start, m_pos - start);
    }

    // Names are always decoded as UTF-8, whether or not a byte-order mark was seen.
    QString decodeIdent(const QByteArray &bytes) const { return decodeUtf8(bytes); }
    QString ident() { return decodeIdent(identBytes()); }

    qint64 integer()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        if (m_pos < m_data.size() && (m_data.at(m_pos) == '-' || m_data.at(m_pos) == '+'))
            ++m_pos;
        while (m_pos < m_data.size() && isDigit(m_data.at(m_pos)))
            ++m_pos;
        qint64 result = 0;
        const char *first = m_data.constData() + start;
        // from_chars does not accept a leading plus, so it is stepped over.
        if (*first == '+')
            ++first;
        auto [end, ec] = std::from_chars(first, m_data.constData() + m_pos, result);
        // An overflowing value gives an error code, and input that from_chars stops short on
        // leaves end before m_pos. Both cases fail as "not an integer", as does a sign with no
        // digits.
        if (ec != std::errc() || end != m_data.constData() + m_pos)
            fail(QStringLiteral("geheel getal verwacht"));
        return result;
    }

    // Writers put non-finite floats as NAN, INF, -INF, with the suffix of
    // their kind.
    static bool nonFinite(const QByteArray &word, bool negative, Value *out)
    {
        QByteArray core = word;
        char suffix = 0;
        // Only a four-character word can carry a suffix, as in NANs or INFd. A plain NAN or INF
        // has none and becomes an Extended.
        if (core.size() == 4 && (core.endsWith('s') || core.endsWith('c') || core.endsWith('d'))) {
            suffix = core.back();
            core.chop(1);
        }
        long double value;
        if (core == "NAN")
            value = std::numeric_limits<long double>::quiet_NaN();
        else if (core == "INF")
            value = std::numeric_limits<long double>::infinity();
        else
            return false;
        if (negative)
            value = -value;
        if (suffix == 's')
            *out = Value::fromSingle(float(value));
        else if (suffix == 'd')
            *out = Value::fromDate(double(value));
        else if (suffix == 'c')
            return false; // a currency is an integer: no such value
        else
            *out = Value::fromExtended(value);
        return true;
    }

    Value number()
    {
        // start includes the sign so that from_chars sees a minus; a plus is stepped over further
        // down.
        const qsizetype start = m_pos;
        bool negative = false;
        if (m_data.at(m_pos) == '-' || m_data.at(m_pos) == '+') {
            negative = m_data.at(m_pos) == '-';
            ++m_pos;
        }
        // A sign followed by a letter can only be a non-finite value such as -INF; any other word
        // fails.
        if (m_pos < m_data.size() && isIdentStart(m_data.at(m_pos))) {
            Value special;
            if (nonFinite(identBytes(), negative, &special))
                return special;
            fail(QStringLiteral("getal verwacht"));
        }
        const qsizetype digitsStart = m_pos;
        bool isFloat = false;
        while (m_pos < m_data.size() && isDigit(m_data.at(m_pos)))
            ++m_pos;
        if (m_pos == digitsStart)
            fail(QStringLiteral("getal verwacht"));
        if (m_pos < m_data.size() && m_data.at(m_pos) == '.') {
            isFloat = true;
            ++m_pos;
            while (m_pos < m_data.size() && isDigit(m_data.at(m_pos)))
                ++m_pos;
        }
        if (m_pos < m_data.size() && (m_data.at(m_pos) == 'e' || m_data.at(m_pos) == 'E')) {
            // An e counts as an exponent only when digits follow it, perhaps after a sign.
            // Otherwise pos stays on the e, and the check below rejects it: "1e" fails as an
            // invalid number.
            qsizetype e = m_pos + 1;
            if (e < m_data.size() && (m_data.at(e) == '-' || m_data.at(e) == '+'))
                ++e;
            if (e < m_data.size() && isDigit(m_data.at(e))) {
                isFloat = true;
                m_pos = e;
                while (m_pos < m_data.size() && isDigit(m_data.at(m_pos)))
                    ++m_pos;
            }
        }
        const char *first = m_data.constData() + start;
        if (*first == '+')
            ++first;
        const char *last = m_data.constData() + m_pos;
        // The suffix lies after last, so from_chars never sees it. Setting bit 0x20 folds it to
        // lower case: s means Single, d means Date, c means Currency.
        char suffix = 0;
        if (m_pos < m_data.size()) {
            const char c = m_data.at(m_pos);
            if (c == 's' || c == 'S' || c == 'c' || c == 'C' || c == 'd' || c == 'D') {
                suffix = char(c | 0x20);
                ++m_pos;
            }
        }
        // A letter, digit or dot directly after the number is refused, so "12px", "1.5.2" and
        // "1.5sx" all fail.
        if (m_pos < m_data.size() && isIdentChar(m_data.at(m_pos)))
            fail(QStringLiteral("ongeldig getal"));

        // The scan above already delimited the number. An error code or a short parse therefore
        // means the text does not fit the target type; for example, 1e40s overflows float.
        auto checked = [&](std::from_chars_result r) {
            if (r.ec != std::errc() || r.ptr != last)
                fail(QStringLiteral("getal buiten bereik"));
        };
        switch (suffix) {
        case 's': {
            float f;
            checked(std::from_chars(first, last, f));
            return Value::fromSingle(f);
        }
        case 'd': {
            double d;
            checked(std::from_chars(first, last, d));
            return Value::fromDate(d);
        }
        case 'c': {
            long double d;
            checked(std::from_chars(first, last, d));
            // Parsed as long double, scaled by 10000 and rounded to an integer: 1.23456c gives
            // about 12345.6, which becomes 12346.
            const long double scaled = std::nearbyint(d * 10000.0L);
            // The whole range of the scaled 64-bit value, its minimum included.
            if (!(scaled >= -9223372036854775808.0L && scaled <= 9223372036854775807.0L))
                fail(QStringLiteral("getal buiten bereik"));
            return Value::fromCurrencyScaled(qint64(scaled));
        }
        default:
            break;
        }
        // Without a point or an exponent the literal is an Integer. A value beyond qint64 fails as
        // out of range rather than becoming a float.
        if (!isFloat) {
            qint64 i;
            checked(std::from_chars(first, last, i));
            return Value::fromInteger(i);
        }
        long double d;
        checked(std::from_chars(first, last, d));
        return Value::fromExtended(d);
    }

    // Quoted runs and #n codes, joined by "+" across lines. Any code of 128
    // or more (or, in UTF-8 text, any such character) makes a wide string.
    Value string()
    {
        QByteArray raw;
        QString wide;
        bool isWide = false;
        for (;;) {
            piece(&raw, &wide, &isWide);
            // The mark is taken before blanks are skipped, so when no "+" follows, pos returns to
            // the end of the last piece.
            const qsizetype mark = m_pos;
            skipBlanks();
            // A "+" must be followed by another quoted run or code; 'abc' + x fails.
            if (m_pos < m_data.size() && m_data.at(m_pos) == '+') {
                ++m_pos;
                skipBlanks();
                if (m_pos < m_data.size() && (m_data.at(m_pos) == '\'' || m_data.at(m_pos) == '#'))
                    continue;
                fail(QStringLiteral("tekst na \"+\" verwacht"));
            }
            m_pos = mark;
            break;
        }
        // raw holds the 8-bit result and wide the UTF-16 one, built side by side; isWide decides
        // which is returned.
        if (isWide) {
            Value v;
            v.kind = Value::Kind::WideString;
            v.text = wide;
            return v;
        }
        return Value::fromString8(raw);
    }

    // Adjacent runs and codes without blanks between them form one piece.
    void piece(QByteArray *raw, QString *wide, bool *isWide)
    {
        while (m_pos < m_data.size()) {
            const char c = m_data.at(m_pos);
            if (c == '\'') {
                ++m_pos;
                QByteArray run;
                for (;;) {
                    // A quoted run cannot cross a line end. A doubled quote inside it stands for
                    // one quote, so 'it''s' gives it's.
                    if (m_pos >= m_data.size() || m_data.at(m_pos) == '\n' || m_data.at(m_pos) == '\r')
                        fail(QStringLiteral("tekst niet afgesloten"));
                    const char ch = m_data.at(m_pos++);
                    if (ch == '\'') {
                        if (m_pos < m_data.size() && m_data.at(m_pos) == '\'') {
                            ++m_pos;
                            run += '\'';
                            continue;
                        }
                        break;
                    }
                    run += ch;
                }
                raw->append(run);
                bool high = false;
                for (char ch : run)
                    if (static_cast<unsigned char>(ch) >= 0x80)
                        high = true;
                // Without the byte-order mark, high bytes are Windows-1252 and the string can stay
                // 8-bit. With the mark they are UTF-8 and make the string wide.
                if (m_utf8 && high) {
                    *isWide = true;
                    wide->append(decodeUtf8(run));
                } else {
                    wide->append(decodeCp1252(run));
                }
            } else if (c == '#') {
                ++m_pos;
                const uint code = charCode();
                // A code of 128 or more makes the string wide. A code below 256 also goes into
                // raw, so #233 is one byte in raw and U+00E9 in wide. raw is returned only when
                // nothing made the string wide.
                if (code >= 128)
                    *isWide = true;
                if (code < 256)
                    raw->append(char(code));
                // A code above U+FFFF is stored as a surrogate pair; #128512, for example, becomes
                // two UTF-16 units.
                if (code > 0xFFFF) {
                    wide->append(QChar::highSurrogate(code));
                    wide->append(QChar::lowSurrogate(code));
                } else {
                    wide->append(QChar(char16_t(code)));
                }
            } else {
                return;
            }
        }
    }

    uint charCode()
    {
        uint code = 0;
        int digits = 0;
        // "$" starts hex digits, otherwise the digits are decimal. The digit count (at most 6 hex
        // or 7 decimal) and the 0x10FFFF cap are checked after each digit, so an overlong run
        // fails before code can overflow.
        if (m_pos < m_data.size() && m_data.at(m_pos) == '$') {
            ++m_pos;
            int h;
            while (m_pos < m_data.size() && (h = hexDigit(m_data.at(m_pos))) >= 0) {
                code = code * 16 + uint(h);
                ++m_pos;
                if (++digits > 6 || code > 0x10FFFF)
                    fail(QStringLiteral("tekencode buiten bereik"));
            }
        } else {
            while (m_pos < m_data.size() && isDigit(m_data.at(m_pos))) {
                code = code * 10 + uint(m_data.at(m_pos) - '0');
                ++m_pos;
                if (++digits > 7 || code > 0x10FFFF)
                    fail(QStringLiteral("tekencode buiten bereik"));
            }
        }
        // A "#" with no digits, or "#$" with no hex digits, fails.
        if (digits == 0)
            fail(QStringLiteral("tekencode verwacht na \"#\""));
        return code;
    }

    Value set()
    {
        ++m_pos; // '['
        QStringList members;
        if (peekSymbol(']')) {
            ++m_pos;
            return Value::fromSet(members);
        }
        for (;;) {
            skipBlanks();
            // Writers put numeric members with their sign ("-1").
            const bool number = m_pos < m_data.size()
                && (isDigit(m_data.at(m_pos))
                    || (m_data.at(m_pos) == '-' && m_pos + 1 < m_data.size() && isDigit(m_data.at(m_pos + 1))));
            if (number)
                members.append(QString::number(integer()));
            else
                members.append(ident());
            // After a comma another member is required, so a trailing comma fails when ident()
            // meets "]".
            if (peekSymbol(',')) {
                ++m_pos;
                continue;
            }
            expectSymbol(']');
            return Value::fromSet(members);
        }
    }

    Value list(int depth)
    {
        ++m_pos; // '('
        QList<Value> items;
        // List items are values separated by blanks, with no commas. Running out of data before
        // ")" fails.
        while (!peekSymbol(')')) {
            if (atEnd())
                fail(QStringLiteral("\")\" verwacht"));
            items.append(value(depth + 1));
        }
        ++m_pos;
        return Value::fromList(items);
    }

    Value binary()
    {
        ++m_pos; // '{'
        QByteArray bytes;
        int pending = -1;
        for (;;) {
            // Blanks and line ends may appear anywhere between hex digits. Each pair of digits
            // makes one byte, high nibble first, so "A 1" gives 0xA1.
            skipBlanks();
            if (atEnd())
                fail(QStringLiteral("\"}\" verwacht"));
            const char c = m_data.at(m_pos++);
            if (c == '}')
                break;
            const int h = hexDigit(c);
            if (h < 0)
                fail(QStringLiteral("hexadecimaal cijfer verwacht"));
            if (pending < 0) {
                pending = h;
            } else {
                bytes.append(char(pending * 16 + h));
                pending = -1;
            }
        }
        if (pending >= 0)
            fail(QStringLiteral("oneven aantal hexadecimale cijfers"));
        return Value::fromBinary(bytes);
    }

    Value collection(int depth)
    {
        ++m_pos; // '<'
        Value v;
        v.kind = Value::Kind::Collection;
        for (;;) {
            if (peekSymbol('>')) {
                ++m_pos;
                return v;
            }
            // The collection holds zero or more "item [n] ... end" blocks. item and end match in
            // any case, and a property named end is still read when "=" follows it.
            if (identBytes().toLower() != "item")
                fail(QStringLiteral("\"item\" verwacht"));
            Value::Item item;
            if (peekSymbol('[')) {
                ++m_pos;
                item.hasIndex = true;
                item.index = integer();
                expectSymbol(']');
            }
            for (;;) {
                const QByteArray word = identBytes();
                if (!peekSymbol('=') && word.toLower() == "end")
                    break;
                item.properties.append(propertyAfterName(word, depth + 1));
            }
            v.items.append(item);
        }
    }

    const QByteArray &m_data;
    qsizetype m_pos;
    // Set only by skipBom; without a mark, every quoted high byte is read as Windows-1252.
    bool m_utf8 = false;
};

} // namespace

Object readText(const QByteArray &data, qsizetype *pos)
{
    // With a null pos, reading starts at 0 and the end position is not reported.
    TextReader reader(data, pos ? *pos : 0);
    reader.skipBom();
    Object o = reader.object(0);
    if (pos)
        *pos = reader.pos();
    return o;
}

Value readTextValue(const QByteArray &text)
{
    TextReader reader(text, 0);
    reader.skipBom();
    Value v = reader.value(0);
    // Only blanks may follow the single value, so "True x" fails.
    reader.skipBlanks();
    if (!reader.atEnd())
        reader.fail(QStringLiteral("einde van de waarde verwacht"));
    return v;
}

bool onlyBlanksFrom(const QByteArray &data, qsizetype pos)
{
    // A negative pos is treated as 0.
    for (qsizetype i = std::max<qsizetype>(pos, 0); i < data.size(); ++i)
        if (!isBlank(data.at(i)))
            return false;
    return true;
}

} // namespace korvel::stream
