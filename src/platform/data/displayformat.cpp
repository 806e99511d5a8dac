/*
 * Turns doubles and date-times into text under classic format strings and FormatSettings, and
 * reads date-times back from database variants. Every float path goes through Decimal. toDecimal
 * takes 15 significant digits, roundDecimal cuts them to a number of decimals, and splitDecimal
 * lays them out as integer and fraction strings, so binary rounding happens only once, at the
 * first conversion. formatFloat splits a format into sections, parses each into a Section, and
 * picks one by the sign and by whether the value rounds to zero. formatDateTime walks its format
 * in case-insensitive letter runs and hands the settings' own patterns to formatQtPattern, which
 * uses Qt's letters. dateTimeFromVariant stamps every result as UTC.
 */
#include "platform/data/displayformat.h"

#include <QDate>
#include <QTime>
#include <QVariant>
#include <cmath>
#include <iterator>

namespace korvel {

namespace {

// A non-negative value as decimal digits: value = 0.d1d2d3… × 10^exponent.
// Taken at 15 significant digits, so 0.125 and 2.675 round the way people
// expect when decimals are cut later.
struct Decimal
{
    QString digits;  // no leading zeros; empty for zero
    // Places the point. With digits "125", exponent 1 gives 0.125 × 10 = 1.25, exponent 0 gives
    // 0.125 and exponent 3 gives 125.
    int exponent = 0;
};

// The sign is dropped here, and callers take it from the original value. Zero, infinities and NaN
// all give the empty Decimal, which reads as zero.
Decimal toDecimal(double v)
{
    Decimal d;
    v = std::fabs(v);
    if (v == 0 || !std::isfinite(v))
        return d;
    // Read in place: every printed amount passes here.
    const QString e = QString::number(v, 'e', 14); // d.ddddddddddddddde±XX
    // Copies the mantissa characters before 'e' into a fixed buffer and skips the point. Format
    // 'e' with 14 decimals yields 15 digits, well inside the 32 slots.
    const QChar *p = e.constData();
    const qsizetype n = e.size();
    char16_t digits[32];
    int count = 0;
    qsizetype i = 0;
    for (; i < n && p[i] != QLatin1Char('e'); ++i)
        if (p[i] != QLatin1Char('.') && count < int(std::size(digits)))
            digits[count++] = p[i].unicode();
    bool negative = false;
    // ++i steps past the 'e'. The sign scan is tolerant, and only '-' makes the exponent negative.
    if (++i < n && (p[i] == QLatin1Char('-') || p[i] == QLatin1Char('+')))
        negative = p[i++] == QLatin1Char('-');
    int exponent = 0;
    for (; i < n && p[i].isDigit(); ++i)
        exponent = exponent * 10 + (p[i].unicode() - u'0');
    // Trailing zeros are trimmed so that digits.size() is the count of significant digits, which
    // floatToText compares with its precision.
    while (count > 0 && digits[count - 1] == u'0')
        --count;
    d.digits = QString(reinterpret_cast<const QChar *>(digits), count);
    // Qt's exponent is for d.ddd form, and adding 1 moves it to 0.ddd form. For example,
    // 1.2345e+03 gives exponent 4, i.e. 0.12345 × 10^4 = 1234.5.
    d.exponent = (negative ? -exponent : exponent) + 1;
    return d;
}

// Rounds half away from zero so that at most `decimals` digits follow the
// point.
Decimal roundDecimal(Decimal d, int decimals)
{
    // keep is the number of leading digits that survive. For 1234.5 (digits "12345", exponent 4)
    // at 0 decimals keep is 4, and the dropped '5' rounds the result up to "1235".
    const int keep = d.exponent + decimals;
    // Zero, or a value that already has few enough decimals, is returned unchanged.
    if (d.digits.isEmpty() || keep >= d.digits.size())
        return d;
    // A negative keep means the first digit lies beyond the digit that decides rounding, so the
    // result is zero. With keep == 0 the first digit alone decides: 0.0006 (digits "6", exponent
    // -3) at 3 decimals becomes "1" with exponent -2, i.e. 0.001.
    if (keep < 0) {
        return Decimal{};
    }
    // Only the first dropped digit is looked at. toDecimal's 15-digit cut has already turned 2.675
    // into digits "2675", so at 2 decimals it rounds up to 2.68.
    const bool up = d.digits.at(keep) >= QLatin1Char('5');
    QString kept = d.digits.left(keep);
    if (up) {
        // Carry: trailing 9s become 0, and the first digit that is not 9 is raised by one.
        int i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == QLatin1Char('9')) {
            kept[i] = QLatin1Char('0');
            --i;
        }
        // Every kept digit was 9. For example, 999.7 at 0 decimals becomes "1000" with exponent 4.
        if (i < 0) {
            kept.prepend(QLatin1Char('1'));
            d.exponent += 1;
        } else {
            kept[i] = QChar(kept.at(i).unicode() + 1);
        }
    }
    // The carry can leave zeros at the end, and they are trimmed to keep Decimal's
    // no-trailing-zero rule.
    while (kept.endsWith(QLatin1Char('0')))
        kept.chop(1);
    d.digits = kept;
    // The result is empty only when keep was 0 and the digit did not round up, and it then becomes
    // the zero Decimal.
    if (kept.isEmpty())
        d.exponent = 0;
    return d;
}

// Inserts sep before each group of three digits, counted from the right, so "1234567" becomes
// "1,234,567". A null separator leaves the digits ungrouped.
QString groupThousands(const QString &intPart, QChar sep)
{
    if (sep.isNull())
        return intPart;
    QString out;
    const int n = intPart.size();
    for (int i = 0; i < n; ++i) {
        // n - i is the number of digits still to write, and a multiple of three starts a new
        // group.
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += intPart.at(i);
    }
    return out;
}

// Integer and fraction digit strings of a decimal.
void splitDecimal(const Decimal &d, int decimals, QString &intPart, QString &fracPart)
{
    intPart.clear();
    fracPart.clear();
    // The integer part is the first exponent digits, padded with zeros beyond the stored ones.
    // Digits "12" with exponent 4 give "1200". A non-positive exponent gives an empty integer
    // part, which callers replace or print as needed.
    for (int i = 0; i < d.exponent; ++i)
        intPart += i < d.digits.size() ? d.digits.at(i) : QLatin1Char('0');
    for (int i = 0; i < decimals; ++i) {
        // Fraction digit i sits at index exponent + i, and negative indexes are leading zeros.
        // Digits "5" with exponent -1 at 3 decimals give "050", i.e. 0.050.
        const int idx = d.exponent + i;
        fracPart += (idx >= 0 && idx < d.digits.size()) ? d.digits.at(idx) : QLatin1Char('0');
    }
}

// One parsed section of a float format. Text before the first placeholder or point goes to prefix,
// and all later text goes to suffix.
struct Section
{
    QString prefix, suffix;
    // Once a '0' has been seen, later '#'s before the point count as well. "0#" and "00" both give
    // 2, and "#0" gives 1.
    int minInt = 0;         // '0's before the point
    // minFrac counts the fraction placeholders up to the last '0', and maxFrac counts all of them.
    // ".0#" gives 1 and 2.
    int minFrac = 0, maxFrac = 0;
    // Set by a ',' before the point. Grouping then applies to the whole integer part.
    bool thousands = false;
    // Stays false for a section of literal text only. Such a section prints as it stands, without
    // the value.
    bool hasDigits = false;
    bool scientific = false;
    // True for E+, which always shows the exponent's sign. E- shows only a minus.
    bool expSignAlways = false;
    QChar expChar;
    // Minimum width of the exponent, taken from the count of '0's after E+ or E-.
    int expDigits = 0;
};

// Reads the section in one left-to-right pass. Characters that are not placeholders become literal
// text.
Section parseSection(const QString &s)
{
    Section sec;
    bool inNumber = false, afterPoint = false, seenZeroInt = false;
    int intZeroes = 0;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        // Quoted text is literal, and an unclosed quote runs to the end. The text joins the prefix
        // until a placeholder has been seen, and the suffix after that.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = s.indexOf(c, i + 1);
            const QString lit = end < 0 ? s.mid(i + 1) : s.mid(i + 1, end - i - 1);
            (sec.hasDigits ? sec.suffix : sec.prefix) += lit;
            i = end < 0 ? n : end + 1;
            continue;
        }
        // After an exponent, '0', '#', '.' and ',' are no longer special and fall through to the
        // literal branch.
        if (!sec.scientific && (c == QLatin1Char('0') || c == QLatin1Char('#'))) {
            sec.hasDigits = true;
            inNumber = true;
            if (afterPoint) {
                ++sec.maxFrac;
                if (c == QLatin1Char('0'))
                    sec.minFrac = sec.maxFrac;
            } else if (c == QLatin1Char('0') || seenZeroInt) {
                seenZeroInt = true;
                ++intZeroes;
            }
        } else if (c == QLatin1Char('.') && !afterPoint && !sec.scientific) {
            afterPoint = true;
            sec.hasDigits = true;
            inNumber = true;
        } else if (c == QLatin1Char(',') && !afterPoint && !sec.scientific) {
            // A ',' that ends the section with no placeholder before it is dropped without effect.
            // Any other ',' before the point turns grouping on.
            if (inNumber || i + 1 < n)
                sec.thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < n
                   && (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-')) && sec.hasDigits) {
            // E or e counts as an exponent only when a + or - follows and a placeholder came
            // before it. Otherwise it is literal text.
            sec.scientific = true;
            sec.expChar = c;
            sec.expSignAlways = s.at(i + 1) == QLatin1Char('+');
            // Skips the letter and its sign, then counts the exponent's '0's.
            i += 2;
            while (i < n && s.at(i) == QLatin1Char('0')) {
                ++sec.expDigits;
                ++i;
            }
            continue;
        } else {
            (sec.hasDigits ? sec.suffix : sec.prefix) += c;
        }
        ++i;
    }
    sec.minInt = intZeroes;
    return sec;
}

