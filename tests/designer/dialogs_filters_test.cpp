// Typed-character filters, rotation in tenths, the report settings' column
// count and custom paper, and the options dialog's number boxes.
#include "designer_support.h"
#include "dialogs_support.h"
#include "engine_support.h"

#include "designer/dialogs/optionsdialog.h"
#include "designer/dialogs/propertydialogs.h"
#include "report/page.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;
using test::DialogDriver;
using test::Retype;
using test::TypeInto;

// One typing case: the filter of the edit, its text before typing, the keys typed at its end, and
// the text expected afterwards.
struct KeysCase
{
    const char *what;
    TCharFilter filter;
    const char *start;
    const char *keys; // "\b" is Backspace
    const char *result;
};

// The decimal cases turn a point into a comma because the session's decimal separator is a comma.
// Digits-only drops a backspace, while decimal passes it on, so 45 becomes 4. OneToNine refuses a
// 0, so typing 1 and then 0 leaves 1.
const KeysCase keysCases[] = {
    {"digits keep digits", TCharFilter::DigitsOnly, "", "12a3", "123"},
    {"digits swallow backspace", TCharFilter::DigitsOnly, "45", "\b", "45"},
    {"digits swallow separators", TCharFilter::DigitsOnly, "", "1,5.2", "152"},
    {"decimal point becomes comma", TCharFilter::Decimal, "", "45.5", "45,5"},
    {"decimal comma stays", TCharFilter::Decimal, "", "45,5", "45,5"},
    {"decimal letter ignored", TCharFilter::Decimal, "", "4x5", "45"},
    {"decimal backspace passes", TCharFilter::Decimal, "45", "\b", "4"},
    {"decimal minus ignored", TCharFilter::Decimal, "", "-3", "3"},
    {"column count 1 then 0", TCharFilter::OneToNine, "", "10", "1"},
};

class TypedKeys : public ::testing::TestWithParam<KeysCase>
{
protected:
    test::EngineSession session; // Dutch: the separator is a comma
};

TEST_P(TypedKeys, GiveText)
{
    const KeysCase &c = GetParam();
    // The bounds are 0 to 32000. The filter decides which typed characters reach the text.
    TNumberEdit edit(c.filter, 0, 32000);
    edit.show();
    edit.setText(QString::fromLatin1(c.start));
    // Moves the cursor to the end without marking text, so the keys are appended to the start
    // text.
    edit.end(false);
    TypeInto(&edit, QString::fromLatin1(c.keys));
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.result));
}

INSTANTIATE_TEST_SUITE_P(Filters, TypedKeys, ::testing::ValuesIn(keysCases),
                         [](const ::testing::TestParamInfo<KeysCase> &info) {
                             std::string name = info.param.what;
                             // gtest accepts only letters, digits and underscores in a test name,
                             // so every other character becomes an underscore, as in
                             // digits_keep_digits.
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(TypedChar, DecimalLetsControlAndWideCharactersPass)
{
    // The arguments are the filter, the typed character and the decimal separator. The result is
    // the character to insert, or nullopt when the key is dropped.
    EXPECT_EQ(FilterTypedChar(TCharFilter::Decimal, QChar(13), QLatin1Char(',')), QChar(13));
    // A character above the 8-bit range passes the decimal filter unchanged.
    EXPECT_EQ(FilterTypedChar(TCharFilter::Decimal, QChar(0x20AC), QLatin1Char(',')), QChar(0x20AC));
    EXPECT_EQ(FilterTypedChar(TCharFilter::Decimal, QLatin1Char('.'), QLatin1Char(',')), QLatin1Char(','));
    // Under DigitsOnly even backspace, character 8, is dropped, which matches the digits swallow
    // backspace case.
    EXPECT_EQ(FilterTypedChar(TCharFilter::DigitsOnly, QChar(8), QLatin1Char(',')), std::nullopt);
}

TEST(UpDown, StepsWithinTheLimits)
{
    // The lower bound is 1. Down at 1 keeps 1, Up steps by one, and Up at the upper bound 32000
    // keeps 32000.
    TNumberEdit edit(TCharFilter::DigitsOnly, 1, 32000);
    edit.setText(QStringLiteral("1"));
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
    edit.setText(QStringLiteral("32000"));
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), QStringLiteral("32000"));
}

