/*
 * Tests that a design undo stack built on a report writer brings a report back byte for byte. Each
 * fixture builds a small report in an EngineHost and saves it through the writer. Each test then
 * compares saved bytes before and after a snapshot, a change, Undo and Redo. A snapshot must be
 * taken with TakeSnapshot, or with the TakePending and CommitPending pair, before the change it
 * guards. Other tests cover the group-ID counter kept in property addons, restore hooks, depth
 * limits, and demo reports loaded from files.
 */
#include "engine_support.h"

#include "designer/engine/insertkinds.h"
#include "platform/data/bdedatasets.h"
#include "designer/engine/undostack.h"
#include "report/design/factories.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"
#include "report/frame.h"
#include "report/page.h"
#include "storage/fileparts.h"
#include "storage/reportwriter.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace korvel {
namespace {

using test::EngineHost;
using test::EngineSession;

// Fixture shared by the single-case tests; each test gets a fresh small report and an undo stack
// bound to its writer.
class Undo : public ::testing::Test
{
protected:
    // Runs once per suite, before any fixture member is constructed.
    static void SetUpTestSuite() { test::prepareEngineClasses(); }
    // The tests look up elements such as Naam, Kop, Plaats, Detail and Titel by name, so they rely
    // on this report containing them.
    void SetUp() override { host.smallReport(); }

    // The saved report as a std::string, so EXPECT_EQ compares and prints whole byte strings.
    std::string bytes() { return host.writer->SaveReportBytes().toStdString(); }
    // Yields null both for an unknown name and for a component of another type, since qobject_cast
    // returns null on a mismatch; tests look elements up again after a restore instead of reusing
    // earlier pointers.
    template <class T> T *find(const QString &name) { return qobject_cast<T *>(host.findComponent(name)); }

