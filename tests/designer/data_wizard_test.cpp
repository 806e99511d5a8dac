// The query wizard: the statement it builds, how it quotes, and its window.

#include "data_support.h"

#include "datasetup/runtimedatamodule.h"
#include "designer/data/querywizard.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/field.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::DataSetupTest;

namespace {

// Five fields the builder looks up by condition name to decide how a value is written. The cases
// show bedrag and aantal checked and written as numbers, datum going between the date delimiters,
// and klant and naam becoming quoted string literals.
const TkrdQueryWizardFields kFields = {
    {QStringLiteral("klant"), ftString, QStringLiteral("klant")},
    {QStringLiteral("bedrag"), ftFloat, QStringLiteral("bedrag")},
    {QStringLiteral("naam"), ftString, QStringLiteral("naam")},
    {QStringLiteral("datum"), ftDate, QStringLiteral("datum")},
    {QStringLiteral("aantal"), ftInteger, QStringLiteral("aantal")},
};

// Settings with no delimiters around names, so table and field names appear bare. The cases show
// that string and date values still go between single quotes and that LIKE values get a trailing %
// in this mode.
TKRDatabaseSettings *noQuotes()
{
    // A function-local static, so every call returns the same object and the pointer stays valid
    // for the whole run. The delimiter type is set again on each call.
    static TKRDatabaseSettings s;
    s.SetDelimiterType(TKRDatabaseSettings::delNoQuotes);
    return &s;
}

// What the query editor hands its wizard: " around fields, ' around
// tables, strings and dates, no wildcard.
TKRDatabaseSettings *editorSettings()
{
    // Shared in the same way as noQuotes(): each caller gets the same static object, and
    // WizardFromTheQueryEditor copies it instead of changing it.
    static TKRDatabaseSettings s;
    s.SetDelimiterType(TKRDatabaseSettings::delCustom);
    s.SetFieldDelimiterLeft(QStringLiteral("\""));
    s.SetFieldDelimiterRight(QStringLiteral("\""));
    // Strings, tables and dates all get a single quote. The cases still show the table name
    // between the field delimiter ("ORDERS"), not between these quotes.
    for (auto slot : {TKRDatabaseSettings::StringLeft, TKRDatabaseSettings::StringRight, TKRDatabaseSettings::TableLeft,
                      TKRDatabaseSettings::TableRight, TKRDatabaseSettings::DateLeft, TKRDatabaseSettings::DateRight})
        s.SetValue(slot, QStringLiteral("'"));
    // An empty wildcard means LIKE values are used as typed: 'Jan' stays 'Jan' here, where
    // noQuotes() gives 'Jan%'.
    s.SetWildcard(QString());
    return &s;
}

// The comparison is an index into QueryWizardComparisons(): 0 '=', 1 LIKE, 2 '<>', 3 '<', 5 '>', 6
// '>=', 7 IS NULL, 8 IS NOT NULL. -1 means no comparison, and that row yields no line. orBefore
// puts "or" instead of "and" in front of this row's line.
TQueryWizardCondition cond(const char *field, int comparison, const char *value, bool orBefore = false)
{
    return {QString::fromUtf8(field), comparison, QString::fromUtf8(value), orBefore};
}

} // namespace

