/*
 * Checks the runtime component editor's commands on a selection within one band: aligning,
 * centring and spacing relative to the first selected element, stacking, grouping, text and font
 * changes, and enabling, each of which skips elements whose settings block the change. The element
 * settings keep per-element flags and group numbers as Name=Value lines in property addons, and
 * the tests pin how these are parsed, named and cleaned up. Further tests cover undo snapshots,
 * detaching when editing or the parent control changes, keeping the frame out of saved bytes,
 * loading, and destroying the band, elements, report, window or editor.
 */
#include "designer_support.h"

#include "designer/engine/elementsettings.h"
#include "storage/fileparts.h"

#include <QTest>

#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;

// Labels selected in a given order on one band.
struct Commands : ::testing::Test
{
    DesignerHost host;
    TKRDesignBand *band = host.AddBand(QStringLiteral("Detail"), 200);
    TRuntimeComponentEditor *editor = host.editor;
    TElementSettings *settings = editor->ElementSettings();

    // Adds one image per rectangle, named E1, E2 and so on, then selects them in list order, so
    // e[0] is selected first and is the reference for alignment.
    QList<TKRDesignImage *> place(const QList<QRect> &rects)
    {
        QList<TKRDesignImage *> list;
        int n = 0;
        for (const QRect &r : rects)
            list.append(host.AddImage(band, QStringLiteral("E%1").arg(++n), r));
        for (auto *e : list)
            editor->SelectElement(e);
        return list;
    }
};

TEST_F(Commands, LinksPutsEveryElementAtTheFirstSelectedLeftExceptTheBlocked)
{
    const auto e = place({{50, 10, 40, 16}, {100, 40, 30, 16}, {150, 70, 20, 16}});
    settings->SetFlag(e[2], TElementSettings::BlockMove, true);
    // e[2] is move-blocked, so only e[1] takes over e[0]'s left of 50.
    editor->AlignLeft();
    EXPECT_EQ(e[0]->geometry(), QRect(50, 10, 40, 16));
    EXPECT_EQ(e[1]->geometry(), QRect(50, 40, 30, 16));
    EXPECT_EQ(e[2]->geometry(), QRect(150, 70, 20, 16));
    EXPECT_TRUE(editor->Modified());
    // The frame follows.
    EXPECT_EQ(host.mover()->geometry(), QRect(48, 8, 170 - 48 + 3, 86 - 8 + 3));
}

TEST_F(Commands, AlignmentAndCentringByTheFirstSelected)
{
    struct Case { const char *name; void (*command)(TRuntimeComponentEditor &); QRect second; };
    // Reference (10, 20, 61, 31); the other element (100, 100, 20, 10).
    const QList<Case> cases = {
        {"right", [](TRuntimeComponentEditor &e) { e.AlignRight(); }, {51, 100, 20, 10}},
        {"top", [](TRuntimeComponentEditor &e) { e.AlignTop(); }, {100, 20, 20, 10}},
        {"bottom", [](TRuntimeComponentEditor &e) { e.AlignBottom(); }, {100, 41, 20, 10}},
        // 10 + 61 div 2 - 20 div 2 = 30; 20 + 31 div 2 - 10 div 2 = 30.
        {"centre horizontally", [](TRuntimeComponentEditor &e) { e.CenterHorizontal(); }, {30, 100, 20, 10}},
        {"centre vertically", [](TRuntimeComponentEditor &e) { e.CenterVertical(); }, {100, 30, 20, 10}},
        {"left", [](TRuntimeComponentEditor &e) { e.AlignLeft(); }, {10, 100, 20, 10}},
    };
    const auto e = place({{10, 20, 61, 31}, {100, 100, 20, 10}});
    for (const Case &c : cases) {
        // e[1] is reset before each command so that every case starts from (100, 100, 20, 10).
        // Right gives 10 + 61 - 20 = 51; bottom gives 20 + 31 - 10 = 41.
        e[1]->SetBounds(100, 100, 20, 10);
        c.command(*editor);
        EXPECT_EQ(e[1]->geometry(), c.second) << c.name;
        EXPECT_EQ(e[0]->geometry(), QRect(10, 20, 61, 31)) << c.name;
    }
}

