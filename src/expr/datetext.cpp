/*
 * Reads and writes dates and times using the conventions in FormatSettings. TextToDateTime splits
 * the text at its first space and tries the first word as a date: readNumbers gives the numeric
 * groups, and dateOrder decides which group is the day, month or year. If that succeeds, the rest
 * is read as a time; if it fails, the whole text is read as a time. Output goes through
 * formatQtDate for the locale's Qt-lettered formats. FormatDateTimeText handles the classic
 * letters and falls back on formatQtDate for ddddd, dddddd and c.
 */
#include "expr/datetext.h"

#include "platform/formatsettings.h"

#include <QStringList>

namespace korvel {

namespace {

// Splits text into numeric groups at any of the separators. It fails on any other character, on an
// empty group (a leading, trailing or doubled separator) and on a group of more than four digits.
// widths keeps the digit count of each group for widenYear. For example, "1-2-23" gives numbers 1,
// 2, 23 and widths 1, 1, 2.
bool readNumbers(const QString &text, const QString &separators, QList<int> &numbers, QList<int> &widths)
{
    QString current;
    auto flush = [&] {
        if (current.isEmpty())
            return false;
        bool ok = false;
        const int v = current.toInt(&ok);
        if (!ok)
            return false;
        numbers << v;
        widths << int(current.size());
        current.clear();
        return true;
    };
    for (QChar c : text) {
        // Only ASCII digits count, because QChar::isDigit also accepts the digits of other
        // scripts.
        if (c.isDigit() && c.unicode() < 128) {
            current += c;
            if (current.size() > 4)
                return false;
        } else if (separators.contains(c)) {
            if (!flush())
                return false;
        } else {
            return false;
        }
    }
    // Flushes the last group; empty text fails here because nothing was collected.
    return flush();
}

// A year written with one or two digits is placed within 50 years of the current year. With a
// current year of 2024, "23" gives 2023, "80" gives 2080, which is above 2074, so it becomes 1980,
// and "74" stays 2074. A three-digit year such as "023" is taken as written.
int widenYear(int year, int width)
{
    if (width > 2)
        return year;
    const int now = QDate::currentDate().year();
    int y = (now / 100) * 100 + year;
    if (y > now + 50)
        y -= 100;
    else if (y <= now - 50)
        y += 100;
    return y;
}

// Order of day, month and year in the short date format: "DMY", "MDY" or "YMD".
QString dateOrder()
{
    // Uses the first position of each letter in the lowercased format. "yyyy-MM-dd" gives YMD and
    // "M/d/yyyy" gives MDY. Anything else, including a format that lacks one of the letters, falls
    // to DMY.
    const QString f = FormatSettings::current().shortDateFormat.toLower();
    const qsizetype d = f.indexOf(QLatin1Char('d')), m = f.indexOf(QLatin1Char('m')), y = f.indexOf(QLatin1Char('y'));
    if (y >= 0 && y < m && y < d)
        return QStringLiteral("YMD");
    if (m >= 0 && m < d)
        return QStringLiteral("MDY");
    return QStringLiteral("DMY");
}

bool parseDatePart(const QString &text, QDate &date)
{
    const FormatSettings &fs = FormatSettings::current();
    // The locale's separator and any of / - . are accepted together.
    QString separators = QString(fs.dateSeparator) + QStringLiteral("/-.");
    QList<int> n, w;
    if (!readNumbers(text, separators, n, w) || n.size() < 2 || n.size() > 3)
        return false;
    const QString order = dateOrder();
    // A date with only two numbers takes the current year.
    int day = 0, month = 0, year = QDate::currentDate().year();
    if (n.size() == 3) {
        const int di = int(order.indexOf(QLatin1Char('D'))), mi = int(order.indexOf(QLatin1Char('M'))),
                  yi = int(order.indexOf(QLatin1Char('Y')));
        day = n[di];
        month = n[mi];
        year = widenYear(n[yi], w[yi]);
    } else if (order == QLatin1String("MDY")) {
        month = n[0];
        day = n[1];
    } else if (order == QLatin1String("YMD")) {
        month = n[0];
        day = n[1];
    } else {
        day = n[0];
        month = n[1];
    }
    // QDate does not roll out-of-range values over, so "31-02" gives an invalid date and false.
    date = QDate(year, month, day);
    return date.isValid();
}

bool parseTimePart(QString text, QTime &time)
{
    const FormatSettings &fs = FormatSettings::current();
    text = text.trimmed();
    // Holds -1 with no marker, 0 for AM and 1 for PM.
    int pm = -1;
    const QString upper = text.toUpper();
    if (upper.endsWith(QLatin1String("AM")) || upper.endsWith(QLatin1String("PM"))) {
        pm = upper.endsWith(QLatin1String("PM")) ? 1 : 0;
        text = text.left(text.size() - 2).trimmed();
    }
    int ms = 0;
    // The part after the first dot is one to three digits, padded on the right to milliseconds, so
    // ".25" gives 250.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        bool ok = false;
        QString frac = text.mid(dot + 1);
        if (frac.isEmpty() || frac.size() > 3)
            return false;
        ms = frac.leftJustified(3, QLatin1Char('0')).toInt(&ok);
        if (!ok)
            return false;
        text = text.left(dot);
    }
    QList<int> n, w;
    // An hour alone is accepted: "10" gives 10:00:00.
    if (!readNumbers(text, QString(fs.timeSeparator) + QStringLiteral(":"), n, w) || n.isEmpty() || n.size() > 3)
        return false;
    int h = n[0];
    const int m = n.size() > 1 ? n[1] : 0;
    const int s = n.size() > 2 ? n[2] : 0;
    if (pm >= 0) {
        if (h < 1 || h > 12)
            return false;
        // With a marker only hours 1 to 12 pass. 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
        h = h % 12 + (pm ? 12 : 0);
    }
    // Out-of-range parts such as 25:00 make the QTime invalid, and the function returns false.
    time = QTime(h, m, s, ms);
    return time.isValid();
}

} // namespace

