/*
 * Exercises TRuntimeComponentMover, the selection frame the designer lays over selected elements.
 * The tests check where the frame sits, what it draws, and how pointer zones, drags, keys and
 * clicks change the selection and the elements under it. They also cover the pure DragRectangle
 * arithmetic that pointer drags and handle drags both yield. Most tests use the OneLabel fixture,
 * where a DesignerHost owns a report with one band and one label and feeds synthetic input through
 * its editor, with a clock the test advances through host.now. A few tests build a bare mover on a
 * plain widget.
 */
#include "designer_support.h"

#include "designer/surface/componentmover.h"
#include "report/design/classregistration.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;

// A band with the label of the worked example: (40, 20, 60, 16).
struct OneLabel : ::testing::Test
{
    // The members are initialised in declaration order and each uses the one before it: the band
    // needs the host, the label the band.
    DesignerHost host;
    TKRDesignBand *band = host.AddBand(QStringLiteral("Detail"), 120);
    TKRDesignLabel *label = host.AddLabel(band, QStringLiteral("L1"), QRect(40, 20, 60, 16));
    TRuntimeComponentMover *mover = host.mover();

    // The 4 x 4 grid is set before the label is selected, so every drag in these tests snaps to
    // it; selecting shows the frame around (40, 20, 60, 16).
    void SetUp() override
    {
        host.editor->SetGridSizeX(4);
        host.editor->SetGridSizeY(4);
        host.editor->SelectElement(label);
    }
    // The point of the frame at (x, y) of its own coordinates, in the band's.
    QPoint onFrame(int x, int y) const { return mover->geometry().topLeft() + QPoint(x, y); }
};

// Compares only the red, green and blue bytes, so alpha in the grabbed image does not count;
// bottom() and right() are inclusive, so a 5 x 5 rectangle checks 25 pixels, and an empty
// rectangle passes.
bool allPixels(const QImage &image, const QRect &r, QRgb colour)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF))
                return false;
    return true;
}

// The eight 5 x 5 handles of a single selection, in frame coordinates, for
// an element at (2, 2) of a 65 x 21 frame: corners of the enlarged
// rectangle (0, 0)-(64, 20), edge handles around its middle (32, 10).
const QList<QRect> handlesOfWorkedExample = {
    QRect(0, 0, 5, 5),   QRect(59, 0, 5, 5),  QRect(0, 15, 5, 5), QRect(59, 15, 5, 5),
    QRect(30, 0, 5, 5),  QRect(30, 15, 5, 5), QRect(0, 8, 5, 5),  QRect(59, 8, 5, 5),
};

TEST_F(OneLabel, TheFrameLiesTwoPixelsOutsideAndThreeBeyond)
{
    // The frame is a child of the element's band, so its geometry is in band coordinates.
    EXPECT_EQ(mover->parentWidget(), band);
    // The frame reaches 2 pixels out on the left and top and 3 beyond the right and bottom: 40 - 2
    // = 38, 60 + 5 = 65, 16 + 5 = 21.
    EXPECT_EQ(mover->geometry(), QRect(38, 18, 65, 21));
    EXPECT_TRUE(mover->isVisible());
}

TEST_F(OneLabel, EightBlackHandlesAreDrawnWhereTheFrameSaysAndNothingElse)
{
    // The grab is in band coordinates, so each handle given in frame coordinates is shifted by the
    // frame's position.
    const QImage image = band->grab().toImage();
    const QPoint origin = mover->pos();
    for (const QRect &handle : handlesOfWorkedExample)
        EXPECT_TRUE(allPixels(image, handle.translated(origin), qRgb(0, 0, 0))) << handle.x() << "," << handle.y();
    // Between the handles the band shows through.
    EXPECT_FALSE(allPixels(image, QRect(15, 0, 5, 1).translated(origin), qRgb(0, 0, 0)));
    // The pixel just right of the first handle equals one three pixels above the frame, outside
    // it, so the frame paints nothing there.
    EXPECT_EQ(image.pixel(origin + QPoint(5, 0)) & 0xFFFFFF, image.pixel(origin + QPoint(20, -3)) & 0xFFFFFF);
}

TEST_F(OneLabel, SeveralSelectedGetGreyCornerHandlesOnly)
{
    auto *second = host.AddLabel(band, QStringLiteral("L2"), QRect(140, 60, 40, 16));
    host.editor->SelectElement(second);
    ASSERT_EQ(host.editor->SelectionCount(), 2);
    // The frame now spans both labels: right edge 140 + 40 = 180, width 180 - 38 + 3 = 145; bottom
    // 76, height 76 - 18 + 3 = 61.
    EXPECT_EQ(mover->geometry(), QRect(38, 18, 140 + 40 - 38 + 3, 60 + 16 - 18 + 3));
    const QImage image = band->grab().toImage();
    const QRgb grey = 8421504;
    const QPoint origin = mover->pos();
    // These four positions are the first label's own corner handles. With several selected, each
    // element gets grey corners where a single selection would put them, even though the frame is
    // now 145 x 61.
    for (const QRect &corner : handlesOfWorkedExample.mid(0, 4))
        EXPECT_TRUE(allPixels(image, corner.translated(origin), grey));
    // No edge handles with several.
    EXPECT_FALSE(allPixels(image, QRect(30, 0, 5, 5).translated(origin), grey));
    // The second label's top-left corner handle, in band coordinates: two pixels out from (140,
    // 60).
    EXPECT_TRUE(allPixels(image, QRect(second->x() - 2, second->y() - 2, 5, 5), grey));
}