TEST_F(Commands, OneSelectedIsNoAlignment)
{
    // With a single element, alignment, centring and spacing leave it in place and do not mark the
    // report modified.
    const auto e = place({{10, 20, 61, 31}});
    editor->AlignRight();
    editor->CenterHorizontal();
    editor->EqualSpaceHorizontal();
    EXPECT_EQ(e[0]->geometry(), QRect(10, 20, 61, 31));
    EXPECT_FALSE(editor->Modified());
}

TEST_F(Commands, EqualSpacingKeepsTheSelectionOrder)
{
    const auto e = place({{10, 10, 20, 16}, {100, 40, 20, 16}, {40, 70, 20, 16}});
    // The outermost lefts, 10 and 100, stay put, and the step is (100 - 10) / 2 = 45. The lefts
    // are handed out in selection order, so e[1] gets 55 and e[2] gets 100, though e[2] started at
    // 40.
    editor->EqualSpaceHorizontal();
    EXPECT_EQ(e[0]->x(), 10);
    EXPECT_EQ(e[1]->x(), 55);
    EXPECT_EQ(e[2]->x(), 100);
    // By position the one in the middle stays in the middle.
    e[1]->SetBounds(100, 40, 20, 16);
    e[2]->SetBounds(40, 70, 20, 16);
    // Ordered by left (10, 40, 100), e[2] is in the middle and gets 55.
    editor->EqualSpaceHorizontalByPosition();
    EXPECT_EQ(e[0]->x(), 10);
    EXPECT_EQ(e[2]->x(), 55);
    EXPECT_EQ(e[1]->x(), 100);
    // Vertically: tops 10, 40, 70 selected in that order, steps of 30; the
    // blocked one stays.
    settings->SetFlag(e[1], TElementSettings::BlockMove, true);
    // e[2]'s top becomes 20, while the blocked e[1] stays at 40.
    e[2]->SetBounds(40, 20, 20, 16);
    editor->EqualSpaceVertical();
    EXPECT_EQ(e[0]->y(), 10);
    EXPECT_EQ(e[1]->y(), 40);
    EXPECT_EQ(e[2]->y(), 40); // low 10, high 40: 10 + 15 * 2
}

TEST_F(Commands, CentringOnTheBandRoundsHalvesToEven)
{
    const int bandWidth = band->width();
    // The frame is 60 + 5 = 65 wide, so with an even band width the exact left ends in .5.
    // std::nearbyint in the default rounding mode takes the even neighbour, and the element sits 2
    // pixels inside the frame.
    ASSERT_EQ(bandWidth % 2, 0);
    // Frame width 65: (w - 65) / 2 ends in a half.
    const auto e = place({{7, 9, 60, 16}});
    editor->ParentCenterHorizontal();
    const double exact = (bandWidth - 65) / 2.0;
    const int frameLeft = int(std::nearbyint(exact));
    EXPECT_EQ(frameLeft % 2, 0) << exact;
    EXPECT_EQ(e[0]->x(), frameLeft + 2);
    // Vertically: 200 div 2 - 21 div 2 = 90 for the frame.
    editor->ParentCenterVertical();
    EXPECT_EQ(e[0]->y(), 92);
    // A move-blocked element stays, and the frame is locked.
    settings->SetFlag(e[0], TElementSettings::BlockMove, true);
    e[0]->SetBounds(7, 9, 60, 16);
    // Refresh lets the frame take up the new flag; the frame is then locked, and centring leaves
    // the element at (7, 9).
    editor->Refresh();
    editor->ParentCenterHorizontal();
    EXPECT_EQ(e[0]->pos(), QPoint(7, 9));
    EXPECT_TRUE(host.mover()->Locked());
}

TEST_F(Commands, StackingIsRefusedWhileTheFrameIsLocked)
{
    const auto e = place({{10, 10, 40, 16}});
    auto *other = host.AddImage(band, QStringLiteral("Ander"), QRect(20, 12, 40, 16));
    // Stacking order is the index among the band's children: later children are in front.
    const auto index = [&](QObject *o) { return band->children().indexOf(o); };
    ASSERT_LT(index(e[0]), index(other));
    editor->BringToFront();
    EXPECT_GT(index(e[0]), index(other));
    editor->SendToBack();
    EXPECT_LT(index(e[0]), index(other));
    settings->SetFlag(e[0], TElementSettings::BlockMove, true);
    // A key press on the move-blocked selection locks the frame; after that, BringToFront leaves
    // the order unchanged.
    host.Key(Qt::Key_Right);
    ASSERT_TRUE(host.mover()->Locked());
    editor->BringToFront();
    EXPECT_LT(index(e[0]), index(other));
}

