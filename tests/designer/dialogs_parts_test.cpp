// The smaller dialogs and the parts the property dialogs share: the undo
// snapshot before the change, several elements, frame, value map, strings
// band items, memo markers, page parity, the chart editor.
#include "designer_support.h"
#include "dialogs_support.h"
#include "engine_support.h"

#include "designer/dialogs/propertydialogs.h"
#include "designer/engine/elementsettings.h"
#include "report/design/designreport.h"

#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;
using test::DialogDriver;
using test::Retype;

// An engine that records what the report looked like when it was asked for
// an undo snapshot.
class RecordingEditor : public TRuntimeComponentEditor
{
public:
    using TRuntimeComponentEditor::TRuntimeComponentEditor;
    // Saves the report's bytes at the moment a snapshot is requested. The test can then compare
    // them with the state before the dialog made its change.
    void TakeUndoSnapshot() override { snapshots << SaveReportBytes(); }
    QList<QByteArray> snapshots;
};

// Built by hand instead of DesignerHost so that the editor is a RecordingEditor. The host has a
// report, one detail band and a label captioned "Oud".
class SnapshotHost : public QWidget, public Component
{
public:
    SnapshotHost() : Component(this)
    {
        setObjectName(QStringLiteral("ReportDesignForm"));
        report = new TDesignKorvelReport(this, this);
        report->setObjectName(QStringLiteral("KorvelReport"));
        editor = new RecordingEditor(this, this);
        editor->SetParentControl(report);
        // Undo is enabled so that the dialogs request snapshots from the editor.
        editor->SetUndoEnabled(true);
        band = new TKRDesignBand(this, report);
        band->setObjectName(QStringLiteral("Detail1"));
        band->SetBandType(rbDetail);
        label = new TKRDesignLabel(this, band);
        label->setObjectName(QStringLiteral("Label1"));
        label->SetCaption(QStringLiteral("Oud"));
    }
    ~SnapshotHost() override
    {
        setState(Destroying, true);
        delete editor;
    }
    TDesignKorvelReport *report;
    RecordingEditor *editor;
    TKRDesignBand *band;
    TKRDesignLabel *label;
};

// Cancel with an edit and OK without an edit both return false and request no snapshot. Only an
// accepted change takes one, and that snapshot holds the bytes from before the new caption.
TEST(DialogUndo, SnapshotHoldsTheStateBeforeTheChange)
{
    test::EngineSession session;
    SnapshotHost host;
    DialogDriver driver;
    const QByteArray before = host.editor->SaveReportBytes();
    driver.Then(false, [](TPropertyDialog *d) { Retype(d->findChild<QLineEdit *>(QStringLiteral("CaptionEdit")), QStringLiteral("Nieuw")); });
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, host.label, {}));
    driver.Then(true);
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, host.label, {}));
    EXPECT_TRUE(host.editor->snapshots.isEmpty());
    driver.Then(true, [](TPropertyDialog *d) { Retype(d->findChild<QLineEdit *>(QStringLiteral("CaptionEdit")), QStringLiteral("Nieuw")); });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, host.label, {}));
    ASSERT_EQ(host.editor->snapshots.size(), 1);
    EXPECT_EQ(host.editor->snapshots[0], before);
    EXPECT_EQ(host.label->Caption(), QStringLiteral("Nieuw"));

    // A caller holding its own pending snapshot asks for none.
    TDialogSettings own;
    // With RecordUndo off the change is still applied and the editor marked modified, but the
    // snapshot count stays at 1.
    own.RecordUndo = false;
    driver.Then(true, [](TPropertyDialog *d) { Retype(d->findChild<QLineEdit *>(QStringLiteral("CaptionEdit")), QStringLiteral("Derde")); });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, host.label, own));
    EXPECT_EQ(host.editor->snapshots.size(), 1);
    EXPECT_TRUE(host.editor->Modified());
}

// Elements are added by the tests themselves; SetUp makes only the 100-high detail band.
class DialogParts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        band = host.AddBand(QStringLiteral("Detail1"), 100);
    }
    // Creates an element of type T on the band at the given x, always 60 by 20 at y 0, and shows
    // it.
    template <class T> T *add(const QString &name, int x)
    {
        auto *e = new T(&host, band);
        e->setObjectName(name);
        e->setGeometry(x, 0, 60, 20);
        e->show();
        return e;
    }

    test::EngineSession session;
    DesignerHost host{false};
    DialogDriver driver;
    TKRDesignBand *band = nullptr;
};