// Table-driven check of the statement lines. In "and, then or", the first condition opens with
// "where", and the second has orBefore set, so its line starts with "or". Because bedrag is a
// number field, 100 stays unquoted.
TEST(QueryWizardStatement, Cases)
{
    using Sort = QList<QPair<QString, bool>>;
    // lines holds the expected statement, one string per line: the select line, then where/and/or
    // lines, then one order by line. In sort, a true flag adds DESC and an empty field name adds
    // nothing. Number values are normalised: "12,5" becomes 12.5 and " -3 " becomes -3.
    struct Case {
        const char *what;
        const TKRDatabaseSettings *settings;
        QString table;
        QList<TQueryWizardCondition> conditions;
        Sort sort;
        QStringList lines;
    } cases[] = {
        {"table only", noQuotes(), "ORDERS", {}, {}, {"select * from ORDERS q1"}},
        {"and, then or", noQuotes(), "ORDERS",
         {cond("klant", 0, "Jansen"), cond("bedrag", 5, "100", true)}, {},
         {"select * from ORDERS q1", "where (q1.klant = 'Jansen')", "or (q1.bedrag > 100)"}},
        {"is leeg", noQuotes(), "T", {cond("naam", 7, "genegeerd")}, {}, {"select * from T q1", "where (q1.naam IS NULL)"}},
        {"is niet leeg", noQuotes(), "T", {cond("naam", 8, "")}, {}, {"select * from T q1", "where (q1.naam IS NOT NULL)"}},
        {"like with wildcard", noQuotes(), "T", {cond("naam", 1, "Jan")}, {},
         {"select * from T q1", "where (q1.naam LIKE 'Jan%')"}},
        {"sort", noQuotes(), "T", {}, Sort{{"datum", true}, {"naam", false}, {"", false}},
         {"select * from T q1", "order by q1.datum DESC, q1.naam"}},
        {"row without comparison gives no line", noQuotes(), "T",
         {cond("naam", -1, "x"), cond("klant", 2, "Piet")}, {},
         {"select * from T q1", "where (q1.klant <> 'Piet')"}},
        {"date between date delimiters", noQuotes(), "T", {cond("datum", 6, "2026-01-01")}, {},
         {"select * from T q1", "where (q1.datum >= '2026-01-01')"}},
        {"the editor's settings", editorSettings(), "ORDERS", {cond("naam", 1, "Jan")}, Sort{{"naam", false}},
         {"select * from \"ORDERS\" q1", "where (q1.\"naam\" LIKE 'Jan')", "order by q1.\"naam\""}},
        // A quote in a value is doubled, never ends the literal.
        {"van 't Hof", noQuotes(), "T", {cond("naam", 0, "van 't Hof")}, {},
         {"select * from T q1", "where (q1.naam = 'van ''t Hof')"}},
        {"'s-Hertogenbosch", editorSettings(), "T", {cond("naam", 0, "'s-Hertogenbosch")}, {},
         {"select * from \"T\" q1", "where (q1.\"naam\" = '''s-Hertogenbosch')"}},
        {"a name delimiter inside a name", editorSettings(), "T", {cond("na\"am", 8, "")}, {},
         {"select * from \"T\" q1", "where (q1.\"na\"\"am\" IS NOT NULL)"}},
        {"decimal comma", noQuotes(), "T", {cond("bedrag", 3, "12,5")}, {},
         {"select * from T q1", "where (q1.bedrag < 12.5)"}},
        {"like on a number field is a text pattern", noQuotes(), "T", {cond("aantal", 1, "1'2")}, {},
         {"select * from T q1", "where (q1.aantal LIKE '1''2%')"}},
        {"negative number", noQuotes(), "T", {cond("aantal", 5, " -3 ")}, {},
         {"select * from T q1", "where (q1.aantal > -3)"}},
    };
    for (const Case &c : cases) {
        // The quoting is built from the settings alone, without a database driver, so the case's
        // delimiters decide how names are written.
        const TQueryWizardQuoting quoting(c.settings);
        const auto st = BuildWizardStatement(c.table, c.conditions, c.sort, kFields, quoting);
        EXPECT_EQ(st.Lines, c.lines) << c.what;
        // BadRow stays -1 when every value fits its field. The next test shows it naming the first
        // refused row.
        EXPECT_EQ(st.BadRow, -1) << c.what;
    }
}

// The first row, a string field with "x", is accepted. Each bad value goes in the second row on
// the integer field aantal. The list covers text, appended SQL, an empty value, two decimal
// commas, inf, nan, exponent and hex notation.
TEST(QueryWizardStatement, NumberValuesAreChecked)
{
    const TQueryWizardQuoting quoting(noQuotes());
    for (const char *bad : {"abc", "100; drop table klanten", "1 or 1=1", "", "12,5,3", "inf", "nan", "1e5", "0x10"}) {
        const auto st = BuildWizardStatement(QStringLiteral("T"),
                                             {cond("klant", 0, "x"), cond("aantal", 0, bad)}, {}, kFields, quoting);
        // Rows count from 1, so the second condition reports 2.
        EXPECT_EQ(st.BadRow, 2) << bad;
    }
}