TEST_F(Commands, GroupsAreSelectedTogetherAndUngrouped)
{
    auto e = place({{10, 10, 40, 16}, {100, 10, 40, 16}});
    auto *loose = host.AddImage(band, QStringLiteral("Los"), QRect(200, 10, 40, 16));
    editor->GroupSelection();
    // The first group gets number 1, stored in each member's addon as the line GroupID=1. Clicking
    // one member selects the whole group, with the clicked element first.
    EXPECT_EQ(editor->GroupCounter(), 1);
    EXPECT_EQ(settings->GroupID(e[0]), 1);
    EXPECT_EQ(editor->Addons()->Find(e[1])->Properties(), QStringList({"GroupID=1"}));
    editor->ClearSelection();
    host.Click(e[1], QPoint(5, 5));
    EXPECT_EQ(editor->SelectionList(), QList<QWidget *>({e[1], e[0]}));
    // A group of the same number on another band is not taken along.
    auto *otherBand = host.AddBand(QStringLiteral("Voet"), 50, rbSummary);
    auto *stranger = host.AddImage(otherBand, QStringLiteral("Vreemd"), QRect(10, 10, 40, 16));
    settings->SetGroupID(stranger, 1);
    // stranger has group 1 too, but on another band, so selecting e[0] still selects only the two
    // members.
    editor->SetSelection(true, e[0]);
    EXPECT_EQ(editor->SelectionCount(), 2);

    editor->UngroupElement(e[0]);
    EXPECT_EQ(settings->GroupID(e[0]), 0);
    EXPECT_EQ(editor->Addons()->Find(e[0]), nullptr);
    // Ungrouping one element removes its addon and drops it from the selection.
    EXPECT_EQ(editor->SelectionList(), QList<QWidget *>({e[1]}));
    editor->SelectElement(loose);
    editor->UngroupSelection();
    EXPECT_EQ(settings->GroupID(e[1]), 0);
    // Ungrouping the selection clears e[1]'s group and empties the selection, loose image
    // included.
    EXPECT_EQ(editor->SelectionCount(), 0);
}

TEST_F(Commands, TheGroupCounterContinuesAboveTheGroupsInUse)
{
    const auto e = place({{10, 10, 40, 16}, {100, 10, 40, 16}});
    settings->SetGroupID(e[0], 7);
    // RecountGroups sets the counter to the highest number in use, so the next group gets 7 + 1 =
    // 8.
    editor->RecountGroups();
    EXPECT_EQ(editor->GroupCounter(), 7);
    editor->ClearSelection();
    editor->SelectElement(e[1]);
    editor->GroupSelection();
    EXPECT_EQ(settings->GroupID(e[1]), 8);
    EXPECT_EQ(settings->GroupID(e[0]), 7);
}

TEST_F(Commands, TextAlignmentAndFontsSkipEditBlockedElements)
{
    auto *free = host.AddLabel(band, QStringLiteral("Vrij"), QRect(10, 10, 60, 16));
    auto *blocked = host.AddLabel(band, QStringLiteral("Vast"), QRect(10, 40, 60, 16));
    auto *shape = new TKRDesignShape(&host, band);
    shape->SetBounds(10, 80, 40, 20);
    shape->show();
    settings->SetFlag(blocked, TElementSettings::BlockEdit, true);
    for (QWidget *w : {static_cast<QWidget *>(free), static_cast<QWidget *>(blocked), static_cast<QWidget *>(shape)})
        editor->SelectElement(w);
    // Alignment index 2 gives taCenter; the edit-blocked label keeps taLeftJustify.
    editor->SetTextAlignment(2);
    EXPECT_EQ(free->Alignment(), taCenter);
    EXPECT_EQ(blocked->Alignment(), taLeftJustify);

    editor->SetFontName(QStringLiteral("Verdana"));
    editor->SetFontSize(QStringLiteral("12,5"));
    editor->SetFontSize(QStringLiteral("14"));
    // The two style calls together leave bold and underline set; the size ends at 14, and the
    // blocked label's style stays empty.
    editor->SetFontStyle(1, 0, 1);
    editor->SetFontStyle(0, 1, -1);
    editor->SetFontColor(0x0000FF);
    EXPECT_EQ(free->Font()->Name(), QStringLiteral("Verdana"));
    EXPECT_EQ(free->Font()->Size(), 14);
    EXPECT_EQ(free->Font()->Style(), TFontStyles(TKREnums::fsBold | TKREnums::fsUnderline));
    EXPECT_EQ(free->Font()->Color(), 0x0000FF);
    EXPECT_NE(blocked->Font()->Name(), QStringLiteral("Verdana"));
    EXPECT_EQ(blocked->Font()->Style(), TFontStyles());
    // Shapes have no font: their pen takes the colour.
    EXPECT_EQ(shape->Pen()->Color(), 0x0000FF);

    // Without a selection the report's own font changes.
    editor->ClearSelection();
    editor->SetFontName(QStringLiteral("Courier New"));
    EXPECT_EQ(host.report->Font()->Name(), QStringLiteral("Courier New"));
}

