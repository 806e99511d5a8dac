/*
 * Google Test cases that drive the report designer the way a user does, through host clicks, key
 * presses, context-menu answers and prompt answers, and also through direct calls. Each `Designer`
 * test starts from a report with a title band and a detail band holding labels A and B. Most
 * checks compare `host.Bytes()`, the saved report, before and after an action, to prove that a
 * refused, cancelled or undone step left the report exactly as it was. Undo, redo and reopening
 * recreate elements, so after them tests look elements up again by name instead of reusing old
 * pointers.
 */
#include "reportdesigner_support.h"

#include "datasetup/runtimedatamodule.h"
#include "designer/engine/designermessages.h"
#include "designer/engine/elementsettings.h"
#include "engine_support.h"
#include "platform/data/bdedatasets.h"
#include "report/band.h"
#include "report/design/designbands.h"
#include "report/page.h"
#include "report/printersettings.h"
#include "report/printsetup.h"
#include "storage/reportdialog.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;
using test::ReportDesignerHost;

// Members initialise in declaration order: `host` first, then `d` and `settings` from it. Title is
// added before Detail, so `bands()` lists them in that order. Label A sits at (10,10) with size
// 60x16 and label B at (100,40) with size 40x16, both on the detail band.
struct Designer : ::testing::Test
{
    ReportDesignerHost host;
    TKRepDesigner *d = host.designer;
    TElementSettings *settings = d->ElementSettings();
    TKRDesignBand *title = host.AddBand(QStringLiteral("Titel"), 60, rbTitle);
    TKRDesignBand *detail = host.AddBand(QStringLiteral("Detail"), 150);
    TKRDesignLabel *a = host.AddLabel(detail, QStringLiteral("A"), {10, 10, 60, 16});
    TKRDesignLabel *b = host.AddLabel(detail, QStringLiteral("B"), {100, 40, 40, 16});

    void click(QWidget *w) { host.Click(w, DesignerHost::Mid(w)); }
    // Looks up an element by name, because undo, redo and open replace the element objects and
    // earlier pointers then no longer refer to what is on the report.
    TKRDesignLabel *label(const char *name) const
    {
        return qobject_cast<TKRDesignLabel *>(host.findComponent(QString::fromLatin1(name)));
    }
    // Direct children only, so elements on a nested band are not counted for the outer band.
    template <class T> QList<T *> onBand(QWidget *band) const
    {
        return band->findChildren<T *>(Qt::FindDirectChildrenOnly);
    }
    // Only bands directly under the report, in child order; the fixture starts with two.
    QList<TKRCustomBand *> bands() const
    {
        return host.report->findChildren<TKRCustomBand *>(Qt::FindDirectChildrenOnly);
    }
};

// --- settings ------------------------------------------------------------------------------------