    EngineSession session;
    EngineHost host;
    // Initialised from host.writer, so it must stay declared after host: members are constructed
    // in declaration order and destroyed in reverse.
    TDesignUndoStack stack{host.writer};
};

// One command of each kind the stack sees: before it, the snapshot; after
// Undo, the bytes before; after Redo, the bytes after.
struct Command
{
    // Used both for the generated test name and by PrintTo.
    const char *name;
    // Applied after the snapshot; it must alter the saved bytes, or the test stops at its
    // ASSERT_NE.
    std::function<void(EngineHost &)> change;
};

// Found by gtest through argument-dependent lookup, so failure messages show the command name
// instead of the struct's raw bytes.
void PrintTo(const Command &command, std::ostream *out)
{
    *out << command.name;
}

// Combines the Undo fixture with one Command parameter per instance.
class UndoEachCommand : public Undo, public ::testing::WithParamInterface<Command>
{
};

TEST_P(UndoEachCommand, UndoGivesTheBytesBeforeAndRedoTheBytesAfter)
{
    const std::string before = bytes();
    // An empty save would make every later equality check meaningless.
    ASSERT_FALSE(before.empty());
    // Taken before the change, so the stack holds the state that Undo must bring back.
    ASSERT_TRUE(stack.TakeSnapshot());
    GetParam().change(host);
    const std::string after = bytes();
    // Without this guard a command that leaves the bytes alone would pass every check below
    // trivially.
    ASSERT_NE(after, before) << "the command changed nothing";

    // LastError is streamed only when the assertion fails.
    ASSERT_TRUE(stack.Undo()) << stack.LastError().toStdString();
    EXPECT_EQ(bytes(), before);
    // Undo must leave the state after the change available for Redo.
    ASSERT_TRUE(stack.CanRedo());
    ASSERT_TRUE(stack.Redo()) << stack.LastError().toStdString();
    EXPECT_EQ(bytes(), after);
    // And back once more: the redo pushed the state before again.
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(bytes(), before);
}

// Returns null when the name is missing or is not a label; the command lambdas dereference it
// directly, so the name must exist in the small report.
TKRDesignLabel *labelOf(EngineHost &h, const char *name)
{
    return qobject_cast<TKRDesignLabel *>(h.findComponent(QString::fromLatin1(name)));
}

TKRDesignBand *bandOf(EngineHost &h, const char *name)
{
    return qobject_cast<TKRDesignBand *>(h.findComponent(QString::fromLatin1(name)));
}

// Builds an insert request aimed at the Detail band at point (30, 2) and inserts through the
// factory by numeric code; callers ignore the returned widget.
QWidget *insert(EngineHost &h, int code)
{
    TKRDCtrlFactory factory;
    TKRInsertRequest request;
    request.window = &h;
    request.report = h.report;
    request.target = bandOf(h, "Detail");
    request.point = QPoint(30, 2);
    return InsertByCode(factory, code, request);
}

// Each entry is one kind of change: property edits, stacking order, new or factory-inserted
// elements, deletion with delete, and report-level settings.
const Command commands[] = {
    {"Caption", [](EngineHost &h) { labelOf(h, "Naam")->SetCaption(QStringLiteral("Klant")); }},
    {"Move", [](EngineHost &h) { labelOf(h, "Naam")->SetBounds(40, 7, labelOf(h, "Naam")->width(), 17); }},
    {"FontStyle", [](EngineHost &h) { labelOf(h, "Kop")->Font()->SetStyle(TFontStyles(TKREnums::fsBold)); }},
    {"FontName", [](EngineHost &h) { labelOf(h, "Kop")->Font()->SetName(QStringLiteral("Courier New")); }},
    {"Alignment", [](EngineHost &h) { labelOf(h, "Plaats")->SetAlignment(TDataEnums::taRightJustify); }},
    {"Disable", [](EngineHost &h) { bandOf(h, "Detail")->SetEditorEnabled(false); }},
    {"Stacking", [](EngineHost &h) { labelOf(h, "Naam")->raise(); }},
    {"NewLabel", [](EngineHost &h) { h.label(bandOf(h, "Detail"), QStringLiteral("Label1"), QStringLiteral("x"), 800, 0); }},
    {"InsertLabel", [](EngineHost &h) { insert(h, 3); }},
    {"InsertChart", [](EngineHost &h) { insert(h, 16); }},
    {"InsertChildBand", [](EngineHost &h) { insert(h, 15); }},
    {"InsertGroupBand", [](EngineHost &h) { insert(h, 14); }},
    {"DeleteBand", [](EngineHost &h) { delete bandOf(h, "Titel"); }},
    {"DeleteLabel", [](EngineHost &h) { delete labelOf(h, "Plaats"); }},
    // Report settings at their default are not written: the reset before
    // reading the snapshot back is what undoes them.
    {"ReportTitle", [](EngineHost &h) { h.report->SetReportTitle(QStringLiteral("Klanten")); }},
    {"Columns", [](EngineHost &h) { h.report->Page()->SetColumns(3); }},
    {"ReportFrame", [](EngineHost &h) { h.report->Frame()->SetDrawTop(true); }},
    {"ReportScript", [](EngineHost &h) { h.report->SetScript({QStringLiteral("[Titel.BeforePrint]"), QStringLiteral("x := 1")}); }},
    {"BlockSetting",
     [](EngineHost &h) { h.writer->Addons()->AddonFor(labelOf(h, "Naam"))->SetValue(QStringLiteral("BlockMove"), QStringLiteral("True")); }},
};

// The generator turns each command's name into the test name, so names must be unique and contain
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Commands, UndoEachCommand, ::testing::ValuesIn(commands),
                         [](const ::testing::TestParamInfo<Command> &info) { return std::string(info.param.name); });

// Checks the values themselves as well as the bytes: title back to empty, one column, and no left
// frame line.
TEST_F(Undo, ReportSettingsChangedFromTheirDefaultGoBack)
{
    const std::string before = bytes();
    ASSERT_TRUE(stack.TakeSnapshot());
    host.report->SetReportTitle(QStringLiteral("Klanten"));
    host.report->Page()->SetColumns(2);
    host.report->Frame()->SetDrawLeft(true);
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(host.report->ReportTitle(), QString());
    EXPECT_EQ(host.report->Page()->Columns(), 1);
    EXPECT_FALSE(host.report->Frame()->DrawLeft());
    EXPECT_EQ(bytes(), before);
}