// absValue must be non-negative, because formatFloat adds any minus itself.
QString formatWithSection(const Section &sec, double absValue, const FormatSettings &fs)
{
    if (!sec.hasDigits)
        return sec.prefix + sec.suffix;
    QString body;
    if (sec.scientific) {
        // Scientific form keeps minInt digits before the point, and at least one.
        const int intDigits = std::max(1, sec.minInt);
        Decimal d = toDecimal(absValue);
        // exp10 is chosen so that intDigits digits stand before the point. 1234.5 (exponent 4)
        // with one integer digit gives exp10 3 and mantissa 1.2345.
        int exp10 = d.digits.isEmpty() ? 0 : d.exponent - intDigits;
        Decimal scaled = d;
        scaled.exponent = d.digits.isEmpty() ? 0 : intDigits;
        scaled = roundDecimal(scaled, sec.maxFrac);
        // Rounding can carry into a new digit: 9.99 at one decimal gives 10.0. The point then
        // moves back and exp10 grows, so the mantissa keeps intDigits digits.
        if (!scaled.digits.isEmpty() && scaled.exponent > intDigits) { // 9.99 -> 10.0
            scaled.exponent = intDigits;
            ++exp10;
        }
        QString ip, fp;
        splitDecimal(scaled, sec.maxFrac, ip, fp);
        // Optional decimals are dropped while they are zero, but never below minFrac.
        while (fp.size() > sec.minFrac && fp.endsWith(QLatin1Char('0')))
            fp.chop(1);
        body = ip.isEmpty() ? QStringLiteral("0") : ip;
        if (!fp.isEmpty())
            body += fs.decimalSeparator + fp;
        // The exponent is zero-padded to expDigits. 1234.5 under "0.00E+00" prints as "1.23E+03".
        QString e = QString::number(std::abs(exp10)).rightJustified(sec.expDigits, QLatin1Char('0'));
        body += sec.expChar;
        if (exp10 < 0)
            body += QLatin1Char('-');
        else if (sec.expSignAlways)
            body += QLatin1Char('+');
        body += e;
    } else {
        // Fixed form: the value is rounded to maxFrac decimals before it is padded and grouped.
        const Decimal d = roundDecimal(toDecimal(absValue), sec.maxFrac);
        QString ip, fp;
        splitDecimal(d, sec.maxFrac, ip, fp);
        while (fp.size() > sec.minFrac && fp.endsWith(QLatin1Char('0')))
            fp.chop(1);
        // '0' placeholders before the point pad with leading zeros. Under "#.##", where there are
        // none, 0.5 has an empty integer part and prints as ".5".
        while (ip.size() < sec.minInt)
            ip.prepend(QLatin1Char('0'));
        // Grouping uses the settings' separator, so a null thousandSeparator leaves the digits
        // ungrouped.
        if (sec.thousands)
            ip = groupThousands(ip, fs.thousandSeparator);
        body = ip;
        if (!fp.isEmpty())
            body += fs.decimalSeparator + fp;
    }
    return sec.prefix + body + sec.suffix;
}

