/*
 * Checks the input dialog's layout in dialog units, its initial state, and how it accepts and
 * cancels.
 */
#include "expr/dialogs/inputquery.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvel;

namespace {

// Layout values are in dialog units: an x value is multiplied by the unit width and divided by 4,
// a y value by the unit height and divided by 8. So the 180 × 63 box measures 180·w/4 by 63·h/8
// pixels, each value truncated by integer division.
TEST(InputQuery, GeometryFollowsTheDialogUnits)
{
    TKRInputQuery box(QStringLiteral("Plaats"), QStringLiteral("Welke plaats?"), QStringLiteral("Zwolle"));
    const QSize u = TKRInputQuery::DialogUnits(box.font());
    ASSERT_GT(u.width(), 0);
    EXPECT_EQ(box.size(), QSize(180 * u.width() / 4, 63 * u.height() / 8));
    EXPECT_EQ(box.Prompt()->pos(), QPoint(8 * u.width() / 4, 8 * u.height() / 8));
    EXPECT_EQ(box.Edit()->x(), 8 * u.width() / 4);
    EXPECT_EQ(box.Edit()->y(), 19 * u.height() / 8);
    EXPECT_EQ(box.Edit()->width(), 164 * u.width() / 4);
    EXPECT_EQ(box.OkButton()->geometry(), QRect(38 * u.width() / 4, 41 * u.height() / 8, 50 * u.width() / 4, 14 * u.height() / 8));
    EXPECT_EQ(box.CancelButton()->x(), 92 * u.width() / 4);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Plaats"));
    EXPECT_EQ(box.Edit()->maxLength(), 255);
    EXPECT_EQ(box.Edit()->selectedText(), QStringLiteral("Zwolle"));
    EXPECT_TRUE(box.OkButton()->isDefault());
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
}

// Typing into the edit field and clicking OK accepts the dialog with the typed text; Escape on the
// dialog rejects it.
TEST(InputQuery, OkAcceptsAndEscapeCancels)
{
    TKRInputQuery box(QStringLiteral("t"), QStringLiteral("p"), QString());
    box.show();
    QTest::keyClicks(box.Edit(), QStringLiteral("Ede"));
    box.OkButton()->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(box.Text(), QStringLiteral("Ede"));

    TKRInputQuery other(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("x"));
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

} // namespace