TEST(ReportDesignerSettings, ValuesAtCreation)
{
    // The host is built, but the defaults checked are those of a separate designer that is not
    // attached to it. The host's own designer has undo on with 50 levels and auto-edit off, which
    // differ from the values below.
    ReportDesignerHost host;
    TKRepDesigner designer;
    EXPECT_EQ(designer.AddCursor(), Qt::ArrowCursor);
    EXPECT_FALSE(designer.AllowBlockEdit());
    EXPECT_FALSE(designer.AllowNewCalcFields());
    EXPECT_TRUE(designer.AllowSQLEdit());
    EXPECT_TRUE(designer.AutoEditAfterInsert());
    EXPECT_EQ(designer.BackupFileExtension(), QStringLiteral(".BAK"));
    EXPECT_EQ(designer.ReportFileExtension(), QStringLiteral(".KR3"));
    EXPECT_EQ(designer.BandNameFont().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(designer.BandNameColor(), 0xC0C0C0);
    EXPECT_EQ(designer.ComponentFrameColor(), 0x808080);
    EXPECT_EQ(designer.ComponentFrameStyle(), int(Qt::DotLine));
    EXPECT_FALSE(designer.SaveBackupFiles());
    EXPECT_FALSE(designer.SaveLoadPrinterSetup());
    EXPECT_FALSE(designer.ScriptEditByUser());
    EXPECT_TRUE(designer.ShowBandNames());
    EXPECT_FALSE(designer.ShowComponentFrames());
    EXPECT_TRUE(designer.ShowDatafieldListbox());
    EXPECT_FALSE(designer.ShowScriptIndicator());
    EXPECT_FALSE(designer.UndoEnabled());
    EXPECT_EQ(designer.UndoLevels(), 3);
    EXPECT_EQ(designer.GridSizeX(), 5);
    EXPECT_EQ(designer.KeyboardMoveY(), 5);
    EXPECT_EQ(designer.InsertMode(), 0);
    EXPECT_EQ(designer.Zoom(), 100);
    ASSERT_NE(designer.SQLSettings(), nullptr);
    // The published settings are reachable by name, as a stored window sets them.
    EXPECT_TRUE(designer.setProperty("ShowBandNames", false));
    EXPECT_FALSE(designer.ShowBandNames());
    // The stored list drops the whitespace-only name and the null name and keeps the rest in
    // order, as the assertion that follows shows.
    designer.setProperty("AvailableDatasetNames", QStringList{QStringLiteral("Orders"), QStringLiteral("  "),
                                                               QString(), QStringLiteral("Main.Klanten")});
    EXPECT_EQ(designer.AvailableDatasetNames(), (QStringList{QStringLiteral("Orders"), QStringLiteral("Main.Klanten")}));
}

TEST(ReportDesignerSettings, TheDialogsUserAndEditorSettingsAreCopiedIn)
{
    ReportDesignerHost host;
    TReportDesignerDialog dialog;
    using D = TReportDesignerDialog;
    // Flags not set here come out false on the designer, even where the designer's default is
    // true. SQL editing and the datafield listbox are examples.
    dialog.UserSettings = D::UserSettingsFlags(D::AllowNewCalcFields | D::AllowBlockEdit | D::AllowScriptEdit);
    dialog.EditorSettings = D::EditorSettingsFlags(D::UndoEnabled | D::SaveBackupFiles | D::DatafieldsSorted);
    dialog.FieldDisplayLabels = {QStringLiteral("NAAM=Naam klant")};
    // The null table name is dropped when copied in, leaving only "KLANTEN".
    dialog.AvailableTableNames = {QStringLiteral("KLANTEN"), QString()};
    dialog.DefaultOpenDir = QStringLiteral("/tmp/open");
    // The leading asterisk is dropped: "*.RAP" becomes the extension ".RAP".
    dialog.setDefaultFileExtension(QStringLiteral("*.RAP"));
    bool created = false;
    dialog.AfterReportComponentCreated = [&](QObject *) { created = true; };

    TKRepDesigner *d = host.designer;
    d->ApplyDialogSettings(dialog);
    EXPECT_FALSE(d->AllowSQLEdit());
    EXPECT_TRUE(d->AllowNewCalcFields());
    EXPECT_TRUE(d->AllowBlockEdit());
    EXPECT_TRUE(d->ScriptEditByUser());
    EXPECT_TRUE(d->UndoEnabled());
    EXPECT_TRUE(d->SaveBackupFiles());
    EXPECT_FALSE(d->AutoEditAfterInsert());
    EXPECT_FALSE(d->ShowDatafieldListbox());
    EXPECT_TRUE(d->DatafieldsSorted());
    EXPECT_FALSE(d->ShowScriptIndicator());
    EXPECT_EQ(d->FieldDisplayLabels(), dialog.FieldDisplayLabels);
    EXPECT_EQ(d->AvailableTableNames(), QStringList{QStringLiteral("KLANTEN")});
    EXPECT_EQ(d->DefaultOpenDir(), QStringLiteral("/tmp/open"));
    EXPECT_EQ(d->ReportFileExtension(), QStringLiteral(".RAP"));
    ASSERT_TRUE(d->AfterReportComponentCreated);
    // The designer's handler now reaches the dialog's lambda, so calling it sets `created`.
    d->AfterReportComponentCreated(nullptr);
    EXPECT_TRUE(created);
}

// --- insertion -----------------------------------------------------------------------------------

TEST_F(Designer, InsertModeSetsCursorsForwardingAndTheNormalButton)
{
    QToolButton normal(&host), labelTool(&host);
    normal.setCheckable(true);
    labelTool.setCheckable(true);
    // Buttons are bound by slot name. `ConnectSlots` then ties them to the designer, and
    // "NormalDesign" is checked again when insert mode returns to 0.
    d->SpeedButtons()->SetSlot(QStringLiteral("NormalDesign"), &normal);
    d->SpeedButtons()->SetSlot(QStringLiteral("NewLabel"), &labelTool);
    d->ConnectSlots();
    d->SetAddCursor(Qt::CrossCursor);
    QList<int> states;
    d->OnDesignStateChanged = [&](TKRepDesigner *, int code) { states.append(code); };

    // Setting the same mode twice raises the state event once, since the second call changes
    // nothing.
    d->SetInsertMode(3);
    d->SetInsertMode(3);
    EXPECT_EQ(states, QList<int>{3});
    EXPECT_TRUE(d->ForwardMouseEvents());
    EXPECT_TRUE(host.mover()->ForwardMouseEvents());
    EXPECT_TRUE(d->Catcher()->ForwardMouseEvents());
    // The add cursor is spread to the report, each band and each element, and the report, mover
    // and catcher all forward mouse events while inserting.
    EXPECT_EQ(host.report->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(detail->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(a->cursor().shape(), Qt::CrossCursor);

    // Mode 0 ends insertion: forwarding stops, cursors go back to the arrow and the normal button
    // is checked.
    d->SetInsertMode(0);
    EXPECT_EQ(states, (QList<int>{3, 0}));
    EXPECT_FALSE(d->ForwardMouseEvents());
    EXPECT_FALSE(host.mover()->ForwardMouseEvents());
    EXPECT_FALSE(d->Catcher()->ForwardMouseEvents());
    EXPECT_EQ(a->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(normal.isChecked());
}

TEST_F(Designer, ShiftOnTheLabelToolKeepsInsertingWithoutShiftTheSecondClickSelects)
{
    QToolButton labelTool(&host);
    labelTool.setCheckable(true);
    labelTool.show();
    d->SpeedButtons()->SetSlot(QStringLiteral("NewLabel"), &labelTool);
    d->ConnectSlots();
    QList<QObject *> created;
    d->AfterReportComponentCreated = [&](QObject *o) { created.append(o); };

    // A Shift-click on the label tool selects mode 3 and keeps it after each insertion. The
    // assertions show that mode 3 places labels.
    QTest::mouseClick(&labelTool, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(d->InsertMode(), 3);
    EXPECT_TRUE(d->KeepInsertMode());
    for (const QPoint &p : {QPoint(300, 20), QPoint(400, 60), QPoint(500, 100)})
        host.Click(detail, p);
    // Children come in creation order: A and B at indexes 0 and 1, then the three new labels at
    // indexes 2 to 4, each at its click point.
    const QList<TKRDesignLabel *> labels = onBand<TKRDesignLabel>(detail);
    ASSERT_EQ(labels.size(), 5);
    EXPECT_EQ(created.size(), 3);
    EXPECT_EQ(labels.at(2)->pos(), QPoint(300, 20));
    EXPECT_EQ(labels.at(4)->pos(), QPoint(500, 100));
    EXPECT_EQ(d->InsertMode(), 3);
    // Each new label is selected in turn.
    EXPECT_EQ(d->SelectionList(), QList<QWidget *>{labels.at(4)});

    d->SetInsertMode(0);
    // Without Shift the tool inserts once, and the mode falls back to 0 after the click at
    // (600,20).
    QTest::mouseClick(&labelTool, Qt::LeftButton);
    EXPECT_FALSE(d->KeepInsertMode());
    host.Click(detail, QPoint(600, 20));
    ASSERT_EQ(onBand<TKRDesignLabel>(detail).size(), 6);
    EXPECT_EQ(d->InsertMode(), 0);
    // The host clock moves on so that the click on A is not joined with the previous click. With
    // no insertion pending, it only selects A.
    host.now += 1000;
    host.Click(a, DesignerHost::Mid(a));
    EXPECT_EQ(onBand<TKRDesignLabel>(detail).size(), 6);
    EXPECT_EQ(d->SelectionList(), QList<QWidget *>{a});
}

TEST_F(Designer, AnElementClickedInInsertModeGetsTheNewElementBesideIt)
{
    // Clicking inside A in mode 7 puts the new shape on A's band, not on A. It lands at A's
    // position plus the click offset: (10,10)+(5,4) gives (15,14). The mode then returns to 0.
    d->SetInsertMode(7);
    host.Click(a, QPoint(5, 4));
    const QList<TKRDesignShape *> shapes = onBand<TKRDesignShape>(detail);
    ASSERT_EQ(shapes.size(), 1);
    EXPECT_EQ(shapes.first()->pos(), a->pos() + QPoint(5, 4));
    EXPECT_EQ(d->InsertMode(), 0);
}

TEST_F(Designer, ADataFieldChoosesItsDataset)
{
    const QByteArray before = host.Bytes();
    // No dataset: nothing, not even an undo step.
    d->SetInsertMode(4);
    host.Click(detail, QPoint(300, 20));
    EXPECT_TRUE(onBand<TKRDesignDBText>(detail).isEmpty());
    EXPECT_EQ(host.Bytes(), before);
    EXPECT_FALSE(d->CanUndo());
    EXPECT_EQ(d->InsertMode(), 0);

    auto addQuery = [&](const QString &name) {
        auto *q = new TQuery(d->Datamodule());
        q->setObjectName(name);
        // The query is added to the data module only if constructing it gave it no owner.
        if (!Component::from(q)->owner())
            d->Datamodule()->insertComponent(Component::from(q));
        return q;
    };
    TQuery *orders = addQuery(QStringLiteral("Orders"));
    int asked = 0;
    d->ChooseDataset = [&](const QList<TDataSet *> &sets, QWidget *) -> TDataSet * {
        ++asked;
        return sets.last();
    };
    // With a single dataset the field takes it without calling `ChooseDataset`.
    d->SetInsertMode(4);
    host.Click(detail, QPoint(300, 20));
    ASSERT_EQ(onBand<TKRDesignDBText>(detail).size(), 1);
    EXPECT_EQ(onBand<TKRDesignDBText>(detail).first()->property("DataSet").value<QObject *>(), orders);
    EXPECT_EQ(asked, 0);

    TQuery *customers = addQuery(QStringLiteral("Klanten"));
    // Now two datasets exist, so the chooser is asked once. Its answer, the last one, Klanten,
    // becomes the image's dataset.
    d->SetInsertMode(9);
    host.Click(detail, QPoint(400, 20));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(onBand<TKRDesignDBImage>(detail).size(), 1);
    EXPECT_EQ(onBand<TKRDesignDBImage>(detail).first()->property("DataSet").value<QObject *>(), customers);
}

TEST_F(Designer, AutoEditCancelledRemovesTheNewElementAndUndoLeavesTheReportAsBefore)
{
    d->SetAutoEditAfterInsert(true);
    QList<QObject *> edited;
    d->OnEditProperties = [&](TKRepDesigner *, QObject *element, bool &changed) {
        edited.append(element);
        changed = false;
    };
    const QByteArray before = host.Bytes();
    // Codes 3 and 2 insert a label and a band; the assertions show this. The handler reports no
    // change, so each new element is removed again, the bytes match `before`, and nothing stays
    // selected.
    for (int code : {3, 2}) {
        d->SetInsertMode(code);
        host.Click(detail, QPoint(300, 100));
        EXPECT_EQ(host.Bytes(), before) << code;
    }
    EXPECT_EQ(edited.size(), 2);
    EXPECT_EQ(onBand<TKRDesignLabel>(detail).size(), 2);
    EXPECT_EQ(bands().size(), 2);
    EXPECT_EQ(d->SelectionCount(), 0);
    // Undo afterwards cannot bring back a cancelled insertion: the bytes still match after two
    // undos.
    d->Undo();
    EXPECT_EQ(host.Bytes(), before);
    d->Undo();
    EXPECT_EQ(host.Bytes(), before);
}

TEST_F(Designer, ANewBandDoesNotTakeTheNameOfADeletedBandWhoseScriptRemains)
{
    TKRDesignBand *band1 = host.AddBand(QStringLiteral("BAND1"), 40);
    // The script has a section named after BAND1. After BAND1 is deleted that name stays taken, so
    // the next band inserted gets BAND2.
    host.report->SetScript({QStringLiteral("[BAND1.BeforePrint]"), QStringLiteral("Result := True;")});
    d->SelectElement(band1);
    host.Key(Qt::Key_Delete);
    ASSERT_EQ(bands().size(), 2);
    d->SetInsertMode(2);
    host.Click(detail, QPoint(300, 100));
    ASSERT_EQ(bands().size(), 3);
    EXPECT_EQ(bands().last()->objectName(), QStringLiteral("BAND2"));
}

// --- deletion ------------------------------------------------------------------------------------

TEST_F(Designer, DeletingOneBandAsksClearsParentBandAndTakesItsElements)
{
    // A child band hung off the detail band, to check that deleting its parent unlinks it.
    auto *child = new TKRDesignChildBand(&host, host.report);
    child->setObjectName(QStringLiteral("Vervolg"));
    child->SetParentBand(detail);
    child->show();
    host.report->ArrangeBands();
    QPointer<TKRDesignLabel> gone(a);
    QPointer<TKRDesignBand> band(detail);

    // Clicking empty band space, right of and below both labels, selects the band itself.
    host.Click(detail, QPoint(400, 130));
    ASSERT_EQ(d->SelectionList(), QList<QWidget *>{detail});
    // The first Delete is answered No. The prompt text is checked, and the band, its labels and
    // the child's link all stay.
    host.prompt.answers = {UserPrompt::Answer::No};
    host.Key(Qt::Key_Delete);
    ASSERT_EQ(host.prompt.shown.size(), 1);
    EXPECT_EQ(host.prompt.shown.first().text,
              QStringLiteral("Verijder de geselecteerde band en al zijn elementen erop ?"));
    EXPECT_TRUE(band);
    EXPECT_EQ(child->ParentBand(), detail);

    // With no answer queued, the second Delete goes ahead. The band and its label A are destroyed,
    // and the child band loses its parent instead of pointing at a deleted band.
    host.Key(Qt::Key_Delete);
    EXPECT_FALSE(band);
    EXPECT_FALSE(gone);
    EXPECT_EQ(child->ParentBand(), nullptr);
    EXPECT_EQ(d->SelectionCount(), 0);
    // The report is still sound: it saves and can be edited on.
    EXPECT_FALSE(host.Bytes().isEmpty());
    d->SelectElement(title);
    EXPECT_EQ(d->SelectionCount(), 1);
}

TEST_F(Designer, SeveralBandsAskTheirOwnQuestionBlockedAndRefusedStay)
{
    TKRDesignBand *extra = host.AddBand(QStringLiteral("Extra"), 40);
    // A blocked band selected alone is skipped silently. There is no question because nothing
    // could be deleted.
    settings->SetFlag(title, TElementSettings::BlockDelete, true);
    // One band that may not go: not even a question.
    d->SelectElement(title);
    host.Key(Qt::Key_Delete);
    EXPECT_TRUE(host.prompt.shown.isEmpty());
    EXPECT_EQ(bands().size(), 3);

    d->ClearSelection();
    // With the blocked title band and Extra selected, one question covers both. Extra is removed
    // and the blocked title stays.
    d->MultiSelect({title, extra});
    host.Key(Qt::Key_Delete);
    ASSERT_EQ(host.prompt.shown.size(), 1);
    EXPECT_EQ(host.prompt.shown.first().text, QStringLiteral("Verwijder alle geselecteerde banden ?"));
    EXPECT_EQ(bands(), (QList<TKRCustomBand *>{title, detail}));

    // A handler instead of the question: asked per element, may refuse.
    QList<QObject *> asked;
    // With `OnDeleteElement` set, each selected element is offered to the handler instead of a
    // prompt. B is refused and stays, A goes, and the prompt count stays at 1.
    d->OnDeleteElement = [&](TKRepDesigner *, QObject *element, bool &allow) {
        asked.append(element);
        allow = element != b;
    };
    d->ClearSelection();
    d->MultiSelect({a, b});
    host.Key(Qt::Key_Delete);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(onBand<TKRDesignLabel>(detail), QList<TKRDesignLabel *>{b});
    EXPECT_EQ(host.prompt.shown.size(), 1);
}

// --- clipboard -----------------------------------------------------------------------------------

TEST_F(Designer, ABandCopiedAndPastedWithNothingSelectedComesBackNewWithItsElements)
{
    // The band is selected by clicking empty space. Ctrl+C puts its text form, beginning "object
    // ", on the clipboard.
    host.Click(detail, QPoint(400, 130));
    host.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("object ")));
    d->ClearSelection();
    // With nothing selected the pasted band is added as a new last band. It and both of its labels
    // get new, non-empty names that clash with nothing, and the pasted band alone is selected.
    d->PasteFromClipboard();
    const QList<TKRCustomBand *> all = bands();
    ASSERT_EQ(all.size(), 3);
    TKRCustomBand *copy = all.last();
    EXPECT_NE(copy->objectName(), detail->objectName());
    EXPECT_FALSE(copy->objectName().isEmpty());
    const QList<TKRDesignLabel *> labels = onBand<TKRDesignLabel>(copy);
    ASSERT_EQ(labels.size(), 2);
    for (TKRDesignLabel *l : labels) {
        EXPECT_FALSE(l->objectName().isEmpty());
        EXPECT_NE(l->objectName(), QStringLiteral("A"));
        EXPECT_NE(l->objectName(), QStringLiteral("B"));
    }
    EXPECT_EQ(onBand<TKRDesignLabel>(detail).size(), 2);
    EXPECT_EQ(d->SelectionList(), QList<QWidget *>{copy});
}

TEST_F(Designer, ABandAndItsChildBandPasteAsAPairThatHangsTogether)
{
    auto *child = new TKRDesignChildBand(&host, host.report);
    child->setObjectName(QStringLiteral("Vervolg"));
    child->SetParentBand(detail);
    child->show();
    host.report->ArrangeBands();
    // The band and its child are copied together. On paste, the new child hangs from the new band,
    // which holds copies of A and B, while the original child stays on the detail band.
    d->MultiSelect({detail, child});
    ASSERT_EQ(d->SelectionCount(), 2);
    host.Key(Qt::Key_C, Qt::ControlModifier);
    d->ClearSelection();
    d->PasteFromClipboard();
    const QList<TKRDesignChildBand *> children = host.report->findChildren<TKRDesignChildBand *>();
    ASSERT_EQ(children.size(), 2);
    TKRDesignChildBand *copy = children.last();
    ASSERT_NE(copy, child);
    ASSERT_NE(copy->ParentBand(), nullptr);
    EXPECT_NE(copy->ParentBand(), detail);
    EXPECT_EQ(onBand<TKRDesignLabel>(copy->ParentBand()).size(), 2);
    EXPECT_EQ(child->ParentBand(), detail);
}

TEST_F(Designer, PlainTextPastesAsALabelAtTheBandsTopLeftTwoLinesAsAMemo)
{
    QList<QObject *> created;
    d->AfterReportComponentCreated = [&](QObject *o) { created.append(o); };
    // Plain text becomes a label with that caption. It goes at (0,0) of the band holding the
    // clicked element, not at the element's position. `AfterReportComponentCreated` is raised for
    // it.
    QGuiApplication::clipboard()->setText(QStringLiteral("Totaal"));
    click(b);
    host.Key(Qt::Key_V, Qt::ControlModifier);
    const QList<TKRDesignLabel *> labels = onBand<TKRDesignLabel>(detail);
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels.last()->Caption(), QStringLiteral("Totaal"));
    EXPECT_EQ(labels.last()->pos(), QPoint(0, 0));
    EXPECT_TRUE(d->Modified());
    EXPECT_EQ(created, QList<QObject *>{labels.last()});

    // A CRLF inside the text makes a memo instead. Its lines are split at the line break, and it
    // is selected after the paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("Regel een\r\nRegel twee"));
    click(a);
    host.Key(Qt::Key_V, Qt::ControlModifier);
    const QList<TKRDesignMemo *> memos = onBand<TKRDesignMemo>(detail);
    ASSERT_EQ(memos.size(), 1);
    EXPECT_EQ(memos.first()->Lines(), (QStringList{QStringLiteral("Regel een"), QStringLiteral("Regel twee")}));
    EXPECT_EQ(memos.first()->pos(), QPoint(0, 0));
    EXPECT_EQ(d->SelectionList(), QList<QWidget *>{memos.first()});
}

TEST_F(Designer, RefusedOrBrokenComponentTextInsertsNothingAndSaysSo)
{
    const QByteArray before = host.Bytes();
    // A form, a non-report component and an unfinished block are each refused. The report bytes
    // stay the same, one message is shown, and the selection is cleared.
    for (const char *text : {"object F: TForm\r\nend\r\n", "object S: TStringField\r\nend\r\n", "object garbage"}) {
        host.prompt.shown.clear();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
        click(a);
        host.Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(host.Bytes(), before) << text;
        EXPECT_EQ(host.prompt.shown.size(), 1) << text;
        EXPECT_EQ(d->SelectionCount(), 0) << text;
    }
    // Garbage after a good block: the block read before the fault stays.
    host.prompt.shown.clear();
    // A good block followed by garbage: the label read before the fault is kept and one message is
    // shown. A single undo removes the whole paste.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("object Extra: TKRDesignLabel\r\n  Caption = 'Extra'\r\nend\r\nobject ?? garbage"));
    click(a);
    host.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(host.prompt.shown.size(), 1);
    ASSERT_EQ(onBand<TKRDesignLabel>(detail).size(), 3);
    EXPECT_EQ(onBand<TKRDesignLabel>(detail).last()->Caption(), QStringLiteral("Extra"));
    EXPECT_TRUE(d->Undo());
    EXPECT_EQ(host.Bytes(), before);
}

TEST_F(Designer, CopiedElementsPasteIntoASecondDesignerInAnotherWindow)
{
    d->MultiSelect({a, b});
    host.Key(Qt::Key_C, Qt::ControlModifier);
    // A second, independent host receives the paste. The elements keep their names and geometry
    // there because that report has no A or B yet, and both pasted elements are selected.
    ReportDesignerHost other;
    TKRDesignBand *band = other.AddBand(QStringLiteral("Detail"), 100);
    other.Click(band, QPoint(400, 80));
    other.Key(Qt::Key_V, Qt::ControlModifier);
    const QList<TKRDesignLabel *> labels = band->findChildren<TKRDesignLabel *>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels.first()->objectName(), QStringLiteral("A"));
    EXPECT_EQ(labels.first()->geometry(), a->geometry());
    EXPECT_EQ(other.designer->SelectionCount(), 2);
    // The first window is untouched.
    EXPECT_EQ(onBand<TKRDesignLabel>(detail).size(), 2);
}

TEST_F(Designer, ACopyRefusedByTheHandlerIsNotCutEither)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("eerder"));
    // A refused copy is also a refused cut. The clipboard keeps its earlier text and A stays on
    // the band.
    d->OnBeforeCopyToClipboard = [](const QList<QWidget *> &, bool &allow) { allow = false; };
    click(a);
    host.Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("eerder"));
    EXPECT_EQ(onBand<TKRDesignLabel>(detail).size(), 2);
}