TEST_F(Commands, EnablingTogglesTheEditorSwitchOfBandsAndEnabledOfElements)
{
    auto *label = host.AddLabel(band, QStringLiteral("L"), QRect(10, 10, 60, 16));
    // For a band, ToggleEnabled flips only its EditorEnabled switch; for an element it flips
    // Enabled, and an edit-blocked element refuses the toggle.
    editor->ToggleEnabled(band);
    EXPECT_FALSE(band->EditorEnabled());
    EXPECT_TRUE(band->Enabled());
    editor->ToggleEnabled(label);
    EXPECT_FALSE(label->Enabled());
    settings->SetFlag(label, TElementSettings::BlockEdit, true);
    editor->ToggleEnabled(label);
    EXPECT_FALSE(label->Enabled());
}

// Counts the snapshots the undo stack of the report designer would take.
class CountingEditor : public TRuntimeComponentEditor
{
public:
    using TRuntimeComponentEditor::TRuntimeComponentEditor;
    // Counts TakeUndoSnapshot calls instead of storing snapshots.
    int snapshots = 0;
    void TakeUndoSnapshot() override { ++snapshots; }
};

TEST(ComponentEditor, MarkModifiedTakesASnapshotOnlyWhenUndoIsOn)
{
    DesignerHost host(false);
    CountingEditor editor;
    // With undo off, MarkModified(true) sets the flag but takes no snapshot. With undo on, each
    // MarkModified(true) takes one, while MarkModified(false) only clears the flag. UndoLevels
    // reads 3 here.
    editor.MarkModified(true);
    EXPECT_TRUE(editor.Modified());
    EXPECT_EQ(editor.snapshots, 0);
    editor.SetUndoEnabled(true);
    editor.MarkModified(true);
    EXPECT_EQ(editor.snapshots, 1);
    editor.MarkModified(false);
    EXPECT_FALSE(editor.Modified());
    EXPECT_EQ(editor.snapshots, 1);
    EXPECT_EQ(editor.UndoLevels(), 3);
    // Every drag step of the frame is one snapshot.
    editor.SetParentControl(host.report);
    // The host editor is switched off so that this editor's mover gets the key; Right moves the
    // label by 5, from 10 to 15, with one snapshot.
    host.editor->SetEditingEnabled(false);
    editor.SetEditingEnabled(true);
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *label = host.AddLabel(band, QStringLiteral("L"), QRect(10, 10, 60, 16));
    editor.SelectElement(label);
    QTest::keyClick(editor.Mover(), Qt::Key_Right);
    EXPECT_EQ(editor.snapshots, 2);
    EXPECT_EQ(label->x(), 15);
}

