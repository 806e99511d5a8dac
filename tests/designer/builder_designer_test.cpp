// The designer's expression builder ("Expressie Wizard") and which builder
// the program's "..." buttons open.

#include "wizard_support.h"

#include "designer/dialogs/scripteditor.h"
#include "designer/wizards/expressionbuilder.h"
#include "expr/dialogs/environmenteditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include <deque>

using namespace korvel;

namespace {

// Fixture that replaces the builder's modal run with a queue of steps. Each opened builder dialog
// records its class name and is handled by the next queued step. A dialog with no step left fails
// the test and is rejected.
class DesignerBuilder : public korvel::test::WizardTest
{
protected:
    std::deque<std::function<int(QDialog &)>> steps;
    QStringList opened;

    void SetUp() override
    {
        WizardTest::SetUp();
        TKRExpressionBuilder::SetRunner([this](QDialog &d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            if (steps.empty()) {
                ADD_FAILURE() << "no step for " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            auto step = std::move(steps.front());
            steps.pop_front();
            return step(d);
        });
    }
    void TearDown() override
    {
        // These hooks are global and the runner captures this, so they are cleared before the base
        // teardown; no later test then reaches this fixture. Any step still queued fails the test.
        TKRExpressionBuilder::SetRunner({});
        SetExpressionBuilder({});
        SetDataModuleDataSets({});
        EXPECT_TRUE(steps.empty()) << steps.size() << " step(s) not used";
        WizardTest::TearDown();
    }
    // A step for any builder: sets the text (when given) and answers.
    void Answer(const QString &text, bool ok)
    {
        // A null text leaves the builder's text as it opened. The step returns the dialog's own
        // result after accept or reject.
        steps.push_back([text, ok](QDialog &d) {
            auto *b = qobject_cast<TKRExpressionBuilder *>(&d);
            if (!b)
                return int(QDialog::Rejected);
            if (!text.isNull())
                b->Edit()->setPlainText(text);
            ok ? b->accept() : b->reject();
            return b->result();
        });
    }
};

} // namespace

// The designer's builder has Dutch captions and a hidden variable button. Each operator button
// inserts its keyword, padded with spaces, into an edit that was emptied first.
TEST_F(DesignerBuilder, DutchCaptionsAndNoVariablePage)
{
    TKRDExpressionBuilder b(host->designer);
    EXPECT_EQ(b.windowTitle(), QStringLiteral("Expressie Wizard"));
    EXPECT_EQ(b.Heading()->text(), QStringLiteral("Voer expressie in:"));
    EXPECT_TRUE(b.VariableButton()->isHidden());
    struct Case
    {
        const char *caption;
        const char *inserted;
    };
    for (const Case &c : {Case{"Not", " not "}, Case{"EN", " and "}, Case{"OF", " or "}, Case{"<>", " <> "}}) {
        b.Edit()->clear();
        ASSERT_NE(b.OperatorButton(QString::fromLatin1(c.caption)), nullptr) << c.caption;
        b.OperatorButton(QString::fromLatin1(c.caption))->click();
        EXPECT_EQ(b.Edit()->toPlainText(), QString::fromLatin1(c.inserted)) << c.caption;
    }
    // Item 0 of the category list is Alles; item 2 is checked as a second fixed entry.
    b.ShowFunctionPage();
    EXPECT_EQ(b.CategoryList()->item(0)->text(), QStringLiteral("Alles"));
    EXPECT_EQ(b.CategoryList()->item(2)->text(), QStringLiteral("Wiskundig & Reeks"));
}

// Next to the dataset at index 0, Geheim is listed. Its hidden plt_id and its __sleutel alias are
// left out, and a display label is shown in parentheses after two spaces. TakeField inserts
// Dataset.field.
TEST_F(DesignerBuilder, FieldsOfTheDesignersDatasetsWithoutTheHiddenOnes)
{
    auto *geheim = new TQuery(host->designer->Datamodule());
    geheim->setObjectName(QStringLiteral("Geheim"));
    geheim->SetSQLText(QStringLiteral("select plt_id, plt_naam, plt_postcode as __sleutel from plaatsen"));
    geheim->Open();
    geheim->FindField(QStringLiteral("plt_naam"))->SetDisplayLabel(QStringLiteral("Plaatsnaam"));
    geheim->FindField(QStringLiteral("plt_id"))->SetVisible(false);
    TKRDExpressionBuilder b(host->designer);
    b.ShowFieldPage();
    ASSERT_EQ(b.DatasetList()->count(), 2);
    EXPECT_EQ(b.DatasetList()->item(1)->text(), QStringLiteral("Geheim"));
    b.SelectDataset(1);
    QStringList shown;
    for (int i = 0; i < b.FieldList()->count(); ++i)
        shown << b.FieldList()->item(i)->text();
    EXPECT_EQ(shown, QStringList{QStringLiteral("plt_naam  (Plaatsnaam)")});
    b.FieldList()->setCurrentRow(0);
    b.Edit()->clear();
    b.TakeField();
    EXPECT_EQ(b.Edit()->toPlainText(), QStringLiteral("Geheim.plt_naam"));

    // The designer's field filter may hide a field by emptying its entry.
    host->designer->OnShowDatafield = [](QObject *field, QString &caption) {
        // Emptying the caption drops the field from the list; here plt_postcode of the dataset at
        // index 0 is dropped.
        if (qobject_cast<TField *>(field)->FieldName() == QLatin1String("plt_postcode"))
            caption.clear();
    };
    b.SelectDataset(0);
    shown.clear();
    for (int i = 0; i < b.FieldList()->count(); ++i)
        shown << b.FieldList()->item(i)->text();
    EXPECT_EQ(shown, QStringList({QStringLiteral("plt_id"), QStringLiteral("plt_naam")}));
}

// MAROON is refused by the designer's builder and accepted by the engine's builder; SUM is
// accepted by the designer's builder too.
TEST_F(DesignerBuilder, FunctionsOfCategoryEightAreNeverOffered)
{
    TKRDExpressionBuilder designer(host->designer);
    TKRExpressionBuilder engine(nullptr, nullptr);
    designer.ShowFunctionPage();
    engine.ShowFunctionPage();
    EXPECT_FALSE(designer.SelectFunction(QStringLiteral("MAROON")));
    EXPECT_TRUE(engine.SelectFunction(QStringLiteral("MAROON")));
    EXPECT_TRUE(designer.SelectFunction(QStringLiteral("SUM")));
}

// Continuing with SUM shows one argument, labelled with its type. Its button opens a nested
// builder of the designer's own class, with a heading naming the argument position and the
// function. The accepted text becomes the argument, and TakeFunction inserts SUM(arg) at the
// cursor after the existing text.
TEST_F(DesignerBuilder, ArgumentsAndTheNestedHeading)
{
    TKRDExpressionBuilder b(host->designer);
    b.ShowFunctionPage();
    ASSERT_TRUE(b.SelectFunction(QStringLiteral("SUM")));
    b.ContinueWithFunction();
    ASSERT_EQ(b.ArgumentLabels().size(), 1);
    EXPECT_EQ(b.ArgumentLabels()[0]->text(), QStringLiteral("Argument 1 - numeric"));
    QString heading;
    QString nestedClass;
    // This queued step plays the nested dialog: it records the class and the heading, then accepts
    // with a field as the argument.
    steps.push_back([&](QDialog &d) {
        auto *nested = qobject_cast<TKRExpressionBuilder *>(&d);
        nestedClass = QString::fromLatin1(d.metaObject()->className());
        heading = nested->Heading()->text();
        nested->Edit()->setPlainText(QStringLiteral("Plaatsen.plt_id"));
        nested->accept();
        return nested->result();
    });
    b.ArgumentButtons()[0]->click();
    EXPECT_EQ(heading, QStringLiteral("Geef 1. parameter voor SUM"));
    EXPECT_EQ(nestedClass, QStringLiteral("korvel::TKRDExpressionBuilder"));
    b.Edit()->setPlainText(QStringLiteral("1 + "));
    b.Edit()->moveCursor(QTextCursor::End);
    b.TakeFunction();
    EXPECT_EQ(b.Edit()->toPlainText(), QStringLiteral("1 + SUM(Plaatsen.plt_id)"));
}

// Validate returns the same message it shows through the prompt, once per call. Errors begin with
// ERROR:, an empty literal gives ERROR: with nothing after it, and a field evaluates against the
// designer's Plaatsen dataset.
TEST_F(DesignerBuilder, ValidationWithTheDesignersDatasets)
{
    TKRDExpressionBuilder b(host->designer);
    struct Case
    {
        const char *expression;
        const char *shown;
    };
    const Case cases[] = {
        {"1/0", "ERROR: Kan niet delen door 0"},
        {"''", "ERROR: "},
        {"Plaatsen.plt_naam", "Er zijn geen fouten. Resultaat is : Ommen"},
    };
    for (const Case &c : cases) {
        host->prompt.shown.clear();
        b.Edit()->setPlainText(QString::fromLatin1(c.expression));
        EXPECT_EQ(b.Validate(), QString::fromLatin1(c.shown));
        ASSERT_EQ(host->prompt.shown.size(), 1) << c.expression;
        EXPECT_EQ(host->prompt.shown[0].text, QString::fromLatin1(c.shown));
    }
}

// After InstallExpressionBuilders, the property dialog's dots button and the script editor open
// the designer's builder. The environment editor and a widget outside the designer open the
// engine's builder, as the final list checks in call order.
TEST_F(DesignerBuilder, EachDotButtonOpensItsBuilderAndCancelKeepsTheText)
{
    InstallExpressionBuilders();
    // A property dialog of the designer window.
    TPropertyDialog dialog(QStringLiteral("TTest"), QStringLiteral("Test"), QString(), 0, host.get());
    auto *edit = new QLineEdit(QStringLiteral("Plaatsen.plt_id"), &dialog);
    QPushButton *dots = dialog.AddExpressionButton(&dialog, edit, QStringLiteral("ExpressionButton"));
    // Rejected, so the edit keeps its text even though the step changed the builder's text.
    Answer(QStringLiteral("iets anders"), false);
    dots->click();
    EXPECT_EQ(edit->text(), QStringLiteral("Plaatsen.plt_id"));
    Answer(QStringLiteral("Plaatsen.plt_naam"), true);
    dots->click();
    EXPECT_EQ(edit->text(), QStringLiteral("Plaatsen.plt_naam"));

    // The script editor's insertion: at the selection, the clipboard untouched.
    QGuiApplication::clipboard()->setText(QStringLiteral("klembord"));
    QPlainTextEdit memo(QStringLiteral("begin x end"), host.get());
    QTextCursor cursor = memo.textCursor();
    // Selects only the x at offset 6.
    cursor.setPosition(6);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    // Cancelling leaves the memo unchanged; accepting replaces just the selected x.
    Answer(QString(), false);
    InsertExpressionAtSelection(host.get(), &memo);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("begin x end"));
    Answer(QStringLiteral("1 + 1"), true);
    InsertExpressionAtSelection(host.get(), &memo);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("begin 1 + 1 end"));
    // The insertion does not use the clipboard, which still holds the text set before.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("klembord"));

    // The environment editor gets the engine's builder, also inside the designer.
    TKREnvironmentEditor editor(nullptr, true, host.get());
    editor.AddClick();
    editor.NewExpression()->setText(QStringLiteral("2"));
    Answer(QString(), false);
    // Found by object name; the rejected builder leaves the expression at 2.
    editor.findChild<QPushButton *>(QStringLiteral("BuilderButton"))->click();
    EXPECT_EQ(editor.NewExpression()->text(), QStringLiteral("2"));
    // And anything outside the designer too.
    QWidget elsewhere;
    Answer(QStringLiteral("3"), true);
    // An accepted builder yields its text as the optional; here 3, starting from 2.
    EXPECT_EQ(RunExpressionBuilder(&elsewhere, QStringLiteral("2")), std::optional<QString>(QStringLiteral("3")));

    // Class names of every builder opened in this test, in call order.
    EXPECT_EQ(opened, QStringList({QStringLiteral("korvel::TKRDExpressionBuilder"),
                                   QStringLiteral("korvel::TKRDExpressionBuilder"),
                                   QStringLiteral("korvel::TKRDExpressionBuilder"),
                                   QStringLiteral("korvel::TKRDExpressionBuilder"),
                                   QStringLiteral("korvel::TKRExpressionBuilder"),
                                   QStringLiteral("korvel::TKRExpressionBuilder")}));
}
