/*
 * Checks the environment editor dialog: a name and expression grid, local and global choices that
 * depend on whether a local table is given and the global flag, a new-entry panel whose builder
 * button goes through the SetExpressionBuilder hook, and grid edits written back to the table. The
 * fixture table has three report entries plus BTW, four rows in all, with BTW at row 3.
 */
#include "expr_support.h"

#include "expr/dialogs/environmenteditor.h"
#include "expr/environment.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace korvel;

namespace {

class EnvironmentEditorTest : public korvel::test::DutchTest
{
protected:
    void SetUp() override
    {
        DutchTest::SetUp();
        env.AddReportEntries();
        env.AddEntry(QStringLiteral("Btw"), QStringLiteral("1.21"));
    }
    // Tests install builder lambdas through the global hook, so it is cleared after each one.
    void TearDown() override { SetExpressionBuilder({}); }

    static QStringList column(const TKREnvironmentEditor &editor, int c)
    {
        // Each row must have an item in column c.
        QStringList out;
        for (int r = 0; r < editor.Grid()->rowCount(); ++r)
            out << editor.Grid()->item(r, c)->text();
        return out;
    }

    TKREvEnvironment env;
};

TEST_F(EnvironmentEditorTest, ShowsTheLocalTableFirst)
{
    // With the global flag false, the global choice is disabled and the local table shows.
    TKREnvironmentEditor editor(&env, false);
    EXPECT_EQ(editor.Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("Naam"));
    EXPECT_EQ(editor.Grid()->horizontalHeaderItem(1)->text(), QStringLiteral("Expressie"));
    EXPECT_TRUE(editor.LocalButton()->isChecked());
    EXPECT_FALSE(editor.GlobalButton()->isEnabled());
    EXPECT_EQ(column(editor, 0), (QStringList{"PAGENUMBER", "COLUMNNUMBER", "REPORTTITLE", "BTW"}));
    EXPECT_EQ(column(editor, 1), (QStringList{"0", "0", "''", "1.21"}));
}

TEST_F(EnvironmentEditorTest, WithoutAReportOnlyTheGlobalTable)
{
    // With no local table, the local choice is disabled and the global table, which holds APPNAME,
    // is shown.
    TKREnvironmentEditor editor(nullptr, true);
    EXPECT_FALSE(editor.LocalButton()->isEnabled());
    EXPECT_TRUE(editor.GlobalButton()->isChecked());
    EXPECT_EQ(editor.Shown(), &GlobalEnvironment());
    EXPECT_TRUE(column(editor, 0).contains(QStringLiteral("APPNAME")));
}

TEST_F(EnvironmentEditorTest, AddsThroughTheNewEntryPanel)
{
    TKREnvironmentEditor editor(&env, true);
    editor.findChild<QPushButton *>(QStringLiteral("AddButton"))->click();
    EXPECT_FALSE(editor.NewEntryPanel()->isHidden());
    editor.NewName()->setText(QStringLiteral("korting"));
    // The stub appends " * 2", so the builder round trip shows in the result: "0.1" becomes "0.1 *
    // 2".
    SetExpressionBuilder([](QWidget *, const QString &text) { return std::optional<QString>(text + QStringLiteral(" * 2")); });
    editor.NewExpression()->setText(QStringLiteral("0.1"));
    editor.findChild<QPushButton *>(QStringLiteral("BuilderButton"))->click();
    EXPECT_EQ(editor.NewExpression()->text(), QStringLiteral("0.1 * 2"));
    editor.findChild<QPushButton *>(QStringLiteral("NewOkButton"))->click();
    EXPECT_TRUE(editor.NewEntryPanel()->isHidden());
    EXPECT_EQ(env.Names().last(), QStringLiteral("KORTING"));
    EXPECT_EQ(column(editor, 1).last(), QStringLiteral("0.1 * 2"));

    // Cancel adds nothing.
    editor.AddClick();
    editor.NewName()->setText(QStringLiteral("weg"));
    editor.NewEntryCancel();
    // Four starting entries plus KORTING; the cancelled "weg" was not added.
    EXPECT_EQ(env.Count(), 5);
}

TEST_F(EnvironmentEditorTest, EditsCellsAndThroughTheBuilder)
{
    TKREnvironmentEditor editor(&env, true);
    // Row 3 is BTW. A name edit renames the entry and the cell is rewritten in upper case.
    editor.Grid()->item(3, 0)->setText(QStringLiteral("tarief"));
    EXPECT_EQ(env.Name(3), QStringLiteral("TARIEF"));
    EXPECT_EQ(editor.Grid()->item(3, 0)->text(), QStringLiteral("TARIEF"));
    editor.Grid()->item(3, 1)->setText(QStringLiteral("1.09"));
    EXPECT_EQ(env.Entry(3)->Expression(), QStringLiteral("1.09"));

    SetExpressionBuilder([](QWidget *, const QString &) { return std::optional<QString>(QStringLiteral("2")); });
    editor.Grid()->setCurrentCell(3, 1);
    // The builder hook receives the current cell's entry, and the stub's "2" is stored as its
    // expression.
    editor.findChild<QPushButton *>(QStringLiteral("EditButton"))->click();
    EXPECT_EQ(env.Entry(3)->Expression(), QStringLiteral("2"));

    // While a report runs the table is in use: the old text comes back.
    env.Activate();
    editor.Grid()->item(3, 1)->setText(QStringLiteral("3"));
    EXPECT_EQ(env.Entry(3)->Expression(), QStringLiteral("2"));
    // While the table is active the edit is refused, and the cell goes back to the stored text.
    EXPECT_EQ(editor.Grid()->item(3, 1)->text(), QStringLiteral("2"));
    env.Deactivate();

    // Delete does nothing.
    editor.findChild<QPushButton *>(QStringLiteral("DeleteButton"))->click();
    // Still the four fixture entries.
    EXPECT_EQ(env.Count(), 4);
}

} // namespace