TEST(ComponentEditor, EditingOffDetachesAndParentControlChangesReattach)
{
    DesignerHost host(false);
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *label = host.AddLabel(band, QStringLiteral("L"), QRect(10, 10, 60, 16));
    TRuntimeComponentEditor *editor = host.editor;
    editor->SelectElement(label);
    // With editing off, the selection is dropped, the catcher is disabled, and SelectElement has
    // no effect until editing is switched back on.
    editor->SetEditingEnabled(false);
    EXPECT_EQ(editor->SelectionCount(), 0);
    EXPECT_FALSE(editor->Catcher()->Enabled());
    editor->SelectElement(label);
    EXPECT_EQ(editor->SelectionCount(), 0);
    editor->SetEditingEnabled(true);
    EXPECT_TRUE(editor->Catcher()->Enabled());
    EXPECT_EQ(editor->Mover()->ParentControl(), host.report);

    TDesignKorvelReport other(&host, &host);
    editor->SelectElement(label);
    // A new parent control clears the selection and moves both mover and catcher to it; a null
    // parent control disables both.
    editor->SetParentControl(&other);
    EXPECT_EQ(editor->SelectionCount(), 0);
    EXPECT_EQ(editor->Mover()->ParentControl(), &other);
    EXPECT_EQ(editor->Catcher()->ParentControl(), &other);
    editor->SetParentControl(nullptr);
    EXPECT_FALSE(editor->Catcher()->Enabled());
    EXPECT_FALSE(editor->Mover()->Enabled());
}

// --- the elements' designer settings -------------------------------------------------------------

TEST(ElementSettings, OnlyTrueReadsAsTrueAndFalseRemovesTheLine)
{
    TPropertyAddons addons;
    TElementSettings settings(&addons);
    DesignerHost host(false);
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *label = host.AddLabel(band, QStringLiteral("L"), QRect(10, 10, 60, 16));
    struct Case { QString stored; bool reads; };
    // Only a value that reads true after trimming, in any case, counts; "1", "yes", an empty value
    // and "truely" read as false.
    for (const Case &c : {Case{" true ", true}, Case{"TRUE", true}, Case{"True", true}, Case{"1", false},
                          Case{"yes", false}, Case{"", false}, Case{"truely", false}}) {
        addons.AddonFor(label)->SetProperties({QStringLiteral("BlockMove=") + c.stored});
        EXPECT_EQ(settings.Flag(label, TElementSettings::BlockMove), c.reads) << c.stored.toStdString();
    }
    addons.Clear();
    settings.SetFlag(label, TElementSettings::BlockResize, true);
    settings.SetFlag(label, TElementSettings::BlockDelete, true);
    // Each flag that is set adds a Name=True line, in the order set; clearing one removes its
    // line, and clearing the last removes the whole addon.
    EXPECT_EQ(addons.Find(label)->Properties(), QStringList({"BlockResize=True", "BlockDelete=True"}));
    settings.SetFlag(label, TElementSettings::BlockResize, false);
    EXPECT_EQ(addons.Find(label)->Properties(), QStringList({"BlockDelete=True"}));
    settings.SetFlag(label, TElementSettings::BlockDelete, false);
    EXPECT_EQ(addons.Find(label), nullptr);
    EXPECT_TRUE(addons.Addons().isEmpty());
    // Removing what is not there creates nothing.
    settings.SetFlag(label, TElementSettings::BlockEdit, false);
    EXPECT_TRUE(addons.Addons().isEmpty());

    addons.AddonFor(label)->SetProperties({QStringLiteral("GroupID= 12 ")});
    // GroupID is read trimmed; a value that is not a number reads as 0, and setting 0 removes the
    // addon.
    EXPECT_EQ(settings.GroupID(label), 12);
    addons.AddonFor(label)->SetProperties({QStringLiteral("GroupID=twee")});
    EXPECT_EQ(settings.GroupID(label), 0);
    settings.SetGroupID(label, 0);
    EXPECT_TRUE(addons.Addons().isEmpty());
}

TEST(ElementSettings, AnUnnamedElementIsNamedBeforeItsSettingIsWritten)
{
    TPropertyAddons addons;
    TElementSettings settings(&addons);
    DesignerHost host(false);
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *label = new TKRDesignLabel(&host, band);
    auto *second = new TKRDesignLabel(&host, band);
    // Reading names nothing.
    EXPECT_FALSE(settings.Flag(label, TElementSettings::BlockMove));
    EXPECT_TRUE(label->objectName().isEmpty());
    settings.SetFlag(label, TElementSettings::BlockMove, true);
    // Writing a setting first names an unnamed element with the first free number, Label1 then
    // Label2; reading a setting names nothing.
    EXPECT_EQ(label->objectName(), QStringLiteral("Label1"));
    settings.SetGroupID(second, 3);
    EXPECT_EQ(second->objectName(), QStringLiteral("Label2"));
}