class DialogFields : public ::testing::Test
{
protected:
    test::EngineSession session;
    DesignerHost host{false};
    DialogDriver driver;
};

struct RotationCase
{
    const char *typed;
    int tenths;
};

TEST_F(DialogFields, RotationIsStoredInTenths)
{
    TKRDesignBand *band = host.AddBand(QStringLiteral("Detail1"), 60);
    auto *label = new TKRDesignLabel(&host, band);
    label->setObjectName(QStringLiteral("Label1"));
    // The dialog shows degrees and the label stores tenths. 45,5 and 45.5 both give 455, 4x5 is
    // typed as 45 and gives 450, 0,25 gives 2 and 0,35 gives 4.
    const RotationCase cases[] = {{"45,5", 455}, {"45.5", 455}, {"4x5", 450}, {"0,25", 2}, {"0,35", 4}, {"90", 900}};
    for (const RotationCase &c : cases) {
        SCOPED_TRACE(c.typed);
        // Reset before each case so that a value left over from an earlier case cannot pass for a
        // newly stored one.
        label->SetDegree(10);
        driver.Then(true, [&](TPropertyDialog *d) { Retype(d->findChild<QLineEdit *>(QStringLiteral("DegreeEdit")), QString::fromLatin1(c.typed)); });
        EditElementProperties(*host.editor, &host, label, {});
        EXPECT_EQ(label->Degree(), c.tenths);
    }
    // Nothing readable: the rotation stays.
    label->SetDegree(120);
    // An emptied field has no number to read.
    driver.Then(true, [](TPropertyDialog *d) { d->findChild<QLineEdit *>(QStringLiteral("DegreeEdit"))->clear(); });
    EditElementProperties(*host.editor, &host, label, {});
    EXPECT_EQ(label->Degree(), 120);
}

TEST_F(DialogFields, ColumnCountTypedOneThenZeroIsOne)
{
    host.report->Page()->SetColumns(3);
    // Typing 1 and then 0 leaves 1 in the column box, so three columns become one.
    driver.Then(true, [](TPropertyDialog *d) { Retype(d->findChild<QLineEdit *>(QStringLiteral("ColumnsEdit")), QStringLiteral("10")); });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, host.report, {}));
    EXPECT_EQ(host.report->Page()->Columns(), 1);
}

TEST_F(DialogFields, CustomPaperShowsWidthAndLength)
{
    std::unique_ptr<TPropertyDialog> d = CreatePropertyDialog(*host.editor, &host, host.report, {});
    d->show();
    auto *paper = d->findChild<QComboBox *>(QStringLiteral("PaperSizeComboBox"));
    auto *width = d->findChild<QLineEdit *>(QStringLiteral("WidthEdit"));
    auto *length = d->findChild<QLineEdit *>(QStringLiteral("LengthEdit"));
    ASSERT_TRUE(paper && width && length);
    EXPECT_EQ(paper->count(), PaperSizeCount);
    // The width and length boxes stay hidden until the paper size is Custom. At that point the
    // combo box narrows from 417 to 110 pixels.
    EXPECT_FALSE(width->isVisibleTo(d.get()));
    EXPECT_EQ(paper->width(), 417);
    paper->setCurrentIndex(paper->findData(int(TKRPaperSize::Custom)));
    EXPECT_TRUE(width->isVisibleTo(d.get()));
    EXPECT_TRUE(length->isVisibleTo(d.get()));
    EXPECT_EQ(paper->width(), 110);
    // A4 in millimetres with two decimals.
    EXPECT_EQ(width->text(), QStringLiteral("210,00"));
    // Both lengths come from the current A4 size, shown with the comma separator.
    EXPECT_EQ(length->text(), QStringLiteral("297,00"));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("WidthEditUnit"))->text(), QStringLiteral("mm"));
}