TEST_F(Designer, ThePasteSlotFollowsTheClipboard)
{
    // The Paste action's enabled state follows clipboard changes as they happen, including text
    // placed there from outside the designer.
    QAction paste;
    d->MenuItems()->SetSlot(QStringLiteral("Paste"), &paste);
    QGuiApplication::clipboard()->clear();
    d->ConnectSlots();
    EXPECT_FALSE(paste.isEnabled());
    click(a);
    host.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(paste.isEnabled());
    paste.trigger();
    EXPECT_EQ(onBand<TKRDesignLabel>(detail).size(), 3);
    // Copied elsewhere: the slot follows too.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(paste.isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("van buiten"));
    EXPECT_TRUE(paste.isEnabled());
}

TEST_F(Designer, ShortcutsBelongToTheDesignSurfaceOnly)
{
    // Delete and Ctrl+V typed into a line edit stay with that edit. The designer's selection and
    // the band are untouched.
    QLineEdit edit(&host);
    edit.setText(QStringLiteral("tekst"));
    edit.show();
    click(a);
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(onBand<TKRDesignLabel>(detail).size(), 2);
    EXPECT_EQ(d->SelectionList(), QList<QWidget *>{a});
}

// --- undo ----------------------------------------------------------------------------------------

TEST_F(Designer, ThreeUndoLevelsFourCommandsFourUndos)
{
    // With three levels, only the three most recent of the four font changes can be undone. Undo
    // goes back to states[1], never to states[0], and the fourth undo fails.
    d->SetUndoLevels(3);
    click(a);
    QList<QByteArray> states{host.Bytes()};
    for (int size : {9, 10, 11, 12}) {
        d->SetFontSize(size);
        states.append(host.Bytes());
    }
    EXPECT_TRUE(d->Undo());
    EXPECT_EQ(host.Bytes(), states[3]);
    EXPECT_TRUE(d->Undo());
    EXPECT_EQ(host.Bytes(), states[2]);
    EXPECT_TRUE(d->Undo());
    EXPECT_EQ(host.Bytes(), states[1]);
    EXPECT_FALSE(d->Undo());
    EXPECT_EQ(host.Bytes(), states[1]);
}