// Splits on ';' outside quotes and keeps the quotes in each piece for parseSection. "0;(0);'-'"
// gives three sections, and a format with no ';' gives one.
QStringList splitSections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last piece is always appended. A trailing ';' therefore yields an empty last section,
    // which formatFloat treats as absent.
    out << cur;
    return out;
}

bool roundsToZero(const Section &sec, double absValue)
{
    if (sec.scientific)
        return absValue == 0;
    return roundDecimal(toDecimal(absValue), sec.maxFrac).digits.isEmpty();
}

// --- dates -----------------------------------------------------------------

QString monthName(const QStringList &names, int month, bool longName)
{
    // Names from the settings are used when the list reaches this index. Otherwise the C locale's
    // name is used.
    if (month >= 1 && month <= names.size())
        return names.at(month - 1);
    return QLocale::c().monthName(month, longName ? QLocale::LongFormat : QLocale::ShortFormat);
}

QString dayName(const QStringList &names, int dayOfWeek, bool longName)
{
    if (dayOfWeek >= 1 && dayOfWeek <= names.size())
        return names.at(dayOfWeek - 1);
    return QLocale::c().dayName(dayOfWeek, longName ? QLocale::LongFormat : QLocale::ShortFormat);
}

// Counts the run of the same letter starting at i, ignoring case, so "Dd" is a run of two.
int runLength(const QString &s, int i)
{
    const QChar c = s.at(i).toLower();
    int n = 1;
    while (i + n < s.size() && s.at(i + n).toLower() == c)
        ++n;
    return n;
}