TEST_F(OneLabel, CursorFollowsTheZoneUnderThePointer)
{
    struct Case { QPoint at; TMoverZone zone; Qt::CursorShape cursor; };
    // Points are in coordinates of the 65 x 21 frame; a corner zone needs both coordinates near
    // the edges, and a point far from every edge is the body.
    const QList<Case> cases = {
        {{62, 10}, TMoverZone::Right, Qt::SizeHorCursor},     // 3 px from the right edge at mid-height
        {{2, 10}, TMoverZone::Left, Qt::SizeHorCursor},
        {{32, 1}, TMoverZone::Top, Qt::SizeVerCursor},
        {{32, 19}, TMoverZone::Bottom, Qt::SizeVerCursor},
        {{1, 1}, TMoverZone::TopLeft, Qt::SizeFDiagCursor},
        {{63, 19}, TMoverZone::BottomRight, Qt::SizeFDiagCursor},
        {{63, 1}, TMoverZone::TopRight, Qt::SizeBDiagCursor},
        {{1, 19}, TMoverZone::BottomLeft, Qt::SizeBDiagCursor},
        {{20, 10}, TMoverZone::Body, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        host.Hover(mover, c.at);
        EXPECT_EQ(mover->Zone(), c.zone) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(mover->cursor().shape(), c.cursor) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(OneLabel, DragSnapsTheElementToTheGridAndShiftDropsTheGrid)
{
    // A drag by (5, 5): the frame's left snaps to 4 * ((38 + 5 - 2) div 4) + 2 = 42 and its top to
    // 4 * ((18 + 5 - 2) div 4) + 2 = 22, and the label sits 2 pixels inside.
    host.Drag(mover, QPoint(20, 10), QPoint(25, 15));
    EXPECT_EQ(label->pos(), QPoint(44, 24));
    EXPECT_EQ(mover->geometry().topLeft(), QPoint(42, 22));

    // Puts the label back and refreshes so the frame follows it before the next drag.
    label->SetBounds(40, 20, 60, 16);
    host.editor->Refresh();
    // Shift makes the grid 1, so the label moves by the full (5, 5) and keeps its size.
    host.Drag(mover, QPoint(20, 10), QPoint(25, 15), Qt::ShiftModifier);
    EXPECT_EQ(label->pos(), QPoint(45, 25));
    EXPECT_EQ(label->size(), QSize(60, 16));
}

TEST_F(OneLabel, TheOutlineShowsTheDragRectangleOverTheElementsEdges)
{
    // Press and move without releasing, so the drag is still in progress when checked.
    host.Press(mover, QPoint(20, 10));
    host.MoveTo(mover, QPoint(25, 15));
    EXPECT_TRUE(mover->Dragging());
    // The outline is the element's rectangle moved to where the drop would place it, (44, 24) as
    // in the snapped drag.
    EXPECT_EQ(mover->OutlineRect(), QRect(44, 24, 60, 16));
    ASSERT_TRUE(mover->OutlineWidget());
    EXPECT_EQ(mover->OutlineWidget()->geometry(), QRect(44, 24, 60, 16));
    EXPECT_TRUE(mover->OutlineWidget()->isVisible());
    // Advances the clock past the time below which a release counts as a click, so this release
    // ends a real drag.
    host.now += 200;
    host.Release(mover, QPoint(25, 15));
    EXPECT_TRUE(mover->OutlineRect().isEmpty());
    EXPECT_FALSE(mover->OutlineWidget()->isVisible());
}

TEST_F(OneLabel, AReleaseWithinTheDragTimeIsAClick)
{
    // With 149 as the last Drag argument the release counts as a click, so neither the label nor
    // the frame moves; with 150 the drag takes effect.
    host.Drag(mover, QPoint(20, 10), QPoint(35, 25), {}, 149);
    EXPECT_EQ(label->geometry(), QRect(40, 20, 60, 16));
    EXPECT_EQ(mover->geometry(), QRect(38, 18, 65, 21));
    host.Drag(mover, QPoint(20, 10), QPoint(35, 25), {}, 150);
    // dx = dy = 15: 4 * ((38 + 15 - 2) div 4) + 2 + 2 = 52, 4 * ((18 + 15 - 2) div 4) + 4 = 32.
    EXPECT_EQ(label->pos(), QPoint(52, 32));
}

// The expected position below evaluates to (4 * -5 + 4, 4 * -3 + 4) = (-16, -8), using C++
// division that truncates toward zero as the drag cases do.
TEST_F(OneLabel, TheDragStaysInsideTheParent)
{
    // Far beyond the band's top-left corner: the pointer is held at the edge.
    host.Drag(mover, QPoint(20, 10), QPoint(-300, -300));
    // Clamped point (-38, -18) relative to the frame: dx = -58, dy = -28.
    EXPECT_EQ(label->pos(), QPoint(4 * ((38 - 58 - 2) / 4) + 4, 4 * ((18 - 28 - 2) / 4) + 4));
}

TEST_F(OneLabel, ResizingStopsAtTheMinimumAndSwitchesAutoSizeOff)
{
    auto *picture = host.AddImage(band, QStringLiteral("Plaatje"), QRect(200, 20, 60, 40));
    picture->SetAutoSize(true);
    host.editor->SetSelection(true, picture);
    const QRect frame = mover->geometry();
    // The frame of (200, 20, 60, 40) is (198, 18, 65, 45), so (63, 43) lies in its bottom-right
    // zone.
    const QPoint corner(frame.width() - 2, frame.height() - 2);
    host.Drag(mover, corner, corner - QPoint(200, 200));
    // The resize stops at 10 x 10 while the top-left stays put, and resizing by hand switches
    // AutoSize off.
    EXPECT_EQ(picture->size(), QSize(10, 10));
    EXPECT_EQ(picture->pos(), QPoint(200, 20));
    EXPECT_FALSE(picture->AutoSize());
    // A label keeps at least the height of its text.
    host.editor->SetSelection(true, label);
    // (63, 19) is the bottom-right corner zone of the label's frame.
    host.Drag(mover, QPoint(63, 19), QPoint(-100, -100));
    EXPECT_EQ(label->width(), 10);
    EXPECT_GE(label->height(), 10);
}

TEST_F(OneLabel, ShiftClickAddsAndRemoves)
{
    auto *second = host.AddLabel(band, QStringLiteral("L2"), QRect(200, 60, 40, 16));
    host.Click(second, test::DesignerHost::Mid(second), Qt::ShiftModifier);
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({label, second}));
    // A Shift-click on an already selected element removes it.
    host.Click(label, test::DesignerHost::Mid(label), Qt::ShiftModifier);
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({second}));
    // The frame now surrounds the second label alone: (200 - 2, 60 - 2, 40 + 5, 16 + 5).
    EXPECT_EQ(mover->geometry(), QRect(198, 58, 45, 21));
}

TEST_F(OneLabel, AClickInAnotherBandReplacesTheSelection)
{
    auto *otherBand = host.AddBand(QStringLiteral("Voet"), 80, rbSummary);
    auto *other = host.AddLabel(otherBand, QStringLiteral("L9"), QRect(10, 10, 50, 16));
    int notified = 0;
    host.editor->OnSelectionChanged = [&](QWidget *) { ++notified; };
    host.Click(other, test::DesignerHost::Mid(other));
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({other}));
    // The frame moves to the band of the new selection, and the selection-changed callback fires
    // once for the change.
    EXPECT_EQ(mover->parentWidget(), otherBand);
    EXPECT_EQ(notified, 1);
    // A click on a control starts a drag at once: the same press moves it.
    host.Drag(other, QPoint(5, 5), QPoint(25, 5));
    // The control starts at (10, 10) with its frame at (8, 8). A drag by (20, 0) gives x = 4 * 6 +
    // 4 = 28 and y = 4 * 1 + 4 = 8, so the axis that did not move still snaps from 10 to 8.
    EXPECT_EQ(other->pos(), QPoint(4 * ((8 + 20 - 2) / 4) + 4, 4 * ((8 - 2) / 4) + 4));
}