TEST_F(Designer, UndoAndRedoOnlyWhileEditingAndUndoAreOn)
{
    click(a);
    d->SetFontSize(20);
    const QByteArray after = host.Bytes();
    // With undo switched off, `Undo` refuses even though a step was recorded earlier.
    d->SetUndoEnabled(false);
    EXPECT_FALSE(d->Undo());
    EXPECT_EQ(host.Bytes(), after);
    d->SetUndoEnabled(true);
    // With editing off, both Ctrl+Z and a direct `Undo` are ignored.
    d->SetEditingEnabled(false);
    host.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(d->Undo());
    EXPECT_EQ(host.Bytes(), after);
    d->SetEditingEnabled(true);
    click(a);
    host.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(host.Bytes(), after);
    // Undo and redo make the elements anew: they are found again by name.
    click(label("B"));
    host.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(host.Bytes(), after);
    click(label("B"));
    host.Key(Qt::Key_Z, Qt::ControlModifier);
    click(label("B"));
    host.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(host.Bytes(), after);
}

TEST_F(Designer, ACancelledPropertyDialogLeavesNoUndoStep)
{
    int calls = 0;
    d->OnEditProperties = [&](TKRepDesigner *, QObject *, bool &changed) {
        ++calls;
        changed = false;
    };
    click(a);
    // A cancelled dialog returns false, records no undo step and leaves the report unmodified.
    EXPECT_FALSE(d->EditSelectedProperties());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(d->CanUndo());
    EXPECT_FALSE(d->Modified());
    // An edit-blocked element is not edited at all.
    settings->SetFlag(a, TElementSettings::BlockEdit, true);
    EXPECT_FALSE(d->EditProperties(a));
    EXPECT_EQ(calls, 1);
}