// Whatever was changed, the reset leaves the report as a new one is.
TEST_F(Undo, ResetGivesTheReportOfANewOne)
{
    // Reference host that is never changed, used as the model of a new report.
    EngineHost untouched(QStringLiteral("Onaangeroerd"));
    // Elements are freed first, so only report-level settings differ from the untouched host.
    host.writer->FreeReportElements();
    host.report->SetReportTitle(QStringLiteral("Klanten"));
    host.report->SetDescription({QStringLiteral("Alle klanten")});
    host.report->Page()->SetColumns(3);
    host.report->Page()->SetOrientation(TPrinterOrientation::poLandscape);
    host.report->Frame()->SetDrawBottom(true);
    host.report->Font()->SetName(QStringLiteral("Courier New"));
    host.report->SetScript({QStringLiteral("[KorvelReport.BeforePrint]")});
    host.report->SetDataSet(host.query(QStringLiteral("Orders")));
    host.report->SetPreviewWidth(900);
    // After both resets the two reports must serialise identically, which the Snapshot comparison
    // below checks.
    ASSERT_TRUE(ResetReportToDefaults(host.report));
    ASSERT_TRUE(ResetReportToDefaults(untouched.report));
    TDesignUndoStack other(untouched.writer);
    EXPECT_EQ(stack.Snapshot()->toStdString(), other.Snapshot()->toStdString());
    // The reset also drops the dataset link set above.
    EXPECT_EQ(host.report->DataSet(), nullptr);
    // A null report is refused with false.
    EXPECT_FALSE(ResetReportToDefaults(nullptr));
}

// Designer settings live in the writer's addons, not in element properties, and must still be
// present after the restore.
TEST_F(Undo, DesignerSettingsAndGroupsSurviveUndo)
{
    TPropertyAddons *addons = host.writer->Addons();
    addons->AddonFor(find<TKRDesignLabel>(QStringLiteral("Naam")))->SetValue(QStringLiteral("BlockMove"), QStringLiteral("True"));
    addons->AddonFor(find<TKRDesignLabel>(QStringLiteral("Naam")))->SetValue(QStringLiteral("GroupID"), QStringLiteral("2"));
    // The padded value " 5 " still counts as 5, as the HighestGroupID expectation below shows.
    addons->AddonFor(find<TKRDesignLabel>(QStringLiteral("Plaats")))->SetValue(QStringLiteral("GroupID"), QStringLiteral(" 5 "));
    const std::string before = bytes();
    ASSERT_TRUE(stack.TakeSnapshot());
    find<TKRDesignLabel>(QStringLiteral("Naam"))->SetCaption(QStringLiteral("Klant"));
    ASSERT_TRUE(stack.Undo());

    EXPECT_EQ(bytes(), before);
    const TPropertyAddon *naam = addons->Find(find<TKRDesignLabel>(QStringLiteral("Naam")));
    ASSERT_TRUE(naam);
    EXPECT_EQ(naam->Value(QStringLiteral("BlockMove")), QStringLiteral("True"));
    // The group counter continues after the highest number in use.
    EXPECT_EQ(HighestGroupID(addons), 5);
}

TEST_F(Undo, GroupCounterContinuesAfterLoading)
{
    // The GroupID of 4 is written into the saved bytes and read back by a second host.
    host.writer->Addons()->AddonFor(find<TKRDesignLabel>(QStringLiteral("Plaats")))->SetValue(QStringLiteral("GroupID"), QStringLiteral("4"));
    const QByteArray saved = host.writer->SaveReportBytes();
    EngineHost other(QStringLiteral("AnderVenster"));
    // Loading must not throw, and the loaded addons must yield the same highest group ID.
    ASSERT_NO_THROW(other.writer->LoadReportBytes(saved));
    EXPECT_EQ(HighestGroupID(other.writer->Addons()), 4);
}

// Addons of deleted elements must not count: after deleting Naam (7) only Plaats (3) remains; null
// addons give 0.
TEST_F(Undo, GroupCounterIgnoresAddonsOfElementsThatAreGone)
{
    TPropertyAddons *addons = host.writer->Addons();
    addons->AddonFor(find<TKRDesignLabel>(QStringLiteral("Naam")))->SetValue(QStringLiteral("GroupID"), QStringLiteral("7"));
    addons->AddonFor(find<TKRDesignLabel>(QStringLiteral("Plaats")))->SetValue(QStringLiteral("GroupID"), QStringLiteral("3"));
    EXPECT_EQ(HighestGroupID(addons), 7);
    delete find<TKRDesignLabel>(QStringLiteral("Naam"));
    EXPECT_EQ(HighestGroupID(addons), 3);
    EXPECT_EQ(HighestGroupID(nullptr), 0);
}