TEST_F(OneLabel, EscapeClimbsFromElementToBandToNothing)
{
    host.Key(Qt::Key_Escape);
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({band}));
    // With the band selected the frame moves up to the report, the band's parent.
    EXPECT_EQ(mover->parentWidget(), host.report);
    host.Key(Qt::Key_Escape);
    EXPECT_EQ(host.editor->SelectionCount(), 0);
    EXPECT_FALSE(mover->isVisible());
    // With nothing selected the frame is hidden and has no parent.
    EXPECT_EQ(mover->parentWidget(), nullptr);
}

TEST_F(OneLabel, TabWalksInReadingOrderAndWraps)
{
    auto *right = host.AddLabel(band, QStringLiteral("Rechts"), QRect(300, 20, 40, 16));
    auto *below = host.AddLabel(band, QStringLiteral("Onder"), QRect(10, 60, 40, 16));
    auto *footer = host.AddBand(QStringLiteral("Voet"), 60, rbSummary);
    auto *last = host.AddLabel(footer, QStringLiteral("Laatste"), QRect(5, 5, 40, 16));
    // Bands come in reading order too: the detail band, its labels, the footer, its label.
    host.Key(Qt::Key_Tab);
    // Starting from the label at (40, 20): the label at (300, 20) on the same row comes next, then
    // (10, 60) on the row below.
    EXPECT_EQ(host.editor->Selected(0), right);
    host.Key(Qt::Key_Tab);
    EXPECT_EQ(host.editor->Selected(0), below);
    host.Key(Qt::Key_Tab);
    EXPECT_EQ(host.editor->Selected(0), footer);
    host.Key(Qt::Key_Tab);
    EXPECT_EQ(host.editor->Selected(0), last);
    host.Key(Qt::Key_Tab);
    // After the last element Tab wraps round to the first band.
    EXPECT_EQ(host.editor->Selected(0), band);
    // Backtab goes the other way, wrapping back to the last element.
    host.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(host.editor->Selected(0), last);
    EXPECT_EQ(host.editor->SelectionCount(), 1);
}

