/*
 * Builds FormatSettings from a QLocale or from a fixed Dutch preset, and keeps one process-wide
 * instance for everything else to read. current() fills that instance from the system locale on
 * its first call, and setCurrent() replaces it at any time. Locale data is normalised on the way
 * in: four-digit years, no time zone in the long time format, and single-character separators.
 */
#include "platform/formatsettings.h"

#include <optional>

namespace korvel {

namespace {

// Function-local static that stays empty until current() or setCurrent() fills it.
std::optional<FormatSettings> &currentSettings()
{
    static std::optional<FormatSettings> settings;
    return settings;
}

// Collects twelve month names or seven day names in the locale's wording; QLocale numbers days
// from 1 = Monday, so the day lists start on Monday.
QStringList names(const QLocale &locale, bool months, QLocale::FormatType type)
{
    QStringList out;
    if (months) {
        for (int m = 1; m <= 12; ++m)
            out << locale.monthName(m, type);
    } else {
        for (int d = 1; d <= 7; ++d)
            out << locale.dayName(d, type);
    }
    return out;
}

// Returns the first character that is not a pattern letter, a blank or a quote: "dd/MM/yyyy" with
// letters dMy gives '/'. A format made only of letters gives the fallback.
QChar separatorIn(const QString &format, QChar fallback, const QString &letters)
{
    for (QChar c : format)
        if (!letters.contains(c) && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    return fallback;
}

} // namespace

FormatSettings FormatSettings::fromLocale(const QLocale &locale)
{
    FormatSettings s;
    // QLocale gives separators as strings; only the first character is kept, and an empty string
    // falls back to the default.
    s.decimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    s.thousandSeparator = locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator().at(0);
    // A short format such as "dd/MM/yy" becomes "dd/MM/yyyy" below, while one that already has
    // "yyyy" is left alone.
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    // Two-digit years lose data on invoices; widen them.
    if (!s.shortDateFormat.contains(QLatin1String("yyyy")))
        s.shortDateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    s.longDateFormat = locale.dateFormat(QLocale::LongFormat);
    s.shortTimeFormat = locale.timeFormat(QLocale::ShortFormat);
    s.longTimeFormat = locale.timeFormat(QLocale::LongFormat);
    // Qt's long time format may carry a time zone; a report wants the clock.
    s.longTimeFormat.remove(QLatin1String(" t")).remove(QLatin1String("t"));
    // For example "HH:mm:ss t" loses " t" and becomes "HH:mm:ss"; trimming clears any blank left
    // at the ends.
    s.longTimeFormat = s.longTimeFormat.trimmed();
    s.dateSeparator = separatorIn(s.shortDateFormat, QLatin1Char('-'), QStringLiteral("dMy"));
    s.timeSeparator = separatorIn(s.shortTimeFormat, QLatin1Char(':'), QStringLiteral("hHmsapAP"));
    s.currencyString = locale.currencySymbol();
    s.shortMonthNames = names(locale, true, QLocale::ShortFormat);
    s.longMonthNames = names(locale, true, QLocale::LongFormat);
    s.shortDayNames = names(locale, false, QLocale::ShortFormat);
    s.longDayNames = names(locale, false, QLocale::LongFormat);
    return s;
}

FormatSettings FormatSettings::dutch()
{
    // The Dutch locale supplies the month and day names; separators and formats are then pinned so
    // they do not depend on Qt's locale data.
    FormatSettings s = fromLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    s.decimalSeparator = QLatin1Char(',');
    s.thousandSeparator = QLatin1Char('.');
    s.dateSeparator = QLatin1Char('-');
    s.timeSeparator = QLatin1Char(':');
    s.shortDateFormat = QStringLiteral("dd-MM-yyyy");
    s.shortTimeFormat = QStringLiteral("HH:mm");
    s.longTimeFormat = QStringLiteral("HH:mm:ss");
    s.currencyString = QStringLiteral("€");
    s.currencyDecimals = 2;
    return s;
}

// Reads the system locale only on the first call. A reference returned earlier sees the new values
// after setCurrent, because the object stays in the same static storage.
const FormatSettings &FormatSettings::current()
{
    auto &s = currentSettings();
    if (!s)
        s = fromLocale(QLocale::system());
    return *s;
}

// If this runs before any call to current(), the system locale is never read.
void FormatSettings::setCurrent(const FormatSettings &settings)
{
    currentSettings() = settings;
}

} // namespace korvel