bool TextToDateTime(const QString &raw, QDate &date, QTime &time)
{
    const QString text = raw.trimmed();
    date = QDate();
    time = QTime(0, 0);
    if (text.isEmpty())
        return false;
    // Only the first space splits the text: "31-01-2023 10:00" gives the date "31-01-2023" and the
    // rest "10:00".
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QString first = space < 0 ? text : text.left(space);
    const QString rest = space < 0 ? QString() : text.mid(space + 1);
    if (parseDatePart(first, date))
        return rest.trimmed().isEmpty() || parseTimePart(rest, time);
    // When the first word is not a date, the whole text, spaces included, is read as a time, so
    // "10:00 PM" still parses.
    date = QDate();
    return parseTimePart(text, time);
}

bool TextToDate(const QString &text, QDate &date)
{
    QTime time;
    // A time alone returns true from TextToDateTime with an invalid date; this function also
    // requires the date.
    return TextToDateTime(text, date, time) && date.isValid();
}

bool TextToTime(const QString &text, QTime &time)
{
    QDate date;
    // A date with no time still succeeds here and gives a time of 00:00.
    return TextToDateTime(text, date, time);
}

namespace {

QString dayName(const QDate &date, bool longName)
{
    const FormatSettings &fs = FormatSettings::current();
    const QStringList &names = longName ? fs.longDayNames : fs.shortDayNames;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so the name lists must start with Monday.
    // An invalid date gives 0, which becomes index -1 and an empty name.
    const int i = date.dayOfWeek() - 1;
    return i >= 0 && i < names.size() ? names[i] : QString();
}

QString monthName(int month, bool longName)
{
    const FormatSettings &fs = FormatSettings::current();
    const QStringList &names = longName ? fs.longMonthNames : fs.shortMonthNames;
    return month >= 1 && month <= names.size() ? names[month - 1] : QString();
}

// The locale's own formats use Qt's letters; names come from the settings.
QString formatQtDate(const QString &format, const QDate &date)
{
    QString out;
    // Each step consumes a run of the same character. Quoted text is copied without its quotes,
    // and an unclosed quote copies the rest of the format.
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            out += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('d')) {
            out += run == 1 ? QString::number(date.day())
                 : run == 2 ? QString::number(date.day()).rightJustified(2, QLatin1Char('0'))
                            : dayName(date, run >= 4);
        } else if (c == QLatin1Char('M')) {
            out += run == 1 ? QString::number(date.month())
                 : run == 2 ? QString::number(date.month()).rightJustified(2, QLatin1Char('0'))
                            : monthName(date.month(), run >= 4);
        } else if (c == QLatin1Char('y')) {
            // One or two y's give a two-digit year, and three or more give four digits. For
            // example, 2023 gives "23" or "2023", and year 5 gives "05" or "0005".
            out += run <= 2 ? QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'))
                            : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
        } else {
            // Runs of any other character are copied unchanged.
            out += QString(run, c);
        }
        i += run;
    }
    return out;
}

} // namespace