TEST_F(OneLabel, ArrowKeysMoveAndResize)
{
    // A picture: a label would not get shorter than its text.
    auto *element = host.AddImage(band, QStringLiteral("Plaatje"), QRect(40, 20, 60, 16));
    host.editor->SetSelection(true, element);
    // Steps of 3 across and 2 down, so every case below shows which axis and which step it used.
    host.editor->SetKeyboardMoveX(3);
    host.editor->SetKeyboardMoveY(2);
    struct Case { int key; Qt::KeyboardModifiers shift; QRect expected; };
    // Plain arrows and Control alone move by the step, and Shift alone resizes by it. Shift with
    // Control moves by 4, the grid size, rather than by the step.
    const QList<Case> cases = {
        {Qt::Key_Right, Qt::NoModifier, QRect(43, 20, 60, 16)},
        {Qt::Key_Left, Qt::NoModifier, QRect(37, 20, 60, 16)},
        {Qt::Key_Down, Qt::NoModifier, QRect(40, 22, 60, 16)},
        {Qt::Key_Up, Qt::NoModifier, QRect(40, 18, 60, 16)},
        {Qt::Key_Right, Qt::ControlModifier, QRect(43, 20, 60, 16)},
        {Qt::Key_Right, Qt::ShiftModifier, QRect(40, 20, 63, 16)},
        {Qt::Key_Left, Qt::ShiftModifier, QRect(40, 20, 57, 16)},
        {Qt::Key_Down, Qt::ShiftModifier, QRect(40, 20, 60, 18)},
        {Qt::Key_Up, Qt::ShiftModifier, QRect(40, 20, 60, 14)},
        {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, QRect(44, 20, 60, 16)},
        {Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier, QRect(40, 16, 60, 16)},
    };
    for (const Case &c : cases) {
        // Each case starts from the same bounds, and Refresh makes the frame follow them before
        // the key is sent.
        element->SetBounds(40, 20, 60, 16);
        host.editor->Refresh();
        host.Key(c.key, c.shift);
        EXPECT_EQ(element->geometry(), c.expected) << c.key << " " << int(c.shift);
        // Whatever the key, the frame stays 2 out and 3 beyond the element.
        EXPECT_EQ(mover->geometry(), c.expected.adjusted(-2, -2, 3, 3));
    }
}

TEST_F(OneLabel, BlockMoveKeepsTheElementAndLocksTheFrame)
{
    // With BlockMove set, neither the plain arrow nor the Shift-Control move changes the label's
    // position.
    host.editor->ElementSettings()->SetFlag(label, TElementSettings::BlockMove, true);
    host.Key(Qt::Key_Right);
    host.Key(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(label->geometry(), QRect(40, 20, 60, 16));
    // The blocked move locks the frame and shows the forbidden cursor.
    EXPECT_TRUE(mover->Locked());
    EXPECT_EQ(mover->cursor().shape(), Qt::ForbiddenCursor);
    // Resizing is not blocked by BlockMove.
    host.Key(Qt::Key_Right, Qt::ShiftModifier);
    // The width grows by 5, the step this host uses when none is set, and the frame is unlocked
    // after the resize.
    EXPECT_EQ(label->geometry(), QRect(40, 20, 65, 16));
    EXPECT_FALSE(mover->Locked());
}

TEST_F(OneLabel, BlockResizeKeepsTheSizeOfEverySelectedElement)
{
    auto *second = host.AddLabel(band, QStringLiteral("L2"), QRect(140, 60, 40, 16));
    host.editor->SelectElement(second);
    // BlockResize is set on the second label only, yet the Shift resize below changes neither
    // label, so one blocked element stops the resize of the whole selection.
    host.editor->ElementSettings()->SetFlag(second, TElementSettings::BlockResize, true);
    host.Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(label->size(), QSize(60, 16));
    EXPECT_EQ(second->size(), QSize(40, 16));
    // Moves are not blocked: both labels shift by 5.
    host.Key(Qt::Key_Right);
    EXPECT_EQ(label->x(), 45);
    EXPECT_EQ(second->x(), 145);
}

TEST_F(OneLabel, EnterAndTheSecondClickAreDoubleClicks)
{
    QList<QWidget *> edited;
    host.editor->OnControlDoubleClicked = [&](QWidget *e) { edited.append(e); };
    // Enter on the selected label is handled like a double-click on it.
    host.Key(Qt::Key_Return);
    EXPECT_EQ(edited, QList<QWidget *>({label}));

    edited.clear();
    host.editor->ClearSelection();
    host.Click(label, QPoint(10, 8));
    // Two clicks at one point, 100 apart on the host clock, count as a double-click.
    host.now += 100;
    host.Click(label, QPoint(10, 8));
    EXPECT_EQ(edited, QList<QWidget *>({label}));

    // Too slow: two single clicks.
    edited.clear();
    // The long pause keeps this pair from joining the earlier clicks, and 1000 between the two is
    // too long for a double-click.
    host.now += 5000;
    host.Click(label, QPoint(10, 8));
    host.now += 1000;
    host.Click(label, QPoint(10, 8));
    EXPECT_TRUE(edited.isEmpty());

    // A blocked element is not edited.
    host.editor->ElementSettings()->SetFlag(label, TElementSettings::BlockEdit, true);
    host.Key(Qt::Key_Return);
    EXPECT_TRUE(edited.isEmpty());
}

TEST_F(OneLabel, ThePlatformsDoubleClickCountsOnce)
{
    int edited = 0;
    host.editor->OnControlDoubleClicked = [&](QWidget *) { ++edited; };
    host.editor->ClearSelection();
    // The window receives the event, so the point in the label is mapped into host coordinates.
    const QPoint at = label->mapTo(&host, QPoint(10, 8));
    // The platform's double-click arrives after the clicks it is made of, yet the callback runs
    // only once.
    QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(edited, 1);
}

TEST_F(OneLabel, EmptyBandSpaceInsideTheFrameSelectsTheBand)
{
    auto *far = host.AddLabel(band, QStringLiteral("Ver"), QRect(200, 80, 40, 16));
    host.editor->SelectElement(far);
    ASSERT_EQ(host.editor->SelectionCount(), 2);
    // Between the two labels, inside the frame, on no element.
    host.Click(band, QPoint(150, 50));
    // The band alone is selected, not either label.
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({band}));
}