// Several elements: what the elements disagree on starts three-state and
// stays as it was unless the user sets it; what is set goes to all that are
// not blocked.
TEST_F(DialogParts, SeveralElementsGetOnlyWhatChanged)
{
    auto *a = add<TKRDesignDBText>(QStringLiteral("Veld1"), 0);
    auto *b = add<TKRDesignLabel>(QStringLiteral("Label1"), 70);
    auto *blocked = add<TKRDesignLabel>(QStringLiteral("Label2"), 140);
    // Word wrap differs between a and b, so its box starts partly checked. Only a is
    // right-justified, so the alignment combo starts with no item (-1). All three start opaque.
    a->SetWordWrap(true);
    b->SetWordWrap(false);
    a->SetTransparent(false);
    b->SetTransparent(false);
    blocked->SetTransparent(false);
    a->SetAlignment(taRightJustify);
    // BlockChange on the third label makes the apply step skip it.
    host.editor->ElementSettings()->SetFlag(blocked, TElementSettings::BlockChange, true);
    host.editor->SetSelection(true, a);
    host.editor->SetSelection(false, b);
    host.editor->SetSelection(false, blocked);
    const QByteArray before = host.editor->SaveReportBytes();

    std::unique_ptr<TPropertyDialog> d = CreateSeveralElementsDialog(*host.editor, &host, {});
    EXPECT_EQ(d->findChild<QCheckBox *>(QStringLiteral("WordWrapCheckBox"))->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(d->findChild<QComboBox *>(QStringLiteral("AlignmentComboBox"))->currentIndex(), -1);
    // Only the data field has the suppression; a label-only option is on.
    EXPECT_TRUE(d->findChild<QCheckBox *>(QStringLiteral("SuppressCheckBox"))->isEnabled());
    host.editor->SetSelection(true, b);
    host.editor->SetSelection(false, blocked);
    std::unique_ptr<TPropertyDialog> labelsOnly = CreateSeveralElementsDialog(*host.editor, &host, {});
    EXPECT_FALSE(labelsOnly->findChild<QCheckBox *>(QStringLiteral("SuppressCheckBox"))->isEnabled());
    EXPECT_FALSE(labelsOnly->findChild<QCheckBox *>(QStringLiteral("ReprintPageCheckBox"))->isEnabled());
    EXPECT_TRUE(labelsOnly->findChild<QCheckBox *>(QStringLiteral("TransparentCheckBox"))->isEnabled());
    // The three-element selection is restored before the edit runs, because the dialog works on
    // the current selection.
    host.editor->SetSelection(true, a);
    host.editor->SetSelection(false, b);
    host.editor->SetSelection(false, blocked);

    driver.Then(true);
    // OK without changes returns false and writes nothing.
    EXPECT_FALSE(EditSeveralElements(*host.editor, &host, {}));
    EXPECT_EQ(host.editor->SaveReportBytes(), before);

    // The driver answers the colour picker with blue. The element stores it as 0xFF0000: blue
    // lands in the third byte and red in the lowest.
    driver.colour = QColor(0, 0, 255);
    driver.Then(true, [](TPropertyDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("TransparentCheckBox"))->setChecked(true);
        d->findChild<TColorButton *>(QStringLiteral("ColorButton"))->click();
    });
    EXPECT_TRUE(EditSeveralElements(*host.editor, &host, {}));
    EXPECT_TRUE(a->Transparent());
    EXPECT_TRUE(b->Transparent());
    // The blocked label keeps its opacity, and the settings the user left alone (word wrap,
    // alignment) keep each element's own value.
    EXPECT_FALSE(blocked->Transparent());
    EXPECT_EQ(a->Color(), 0xFF0000);
    EXPECT_EQ(b->Color(), 0xFF0000);
    EXPECT_TRUE(a->WordWrap());
    EXPECT_FALSE(b->WordWrap());
    EXPECT_EQ(a->Alignment(), taRightJustify);
}