// Names are quoted as the connection's driver quotes them.
TEST(QueryWizardStatement, DriverQuoting)
{
    // Only the driver objects are needed, for their identifier quoting. Neither connection is
    // opened; isValid only shows that the driver plugin loaded.
    QSqlDatabase odbc = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("wizard_odbc"));
    QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wizard_lite"));
    ASSERT_TRUE(odbc.isValid());
    ASSERT_TRUE(lite.isValid());
    const QList<TQueryWizardCondition> c = {cond("Naam Klant", 0, "van 't Hof")};
    const QList<QPair<QString, bool>> sort = {{QStringLiteral("Naam Klant"), false}};
    // With the query editor's settings a table name would be a string
    // literal ('Klanten'), which SQL Server rejects.
    const auto sqlServer = BuildWizardStatement(QStringLiteral("Klanten"), c, sort, kFields,
                                                TQueryWizardQuoting(editorSettings(), odbc.driver()));
    EXPECT_EQ(sqlServer.Lines, (QStringList{"select * from \"Klanten\" q1", "where (q1.\"Naam Klant\" = 'van ''t Hof')",
                                            "order by q1.\"Naam Klant\""}));
    const auto sqlite = BuildWizardStatement(QStringLiteral("Klanten"), c, sort, kFields,
                                             TQueryWizardQuoting(editorSettings(), lite.driver()));
    // The expected SQLite line is computed from that driver's own escapeIdentifier, so the test
    // does not depend on which quote character the driver uses.
    EXPECT_EQ(sqlite.Lines[0], lite.driver()->escapeIdentifier(QStringLiteral("Klanten"), QSqlDriver::TableName)
                                   .prepend(QStringLiteral("select * from ")) + QStringLiteral(" q1"));
    // The handles are dropped before removeDatabase. Qt warns that a connection is still in use if
    // a QSqlDatabase copy for it is still alive.
    odbc = QSqlDatabase();
    lite = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("wizard_odbc"));
    QSqlDatabase::removeDatabase(QStringLiteral("wizard_lite"));
}

// Dutch values with quotes give statements that run and find their row.
TEST(QueryWizardStatement, QuotedValuesRunOnTheDemoDatabase)
{
    QTemporaryDir dir;
    // The demo database is copied into the temporary directory, so the insert below changes only
    // the copy.
    const QString path = korvel::test::copyDemoDatabase(dir);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wizard_demo"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery insert(db);
        // Row 901 gets a name and a place that contain single quotes, written here with doubled
        // quotes.
        ASSERT_TRUE(insert.exec(QStringLiteral("insert into klanten (kla_id, kla_naam, kla_plaats) values "
                                               "(901, 'van ''t Hof', '''s-Hertogenbosch')")));
        const TQueryWizardQuoting quoting(editorSettings(), db.driver());
        const TkrdQueryWizardFields fields = {{QStringLiteral("kla_naam"), ftString, QStringLiteral("kla_naam")},
                                              {QStringLiteral("kla_plaats"), ftString, QStringLiteral("kla_plaats")},
                                              {QStringLiteral("kla_id"), ftInteger, QStringLiteral("kla_id")}};
        // Each condition with the number of rows it must find. "x') or (1=1" finds 0 because its
        // quote is doubled and the whole text stays one literal. "'s-%" carries its own % since
        // editorSettings() adds no wildcard. kla_id with comparison 6 gives ">= 901" as a bare
        // number.
        struct Case { TQueryWizardCondition c; int rows; } cases[] = {
            {cond("kla_naam", 0, "van 't Hof"), 1},
            {cond("kla_plaats", 0, "'s-Hertogenbosch"), 1},
            {cond("kla_plaats", 1, "'s-%"), 1},
            {cond("kla_naam", 0, "x') or (1=1"), 0},
            {cond("kla_id", 6, "901"), 1},
        };
        for (const Case &k : cases) {
            const auto st = BuildWizardStatement(QStringLiteral("klanten"), {k.c}, {}, fields, quoting);
            QSqlQuery q(db);
            // The lines are joined with newlines so they run as one statement. The failure message
            // shows them on one line.
            ASSERT_TRUE(q.exec(st.Lines.join(QLatin1Char('\n')))) << st.Lines.join(" ").toStdString();
            int rows = 0;
            while (q.next())
                ++rows;
            EXPECT_EQ(rows, k.rows) << st.Lines.join(" ").toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("wizard_demo"));
}