// The child band is linked to Detail; after Detail is deleted and restored, the child must point
// at the restored Detail found by name, not at the deleted object.
TEST_F(Undo, AChildBandHangsOnTheRestoredBandAgain)
{
    auto *child = new TKRDesignChildBand(&host, host.report);
    child->setObjectName(QStringLiteral("Relatie"));
    child->SetParentBand(find<TKRDesignBand>(QStringLiteral("Detail")));
    // Height set through the band size so the child band has a nonzero height in the saved bytes.
    child->Size()->SetNative(TKRBandSize::iHeight, 80);
    child->show();
    const std::string before = bytes();
    ASSERT_TRUE(stack.TakeSnapshot());
    delete find<TKRDesignBand>(QStringLiteral("Detail"));
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(bytes(), before);
    auto *restored = find<TKRDesignChildBand>(QStringLiteral("Relatie"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->ParentBand(), host.findComponent(QStringLiteral("Detail")));
}

// states[0] is the start and states[k] the state after the k-th caption; four snapshots with three
// levels drop the oldest, so three Undos reach states[1].
TEST_F(Undo, ThreeLevelsKeepTheLastThreeCommands)
{
    stack.SetUndoLevels(3);
    auto *label = find<TKRDesignLabel>(QStringLiteral("Naam"));
    QList<std::string> states{bytes()};
    for (const char *caption : {"een", "twee", "drie", "vier"}) {
        ASSERT_TRUE(stack.TakeSnapshot());
        // Looked up again each round, as the fixture's other tests do after a change.
        label = find<TKRDesignLabel>(QStringLiteral("Naam"));
        label->SetCaption(QString::fromLatin1(caption));
        states << bytes();
    }
    // Four snapshots taken, three kept.
    EXPECT_EQ(stack.UndoCount(), 3);
    EXPECT_TRUE(stack.Undo());
    EXPECT_TRUE(stack.Undo());
    EXPECT_TRUE(stack.Undo());
    // The state before the second command; the fourth request does nothing.
    EXPECT_EQ(bytes(), states[1]);
    EXPECT_FALSE(stack.Undo());
    EXPECT_EQ(bytes(), states[1]);
}

// Zooming is no command: Undo leaves the zoom the user has now.
TEST_F(Undo, TheZoomStaysAsItIs)
{
    // The zoom is changed after the snapshot, yet must survive the Undo.
    ASSERT_TRUE(stack.TakeSnapshot());
    find<TKRDesignLabel>(QStringLiteral("Naam"))->SetCaption(QStringLiteral("Klant"));
    host.report->SetZoom(200);
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(host.report->Zoom(), 200);
    EXPECT_EQ(find<TKRDesignLabel>(QStringLiteral("Naam"))->Caption(), QStringLiteral("Naam"));
    // About twice 113 wide, within 2, at zoom 200: the restored label is laid out at the current
    // zoom.
    EXPECT_NEAR(find<TKRDesignLabel>(QStringLiteral("Naam"))->width(), 2 * 113, 2); // drawn at that zoom
}

TEST_F(Undo, DepthHasAFloorAndADefault)
{
    // The default is 50; a request of 1 is raised to the floor of 3, and a huge request is capped
    // at MaximumLevels.
    EXPECT_EQ(stack.UndoLevels(), 50);
    stack.SetUndoLevels(1);
    EXPECT_EQ(stack.UndoLevels(), 3);
    stack.SetUndoLevels(1000000);
    EXPECT_EQ(stack.UndoLevels(), TDesignUndoStack::MaximumLevels);
}

TEST_F(Undo, ANewCommandEndsRedo)
{
    ASSERT_TRUE(stack.TakeSnapshot());
    find<TKRDesignLabel>(QStringLiteral("Naam"))->SetCaption(QStringLiteral("A"));
    ASSERT_TRUE(stack.Undo());
    ASSERT_TRUE(stack.CanRedo());
    // Any new snapshot after an Undo discards the redo state.
    ASSERT_TRUE(stack.TakeSnapshot());
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_FALSE(stack.Redo());
}

TEST_F(Undo, ClearedAfterNewOrOpenUndoDoesNothing)
{
    ASSERT_TRUE(stack.TakeSnapshot());
    find<TKRDesignLabel>(QStringLiteral("Naam"))->SetCaption(QStringLiteral("A"));
    ASSERT_TRUE(stack.Undo());
    ASSERT_TRUE(stack.TakeSnapshot());
    // New report: what the window does, then the stack is cleared.
    host.writer->FreeReportElements();
    // ResetDesign then Clear is the order used for a new report; after Clear neither Undo nor Redo
    // changes the bytes.
    host.report->ResetDesign();
    stack.Clear();
    const std::string empty = bytes();
    EXPECT_FALSE(stack.CanUndo());
    EXPECT_FALSE(stack.Undo());
    EXPECT_FALSE(stack.Redo());
    EXPECT_EQ(bytes(), empty);
}

// A dialog's change is known only when it closes: the state before it is
// kept aside and pushed only when the dialog reports a change.
TEST_F(Undo, APendingSnapshotIsPushedOnlyWhenTheDialogChangedSomething)
{
    const std::string before = bytes();
    // The pending state is held aside and is not yet an undo entry.
    ASSERT_TRUE(stack.TakePending());
    EXPECT_TRUE(stack.HasPending());
    // Discarding leaves nothing to undo.
    stack.DiscardPending(); // cancelled
    EXPECT_FALSE(stack.CanUndo());

    ASSERT_TRUE(stack.TakePending());
    find<TKRDesignLabel>(QStringLiteral("Naam"))->SetCaption(QStringLiteral("Klant"));
    // Committing pushes the held state as a normal undo entry and clears the pending one.
    ASSERT_TRUE(stack.CommitPending());
    EXPECT_FALSE(stack.HasPending());
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(bytes(), before);
    // With nothing pending, a second commit fails.
    EXPECT_FALSE(stack.CommitPending());
}

TEST_F(Undo, RestoreHooksRunAroundTheRestore)
{
    QStringList calls;
    // arg formats the bool as 1 or 0, so "before:1" means Naam was found when the hook ran.
    stack.BeforeRestore = [&] { calls << QStringLiteral("before:%1").arg(host.findComponent(QStringLiteral("Naam")) != nullptr); };
    stack.AfterRestore = [&] { calls << QStringLiteral("after:%1").arg(host.findComponent(QStringLiteral("Naam")) != nullptr); };
    ASSERT_TRUE(stack.TakeSnapshot());
    // Even with no change since the snapshot, Undo runs both hooks once, before then after.
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("before:1"), QStringLiteral("after:1")}));
}