TEST_F(OneLabel, RightClickOnAnElementAsksForItsMenu)
{
    QList<QWidget *> menus;
    // Only the clicked control is recorded; the button, modifiers and the two ints are not used
    // here.
    host.editor->OnControlRightClicked = [&](QWidget *c, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        menus.append(c);
    };
    auto *second = host.AddLabel(band, QStringLiteral("L2"), QRect(200, 60, 40, 16));
    // A right-click on an unselected label selects it alone and asks for its menu.
    host.Click(second, QPoint(5, 5), {}, Qt::RightButton);
    EXPECT_EQ(menus, QList<QWidget *>({second}));
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({second}));
}

TEST_F(OneLabel, ABandGrowingMovesAndStretchesItsChildren)
{
    auto *bottom = host.AddLabel(band, QStringLiteral("Onder"), QRect(10, 90, 40, 16));
    // FixBottomPosition keeps the label's distance to the band's bottom when the band changes
    // height.
    bottom->SetFixBottomPosition(true);
    auto *tall = host.AddLabel(band, QStringLiteral("Lang"), QRect(100, 10, 20, 50));
    // StretchHeightWithBand makes the label's height follow the band's change.
    tall->SetStretchHeightWithBand(true);
    host.editor->SetKeyboardMoveY(10);
    host.editor->SetSelection(true, band);
    const int before = band->height();
    // Shift-Down with a step of 10 grows the selected band by 10.
    host.Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(band->height(), before + 10);
    // The bottom-fixed label moves from 90 to 100, the stretched one grows from 50 to 60, and the
    // plain label stays.
    EXPECT_EQ(bottom->geometry(), QRect(10, 100, 40, 16));
    EXPECT_EQ(tall->geometry(), QRect(100, 10, 20, 60));
    EXPECT_EQ(label->geometry(), QRect(40, 20, 60, 16));
    // Shrinking moves them back; the stretched one keeps its minimum.
    host.editor->SetKeyboardMoveY(100);
    host.Key(Qt::Key_Up, Qt::ShiftModifier);
    // 120 + 10 - 100 = 30.
    EXPECT_EQ(band->height(), 30);
    // The bottom-fixed label follows the band's bottom up: 100 - 100 = 0.
    EXPECT_EQ(bottom->y(), 0);
    EXPECT_EQ(tall->height(), 16); // the minimum 10, but a label keeps the height of its text
}

TEST_F(OneLabel, StackingMovesTheSelectionAndKeepsTheFrameOnTop)
{
    auto *other = host.AddLabel(band, QStringLiteral("L2"), QRect(30, 15, 40, 16));
    // Lists the two labels in the band's child order, which is their stacking order from bottom to
    // top.
    const auto order = [&] {
        QList<QWidget *> list;
        for (QObject *o : band->children())
            if (o == label || o == other)
                list.append(static_cast<QWidget *>(o));
        return list;
    };
    ASSERT_EQ(order(), QList<QWidget *>({label, other}));
    // The selected label goes above its sibling, and the frame is raised again above both.
    mover->BringSelectionToFront();
    EXPECT_EQ(order(), QList<QWidget *>({other, label}));
    EXPECT_EQ(band->children().last(), mover);
    mover->SendSelectionToBack();
    EXPECT_EQ(order(), QList<QWidget *>({label, other}));
    EXPECT_EQ(band->children().last(), mover);
}

// A container that wants to know when the frame moves it, as the group
// bands do (they re-order themselves once the move is over).
class Watching : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool CompMoverMoving READ CompMoverMoving WRITE SetCompMoverMoving)
public:
    using QWidget::QWidget;
    // Holds the CompMoverMoving property the mover writes; each write is logged in changes, and
    // each move event logs the flag as it was at that moment.
    bool CompMoverMoving() const { return m_moving; }
    void SetCompMoverMoving(bool on)
    {
        m_moving = on;
        changes.append(on);
    }
    QList<bool> changes;
    QList<bool> movingWhenMoved;