// The table name is found after "from", even on a later line, with ' or " delimiters removed and
// the result upper-cased. SQL without "from" gives an empty string.
TEST(QueryWizardStatement, TableFromSql)
{
    struct Case { QStringList sql; const TKRDatabaseSettings *settings; const char *table; } cases[] = {
        {{"SELECT * FROM Klanten q1"}, noQuotes(), "KLANTEN"},
        {{"select *", "  from klanten"}, noQuotes(), "KLANTEN"},
        {{"select * from 'ritten' q1"}, editorSettings(), "RITTEN"},
        {{"select * from \"ritten\" q1"}, editorSettings(), "RITTEN"},
        {{"select 1"}, noQuotes(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WizardTableFromSQL(c.sql, *c.settings), QString::fromUtf8(c.table)) << c.sql.join(" ").toStdString();
}

TEST(QueryWizardStatement, ComparisonList)
{
    // The texts must match exactly, including the missing "is" in entry 6 and the full stops on 7
    // and 8. The indexes used by cond() rely on this order.
    const QStringList entries = {"is gelijk aan", "is zoals", "is niet gelijk aan", "is kleiner dan",
                                 "is kleiner dan of gelijk aan", "is groter dan", "groter dan of gelijk aan",
                                 "is leeg.", "is niet leeg."};
    const QStringList ops = {"=", "LIKE", "<>", "<", "<=", ">", ">=", "IS NULL", "IS NOT NULL"};
    EXPECT_EQ(QueryWizardComparisons(), entries);
    for (int i = 0; i < ops.size(); ++i)
        EXPECT_EQ(QueryWizardOperator(i), ops[i]);
}

// --- the window -------------------------------------------------------------------------------------

class WizardWindowTest : public DataSetupTest
{
protected:
    // Built before SetUp runs. Its window only exists while Execute runs, and the step receives it
    // there.
    TkrdQueryWizard wizard;
    void SetUp() override
    {
        DataSetupTest::SetUp();
        // Copies the shared settings into the wizard's own, so the window tests build statements
        // like the noQuotes() cases.
        wizard.SQLSettings()->Assign(*noQuotes());
        // The lower-case entries are what the table box shows: SQL that names "Klanten" selects
        // "klanten" (see the first window test).
        wizard.AvailableTables = {QStringLiteral("chauffeurs"), QStringLiteral("klanten"), QStringLiteral("ritten")};
        // Only klanten has fields. Every other table leaves the list empty, which
        // UnreadableTableGivesTheSelectLineOnly relies on.
        wizard.OnGetTableFields = [](const QString &table, TkrdQueryWizardFields &fields) {
            if (table == QLatin1String("klanten"))
                fields = kFields;
        };
    }
    // If text is not in the box, findText gives -1 and the box ends with no current item.
    static void Pick(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }
};

// The table is taken from the SQL, but the where line is not read back: the filter page starts
// empty and the preview holds only the select line.
TEST_F(WizardWindowTest, StartsFromTheTableInSqlWithEmptyPages)
{
    wizard.SQL = {QStringLiteral("SELECT * FROM Klanten q1"), QStringLiteral("where (q1.klant = 'x')")};
    Expect<TWizQueryEditForm>([](TWizQueryEditForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("SQL Wizard"));
        EXPECT_EQ(form.TableNameComboBox()->currentText(), QStringLiteral("klanten"));
        QStringList tabs;
        for (int i = 0; i < form.Pages()->count(); ++i)
            tabs << form.Pages()->tabText(i);
        EXPECT_EQ(tabs, (QStringList{"Tabel", "Sorteer volgorde", "Filter", "Bekijk SQL"}));
        // Before the fields are read, the field box holds one entry, the empty choice. After
        // leaving the table page it holds that entry plus the five kFields (6 in all).
        EXPECT_EQ(form.FieldComboBox(1)->count(), 1);
        form.Pages()->setCurrentIndex(1);
        EXPECT_EQ(form.FieldComboBox(1)->count(), 1 + kFields.size()) << "leaving the table page reads the fields";
        EXPECT_EQ(form.SortFieldComboBox(1)->currentIndex(), 0);
        form.Pages()->setCurrentIndex(3);
        EXPECT_EQ(form.SQLMemo()->toPlainText(), QStringLiteral("select * from klanten q1"));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(wizard.Execute());
    EXPECT_EQ(wizard.SQL.first(), QStringLiteral("SELECT * FROM Klanten q1")) << "cancel keeps the SQL";
}

// A row's connective joins it to the next row: EN on row 1 gives "and" before row 2. Clearing row
// 2's field moves row 3 into row 2 with its comparison, value and connective. Row 3 is then
// emptied, and its value box is disabled.
TEST_F(WizardWindowTest, ClearingARowMovesTheLaterRowsUp)
{
    wizard.SQL = {QStringLiteral("select * from klanten q1")};
    Expect<TWizQueryEditForm>([](TWizQueryEditForm &form) {
        form.Pages()->setCurrentIndex(2);
        // Row 2 stays disabled until row 1 has a field. Picking a field in row 1 sets its
        // comparison to the first entry and its connective to EN.
        EXPECT_FALSE(form.FieldComboBox(2)->isEnabled());
        Pick(form.FieldComboBox(1), QStringLiteral("klant"));
        EXPECT_EQ(form.CompComboBox(1)->currentText(), QStringLiteral("is gelijk aan"));
        EXPECT_EQ(form.BoolOpComboBox(1)->currentText(), QStringLiteral("EN"));
        EXPECT_TRUE(form.FieldComboBox(2)->isEnabled());
        form.ValueEdit(1)->setText(QStringLiteral("Jansen"));
        Pick(form.FieldComboBox(2), QStringLiteral("bedrag"));
        Pick(form.CompComboBox(2), QStringLiteral("is groter dan"));
        form.ValueEdit(2)->setText(QStringLiteral("100"));
        Pick(form.BoolOpComboBox(2), QStringLiteral("OF"));
        Pick(form.FieldComboBox(3), QStringLiteral("naam"));
        Pick(form.CompComboBox(3), QStringLiteral("is zoals"));
        form.ValueEdit(3)->setText(QStringLiteral("Jan"));
        Pick(form.BoolOpComboBox(3), QStringLiteral("OF"));

        form.FieldComboBox(2)->setCurrentIndex(0);
        EXPECT_EQ(form.FieldComboBox(2)->currentText(), QStringLiteral("naam"));
        EXPECT_EQ(form.CompComboBox(2)->currentText(), QStringLiteral("is zoals"));
        EXPECT_EQ(form.ValueEdit(2)->text(), QStringLiteral("Jan"));
        EXPECT_EQ(form.BoolOpComboBox(2)->currentText(), QStringLiteral("OF"));
        EXPECT_EQ(form.FieldComboBox(3)->currentIndex(), 0);
        EXPECT_EQ(form.CompComboBox(3)->currentIndex(), -1);
        EXPECT_TRUE(form.ValueEdit(3)->text().isEmpty());
        EXPECT_FALSE(form.ValueEdit(3)->isEnabled());
        // The descending flag together with datum as first sort field gives "order by q1.datum
        // DESC".
        form.DescendingButton(1)->setChecked(true);
        Pick(form.SortFieldComboBox(1), QStringLiteral("datum"));
        // The step returns the result that the modal run would have given; the click is what the
        // window itself handles.
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(wizard.Execute());
    EXPECT_EQ(wizard.SQL, (QStringList{"select * from klanten q1", "where (q1.klant = 'Jansen')",
                                       "and (q1.naam LIKE 'Jan%')", "order by q1.datum DESC"}));
}

TEST_F(WizardWindowTest, ANonNumberForANumberFieldIsRefused)
{
    wizard.SQL = {QStringLiteral("select * from klanten q1")};
    // The first Ok click is refused with a message through the host's recording prompt, and the
    // window stays open. The second click, with "3", is accepted and writes an unquoted number.
    Expect<TWizQueryEditForm>([this](TWizQueryEditForm &form) {
        form.Pages()->setCurrentIndex(2);
        Pick(form.FieldComboBox(1), QStringLiteral("aantal"));
        form.ValueEdit(1)->setText(QStringLiteral("1 or 1=1"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        EXPECT_FALSE(form.isHidden()) << "the window stays open";
        EXPECT_EQ(host->prompt.shown.size(), 1);
        form.ValueEdit(1)->setText(QStringLiteral("3"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(wizard.Execute());
    ASSERT_EQ(host->prompt.shown.size(), 1);
    EXPECT_EQ(host->prompt.shown[0].text, QStringLiteral("Waarde is foutief voor geselecteerd veld!"));
    EXPECT_EQ(wizard.SQL.value(1), QStringLiteral("where (q1.aantal = 3)"));
}

TEST_F(WizardWindowTest, PagesMissingFromPagesAreRemoved)
{
    // Only the table and preview pages remain, and the preview tab is then titled "Bekijk data".
    wizard.Pages = TkrdQueryWizard::TQueryWizardPages(TkrdQueryWizard::qwpTable | TkrdQueryWizard::qwpPreview);
    Expect<TWizQueryEditForm>([](TWizQueryEditForm &form) {
        EXPECT_EQ(form.Pages()->count(), 2);
        EXPECT_EQ(form.Pages()->tabText(1), QStringLiteral("Bekijk data"));
        return int(QDialog::Rejected);
    });
    // The return value is not checked, since the step cancels.
    wizard.Execute();
}

// The query editor's "Query Wizard..." on the demo database: its tables,
// its fields, and a statement that runs.
TEST_F(DataSetupTest, WizardFromTheQueryEditor)
{
    // The steps run in order. The wizard dialog opens from the Wizard button while this editor
    // step is still running, so the second step handles it, and then this step clicks Ok on the
    // editor.
    Expect<TBDEQueryEditForm>([](TBDEQueryEditForm &form) {
        FillQuery(form, QStringLiteral("Klanten"), QStringLiteral("SELECT * FROM Klanten q1"));
        QTest::mouseClick(form.WizardButton(), Qt::LeftButton);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    Expect<TWizQueryEditForm>([](TWizQueryEditForm &form) {
        EXPECT_EQ(form.TableNameComboBox()->currentText(), QStringLiteral("klanten"));
        form.Pages()->setCurrentIndex(2);
        form.FieldComboBox(1)->setCurrentIndex(form.FieldComboBox(1)->findText(QStringLiteral("kla_naam")));
        form.ValueEdit(1)->setText(QStringLiteral("van 't Hof"));
        // The comparison is left at its default, "is gelijk aan", so both rows become '='
        // conditions.
        form.FieldComboBox(2)->setCurrentIndex(form.FieldComboBox(2)->findText(QStringLiteral("kla_soort")));
        form.ValueEdit(2)->setText(QStringLiteral("Particulier"));
        // Index 1 of row 1's connective gives "or" before row 2.
        form.BoolOpComboBox(1)->setCurrentIndex(1);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    TDataSetupSettings settings;
    // A local copy of the editor settings. settings.SQLSettings points at it, so it must outlive
    // RunDatasets; it lives until the end of the test.
    TKRDatabaseSettings quoting;
    quoting.Assign(*editorSettings());
    settings.SQLSettings = &quoting;
    // The same settings go to the data-setup editor and into RunDatasets.
    setupEditor->Settings() = settings;
    RunDatasets([this](TDBSetupForm &form) { ChooseNew(form, QStringLiteral("Query")); }, settings);
    // The query is found by the name FillQuery typed.
    auto *query = qobject_cast<TQuery *>(Module()->FindDataSet(QStringLiteral("Klanten")));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->SQL(), (QStringList{"select * from \"klanten\" q1", "where (q1.\"kla_naam\" = 'van ''t Hof')",
                                         "or (q1.\"kla_soort\" = 'Particulier')"}));
    // The statement is run on the demo connection, so the quoting in the lines above must be
    // accepted by the database, not only match text.
    query->Open();
    EXPECT_EQ(query->RecordCount(), 19);
}

// A table whose fields cannot be read: only the select line.
TEST_F(WizardWindowTest, UnreadableTableGivesTheSelectLineOnly)
{
    // ritten gets no fields from OnGetTableFields, so both the field box and the sort box hold
    // only the empty entry.
    wizard.SQL = {QStringLiteral("select * from ritten q1")};
    Expect<TWizQueryEditForm>([](TWizQueryEditForm &form) {
        form.Pages()->setCurrentIndex(2);
        EXPECT_EQ(form.FieldComboBox(1)->count(), 1);
        EXPECT_EQ(form.SortFieldComboBox(1)->count(), 1);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(wizard.Execute());
    EXPECT_EQ(wizard.SQL, QStringList{QStringLiteral("select * from ritten q1")});
}

// The designer's language file renames the window's texts; the SQL page
// still shows the statement under its new name.
TEST_F(WizardWindowTest, LanguageFileReplacesTheTexts)
{
    QTemporaryDir dir;
    // Keys are object names under a section named after the form, and NotebookN.ItemN entries
    // rename the tabs. The [OtherForm] section must not apply, so CancelButton keeps "Afbreken".
    const QString file = test::writeFile(dir, QStringLiteral("taal.lng"), "[WizQueryEditForm]\r\n"
                          "WizQueryEditForm.Caption=Query assistant\r\n"
                          "Notebook1.Item1=Table\r\n"
                          "Notebook1.Item2=Sort order\r\n"
                          "Notebook1.Item3=Filter\r\n"
                          "Notebook1.Item4=Show SQL\r\n"
                          "TableNameLabel.Caption=Table name:\r\n"
                          "SortGroupBox2.Caption=&2. Index field:\r\n"
                          "DescendingButton1.Caption=&Descending\r\n"
                          "BoolOpComboBox1.Item1=AND\r\n"
                          "BoolOpComboBox1.Item2=OR\r\n"
                          "OkButton.Caption=Take over\r\n"
                          "[OtherForm]\r\n"
                          "CancelButton.Caption=Never\r\n");
    wizard.LanguageFile = file;
    wizard.SQL = {QStringLiteral("select * from klanten q1")};
    Expect<TWizQueryEditForm>([](TWizQueryEditForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Query assistant"));
        QStringList tabs;
        for (int i = 0; i < form.Pages()->count(); ++i)
            tabs << form.Pages()->tabText(i);
        EXPECT_EQ(tabs, (QStringList{"Table", "Sort order", "Filter", "Show SQL"}));
        EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("TableNameLabel"))->text(), QStringLiteral("Table name:"));
        EXPECT_EQ(form.findChild<QGroupBox *>(QStringLiteral("SortGroupBox2"))->title(),
                  QStringLiteral("&2. Index field:"));
        EXPECT_EQ(form.DescendingButton(1)->text(), QStringLiteral("&Descending"));
        EXPECT_EQ(form.BoolOpComboBox(1)->itemText(1), QStringLiteral("OR"));
        EXPECT_EQ(form.OkButton()->text(), QStringLiteral("Take over"));
        EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("CancelButton"))->text(), QStringLiteral("Afbreken"))
            << "another section's texts stay out";
        // The preview page still shows the statement after its tab has been renamed.
        form.Pages()->setCurrentIndex(3);
        EXPECT_EQ(form.SQLMemo()->toPlainText(), QStringLiteral("select * from klanten q1"));
        return int(QDialog::Rejected);
    });
    wizard.Execute();
}