TEST_F(DialogParts, FontPickerCancelKeepsTheFont)
{
    auto *label = add<TKRDesignLabel>(QStringLiteral("Label1"), 0);
    const QByteArray before = host.editor->SaveReportBytes();
    // A nullopt font stands for a cancelled font picker: the dialog reports no change and the
    // bytes stay equal. The second run supplies Courier New 14 bold.
    driver.font = std::nullopt;
    driver.Then(true, [](TPropertyDialog *d) { d->findChild<TFontButton *>(QStringLiteral("FontButton"))->click(); });
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, label, {}));
    EXPECT_EQ(host.editor->SaveReportBytes(), before);
    QFont courier(QStringLiteral("Courier New"), 14);
    courier.setBold(true);
    driver.font = courier;
    driver.Then(true, [](TPropertyDialog *d) { d->findChild<TFontButton *>(QStringLiteral("FontButton"))->click(); });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, label, {}));
    EXPECT_EQ(label->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(label->Font()->Size(), 14);
    EXPECT_TRUE(label->Font()->Style().testFlag(TFontStyle::fsBold));
}

TEST_F(DialogParts, FrameGoesToEverySelectedElement)
{
    auto *a = add<TKRDesignLabel>(QStringLiteral("Label1"), 0);
    auto *b = add<TKRDesignShape>(QStringLiteral("Vorm1"), 70);
    a->Frame()->SetWidth(2);
    host.editor->SetSelection(true, a);
    host.editor->SetSelection(false, b);
    // Label1 was given frame width 2 above, and the width field shows that value.
    std::unique_ptr<TPropertyDialog> d = CreateFrameDialog(*host.editor, &host, {});
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Kader"));
    EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("WidthEdit"))->text(), QStringLiteral("2"));
    // Both elements, a label and a shape, receive the bottom line and the width.
    driver.Then(true, [](TPropertyDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("BottomCheckBox"))->setChecked(true);
        Retype(d->findChild<QLineEdit *>(QStringLiteral("WidthEdit")), QStringLiteral("0"));
    });
    EXPECT_TRUE(EditFrame(*host.editor, &host, {}));
    for (TKRPrintable *e : {static_cast<TKRPrintable *>(a), static_cast<TKRPrintable *>(b)}) {
        EXPECT_TRUE(e->Frame()->DrawBottom());
        EXPECT_EQ(e->Frame()->Width(), 1); // 0 is below the limit
    }
}

TEST_F(DialogParts, FrameOfTheReportWithoutSelection)
{
    // With nothing selected, the frame dialog edits the report's own frame.
    host.editor->ClearSelection();
    driver.Then(true, [](TPropertyDialog *d) { d->findChild<QCheckBox *>(QStringLiteral("TopCheckBox"))->setChecked(true); });
    EXPECT_TRUE(EditFrame(*host.editor, &host, {}));
    EXPECT_TRUE(host.report->Frame()->DrawTop());
}

TEST_F(DialogParts, ValueMapFromTheDataFieldDialog)
{
    auto *field = add<TKRDesignDBText>(QStringLiteral("Veld1"), 0);
    // A map entry joins the displayed value and the stored value with a tab.
    field->SetMapList({QStringLiteral("Ja\t1")});
    driver.Then(true, [this](TPropertyDialog *d) { d->findChild<QPushButton *>(QStringLiteral("MapButton"))->click(); });
    // The value map opens inside the data-field dialog: a row is added and
    // the first cell comes from the expression builder.
    driver.expression = QStringLiteral("Nee");
    // The map dialog is the second dialog the driver sees; it runs while the
    // first one is being filled, so its step is taken first.
    driver.Then(true, [](TPropertyDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Map displayed value to stored value"));
        auto *grid = d->findChild<QTableWidget *>(QStringLiteral("MapGrid"));
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Displayed value"));
        // Row 1 is the row after "Ja\t1". Its second cell is typed as "0" and its first cell is
        // made current, so the expression builder's answer "Nee" goes there.
        grid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("0")));
        grid->setCurrentCell(1, 0);
        d->findChild<QPushButton *>(QStringLiteral("ExpressionButton"))->click();
    });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, field, {}));
    // The existing entry is kept, and the new row becomes "Nee" and "0" joined by a tab.
    EXPECT_EQ(field->MapList(), QStringList({QStringLiteral("Ja\t1"), QStringLiteral("Nee\t0")}));
}