// The settings' own formats use Qt's letters.
QString formatQtPattern(const QString &pattern, const QDateTime &dt, const FormatSettings &fs)
{
    const QDate date = dt.date();
    const QTime time = dt.time();
    // Twelve-hour mode applies to every lower-case 'h' once "AP" appears anywhere in the pattern,
    // in either case.
    bool twelve = pattern.contains(QLatin1String("AP"), Qt::CaseInsensitive);
    QString out;
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        // Quoted text is literal, and two adjacent quotes print one quote.
        if (c == QLatin1Char('\'')) {
            const int end = pattern.indexOf(QLatin1Char('\''), i + 1);
            if (end == i + 1) {
                out += QLatin1Char('\'');
                i += 2;
                continue;
            }
            out += end < 0 ? pattern.mid(i + 1) : pattern.mid(i + 1, end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        int n = 1;
        // Unlike runLength, this run is case-sensitive, so 'M' (month) and 'm' (minute) stay
        // apart.
        while (i + n < pattern.size() && pattern.at(i + n) == c)
            ++n;
        switch (c.unicode()) {
        case 'd':
            if (n == 1) out += QString::number(date.day());
            else if (n == 2) out += QString::number(date.day()).rightJustified(2, QLatin1Char('0'));
            else if (n == 3) out += dayName(fs.shortDayNames, date.dayOfWeek(), false);
            else out += dayName(fs.longDayNames, date.dayOfWeek(), true);
            break;
        case 'M':
            if (n == 1) out += QString::number(date.month());
            else if (n == 2) out += QString::number(date.month()).rightJustified(2, QLatin1Char('0'));
            else if (n == 3) out += monthName(fs.shortMonthNames, date.month(), false);
            else out += monthName(fs.longMonthNames, date.month(), true);
            break;
        case 'y':
            // y and yy give the year's last two digits zero-padded, and longer runs give the year
            // padded to four digits.
            if (n <= 2) out += QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'));
            else out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            break;
        case 'H': case 'h': {
            int h = time.hour();
            // 12-hour mode maps 0 to 12 and 13..23 to 1..11. 'H' always stays 24-hour.
            if (c == QLatin1Char('h') && twelve) { h %= 12; if (h == 0) h = 12; }
            out += n >= 2 ? QString::number(h).rightJustified(2, QLatin1Char('0')) : QString::number(h);
            break;
        }
        case 'm':
            out += n >= 2 ? QString::number(time.minute()).rightJustified(2, QLatin1Char('0')) : QString::number(time.minute());
            break;
        case 's':
            out += n >= 2 ? QString::number(time.second()).rightJustified(2, QLatin1Char('0')) : QString::number(time.second());
            break;
        case 'z':
            out += n >= 3 ? QString::number(time.msec()).rightJustified(3, QLatin1Char('0')) : QString::number(time.msec());
            break;
        case 'A': case 'a':
            // Only an 'A' or 'a' followed by 'p' or 'P' prints the marker, and its case follows
            // the first letter. n is set to 2 so that exactly the pair is consumed.
            if (i + 1 < pattern.size() && pattern.at(i + 1).toLower() == QLatin1Char('p')) {
                QString ap = time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                out += c == QLatin1Char('a') ? ap.toLower() : ap;
                n = 2;
            } else {
                out += QString(n, c);
            }
            break;
        default:
            // Any other character, separators included, is copied with its whole run.
            out += QString(n, c);
        }
        i += n;
    }
    return out;
}

} // namespace