protected:
    // Logs whether the flag was set when the element actually moved.
    void moveEvent(QMoveEvent *) override { movingWhenMoved.append(m_moving); }

private:
    bool m_moving = false;
};

TEST(MoverOnAnyParent, TheMovingFlagIsSetDuringTheChangeOnly)
{
    QWidget parent;
    parent.resize(400, 300);
    auto *element = new Watching(&parent);
    element->setGeometry(50, 40, 100, 60);
    parent.show();
    TRuntimeComponentMover mover;
    // The mover is attached to a plain widget, with no designer, and selects the Watching element
    // on it.
    mover.SetParentControl(&parent);
    mover.Select(element);
    // The same 2-out, 3-beyond rule: (50 - 2, 40 - 2, 100 + 5, 60 + 5).
    ASSERT_EQ(mover.geometry(), QRect(48, 38, 105, 65));
    // Drops the move events from setGeometry and the selection, so only the mover's change is
    // logged.
    element->movingWhenMoved.clear();
    // Moving the frame 10 to the right moves the element to (60, 40): the flag goes true, the move
    // happens while it is set, then it goes false.
    mover.SetBounds(58, 38, 105, 65);
    EXPECT_EQ(element->pos(), QPoint(60, 40));
    EXPECT_EQ(element->changes, QList<bool>({true, false}));
    EXPECT_EQ(element->movingWhenMoved, QList<bool>({true}));
    EXPECT_FALSE(element->CompMoverMoving());
    // Sizes below the minimum are raised to it.
    mover.SetMinElementHeight(30);
    // A frame 10 high would leave an element 5 high, which is raised to the minimum 30.
    mover.SetBounds(58, 38, 105, 10);
    EXPECT_EQ(element->size(), QSize(100, 30));
    // Deleting the selected element drops it from the mover, which then has an empty selection and
    // no parent.
    delete element;
    EXPECT_EQ(mover.Count(), 0);
    EXPECT_EQ(mover.parentWidget(), nullptr);
}

TEST(MoverSettings, StepsAreClampedSoNothingDividesByZero)
{
    TRuntimeComponentMover mover;
    // Grid sizes below 1 become 1, and keyboard steps are held between 1 and 32000.
    mover.SetGridSizeX(0);
    mover.SetGridSizeY(-4);
    mover.SetKeyboardMoveX(40000);
    mover.SetKeyboardMoveY(0);
    EXPECT_EQ(mover.GridSizeX(), 1);
    EXPECT_EQ(mover.GridSizeY(), 1);
    EXPECT_EQ(mover.KeyboardMoveX(), 32000);
    EXPECT_EQ(mover.KeyboardMoveY(), 1);
    // Enabling needs a parent control.
    mover.SetEnabled(false);
    mover.SetEnabled(true);
    EXPECT_FALSE(mover.Enabled());
}

TEST(MoverHitTest, TopmostFirstWithAMarginSkippingFrameRichEditAndStrangers)
{
    DesignerHost host(false);
    auto *band = host.AddBand(QStringLiteral("Detail"), 120);
    auto *under = host.AddLabel(band, QStringLiteral("Onder"), QRect(10, 10, 60, 20));
    auto *over = host.AddLabel(band, QStringLiteral("Boven"), QRect(40, 10, 60, 20));
    const QPoint inBand = band->pos();
    using M = TRuntimeComponentMover;
    // The later-added label lies over the first, so the shared point (50, 15) hits it, while (20,
    // 15) is only on the first.
    EXPECT_EQ(M::ControlAt(host.report, inBand + QPoint(50, 15)), over);
    EXPECT_EQ(M::ControlAt(host.report, inBand + QPoint(20, 15)), under);
    // Two pixels around an element still hit it; three do not.
    EXPECT_EQ(M::ControlAt(host.report, inBand + QPoint(8, 15)), under);
    EXPECT_EQ(M::ControlAt(host.report, inBand + QPoint(7, 15)), band);
    EXPECT_EQ(M::ControlAt(host.report, inBand + QPoint(20, 31)), under);
    EXPECT_EQ(M::ControlAt(host.report, inBand + QPoint(20, 32)), band);

    // A rich-edit control over them and a widget of another owner are passed by.
    auto *edit = new TKRRichEdit(&host, band);
    edit->setGeometry(0, 0, 200, 100);
    edit->show();
    auto *stranger = new QWidget(band);
    stranger->setGeometry(0, 0, 200, 100);
    stranger->show();
    EXPECT_EQ(M::ControlAt(host.report, inBand + QPoint(50, 15)), over);
    // So is the selection frame.
    host.editor->SelectElement(under);
    // Passing the frame as the third argument skips it, so the label under it is found.
    EXPECT_EQ(M::ControlAt(host.report, inBand + QPoint(20, 15), host.mover()), under);
    // (2, 2) of the report hits no control.
    EXPECT_EQ(M::ControlAt(host.report, QPoint(2, 2)), nullptr);
}

// --- the drag rectangle, zone by zone -------------------------------------------------------------

struct DragCase
{
    // The case's label, the starting frame, the grabbed zone, the pointer movement, the held
    // modifiers, and the frame DragRectangle must return.
    const char *name;
    QRect mover;
    TMoverZone zone;
    QPoint delta;
    Qt::KeyboardModifiers shift;
    QRect expected;
};

