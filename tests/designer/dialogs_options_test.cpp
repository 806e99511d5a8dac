// The element options dialog: renaming, positions in the report's units,
// the Block switches for one element and for several.
#include "designer_support.h"
#include "dialogs_support.h"
#include "engine_support.h"

#include "designer/dialogs/blockform.h"
#include "designer/engine/elementsettings.h"
#include "report/design/designreport.h"

#include <QGroupBox>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;
using test::DialogDriver;
using test::Retype;

// Each test starts from a detail band holding Label1 at x 0 and Label2 at x 100, plus a script
// with one event section per label. Tests queue dialog steps on the driver and then check the
// host, its report and its prompt log.
class ElementOptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        band = host.AddBand(QStringLiteral("Detail1"), 100);
        label = host.AddLabel(band, QStringLiteral("Label1"), QRect(0, 0, 80, 20));
        other = host.AddLabel(band, QStringLiteral("Label2"), QRect(100, 0, 80, 20));
        // Each section header is followed by one line of body, so Script().first() is the Label1
        // header that the rename tests use to see whether the script followed the element.
        host.report->SetScript({QStringLiteral("[Label1.BeforePrint]"), QStringLiteral("X := 1;"),
                                QStringLiteral("[Label2.AfterPrint]"), QStringLiteral("Y := 2;")});
    }
    // Selects only the element and queues an accepting step that retypes NameEdit. Then it runs
    // the options dialog and passes on its result. The step must be queued before
    // EditElementOptions runs, because the driver answers the dialog that call opens.
    bool rename(QWidget *element, const QString &name)
    {
        host.editor->SetSelection(true, element);
        driver.Then(true, [name](TPropertyDialog *d) { Retype(d->findChild<QLineEdit *>(QStringLiteral("NameEdit")), name); });
        return EditElementOptions(*host.editor, &host, {});
    }

    // Members are constructed in declaration order and destroyed in reverse, so the session is set
    // up before the host and torn down after it.
    test::EngineSession session;
    DesignerHost host{false};
    DialogDriver driver;
    TKRDesignBand *band = nullptr;
    TKRDesignLabel *label = nullptr;
    TKRDesignLabel *other = nullptr;
};

// A valid new name is applied to the element and to its section header in the script, with no
// prompt shown.
TEST_F(ElementOptions, ValidRenameTakesTheScriptAlong)
{
    EXPECT_TRUE(rename(label, QStringLiteral("Titel")));
    EXPECT_EQ(label->objectName(), QStringLiteral("Titel"));
    EXPECT_EQ(host.report->Script().first(), QStringLiteral("[Titel.BeforePrint]"));
    EXPECT_TRUE(host.prompt.shown.isEmpty());
}

TEST_F(ElementOptions, UnusableNamesAreRefused)
{
    // The names are refused one by one: the other label's name, that name in lower case, a leading
    // digit, a space, and the empty string.
    for (const char *name : {"Label2", "label2", "1Label", "Mijn label", ""}) {
        SCOPED_TRACE(name);
        // The prompt log is cleared on each pass, so the size check counts only the prompt for
        // this name.
        host.prompt.shown.clear();
        rename(label, QString::fromLatin1(name));
        EXPECT_EQ(label->objectName(), QStringLiteral("Label1"));
        // ASSERT stops this pass before shown[0] is read if no prompt was recorded.
        ASSERT_EQ(host.prompt.shown.size(), 1);
        EXPECT_EQ(host.prompt.shown[0].text, QStringLiteral("Foutieve component naam !"));
        EXPECT_EQ(host.report->Script().first(), QStringLiteral("[Label1.BeforePrint]"));
    }
}

TEST_F(ElementOptions, LabelReportNamesStay)
{
    // An element named RowSpace keeps that name, and the rename attempt leaves it as it was.
    label->setObjectName(QStringLiteral("RowSpace"));
    rename(label, QStringLiteral("Anders"));
    EXPECT_EQ(label->objectName(), QStringLiteral("RowSpace"));
}

