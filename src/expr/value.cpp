/*
 * Builds and reads TKREvValue values and converts numbers to and from locale text. Strings are
 * encoded into the value's fixed ANSI buffer through CodePage, cut at KREvMaxText bytes, and
 * decoded again when read. FloatToText and TextToFloat use the locale's decimal separator from
 * FormatSettings at the edges but do the numeric work in a locale-independent form. FormatMessage
 * fills the %s placeholders of messages such as the one ValueToText throws.
 */
#include "expr/value.h"

#include "platform/codepage.h"
#include "platform/formatsettings.h"

#include <QLocale>

#include <cmath>
#include <charconv>

namespace korvel {

TKREvValue TKREvValue::fromInteger(std::int32_t v)
{
    TKREvValue r;
    r.setInteger(v);
    return r;
}

TKREvValue TKREvValue::fromFloat(double v)
{
    TKREvValue r;
    r.setFloat(v);
    return r;
}

TKREvValue TKREvValue::fromBoolean(bool v)
{
    TKREvValue r;
    r.setBoolean(v);
    return r;
}

TKREvValue TKREvValue::fromString(QStringView s)
{
    TKREvValue r;
    r.setString(s);
    return r;
}

TKREvValue TKREvValue::fromAnsi(QByteArrayView bytes)
{
    TKREvValue r;
    // The kind is set here because setAnsi only stores bytes and never changes the kind.
    r.kind = rkString;
    r.setAnsi(bytes);
    return r;
}

TKREvValue TKREvValue::error(QStringView message)
{
    TKREvValue r;
    r.setError(message);
    return r;
}

void TKREvValue::setString(QStringView s)
{
    kind = rkString;
    // The length becomes the count that encode returns, with KREvMaxText given as the limit.
    length = std::uint8_t(CodePage::ansi().encode(s, text, KREvMaxText));
}

void TKREvValue::setAnsi(QByteArrayView bytes)
{
    // Longer input is cut to 255 bytes. memmove also copes when bytes views this value's own text,
    // and empty input leaves the buffer untouched.
    const qsizetype n = std::min<qsizetype>(bytes.size(), KREvMaxText);
    if (n > 0)
        std::memmove(text, bytes.data(), size_t(n));
    length = std::uint8_t(n);
}

void TKREvValue::setError(QStringView message)
{
    kind = rkError;
    length = std::uint8_t(CodePage::ansi().encode(message, text, KREvMaxText));
}

QString TKREvValue::string() const
{
    return CodePage::ansi().decode(ansi());
}

QString FloatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // to_chars ignores the C locale, which Qt sets from the environment.
    char buf[64];
    // to_chars writes 15 significant digits in general format; upper-casing turns its exponent
    // marker into 'E' before the exponent is rebuilt.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    QString s = QString::fromLatin1(buf, res.ptr - buf).toUpper();
    // Exponents are written without plus sign and leading zeros: 1E20, 1E-5.
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    if (e >= 0) {
        QString mantissa = s.left(e);
        QString exponent = s.mid(e + 1);
        bool negative = exponent.startsWith(QLatin1Char('-'));
        if (exponent.startsWith(QLatin1Char('+')) || negative)
            exponent.remove(0, 1);
        // Leading zeros of the exponent are removed, but one digit always remains.
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        s = mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    // The point is replaced by the locale's separator last, after the exponent has been rebuilt.
    s.replace(QLatin1Char('.'), FormatSettings::current().decimalSeparator);
    return s;
}

QString ValueToText(const TKREvValue &value)
{
    switch (value.kind) {
    case rkInteger: return QString::number(value.intValue);
    case rkFloat: return FloatToText(value.floatValue);
    case rkString: return value.string();
    case rkBoolean: return value.boolValue() ? QStringLiteral("Ja") : QStringLiteral("Nee");
    case rkError: return value.message();
    }
    // This is reached only when kind holds a number outside the five enumerators.
    throw EKRExpressionError(FormatMessage(u"Fout in expressie : %s", {QString::number(int(value.kind))}));
}

bool TextToFloat(QStringView text, double &out)
{
    const QChar sep = FormatSettings::current().decimalSeparator;
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The accepted characters are copied into an ASCII buffer with '.' as the point, and that
    // buffer is then parsed by the C locale.
    QByteArray plain;
    plain.reserve(t.size());
    qsizetype i = 0;
    auto digits = [&] {
        qsizetype start = i;
        // Only ASCII digits count; any other digit ends the run and then fails the end-of-text
        // check.
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
            plain.append(char(t[i++].unicode()));
        return i - start;
    };
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))
        plain.append(char(t[i++].unicode()));
    qsizetype mantissaDigits = digits();
    if (i < t.size() && t[i] == sep) {
        plain.append('.');
        ++i;
        mantissaDigits += digits();
    }
    // A sign or separator with no digits on either side fails here.
    if (mantissaDigits == 0)
        return false;
    if (i < t.size() && (t[i] == QLatin1Char('E') || t[i] == QLatin1Char('e'))) {
        plain.append('E');
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            plain.append(char(t[i++].unicode()));
        // An exponent marker needs at least one digit after its optional sign.
        if (digits() == 0)
            return false;
    }
    // Any character left after the number fails the text, including thousands separators.
    if (i != t.size())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(QLatin1StringView(plain), &ok);
    // Overflow to infinity counts as failure; on every failure out keeps its previous value.
    if (!ok || std::isinf(v))
        return false;
    out = v;
    return true;
}

QString FormatMessage(QStringView format, std::initializer_list<QStringView> args)
{
    QString out;
    out.reserve(format.size() + 32);
    auto arg = args.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        // Each "%s" takes the next arg. Once the args run out, further "%s" stay as written, as
        // does a '%' before any other character.
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() && format[i + 1] == QLatin1Char('s')
            && arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace korvel