QString ShortDateText(const QDate &date)
{
    return formatQtDate(FormatSettings::current().shortDateFormat, date);
}

QString LongTimeText(const QTime &time)
{
    return time.toString(FormatSettings::current().longTimeFormat);
}

QString FormatDateTimeText(const QString &format, const QDate &date, const QTime &time)
{
    const FormatSettings &fs = FormatSettings::current();
    const QString lower = format.toLower();
    // A marker anywhere in the format switches every h token to twelve-hour time, whether the
    // token comes before or after the marker.
    const bool twelveHour = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"))
                            || lower.contains(QLatin1String("ampm"));
    QString out;
    bool afterHour = false;
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        qsizetype run = 1;
        // Runs ignore case, so "Dd" counts as a run of two d's.
        while (i + run < format.size() && format[i + run].toLower() == lc)
            ++run;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        // Markers are matched case-insensitively before any letter handling. The output case
        // depends on the marker: "am/pm" gives lower case and "ampm" gives upper case, whatever
        // the case in the format.
        if (lower.mid(i, 5) == QLatin1String("am/pm")) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (lower.mid(i, 3) == QLatin1String("a/p")) {
            out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        if (lower.mid(i, 4) == QLatin1String("ampm")) {
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        bool hourToken = false;
        if (lc == QLatin1Char('d')) {
            // Runs longer than six are treated as six, which gives the long date.
            switch (std::min<qsizetype>(run, 6)) {
            case 1: out += QString::number(date.day()); break;
            case 2: out += two(date.day()); break;
            case 3: out += dayName(date, false); break;
            case 4: out += dayName(date, true); break;
            case 5: out += formatQtDate(fs.shortDateFormat, date); break;
            default: out += formatQtDate(fs.longDateFormat, date); break;
            }
        } else if (lc == QLatin1Char('m')) {
            // m means minutes only right after an h token, so "hh:mm" gives minutes while "dd/mm"
            // gives the month. Three or more m's always give the month name.
            if (afterHour && run <= 2)
                out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            else if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += two(date.month());
            else
                out += monthName(date.month(), run >= 4);
        } else if (lc == QLatin1Char('y')) {
            out += run <= 2 ? two(date.year() % 100) : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
        } else if (lc == QLatin1Char('h')) {
            int h = time.hour();
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? QString::number(h) : two(h);
            hourToken = true;
        } else if (lc == QLatin1Char('n')) {
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
        } else if (lc == QLatin1Char('s')) {
            out += run == 1 ? QString::number(time.second()) : two(time.second());
        } else if (lc == QLatin1Char('z')) {
            out += run >= 3 ? QString::number(time.msec()).rightJustified(3, QLatin1Char('0'))
                            : QString::number(time.msec());
        } else if (lc == QLatin1Char('t')) {
            // One t gives the short time format and two or more give the long one.
            out += run >= 2 ? LongTimeText(time) : time.toString(fs.shortTimeFormat);
        } else if (lc == QLatin1Char('c')) {
            out += formatQtDate(fs.shortDateFormat, date);
            // c adds the time only when it is not midnight.
            if (time != QTime(0, 0))
                out += QLatin1Char(' ') + LongTimeText(time);
        } else if (c == QLatin1Char('/')) {
            // Each / and : in the run becomes one locale separator.
            out += QString(run, fs.dateSeparator);
        } else if (c == QLatin1Char(':')) {
            out += QString(run, fs.timeSeparator);
        } else {
            out += format.mid(i, run);
        }
        // Separators and spaces leave afterHour as it is, so "h:m" still reads as minutes. Any
        // other token clears afterHour. Quoted text and the AM/PM markers skip this step through
        // continue.
        if (lc != QLatin1Char(' ') && lc != QLatin1Char(':') && lc != QLatin1Char('/'))
            afterHour = hourToken;
        i += run;
    }
    return out;
}

} // namespace korvel