TEST_F(ElementOptions, PositionsInTheReportsUnitWithTwoDecimals)
{
    // Native values are in tenths of a millimetre here: 254 is 25,4 mm and 127 is 12,7 mm. In
    // inches these are 25,4 / 25,4 = 1,00 and 12,7 / 25,4 = 0,50.
    label->Size()->SetNative(TKRPrintableSize::iLeft, 254);  // 25,4 mm = 1 inch
    label->Size()->SetNative(TKRPrintableSize::iTop, 127);   // 12,7 mm
    host.editor->SetSelection(true, label);
    struct Case
    {
        TKRUnit units;
        const char *top;
        const char *left;
    };
    // Edit1 holds top and Edit2 holds left. Both show two decimals with a comma separator in the
    // report's current unit.
    for (const Case &c : {Case{TKRUnit::MM, "12,70", "25,40"}, Case{TKRUnit::Inches, "0,50", "1,00"}}) {
        host.report->SetUnits(c.units);
        // A new dialog is made after each SetUnits, so the fields reflect the unit just set.
        std::unique_ptr<TPropertyDialog> d = CreateElementOptionsDialog(*host.editor, &host, {});
        EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QString::fromLatin1(c.top));
        EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("Edit2"))->text(), QString::fromLatin1(c.left));
    }
    // Back to millimetres, so "40,5" typed into Edit3 (width) is read as 40,5 mm. Left must still
    // be 25,4, which shows that untouched fields come back unchanged.
    host.report->SetUnits(TKRUnit::MM);
    driver.Then(true, [](TPropertyDialog *d) { Retype(d->findChild<QLineEdit *>(QStringLiteral("Edit3")), QStringLiteral("40,5")); });
    EXPECT_TRUE(EditElementOptions(*host.editor, &host, {}));
    EXPECT_NEAR(label->Size()->Width(), 40.5, 0.01);
    EXPECT_NEAR(label->Size()->Left(), 25.4, 0.01);
}

TEST_F(ElementOptions, UnreadableNumberIsReportedForOneElement)
{
    host.editor->SetSelection(true, label);
    const double width = label->Size()->Width();
    // ",," cannot be read as a number: the width keeps its old value, and exactly one prompt names
    // the position fields.
    driver.Then(true, [](TPropertyDialog *d) { Retype(d->findChild<QLineEdit *>(QStringLiteral("Edit3")), QStringLiteral(",,")); });
    EditElementOptions(*host.editor, &host, {});
    EXPECT_NEAR(label->Size()->Width(), width, 0.01);
    ASSERT_EQ(host.prompt.shown.size(), 1);
    EXPECT_EQ(host.prompt.shown[0].text, QStringLiteral("Invalid top, left, width or height value!"));
}

// A band gets only its height field (Edit4); the top field and the fix-bottom box are disabled.
TEST_F(ElementOptions, BandsOfferOnlyTheHeight)
{
    host.editor->SetSelection(true, band);
    std::unique_ptr<TPropertyDialog> d = CreateElementOptionsDialog(*host.editor, &host, {});
    EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("Edit1"))->isEnabled());
    EXPECT_TRUE(d->findChild<QLineEdit *>(QStringLiteral("Edit4"))->isEnabled());
    EXPECT_FALSE(d->findChild<QCheckBox *>(QStringLiteral("FixBottomPosCheckBox"))->isEnabled());
}

TEST_F(ElementOptions, BlockSwitchesNeedAllowBlockEdit)
{
    host.editor->SetSelection(true, label);
    TDialogSettings s;
    s.AllowBlockEdit = false;
    // With AllowBlockEdit off, renaming is disabled as well as the block boxes.
    std::unique_ptr<TPropertyDialog> d = CreateElementOptionsDialog(*host.editor, &host, s);
    EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("NameEdit"))->isEnabled());
    EXPECT_FALSE(d->findChild<QCheckBox *>(QStringLiteral("MoveCheckBox"))->isEnabled());
}

TEST_F(ElementOptions, MoveBlockedDisablesThePositionFields)
{
    host.editor->SetSelection(true, label);
    std::unique_ptr<TPropertyDialog> d = CreateElementOptionsDialog(*host.editor, &host, {});
    // Checking the move block disables top and left at once, before OK; width stays editable.
    d->findChild<QCheckBox *>(QStringLiteral("MoveCheckBox"))->setChecked(true);
    EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("Edit1"))->isEnabled());
    EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("Edit2"))->isEnabled());
    EXPECT_TRUE(d->findChild<QLineEdit *>(QStringLiteral("Edit3"))->isEnabled());
}

