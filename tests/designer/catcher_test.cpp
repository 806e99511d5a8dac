/*
 * Drives the editor's mouse click catcher with real Qt mouse events on a host window. The checks
 * cover Ctrl-drag rubber-band selection inside and across bands, the rubber band's visible widget
 * and how it is kept within the report, clicks left to other widgets, and the report's own menu
 * and property clicks. Insert mode is checked through an editor subclass that records InsertAt
 * calls. Finally, two standalone catchers share one report while the host editor's editing is off,
 * to pin the newest-first chain of enabled catchers and what happens when a catcher or its report
 * is destroyed.
 */
#include "designer_support.h"

#include "designer/surface/clickcatcher.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;

// A band with three labels in a row and a second band below.
struct ThreeLabels : ::testing::Test
{
    DesignerHost host;
    // Detail is 100 high; the label tops are 30, 40 and 30, so a and c share a row and b lies
    // lower.
    TKRDesignBand *band = host.AddBand(QStringLiteral("Detail"), 100);
    TKRDesignBand *footer = host.AddBand(QStringLiteral("Voet"), 60, rbSummary);
    TKRDesignLabel *a = host.AddLabel(band, QStringLiteral("A"), QRect(20, 30, 40, 16));
    TKRDesignLabel *b = host.AddLabel(band, QStringLiteral("B"), QRect(100, 40, 40, 16));
    TKRDesignLabel *c = host.AddLabel(band, QStringLiteral("C"), QRect(180, 30, 40, 16));
    TMouseClickCatcher *catcher = host.editor->Catcher();

    // Ctrl is held on press and release, which turns the drag into a rubber band; both points are
    // in w's coordinates.
    void RubberBand(QWidget *w, const QPoint &from, const QPoint &to)
    {
        host.Press(w, from, Qt::ControlModifier);
        host.MoveTo(w, to);
        host.Release(w, to, Qt::ControlModifier);
    }
};

TEST_F(ThreeLabels, CtrlDragInsideABandSelectsItsElementsInReadingOrder)
{
    // From (10,20) to (230,70) covers all three labels. The expected a, c, b orders them by rows
    // first (top 30 before 40), then by left within a row (20 before 180), not by creation order.
    // The selection frame ends up on the band that held the drag.
    RubberBand(band, QPoint(10, 20), QPoint(230, 70));
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({a, c, b}));
    EXPECT_EQ(host.mover()->parentWidget(), band);
    EXPECT_FALSE(catcher->RubberBandActive());
    // The labels did not move: a rubber band is no drag.
    EXPECT_EQ(a->geometry(), QRect(20, 30, 40, 16));
}

TEST_F(ThreeLabels, EdgesThatOnlyTouchCount)
{
    // Ends one pixel before b's left edge... and on it.
    RubberBand(band, QPoint(10, 20), QPoint(98, 70));
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({a}));
    // b's left edge is x 100; an end at 99 already counts as touching, while an end at 98 does
    // not.
    RubberBand(band, QPoint(10, 20), QPoint(99, 70));
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({a, b}));
}

TEST_F(ThreeLabels, ARubberBandBeyondTheBandSelectsTheBands)
{
    // The end lies 10 pixels below Detail's bottom, so the rectangle reaches past the band; the
    // selection then switches to the bands themselves, and the frame moves up to the report.
    RubberBand(band, QPoint(10, 20), QPoint(60, band->height() + 10));
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({band, footer}));
    EXPECT_EQ(host.mover()->parentWidget(), host.report);
}

TEST_F(ThreeLabels, TheRubberBandIsShownWhileDraggingAndConfinedToTheReport)
{
    // Press and move without release, so the rubber band is still live when inspected.
    host.Press(band, QPoint(10, 20), Qt::ControlModifier);
    host.MoveTo(band, QPoint(60, 50));
    ASSERT_TRUE(catcher->RubberBandActive());
    // QRect(QPoint, QPoint) takes both corners inclusively. Each corner is mapped from band to
    // report coordinates, because the catcher keeps its rectangle in report space and its widget
    // must match it.
    const QRect expected(band->mapTo(host.report, QPoint(10, 20)), band->mapTo(host.report, QPoint(60, 50)));
    EXPECT_EQ(catcher->RubberBandRect(), expected);
    ASSERT_TRUE(catcher->RubberBandWidget());
    EXPECT_EQ(catcher->RubberBandWidget()->geometry(), expected);
    EXPECT_TRUE(catcher->RubberBandWidget()->isVisible());
    // Beyond the report's left edge the end stops at the edge.
    host.MoveTo(host.report, QPoint(-50, 5));
    EXPECT_EQ(catcher->RubberBandRect().left(), 0);
    host.Release(host.report, QPoint(-50, 5), Qt::ControlModifier);
    EXPECT_FALSE(catcher->RubberBandWidget()->isVisible());
}

