/*
 * Checks, for each designer command in the table, that it makes exactly one undo step, and that
 * one undo brings back the report's saved bytes from before it while redo brings back the bytes
 * from after it. Each test builds a fresh UndoFixture with a title band holding a picture and a
 * detail band holding three labels. It runs the command's prepare step, such as a selection, a
 * clipboard fill or an insert mode, and only then takes the baseline bytes and undo count. The
 * preparation is therefore part of the baseline and never has to be undone.
 */
#include "reportdesigner_support.h"

#include "designer/engine/elementsettings.h"
#include "report/band.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace korvel {
namespace {

using test::DesignerHost;
using test::ReportDesignerHost;

// A title band with a picture that carries designer settings (so every
// snapshot must bring add-ons back), a detail band with three labels.
struct UndoFixture
{
    // The host must stay the first member: members are built in declaration order, and every
    // member below reads from it.
    ReportDesignerHost host;
    TKRepDesigner *d = host.designer;
    TElementSettings *settings = d->ElementSettings();
    TKRDesignBand *title = host.AddBand(QStringLiteral("Titel"), 60, rbTitle);
    TKRDesignBand *detail = host.AddBand(QStringLiteral("Detail"), 150);
    // The three labels differ in left, top and width, so aligning, centring or spacing them has
    // something to change; the test asserts that the bytes differ.
    TKRDesignLabel *a = host.AddLabel(detail, QStringLiteral("A"), {10, 10, 60, 16});
    TKRDesignLabel *b = host.AddLabel(detail, QStringLiteral("B"), {100, 40, 40, 16});
    TKRDesignLabel *c = host.AddLabel(detail, QStringLiteral("C"), {200, 70, 30, 16});
    TKRDesignImage *p = host.AddImage(title, QStringLiteral("P"), {10, 5, 50, 30});