class DragRectangles : public ::testing::TestWithParam<DragCase>
{
};

using Z = TMoverZone;
constexpr auto None = Qt::NoModifier;
constexpr auto S = Qt::ShiftModifier;
constexpr auto A = Qt::AltModifier;
const Qt::KeyboardModifiers SA = Qt::ShiftModifier | Qt::AltModifier;

// Frame (38, 18, 65, 21) around the label (40, 20, 60, 16), grid 4 x 4,
// minimum 10 x 10, pointer moved by (+9, +6):
//   L' = 4 * ((38 + 9 - 2) div 4) + 2 = 46, T' = 4 * ((18 + 6 - 2) div 4) + 2 = 22;
//   with Shift (grid 1): L' = 47, T' = 24.
//   snapX(W + dx + 3) - 3 = 4 * (77 div 4) - 3 = 73 (Shift: 74);
//   snapY(H + dy + 3) - 3 = 4 * (30 div 4) - 3 = 25 (Shift: 27).
//   Aspect ratio of 60 x 16: r = 3.75; width + max(9, round(22.5) = 22),
//   height + max(6, round(2.4) = 2) = 6 (a half goes to the even neighbour).
// Second frame (2, 2, 65, 21) moved by (-7, -9): the snapped values are
// negative and division truncates toward zero:
//   L' = 4 * (-7 div 4) + 2 = -2, T' = 4 * (-9 div 4) + 2 = -6.
const QRect F(38, 18, 65, 21);
// A frame near the band's origin, so negative deltas snap to negative positions.
const QRect N(2, 2, 65, 21);
// More worked cases: topleft keeps the right and bottom edges, width 103 - 46 = 57 and height 39 -
// 22 = 17, and with Alt the opposite edges move in by the same 8 and 4, giving 49 x 13.
// bottomright_shift adds 22 and 6, giving 87 x 27, and with Alt applies them on both sides, left
// 38 - 22 = 16, width 109. top_shift_alt would leave height 21 - 12 = 9, which stops at 10.
const DragCase dragCases[] = {
    {"move", F, Z::Body, {9, 6}, None, {46, 22, 65, 21}},
    {"move_shift", F, Z::Body, {9, 6}, S, {47, 24, 65, 21}},
    {"move_alt", F, Z::Body, {9, 6}, A, {46, 22, 65, 21}},
    {"move_shift_alt", F, Z::Body, {9, 6}, SA, {47, 24, 65, 21}},
    {"topleft", F, Z::TopLeft, {9, 6}, None, {46, 22, 57, 17}},
    {"topleft_shift", F, Z::TopLeft, {9, 6}, S, {47, 24, 56, 15}},
    {"topleft_alt", F, Z::TopLeft, {9, 6}, A, {46, 22, 49, 13}},
    {"topleft_shift_alt", F, Z::TopLeft, {9, 6}, SA, {47, 24, 47, 10}},
    {"topright", F, Z::TopRight, {9, 6}, None, {38, 22, 73, 17}},
    {"topright_shift", F, Z::TopRight, {9, 6}, S, {38, 24, 74, 15}},
    {"topright_alt", F, Z::TopRight, {9, 6}, A, {29, 22, 83, 17}},
    {"topright_shift_alt", F, Z::TopRight, {9, 6}, SA, {29, 24, 83, 15}},
    {"bottomleft", F, Z::BottomLeft, {9, 6}, None, {46, 18, 57, 25}},
    {"bottomleft_shift", F, Z::BottomLeft, {9, 6}, S, {47, 18, 56, 27}},
    {"bottomleft_alt", F, Z::BottomLeft, {9, 6}, A, {46, 12, 57, 33}},
    {"bottomleft_shift_alt", F, Z::BottomLeft, {9, 6}, SA, {47, 12, 56, 33}},
    {"bottomright", F, Z::BottomRight, {9, 6}, None, {38, 18, 73, 25}},
    {"bottomright_shift", F, Z::BottomRight, {9, 6}, S, {38, 18, 87, 27}},
    {"bottomright_alt", F, Z::BottomRight, {9, 6}, A, {29, 12, 83, 33}},
    {"bottomright_shift_alt", F, Z::BottomRight, {9, 6}, SA, {16, 12, 109, 33}},
    {"top", F, Z::Top, {9, 6}, None, {38, 22, 65, 17}},
    {"top_shift", F, Z::Top, {9, 6}, S, {38, 24, 65, 15}},
    {"top_alt", F, Z::Top, {9, 6}, A, {38, 24, 65, 10}},
    {"top_shift_alt", F, Z::Top, {9, 6}, SA, {38, 24, 65, 10}},
    {"left", F, Z::Left, {9, 6}, None, {46, 18, 57, 21}},
    {"left_shift", F, Z::Left, {9, 6}, S, {47, 18, 56, 21}},
    {"left_alt", F, Z::Left, {9, 6}, A, {47, 18, 47, 21}},
    {"left_shift_alt", F, Z::Left, {9, 6}, SA, {47, 18, 47, 21}},
    {"bottom", F, Z::Bottom, {9, 6}, None, {38, 18, 65, 25}},
    {"bottom_shift", F, Z::Bottom, {9, 6}, S, {38, 18, 65, 27}},
    {"bottom_alt", F, Z::Bottom, {9, 6}, A, {38, 12, 65, 33}},
    {"bottom_shift_alt", F, Z::Bottom, {9, 6}, SA, {38, 12, 65, 33}},
    {"right", F, Z::Right, {9, 6}, None, {38, 18, 73, 21}},
    {"right_shift", F, Z::Right, {9, 6}, S, {38, 18, 74, 21}},
    {"right_alt", F, Z::Right, {9, 6}, A, {29, 18, 83, 21}},
    {"right_shift_alt", F, Z::Right, {9, 6}, SA, {29, 18, 83, 21}},
    // Negative positions: truncation toward zero, not the floor.
    {"negative_move", N, Z::Body, {-7, -9}, None, {-2, -6, 65, 21}},
    {"negative_move_shift", N, Z::Body, {-7, -9}, S, {-5, -7, 65, 21}},
    {"negative_topleft", N, Z::TopLeft, {-7, -9}, None, {-2, -6, 69, 29}},
    // snapY(21 - 9 + 3) - 3 = 9: below the minimum height.
    {"negative_bottomright_minimum", N, Z::BottomRight, {-7, -9}, None, {2, 2, 57, 10}},
    // snapX(65 - 81 + 3) = 4 * (-13 div 4) = -12; the width stops at 10.
    {"negative_right_minimum", N, Z::Right, {-81, 0}, None, {2, 2, 10, 21}},
    {"negative_bottom_alt_minimum", N, Z::Bottom, {0, -9}, A, {2, 11, 65, 10}},
};

