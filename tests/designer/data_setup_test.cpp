// The data setup dialogs driven as a user drives them, on the demo database.

#include "data_support.h"

#include "datasetup/runtimedatamodule.h"
#include "datasetup/runtimemessages.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/datasource.h"
#include "platform/data/dbgrid.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "report/design/designelements.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace korvel;
using korvel::test::DataSetupTest;

namespace {

// The SQL has one named parameter, :soort. The test types this text and later checks that the
// stored SQL is unchanged.
const QString kSoortSql = QStringLiteral("select * from klanten where kla_soort = :soort");

// This looks a key up in the default datasetup message table, so the expected texts follow that
// table instead of being written out here.
QString message(const char *key)
{
    return RuntimeMessage(DefaultDatasetupMessages(), QString::fromLatin1(key));
}

} // namespace

// A new query through the dialogs, its parameter in each of the three modes.
TEST_F(DataSetupTest, NewQueryAndItsParameterModes)
{
    // This step is queued first because New > Query opens the query edit form before anything
    // else. The Params click inside it takes the next step.
    Expect<TBDEQueryEditForm>([](TBDEQueryEditForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Query"));
        FillQuery(form, QStringLiteral("Klanten"), kSoortSql);
        QTest::mouseClick(form.ParamsButton(), Qt::LeftButton);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    Expect<TQueryParamEditForm>([](TQueryParamEditForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Parameters"));
        // Karakter is stored as ftString, as checked below.
        SetParamMode(form, QStringLiteral("soort"), TQueryParamEditForm::AskBeforePrint, QStringLiteral("Karakter"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    // The flag starts clear, so the checks after the dialog prove that adding the dataset set it.
    EXPECT_FALSE(host->editor->Modified());
    const bool changed = RunDatasets([this](TDBSetupForm &form) { ChooseNew(form, QStringLiteral("Query")); });
    EXPECT_TRUE(changed);
    EXPECT_TRUE(host->editor->Modified());
    auto *query = qobject_cast<TQuery *>(Module()->FindDataSet(QStringLiteral("Klanten")));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->SQLText(), kSoortSql);
    EXPECT_EQ(query->Params()->ParamByName(QStringLiteral("soort"))->DataType(), ftString);
    EXPECT_EQ(Module()->ParamPromptList(), QStringList{QStringLiteral("Klanten.soort")});
    EXPECT_EQ(query->DataSources().size(), 1) << "a new dataset gets its data source";

    // Each case is one parameter-mode change: the mode, the text typed (used only for FixedValue),
    // and whether the parameter should then be prompted and bound. Only FromMaster leaves the
    // parameter unbound, and only AskBeforePrint puts it on the prompt list.
    struct Case { TQueryParamEditForm::Mode mode; const char *value; bool prompted; bool bound; };
    // The cases run in order against the same query, so each one starts from the mode the previous
    // one left: ask after a fixed value, master after ask, and ask again after master.
    const Case cases[] = {
        {TQueryParamEditForm::FixedValue, "Gemeente", false, true},
        {TQueryParamEditForm::AskBeforePrint, "", true, true},
        {TQueryParamEditForm::FromMaster, "", false, false},
        {TQueryParamEditForm::AskBeforePrint, "", true, true},
        // Back to a fixed value: the report no longer asks.
        {TQueryParamEditForm::FixedValue, "Particulier", false, true},
    };
    for (const Case &c : cases) {
        // The flag is cleared each round, so every case must set it on its own.
        host->editor->SetModified(false);
        // The Properties click below reopens this edit form, and its Params click opens the
        // parameter form for the next step.
        Expect<TBDEQueryEditForm>([](TBDEQueryEditForm &form) {
            QTest::mouseClick(form.ParamsButton(), Qt::LeftButton);
            QTest::mouseClick(form.OkButton(), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        Expect<TQueryParamEditForm>([c](TQueryParamEditForm &form) {
            // An empty type leaves the type combo alone, so soort keeps the Karakter type chosen
            // when it was created.
            SetParamMode(form, QStringLiteral("soort"), c.mode, QString(), QString::fromUtf8(c.value));
            QTest::mouseClick(form.OkButton(), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        RunDatasets([query](TDBSetupForm &form) {
            form.SelectDataSet(query);
            QTest::mouseClick(form.PropertiesButton(), Qt::LeftButton);
        });
        // The mode is printed on failure to show which case broke.
        EXPECT_TRUE(host->editor->Modified()) << c.mode;
        EXPECT_EQ(Module()->IsParamPrompted(QStringLiteral("Klanten"), QStringLiteral("soort")), c.prompted) << c.mode;
        TParam *p = query->Params()->ParamByName(QStringLiteral("soort"));
        EXPECT_EQ(p->Bound(), c.bound) << c.mode;
        // The typed text only matters for a fixed value, so it is compared only then.
        if (c.mode == TQueryParamEditForm::FixedValue)
            EXPECT_EQ(p->Text(), QString::fromUtf8(c.value));
    }
    // The last case left the fixed value Particulier, and the query now runs with it.
    query->Open();
    EXPECT_GT(query->RecordCount(), 0) << "the fixed value Particulier finds rows";
}

TEST_F(DataSetupTest, CancellingANewDatasetDiscardsIt)
{
    Expect<TBDEQueryEditForm>([](TBDEQueryEditForm &form) {
        FillQuery(form, QStringLiteral("Weg"), QStringLiteral("select * from ritten"));
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    // A cancelled edit form makes RunDatasets return false. The dataset that New had started is
    // not kept, and the report is not marked modified.
    EXPECT_FALSE(RunDatasets([this](TDBSetupForm &form) { ChooseNew(form, QStringLiteral("Query")); }));
    EXPECT_TRUE(Module()->DataSets().isEmpty());
    EXPECT_FALSE(host->editor->Modified());
}

TEST_F(DataSetupTest, CancellingAnEditKeepsTheQueryAsItWas)
{
    // The query is created in code with the module as parent, so the module lists it. The prompt
    // flag for klant is set directly.
    auto *query = new TQuery(Module());
    query->setObjectName(QStringLiteral("Ritten"));
    query->SetSQLText(QStringLiteral("select * from ritten where rit_klant = :klant"));
    Module()->SetParamPrompted(QStringLiteral("Ritten"), QStringLiteral("klant"), true);
    // The edit form changes the name and SQL and accepts a parameter dialog, but is then
    // cancelled. All of it, including the prompt list, must stay as it was.
    Expect<TBDEQueryEditForm>([](TBDEQueryEditForm &form) {
        FillQuery(form, QStringLiteral("Anders"), QStringLiteral("select * from klanten where kla_id = :id"));
        QTest::mouseClick(form.ParamsButton(), Qt::LeftButton);
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    Expect<TQueryParamEditForm>([](TQueryParamEditForm &form) {
        SetParamMode(form, QStringLiteral("id"), TQueryParamEditForm::AskBeforePrint);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(RunDatasets([query](TDBSetupForm &form) {
        form.SelectDataSet(query);
        QTest::mouseClick(form.PropertiesButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(query->objectName(), QStringLiteral("Ritten"));
    EXPECT_EQ(query->SQLText(), QStringLiteral("select * from ritten where rit_klant = :klant"));
    EXPECT_EQ(Module()->ParamPromptList(), QStringList{QStringLiteral("Ritten.klant")});
    EXPECT_FALSE(host->editor->Modified());
}

// A new query whose name is emptied gets "Query" and the first free number.
TEST_F(DataSetupTest, EmptyNameBecomesQueryWithNumber)
{
    // Query1 is taken, so the emptied name becomes Query2, the first free number.
    auto *other = new TQuery(Module());
    other->setObjectName(QStringLiteral("Query1"));
    Expect<TBDEQueryEditForm>([](TBDEQueryEditForm &form) {
        // A new query is first offered the name Dataset1.
        EXPECT_EQ(form.NameEdit()->text(), QStringLiteral("Dataset1"));
        // FillQuery with an empty name only clears the field and types nothing.
        FillQuery(form, QString(), QStringLiteral("select * from plaatsen"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    RunDatasets([this](TDBSetupForm &form) { ChooseNew(form, QStringLiteral("Query")); });
    EXPECT_NE(Module()->FindDataSet(QStringLiteral("Query2")), nullptr);
}

TEST_F(DataSetupTest, ParametersNeedASelectStatement)
{
    Expect<TBDEQueryEditForm>([](TBDEQueryEditForm &form) {
        FillQuery(form, QStringLiteral("Wis"), QStringLiteral("\n  delete from ritten where rit_id = :id"));
        // A delete statement is refused as a parameter source, so EditParameters returns false and
        // no parameter form opens. No step is queued for one, so if it opened, the runner would
        // fail.
        EXPECT_FALSE(form.EditParameters());
        FillQuery(form, QStringLiteral("Wis"), QStringLiteral("\n  Select * from ritten where rit_id = :id"));
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    RunDatasets([this](TDBSetupForm &form) { ChooseNew(form, QStringLiteral("Query")); });
    // Exactly one message, with the error icon, is shown over the whole run.
    ASSERT_EQ(host->prompt.shown.size(), 1);
    EXPECT_EQ(host->prompt.shown[0].text, message("Error activating query"));
    EXPECT_EQ(host->prompt.shown[0].icon, UserPrompt::Icon::Error);
}

TEST_F(DataSetupTest, SqlFieldAssistant)
{
    // The step captures this so it can read host->prompt while the form is still open.
    Expect<TBDEQueryEditForm>([this](TBDEQueryEditForm &form) {
        form.NameEdit()->clear();
        form.SqlEdit()->setPlainText(QStringLiteral("blijft"));
        // With the name empty, the assistant leaves the SQL as typed and shows one message, which
        // is checked after the dialogs close.
        QTest::mouseClick(form.AssistantButton(), Qt::LeftButton);
        EXPECT_EQ(form.SqlEdit()->toPlainText(), QStringLiteral("blijft"));
        EXPECT_EQ(host->prompt.shown.size(), 1);
        QTest::keyClicks(form.NameEdit(), QStringLiteral("plaatsen"));
        // Using the name as the table name, the assistant writes a SELECT of every column of
        // plaatsen, one per line, with a leading comma before each column after the first.
        QTest::mouseClick(form.AssistantButton(), Qt::LeftButton);
        EXPECT_EQ(form.SqlEdit()->toPlainText(),
                  QStringLiteral("SELECT \nplt_id\n   , plt_naam\n   , plt_postcode\nFROM plaatsen"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    RunDatasets([this](TDBSetupForm &form) { ChooseNew(form, QStringLiteral("Query")); });
    ASSERT_GE(host->prompt.shown.size(), 1);
    EXPECT_EQ(host->prompt.shown[0].text, QStringLiteral("Voer eerst een geldige tabelnaam in en probeer opnieuw"));
    EXPECT_EQ(host->prompt.shown[0].title, QStringLiteral("Controle gegevens"));
    TDataSet *ds = Module()->FindDataSet(QStringLiteral("plaatsen"));
    ASSERT_NE(ds, nullptr);
    ds->Open();
    // The three columns the assistant listed are the fields the dataset opens with.
    EXPECT_EQ(ds->FieldCount(), 3);
}

TEST_F(DataSetupTest, DeletingTheMainDatasetIsRefusedAnotherAsks)
{
    auto *main = new TQuery(Module());
    main->setObjectName(QStringLiteral("Klanten"));
    auto *other = new TQuery(Module());
    other->setObjectName(QStringLiteral("Ritten"));
    host->report->SetDataSet(main);

    // Deleting the main dataset is refused with a message and no question. Deleting the other one
    // asks first, and the queued No keeps it.
    RunDatasets([&](TDBSetupForm &form) {
        EXPECT_EQ(form.MainCombo()->currentText(), QStringLiteral("Klanten"));
        form.SelectDataSet(main);
        QTest::mouseClick(form.DeleteButton(), Qt::LeftButton);
        form.SelectDataSet(other);
        // The answer is queued only after the refusal, which asks nothing, so No answers the
        // confirmation for the second delete.
        host->prompt.answers = {UserPrompt::Answer::No};
        QTest::mouseClick(form.DeleteButton(), Qt::LeftButton);
    });
    ASSERT_EQ(host->prompt.shown.size(), 2);
    EXPECT_EQ(host->prompt.shown[0].text, message("ErrorDeleteMainDatabase"));
    EXPECT_EQ(host->prompt.shown[1].text, message("DeleteDatabaseConfirmation"));
    // Both datasets remain and the report is not modified, because nothing was deleted.
    EXPECT_EQ(Module()->DataSets().size(), 2);
    EXPECT_FALSE(host->editor->Modified());

    // Yes is queued before the dialog opens. The list drops to one item while the dialog is still
    // open.
    host->prompt.answers = {UserPrompt::Answer::Yes};
    RunDatasets([&](TDBSetupForm &form) {
        form.SelectDataSet(other);
        QTest::mouseClick(form.DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(form.DataSetList()->count(), 1);
    });
    EXPECT_EQ(Module()->DataSets(), QList<TDataSet *>{main});
    EXPECT_TRUE(host->editor->Modified());
}

TEST_F(DataSetupTest, ChoosingTheMainDataset)
{
    auto *a = new TQuery(Module());
    a->setObjectName(QStringLiteral("Klanten"));
    RunDatasets([](TDBSetupForm &form) {
        // The combo's first entry is empty. Choosing Klanten by its text makes it the report's
        // dataset.
        EXPECT_EQ(form.MainCombo()->itemText(0), QString());
        form.MainCombo()->setCurrentText(QStringLiteral("Klanten"));
    });
    EXPECT_EQ(host->report->DataSet(), a);
    EXPECT_TRUE(host->editor->Modified());
}

TEST_F(DataSetupTest, ViewDataShowsRows)
{
    auto *q = new TQuery(Module());
    q->setObjectName(QStringLiteral("Plaatsen"));
    q->SetSQLText(QStringLiteral("select * from plaatsen"));
    int rows = -1;
    // The view dialog is a plain QDialog. Its step counts the rows in the model of the TDBGrid it
    // contains and closes it as accepted.
    Expect<QDialog>([&rows](QDialog &view) {
        auto *grid = view.findChild<TDBGrid *>();
        EXPECT_NE(grid, nullptr);
        // The guard lets a missing grid fail the check above without a null dereference, and rows
        // then stays -1.
        if (grid)
            rows = grid->model()->rowCount();
        return int(QDialog::Accepted);
    });
    RunDatasets([q](TDBSetupForm &form) {
        form.SelectDataSet(q);
        QTest::mouseClick(form.ViewButton(), Qt::LeftButton);
        // After viewing, the list entry no longer ends with " (closed)", so the dataset stays
        // open.
        EXPECT_FALSE(form.DataSetList()->currentItem()->text().endsWith(QStringLiteral(" (closed)")));
    });
    EXPECT_EQ(rows, 20);
}

TEST_F(DataSetupTest, ClosingRefreshesFieldCaptions)
{
    auto *q = new TQuery(Module());
    q->setObjectName(QStringLiteral("Plaatsen"));
    q->SetSQLText(QStringLiteral("select * from plaatsen"));
    // The query is opened so that the field exists and its display label can be set.
    q->Open();
    q->FieldByName(QStringLiteral("plt_naam"))->SetDisplayLabel(QStringLiteral("Plaats"));
    TKRDesignBand *band = host->AddBand(QStringLiteral("Detail"), 40);
    auto *text = new TKRDesignDBText(host.get(), band);
    text->SetDataSet(q);
    text->SetDataField(QStringLiteral("plt_naam"));
    // Before the Datasets dialog runs, the caption is still the field name.
    EXPECT_EQ(text->Caption(), QStringLiteral("plt_naam"));
    // Opening and closing the dialog with no action is enough to refresh the caption from the
    // display label.
    RunDatasets([](TDBSetupForm &) {});
    EXPECT_EQ(text->Caption(), QStringLiteral("Plaats"));
}

TEST_F(DataSetupTest, WithoutDatasetEditOnlyTheMainChoice)
{
    TDataSetupSettings settings;
    settings.AllowDatasetEdit = false;
    RunDatasets(
        [](TDBSetupForm &form) {
            // Each button must be hidden, and its text is printed on failure to show which one was
            // not.
            for (QPushButton *b : {form.NewButton(), form.PropertiesButton(), form.FieldsButton(), form.DeleteButton(),
                                   form.ViewButton()})
                EXPECT_TRUE(b->isHidden()) << b->text().toStdString();
            EXPECT_FALSE(form.MainCombo()->isHidden());
        },
        settings);
}

// A table linked to a query through the link dialog.
TEST_F(DataSetupTest, TableWithLinkFields)
{
    auto *master = new TQuery(Module());
    master->setObjectName(QStringLiteral("Klanten"));
    master->SetSQLText(QStringLiteral("select * from klanten"));
    // The master is created in code, so it gets its data source from the query kind, as a new
    // dataset from the dialogs would.
    QueryKind()->CreateDataSource(master);
    Expect<TBDETableEditForm>([](TBDETableEditForm &form) {
        form.NameEdit()->setText(QStringLiteral("Ritten"));
        // Browse fills the table combo from the database, which must then list ritten.
        QTest::mouseClick(form.BrowseButton(), Qt::LeftButton);
        EXPECT_GE(form.TableCombo()->findText(QStringLiteral("ritten")), 0);
        form.TableCombo()->setCurrentText(QStringLiteral("ritten"));
        form.MasterCombo()->setCurrentText(QStringLiteral("Klanten"));
        // The Link click opens the field-list form, handled by the next step, before the link text
        // is checked.
        QTest::mouseClick(form.LinkButton(), Qt::LeftButton);
        EXPECT_EQ(form.LinkEdit()->text(), QStringLiteral("kla_id=rit_klant"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    Expect<TDBSetupFieldlistForm>([](TDBSetupFieldlistForm &form) {
        // value(0) gives null when the field is missing, and the pair count check then fails.
        form.MasterList()->setCurrentItem(form.MasterList()->findItems(QStringLiteral("kla_id"), Qt::MatchExactly).value(0));
        form.DetailList()->setCurrentItem(
            form.DetailList()->findItems(QStringLiteral("rit_klant"), Qt::MatchExactly).value(0));
        QTest::mouseClick(form.AddButton(), Qt::LeftButton);
        EXPECT_EQ(form.PairList()->count(), 1);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    RunDatasets([this](TDBSetupForm &form) { ChooseNew(form, QStringLiteral("Tabel")); });
    auto *table = qobject_cast<TTable *>(Module()->FindDataSet(QStringLiteral("Ritten")));
    ASSERT_NE(table, nullptr);
    // The master side of the pair becomes MasterFields and the detail side becomes
    // IndexFieldNames.
    EXPECT_EQ(table->MasterFields(), QStringLiteral("kla_id"));
    EXPECT_EQ(table->IndexFieldNames(), QStringLiteral("rit_klant"));
    master->Open();
    table->Open();
    // For every master row, every table row must carry that row's kla_id in rit_klant. The first
    // mismatch ends the test.
    for (master->First(); !master->Eof(); master->Next()) {
        const int id = master->FieldByName(QStringLiteral("kla_id"))->AsInteger();
        for (table->First(); !table->Eof(); table->Next())
            ASSERT_EQ(table->FieldByName(QStringLiteral("rit_klant"))->AsInteger(), id);
    }
}

TEST_F(DataSetupTest, ParameterTypeNames)
{
    const QStringList expected = {"BCD", "Logisch", "Currency", "Datum", "DatumTijd", "Integer",
                                  "Float", "Smallint", "Karakter", "Tijd", "Word"};
    EXPECT_EQ(ParamTypeNames(), expected);
    // Each name must survive a round trip from name to type and back to name. This fails if two
    // names map to the same type.
    for (const QString &name : expected)
        EXPECT_EQ(ParamTypeName(ParamTypeOfName(name)), name);
}

// The list shows a long database name shortened, and a closed dataset as such.
TEST_F(DataSetupTest, ListDescriptions)
{
    auto *t = new TTable(Module());
    t->setObjectName(QStringLiteral("Ritten"));
    // The name has 30 characters. It is listed as its first 3 characters, then "...", then its
    // last 12, giving ABC...STUVWXYZ1234.
    t->SetDatabaseName(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"));
    t->SetTableName(QStringLiteral("ritten"));
    RunDatasets([](TDBSetupForm &form) {
        ASSERT_EQ(form.DataSetList()->count(), 1);
        // The entry is the name, a tab, the shortened database name, a colon and the table name,
        // then " (closed)" because the table was never opened.
        EXPECT_EQ(form.DataSetList()->item(0)->text(), QStringLiteral("Ritten\tABC...STUVWXYZ1234:ritten (closed)"));
    });
}

// Without a designer attached to the kind the user is told, and nothing is made.
TEST_F(DataSetupTest, KindWithoutDesigner)
{
    TDataSetupEditor other(*host->editor);
    // With no runtime editor on the query kind, NewDataSet shows a message and returns null.
    QueryKind()->SetRuntimeEditor(nullptr);
    // The form is built directly, not through EditDatasets, so the dialog runner takes no step.
    TDBSetupForm form(*host->editor, TDataSetupSettings{});
    EXPECT_EQ(form.NewDataSet(QueryKind()), nullptr);
    ASSERT_EQ(host->prompt.shown.size(), 1);
    EXPECT_EQ(host->prompt.shown[0].text, QStringLiteral("RuntimeEditor not assigned!"));
    EXPECT_TRUE(Module()->DataSets().isEmpty());
}

// SQL with %% expressions is kept as the master text beside the query.
TEST_F(DataSetupTest, ExpressionSqlIsKeptAsMasterText)
{
    // %%1+1%% is an expression. The module keeps the text with the expression as master text,
    // while the query runs it evaluated, here to 2.
    const QString sql = QStringLiteral("select * from ritten\nwhere rit_id < %%1+1%%");
    Expect<TBDEQueryEditForm>([sql](TBDEQueryEditForm &form) {
        FillQuery(form, QStringLiteral("Ritten"), sql);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    RunDatasets([this](TDBSetupForm &form) { ChooseNew(form, QStringLiteral("Query")); });
    EXPECT_EQ(Module()->ExpressionSQLText(QStringLiteral("Ritten")), sql);
    // The query itself runs the expanded text at once, not only after the
    // report is loaded again.
    auto *query = qobject_cast<TQuery *>(Module()->FindDataSet(QStringLiteral("Ritten")));
    ASSERT_NE(query, nullptr);
    // SQL() holds the expanded lines, with %%1+1%% replaced by 2.
    EXPECT_EQ(query->SQL(), QStringList({QStringLiteral("select * from ritten"), QStringLiteral("where rit_id < 2")}));
    EXPECT_NO_THROW(query->Open());
    EXPECT_TRUE(query->Active());
    query->Close();
    Expect<TBDEQueryEditForm>([sql](TBDEQueryEditForm &form) {
        EXPECT_EQ(form.SqlEdit()->toPlainText(), sql) << "the editor shows the master text";
        // Replacing the text with plain SQL removes the stored master text.
        FillQuery(form, QStringLiteral("Ritten"), QStringLiteral("select * from ritten"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    RunDatasets([this](TDBSetupForm &form) {
        form.SelectDataSet(Module()->FindDataSet(QStringLiteral("Ritten")));
        QTest::mouseClick(form.PropertiesButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(Module()->HasExpressionSQL(QStringLiteral("Ritten")));
}

// A dataset change cannot be undone: the report is modified and the window
// is told so for its status bar.
TEST_F(DataSetupTest, DatasetChangeIsModifiedWithoutUndo)
{
    auto *a = new TQuery(Module());
    a->setObjectName(QStringLiteral("Klanten"));
    QStringList status;
    TDataSetupSettings settings;
    // Every status text is collected, so the test sees both how many were sent and what each said.
    settings.ShowStatus = [&status](const QString &text) { status << text; };
    RunDatasets([](TDBSetupForm &form) { form.MainCombo()->setCurrentText(QStringLiteral("Klanten")); }, settings);
    EXPECT_TRUE(host->editor->Modified());
    // Exactly one status message follows the change of the main dataset.
    EXPECT_EQ(status, QStringList{QStringLiteral("Wijzigingen in de datasets kunnen niet ongedaan worden gemaakt.")});
}
