/*
 * Checks the format settings: the Dutch preset's separators, short date form and zero-based month
 * and day names. A US locale must still give a four-digit year in its short date. The process-wide
 * current settings can be replaced.
 */
#include "platform/formatsettings.h"

#include <gtest/gtest.h>

using korvel::FormatSettings;

TEST(FormatSettings, DutchConventions)
{
    const FormatSettings s = FormatSettings::dutch();
    EXPECT_EQ(s.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(s.thousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(s.shortDateFormat, QStringLiteral("dd-MM-yyyy"));
    ASSERT_EQ(s.longMonthNames.size(), 12);
    // Month names are zero-based, so index 2 is the third month.
    EXPECT_EQ(s.longMonthNames.at(2), QStringLiteral("maart"));
    ASSERT_EQ(s.longDayNames.size(), 7);
    // The week starts at Monday, at index 0.
    EXPECT_EQ(s.longDayNames.at(0), QStringLiteral("maandag"));
}

TEST(FormatSettings, ShortDatesKeepFourDigitYears)
{
    const FormatSettings s = FormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(s.shortDateFormat.contains(QLatin1String("yyyy"))) << s.shortDateFormat.toStdString();
}

TEST(FormatSettings, CurrentCanBeReplaced)
{
    FormatSettings s = FormatSettings::dutch();
    s.decimalSeparator = QLatin1Char('#');
    FormatSettings::setCurrent(s);
    EXPECT_EQ(FormatSettings::current().decimalSeparator, QLatin1Char('#'));
    // Putting the Dutch settings back keeps the changed separator out of later tests.
    FormatSettings::setCurrent(FormatSettings::dutch());
}