TEST_P(DragRectangles, MatchTheWorkedValues)
{
    // Only the grid and the first element are set; the other settings keep their defaults, which
    // give the 10 x 10 minimum these cases expect, and 60 x 16 gives the aspect ratio.
    const DragCase &c = GetParam();
    TMoverDragSettings settings;
    settings.gridX = settings.gridY = 4;
    settings.firstElement = QSize(60, 16);
    EXPECT_EQ(TRuntimeComponentMover::DragRectangle(c.mover, c.zone, c.delta, c.shift, settings), c.expected);
}

// Each instance is named by its name field, so a failure reads as, for example,
// AllZones/DragRectangles.MatchTheWorkedValues/topleft_alt.
INSTANTIATE_TEST_SUITE_P(AllZones, DragRectangles, ::testing::ValuesIn(dragCases),
                         [](const ::testing::TestParamInfo<DragCase> &info) { return std::string(info.param.name); });

TEST(DragRectangleFaults, AZeroGridAndAFlatFirstElementDoNotDivideByZero)
{
    TMoverDragSettings settings;
    settings.gridX = 0;
    settings.gridY = 0;
    settings.firstElement = QSize(60, 16);
    // A zero grid acts as a grid of 1, so the move is the raw (9, 6): (47, 24).
    EXPECT_EQ(TRuntimeComponentMover::DragRectangle(F, Z::Body, {9, 6}, None, settings), QRect(47, 24, 65, 21));
    // A line read from a file may be 0 high: Shift then resizes freely.
    settings.gridX = settings.gridY = 4;
    settings.firstElement = QSize(60, 0);
    // With a height of 0 no aspect ratio is applied, and Shift resizes by the raw delta: 65 + 9 =
    // 74, 21 + 6 = 27.
    EXPECT_EQ(TRuntimeComponentMover::DragRectangle(F, Z::BottomRight, {9, 6}, S, settings), QRect(38, 18, 74, 27));
    settings.firstElement = QSize(0, 16);
    // A width of 0 likewise gives the raw two-sided resize: left 38 - 9 = 29, width 65 + 18 = 83,
    // top 18 - 6 = 12, height 21 + 12 = 33.
    EXPECT_EQ(TRuntimeComponentMover::DragRectangle(F, Z::BottomRight, {9, 6}, SA, settings), QRect(29, 12, 83, 33));
}

TEST_F(OneLabel, AHandleDragResizesThroughTheSameRectangle)
{
    auto *element = host.AddImage(band, QStringLiteral("Plaatje"), QRect(40, 20, 60, 16));
    // Hiding the label, which has the same bounds, leaves the picture alone under the frame.
    label->hide();
    host.editor->SetSelection(true, element);
    // The right edge handle, dragged by (+9, 0) with the grid of 4.
    host.Drag(mover, QPoint(63, 10), QPoint(72, 10));
    EXPECT_EQ(element->geometry(), QRect(40, 20, 73 - 5, 16));
    // The top-left corner with Alt: both opposite edges move.
    element->SetBounds(40, 20, 60, 16);
    host.editor->Refresh();
    // (1, 1) to (10, 7) is the (9, 6) of the topleft_alt case: frame (46, 22, 49, 13) gives
    // element (48, 24, 44, 8), whose height is raised to the minimum 10.
    host.Drag(mover, QPoint(1, 1), QPoint(10, 7), Qt::AltModifier);
    EXPECT_EQ(element->geometry(), QRect(48, 24, 44, 10));
}

} // namespace
} // namespace korvel

#include "mover_test.moc"