// Several elements: the boxes show where they disagree, OK without changes
// keeps every setting, and a box the user sets goes to all of them.
TEST_F(ElementOptions, SeveralElementsKeepWhatTheUserLeftAlone)
{
    // The flags are chosen to disagree. Move is blocked on two of three elements, so its box is
    // partly checked. Resize is blocked on none, so its box is unchecked. Delete is blocked only
    // on the third element.
    TElementSettings *flags = host.editor->ElementSettings();
    auto *third = host.AddLabel(band, QStringLiteral("Label3"), QRect(200, 0, 80, 20));
    flags->SetFlag(label, TElementSettings::BlockMove, true);
    flags->SetFlag(other, TElementSettings::BlockMove, true);
    flags->SetFlag(third, TElementSettings::BlockDelete, true);
    label->SetFixBottomPosition(true);
    // The first call with true starts the selection and the two calls with false add to it, as the
    // count of 3 confirms.
    host.editor->SetSelection(true, label);
    host.editor->SetSelection(false, other);
    host.editor->SetSelection(false, third);
    ASSERT_EQ(host.editor->SelectionCount(), 3);
    const QByteArray before = host.editor->SaveReportBytes();

    std::unique_ptr<TPropertyDialog> d = CreateElementOptionsDialog(*host.editor, &host, {});
    EXPECT_EQ(d->findChild<QCheckBox *>(QStringLiteral("MoveCheckBox"))->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(d->findChild<QCheckBox *>(QStringLiteral("ResizeCheckBox"))->checkState(), Qt::Unchecked);
    // Edit1 starts empty with several elements, even though all three were placed at y 0.
    EXPECT_TRUE(d->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text().isEmpty());
    EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("NameEdit"))->isEnabled());

    // OK with nothing changed returns false and leaves the saved report byte for byte the same.
    driver.Then(true);
    EXPECT_FALSE(EditElementOptions(*host.editor, &host, {}));
    EXPECT_EQ(host.editor->SaveReportBytes(), before);

    // Setting the resize box and a top of 5 must reach all three elements.
    driver.Then(true, [](TPropertyDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("ResizeCheckBox"))->setChecked(true);
        Retype(d->findChild<QLineEdit *>(QStringLiteral("Edit1")), QStringLiteral("5"));
    });
    EXPECT_TRUE(EditElementOptions(*host.editor, &host, {}));
    for (QWidget *e : {static_cast<QWidget *>(label), static_cast<QWidget *>(other), static_cast<QWidget *>(third)}) {
        EXPECT_TRUE(flags->Flag(e, TElementSettings::BlockResize));
        EXPECT_NEAR(static_cast<TKRPrintable *>(e)->Size()->Top(), 5.0, 0.01);
    }
    // The partly checked move box was not touched, so each element keeps its own move flag. The
    // third element's delete block and Label1's fix-bottom setting also survive.
    EXPECT_TRUE(flags->Flag(label, TElementSettings::BlockMove));
    EXPECT_FALSE(flags->Flag(third, TElementSettings::BlockMove));
    EXPECT_TRUE(flags->Flag(third, TElementSettings::BlockDelete));
    EXPECT_TRUE(label->FixBottomPosition());
}

// Fix-bottom and stretch-height exclude each other: checking either one unchecks the other. The
// design-mode group box has an empty title.
TEST_F(ElementOptions, BandRelativeBoxesExcludeEachOther)
{
    host.editor->SetSelection(true, label);
    std::unique_ptr<TPropertyDialog> d = CreateElementOptionsDialog(*host.editor, &host, {});
    auto *fix = d->findChild<QCheckBox *>(QStringLiteral("FixBottomPosCheckBox"));
    auto *stretch = d->findChild<QCheckBox *>(QStringLiteral("StretchHeightCheckBox"));
    fix->setChecked(true);
    stretch->setChecked(true);
    EXPECT_FALSE(fix->isChecked());
    fix->setChecked(true);
    EXPECT_FALSE(stretch->isChecked());
    EXPECT_TRUE(d->findChild<QGroupBox *>(QStringLiteral("DesignModeGroupBox"))->title().isEmpty());
}

// Cancel discards both the typed name and the delete block; the saved bytes are equal and the
// editor is not marked modified.
TEST_F(ElementOptions, CancelChangesNothing)
{
    host.editor->SetSelection(true, label);
    const QByteArray before = host.editor->SaveReportBytes();
    driver.Then(false, [](TPropertyDialog *d) {
        Retype(d->findChild<QLineEdit *>(QStringLiteral("NameEdit")), QStringLiteral("Anders"));
        d->findChild<QCheckBox *>(QStringLiteral("DeleteCheckBox"))->setChecked(true);
    });
    EXPECT_FALSE(EditElementOptions(*host.editor, &host, {}));
    EXPECT_EQ(host.editor->SaveReportBytes(), before);
    EXPECT_FALSE(host.editor->Modified());
}

} // namespace
} // namespace korvel
