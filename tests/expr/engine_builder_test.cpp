// The engine's expression builder: insertion at the cursor, functions with
// their arguments, fields, named expressions and validation, and what the
// environment editor gets from it.

#include "expr_data_support.h"
#include "expr_support.h"

#include "expr/dialogs/environmenteditor.h"
#include "expr/dialogs/expressionbuilder.h"
#include "expr/environment.h"
#include "platform/data/sqldataset.h"
#include "platform/userprompt.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <deque>
#include <functional>

using namespace korvel;

namespace {

// Every dialog the builder runs goes through a runner that pops the next queued Step, so a test
// scripts modal dialogs in advance and in order. prompt collects the messages that validation
// shows.
class EngineBuilder : public korvel::test::DutchTest
{
protected:
    using Step = std::function<int(QDialog &)>;
    // Installed by setUserPrompt in SetUp; validation tests read prompt.shown and clear it before
    // each click.
    RecordingPrompt prompt;
    // First in, first out: one step per expected dialog run. TearDown fails the test if any are
    // left.
    std::deque<Step> steps;
    QStringList opened; // class of every dialog run

    void SetUp() override
    {
        DutchTest::SetUp();
        setUserPrompt(&prompt);
        // The runner is set through a static on the class and captures this, so TearDown must
        // clear it before the fixture is destroyed.
        TKRExpressionBuilder::SetRunner([this](QDialog &d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            // With no step queued, the dialog counts as rejected, so the code under test sees a
            // cancel instead of blocking on a modal loop.
            if (steps.empty()) {
                ADD_FAILURE() << "no step for " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            // Moved out and popped before it is called, so a step that opens a nested dialog finds
            // the next step already at the front.
            Step step = std::move(steps.front());
            steps.pop_front();
            // The int returned becomes the dialog's result code for the caller.
            return step(d);
        });
    }
    void TearDown() override
    {
        // Global hooks are reset here so a test's lambdas do not outlive it.
        TKRExpressionBuilder::SetRunner({});
        SetExpressionBuilder({});
        SetDataModuleDataSets({});
        setUserPrompt(nullptr);
        EXPECT_TRUE(steps.empty()) << steps.size() << " step(s) not used";
    }
    // A builder step: types or clicks inside, then OK or cancel.
    void Expect(std::function<void(TKRExpressionBuilder &)> inside, bool ok)
    {
        // A dialog of another class fails the cast, is reported and is rejected.
        steps.push_back([inside, ok](QDialog &d) {
            auto *b = qobject_cast<TKRExpressionBuilder *>(&d);
            EXPECT_NE(b, nullptr) << d.metaObject()->className();
            if (!b)
                return int(QDialog::Rejected);
            // inside runs before accept or reject, so its edits are what the caller reads back.
            inside(*b);
            if (ok)
                b->accept();
            else
                b->reject();
            // QDialog::result() is Accepted after accept() and Rejected after reject().
            return b->result();
        });
    }
    // Sets the anchor at from and the position at to, which selects [from, to): "AxB" with 1 and 2
    // selects "x", and equal values leave a bare cursor.
    static void SetCursor(TKRExpressionBuilder &b, const QString &text, int from, int to)
    {
        b.Edit()->setPlainText(text);
        QTextCursor c = b.Edit()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        b.Edit()->setTextCursor(c);
    }
};

QPushButton *button(QWidget *w, const char *name)
{
    // Searches all descendants by objectName and returns null if none match.
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}

} // namespace

// Each operator replaces the selection with its text between blanks, and the word operators go in
// lower case. The cursor lands right after the insertion: for "<>", " <> " is 4 long, so the
// position is 1 + 4 = 5.
TEST_F(EngineBuilder, OperatorsAndKeywordsGoInWithTheirBlanksAtTheCursor)
{
    TKRExpressionBuilder b(nullptr, nullptr);
    struct Case
    {
        const char *caption;
        const char *inserted;
    };
    const Case cases[] = {{"+", " + "},   {"-", " - "},     {"*", " * "},    {"/", " / "},   {"=", " = "},
                          {"<", " < "},   {">", " > "},     {"<>", " <> "},  {"<=", " <= "}, {">=", " >= "},
                          {"Not", " not "}, {"And", " and "}, {"Or", " or "}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        // "A[x]B" with x selected: the operator replaces it.
        SetCursor(b, QStringLiteral("AxB"), 1, 2);
        // Operator buttons are found by their caption, not by objectName.
        QPushButton *op = b.OperatorButton(QString::fromLatin1(c.caption));
        ASSERT_NE(op, nullptr);
        (op)->click();
        const QString expected = QStringLiteral("A") + QString::fromLatin1(c.inserted) + QStringLiteral("B");
        EXPECT_EQ(b.Edit()->toPlainText(), expected);
        EXPECT_EQ(b.Edit()->textCursor().position(), 1 + int(strlen(c.inserted)));
        EXPECT_FALSE(b.Edit()->textCursor().hasSelection());
    }
}

// The function flow: FunctionButton shows FunctionPage, ContinueButton builds one argument row per
// parameter, and ArgumentOkButton inserts NAME(args) at the cursor (position 4, after "1 + "),
// leaves the cursor at the end and goes back to page 0.
TEST_F(EngineBuilder, FunctionWithItsArgumentAtTheCursor)
{
    TKRExpressionBuilder b(nullptr, nullptr);
    SetCursor(b, QStringLiteral("1 + "), 4, 4);
    (button(&b, "FunctionButton"))->click();
    EXPECT_EQ(b.Pages()->currentWidget()->objectName(), QStringLiteral("FunctionPage"));
    // The first category is "All", which lists every function.
    EXPECT_EQ(b.CategoryList()->item(0)->text(), QStringLiteral("All"));
    ASSERT_TRUE(b.SelectFunction(QStringLiteral("SUM")));
    EXPECT_EQ(b.SyntaxLabel()->text(), QStringLiteral("SUM(<X>)"));
    EXPECT_EQ(b.ExplanationLabel()->text(), QStringLiteral("Sums the numeric <X>"));
    (button(&b, "ContinueButton"))->click();
    ASSERT_EQ(b.ArgumentEdits().size(), 1);
    EXPECT_EQ(b.ArgumentLabels()[0]->text(), QStringLiteral("Argument 1 - nummer waarde"));
    b.ArgumentEdits()[0]->setText(QStringLiteral("Orders.Amount"));
    (button(&b, "ArgumentOkButton"))->click();
    EXPECT_EQ(b.Edit()->toPlainText(), QStringLiteral("1 + SUM(Orders.Amount)"));
    EXPECT_EQ(b.Edit()->textCursor().position(), b.Edit()->toPlainText().size());
    // Page 0 is the editing page the builder returns to.
    EXPECT_EQ(b.Pages()->currentIndex(), 0);
}

TEST_F(EngineBuilder, FunctionsOfACategorySortedAndArgumentsJoined)
{
    TKRExpressionBuilder b(nullptr, nullptr);
    b.ShowFunctionPage();
    // Within one category the list is sorted by name, and SUM is not in category 2.
    b.SelectCategory(2);
    QStringList names;
    for (int i = 0; i < b.FunctionList()->count(); ++i)
        names << b.FunctionList()->item(i)->text();
    EXPECT_FALSE(names.isEmpty());
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    EXPECT_FALSE(names.contains(QStringLiteral("SUM"))) << "SUM is statistical";
    // Several arguments, one row each 40 pixels apart, joined with ", ".
    b.SelectCategory(0);
    ASSERT_TRUE(b.SelectFunction(QStringLiteral("COPY")));
    // Same as clicking ContinueButton: one label, edit and builder button per parameter.
    b.ContinueWithFunction();
    ASSERT_EQ(b.ArgumentEdits().size(), 3);
    EXPECT_EQ(b.ArgumentLabels()[0]->text(), QStringLiteral("Argument 1 - tekstwaarde"));
    EXPECT_EQ(b.ArgumentEdits()[1]->y() - b.ArgumentEdits()[0]->y(), 40);
    b.ArgumentEdits()[0]->setText(QStringLiteral("'abc'"));
    b.ArgumentEdits()[1]->setText(QStringLiteral("1"));
    b.ArgumentEdits()[2]->setText(QStringLiteral("2"));
    // Cleared so the inserted call is the whole text.
    b.Edit()->clear();
    b.TakeFunction();
    // Arguments are joined in order with ", " inside the parentheses.
    EXPECT_EQ(b.Edit()->toPlainText(), QStringLiteral("COPY('abc', 1, 2)"));
}

// An argument's builder button runs a nested builder through the runner. Its heading names the
// parameter number and function, and its edit starts with the argument text fully selected. OK
// copies the text back; cancel leaves the argument as it was.
TEST_F(EngineBuilder, NestedArgumentBuilderHasItsHeadingAndCancelKeepsTheArgument)
{
    TKRExpressionBuilder b(nullptr, nullptr);
    b.ShowFunctionPage();
    ASSERT_TRUE(b.SelectFunction(QStringLiteral("SUM")));
    b.ContinueWithFunction();
    b.ArgumentEdits()[0]->setText(QStringLiteral("1"));
    QString heading;
    // Queued before the click because the click runs the nested dialog at once, inside the runner.
    Expect([&](TKRExpressionBuilder &nested) {
        heading = nested.Heading()->text();
        EXPECT_EQ(nested.Edit()->textCursor().selectedText(), QStringLiteral("1")) << "the whole text selected at first";
        nested.Edit()->setPlainText(QStringLiteral("2 * 3"));
    }, true);
    (b.ArgumentButtons()[0])->click();
    EXPECT_EQ(heading, QStringLiteral("Voer 1. parameter in voor SUM"));
    EXPECT_EQ(b.ArgumentEdits()[0]->text(), QStringLiteral("2 * 3"));
    Expect([](TKRExpressionBuilder &nested) { nested.Edit()->setPlainText(QStringLiteral("weg")); }, false);
    (b.ArgumentButtons()[0])->click();
    EXPECT_EQ(b.ArgumentEdits()[0]->text(), QStringLiteral("2 * 3"));
}

// Every validate click shows exactly one message. On success the result is shown in Dutch format
// (5 / 2 as "2,5") and booleans as True. Errors start with "FOUT: ".
TEST_F(EngineBuilder, ValidationShowsTheResultOrTheError)
{
    TKRExpressionBuilder b(nullptr, nullptr);
    struct Case
    {
        const char *expression;
        const char *shown;
    };
    const Case cases[] = {
        {"1/0", "FOUT: Kan niet delen door 0"},
        {"''", "FOUT: "},
        {"1 + 2", "Er zijn geen fouten. Resultaat is : 3"},
        {"5 / 2", "Er zijn geen fouten. Resultaat is : 2,5"},
        {"'ab' + 'c'", "Er zijn geen fouten. Resultaat is : abc"},
        {"1 = 1", "Er zijn geen fouten. Resultaat is : True"},
        {"NIETBESTAAND(1)", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        // Cleared so the size check counts only this click's message.
        prompt.shown.clear();
        b.Edit()->setPlainText(QString::fromLatin1(c.expression));
        (button(&b, "ValidateButton"))->click();
        ASSERT_EQ(prompt.shown.size(), 1);
        // For an unknown function only the prefix is checked.
        if (c.shown)
            EXPECT_EQ(prompt.shown[0].text, QString::fromLatin1(c.shown));
        else
            EXPECT_TRUE(prompt.shown[0].text.startsWith(QLatin1String("FOUT: "))) << prompt.shown[0].text.toStdString();
    }
}

// Open(heading, text) runs the builder through the runner and returns true only on OK. Expression
// then holds the text with line breaks removed ("1 +\r\n2" gives "1 +2"). After cancel it is
// empty, not the "oud" passed in. An empty heading gives "Enter expression:".
TEST_F(EngineBuilder, OkReturnsTheTextWithoutLineBreaksAndCancelReturnsNothing)
{
    {
        TKRExpressionBuilder b(nullptr, nullptr);
        Expect([](TKRExpressionBuilder &x) { x.Edit()->setPlainText(QStringLiteral("1 +\r\n2")); }, true);
        ASSERT_TRUE(b.Open(QString(), QStringLiteral("oud")));
        EXPECT_EQ(b.Expression(), QStringLiteral("1 +2"));
        EXPECT_EQ(b.Heading()->text(), QStringLiteral("Enter expression:"));
    }
    {
        TKRExpressionBuilder b(nullptr, nullptr);
        Expect([](TKRExpressionBuilder &x) { x.Edit()->setPlainText(QStringLiteral("nieuw")); }, false);
        EXPECT_FALSE(b.Open(QStringLiteral("Kop"), QStringLiteral("oud")));
        EXPECT_TRUE(b.Expression().isEmpty());
        EXPECT_EQ(b.Heading()->text(), QStringLiteral("Kop"));
    }
    {
        TKRExpressionBuilder b(nullptr, nullptr);
        // ClearButton empties the edit, so OK returns an empty expression.
        Expect([](TKRExpressionBuilder &x) { (button(&x, "ClearButton"))->click(); }, true);
        ASSERT_TRUE(b.Open(QString(), QStringLiteral("oud")));
        EXPECT_TRUE(b.Expression().isEmpty());
    }
}

TEST_F(EngineBuilder, EnvironmentEditorOpensTheBuilderAndKeepsItsTextOnCancel)
{
    // The hook makes the editor's builder button run the real engine builder, so the queued Expect
    // steps drive it.
    SetExpressionBuilder([](QWidget *parent, const QString &text) { return RunEngineExpressionBuilder(parent, text); });
    TKREvEnvironment env;
    env.AddEntry(QStringLiteral("Btw"), QStringLiteral("1.21"));
    TKREnvironmentEditor editor(&env, false);
    // Opens the new-entry panel, whose expression text is handed to the builder.
    editor.AddClick();
    editor.NewExpression()->setText(QStringLiteral("2 + 2"));
    Expect([](TKRExpressionBuilder &b) {
        EXPECT_EQ(b.Edit()->toPlainText(), QStringLiteral("2 + 2"));
        b.Edit()->setPlainText(QStringLiteral("anders"));
    }, false);
    (editor.findChild<QPushButton *>(QStringLiteral("BuilderButton")))->click();
    EXPECT_EQ(editor.NewExpression()->text(), QStringLiteral("2 + 2"));
    Expect([](TKRExpressionBuilder &b) { b.Edit()->setPlainText(QStringLiteral("3 * 3")); }, true);
    (editor.findChild<QPushButton *>(QStringLiteral("BuilderButton")))->click();
    EXPECT_EQ(editor.NewExpression()->text(), QStringLiteral("3 * 3"));

    // "&Edit" on the entry: cancel leaves it, OK replaces it.
    editor.NewEntryCancel();
    // Row 0 is Btw, the only entry.
    editor.Grid()->setCurrentCell(0, 0);
    // Cancel leaves the entry alone even though the builder's text was cleared.
    Expect([](TKRExpressionBuilder &b) { b.Edit()->clear(); }, false);
    editor.EditClick();
    EXPECT_EQ(env.Expressions().value(0), QStringLiteral("1.21"));
    Expect([](TKRExpressionBuilder &b) { b.Edit()->setPlainText(QStringLiteral("1.09")); }, true);
    editor.EditClick();
    EXPECT_EQ(env.Expressions().value(0), QStringLiteral("1.09"));
    // Four builder runs, one for each queued step.
    EXPECT_EQ(opened, QStringList(4, QStringLiteral("korvel::TKRExpressionBuilder")));
}

// The variable page lists names from the local table and the global table in upper case, and shows
// the expression of the selected name. Koers goes into the process-wide global table, so it is
// deleted at the end to keep other tests from seeing it.
TEST_F(EngineBuilder, VariablePageListsLocalAndGlobalNamesAndModifiesThem)
{
    TKREvEnvironment local;
    local.AddEntry(QStringLiteral("Btw"), QStringLiteral("1.21"));
    GlobalEnvironment().AddEntry(QStringLiteral("Koers"), QStringLiteral("0.9"));
    TKRExpressionBuilder b(nullptr, &local);
    // The button is visible when the builder is given a local table.
    EXPECT_FALSE(b.VariableButton()->isHidden());
    (b.VariableButton())->click();
    EXPECT_EQ(b.Pages()->currentWidget()->objectName(), QStringLiteral("VariablePage"));
    QStringList names;
    for (int i = 0; i < b.VariableList()->count(); ++i)
        names << b.VariableList()->item(i)->text();
    EXPECT_TRUE(names.contains(QStringLiteral("BTW")));
    EXPECT_TRUE(names.contains(QStringLiteral("KOERS")));
    b.VariableList()->setCurrentRow(int(names.indexOf(QStringLiteral("KOERS"))));
    EXPECT_EQ(b.VariableExpression()->text(), QStringLiteral("0.9"));
    b.VariableList()->setCurrentRow(int(names.indexOf(QStringLiteral("BTW"))));
    EXPECT_EQ(b.VariableExpression()->text(), QStringLiteral("1.21"));

    // "&Modify variables": the environment editor on the local table, global allowed.
    steps.push_back([&local](QDialog &d) {
        auto *editor = qobject_cast<TKREnvironmentEditor *>(&d);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(QDialog::Rejected);
        EXPECT_EQ(editor->Shown(), &local);
        EXPECT_TRUE(editor->GlobalButton()->isEnabled());
        editor->AddClick();
        editor->NewName()->setText(QStringLiteral("Korting"));
        editor->NewExpression()->setText(QStringLiteral("0.1"));
        editor->NewEntryOk();
        return int(QDialog::Accepted);
    });
    (b.findChild<QPushButton *>(QStringLiteral("ModifyVariablesButton")))->click();
    // The list is refilled after the editor closes, so the new entry appears.
    EXPECT_FALSE(b.VariableList()->findItems(QStringLiteral("KORTING"), Qt::MatchExactly).isEmpty());

    b.Edit()->clear();
    b.VariableList()->setCurrentItem(b.VariableList()->findItems(QStringLiteral("BTW"), Qt::MatchExactly).first());
    (b.findChild<QPushButton *>(QStringLiteral("VariableOkButton")))->click();
    EXPECT_EQ(b.Edit()->toPlainText(), QStringLiteral("BTW"));
    GlobalEnvironment().DeleteEntry(QStringLiteral("Koers"));
}

// The dataset list shows datasets found under the form first, including own, which sits one level
// down inside container, and then those from the data-module hook. The first is selected at once.
// Picking a dataset lists its fields in query order. FieldOkButton inserts "Dataset.field" at the
// cursor and FieldCancelButton inserts nothing.
TEST_F(EngineBuilder, FieldPageListsTheFormsDatasetsThenTheDataModules)
{
    korvel::test::DemoData demo;
    TADOQuery *ritten = demo.query(QStringLiteral("Ritten"), QStringLiteral("select rit_id, rit_klant from ritten"));
    // The hook returns only ritten; TearDown clears it.
    SetDataModuleDataSets([ritten] { return QList<TDataSet *>{ritten}; });
    QWidget form;
    QWidget container(&form);
    // Parented to container, so Qt deletes it with the form.
    auto *own = new TADOQuery(&container);
    own->setObjectName(QStringLiteral("OpHetFormulier"));
    TKRExpressionBuilder b(&form, nullptr);
    (button(&b, "FieldButton"))->click();
    ASSERT_EQ(b.DatasetList()->count(), 2);
    EXPECT_EQ(b.DatasetList()->item(0)->text(), QStringLiteral("OpHetFormulier"));
    EXPECT_EQ(b.DatasetList()->item(1)->text(), QStringLiteral("Ritten"));
    EXPECT_EQ(b.DatasetList()->currentRow(), 0) << "the first is selected at once";
    b.SelectDataset(1);
    ASSERT_EQ(b.FieldList()->count(), 2);
    EXPECT_EQ(b.FieldList()->item(1)->text(), QStringLiteral("rit_klant"));
    b.FieldList()->setCurrentRow(1);
    b.Edit()->setPlainText(QStringLiteral("x"));
    // Cursor at the end, so the field text is appended after "x".
    b.Edit()->moveCursor(QTextCursor::End);
    (button(&b, "FieldOkButton"))->click();
    EXPECT_EQ(b.Edit()->toPlainText(), QStringLiteral("xRitten.rit_klant"));
    // Cancel on the page inserts nothing.
    b.ShowFieldPage();
    b.SelectDataset(1);
    b.FieldList()->setCurrentRow(0);
    (button(&b, "FieldCancelButton"))->click();
    EXPECT_EQ(b.Edit()->toPlainText(), QStringLiteral("xRitten.rit_klant"));
    // Validation knows the listed datasets.
    prompt.shown.clear();
    b.Edit()->setPlainText(QStringLiteral("Ritten.rit_id > 0"));
    // Validation resolves Ritten.rit_id against the datasets the field page lists.
    b.Validate();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Er zijn geen fouten. Resultaat is : True"));
}
