#include "designer_support.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace korvel {
namespace {

// Real X events through xdotool, with real timing; run-xdotool.sh starts
// Xvfb and a window manager for it.
bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QString shotsDir()
{
    return qEnvironmentVariable("KORVEL_SHOTS_DIR");
}

void screenshot(QWidget &window, const QString &name)
{
    const QString dir = shotsDir();
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    // The whole screen as the X server shows it, window manager and all.
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), QDir(dir).filePath(name + QStringLiteral("-screen.png"))});
}

TEST(RealMouse, ADragByXdotoolLandsWhereTheOffscreenDragDoes)
{
    if (qEnvironmentVariable("KORVEL_XDOTOOL_TEST") != QLatin1String("1"))
        GTEST_SKIP() << "needs an X server with a window manager: run tests/designer/run-xdotool.sh";
    test::DesignerHost host(false);
    host.mover()->SetClock(nullptr); // the real clock, as the user has it
    host.setWindowTitle(QStringLiteral("Ontwerper test"));
    host.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::qWait(500);
    EXPECT_GE(host.width(), 1200) << "the window manager did not maximise the window";
    host.scroll->setGeometry(host.rect());

    auto *band = host.AddBand(QStringLiteral("Detail"), 120);
    auto *label = host.AddLabel(band, QStringLiteral("L1"), QRect(40, 20, 60, 16));
    auto *second = host.AddLabel(band, QStringLiteral("L2"), QRect(140, 60, 60, 16));
    auto *third = host.AddLabel(band, QStringLiteral("L3"), QRect(240, 20, 60, 16));
    host.editor->SetGridSizeX(4);
    host.editor->SetGridSizeY(4);
    QTest::qWait(200);

    // Select by a real click on the label, then drag the frame by (+5, +5).
    const QPoint onLabel = label->mapToGlobal(QPoint(20, 8));
    ASSERT_TRUE(xdotool({"mousemove", QString::number(onLabel.x()), QString::number(onLabel.y())}));
    QTest::qWait(200);
    ASSERT_TRUE(xdotool({"click", "1"}));
    QTest::qWait(600); // longer than a double click
    ASSERT_EQ(host.editor->SelectionList(), QList<QWidget *>({label}));
    screenshot(host, QStringLiteral("one-selected"));

    const QPoint start = host.mover()->mapToGlobal(QPoint(20, 10));
    xdotool({"mousemove", QString::number(start.x()), QString::number(start.y())});
    QTest::qWait(150);
    xdotool({"mousedown", "1"});
    QTest::qWait(100);
    xdotool({"mousemove", QString::number(start.x() + 2), QString::number(start.y() + 2)});
    QTest::qWait(100);
    xdotool({"mousemove", QString::number(start.x() + 5), QString::number(start.y() + 5)});
    QTest::qWait(200);
    xdotool({"mouseup", "1"});
    QTest::qWait(300);
    EXPECT_EQ(label->pos(), QPoint(44, 24));
    EXPECT_EQ(label->size(), QSize(60, 16));

    // The same drag with Shift pressed on the way: no grid.
    label->SetBounds(40, 20, 60, 16);
    host.editor->Refresh();
    QTest::qWait(600);
    const QPoint again = host.mover()->mapToGlobal(QPoint(20, 10));
    xdotool({"mousemove", QString::number(again.x()), QString::number(again.y())});
    QTest::qWait(150);
    xdotool({"mousedown", "1"});
    QTest::qWait(100);
    xdotool({"keydown", "shift"});
    xdotool({"mousemove", QString::number(again.x() + 5), QString::number(again.y() + 5)});
    QTest::qWait(200);
    xdotool({"mouseup", "1"});
    xdotool({"keyup", "shift"});
    QTest::qWait(300);
    EXPECT_EQ(label->pos(), QPoint(45, 25));

    // A real double click edits the element once.
    int edited = 0;
    host.editor->OnControlDoubleClicked = [&](QWidget *w) { edited += w == label; };
    QTest::qWait(600);
    const QPoint onIt = label->mapToGlobal(QPoint(20, 8));
    xdotool({"mousemove", QString::number(onIt.x()), QString::number(onIt.y())});
    QTest::qWait(150);
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    QTest::qWait(400);
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(label->pos(), QPoint(45, 25));

    // Several selected: grey handles.
    host.editor->SelectElement(second);
    host.editor->SelectElement(third);
    QTest::qWait(300);
    EXPECT_EQ(host.editor->SelectionCount(), 3);
    screenshot(host, QStringLiteral("several-selected"));
}

} // namespace
} // namespace korvel