TEST_F(ThreeLabels, ClicksOutsideTheScrollAreaOrTheReportAreLeftAlone)
{
    auto *button = new QPushButton(QStringLiteral("Knop"), &host);
    // The scroll area spans x 0 to 899, so the button at x 920 lies outside it and outside the
    // report.
    host.scroll->setGeometry(0, 0, 900, 800);
    button->setGeometry(920, 10, 60, 30);
    button->show();
    int clicked = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });
    host.editor->SelectElement(a);
    host.Click(button, QPoint(10, 10));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(host.editor->SelectionList(), QList<QWidget *>({a}));
    // A click on the report outside every band empties the selection.
    host.Click(host.report, QPoint(5, 5));
    EXPECT_EQ(host.editor->SelectionCount(), 0);
}

TEST_F(ThreeLabels, TheReportsOwnClicksAskForItsMenuAndProperties)
{
    QList<QWidget *> menus, edited;
    host.editor->OnControlRightClicked = [&](QWidget *w, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        menus.append(w);
    };
    host.editor->OnControlDoubleClicked = [&](QWidget *w) { edited.append(w); };
    host.Click(host.report, QPoint(5, 5), {}, Qt::RightButton);
    EXPECT_EQ(menus, QList<QWidget *>({host.report}));
    // QTest::mouseDClick on the window handle takes window coordinates, hence the report point is
    // mapped to the host.
    QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, {}, host.report->mapTo(&host, QPoint(5, 5)));
    EXPECT_EQ(edited, QList<QWidget *>({host.report}));
}

// Insert mode: a left click is an insertion, never a selection.
class RecordingEditor : public TRuntimeComponentEditor
{
public:
    using TRuntimeComponentEditor::TRuntimeComponentEditor;
    // Each call is stored with its target and the x, y passed in, so the test can check which
    // control was hit and in whose coordinates.
    QList<std::tuple<QWidget *, int, int>> inserts;
    void InsertAt(QWidget *target, int x, int y) override { inserts.append({target, x, y}); }
};

TEST(ClickCatcherInsertMode, ALeftClickInsertsAtThePointOfTheControl)
{
    DesignerHost host;
    auto *band = host.AddBand(QStringLiteral("Detail"), 100);
    auto *label = host.AddLabel(band, QStringLiteral("A"), QRect(20, 30, 40, 16));
    // A second editor on the same host; the host's own editor is switched off first so that its
    // catcher does not compete for the clicks.
    RecordingEditor editor(&host, &host);
    host.editor->SetEditingEnabled(false);
    editor.SetParentControl(host.report);
    editor.SetEditingEnabled(true);
    editor.SetForwardMouseEvents(true);
    int leftClicks = 0;
    editor.OnControlLeftClicked = [&](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++leftClicks; };
    host.Click(label, QPoint(5, 6));
    host.Click(band, QPoint(300, 50));
    ASSERT_EQ(editor.inserts.size(), 2);
    // Coordinates arrive local to the clicked control: (5,6) inside the label, and (300,50) inside
    // the band, right of every label.
    EXPECT_EQ(editor.inserts.at(0), std::make_tuple(static_cast<QWidget *>(label), 5, 6));
    EXPECT_EQ(editor.inserts.at(1), std::make_tuple(static_cast<QWidget *>(band), 300, 50));
    EXPECT_EQ(leftClicks, 2);
    EXPECT_EQ(editor.SelectionCount(), 0);
    // Over the selection frame the click goes to the element beneath it too.
    editor.SetForwardMouseEvents(false);
    editor.SelectElement(label);
    editor.SetForwardMouseEvents(true);
    host.Click(label, QPoint(5, 6));
    ASSERT_EQ(editor.inserts.size(), 3);
    EXPECT_EQ(std::get<0>(editor.inserts.at(2)), label);
    // Dragging in insert mode inserts once and moves nothing.
    host.Drag(label, QPoint(5, 6), QPoint(40, 30));
    EXPECT_EQ(editor.inserts.size(), 4);
    EXPECT_EQ(label->pos(), QPoint(20, 30));
}