QString floatToText(double value, int precision, const FormatSettings &fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Precision outside 1..15 falls back to 15, the most digits toDecimal ever gives.
    if (precision <= 0 || precision > 15)
        precision = 15;
    Decimal d = toDecimal(value);
    // The significant-digit precision is turned into a decimal count. 123.456 at precision 4 has
    // exponent 3, so 1 decimal is kept and the result is 123.5.
    if (d.digits.size() > precision) {
        // round to `precision` significant digits
        d = roundDecimal(d, precision - d.exponent);
    }
    // Rounding may have produced zero, which prints without a sign.
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    // Exponent form is used when the integer part has more digits than the precision, or when the
    // value is below 0.0001 (exponent below -3).
    if (d.exponent > precision || d.exponent < -3) {
        QString mant = d.digits.left(1);
        if (d.digits.size() > 1)
            mant += fs.decimalSeparator + d.digits.mid(1);
        // Converts back to d.ddd form. 1.5e20 has exponent 21 and prints as "1.5E+20", with the
        // settings' decimal separator and at least two exponent digits.
        const int e = d.exponent - 1;
        return sign + mant + QLatin1Char('E') + (e < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               + QString::number(std::abs(e)).rightJustified(2, QLatin1Char('0'));
    }
    // Built in one string: every printed amount passes here.
    const int size = int(d.digits.size());
    // Only stored digits follow the point, and Decimal has no trailing zeros, so no trailing zeros
    // print. 0.05 (digits "5", exponent -1) gives 2 decimals and "0.05".
    const int decimals = std::max(0, size - d.exponent);
    QString out;
    // Reserves sign, integer digits (at least the leading zero), one separator character and the
    // decimals.
    out.reserve(sign.size() + std::max(d.exponent, 1) + 1 + decimals);
    out += sign;
    if (d.exponent <= 0)
        out += QLatin1Char('0');
    for (int i = 0; i < d.exponent; ++i)
        out += i < size ? d.digits.at(i) : QLatin1Char('0');
    if (decimals > 0) {
        out += fs.decimalSeparator;
        for (int i = 0; i < decimals; ++i) {
            const int at = d.exponent + i;
            out += at >= 0 && at < size ? d.digits.at(at) : QLatin1Char('0');
        }
    }
    return out;
}

QString floatToNumberText(double value, int decimals, const FormatSettings &fs)
{
    // Always prints exactly the given number of decimals, with grouping. 1234.5 at 2 decimals
    // gives "1,234.50" with ',' and '.' settings.
    const Decimal d = roundDecimal(toDecimal(value), decimals);
    QString ip, fp;
    splitDecimal(d, decimals, ip, fp);
    // Values below 1 get a leading "0".
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    QString out = groupThousands(ip, fs.thousandSeparator);
    if (decimals > 0)
        out += fs.decimalSeparator + fp;
    // The minus comes from the original value but is left off when rounding gave zero, so -0.001
    // at 2 decimals prints "0.00".
    if (value < 0 && !d.digits.isEmpty())
        out.prepend(QLatin1Char('-'));
    return out;
}

QString floatToCurrencyText(double value, int decimals, const FormatSettings &fs)
{
    // The minus, if any, comes after the currency string and the space.
    return fs.currencyString + QLatin1Char(' ') + floatToNumberText(value, decimals, fs);
}

QString formatFloat(const QString &format, double value, const FormatSettings &fs)
{
    // With no format, or a NaN or infinite value, the general text at 15 digits is used.
    if (format.isEmpty())
        return floatToText(value, 15, fs);
    if (!std::isfinite(value))
        return floatToText(value, 15, fs);
    const QStringList sections = splitSections(format);
    const double absValue = std::fabs(value);
    // The first section is parsed even when another one is chosen, because its rounding decides
    // whether the value counts as zero.
    Section pos = parseSection(sections.at(0));
    // A non-empty third section wins for any value, positive or negative, that rounds to zero
    // under the first section, and it is printed with 0.0.
    if (sections.size() >= 3 && !sections.at(2).isEmpty() && roundsToZero(pos, absValue))
        return formatWithSection(parseSection(sections.at(2)), 0.0, fs);
    if (value < 0) {
        // A non-empty negative section prints the absolute value with no minus added. Its own text
        // must show the sign, as in "0.00;(0.00)".
        if (sections.size() >= 2 && !sections.at(1).isEmpty())
            return formatWithSection(parseSection(sections.at(1)), absValue, fs);
        // Without a negative section, a negative that rounds to zero prints unsigned. Other
        // negatives get a '-' before the first section's prefix.
        if (roundsToZero(pos, absValue))
            return formatWithSection(pos, 0.0, fs);
        return QLatin1Char('-') + formatWithSection(pos, absValue, fs);
    }
    return formatWithSection(pos, absValue, fs);
}

QString formatDateTime(const QString &format, const QDateTime &value, const FormatSettings &fs)
{
    const QString f = format.isEmpty() ? QStringLiteral("c") : format;
    const QDate date = value.date();
    // An invalid time counts as midnight, so a bare date under "c" prints without a time.
    const QTime time = value.time().isValid() ? value.time() : QTime(0, 0);
    // Any of the three marker spellings anywhere in the format switches every h to 12-hour form.
    const bool twelve = f.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                        || f.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
                        || f.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    auto hour = [&] {
        int h = time.hour();
        if (twelve) { h %= 12; if (h == 0) h = 12; }
        return h;
    };
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    QString out;
    // lastWasHour makes "m" or "mm" mean minutes right after an hour. Separators, literals and 'z'
    // leave the flag alone, so "h:mm" and "h' h 'mm" give minutes, while any other letter resets
    // it.
    bool lastWasHour = false;
    int i = 0;
    while (i < f.size()) {
        const QChar c = f.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = f.indexOf(c, i + 1);
            out += end < 0 ? f.mid(i + 1) : f.mid(i + 1, end - i - 1);
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        // An 'a' is a marker only when it starts am/pm, a/p or ampm, and otherwise prints as
        // itself. am/pm is lower case unless written exactly "AM/PM", a/p follows its first
        // letter's case, and ampm is always upper case.
        if (lc == QLatin1Char('a')) {
            const QString rest = f.mid(i);
            if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                QString t = time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                out += rest.startsWith(QLatin1String("AM/PM")) ? t.toUpper() : t;
                i += 5;
                continue;
            }
            if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                QString t = time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
                out += rest.at(0).isUpper() ? t.toUpper() : t;
                i += 3;
                continue;
            }
            if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                i += 4;
                continue;
            }
            out += c;
            ++i;
            continue;
        }
        // Letters are read as case-insensitive runs, so "MM" and "mm" behave alike. Other
        // characters are handled one at a time.
        const int n = (lc.isLetter()) ? runLength(f, i) : 1;
        switch (lc.unicode()) {
        case 'c':
            out += formatQtPattern(fs.shortDateFormat, value, fs);
            // Exactly midnight prints the date alone.
            if (time != QTime(0, 0))
                out += QLatin1Char(' ') + formatQtPattern(fs.longTimeFormat, value, fs);
            lastWasHour = false;
            break;
        case 'd':
            if (n == 1) out += QString::number(date.day());
            else if (n == 2) out += two(date.day());
            else if (n == 3) out += dayName(fs.shortDayNames, date.dayOfWeek(), false);
            else if (n == 4) out += dayName(fs.longDayNames, date.dayOfWeek(), true);
            else if (n == 5) out += formatQtPattern(fs.shortDateFormat, value, fs);
            else out += formatQtPattern(fs.longDateFormat, value, fs);
            lastWasHour = false;
            break;
        case 'm':
            // After an hour only "m" and "mm" mean minutes. "mmm" still means the short month
            // name.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            } else if (n == 1) out += QString::number(date.month());
            else if (n == 2) out += two(date.month());
            else if (n == 3) out += monthName(fs.shortMonthNames, date.month(), false);
            else out += monthName(fs.longMonthNames, date.month(), true);
            lastWasHour = false;
            break;
        case 'y':
            out += n <= 2 ? two(date.year() % 100) : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            lastWasHour = false;
            break;
        case 'h':
            out += n == 1 ? QString::number(hour()) : two(hour());
            lastWasHour = true;
            break;
        case 'n':
            out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            lastWasHour = false;
            break;
        case 's':
            out += n == 1 ? QString::number(time.second()) : two(time.second());
            lastWasHour = false;
            break;
        case 'z':
            out += n >= 3 ? QString::number(time.msec()).rightJustified(3, QLatin1Char('0')) : QString::number(time.msec());
            break;
        case 't':
            // A single t uses the short time pattern, and tt or longer uses the long one.
            out += formatQtPattern(n == 1 ? fs.shortTimeFormat : fs.longTimeFormat, value, fs);
            lastWasHour = false;
            break;
        case '/':
            // '/' and ':' stand for the settings' separators, not for the literal characters.
            out += fs.dateSeparator;
            break;
        case ':':
            out += fs.timeSeparator;
            break;
        default:
            out += QString(n, c);
        }
        i += n;
    }
    return out;
}