TEST_F(DialogFields, CustomPaperSizeIsStored)
{
    driver.Then(true, [](TPropertyDialog *d) {
        auto *paper = d->findChild<QComboBox *>(QStringLiteral("PaperSizeComboBox"));
        paper->setCurrentIndex(paper->findData(int(TKRPaperSize::Custom)));
        // 100,5 can be read, but abc leaves nothing to read, so only the width changes.
        Retype(d->findChild<QLineEdit *>(QStringLiteral("WidthEdit")), QStringLiteral("100,5"));
        Retype(d->findChild<QLineEdit *>(QStringLiteral("LengthEdit")), QStringLiteral("abc"));
    });
    const double lengthBefore = host.report->Page()->Length();
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, host.report, {}));
    EXPECT_EQ(host.report->Page()->PaperSize(), TKRPaperSize::Custom);
    EXPECT_NEAR(host.report->Page()->Width(), 100.5, 0.01);
    EXPECT_NEAR(host.report->Page()->Length(), lengthBefore, 0.01); // unreadable: unchanged
}

struct GridCase
{
    const char *typed;
    int stored;
};

TEST_F(DialogFields, OptionsGridBoxesRefuseZero)
{
    // GridXEdit starts at 4. 0 and 00 become 1, 99999 is held at the upper limit 32000, and an
    // empty box keeps 4.
    const GridCase cases[] = {{"0", 1}, {"00", 1}, {"8", 8}, {"99999", 32000}, {"", 4}};
    for (const GridCase &c : cases) {
        SCOPED_TRACE(c.typed);
        TDesignerOptions options;
        options.GridSizeX = 4;
        driver.Then(true, [&](TPropertyDialog *d) { Retype(d->findChild<QLineEdit *>(QStringLiteral("GridXEdit")), QString::fromLatin1(c.typed)); });
        EXPECT_TRUE(EditDesignerOptions(&host, options, {}));
        EXPECT_EQ(options.GridSizeX, c.stored);
    }
}

TEST_F(DialogFields, OptionsComeInClamped)
{
    TDesignerOptions options;
    // These values come in out of range. Cancel hands them back as they were, and OK writes them
    // back clamped.
    options.GridSizeY = 0;
    options.KeyboardMoveX = -5;
    options.Units = 7;
    driver.Then(false);
    EXPECT_FALSE(EditDesignerOptions(&host, options, {}));
    EXPECT_EQ(options.GridSizeY, 0); // Cancel changes nothing
    driver.Then(true);
    EXPECT_TRUE(EditDesignerOptions(&host, options, {}));
    EXPECT_EQ(options.GridSizeY, 1);
    EXPECT_EQ(options.KeyboardMoveX, 1);
    // A unit outside the list becomes 0, not the nearest entry, as both 7 and ClampUnits(-1) show,
    // while 4 is kept.
    EXPECT_EQ(options.Units, 0);
    EXPECT_EQ(ClampUnits(4), 4);
    EXPECT_EQ(ClampUnits(-1), 0);
}

TEST_F(DialogFields, OptionsDialogTexts)
{
    TDesignerOptions options;
    std::unique_ptr<TPropertyDialog> d = CreateOptionsDialog(&host, &options, {});
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Instellingen"));
    EXPECT_EQ(d->HelpContext(), 90043);
    // The buttons are found by object name, and in this dialog OK and Cancel are named Button3 and
    // Button4.
    const std::pair<const char *, const char *> texts[] = {
        {"BandnameCheckBox", "Toon bandnamen"},
        {"FrameCheckBox", "Toon kaders tijdens ontwikkeling van het rapport"},
        {"RulerCheckBox", "Toon meetlat"},
        {"Button3", "OK"},
        {"Button4", "Afbreken"},
    };
    for (const auto &[name, text] : texts)
        EXPECT_EQ(d->findChild<QAbstractButton *>(QString::fromLatin1(name))->text(), QString::fromUtf8(text)) << name;
    auto *units = d->findChild<QComboBox *>(QStringLiteral("UnitsComboBox"));
    EXPECT_EQ(units->itemText(2), QStringLiteral("Karakters"));
}

} // namespace
} // namespace korvel