TEST(ElementSettings, AnElementsAddonGoesWithItUnlessStreaming)
{
    TPropertyAddons addons;
    TElementSettings settings(&addons);
    DesignerHost host(false);
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *gone = host.AddLabel(band, QStringLiteral("Weg"), QRect(10, 10, 60, 16));
    auto *kept = host.AddLabel(band, QStringLiteral("Blijft"), QRect(10, 40, 60, 16));
    settings.SetFlag(gone, TElementSettings::BlockMove, true);
    settings.SetFlag(kept, TElementSettings::BlockMove, true);
    // Deleting an element drops its addon. While a TElementSettingsSuspend exists, a deletion
    // keeps the addon, and leaving the scope ends the suspension.
    delete gone;
    EXPECT_EQ(addons.Addons().size(), 1);
    {
        TElementSettingsSuspend streaming(&settings);
        delete kept;
        EXPECT_EQ(addons.Addons().size(), 1);
    }
    EXPECT_FALSE(settings.CleanupSuspended());
}

TEST(ComponentEditor, TheFrameNeverReachesTheReportFile)
{
    DesignerHost host(false);
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *label = host.AddLabel(band, QStringLiteral("Kop"), QRect(10, 10, 60, 16));
    host.editor->ElementSettings()->SetFlag(label, TElementSettings::BlockMove, true);
    host.editor->SelectElement(label);
    // The mover refuses to move the move-blocked label, so the label stays at (10, 10).
    host.mover()->SetBounds(20, 8, 65, 21); // refused: the element may not move
    EXPECT_EQ(label->pos(), QPoint(10, 10));
    const QByteArray bytes = host.editor->SaveReportBytes();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.contains("Kop"));
    // The saved bytes hold the element and its addon setting, but neither the mover class nor the
    // decoration marker.
    EXPECT_TRUE(bytes.contains("BlockMove=True"));
    EXPECT_FALSE(bytes.contains("TRuntimeComponentMover"));
    EXPECT_FALSE(bytes.contains("korvelDesignDecoration"));
    // Still selected afterwards, the frame on its band.
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({label}));
    EXPECT_EQ(host.mover()->parentWidget(), band);
}