TEST_F(Designer, DoubleClickAndEnterOpenTheDialogAChangeIsMarkedAndSelected)
{
    QList<QObject *> edited;
    d->OnEditProperties = [&](TKRepDesigner *, QObject *element, bool &changed) {
        edited.append(element);
        if (auto *l = qobject_cast<TKRDesignLabel *>(element)) {
            l->SetCaption(QStringLiteral("Nieuw"));
            changed = true;
        }
    };
    bool raised = false;
    d->OnControlDoubleClicked = [&](QWidget *) { raised = true; };
    click(a);
    // Return opens the dialog for the selected element. The handler's change marks the report
    // modified and records an undo step.
    host.Key(Qt::Key_Return);
    ASSERT_EQ(edited, QList<QObject *>{a});
    EXPECT_EQ(a->Caption(), QStringLiteral("Nieuw"));
    EXPECT_TRUE(d->Modified());
    EXPECT_TRUE(d->CanUndo());
    // The editor's own double-click event is not raised: the dialog takes its place.
    EXPECT_FALSE(raised);

    // Return on an edit-blocked element does not reach the handler.
    settings->SetFlag(b, TElementSettings::BlockEdit, true);
    click(b);
    host.Key(Qt::Key_Return);
    EXPECT_EQ(edited.size(), 1);

    // A double click on the empty report edits the report.
    host.now += 1000;
    // A double click on empty report space opens the report's own properties. The clock was moved
    // on first so that earlier clicks do not count toward this double click.
    QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, {}, host.report->mapTo(&host, QPoint(3, 3)));
    EXPECT_TRUE(edited.contains(host.report));
}

TEST_F(Designer, AChangedDialogAfterInsertionSelectsTheNewElement)
{
    d->SetAutoEditAfterInsert(true);
    d->OnEditProperties = [](TKRepDesigner *, QObject *, bool &changed) { changed = true; };
    // Mode 10 inserts a memo. With auto-edit on and a changed dialog, the memo is selected,
    // insertion and edit together make one undo step, and the mode returns to 0.
    d->SetInsertMode(10);
    host.Click(detail, QPoint(300, 60));
    const QList<TKRDesignMemo *> memos = onBand<TKRDesignMemo>(detail);
    ASSERT_EQ(memos.size(), 1);
    EXPECT_EQ(d->SelectionList(), QList<QWidget *>{memos.first()});
    EXPECT_EQ(d->UndoStack().UndoCount(), 1);
    EXPECT_EQ(d->InsertMode(), 0);
}

TEST_F(Designer, SeveralSelectedGoToTheDialogForSeveral)
{
    QList<QWidget *> given;
    // Several selected elements go to `EditSeveralProperties` in selection order, and the
    // single-element handler is not used. A single undo reverts the changes to all of them.
    d->EditSeveralProperties = [&](TKRepDesigner *, const QList<QWidget *> &elements) {
        given = elements;
        for (QWidget *w : elements)
            qobject_cast<TKRDesignLabel *>(w)->SetCaption(QStringLiteral("Samen"));
        return true;
    };
    bool single = false;
    d->OnEditProperties = [&](TKRepDesigner *, QObject *, bool &) { single = true; };
    d->MultiSelect({a, b});
    const QByteArray before = host.Bytes();
    EXPECT_TRUE(d->EditProperties(a));
    EXPECT_FALSE(single);
    EXPECT_EQ(given, (QList<QWidget *>{a, b}));
    EXPECT_TRUE(d->Modified());
    EXPECT_TRUE(d->Undo());
    EXPECT_EQ(host.Bytes(), before);
}

TEST_F(Designer, AfterNewAndAfterOpenUndoDoesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Test.KR3"));
    ASSERT_TRUE(d->SaveReport(file));
    click(a);
    d->SetFontSize(20);
    ASSERT_TRUE(d->CanUndo());
    // Opening a file clears the undo history and the modified flag, so `Undo` then changes
    // nothing.
    ASSERT_TRUE(d->OpenReport(file));
    EXPECT_FALSE(d->Modified());
    const QByteArray opened = host.Bytes();
    EXPECT_FALSE(d->Undo());
    EXPECT_EQ(host.Bytes(), opened);

    d->SetFontSize(22);
    ASSERT_TRUE(d->CanUndo());
    // A new report removes all bands, resets the group counter to 0 and likewise leaves nothing to
    // undo.
    ASSERT_TRUE(d->NewReport());
    EXPECT_TRUE(host.report->findChildren<TKRCustomBand *>().isEmpty());
    EXPECT_EQ(d->GroupCounter(), 0);
    EXPECT_FALSE(d->Modified());
    const QByteArray empty = host.Bytes();
    EXPECT_FALSE(d->Undo());
    EXPECT_EQ(host.Bytes(), empty);
}