TEST_F(DialogParts, StringsBandItems)
{
    // The items dialog works on a plain QStringList passed by reference. The band only supplies
    // the starting list.
    auto *strings = new TKRDesignStringsband(&host, host.report);
    strings->setObjectName(QStringLiteral("Strings1"));
    strings->SetItems({QStringLiteral("een")});
    QStringList items = strings->Items();
    driver.Then(true, [](TPropertyDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Stringband Items"));
        // Each line of the memo becomes one item, so three lines give three items.
        d->findChild<QPlainTextEdit *>(QStringLiteral("ItemsMemo"))->setPlainText(QStringLiteral("een\ntwee\ndrie"));
    });
    EXPECT_TRUE(EditStringbandItems(&host, items, {}));
    EXPECT_EQ(items, QStringList({QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("drie")}));
    QStringList kept = items;
    // On cancel the list passed in is left as it was, even though the memo was cleared.
    driver.Then(false, [](TPropertyDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("ItemsMemo"))->clear(); });
    EXPECT_FALSE(EditStringbandItems(&host, kept, {}));
    EXPECT_EQ(kept, items);
}

TEST_F(DialogParts, MemoDeleteMarkerToggles)
{
    auto *memo = add<TKRDesignMemo>(QStringLiteral("Memo1"), 0);
    // A line starting with "%DEL" carries the delete marker, and DeleteLineButton toggles it on
    // the line holding the cursor.
    memo->SetLines({QStringLiteral("Straat"), QStringLiteral("%DELPostbus")});
    driver.Then(true, [](TPropertyDialog *d) {
        auto *m = d->findChild<QPlainTextEdit *>(QStringLiteral("LinesMemo"));
        auto *toggle = d->findChild<QPushButton *>(QStringLiteral("DeleteLineButton"));
        QTextCursor c = m->textCursor();
        // Position 2 lies inside "Straat" on the first line; End lies inside the second line.
        c.setPosition(2);
        m->setTextCursor(c);
        toggle->click(); // added to "Straat"
        c = m->textCursor();
        c.movePosition(QTextCursor::End);
        m->setTextCursor(c);
        toggle->click(); // removed from "%DELPostbus"
    });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, memo, {}));
    EXPECT_EQ(memo->Lines(), QStringList({QStringLiteral("%DELStraat"), QStringLiteral("Postbus")}));
}

TEST_F(DialogParts, EvenAndOddPagesAreStartAndStep)
{
    struct Case
    {
        const char *box;
        int start;
        int step;
    };
    // Even pages are stored as start 2, step 2 and odd pages as start 1, step 2. Both values are
    // reset to 0 before each pass.
    for (const Case &c : {Case{"EvenCheckBox", 2, 2}, Case{"OddCheckBox", 1, 2}}) {
        band->SetStartPageNum(0);
        band->SetPageStep(0);
        // The step captures c by reference and runs inside this pass's EditElementProperties,
        // while c still refers to the current case.
        driver.Then(true, [&](TPropertyDialog *d) { d->findChild<QCheckBox *>(QString::fromLatin1(c.box))->setChecked(true); });
        EXPECT_TRUE(EditElementProperties(*host.editor, &host, band, {}));
        EXPECT_EQ(band->StartPageNum(), c.start);
        EXPECT_EQ(band->PageStep(), c.step);
    }
    // Unchecking the odd box after the last pass stores step 0 again.
    driver.Then(true, [](TPropertyDialog *d) { d->findChild<QCheckBox *>(QStringLiteral("OddCheckBox"))->setChecked(false); });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, band, {}));
    EXPECT_EQ(band->PageStep(), 0);
}

TEST_F(DialogParts, ExpressionButtonWritesBackOnlyWhenAccepted)
{
    auto *expr = add<TKRDesignExpr>(QStringLiteral("Expr1"), 0);
    expr->SetExpression(QStringLiteral("A + B"));
    // A nullopt expression stands for a cancelled builder: the expression stays "A + B" and the
    // dialog reports no change.
    driver.expression = std::nullopt;
    driver.Then(true, [](TPropertyDialog *d) { d->findChild<QPushButton *>(QStringLiteral("ExpressionEditButton"))->click(); });
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, expr, {}));
    EXPECT_EQ(expr->Expression(), QStringLiteral("A + B"));
    driver.expression = QStringLiteral("SUM(A)");
    driver.Then(true, [](TPropertyDialog *d) { d->findChild<QPushButton *>(QStringLiteral("ExpressionEditButton"))->click(); });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, expr, {}));
    EXPECT_EQ(expr->Expression(), QStringLiteral("SUM(A)"));
    // The builder was opened with the element's current expression as its input.
    EXPECT_EQ(driver.builderInputs.last(), QStringLiteral("A + B"));
}