    UndoFixture()
    {
        // The picture's flag and group ID live in the settings, not the element, so every snapshot
        // must carry them back. RecountGroups runs after the group ID is set.
        settings->SetFlag(p, TElementSettings::BlockResize, true);
        settings->SetGroupID(p, 5);
        d->RecountGroups();
    }
    void click(QWidget *w) { host.Click(w, DesignerHost::Mid(w)); }
    void rightClick(QWidget *w) { host.Click(w, DesignerHost::Mid(w), {}, Qt::RightButton); }
    // The selection is cleared first so that the order of the calls is the selection order.
    void selectInOrder(const QList<QWidget *> &elements)
    {
        d->ClearSelection();
        for (QWidget *w : elements)
            d->SelectElement(w);
    }
    void selectThree() { selectInOrder({a, b, c}); }
    void changeCaptionWhenEdited()
    {
        // Only labels are changed and reported as changed. Any other element leaves changed as it
        // was passed in.
        d->OnEditProperties = [](TKRepDesigner *, QObject *element, bool &changed) {
            if (auto *label = qobject_cast<TKRCustomLabel *>(element)) {
                label->SetCaption(QStringLiteral("Gewijzigd"));
                changed = true;
            }
        };
    }
};

// The name serves as the test's label in output and as the source of its generated test name.
struct Command
{
    const char *name;
    std::function<void(UndoFixture &)> prepare;
    std::function<void(UndoFixture &)> command;
};

// gtest finds PrintTo in this namespace by argument lookup, so a failing case prints its name
// rather than raw struct bytes.
void PrintTo(const Command &command, std::ostream *out)
{
    *out << command.name;
}

const auto nothing = [](UndoFixture &) {};
const auto clickA = [](UndoFixture &f) { f.click(f.a); };
const auto three = [](UndoFixture &f) { f.selectThree(); };

const QList<Command> commands = {
    {"drag move", clickA,
     [](UndoFixture &f) { f.host.Drag(f.a, DesignerHost::Mid(f.a), DesignerHost::Mid(f.a) + QPoint(24, 16)); }},
    {"keyboard move", clickA, [](UndoFixture &f) { f.host.Key(Qt::Key_Right); }},
    {"keyboard resize", clickA, [](UndoFixture &f) { f.host.Key(Qt::Key_Down, Qt::ShiftModifier); }},
    {"resize by the right handle", clickA,
     [](UndoFixture &f) {
         // This is one pixel past the right edge at mid height: for label A (60 by 16) that is
         // (61, 8), dragged to (91, 8).
         const QPoint edge(f.a->width() + 1, f.a->height() / 2);
         f.host.Drag(f.a, edge, edge + QPoint(30, 0));
     }},
    {"align left", three, [](UndoFixture &f) { f.d->AlignLeft(); }},
    {"align right", three, [](UndoFixture &f) { f.d->AlignRight(); }},
    {"align top", three, [](UndoFixture &f) { f.d->AlignTop(); }},
    {"align bottom", three, [](UndoFixture &f) { f.d->AlignBottom(); }},
    {"centre horizontally", three, [](UndoFixture &f) { f.d->CenterHorizontal(); }},
    {"centre vertically", three, [](UndoFixture &f) { f.d->CenterVertical(); }},
    {"centre on the band horizontally", three, [](UndoFixture &f) { f.d->ParentCenterHorizontal(); }},
    {"centre on the band vertically", three, [](UndoFixture &f) { f.d->ParentCenterVertical(); }},
    {"equal spacing horizontally", [](UndoFixture &f) { f.selectInOrder({f.c, f.a, f.b}); },
     [](UndoFixture &f) { f.d->EqualSpaceHorizontal(); }},
    {"equal spacing vertically", [](UndoFixture &f) { f.selectInOrder({f.c, f.a, f.b}); },
     [](UndoFixture &f) { f.d->EqualSpaceVertical(); }},
    {"bring to front (menu)", clickA, [](UndoFixture &f) { f.host.menuAnswers = {emBringToFront}; f.rightClick(f.a); }},
    {"send to back (menu)", [](UndoFixture &f) { f.click(f.c); },
     [](UndoFixture &f) { f.host.menuAnswers = {emSendToBack}; f.rightClick(f.c); }},
    {"group (menu)", [](UndoFixture &f) { f.click(f.a); f.host.Click(f.b, DesignerHost::Mid(f.b), Qt::ShiftModifier); },
     [](UndoFixture &f) { f.host.menuAnswers = {emGroup}; f.rightClick(f.a); }},
    {"ungroup (menu)",
     [](UndoFixture &f) {
         // Group 7 gives A and B a group of their own, apart from the picture's group 5.
         f.settings->SetGroupID(f.a, 7);
         f.settings->SetGroupID(f.b, 7);
         f.click(f.a);
     },
     [](UndoFixture &f) { f.host.menuAnswers = {emUngroup}; f.rightClick(f.a); }},
    {"ungroup all (menu)",
     [](UndoFixture &f) {
         f.settings->SetGroupID(f.a, 7);
         f.settings->SetGroupID(f.b, 7);
         f.click(f.a);
     },
     [](UndoFixture &f) { f.host.menuAnswers = {emUngroupAll}; f.rightClick(f.a); }},
    {"enabled toggle (menu)", clickA, [](UndoFixture &f) { f.host.menuAnswers = {emEnabled}; f.rightClick(f.a); }},
    {"insert with the property dialog",
     [](UndoFixture &f) {
         // The insert and the property edit that follows it must together count as one step.
         f.changeCaptionWhenEdited();
         f.d->SetAutoEditAfterInsert(true);
         f.d->SetInsertMode(3);
     },
     [](UndoFixture &f) { f.host.Click(f.detail, QPoint(300, 100)); }},
    {"insert a band", [](UndoFixture &f) { f.d->SetInsertMode(2); },
     [](UndoFixture &f) { f.host.Click(f.detail, QPoint(300, 100)); }},
    {"delete an element with settings", [](UndoFixture &f) { f.click(f.p); },
     [](UndoFixture &f) { f.host.Key(Qt::Key_Delete); }},
    {"delete a band", [](UndoFixture &f) { f.host.Click(f.detail, QPoint(400, 130)); },
     [](UndoFixture &f) { f.host.Key(Qt::Key_Delete); }},
    {"cut", clickA, [](UndoFixture &f) { f.host.Key(Qt::Key_X, Qt::ControlModifier); }},
    {"paste a component", [](UndoFixture &f) { f.click(f.a); f.host.Key(Qt::Key_C, Qt::ControlModifier); },
     [](UndoFixture &f) { f.host.Key(Qt::Key_V, Qt::ControlModifier); }},
    {"paste text", [](UndoFixture &f) { QGuiApplication::clipboard()->setText(QStringLiteral("Hallo")); f.click(f.a); },
     [](UndoFixture &f) { f.host.Key(Qt::Key_V, Qt::ControlModifier); }},
    {"paste a picture",
     [](UndoFixture &f) {
         // A small filled image on the clipboard, pasted with Shift+Insert.
         QImage picture(20, 12, QImage::Format_RGB32);
         picture.fill(Qt::red);
         QGuiApplication::clipboard()->setImage(picture);
         f.click(f.a);
     },
     [](UndoFixture &f) { f.host.Key(Qt::Key_Insert, Qt::ShiftModifier); }},
    {"font name", clickA, [](UndoFixture &f) { f.d->SetFontName(QStringLiteral("Courier New")); }},
    {"font size", clickA, [](UndoFixture &f) { f.d->SetFontSize(14); }},
    {"font colour", clickA, [](UndoFixture &f) { f.d->SetFontColor(0x0000FF); }},
    {"font style", clickA, [](UndoFixture &f) { f.d->SetFontStyle(1, 1, 1); }},
    {"report font without a selection", nothing, [](UndoFixture &f) { f.d->SetFontSize(16); }},
    {"text alignment", clickA, [](UndoFixture &f) { f.d->SetTextAlignment(2); }},
    {"property dialog", [](UndoFixture &f) { f.changeCaptionWhenEdited(); f.click(f.a); },
     [](UndoFixture &f) { f.d->EditSelectedProperties(); }},
    {"report setting from its default",
     [](UndoFixture &f) {
         // The callback reacts only to the report object itself; edits of elements report no
         // change.
         f.d->OnEditProperties = [&f](TKRepDesigner *, QObject *element, bool &changed) {
             if (element == f.host.report) {
                 f.host.report->SetReportTitle(QStringLiteral("Omzet per maand"));
                 changed = true;
             }
         };
     },
     [](UndoFixture &f) { f.d->EditProperties(f.host.report); }},
};

class UndoIsExact : public ::testing::TestWithParam<Command>
{
};

TEST_P(UndoIsExact, OneStepBackGivesTheBytesBeforeAndRedoTheBytesAfter)
{
    UndoFixture f;
    GetParam().prepare(f);
    // The snapshot is taken after prepare, so selections and clipboard contents set there belong
    // to the baseline.
    const QByteArray before = f.host.Bytes();
    const int steps = f.d->UndoStack().UndoCount();
    // An empty baseline would make the equality checks below meaningless.
    ASSERT_FALSE(before.isEmpty());
    GetParam().command(f);
    const QByteArray after = f.host.Bytes();
    // A command that changes nothing would pass the undo and redo checks trivially, so that case
    // fails here first.
    ASSERT_NE(after, before) << "the command changed nothing";
    EXPECT_TRUE(f.d->Modified());
    // One command, one step.
    EXPECT_EQ(f.d->UndoStack().UndoCount(), steps + 1);

    // On failure the stack's last error is printed. The following byte check would otherwise only
    // show that the snapshots differ.
    ASSERT_TRUE(f.d->Undo()) << f.d->UndoStack().LastError().toStdString();
    EXPECT_EQ(f.host.Bytes(), before);
    // Undo leaves no element selected.
    EXPECT_EQ(f.d->SelectionCount(), 0);
    ASSERT_TRUE(f.d->Redo()) << f.d->UndoStack().LastError().toStdString();
    EXPECT_EQ(f.host.Bytes(), after);
}

// The name generator keeps only letters and digits, because gtest names may not hold spaces or
// brackets: "bring to front (menu)" becomes "bringtofrontmenu". The cast to unsigned char keeps
// std::isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(EveryCommand, UndoIsExact, ::testing::ValuesIn(commands.begin(), commands.end()),
                         [](const ::testing::TestParamInfo<Command> &info) {
                             std::string name;
                             for (const char *ch = info.param.name; *ch; ++ch)
                                 if (std::isalnum(static_cast<unsigned char>(*ch)))
                                     name += *ch;
                             return name;
                         });

} // namespace
} // namespace korvel