QDateTime dateTimeFromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // Typed values keep their date and time fields and are stamped UTC, so no time-zone conversion
    // shifts them.
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        QDateTime dt = value.toDateTime();
        return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    case QMetaType::QTime:
        // A bare time lies on the epoch day, so its day count is a fraction between 0 and 1.
        return QDateTime(QDate(1899, 12, 30), value.toTime(), Qt::UTC);
    case QMetaType::Double: case QMetaType::Float: {
        // a day count from 30-12-1899, as stored by older tools
        const double v = value.toDouble();
        // Days are turned into milliseconds with rounding. 1.5 gives 129600000 ms, i.e. the epoch
        // plus 36 hours, and negative counts fall before the epoch.
        const qint64 ms = std::llround(v * 86400000.0);
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addMSecs(ms);
    }
    default:
        break;
    }
    // Any other type is read as trimmed text.
    const QString s = value.toString().trimmed();
    if (s.isEmpty())
        return {};
    // num reads exactly len digits starting at from. A non-digit or a string too short clears ok,
    // and callers check ok only after reading several fields.
    auto num = [&](int from, int len, bool &ok) {
        if (from + len > s.size()) { ok = false; return 0; }
        int v = 0;
        for (int k = 0; k < len; ++k) {
            const QChar ch = s.at(from + k);
            if (!ch.isDigit()) { ok = false; return 0; }
            v = v * 10 + ch.digitValue();
        }
        return v;
    };
    bool ok = true;
    // Without a date part the epoch day is used, so "13:45" becomes a time on that day.
    QDate date(1899, 12, 30);
    int pos = 0;
    // A date is recognised by '-' at positions 4 and 7. An impossible date such as month 13 makes
    // QDate invalid and the result empty.
    if (s.size() >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
        const int y = num(0, 4, ok), mo = num(5, 2, ok), d = num(8, 2, ok);
        if (!ok)
            return {};
        date = QDate(y, mo, d);
        if (!date.isValid())
            return {};
        pos = 10;
        if (pos == s.size())
            return QDateTime(date, QTime(0, 0), Qt::UTC);
        // Date and time must be joined by a single space or 'T'.
        if (s.at(pos) != QLatin1Char(' ') && s.at(pos) != QLatin1Char('T'))
            return {};
        ++pos;
    }
    // time: HH:mm[:ss[.zzz]]
    if (pos + 5 > s.size() || s.at(pos + 2) != QLatin1Char(':'))
        return {};
    // Hour and minutes are two digits each. Range errors such as 25:00 are caught by the QTime
    // validity check below.
    const int h = num(pos, 2, ok), mi = num(pos + 3, 2, ok);
    int sec = 0, ms = 0;
    pos += 5;
    if (pos < s.size() && s.at(pos) == QLatin1Char(':')) {
        sec = num(pos + 1, 2, ok);
        pos += 3;
        // Fraction digits past three are skipped, and fewer are scaled up: ".5" is 500 ms and
        // ".05" is 50 ms.
        if (pos < s.size() && s.at(pos) == QLatin1Char('.')) {
            ++pos;
            int digits = 0;
            while (pos < s.size() && s.at(pos).isDigit()) {
                if (digits < 3) { ms = ms * 10 + s.at(pos).digitValue(); ++digits; }
                ++pos;
            }
            while (digits > 0 && digits < 3) { ms *= 10; ++digits; }
        }
    }
    if (!ok)
        return {};
    const QTime t(h, mi, sec, ms);
    if (!t.isValid())
        return {};
    return QDateTime(date, t, Qt::UTC);
}

} // namespace korvel