TEST_F(DialogParts, OwnerListOffersNoneAndTheBands)
{
    auto *expr = add<TKRDesignExpr>(QStringLiteral("Expr1"), 0);
    auto *group = new TKRDesignGroup(&host, host.report);
    group->setObjectName(QStringLiteral("Groep1"));
    // The owner list starts with "(GEEN)" and also offers the group band added here.
    std::unique_ptr<TPropertyDialog> d = CreatePropertyDialog(*host.editor, &host, expr, {});
    auto *owner = d->findChild<QComboBox *>(QStringLiteral("OwnerComboBox"));
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->itemText(0), QStringLiteral("(GEEN)"));
    EXPECT_NE(owner->findText(QStringLiteral("Groep1")), -1);
    driver.Then(true, [](TPropertyDialog *d) {
        auto *o = d->findChild<QComboBox *>(QStringLiteral("OwnerComboBox"));
        o->setCurrentIndex(o->findText(QStringLiteral("Groep1")));
    });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, expr, {}));
    // Choosing the group in the owner list makes it the expression's master.
    EXPECT_EQ(expr->Master(), group);
}

TEST_F(DialogParts, GroupFooterMadeOnOkOnly)
{
    auto *group = new TKRDesignGroup(&host, host.report);
    group->setObjectName(QStringLiteral("Groep1"));
    const int bands = ReportBands(*host.editor).size();
    // Pressing the new-footer button and then cancelling adds no band. After OK, exactly one band
    // is added, a group footer linked to the group.
    driver.Then(false, [](TPropertyDialog *d) { d->findChild<QPushButton *>(QStringLiteral("FooterComboBoxNewButton"))->click(); });
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, group, {}));
    EXPECT_EQ(ReportBands(*host.editor).size(), bands);
    driver.Then(true, [](TPropertyDialog *d) { d->findChild<QPushButton *>(QStringLiteral("FooterComboBoxNewButton"))->click(); });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, group, {}));
    ASSERT_TRUE(group->FooterBand());
    EXPECT_EQ(group->FooterBand()->BandType(), rbGroupFooter);
    EXPECT_EQ(ReportBands(*host.editor).size(), bands + 1);
}

TEST_F(DialogParts, PenModeChoiceStoresItsMode)
{
    auto *shape = add<TKRDesignShape>(QStringLiteral("Vorm1"), 0);
    struct Case
    {
        const char *text;
        TPenMode mode;
    };
    // Each displayed text maps to one pen mode. The return value is not checked, only the mode
    // stored afterwards.
    for (const Case &c : {Case{"altijd zwart", pmBlack}, Case{"inverteer scherm kleur", pmNot},
                          Case{"kleuren van zowel pen als scherm", pmXor}, Case{"standaard", pmCopy}}) {
        driver.Then(true, [&](TPropertyDialog *d) {
            auto *mode = d->findChild<QComboBox *>(QStringLiteral("PenModeComboBox"));
            mode->setCurrentIndex(mode->findText(QString::fromUtf8(c.text)));
        });
        EditElementProperties(*host.editor, &host, shape, {});
        EXPECT_EQ(shape->Pen()->Mode(), c.mode) << c.text;
    }
}

// The chart editor reports a change on every OK, even when nothing was edited; cancel reports
// none.
TEST_F(DialogParts, ChartEditorAlwaysReportsAChange)
{
    auto *chart = add<TKRDesignTeeChart>(QStringLiteral("Grafiek1"), 0);
    driver.Then(true);
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, chart, {}));
    driver.Then(false);
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, chart, {}));
}

