/*
 * Turns numbers and strings into text using three kinds of mask. FormatFloatMask chooses a section
 * with splitSections, measures it with analyse, then walks it again in formatSection, writing
 * digits from a rounded decimal string and copying quoted and literal characters. FormatStrings
 * fills %s directives from a list of strings. FormatNumberText applies a single printf-like number
 * directive. Separators and currency are read from FormatSettings::current() on every call. Each
 * function reports an unreadable format through the optional ok flag and then returns an empty
 * string.
 */
#include "expr/textformat.h"

#include "expr/value.h"
#include "platform/formatsettings.h"

#include <QRegularExpression>

#include <cmath>

namespace korvel {

namespace {

struct Section
{
    QString text;
};

// Splits at ';' outside quotes; false on an unclosed quote.
bool splitSections(QStringView mask, QStringList &sections)
{
    // While inside quoted text, quote holds the opening quote character; a null QChar means
    // outside quotes.
    QChar quote;
    QString current;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            // A ';' inside quotes stays in the section, and the quotes are kept because analyse
            // and formatSection read them: "0;'a;b'" gives the two sections "0" and "'a;b'".
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (!quote.isNull())
        return false;
    sections << current;
    // At most three sections are allowed; a fourth makes the mask unreadable even when every quote
    // is closed. Sections are appended, so the caller passes an empty list.
    return sections.size() <= 3;
}

struct Layout
{
    int intPlaceholders = 0;   // 0 and # before the decimal point
    int intZeros = 0;          // 0 before the decimal point
    int decPlaceholders = 0;   // 0 and # after it
    // Decimal digits up to this position are kept even when they are zero; trailing zeros after it
    // are chopped.
    int lastDecZero = 0;       // 1-based position of the last 0 after it
    bool hasPoint = false;
    bool thousands = false;
    bool scientific = false;
    bool expPlus = false;      // E+: sign always; E-: sign only when negative
    // The minimum width of the exponent, counted from the placeholders after E+ or E-.
    int expDigits = 0;
    // An E followed by a sign only starts scientific notation after a digit placeholder has been
    // seen.
    bool hasPlaceholder = false;
};

// Counts the placeholders in one pass, skipping quoted text; once the exponent marker is seen,
// placeholders only add to expDigits. For "#,##0.0#E+00" this gives intPlaceholders 4, intZeros 1,
// decPlaceholders 2, lastDecZero 1, thousands, scientific, expPlus and expDigits 2.
Layout analyse(const QString &mask)
{
    Layout l;
    QChar quote;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (l.scientific) {
            if (c == QLatin1Char('0') || c == QLatin1Char('#'))
                ++l.expDigits;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            l.hasPlaceholder = true;
            if (l.hasPoint) {
                ++l.decPlaceholders;
                if (c == QLatin1Char('0'))
                    l.lastDecZero = l.decPlaceholders;
            } else {
                ++l.intPlaceholders;
                if (c == QLatin1Char('0'))
                    ++l.intZeros;
            }
        } else if (c == QLatin1Char('.')) {
            l.hasPoint = true;
        } else if (c == QLatin1Char(',')) {
            l.thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < mask.size()
                   && (mask[i + 1] == QLatin1Char('+') || mask[i + 1] == QLatin1Char('-')) && l.hasPlaceholder) {
            l.scientific = true;
            l.expPlus = mask[i + 1] == QLatin1Char('+');
            // Skips the sign after the E so it is not read as a literal.
            ++i;
        }
    }
    return l;
}

// Writes one section by walking its mask a second time, keeping a cursor into intDigits and
// decDigits. Quoted text is copied, placeholders consume digits and all other characters are
// copied as they are.
QString formatSection(const QString &mask, double value, bool withSign)
{
    const FormatSettings &fs = FormatSettings::current();
    const Layout l = analyse(mask);
    double magnitude = std::fabs(value);
    int exponent = 0;
    // In scientific notation the magnitude is scaled so that exactly lead digits stand before the
    // point. For 12345 with "00.0E+0": lead is 2, floor(log10) is 4, exponent is 3, and the
    // magnitude becomes 12.345.
    if (l.scientific && magnitude != 0.0) {
        const int lead = std::max(1, l.intPlaceholders);
        exponent = int(std::floor(std::log10(magnitude))) - (lead - 1);
        magnitude /= std::pow(10.0, exponent);
    }
    // Round to the decimals the mask shows, halves away from zero.
    const double scale = std::pow(10.0, l.decPlaceholders);
    double rounded = std::round(magnitude * scale) / scale;
    // Rounding can carry into one extra digit. For 9996 with "0.0E+0": the magnitude is 9.996 and
    // rounds to 10.0, which reaches 10^1, so it becomes 1.0 and the exponent goes from 3 to 4.
    if (l.scientific && l.intPlaceholders > 0 && rounded >= std::pow(10.0, std::max(1, l.intPlaceholders))) {
        rounded /= 10.0;
        ++exponent;
    }
    QString digits = QString::number(rounded, 'f', l.decPlaceholders);
    QString intDigits = digits.section(QLatin1Char('.'), 0, 0);
    QString decDigits = digits.section(QLatin1Char('.'), 1);
    // A lone integer 0 is dropped so that "#.##" writes 0.5 as ".5". The zero padding below
    // restores it when the mask has a 0 before the point.
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    while (intDigits.size() < l.intZeros)
        intDigits.prepend(QLatin1Char('0'));
    // Trailing zeros are removed only past the last 0 placeholder: 1.5 with "0.0##" gives decimals
    // "500", which are cut to "5".
    while (decDigits.size() > l.lastDecZero && decDigits.endsWith(QLatin1Char('0')))
        decDigits.chop(1);

    QString out;
    // The minus sign is written only for the first section (withSign) and only when the rounded
    // value is not zero, so -0.001 with "0.00" gives "0.00".
    if (withSign && value < 0 && (rounded != 0.0))
        out += QLatin1Char('-');
    QChar quote;
    int intSeen = 0;
    int decSeen = 0;
    bool pointDone = false;
    bool expDone = false;
    const int intLen = int(intDigits.size());
    // Writes one integer digit, then a thousands separator when a positive multiple of three
    // digits still follow: 1234567 becomes 1,234,567 when the separator is ','.
    auto emitDigit = [&](int idx) {
        out += intDigits[idx];
        const int remaining = intLen - 1 - idx;
        if (l.thousands && remaining > 0 && remaining % 3 == 0)
            out += fs.thousandSeparator;
    };
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (expDone) {
            if (c != QLatin1Char('0') && c != QLatin1Char('#'))
                out += c;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !pointDone) {
            // Integer placeholders are matched to digits from the right. With "#0" and 7 (intLen
            // 1), the first placeholder maps to idx -1 and writes nothing, and the second maps to
            // idx 0 and writes 7.
            const int k = intSeen++;
            if (k == 0) {
                // Digits beyond the placeholders go in front of the first one.
                for (int idx = 0; idx < intLen - l.intPlaceholders; ++idx)
                    emitDigit(idx);
            }
            const int idx = intLen - (l.intPlaceholders - k);
            if (idx >= 0)
                emitDigit(idx);
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && pointDone) {
            const int j = decSeen++;
            if (j < decDigits.size())
                out += decDigits[j];
        } else if (c == QLatin1Char('.') && !pointDone) {
            // Only the first '.' is the point; a later '.' falls through to the literal branch.
            // The separator is left out when no decimals remain, so 2 with "0.##" gives "2".
            pointDone = true;
            if (!decDigits.isEmpty())
                out += fs.decimalSeparator;
        } else if (c == QLatin1Char(',')) {
            // thousands flag only
        } else if (l.scientific && (c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < mask.size()
                   && (mask[i + 1] == QLatin1Char('+') || mask[i + 1] == QLatin1Char('-'))) {
            // Writes the E as given, then '-' for a negative exponent or '+' only for E+, then the
            // exponent padded with zeros to expDigits (at least one digit); ++i skips the sign in
            // the mask.
            out += c;
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (l.expPlus)
                out += QLatin1Char('+');
            out += QString::number(std::abs(exponent)).rightJustified(std::max(1, l.expDigits), QLatin1Char('0'));
            expDone = true;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString FormatFloatMask(QStringView mask, double value, bool *ok)
{
    if (ok)
        *ok = true;
    // An empty mask gives the general format and still reports success.
    if (mask.isEmpty())
        return FloatToText(value);
    QStringList sections;
    // NaN and infinity fail just like an unreadable mask.
    if (!splitSections(mask, sections) || std::isnan(value) || std::isinf(value)) {
        if (ok)
            *ok = false;
        return {};
    }
    QString section = sections[0];
    bool withSign = true;
    // The negative section writes the absolute value with no minus sign, so "0;(0)" writes -5 as
    // "(5)". An empty second or third section falls back to the first.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        section = sections[1];
        withSign = false;
    } else if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    // An empty chosen section, such as the first one in ";0" for a positive value, gives the
    // general format.
    if (section.isEmpty())
        return FloatToText(value);
    return formatSection(section, value, withSign);
}

QString FormatStrings(QStringView format, const QStringList &args, bool *ok)
{
    bool good = true;
    QString out;
    // next is the index of the argument the next %s takes. An index prefix moves it, so "%1:s %s"
    // takes args 1 and then 2.
    int next = 0;
    for (qsizetype i = 0; i < format.size() && good; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Reads the digits at i, capping the value at 1000, and returns whether any digit was
        // read.
        auto number = [&](int &value) {
            bool any = false;
            value = 0;
            while (i < format.size() && format[i].isDigit()) {
                value = value * 10 + format[i].digitValue();
                if (value > 1000)
                    value = 1000;
                ++i;
                any = true;
            }
            return any;
        };
        int n = 0;
        qsizetype save = i;
        // Digits followed by ':' are an argument index; otherwise i goes back so the same digits
        // are read again as the width.
        if (number(n) && i < format.size() && format[i] == QLatin1Char(':')) {
            next = n;
            ++i;
        } else {
            i = save;
        }
        bool left = false;
        if (i < format.size() && format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0, precision = -1;
        number(width);
        if (i < format.size() && format[i] == QLatin1Char('.')) {
            ++i;
            number(precision);
        }
        // Only 's' (in either case) is accepted. A '%' at the end of the format or a missing
        // argument fails the whole format.
        if (i >= format.size() || format[i].toLower() != QLatin1Char('s') || next >= args.size()) {
            good = false;
            break;
        }
        // Precision cuts the argument, and width pads it with spaces without cutting: "%-4.2s"
        // with "abcdef" gives "ab  ".
        QString s = args[next++];
        if (precision >= 0)
            s.truncate(precision);
        out += left ? s.leftJustified(width) : s.rightJustified(width);
    }
    if (ok)
        *ok = good;
    // On failure the partial output is discarded.
    return good ? out : QString();
}

namespace {

// Inserts the separator before each group of three digits counted from the right: "1234" gives
// "1,234" when the separator is ','. It expects digits only, with no sign.
QString groupThousands(const QString &digits)
{
    const QChar sep = FormatSettings::current().thousandSeparator;
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        out += digits[i];
        const qsizetype remaining = n - 1 - i;
        if (remaining > 0 && remaining % 3 == 0)
            out += sep;
    }
    return out;
}

// Fixed notation with the locale's separators, optionally grouped.
QString fixedText(double value, int decimals, bool grouped)
{
    const FormatSettings &fs = FormatSettings::current();
    // Formats the absolute value so that the grouping never sees a sign and the minus can be
    // placed in front afterwards.
    QString text = QString::number(std::fabs(value), 'f', decimals);
    QString whole = text.section(QLatin1Char('.'), 0, 0);
    const QString fraction = text.section(QLatin1Char('.'), 1);
    if (grouped)
        whole = groupThousands(whole);
    QString out = whole;
    if (!fraction.isEmpty())
        out += fs.decimalSeparator + fraction;
    // A minus is added only when a nonzero digit remains, so -0.001 with two decimals gives
    // "0.00", not "-0.00".
    const bool negative = value < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative ? QLatin1Char('-') + out : out;
}

} // namespace

// Parses '-', width and precision as FormatStrings does, but has no argument-index form; the
// directive letter picks the conversion.
QString FormatNumberText(QStringView format, double value, bool *ok)
{
    const FormatSettings &fs = FormatSettings::current();
    bool good = true;
    // Only one number directive is allowed; a second one fails the format.
    bool used = false;
    QString out;
    for (qsizetype i = 0; i < format.size() && good; ++i) {
        if (format[i] != QLatin1Char('%')) {
            out += format[i];
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        bool left = false;
        if (i < format.size() && format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        auto number = [&](int &v) {
            bool any = false;
            v = 0;
            while (i < format.size() && format[i].isDigit()) {
                v = std::min(v * 10 + format[i].digitValue(), 1000);
                ++i;
                any = true;
            }
            return any;
        };
        int width = 0, precision = -1;
        number(width);
        if (i < format.size() && format[i] == QLatin1Char('.')) {
            ++i;
            number(precision);
        }
        // A '%' at the end, or after its flags, fails the format just as a second directive does.
        if (i >= format.size() || used) {
            good = false;
            break;
        }
        used = true;
        QString text;
        switch (format[i].toLower().unicode()) {
        case 'd':
            // %d truncates toward zero, and precision pads with zeros after the sign: -7 with
            // "%.3d" gives "-007".
            text = QString::number(qint64(std::trunc(value)));
            if (precision > 0 && text.size() < precision)
                text = text.startsWith(QLatin1Char('-'))
                           ? QLatin1Char('-') + text.mid(1).rightJustified(precision, QLatin1Char('0'))
                           : text.rightJustified(precision, QLatin1Char('0'));
            break;
        // With no precision given, two decimals are used.
        case 'f': text = fixedText(value, precision < 0 ? 2 : precision, false); break;
        case 'n': text = fixedText(value, precision < 0 ? 2 : precision, true); break;
        case 'm': {
            // The amount is formatted without a sign; the minus goes between the currency string
            // plus space and the amount.
            const QString amount = fixedText(std::fabs(value), precision < 0 ? fs.currencyDecimals : precision, true);
            const bool negative = value < 0 && amount.contains(QRegularExpression(QStringLiteral("[1-9]")));
            text = fs.currencyString + QLatin1Char(' ') + (negative ? QStringLiteral("-") : QString()) + amount;
            break;
        }
        case 'e': {
            // Here precision counts significant digits with one before the point: 1234 with "%.3e"
            // gives "1.23E+03". The default of 14 gives 15 significant digits.
            text = QString::number(value, 'E', precision < 0 ? 14 : std::max(0, precision - 1));
            text.replace(QLatin1Char('.'), fs.decimalSeparator);
            break;
        }
        case 'g': text = FloatToText(value); break;
        // Any other directive letter fails the format.
        default: good = false; break;
        }
        // Width padding applies to every directive, on the left unless '-' was given.
        out += left ? text.leftJustified(width) : text.rightJustified(width);
    }
    if (ok)
        *ok = good;
    return good ? out : QString();
}

} // namespace korvel