TEST(ComponentEditor, LoadingEmptiesTheSelectionAndContinuesTheGroupNumbers)
{
    DesignerHost host;
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *a = host.AddLabel(band, QStringLiteral("A"), QRect(10, 10, 60, 16));
    auto *b = host.AddLabel(band, QStringLiteral("B"), QRect(100, 10, 60, 16));
    host.editor->ElementSettings()->SetGroupID(a, 5);
    host.editor->ElementSettings()->SetGroupID(b, 5);
    const QByteArray bytes = host.editor->SaveReportBytes();
    ASSERT_FALSE(bytes.isEmpty());
    host.Click(a, QPoint(5, 5));
    ASSERT_EQ(host.editor->SelectionCount(), 2);
    // Loading replaces every object, so the loaded A is found again by name, and the group counter
    // resumes at the highest loaded number, 5.
    host.editor->LoadReportBytes(bytes); // every band and element is replaced
    EXPECT_EQ(host.editor->SelectionCount(), 0);
    EXPECT_EQ(host.editor->GroupCounter(), 5);
    EXPECT_FALSE(host.editor->Modified());
    auto *loaded = qobject_cast<QWidget *>(host.findComponent(QStringLiteral("A")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(host.editor->ElementSettings()->GroupID(loaded), 5);
    // The loaded group is selected together, and a new group gets 6.
    host.Click(loaded, QPoint(5, 5));
    EXPECT_EQ(host.editor->SelectionCount(), 2);
    host.editor->ClearSelection();
    host.editor->SelectElement(loaded);
    host.editor->UngroupElement(loaded);
    host.editor->SelectElement(loaded);
    host.editor->GroupSelection();
    // Regrouping the loaded element takes 5 + 1 = 6.
    EXPECT_EQ(host.editor->ElementSettings()->GroupID(loaded), 6);
}

// --- destruction --------------------------------------------------------------------------------

TEST(DestroySafety, DestroyingTheBandThatHoldsTheSelection)
{
    DesignerHost host;
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *label = host.AddLabel(band, QStringLiteral("L"), QRect(10, 10, 60, 16));
    int cleared = 0;
    host.editor->OnSelectionChanged = [&](QWidget *w) { cleared += w == nullptr; };
    host.Click(label, QPoint(5, 5));
    ASSERT_EQ(host.mover()->parentWidget(), band);
    // Mid-drag, even.
    host.Press(host.mover(), QPoint(20, 10));
    host.MoveTo(host.mover(), QPoint(30, 10));
    ASSERT_TRUE(host.mover()->Dragging());
    delete band;
    // Deleting the band empties the selection, detaches the frame and cancels its drag, and
    // signals the change with a null widget at least once; the later release lands on the report
    // with no effect.
    EXPECT_EQ(host.editor->SelectionCount(), 0);
    ASSERT_NE(host.mover(), nullptr);
    EXPECT_EQ(host.mover()->parentWidget(), nullptr);
    EXPECT_FALSE(host.mover()->Dragging());
    EXPECT_GE(cleared, 1);
    host.Release(host.report, QPoint(30, 10));
    // The frame serves the next band.
    auto *next = host.AddBand(QStringLiteral("Nieuw"), 80);
    auto *other = host.AddLabel(next, QStringLiteral("M"), QRect(10, 10, 60, 16));
    host.Click(other, QPoint(5, 5));
    EXPECT_EQ(host.mover()->parentWidget(), next);
    // The reused frame still moves its element by 5 per Right key.
    host.Key(Qt::Key_Right);
    EXPECT_EQ(other->x(), 15);
}

TEST(DestroySafety, DestroyingASelectedElementOrItsNeighbour)
{
    DesignerHost host;
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *a = host.AddLabel(band, QStringLiteral("A"), QRect(10, 10, 60, 16));
    auto *b = host.AddLabel(band, QStringLiteral("B"), QRect(100, 40, 60, 16));
    host.editor->SelectElement(a);
    host.editor->SelectElement(b);
    delete b;
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({a}));
    // The frame shrinks to a alone: (10, 10, 60, 16), grown by 2 before and 3 after, gives (8, 8,
    // 65, 21).
    EXPECT_EQ(host.mover()->geometry(), QRect(8, 8, 65, 21));
    delete a;
    EXPECT_EQ(host.editor->SelectionCount(), 0);
    EXPECT_FALSE(host.mover()->isVisible());
}

TEST(DestroySafety, DestroyingTheReport)
{
    DesignerHost host;
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *label = host.AddLabel(band, QStringLiteral("L"), QRect(10, 10, 60, 16));
    host.Click(label, QPoint(5, 5));
    delete host.report;
    host.report = nullptr;
    EXPECT_EQ(host.editor->SelectionCount(), 0);
    EXPECT_FALSE(host.editor->Catcher()->Enabled());
    EXPECT_EQ(host.editor->ParentControl(), nullptr);
    // Clicks and keys afterwards reach nothing that is gone.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    host.Key(Qt::Key_Tab);
    host.editor->AlignLeft();
    host.editor->SetFontName(QStringLiteral("Arial"));
}

TEST(DestroySafety, DestroyingTheWindowWithTheSelectionOnABand)
{
    auto *host = new DesignerHost;
    auto *band = host->AddBand(QStringLiteral("Detail"), 100);
    auto *label = host->AddLabel(band, QStringLiteral("L"), QRect(10, 10, 60, 16));
    host->editor->SelectElement(label);
    // Deleting the whole host must leave no catcher enabled.
    delete host;
    EXPECT_TRUE(TMouseClickCatcher::EnabledCatchers().isEmpty());
}

TEST(DestroySafety, DestroyingTheEditorLeavesTheReport)
{
    DesignerHost host;
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *label = host.AddLabel(band, QStringLiteral("L"), QRect(10, 10, 60, 16));
    host.editor->SelectElement(label);
    delete host.editor;
    host.editor = nullptr;
    EXPECT_TRUE(TMouseClickCatcher::EnabledCatchers().isEmpty());
    // After the editor is deleted, a click on the label reaches no catcher, and no mover remains
    // among the band's children.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, label->mapTo(&host, QPoint(5, 5)));
    for (QObject *o : band->children())
        EXPECT_FALSE(o->inherits("korvel::TRuntimeComponentMover"));
}

} // namespace
} // namespace korvel