TEST_F(DialogParts, PenAndBrushListsComeFromTheMessages)
{
    auto *shape = add<TKRDesignShape>(QStringLiteral("Vorm1"), 0);
    TDialogSettings s;
    // A "Key=text" runtime message replaces the text of PenStyleSolid. The other entries keep
    // their built-in texts.
    s.RuntimeMessages = {QStringLiteral("PenStyleSolid=doorgetrokken")};
    std::unique_ptr<TPropertyDialog> d = CreatePropertyDialog(*host.editor, &host, shape, s);
    auto *style = d->findChild<QComboBox *>(QStringLiteral("PenStyleComboBox"));
    EXPECT_EQ(style->itemText(0), QStringLiteral("doorgetrokken"));
    EXPECT_EQ(style->itemText(6), QStringLiteral("inesloten kader"));
    auto *brush = d->findChild<QComboBox *>(QStringLiteral("BrushStyleComboBox"));
    EXPECT_EQ(brush->itemText(1), QStringLiteral("geen"));
    auto *mode = d->findChild<QComboBox *>(QStringLiteral("PenModeComboBox"));
    // The pen mode combo offers 16 modes, with the normal copy mode first as "standaard", and that
    // entry is current for a new shape.
    EXPECT_EQ(mode->count(), 16);
    EXPECT_EQ(mode->itemText(0), QStringLiteral("standaard"));
    // The normal pen mode shows as "standaard", and a choice stores its mode.
    EXPECT_EQ(shape->Pen()->Mode(), pmCopy);
    EXPECT_EQ(mode->currentText(), QStringLiteral("standaard"));
    // The rounding factor only for rounded rectangles.
    auto *type = d->findChild<QComboBox *>(QStringLiteral("TypeComboBox"));
    auto *factor = d->findChild<QComboBox *>(QStringLiteral("RoundFactorComboBox"));
    // The type combo's index follows the shape enum. isVisibleTo is used because the dialog itself
    // is never shown.
    type->setCurrentIndex(int(krsRectangle));
    EXPECT_FALSE(factor->isVisibleTo(d.get()));
    type->setCurrentIndex(int(krsRoundRect));
    EXPECT_TRUE(factor->isVisibleTo(d.get()));
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

TEST_F(DialogParts, LabelCountOfTheLabelBand)
{
    // A loop band with a print count of 5 enables the label count field of the report dialog and
    // fills it with "5".
    auto *labels = new TKRDesignLoopband(&host, host.report);
    labels->setObjectName(QStringLiteral("LabelBand"));
    labels->SetPrintCount(5);
    std::unique_ptr<TPropertyDialog> d = CreatePropertyDialog(*host.editor, &host, host.report, {});
    auto *count = d->findChild<QLineEdit *>(QStringLiteral("LabelCountEdit"));
    ASSERT_TRUE(count);
    EXPECT_TRUE(count->isEnabled());
    EXPECT_EQ(count->text(), QStringLiteral("5"));
    // Asking at print time is stored as 0.
    driver.Then(true, [](TPropertyDialog *d) { d->findChild<QCheckBox *>(QStringLiteral("LabelCountAskCheckBox"))->setChecked(true); });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, host.report, {}));
    EXPECT_EQ(labels->PrintCount(), 0);
    // A new dialog is created to read back what was stored: the ask box is checked and the count
    // field disabled.
    d = CreatePropertyDialog(*host.editor, &host, host.report, {});
    EXPECT_TRUE(d->findChild<QCheckBox *>(QStringLiteral("LabelCountAskCheckBox"))->isChecked());
    EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("LabelCountEdit"))->isEnabled());
    // A typed 0 is one label.
    driver.Then(true, [](TPropertyDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("LabelCountAskCheckBox"))->setChecked(false);
        Retype(d->findChild<QLineEdit *>(QStringLiteral("LabelCountEdit")), QStringLiteral("0"));
    });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, host.report, {}));
    // A typed 0 is stored as 1, unlike asking at print time, which is stored as 0.
    EXPECT_EQ(labels->PrintCount(), 1);
}

// Without a loop band both label count controls are disabled, while asking for the first label
// stays available.
TEST_F(DialogParts, WithoutALabelBandTheCountIsOff)
{
    std::unique_ptr<TPropertyDialog> d = CreatePropertyDialog(*host.editor, &host, host.report, {});
    EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("LabelCountEdit"))->isEnabled());
    EXPECT_FALSE(d->findChild<QCheckBox *>(QStringLiteral("LabelCountAskCheckBox"))->isEnabled());
    EXPECT_TRUE(d->findChild<QCheckBox *>(QStringLiteral("FirstLabelAskCheckBox"))->isEnabled());
}