TEST_F(Undo, NothingToWriteTakesNoSnapshot)
{
    // Without a parent control the writer has nothing to write, so TakeSnapshot fails and records
    // an error.
    host.writer->SetParentControl(nullptr);
    EXPECT_FALSE(stack.TakeSnapshot());
    EXPECT_FALSE(stack.LastError().isEmpty());
    EXPECT_FALSE(stack.CanUndo());
}

// The demo reports: a change of each kind undone gives back every byte.
class UndoDemoReport : public ::testing::TestWithParam<const char *>
{
protected:
    static void SetUpTestSuite() { test::prepareEngineClasses(); }
    EngineSession session;
    EngineHost host;
};

TEST_P(UndoDemoReport, UndoGivesBackEveryByte)
{
    // Each instance loads one demo report file by name; loading must not throw.
    ASSERT_NO_THROW(host.writer->LoadReportFile(test::engineDemoReportPath(QString::fromLatin1(GetParam()))));
    TDesignUndoStack stack(host.writer);
    const QByteArray before = host.writer->SaveReportBytes();
    ASSERT_FALSE(before.isEmpty());

    // Two snapshots guard two changes, so two Undos must return to the loaded bytes.
    ASSERT_TRUE(stack.TakeSnapshot());
    host.report->SetReportTitle(QStringLiteral("Ander"));
    host.report->Page()->SetColumns(4);
    ASSERT_TRUE(stack.TakeSnapshot());
    // Only direct children of the report are taken; the first one is deleted as the second change.
    QList<TKRCustomBand *> bands = host.report->findChildren<TKRCustomBand *>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(bands.isEmpty());
    delete bands.first();
    ASSERT_TRUE(stack.Undo());
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(host.writer->SaveReportBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(DemoReports, UndoDemoReport,
                         ::testing::Values("Bedrijven.KR3", "Omzet.KR3", "Chauffeursoverzicht.KR3",
                                           "Adresetiketten.KR3", "Script.KR3"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // The test name is the file name up to its first dot, for example
                             // "Bedrijven" from "Bedrijven.KR3".
                             return QString::fromLatin1(info.param).section('.', 0, 0).toStdString();
                         });

} // namespace
} // namespace korvel