TEST_F(Designer, NewReportCanBeDeclinedByTheHandler)
{
    // When the handler sets `startNew` to false, `NewReport` returns false and both bands stay.
    d->OnNewReport = [](QWidget *, QObject *, int, bool &startNew) { startNew = false; };
    EXPECT_FALSE(d->NewReport());
    EXPECT_EQ(bands().size(), 2);
}

TEST_F(Designer, GroupNumbersContinueAfterLoadingAndAfterUndo)
{
    TKRDesignLabel *c = host.AddLabel(detail, QStringLiteral("C"), {200, 70, 30, 16});
    TKRDesignLabel *e = host.AddLabel(detail, QStringLiteral("E"), {300, 70, 30, 16});
    d->MultiSelect({a, b});
    // Grouping A and B gives group 1, which is saved with the report.
    d->ExecuteElementMenuCode(emGroup, a);
    ASSERT_EQ(settings->GroupID(a), 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Groepen.KR3"));
    ASSERT_TRUE(d->SaveReport(file));
    ASSERT_TRUE(d->OpenReport(file));
    // Reopening sets the counter from the groups in the file, so the next group gets 2 rather than
    // reusing 1.
    EXPECT_EQ(d->GroupCounter(), 1);

    auto *c2 = qobject_cast<TKRDesignLabel *>(host.findComponent(QStringLiteral("C")));
    auto *e2 = qobject_cast<TKRDesignLabel *>(host.findComponent(QStringLiteral("E")));
    ASSERT_TRUE(c2 && e2);
    // The earlier C and E no longer live on the report after the reopen; only the looked-up copies
    // are used.
    Q_UNUSED(c);
    Q_UNUSED(e);
    d->MultiSelect({c2, e2});
    d->ExecuteElementMenuCode(emGroup, c2);
    EXPECT_EQ(settings->GroupID(c2), 2);
    auto *a2 = qobject_cast<TKRDesignLabel *>(host.findComponent(QStringLiteral("A")));
    EXPECT_EQ(settings->GroupID(a2), 1);

    // Undo the second group, group again: the number continues, group 1 stays apart.
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(d->GroupCounter(), 1);
    c2 = qobject_cast<TKRDesignLabel *>(host.findComponent(QStringLiteral("C")));
    e2 = qobject_cast<TKRDesignLabel *>(host.findComponent(QStringLiteral("E")));
    d->MultiSelect({c2, e2});
    d->ExecuteElementMenuCode(emGroup, c2);
    EXPECT_EQ(settings->GroupID(c2), 2);
    a2 = qobject_cast<TKRDesignLabel *>(host.findComponent(QStringLiteral("A")));
    d->ClearSelection();
    d->SelectElement(a2);
    EXPECT_EQ(d->SelectionCount(), 2);
}

// --- loading ------------------------------------------------------------------------------------

TEST_F(Designer, LoadingKeepsThePrinterSettingsUnlessAskedAndRefusesOlderFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Printer.KR3"));
    // Copies is 3 in the file but set to 1 before opening. By default the opened report keeps the
    // current printer settings; only with `SaveLoadPrinterSetup` on is the saved value of 3 taken.
    host.report->PrinterSettings()->SetCopies(3);
    ASSERT_TRUE(d->SaveReport(file));
    host.report->PrinterSettings()->SetCopies(1);
    ASSERT_TRUE(d->OpenReport(file));
    EXPECT_EQ(host.report->PrinterSettings()->Copies(), 1);
    d->SetSaveLoadPrinterSetup(true);
    ASSERT_TRUE(d->OpenReport(file));
    EXPECT_EQ(host.report->PrinterSettings()->Copies(), 3);

    const QString older = dir.filePath(QStringLiteral("Oud.KR3"));
    QFile out(older);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A file holding only these six bytes is refused. An error prompt shows `OlderVersionMessage`
    // and the report bytes stay unchanged.
    out.write(QByteArray("\x06\x04TPF0", 6));
    out.close();
    const QByteArray before = host.Bytes();
    host.prompt.shown.clear();
    EXPECT_FALSE(d->OpenReport(older));
    ASSERT_EQ(host.prompt.shown.size(), 1);
    EXPECT_EQ(host.prompt.shown.first().text, TKRepDesigner::OlderVersionMessage);
    EXPECT_EQ(host.prompt.shown.first().icon, UserPrompt::Icon::Error);
    EXPECT_EQ(host.Bytes(), before);
}

TEST_F(Designer, ConfirmDiscardAsksOnlyForAChangedReport)
{
    // An unmodified report is discarded without a question. Once modified, No refuses the discard
    // and Yes allows it.
    EXPECT_TRUE(d->ConfirmDiscard());
    EXPECT_TRUE(host.prompt.shown.isEmpty());
    d->MarkModified(true);
    host.prompt.answers = {UserPrompt::Answer::No, UserPrompt::Answer::Yes};
    EXPECT_FALSE(d->ConfirmDiscard());
    EXPECT_TRUE(d->ConfirmDiscard());
    ASSERT_EQ(host.prompt.shown.size(), 2);
    EXPECT_EQ(host.prompt.shown.first().text, QStringLiteral("U heeft het rapport nog niet bewaard ! Doorgaan ?"));
}

// --- context menu --------------------------------------------------------------------------------

TEST_F(Designer, TheMenuOnAGroupOffersUngroupAndUngroupRemovesOnlyTheClicked)
{
    // A and B share group 2, so clicking A selects both.
    settings->SetGroupID(a, 2);
    settings->SetGroupID(b, 2);
    click(a);
    ASSERT_EQ(d->SelectionCount(), 2);
    host.menuAnswers = {emUngroup};
    // A right-click on a grouped element offers both ungroup entries. Choosing `emUngroup` takes
    // out only A: its group becomes 0, B keeps group 2, and only B stays selected.
    host.Click(a, DesignerHost::Mid(a), {}, Qt::RightButton);
    ASSERT_EQ(host.menusShown.size(), 1);
    const QList<ElementMenuEntry> entries = host.menusShown.first();
    QList<int> codes;
    for (const ElementMenuEntry &e : entries)
        codes.append(e.code);
    EXPECT_TRUE(codes.contains(emUngroup));
    EXPECT_TRUE(codes.contains(emUngroupAll));
    EXPECT_EQ(settings->GroupID(a), 0);
    EXPECT_EQ(settings->GroupID(b), 2);
    EXPECT_EQ(d->SelectionList(), QList<QWidget *>{b});
    EXPECT_TRUE(d->Modified());
}

TEST_F(Designer, TheMenuWithNothingSelected)
{
    int edited = 0;
    d->OnEditProperties = [&](TKRepDesigner *, QObject *element, bool &) {
        if (element == host.report)
            ++edited;
    };
    // Without scripts: no menu, the report's properties at once.
    d->SetScriptsEnabled(true);
    d->SetScriptEditByUser(false);
    host.Click(host.report, QPoint(5, 5), {}, Qt::RightButton);
    EXPECT_TRUE(host.menusShown.isEmpty());
    EXPECT_EQ(edited, 1);
    // With scripts: Properties and Scripts.
    d->SetScriptEditByUser(true);
    QWidget *scriptFor = nullptr;
    d->EditElementScript = [&](TKRepDesigner *, QWidget *element) {
        scriptFor = element;
        return false;
    };
    // With script editing on, the menu has 3 entries. Choosing Scripts calls `EditElementScript`
    // for the report, and its false return leaves no undo step.
    host.menuAnswers = {emScripts};
    host.Click(host.report, QPoint(5, 5), {}, Qt::RightButton);
    ASSERT_EQ(host.menusShown.size(), 1);
    EXPECT_EQ(host.menusShown.first().size(), 3);
    EXPECT_EQ(scriptFor, host.report);
    EXPECT_FALSE(d->CanUndo());
}

TEST_F(Designer, TheMenuTogglesEnablingAndRefusesADisabledEntry)
{
    click(a);
    // With A alone selected, choosing `emEnabled` turns A's Enabled property off.
    host.menuAnswers = {emEnabled};
    host.Click(a, DesignerHost::Mid(a), {}, Qt::RightButton);
    EXPECT_FALSE(a->property("Enabled").toBool());
    d->MultiSelect({a, b});
    // With several selected the entry is checked and disabled: choosing it anyway does nothing.
    host.menuAnswers = {emEnabled};
    // With two elements selected, the `emEnabled` entry is disabled. The queued answer is ignored
    // and neither element changes.
    d->ShowElementMenu(a, 2, 2);
    EXPECT_FALSE(a->property("Enabled").toBool());
    EXPECT_TRUE(b->property("Enabled").toBool());
}

// --- zoom and band display ----------------------------------------------------------------------

TEST_F(Designer, ZoomSteps)
{
    // Each step's expected zoom after the action. Zooming out from 25 halves it to 12 with integer
    // division. Values below the lower bound, 6 and 10, are ignored and the zoom stays. Zooming in
    // stops at 300. Setting 500 gives 300 rather than being ignored.
    struct Step { const char *what; std::function<void()> action; int zoom; };
    const QList<Step> steps = {
        {"set 25", [&] { d->SetZoom(25); }, 25},
        {"out from 25", [&] { d->ZoomOut(); }, 12},
        {"out from 12 gives 6, ignored", [&] { d->ZoomOut(); }, 12},
        {"set 10 ignored", [&] { d->SetZoom(10); }, 12},
        {"set 200", [&] { d->SetZoom(200); }, 200},
        {"in from 200", [&] { d->ZoomIn(); }, 300},
        {"in from 300", [&] { d->ZoomIn(); }, 300},
        {"standard", [&] { d->Zoom100(); }, 100},
        {"set 500", [&] { d->SetZoom(500); }, 300},
    };
    click(a);
    for (const Step &s : steps) {
        s.action();
        EXPECT_EQ(d->Zoom(), s.zoom) << s.what;
        EXPECT_EQ(host.report->Zoom(), s.zoom) << s.what;
        // The frame follows the element.
        EXPECT_EQ(host.mover()->geometry(), a->geometry().adjusted(-2, -2, 3, 3)) << s.what;
    }
    TKRepDesigner lone;
    // A designer with no report reports the standard zoom.
    EXPECT_EQ(lone.Zoom(), 100);
}

TEST_F(Designer, BandDisplayCommands)
{
    EXPECT_EQ(host.report->DesignOwner(), d);
    EXPECT_TRUE(d->ShowBandNames());
    d->SetShowBandNames(false);
    // The report reads band-name display settings from its design owner, so changes on the
    // designer reach it directly.
    EXPECT_FALSE(host.report->DesignOwner()->ShowBandNames());
    QFont font(QStringLiteral("Courier New"));
    d->SetBandNameFont(font);
    EXPECT_EQ(host.report->DesignOwner()->BandNameFont().family(), QStringLiteral("Courier New"));

    QAction hide;
    hide.setCheckable(true);
    d->MenuItems()->SetSlot(QStringLiteral("HideBands"), &hide);
    // Rotation counts up with each call. Hiding checks the bound "HideBands" action. Restoring
    // resets the count to 0, clears hiding, unchecks the action and keeps the title band above the
    // detail band.
    d->RotateBands();
    d->RotateBands();
    EXPECT_EQ(host.report->Run().rotateBands, 2);
    d->HideBands();
    EXPECT_TRUE(host.report->Run().hideBands);
    EXPECT_TRUE(hide.isChecked());
    d->RestoreBands();
    EXPECT_EQ(host.report->Run().rotateBands, 0);
    EXPECT_FALSE(host.report->Run().hideBands);
    EXPECT_FALSE(hide.isChecked());
    EXPECT_EQ(title->y() < detail->y(), true);
}

TEST_F(Designer, SelectPrinterGoesThroughThePrintSetupHook)
{
    // With no hook installed, `SelectPrinter` returns false.
    SetPrintSetupHook(nullptr);
    EXPECT_FALSE(d->SelectPrinter());
    int asked = 0;
    // The hook edits the printer it is given. The copies and orientation it sets are copied into
    // the report's printer settings and page.
    SetPrintSetupHook([&](QPrinter &device, int, int, QWidget *) -> std::optional<TKRPrintSetupChoice> {
        ++asked;
        device.setCopyCount(4);
        device.setPageOrientation(QPageLayout::Landscape);
        return TKRPrintSetupChoice{};
    });
    EXPECT_TRUE(d->SelectPrinter());
    // The hook is cleared before the checks, so later tests start with none.
    SetPrintSetupHook(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(host.report->PrinterSettings()->Copies(), 4);
    EXPECT_EQ(host.report->Page()->Orientation(), TPrinterOrientation::poLandscape);
}

TEST_F(Designer, FontAndAlignmentButtonsToggleOnTheirOwn)
{
    QToolButton bold(&host), centre(&host), left(&host);
    for (QToolButton *button : {&bold, &centre, &left}) {
        button->setCheckable(true);
        button->show();
    }
    d->SpeedButtons()->SetSlot(QStringLiteral("FontBold"), &bold);
    d->SpeedButtons()->SetSlot(QStringLiteral("TextCenter"), &centre);
    d->SpeedButtons()->SetSlot(QStringLiteral("TextLeftAlign"), &left);
    // The second `ConnectSlots` adds no further connection. One click on Bold therefore gives one
    // change and one undo step, and a second click turns bold off again.
    d->ConnectSlots();
    d->ConnectSlots();
    click(a);
    QTest::mouseClick(&bold, Qt::LeftButton);
    EXPECT_TRUE(a->Font()->Style().testFlag(TKREnums::fsBold));
    // Connected once although connected twice: one step to undo.
    EXPECT_EQ(d->UndoStack().UndoCount(), 1);
    QTest::mouseClick(&bold, Qt::LeftButton);
    EXPECT_FALSE(a->Font()->Style().testFlag(TKREnums::fsBold));
    // Centre sets alignment 2 and unchecks the left-align button, so the alignment buttons act as
    // one exclusive choice.
    QTest::mouseClick(&centre, Qt::LeftButton);
    EXPECT_EQ(a->property("Alignment").toInt(), 2);
    EXPECT_TRUE(centre.isChecked());
    EXPECT_FALSE(left.isChecked());
}

TEST_F(Designer, TheFontBoxesChangeTheSelection)
{
    QComboBox names(&host), sizes(&host);
    sizes.setEditable(true);
    sizes.addItems({QStringLiteral("8"), QStringLiteral("14")});
    d->FontComboBox = &names;
    d->FontSizeComboBox = &sizes;
    // `ConnectSlots` fills the font-name box, as the count check after it shows.
    d->ConnectSlots();
    EXPECT_GT(names.count(), 0);
    click(a);
    emit sizes.textActivated(QStringLiteral("14"));
    EXPECT_EQ(a->Font()->Size(), 14);
    // Text that is not a number is ignored: the size stays 14 and no undo step is recorded. The
    // two steps counted are the size change and the name change.
    emit sizes.textActivated(QStringLiteral("veertien"));
    EXPECT_EQ(a->Font()->Size(), 14);
    emit names.textActivated(QStringLiteral("Courier New"));
    EXPECT_EQ(a->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(d->UndoStack().UndoCount(), 2);
}

TEST_F(Designer, CtrlInsertCopiesAndShiftInsertPastes)
{
    QGuiApplication::clipboard()->clear();
    click(a);
    // Ctrl+Insert copies like Ctrl+C, giving the text form of label A. Shift+Insert pastes like
    // Ctrl+V, adding a third label.
    host.Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("object A: TKRDesignLabel")));
    host.Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(onBand<TKRDesignLabel>(detail).size(), 3);
}

TEST_F(Designer, NothingIsDestroyedWhileTheReportRuns)
{
    click(a);
    d->SetFontSize(20);
    const QByteArray before = host.Bytes();
    // While the report runs, Delete, Cut, `Undo` and `NewReport` all leave the report alone. After
    // cleanup the bytes are unchanged and the earlier font change can still be undone.
    ASSERT_TRUE(host.report->RunSetup());
    host.Key(Qt::Key_Delete);
    host.Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(d->Undo());
    EXPECT_FALSE(d->NewReport());
    host.report->RunCleanup();
    EXPECT_EQ(host.Bytes(), before);
    EXPECT_TRUE(d->Undo());
}

TEST_F(Designer, SelectionAndMovesAreShownThroughOnShowInfoAndTheCommandStates)
{
    QList<QPair<QObject *, QString>> shown;
    // `OnShowInfo` gets the element and its info text, "Label A" for label A.
    d->OnShowInfo = [&](QObject *element, QString &text) { shown.append({element, text}); };
    QAction cut, align;
    d->MenuItems()->SetSlot(QStringLiteral("Cut"), &cut);
    d->MenuItems()->SetSlot(QStringLiteral("AlignLeft"), &align);
    d->ConnectSlots();
    // Cut is enabled only while something is selected. Align needs at least two selected elements,
    // so it turns on only after Shift-clicking B.
    EXPECT_FALSE(cut.isEnabled());
    click(a);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().first, a);
    EXPECT_EQ(shown.last().second, QStringLiteral("Label A"));
    EXPECT_TRUE(cut.isEnabled());
    EXPECT_FALSE(align.isEnabled());
    host.Click(b, DesignerHost::Mid(b), Qt::ShiftModifier);
    EXPECT_TRUE(align.isEnabled());
    shown.clear();
    // An arrow-key move also reports through `OnShowInfo`.
    host.Key(Qt::Key_Down);
    ASSERT_FALSE(shown.isEmpty());
    d->ClearSelection();
    EXPECT_FALSE(cut.isEnabled());
}

