#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace korvel {

// The user's number, date and currency conventions, read once from the
// system locale. Display texts of fields and the date and number functions of
// expressions use these, never QLocale directly, so tests can pin them.
// Date and time formats use Qt's letters (dd-MM-yyyy, HH:mm:ss).
struct FormatSettings
{
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('-');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd-MM-yyyy");
    QString longDateFormat = QStringLiteral("dddd d MMMM yyyy");
    QString shortTimeFormat = QStringLiteral("HH:mm");
    QString longTimeFormat = QStringLiteral("HH:mm:ss");
    QString currencyString = QStringLiteral("€");
    int currencyDecimals = 2;
    QStringList shortMonthNames;
    QStringList longMonthNames;
    QStringList shortDayNames; // Monday first
    QStringList longDayNames;  // Monday first

    // Dutch conventions, the defaults of a dispatch office.
    static FormatSettings dutch();
    static FormatSettings fromLocale(const QLocale &locale);

    // The settings in force; starts as fromLocale(QLocale::system()).
    static const FormatSettings &current();
    static void setCurrent(const FormatSettings &settings);
};

} // namespace korvel