TEST_F(DialogParts, FirstLabelAskingIsMinusOne)
{
    driver.Then(true, [](TPropertyDialog *d) { d->findChild<QCheckBox *>(QStringLiteral("FirstLabelAskCheckBox"))->setChecked(true); });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, host.report, {}));
    // Asking for the first label at print time is stored as -1.
    EXPECT_EQ(host.report->LabelSettings()->FirstLabel(), -1);
}

} // namespace
} // namespace korvel

#include <QTextEdit>
#include <QAction>

namespace korvel {
namespace {

TEST_F(DialogParts, RichTextEditedAsFormattedText)
{
    auto *rich = add<TKRDesignRichtext>(QStringLiteral("Rich1"), 0);
    rich->SetRtf(QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Beste klant\\par}"));
    const QByteArray before = host.editor->SaveReportBytes();
    // OK without touching the text reports no change and leaves the saved bytes equal.
    driver.Then(true);
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, rich, {}));
    EXPECT_EQ(host.editor->SaveReportBytes(), before);

    driver.expression = QStringLiteral("NAAM");
    driver.Then(true, [](TPropertyDialog *d) {
        auto *editor = d->findChild<QTextEdit *>(QStringLiteral("RichEdit"));
        // The RTF reaches the editor as formatted text, so the plain text is only "Beste klant".
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("Beste klant"));
        QTextCursor c = editor->textCursor();
        c.setPosition(0);
        // Positions 0 to 5 select "Beste", which is then made bold.
        c.setPosition(5, QTextCursor::KeepAnchor);
        editor->setTextCursor(c);
        d->findChild<QAction *>(QStringLiteral("BoldAction"))->trigger();
        c.movePosition(QTextCursor::End);
        editor->setTextCursor(c);
        // The builder's answer "NAAM" is inserted at the end, wrapped in %% on both sides.
        d->findChild<QAction *>(QStringLiteral("InsertExpressionAction"))->trigger();
    });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, rich, {}));
    const QByteArray rtf = rich->Rtf();
    EXPECT_TRUE(rtf.contains("\\b")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("%%NAAM%%")) << rtf.constData();
}

} // namespace
} // namespace korvel

#include <QImage>
#include <QTemporaryDir>

namespace korvel {
namespace {

TEST_F(DialogParts, PictureFromTheChosenFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("logo.png"));
    // A real 12 by 8 PNG is written into a temporary directory, and its path is queued as the
    // answer to the file chooser.
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(good));
    auto *picture = add<TKRDesignImage>(QStringLiteral("Figuur1"), 0);
    host.prompt.files = {good};
    driver.Then(true, [](TPropertyDialog *d) { d->findChild<QPushButton *>(QStringLiteral("BrowseButton"))->click(); });
    EXPECT_TRUE(EditElementProperties(*host.editor, &host, picture, {}));
    EXPECT_EQ(picture->Picture()->Image().size(), QSize(12, 8));
    // Browsing loads the image and stores the chosen path as the file name.
    EXPECT_EQ(picture->Filename(), good);

    // A file that holds no picture: said so, and the picture stays.
    const QString bad = dir.filePath(QStringLiteral("geen.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists but holds text, so it cannot be read as a picture.
    f.write("geen figuur");
    f.close();
    driver.Then(true, [bad](TPropertyDialog *d) { Retype(d->findChild<QLineEdit *>(QStringLiteral("FileEdit")), bad); });
    // The return value is not checked: the image, the file name and a single prompt naming the bad
    // path are what count.
    EditElementProperties(*host.editor, &host, picture, {});
    EXPECT_EQ(picture->Picture()->Image().size(), QSize(12, 8));
    EXPECT_EQ(picture->Filename(), good);
    ASSERT_EQ(host.prompt.shown.size(), 1);
    EXPECT_EQ(host.prompt.shown[0].text, QStringLiteral("Figuurbestand %1 niet gevonden !").arg(bad));
}

} // namespace
} // namespace korvel
