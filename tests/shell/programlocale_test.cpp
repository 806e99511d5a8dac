/*
 * Checks that the program keeps the system locale unless that locale is C or POSIX, in which case
 * it uses nl_NL. applyProgramLocale must make both Qt's default locale and the report formatting
 * follow the choice. The file also checks that Dutch Qt texts can be installed. The fixture puts
 * the default locale and format settings back after each case.
 */
#include "shell/programlocale.h"

#include "platform/data/displayformat.h"
#include "platform/formatsettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Puts Qt's default locale and the format settings back after each case.
class ProgramLocale : public ::testing::Test
{
protected:
    ~ProgramLocale() override
    {
        QLocale::setDefault(m_savedDefault);
        FormatSettings::setCurrent(m_savedSettings);
    }

private:
    QLocale m_savedDefault;
    // Both values are captured when the fixture is built, before the test body changes them.
    FormatSettings m_savedSettings = FormatSettings::current();
};

} // namespace

// A machine without a locale prints as a Dutch office expects; a user who
// chose a locale keeps it.
TEST_F(ProgramLocale, DutchOnlyWhenTheSystemHasNoLocale)
{
    // Each row traces 1 December 2026 through the c date format and 1268.06 with two decimals.
    // nl_BE keeps the Dutch number but writes the date day first without a leading zero.
    const struct { const char *system; const char *chosen; const char *date; const char *number; } cases[] = {
        {"C", "nl_NL", "01-12-2026", "1.268,06"},
        {"POSIX", "nl_NL", "01-12-2026", "1.268,06"},
        {"en_US", "en_US", "12/1/2026", "1,268.06"},
        {"de_DE", "de_DE", "01.12.2026", "1.268,06"},
        {"nl_BE", "nl_BE", "1/12/2026", "1.268,06"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.system);
        const QLocale system(QString::fromLatin1(c.system));
        EXPECT_EQ(programLocale(system).name(), QLatin1String(c.chosen));
        applyProgramLocale(system);
        EXPECT_EQ(QLocale().name(), QLatin1String(c.chosen));
        // As fields and expressions print them.
        EXPECT_EQ(formatDateTime(QStringLiteral("c"), QDateTime(QDate(2026, 12, 1), QTime(0, 0))), QLatin1String(c.date));
        EXPECT_EQ(floatToNumberText(1268.06, 2), QLatin1String(c.number));
    }
}

TEST_F(ProgramLocale, QtDialogsSpeakDutch)
{
    ASSERT_TRUE(installDutchQtTexts(*QCoreApplication::instance()));
    QFileDialog dialog;
    // Without the native dialog, Qt builds its own widgets, whose lookInLabel must then show
    // translated text rather than empty or English.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QLabel *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_FALSE(lookIn->text().isEmpty());
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
