// Number and date formats of display texts, with Dutch conventions.

#include "platform/data/displayformat.h"
#include "platform/formatsettings.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

class FormatTest : public ::testing::Test
{
protected:
    // All expected texts in these tests assume Dutch settings: decimal comma, thousands dot, euro
    // sign, Dutch day and month names.
    void SetUp() override { FormatSettings::setCurrent(FormatSettings::dutch()); }
};

TEST_F(FormatTest, FloatFormats)
{
    // Formats and expected texts are UTF-8 so the euro sign survives. Cases show 999.5 rounding up
    // into a new thousands group, "#" dropping the leading zero of 0.5, sections for
    // positive;negative;zero, an empty negative section, and 0.001 taking the zero section because
    // it rounds to 0,00.
    struct Case { const char *format; double value; const char *expected; } cases[] = {
        {"0.00", 5, "5,00"},
        {"0.00", 0.125, "0,13"},         // halves round away from zero
        {"0.00", 2.675, "2,68"},
        {"0.00", -0.004, "0,00"},        // no "-0,00"
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0", 999.5, "1.000"},
        {"#.##", 0.5, ",5"},
        {"0.##", 3, "3"},
        {"0.0#", 3.14159, "3,14"},
        {"000", 7, "007"},
        {"0", -2.5, "-3"},
        {"€ #,##0.00", 12.5, "€ 12,50"},
        {"0.00 'km'", 12.25, "12,25 km"},
        {"0.00;(0.00)", -3.5, "(3,50)"},
        {"0.00;(0.00);'nul'", 0, "nul"},
        {"0.00;;'nul'", 0.001, "nul"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.0e-0", 0.00125, "1,3e-3"},
        {"", 1.5, "1,5"},
        {"", 100, "100"},
        {"", 1e20, "1E+20"},
        {"", 0.1 + 0.2, "0,3"},
    };
    // On failure the message prints the format and the value.
    for (const Case &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " " << c.value;
}

TEST_F(FormatTest, GeneralNumberAndCurrencyTexts)
{
    // Without a precision argument the general form uses 15 significant digits.
    EXPECT_EQ(floatToText(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(floatToText(-0.000125), QStringLiteral("-0,000125"));
    EXPECT_EQ(floatToText(2.0 / 3.0, 4), QStringLiteral("0,6667"));
    // Where the plain form gives way to the exponent form, and rounding to
    // the precision carries into a new digit.
    const struct { double value; int precision; const char *text; } general[] = {
        {123456789012345.0, 15, "123456789012345"}, {1234567890123456.0, 15, "1,23456789012346E+15"},
        {1e15, 15, "1E+15"},                        {0.0001, 15, "0,0001"},
        {0.00001, 15, "1E-05"},                     {100, 15, "100"},
        {-0.5, 15, "-0,5"},                         {0.1 + 0.2, 15, "0,3"},
        {9.99996, 4, "10"},                         {1234.5, 2, "1,2E+03"},
        {0, 15, "0"},                               {-1234567.125, 15, "-1234567,125"},
    };
    // The plain form gives way to an exponent of at least two digits when the integer part needs
    // more digits than the precision or the value is below 0.0001; 9.99996 at precision 4 rounds
    // to 10,00 and loses its trailing zeros.
    for (const auto &c : general)
        EXPECT_EQ(floatToText(c.value, c.precision), QString::fromLatin1(c.text)) << c.value;
    // Number texts group thousands and keep the given decimals; currency texts put the euro sign
    // and a space before the minus sign.
    EXPECT_EQ(floatToNumberText(-1234.5, 2), QStringLiteral("-1.234,50"));
    EXPECT_EQ(floatToCurrencyText(1234.5, 2), QStringLiteral("€ 1.234,50"));
    EXPECT_EQ(floatToCurrencyText(-0.5, 2), QStringLiteral("€ -0,50"));
}

TEST_F(FormatTest, DateTimeFormats)
{
    // All values are UTC so no time zone shift enters the texts.
    const QDateTime dt(QDate(2026, 7, 5), QTime(14, 5, 9, 42), Qt::UTC);
    const QDateTime morning(QDate(2026, 12, 24), QTime(8, 3, 0), Qt::UTC);
    const QDateTime midnight(QDate(2026, 12, 24), QTime(0, 0), Qt::UTC);
    // nn is always minutes and m is minutes right after h; ddddd is the short date, c adds the
    // time but drops it at midnight, t and tt are short and long time, am/pm keeps the case
    // written, zzz pads milliseconds to three digits and quoted text is copied.
    struct Case { const char *format; QDateTime value; const char *expected; } cases[] = {
        {"dd-mm-yyyy", dt, "05-07-2026"},
        {"d/m/yy", dt, "5-7-26"},
        {"hh:nn:ss", dt, "14:05:09"},
        {"h:mm", morning, "8:03"},           // m after h is minutes
        {"hh:mm dd-mm", morning, "08:03 24-12"},
        {"ddd d mmm", dt, "zo 5 jul."},
        {"dddd d mmmm yyyy", dt, "zondag 5 juli 2026"},
        {"ddddd", dt, "05-07-2026"},
        {"c", dt, "05-07-2026 14:05:09"},
        {"c", midnight, "24-12-2026"},
        {"", midnight, "24-12-2026"},
        {"t", dt, "14:05"},
        {"tt", dt, "14:05:09"},
        {"hh:nn am/pm", dt, "02:05 pm"},
        {"h AMPM", morning, "8 AM"},
        {"zzz", dt, "042"},
        {"'week van' d mmmm", dt, "week van 5 juli"},
        {"yyyymmdd", dt, "20260705"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected)) << c.format;
}

TEST_F(FormatTest, DateTimesAsDatabasesHandThemOver)
{
    // ISO dates with or without time, a T and fractional seconds are read; a time alone lands on
    // 1899-12-30; impossible dates, hours and free text, and a null variant, give an invalid
    // QDateTime.
    struct Case { QVariant in; QDateTime expected; } cases[] = {
        {QStringLiteral("2026-07-01"), QDateTime(QDate(2026, 7, 1), QTime(0, 0), Qt::UTC)},
        {QStringLiteral("2026-07-01 14:05:09"), QDateTime(QDate(2026, 7, 1), QTime(14, 5, 9), Qt::UTC)},
        {QStringLiteral("2026-07-01T14:05:09.5"), QDateTime(QDate(2026, 7, 1), QTime(14, 5, 9, 500), Qt::UTC)},
        {QStringLiteral("06:37"), QDateTime(QDate(1899, 12, 30), QTime(6, 37), Qt::UTC)},
        {QDate(2026, 3, 29), QDateTime(QDate(2026, 3, 29), QTime(0, 0), Qt::UTC)},
        // a local time that does not exist in summer time must not shift
        {QStringLiteral("2026-03-29 02:30:00"), QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::UTC)},
        {QStringLiteral("2026-02-30"), QDateTime()},
        {QStringLiteral("gisteren"), QDateTime()},
        {QStringLiteral("25:00"), QDateTime()},
        {QVariant(), QDateTime()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dateTimeFromVariant(c.in), c.expected) << c.in.toString().toStdString();
}

} // namespace