TEST_F(Designer, BandNamesArePaintedInTheBandNameColourOnlyWhenShown)
{
    // Counts strongly red pixels in the band's top-left 120x30 corner, the area the band name
    // covers, bounded by the image size.
    const auto redPixels = [&] {
        const QImage image = detail->grab().toImage();
        int count = 0;
        for (int y = 0; y < qMin(image.height(), 30); ++y)
            for (int x = 0; x < qMin(image.width(), 120); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return count;
    };
    d->SetBandNameColor(0x0000FF); // red, as colours are stored
    d->SetShowBandNames(true);
    EXPECT_GT(redPixels(), 0);
    d->SetShowBandNames(false);
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(Designer, ComponentFramesAreDrawnJustOutsideEveryElementWhileShown)
{
    // Counts red pixels in the column one pixel left of A, which is where the frame is drawn while
    // shown.
    const auto framePixels = [&] {
        // The column just left of label A, over its height.
        const QImage image = detail->grab().toImage();
        int count = 0;
        for (int y = a->y(); y < a->y() + a->height(); ++y) {
            const QColor c = image.pixelColor(a->x() - 1, y);
            count += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
        return count;
    };
    d->SetComponentFrameColor(0x0000FF); // red, as colours are stored
    d->SetComponentFrameStyle(int(Qt::SolidLine));
    EXPECT_EQ(framePixels(), 0);
    d->SetShowComponentFrames(true);
    // With a solid red frame shown, every row over A's height has a red pixel in that column.
    EXPECT_EQ(framePixels(), a->height());
    // An unknown style value falls back to `Qt::DotLine`.
    d->SetComponentFrameStyle(99);
    EXPECT_EQ(d->ComponentFrameStyle(), int(Qt::DotLine));
    d->SetShowComponentFrames(false);
    EXPECT_EQ(framePixels(), 0);
}

// --- lifecycle -----------------------------------------------------------------------------------

TEST(ReportDesignerLifecycle, ReferencesAreClearedWhenTheirControlsGo)
{
    ReportDesignerHost host;
    TKRepDesigner *d = host.designer;
    // A button and a line edit are bound and then deleted. The designer's slot and `InfoXPosLabel`
    // become null rather than keeping stale pointers, and `UpdateSelectionState` then runs with
    // neither.
    auto *button = new QToolButton(&host);
    d->SpeedButtons()->SetSlot(QStringLiteral("Cut"), button);
    auto *label = new QLineEdit(&host);
    d->InfoXPosLabel = label;
    d->ConnectSlots();
    delete button;
    delete label;
    EXPECT_EQ(d->SpeedButtons()->Slot(QStringLiteral("Cut")), nullptr);
    EXPECT_EQ(d->InfoXPosLabel, nullptr);
    d->UpdateSelectionState();

    host.AddBand(QStringLiteral("Detail"), 60);
    // After the report is deleted, the designer has no report and shows the standard zoom. New,
    // delete, paste and undo are still called on it, and `Undo` returns false.
    delete host.report;
    host.report = nullptr;
    EXPECT_EQ(d->KReport(), nullptr);
    EXPECT_EQ(d->Zoom(), 100);
    d->NewReport();
    d->DeleteSelection();
    d->PasteFromClipboard();
    EXPECT_FALSE(d->Undo());
}

TEST(ReportDesignerLifecycle, TheEngineGoingAwayLeavesTheReportWithoutOwner)
{
    ReportDesignerHost host;
    host.AddBand(QStringLiteral("Detail"), 60);
    // Deleting the designer clears the report's design owner. The host's pointers are nulled too,
    // and the repaint checks that the report paints with no owner.
    delete host.designer;
    host.designer = nullptr;
    host.editor = nullptr;
    EXPECT_EQ(host.report->DesignOwner(), nullptr);
    host.report->repaint();
}

} // namespace
} // namespace korvel