// --- chaining -------------------------------------------------------------------------------------

struct TwoCatchers : ::testing::Test
{
    DesignerHost host;
    TKRDesignBand *band = host.AddBand(QStringLiteral("Detail"), 100);
    TMouseClickCatcher first;
    TMouseClickCatcher second;
    QStringList seen;

    void SetUp() override
    {
        // With the host editor's editing off, its catcher is not enabled, so EnabledCatchers
        // starts empty and only these two take part.
        host.editor->SetEditingEnabled(false);
        for (auto [catcher, name] : {std::pair{&first, "eerste"}, std::pair{&second, "tweede"}}) {
            catcher->SetParentControl(host.report);
            // Each handler appends its catcher's name, so seen records the order in which one
            // click travelled through the chain.
            catcher->OnClick = [this, name = QString::fromLatin1(name)](QWidget *, int, bool &, int, int,
                                                                        Qt::KeyboardModifiers, bool) {
                seen.append(name);
            };
        }
    }
    void click()
    {
        seen.clear();
        host.Click(band, QPoint(30, 30));
    }
};

TEST_F(TwoCatchers, TheNewestSeesTheClickFirstAndDisablingInReverseRestoresAll)
{
    ASSERT_TRUE(TMouseClickCatcher::EnabledCatchers().isEmpty());
    first.SetEnabled(true);
    second.SetEnabled(true);
    EXPECT_EQ(TMouseClickCatcher::EnabledCatchers(), QList<TMouseClickCatcher *>({&second, &first}));
    click();
    EXPECT_EQ(seen, QStringList({"tweede", "eerste"}));
    second.SetEnabled(false);
    click();
    EXPECT_EQ(seen, QStringList({"eerste"}));
    first.SetEnabled(false);
    click();
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(TMouseClickCatcher::EnabledCatchers().isEmpty());
}

TEST_F(TwoCatchers, DisablingInTheWrongOrderKeepsTheOtherWorking)
{
    first.SetEnabled(true);
    second.SetEnabled(true);
    // The older catcher is disabled while the newer one is still enabled, and the newer one must
    // keep receiving clicks.
    first.SetEnabled(false);
    click();
    EXPECT_EQ(seen, QStringList({"tweede"}));
    second.SetEnabled(false);
    click();
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(TwoCatchers, ACatcherGoesWithItsReportAndNeedsOneToBeEnabled)
{
    first.SetEnabled(true);
    delete host.report;
    host.report = nullptr;
    EXPECT_FALSE(first.Enabled());
    EXPECT_EQ(first.ParentControl(), nullptr);
    // Without a parent control, SetEnabled(true) has no effect and the catcher stays out of the
    // chain.
    first.SetEnabled(true);
    EXPECT_FALSE(first.Enabled());
    EXPECT_TRUE(TMouseClickCatcher::EnabledCatchers().isEmpty());
}

TEST(ClickCatcherLifetime, ADestroyedCatcherLeavesTheChain)
{
    DesignerHost host(false);
    host.editor->SetEditingEnabled(false);
    {
        // The catcher lives on the stack; leaving the block destroys it while it is still enabled,
        // and the chain must drop it.
        TMouseClickCatcher catcher;
        catcher.SetParentControl(host.report);
        catcher.SetEnabled(true);
        EXPECT_EQ(TMouseClickCatcher::EnabledCatchers().size(), 1);
    }
    EXPECT_TRUE(TMouseClickCatcher::EnabledCatchers().isEmpty());
    host.editor->SetEditingEnabled(true);
    EXPECT_EQ(TMouseClickCatcher::EnabledCatchers(), QList<TMouseClickCatcher *>({host.editor->Catcher()}));
}

} // namespace
} // namespace korvel
