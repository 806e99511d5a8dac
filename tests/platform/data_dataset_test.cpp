// Datasets against the demo dispatch database, once through the embedded
// SQLite driver and once through ODBC with the SQLite ODBC driver, so both
// code paths meet a real driver; and once more through SQLite with a row
// window of three rows, so every query here is also a long result read as
// it is walked.

#include "platform/data/bdedatasets.h"
#include "platform/data/maindatasets.h"
#include "platform/data/displayformat.h"
#include "platform/data/rowreading.h"
#include "platform/data/sqldataset.h"
#include "platform/formatsettings.h"
#include "support/testsupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Runs f and returns the message of the EDatabaseError it throws, so a test can check both that
// the call failed and what it said. Any other exception type passes through unchanged.
QString expectError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    // When f returns normally, the test is marked failed but keeps running. The empty string
    // returned then also fails callers that check isEmpty, contains or startsWith on the message.
    ADD_FAILURE() << "no EDatabaseError raised";
    return {};
}

// 300 characters, the declared width of proef.tekst: 'x' throughout, with "begin" over the first
// five and "einde" over the last five (positions 295 to 299). A value cut short or shifted at
// either end then no longer compares equal.
const QString kLong = QString(300, QLatin1Char('x')).replace(0, 5, QStringLiteral("begin")).replace(295, 5, QStringLiteral("einde"));

// One row with every kind of value, one row of nulls.
void addSampleTable(const QString &file)
{
    {
        // Uses its own named connection, so the fixture tables are written through Qt's SQLite
        // driver directly, apart from the datasets under test.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "CREATE TABLE proef (id INTEGER PRIMARY KEY, tekst VARCHAR(300), klein SMALLINT, getal INTEGER,"
            " groot BIGINT, drijvend FLOAT, bedrag NUMERIC(10,2), vlag BOOLEAN, datum DATE, tijd TIME,"
            " moment DATETIME, memo MEMO, data BLOB, notitie TEXT)")));
        // Row 1 fills every column. The long text, the memo with a line break and the three-byte
        // blob are bound rather than written inline, so the exact bytes, including the leading
        // zero byte, reach the table.
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO proef VALUES (1, ?, 7, 123456, 9000000000, 3.5, 1234.5, 1,"
                                             " '2026-07-01', '14:05:09', '2026-07-01 14:05:09', ?, ?, 'Zwolle')")));
        q.addBindValue(kLong);
        q.addBindValue(QStringLiteral("regel een\nregel twee"));
        q.addBindValue(QByteArray("\x00\x01\x02", 3));
        ASSERT_TRUE(q.exec());
        // Row 2 sets only the key, so every other column is null; NullsInEveryFieldKind reads this
        // row.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO proef (id) VALUES (2)")));
        // Row 3 has only a midnight timestamp; ValuesAndDutchDisplayTexts moves to it with Last()
        // to check that midnight displays as a date alone.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO proef (id, moment) VALUES (3, '2026-12-24 00:00:00')")));
        // An index on the demo database's klanten table, by name; TablesReadInIndexOrder lists it
        // and reads the table in its order.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX klanten_naam ON klanten (kla_naam)")));
        db.close();
    }
    // The QSqlDatabase handle lives in the inner block so it is destroyed before the connection is
    // removed. Qt expects no handle to a connection to be alive when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// The parameter picks the route: "sqlite" is the embedded driver, "odbc" goes through ODBC, and
// "window" is the embedded driver with a three-row read window.
class DataSetTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // Dutch settings give the comma decimal separator, dot thousands separator and
        // day-month-year dates that the expected display texts below are written in.
        FormatSettings::setCurrent(FormatSettings::dutch());
        // Every test works on a fresh copy in its own temporary directory, so tables created and
        // rows written by one test never reach another.
        m_file = test::copyDemoDatabase(m_dir);
        addSampleTable(m_file);
        // Only the "odbc" parameter takes the ODBC connection string; "sqlite" and "window" share
        // the embedded one and differ only in the row window.
        if (QByteArray(GetParam()) == "odbc")
            m_ado.SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Driver=SQLite3;Database=") + m_file);
        else
            m_ado.SetConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=;User ID=sa;Initial Catalog=DEMO;Data Source=") + m_file);
        m_ado.SetLoginPrompt(false);
        // Datasets opened without a connection of their own, such as TTable and TQuery here, use
        // this default connection.
        TSession::SetDefaultConnection(&m_ado);
        // The current window is saved before the "window" case shrinks it to three rows, so
        // TearDown can restore it. Otherwise the small window would carry over to later tests in
        // the same process.
        m_window = rowreading::rowWindow();
        if (QByteArray(GetParam()) == "window")
            rowreading::setRowWindow(3);
    }

    void TearDown() override
    {
        // m_ado dies with the fixture, so the session must not keep pointing at it after the test.
        TSession::SetDefaultConnection(nullptr);
        rowreading::setRowWindow(m_window);
    }

    // Builds an unopened query on the fixture connection. The object name is the prefix of its
    // error messages, such as "Q: ".
    TADOQuery *query(const QString &sql, const QString &name = QStringLiteral("Q"))
    {
        auto *q = new TADOQuery(&m_owner);
        q->setObjectName(name);
        q->SetConnection(&m_ado);
        q->SetSQLText(sql);
        return q;
    }

    // Gives the first column of the first row as an integer, for plain SELECT COUNT(*) statements.
    // Expected counts come straight from SQL this way, not from the filtering, linking or
    // parameter handling under test.
    int count(const QString &sql)
    {
        TADOQuery *q = query(sql);
        q->Open();
        const int n = q->Fields().at(0)->AsInteger();
        delete q;
        return n;
    }

    QTemporaryDir m_dir;
    QString m_file;
    QObject m_owner;
    TADOConnection m_ado;
    // The row window in force before SetUp, restored by TearDown.
    int m_window = 0;
};

TEST_P(DataSetTest, NavigatesForwardAndBackOverAGroupBoundary)
{
    TADOQuery *q = query(QStringLiteral("select rit_id, rit_datum from ritten order by rit_id"));
    q->Open();
    // The demo database holds 4000 rides. Ordered by rit_id from 1, the record number and rit_id
    // agree, which the RecNo checks below rely on.
    ASSERT_EQ(q->RecordCount(), 4000);
    TField *datum = q->FieldByName(QStringLiteral("rit_datum"));
    const QDateTime first = datum->AsDateTime();
    EXPECT_EQ(first.date(), QDate(2026, 7, 1));
    int lastOfGroup = 0;
    // Walks forward while the date still equals the first row's date, as a report does to find a
    // group break. It stops on the first row of the next date.
    while (!q->Eof() && datum->AsDateTime() == first) {
        lastOfGroup = q->FieldByName(QStringLiteral("rit_id"))->AsInteger();
        q->Next();
    }
    ASSERT_FALSE(q->Eof());
    const int firstOfNext = q->FieldByName(QStringLiteral("rit_id"))->AsInteger();
    // Consecutive ids across the break show that no row was skipped while reading. With the
    // three-row window this break also falls across window loads.
    EXPECT_EQ(firstOfNext, lastOfGroup + 1);
    EXPECT_EQ(q->RecNo(), firstOfNext);
    EXPECT_EQ(datum->AsDateTime().date(), QDate(2026, 7, 2));

    // The engine steps back to print group footers with the old values.
    q->Prior();
    EXPECT_EQ(q->FieldByName(QStringLiteral("rit_id"))->AsInteger(), lastOfGroup);
    EXPECT_EQ(datum->DisplayText(), QStringLiteral("01-07-2026"));
    EXPECT_FALSE(q->Bof());
    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("rit_id"))->AsInteger(), firstOfNext);
    EXPECT_EQ(datum->DisplayText(), QStringLiteral("02-07-2026"));

    // After Last, Eof is already true in this dataset while the fields still show the last row.
    // The step table in CursorFlagsAtBothEnds expects the same.
    q->Last();
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(datum->AsDateTime().date(), QDate(2026, 12, 31));
    q->Prior();
    EXPECT_FALSE(q->Eof());
    // Stepping back from the last of 4000 rows lands on record 3999 and clears Eof.
    EXPECT_EQ(q->RecNo(), 3999);
}

TEST_P(DataSetTest, CursorFlagsAtBothEnds)
{
    TADOQuery *q = query(QStringLiteral("select plt_id from plaatsen where plt_id <= 3 order by plt_id"));
    q->Open();
    // Each step gives an operation and the expected id, record number, Bof and Eof after it.
    // Moving past either end keeps the current record and only sets the flag.
    struct Step { const char *op; int id; int recNo; bool bof; bool eof; } steps[] = {
        {"open", 1, 1, true, false},
        {"next", 2, 2, false, false},
        {"next", 3, 3, false, false},
        {"next", 3, 3, false, true},   // stays on the last record
        {"next", 3, 3, false, true},
        {"prior", 2, 2, false, false},
        {"prior", 1, 1, false, false},
        {"prior", 1, 1, true, false},  // stays on the first
        {"last", 3, 3, false, true},
        {"first", 1, 1, true, false},
    };
    TField *id = q->FieldByName(QStringLiteral("plt_id"));
    for (const Step &s : steps) {
        const QByteArray op(s.op);
        if (op == "next") q->Next();
        else if (op == "prior") q->Prior();
        else if (op == "last") q->Last();
        else if (op == "first") q->First();
        EXPECT_EQ(id->AsInteger(), s.id) << s.op;
        EXPECT_EQ(q->RecNo(), s.recNo) << s.op;
        EXPECT_EQ(q->Bof(), s.bof) << s.op;
        EXPECT_EQ(q->Eof(), s.eof) << s.op;
    }

    // An empty result must still have fields to read, and Next and Prior on it must not throw.
    TADOQuery *empty = query(QStringLiteral("select * from plaatsen where plt_id < 0"));
    empty->Open();
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(empty->RecordCount(), 0);
    // With no rows the record number is 0, not 1.
    EXPECT_EQ(empty->RecNo(), 0);
    empty->Next();
    empty->Prior();
    EXPECT_TRUE(empty->FieldByName(QStringLiteral("plt_naam"))->IsNull());
}

TEST_P(DataSetTest, AutomaticFieldsTakeTheirClassFromTheColumns)
{
    const bool odbc = QByteArray(GetParam()) == "odbc";
    TADOQuery *q = query(QStringLiteral("select * from proef order by id"));
    q->Open();
    // No persistent fields were added, so the dataset makes its fields from the columns it gets.
    EXPECT_TRUE(q->DefaultFields());
    // A size of -1 means the size is not checked for that column. The odbcType column holds what
    // the ODBC route reports where it differs from the embedded driver.
    struct Case { const char *field; TFieldType type; TFieldType odbcType; int size; } cases[] = {
        {"id", ftInteger, ftInteger, 0},
        {"tekst", ftString, ftString, 300},
        {"klein", ftSmallint, ftSmallint, 0},
        {"getal", ftInteger, ftInteger, 0},
        {"groot", ftLargeint, ftLargeint, 0},
        {"drijvend", ftFloat, ftFloat, 0},
        {"bedrag", ftBCD, ftFloat, -1},      // the ODBC driver reports numerics as doubles
        {"datum", ftDate, ftDate, 0},
        {"tijd", ftTime, ftTime, 0},
        {"moment", ftDateTime, ftDateTime, 0},
        {"memo", ftMemo, ftMemo, -1},
        {"data", ftBlob, ftBytes, -1},       // and blobs as binary columns
        {"notitie", ftString, ftMemo, -1},  // SQLite's own TEXT; through ODBC a long text stays a memo
    };
    for (const Case &c : cases) {
        TField *f = q->FieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(f->DataType(), odbc ? c.odbcType : c.type) << c.field;
        if (c.size >= 0)
            EXPECT_EQ(f->Size(), c.size) << c.field;
    }
    EXPECT_TRUE(q->FieldByName(QStringLiteral("memo"))->IsBlob());
    // vlag was written as 1, so AsBoolean is true whatever class the column was given.
    EXPECT_EQ(q->FieldByName(QStringLiteral("vlag"))->AsBoolean(), true);
    // Computed columns get their type from the values.
    TADOQuery *agg = query(QStringLiteral("select count(*) as n, 'abc' || 'de' as t, 1.5 * 2 as f from plaatsen"));
    agg->Open();
    // plaatsen holds 20 rows.
    EXPECT_EQ(agg->FieldByName(QStringLiteral("n"))->AsInteger(), 20);
    EXPECT_TRUE(agg->FieldByName(QStringLiteral("n"))->IsNumeric());
    EXPECT_EQ(agg->FieldByName(QStringLiteral("t"))->AsString(), QStringLiteral("abcde"));
    // 1.5 * 2 is 3.0, displayed without decimals as "3".
    EXPECT_EQ(agg->FieldByName(QStringLiteral("f"))->DisplayText(), QStringLiteral("3"));
    // A description gives the same types without opening, so persistent
    // fields made from it (as a loaded report makes them) stay numeric.
    TADOQuery *described = query(QStringLiteral("select count(*) as n, sum(plt_id) as s, 'x' as t from plaatsen"));
    // UpdateFieldDefs fills the field definitions without making the dataset active. sum(plt_id)
    // must come out as an integer here, as the count does.
    described->UpdateFieldDefs();
    EXPECT_FALSE(described->Active());
    const TFieldDefs defs = described->FieldDefs();
    ASSERT_EQ(defs.size(), 3);
    EXPECT_EQ(defs.at(0).DataType, ftInteger);
    EXPECT_EQ(defs.at(1).DataType, ftInteger);
    EXPECT_EQ(defs.at(2).DataType, ftString);
}

// A description (which a loaded report's persistent fields are made from)
// must name and type the columns exactly as opening the query does, whether
// it is worked out from the statement alone or from its first rows.
TEST_P(DataSetTest, DescriptionGivesTheColumnsOpeningGives)
{
    // The set covers wildcard columns, duplicate names from a self-join, quoted names in three
    // styles, aggregates with grouping, a parameter, a recursive CTE and a result with no rows.
    // The empty result means the types cannot be read from data.
    const char *queries[] = {
        "select * from proef order by drijvend desc",
        "select p.id, p.tekst, q.id, q.tekst from proef p join proef q on q.id = p.id order by p.tekst",
        "select id as \"rit nummer\", bedrag as [bedrag incl], datum \"d\"\"x\" from proef",
        "select id, count(*) as n, max(tekst) as hoogste from proef group by id order by n",
        "select plt_id, plt_naam from plaatsen where plt_id > :p order by plt_naam",
        "with r(x) as (select 1 union all select x + 1 from r where x < 5) select x, x * 1.5 from r",
        "select kla_naam from klanten where 1 = 0",
    };
    for (const char *sql : queries) {
        TADOQuery *described = query(QString::fromUtf8(sql));
        TADOQuery *opened = query(QString::fromUtf8(sql));
        // Both queries get the same parameter value, so the described and the opened statements
        // are the same.
        if (QByteArray(sql).contains(":p")) {
            described->ParamByName(QStringLiteral("p"))->SetAsInteger(3);
            opened->ParamByName(QStringLiteral("p"))->SetAsInteger(3);
        }
        described->UpdateFieldDefs();
        EXPECT_FALSE(described->Active()) << sql;
        opened->Open();
        const TFieldDefs a = described->FieldDefs(), b = opened->FieldDefs();
        ASSERT_EQ(a.size(), b.size()) << sql;
        // Name, type, size, precision, required flag and field number must agree column by column,
        // in order.
        for (int c = 0; c < a.size(); ++c) {
            EXPECT_EQ(a[c].Name, b[c].Name) << sql;
            EXPECT_EQ(a[c].DataType, b[c].DataType) << sql << " " << qPrintable(b[c].Name);
            EXPECT_EQ(a[c].Size, b[c].Size) << sql << " " << qPrintable(b[c].Name);
            EXPECT_EQ(a[c].Precision, b[c].Precision) << sql << " " << qPrintable(b[c].Name);
            EXPECT_EQ(a[c].Required, b[c].Required) << sql << " " << qPrintable(b[c].Name);
            EXPECT_EQ(a[c].FieldNo, b[c].FieldNo) << sql << " " << qPrintable(b[c].Name);
        }
        delete described;
        delete opened;
    }
    // A description is refused what opening is refused, in the same words.
    if (QByteArray(GetParam()) != "odbc")
        for (const char *sql : {"select load_extension('/tmp/nergens.so')", "select 1; delete from proef"}) {
            TADOQuery *described = query(QString::fromUtf8(sql));
            TADOQuery *opened = query(QString::fromUtf8(sql));
            const QString refusedDescription = expectError([&] { described->UpdateFieldDefs(); });
            EXPECT_FALSE(refusedDescription.isEmpty()) << sql;
            EXPECT_EQ(refusedDescription, expectError([&] { opened->Open(); })) << sql;
            delete described;
            delete opened;
        }
}

// SQLite's ordinary string type carries no length; such columns are strings
// (as CREATE TABLE … AS SELECT makes them), while SQL Server's long text
// types stay memos.
TEST_P(DataSetTest, SqliteTextColumnsAreStrings)
{
    // The ODBC route reports these columns differently, so only the embedded driver's handling of
    // declared types is checked here.
    if (QByteArray(GetParam()) == "odbc")
        GTEST_SKIP() << "declared types are read through the embedded driver only";
    TADOQuery *ddl = query(QStringLiteral(
        "create table soorten (t TEXT, t20 TEXT(20), nt NTEXT, lt LONGTEXT, c CLOB, m MEMO)"));
    ddl->ExecSQL();
    // One row is needed so the CREATE TABLE AS below copies at least one row; with plaatsen cross
    // joined to soorten it copies 20.
    query(QStringLiteral("insert into soorten values ('a', 'b', 'c', 'd', 'e', 'f')"))->ExecSQL();
    query(QStringLiteral("create table kopie as select plt_naam, t, cast(plt_id / 2.0 as numeric) as helft from plaatsen, soorten"))->ExecSQL();
    TADOQuery *q = query(QStringLiteral("select * from soorten"));
    q->Open();
    struct Case { const char *field; TFieldType type; int size; } cases[] = {
        {"t", ftString, 255}, {"t20", ftString, 20}, {"nt", ftMemo, -1}, {"lt", ftMemo, -1}, {"c", ftMemo, -1},
        {"m", ftMemo, -1},
    };
    for (const Case &c : cases) {
        TField *f = q->FieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(f->DataType(), c.type) << c.field;
        // Besides the type code, the field object must be a TStringField exactly when the type is
        // ftString.
        EXPECT_EQ(qobject_cast<TStringField *>(f) != nullptr, c.type == ftString) << c.field;
        if (c.size >= 0)
            EXPECT_EQ(f->Size(), c.size) << c.field;
    }
    TADOQuery *copy = query(QStringLiteral("select * from kopie order by plt_naam"));
    copy->Open();
    TField *naam = copy->FieldByName(QStringLiteral("plt_naam"));
    EXPECT_EQ(naam->DataType(), ftString);
    EXPECT_FALSE(naam->AsString().isEmpty());
    EXPECT_EQ(copy->FieldByName(QStringLiteral("t"))->DisplayText(), QStringLiteral("a"));
    // Numbers copied so are declared NUM: numbers still, not texts.
    TField *helft = copy->FieldByName(QStringLiteral("helft"));
    // Numeric values copied by CREATE TABLE AS must come back as floats, not as text.
    EXPECT_EQ(helft->DataType(), ftFloat);
    EXPECT_TRUE(helft->IsNumeric());
}

TEST_P(DataSetTest, ValuesAndDutchDisplayTexts)
{
    TADOQuery *q = query(QStringLiteral("select * from proef order by id"));
    q->Open();
    // For most kinds the display text and AsString agree. A memo displays a placeholder while
    // AsString still gives the full text.
    struct Case { const char *field; const char *display; const char *asString; } cases[] = {
        {"klein", "7", "7"},
        {"getal", "123456", "123456"},
        {"groot", "9000000000", "9000000000"},
        {"drijvend", "3,5", "3,5"},
        {"bedrag", "1234,5", "1234,5"},
        {"datum", "01-07-2026", "01-07-2026"},
        {"tijd", "14:05:09", "14:05:09"},
        {"moment", "01-07-2026 14:05:09", "01-07-2026 14:05:09"},
        {"memo", "(MEMO)", "regel een\nregel twee"},
    };
    for (const Case &c : cases) {
        TField *f = q->FieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.display)) << c.field;
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << c.field;
    }
    EXPECT_EQ(q->FieldByName(QStringLiteral("data"))->AsBytes(), QByteArray("\x00\x01\x02", 3));
    // The blob's placeholder follows its field class, which differs by route as
    // AutomaticFieldsTakeTheirClassFromTheColumns shows.
    EXPECT_EQ(q->FieldByName(QStringLiteral("data"))->DisplayText(),
              QByteArray(GetParam()) == "odbc" ? QStringLiteral("(Bytes)") : QStringLiteral("(BLOB)"));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("bedrag"))->AsFloat(), 1234.5);
    EXPECT_EQ(q->FieldByName(QStringLiteral("groot"))->AsLargeInt(), 9000000000LL);
    // The stored timestamp comes back as a UTC date-time.
    EXPECT_EQ(q->FieldByName(QStringLiteral("moment"))->AsDateTime(),
              QDateTime(QDate(2026, 7, 1), QTime(14, 5, 9), Qt::UTC));

    // Display formats use the classic letters and the Dutch separators.
    auto *bedrag = qobject_cast<TNumericField *>(q->FieldByName(QStringLiteral("bedrag")));
    ASSERT_NE(bedrag, nullptr);
    // With Dutch settings, "," in the format places the dot thousands separator and "." the comma
    // decimal, so 1234.5 displays as "1.234,50".
    bedrag->SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(bedrag->DisplayText(), QStringLiteral("1.234,50"));
    // Text ignores the display format and gives the plain value.
    EXPECT_EQ(bedrag->Text(), QStringLiteral("1234,5"));
    auto *moment = qobject_cast<TDateTimeField *>(q->FieldByName(QStringLiteral("moment")));
    ASSERT_NE(moment, nullptr);
    // In these format letters "nn" is the minute and "dddd" and "mmmm" are the full day and month
    // names in Dutch.
    moment->SetDisplayFormat(QStringLiteral("dddd d mmmm yyyy, hh:nn"));
    EXPECT_EQ(moment->DisplayText(), QStringLiteral("woensdag 1 juli 2026, 14:05"));

    // A long string arrives whole.
    TField *tekst = q->FieldByName(QStringLiteral("tekst"));
    EXPECT_EQ(tekst->AsString().size(), 300);
    EXPECT_EQ(tekst->AsString(), kLong);
    EXPECT_EQ(tekst->DisplayText(), kLong);

    // Midnight shows the date alone.
    moment->SetDisplayFormat(QString());
    q->Last();
    EXPECT_EQ(q->FieldByName(QStringLiteral("moment"))->DisplayText(), QStringLiteral("24-12-2026"));
}

TEST_P(DataSetTest, NullsInEveryFieldKind)
{
    TADOQuery *klanten = query(QStringLiteral("select kla_id, kla_naam from klanten"), QStringLiteral("Klanten"));
    klanten->Open();
    TADOQuery *q = query(QStringLiteral("select * from proef where id = 2"));
    // Persistent fields: data fields of each class, a calculated and a lookup field.
    for (const TFieldDef &def : q->FieldDefs())
        q->CreatePersistentField(def, &m_owner);
    auto *calc = new TStringField(&m_owner);
    calc->SetFieldName(QStringLiteral("berekend"));
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(q);
    auto *lookup = new TStringField(&m_owner);
    lookup->SetFieldName(QStringLiteral("klantnaam"));
    lookup->SetFieldKind(fkLookup);
    // The lookup is keyed on getal, which is null in row 2, so the lookup must come back null
    // rather than match anything.
    lookup->SetKeyFields(QStringLiteral("getal"));
    lookup->SetLookupDataSet(klanten);
    lookup->SetLookupKeyFields(QStringLiteral("kla_id"));
    lookup->SetLookupResultField(QStringLiteral("kla_naam"));
    lookup->SetDataSet(q);
    // Fills berekend only when getal has a value, so on row 2 the calculated field stays null as
    // well.
    q->OnCalcFields = [](TDataSet *ds) {
        TField *getal = ds->FieldByName(QStringLiteral("getal"));
        if (!getal->IsNull())
            ds->FieldByName(QStringLiteral("berekend"))->SetAsString(getal->AsString());
    };
    q->Open();
    // Persistent fields are in use, so the dataset made no fields of its own.
    EXPECT_FALSE(q->DefaultFields());
    ASSERT_EQ(q->RecordCount(), 1);
    // Every field except the key, including the calculated and the lookup field, must read as null
    // and convert to an empty or zero value.
    for (TField *f : q->Fields()) {
        if (f->FieldName() == QLatin1String("id"))
            continue;
        SCOPED_TRACE(f->FieldName().toStdString());
        EXPECT_TRUE(f->IsNull());
        EXPECT_EQ(f->AsString(), QString());
        EXPECT_EQ(f->AsInteger(), 0);
        EXPECT_EQ(f->AsFloat(), 0.0);
        EXPECT_FALSE(f->AsBoolean());
        EXPECT_FALSE(f->AsDateTime().isValid());
        EXPECT_EQ(f->Text(), QString());
        // Null memo and blob fields still show their placeholder, while every other null displays
        // as an empty string.
        if (f->DataType() == ftMemo)
            EXPECT_EQ(f->DisplayText(), QStringLiteral("(Memo)"));
        else if (f->DataType() == ftBlob)
            EXPECT_EQ(f->DisplayText(), QStringLiteral("(Blob)"));
        else
            EXPECT_EQ(f->DisplayText(), QString());
    }
}

TEST_P(DataSetTest, MasterDetailDetailFollowsTheMaster)
{
    TTable klanten(&m_owner);
    klanten.setObjectName(QStringLiteral("Klanten"));
    klanten.SetTableName(QStringLiteral("klanten"));
    klanten.SetIndexFieldNames(QStringLiteral("kla_id"));
    TDataSource klantenSource(&m_owner);
    klantenSource.SetDataSet(&klanten);

    TTable ritten(&m_owner);
    ritten.setObjectName(QStringLiteral("Ritten"));
    ritten.SetTableName(QStringLiteral("ritten"));
    // Links ritten to the current klanten row: kla_id of the master must equal the first index
    // field, rit_klant, of the detail.
    ritten.SetMasterSource(&klantenSource);
    ritten.SetMasterFields(QStringLiteral("kla_id"));
    ritten.SetIndexFieldNames(QStringLiteral("rit_klant"));

    // The same link as a parameterised query.
    TQuery rittenQuery(&m_owner);
    rittenQuery.setObjectName(QStringLiteral("RittenQuery"));
    // The parameter is named after the master's field, which is how the query takes its value from
    // the data source.
    rittenQuery.SetSQLText(QStringLiteral("select rit_id, rit_klant from ritten where rit_klant = :kla_id"));
    rittenQuery.SetDataSource(&klantenSource);

    int scrolls = 0;
    // Counts scrolls of the detail, both when it follows a new master row and during the inner
    // walk. The total must exceed the 30 master rows.
    ritten.AfterScroll = [&](TDataSet *) { ++scrolls; };
    klanten.Open();
    ritten.Open();
    rittenQuery.Open();
    int masters = 0;
    for (klanten.First(); !klanten.Eof(); klanten.Next()) {
        const int id = klanten.FieldByName(QStringLiteral("kla_id"))->AsInteger();
        // The expected number of rides per customer comes from plain SQL, independent of the link
        // under test.
        const int expected = count(QStringLiteral("select count(*) from ritten where rit_klant = %1").arg(id));
        ASSERT_GT(expected, 0);
        EXPECT_EQ(ritten.RecordCount(), expected) << id;
        EXPECT_EQ(rittenQuery.RecordCount(), expected) << id;
        int seen = 0;
        for (ritten.First(); !ritten.Eof(); ritten.Next()) {
            EXPECT_EQ(ritten.FieldByName(QStringLiteral("rit_klant"))->AsInteger(), id);
            ++seen;
        }
        EXPECT_EQ(seen, expected);
        ++masters;
    }
    EXPECT_EQ(masters, 30);
    EXPECT_GT(scrolls, 30);

    // Going back on the master brings the detail back too.
    klanten.First();
    // With kla_id as index, First is customer 1, and both details must follow it back.
    EXPECT_EQ(ritten.FieldByName(QStringLiteral("rit_klant"))->AsInteger(), 1);
    EXPECT_EQ(rittenQuery.FieldByName(QStringLiteral("rit_klant"))->AsInteger(), 1);

    // While controls are disabled the detail waits.
    klanten.DisableControls();
    klanten.Next();
    EXPECT_EQ(ritten.FieldByName(QStringLiteral("rit_klant"))->AsInteger(), 1);
    klanten.EnableControls();
    EXPECT_EQ(ritten.FieldByName(QStringLiteral("rit_klant"))->AsInteger(), 2);

    // An empty master leaves the detail empty.
    klanten.SetFilter(QStringLiteral("kla_id < 0"));
    klanten.SetFiltered(true);
    EXPECT_TRUE(klanten.IsEmpty());
    EXPECT_TRUE(ritten.IsEmpty());
    EXPECT_TRUE(rittenQuery.IsEmpty());

    // A link back to itself is ignored.
    TDataSource rittenSource(&m_owner);
    rittenSource.SetDataSet(&ritten);
    // ritten already takes its master from klanten, so making klanten follow ritten would close a
    // loop. The setter refuses it and leaves no master source.
    klanten.SetMasterSource(&rittenSource);
    EXPECT_EQ(klanten.MasterSource(), nullptr);
    // A loop made afterwards by re-pointing a data source neither hangs nor
    // recurses without end.
    rittenQuery.SetDataSource(nullptr);
    // klantenSource now shows ritten, so ritten becomes its own master. The link must be ignored
    // and ritten keep its rows, and Next must return.
    klantenSource.SetDataSet(&ritten);
    EXPECT_FALSE(ritten.IsEmpty()); // its own master: the link is ignored
    ritten.Next();
    TTable third(&m_owner);
    third.SetMasterSource(&klantenSource);
    // A dataset outside the loop may still take klantenSource as master.
    EXPECT_EQ(third.MasterSource(), &klantenSource);
}

TEST_P(DataSetTest, ParametersOfEveryDataType)
{
    // Each case sets the single parameter a different way and must select exactly row 1. The text
    // cases parse Dutch-formatted input as the parameter prompt gives it.
    struct Case { const char *where; std::function<void(TParam *)> set; } cases[] = {
        {"tekst = :p", [](TParam *p) { p->SetAsString(kLong); }},
        {"klein = :p", [](TParam *p) { p->SetAsSmallInt(7); }},
        {"getal = :p", [](TParam *p) { p->SetAsInteger(123456); }},
        {"klein = :p", [](TParam *p) { p->SetAsWord(7); }},
        {"drijvend = :p", [](TParam *p) { p->SetAsFloat(3.5); }},
        {"bedrag = :p", [](TParam *p) { p->SetAsCurrency(1234.5); }},
        {"bedrag = :p", [](TParam *p) { p->SetAsBCD(1234.5); }},
        {"vlag = :p", [](TParam *p) { p->SetAsBoolean(true); }},
        {"datum = :p", [](TParam *p) { p->SetAsDate(QDate(2026, 7, 1)); }},
        {"tijd = :p", [](TParam *p) { p->SetAsTime(QTime(14, 5, 9)); }},
        {"moment = :p", [](TParam *p) { p->SetAsDateTime(QDateTime(QDate(2026, 7, 1), QTime(14, 5, 9))); }},
        // user input, as the parameter prompt gives it
        {"datum = :p", [](TParam *p) { p->SetDataType(ftDate); p->SetText(QStringLiteral("01-07-2026")); }},
        {"drijvend = :p", [](TParam *p) { p->SetDataType(ftFloat); p->SetText(QStringLiteral("3,5")); }},
        {"getal = :p", [](TParam *p) { p->SetDataType(ftInteger); p->SetText(QStringLiteral("123456")); }},
        {"moment = :p", [](TParam *p) { p->SetDataType(ftDateTime); p->SetText(QStringLiteral("01-07-2026 14:05:09")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        TADOQuery *q = query(QStringLiteral("select id from proef where ") + QString::fromLatin1(c.where));
        ASSERT_EQ(q->ParamCount(), 1);
        // The SQL says ":p" while the lookup uses "P", so parameter names are matched regardless
        // of case.
        c.set(q->ParamByName(QStringLiteral("P")));
        q->Open();
        ASSERT_EQ(q->RecordCount(), 1);
        EXPECT_EQ(q->Fields().at(0)->AsInteger(), 1);
        delete q;
    }

    // One name used twice is one parameter; a null value matches nothing.
    TADOQuery *twice = query(QStringLiteral("select count(*) from ritten where rit_klant = :k or rit_chauffeur = :k"));
    // The same name used twice yields one parameter, and setting it fills both places.
    ASSERT_EQ(twice->ParamCount(), 1);
    twice->ParamByName(QStringLiteral("k"))->SetAsInteger(3);
    twice->Open();
    EXPECT_EQ(twice->Fields().at(0)->AsInteger(),
              count(QStringLiteral("select count(*) from ritten where rit_klant = 3 or rit_chauffeur = 3")));
    twice->Close();
    // A cleared parameter is null, and "= NULL" is never true in SQL, so the count is 0.
    twice->ParamByName(QStringLiteral("k"))->Clear();
    twice->Open();
    EXPECT_EQ(twice->Fields().at(0)->AsInteger(), 0);

    // Changing the SQL keeps values of parameters that keep their name.
    twice->SetSQLText(QStringLiteral("select count(*) from ritten where rit_klant = :k and rit_id > :van"));
    EXPECT_TRUE(twice->ParamByName(QStringLiteral("k"))->Bound());
    EXPECT_FALSE(twice->ParamByName(QStringLiteral("van"))->Bound());
    // Opening with an unbound parameter fails with a message naming that parameter and leaves the
    // dataset closed.
    const QString missing = expectError([&] { twice->Open(); });
    EXPECT_TRUE(missing.contains(QLatin1String("van"))) << missing.toStdString();
    EXPECT_FALSE(twice->Active());
}

TEST_P(DataSetTest, CalculatedAndLookupFields)
{
    TADOQuery *klanten = query(QStringLiteral("select kla_id, kla_naam from klanten"), QStringLiteral("Klanten"));
    TADOQuery *ritten = query(QStringLiteral("select rit_id, rit_klant, rit_prijs_excl from ritten where rit_id <= 50 order by rit_id"),
                              QStringLiteral("Ritten"));
    // Persistent data fields are given by class name and field name.
    addPersistentFields(ritten, &m_owner, {{"TIntegerField", "rit_id"}, {"TIntegerField", "rit_klant"},
                                           {"TFloatField", "rit_prijs_excl"}});
    auto *dubbel = new TFloatField(&m_owner);
    dubbel->SetFieldName(QStringLiteral("dubbel"));
    // A calculated field has no column behind it, which is why its field number is 0 below.
    dubbel->SetCalculated(true);
    dubbel->SetDisplayFormat(QStringLiteral("0.00"));
    dubbel->SetDataSet(ritten);
    auto *naam = new TStringField(&m_owner);
    naam->SetFieldName(QStringLiteral("klantnaam"));
    naam->SetSize(60);
    naam->SetLookup(true);
    naam->SetKeyFields(QStringLiteral("rit_klant"));
    naam->SetLookupDataSet(klanten);
    naam->SetLookupKeyFields(QStringLiteral("kla_id"));
    naam->SetLookupResultField(QStringLiteral("kla_naam"));
    naam->SetDataSet(ritten);
    int calcs = 0;
    ritten->OnCalcFields = [&](TDataSet *ds) {
        ++calcs;
        ds->FieldByName(QStringLiteral("dubbel"))->SetAsFloat(ds->FieldByName(QStringLiteral("rit_prijs_excl"))->AsFloat() * 2);
    };
    // The lookup dataset must be open when the lookup fields are read.
    klanten->Open();
    ritten->Open();
    // Three data fields plus the calculated and the lookup field.
    EXPECT_EQ(ritten->FieldCount(), 5);
    EXPECT_EQ(dubbel->FieldNo(), 0);
    // The join gives, row by row in the same rit_id order as ritten, the price and customer name
    // to check against.
    TADOQuery *check = query(QStringLiteral("select r.rit_prijs_excl, k.kla_naam from ritten r join klanten k on k.kla_id = r.rit_klant"
                                            " where r.rit_id <= 50 order by r.rit_id"));
    check->Open();
    for (; !ritten->Eof(); ritten->Next(), check->Next()) {
        EXPECT_EQ(naam->AsString(), check->Fields().at(1)->AsString());
        EXPECT_DOUBLE_EQ(dubbel->AsFloat(), check->Fields().at(0)->AsFloat() * 2);
        // The calculated field's display text must equal formatFloat with the same format applied
        // to the expected value.
        EXPECT_EQ(dubbel->DisplayText(), formatFloat(QStringLiteral("0.00"), check->Fields().at(0)->AsFloat() * 2));
    }
    // Each of the 50 records is calculated at least once while being walked.
    EXPECT_GE(calcs, 50);
    // Data fields are read-only for reports.
    EXPECT_FALSE(expectError([&] { ritten->FieldByName(QStringLiteral("rit_id"))->SetAsInteger(1); }).isEmpty());
    // A lookup dataset that is closed gives null, not an error.
    klanten->Close();
    // Moving makes the lookup be read again with its lookup dataset closed.
    ritten->First();
    EXPECT_TRUE(naam->IsNull());
}

TEST_P(DataSetTest, FilterNarrowsTheRows)
{
    TADOQuery *q = query(QStringLiteral("select * from klanten"), QStringLiteral("Klanten"));
    q->Open();
    // Each filter is paired with the SQL condition meaning the same. 'G*' in the filter
    // corresponds to LIKE 'G%', and brackets around a field name are accepted.
    struct Case { const char *filter; const char *where; } cases[] = {
        {"kla_soort = 'Gemeente'", "kla_soort = 'Gemeente'"},
        {"kla_id > 10 and kla_id <= 20", "kla_id > 10 and kla_id <= 20"},
        {"not (kla_soort = 'Particulier') or kla_id = 1", "not (kla_soort = 'Particulier') or kla_id = 1"},
        {"kla_email is null", "kla_email is null"},
        {"kla_email is not null", "kla_email is not null"},
        {"kla_naam = 'G*'", "kla_naam like 'G%'"},
        {"[kla_debiteurnr] >= 10025", "kla_debiteurnr >= 10025"},
        {"kla_naam <> 'J. de Vries'", "kla_naam <> 'J. de Vries'"},
    };
    for (const Case &c : cases) {
        q->SetFilter(QString::fromUtf8(c.filter));
        q->SetFiltered(true);
        EXPECT_EQ(q->RecordCount(), count(QStringLiteral("select count(*) from klanten where ") + QString::fromUtf8(c.where)))
            << c.filter;
        // Switching the filter off must bring back all 30 customers each time.
        q->SetFiltered(false);
        EXPECT_EQ(q->RecordCount(), 30);
    }
    // OnFilterRecord sees each record as current.
    q->SetFilter(QString());
    // The handler reads the record through FieldByName, so that record must be current while it
    // runs. Even ids give 15 of the 30.
    q->OnFilterRecord = [](TDataSet *ds, bool &accept) {
        accept = ds->FieldByName(QStringLiteral("kla_id"))->AsInteger() % 2 == 0;
    };
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), 15);
    q->OnFilterRecord = nullptr;
    q->SetFiltered(false);

    // A bad filter is reported and leaves the rows as they were.
    q->SetFilter(QStringLiteral("kla_id > 25"));
    q->SetFiltered(true);
    // A filter that fails to parse throws a message containing "filter"; the rows must still be
    // the 5 selected by "kla_id > 25".
    const QString e1 = expectError([&] { q->SetFilter(QStringLiteral("kla_id >")); });
    EXPECT_TRUE(e1.contains(QLatin1String("filter"))) << e1.toStdString();
    EXPECT_EQ(q->RecordCount(), 5);
    const QString e2 = expectError([&] { q->SetFilter(QStringLiteral("bestaatniet = 1")); });
    EXPECT_TRUE(e2.contains(QLatin1String("bestaatniet"))) << e2.toStdString();
    // A filter naming an unknown field also throws, and the filter text keeps its last valid
    // value.
    EXPECT_EQ(q->Filter(), QStringLiteral("kla_id > 25"));

    // Dates compare as dates, written the Dutch way or as stored.
    TADOQuery *ritten = query(QStringLiteral("select rit_id, rit_datum from ritten"));
    // A date in the filter may be written day-month-year or as stored; both compare as dates.
    ritten->SetFilter(QStringLiteral("rit_datum >= '30-12-2026' or rit_datum = '2026-07-01'"));
    ritten->SetFiltered(true);
    // A filter set before Open applies as soon as the dataset opens.
    ritten->Open();
    EXPECT_EQ(ritten->RecordCount(),
              count(QStringLiteral("select count(*) from ritten where rit_datum >= '2026-12-30' or rit_datum = '2026-07-01'")));
}

TEST_P(DataSetTest, TablesReadInIndexOrder)
{
    TTable klanten(&m_owner);
    klanten.setObjectName(QStringLiteral("Klanten"));
    klanten.SetTableName(QStringLiteral("klanten"));
    // The index made by addSampleTable must be listed for the table.
    EXPECT_TRUE(klanten.IndexNames().contains(QStringLiteral("klanten_naam")));
    EXPECT_TRUE(TSession::TableNames(QString()).contains(QStringLiteral("ritten")));
    klanten.SetIndexName(QStringLiteral("klanten_naam"));
    klanten.Open();
    QStringList names;
    for (; !klanten.Eof(); klanten.Next())
        names << klanten.FieldByName(QStringLiteral("kla_naam"))->AsString();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Reading in index order must give the names in the order std::sort gives them.
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.size(), 30);
    // Choosing fields for the order clears the named index.
    klanten.SetIndexFieldNames(QStringLiteral("kla_soort;kla_id"));
    EXPECT_EQ(klanten.IndexName(), QString());
    klanten.First();
    EXPECT_EQ(klanten.FieldByName(QStringLiteral("kla_soort"))->AsString(), QStringLiteral("Gemeente"));
    klanten.Close();
    // An unknown index fails only on Open, with a message naming the index.
    klanten.SetIndexName(QStringLiteral("bestaat_niet"));
    EXPECT_TRUE(expectError([&] { klanten.Open(); }).contains(QLatin1String("bestaat_niet")));
}

TEST_P(DataSetTest, StatementsWithoutRowsAndTextsBeyondAscii)
{
    TADOQuery *ddl = query(QStringLiteral("create table notities (id integer primary key, tekst varchar(80), bedrag numeric(8,2))"));
    ddl->ExecSQL();
    TADOQuery *insert = query(QStringLiteral("insert into notities (tekst, bedrag) values (:tekst, :bedrag)"));
    // Non-ASCII texts and a null: the null string makes the parameter be cleared, so NULL is
    // stored.
    const QString texts[] = {QStringLiteral("Zoë's café — 15 €"), QStringLiteral("ĳsbaan Ærø"), QString()};
    for (const QString &t : texts) {
        if (t.isNull())
            insert->ParamByName(QStringLiteral("tekst"))->Clear();
        else
            insert->ParamByName(QStringLiteral("tekst"))->SetAsString(t);
        insert->ParamByName(QStringLiteral("bedrag"))->SetAsCurrency(12.5);
        // ExecSQL returns the number of rows changed, 1 for each insert.
        EXPECT_EQ(insert->ExecSQL(), 1);
    }
    TADOQuery *read = query(QStringLiteral("select tekst, bedrag from notities order by id"));
    read->Open();
    ASSERT_EQ(read->RecordCount(), 3);
    // Rows come back in id order, the order they were inserted.
    for (const QString &t : texts) {
        EXPECT_EQ(read->FieldByName(QStringLiteral("tekst"))->IsNull(), t.isNull());
        EXPECT_EQ(read->FieldByName(QStringLiteral("tekst"))->AsString(), t);
        EXPECT_DOUBLE_EQ(read->FieldByName(QStringLiteral("bedrag"))->AsFloat(), 12.5);
        read->Next();
    }
    // Opening a statement that writes fails without running it.
    for (const char *sql : {"delete from notities where id = 1", "/* x */ -- y\n  update notities set tekst = 'weg'",
                            "with w as (select 1) delete from notities"}) {
        TADOQuery *writer = query(QString::fromLatin1(sql));
        const QString message = expectError([&] { writer->Open(); });
        EXPECT_TRUE(message.contains(QLatin1String("geen rijen"))) << message.toStdString();
    }
    TADOQuery *rows = query(QStringLiteral("select * from notities where tekst is not null or id = 3"));
    rows->Open();
    // If the refused delete had run, only two rows would be counted here.
    EXPECT_EQ(rows->RecordCount(), 3);
}

TEST_P(DataSetTest, LocateLookupAndBookmarks)
{
    TADOQuery *q = query(QStringLiteral("select * from klanten order by kla_id"));
    q->Open();
    // Case-insensitive matching finds a name stored with other capitals, here customer 22.
    EXPECT_TRUE(q->Locate(QStringLiteral("kla_naam"), {QStringLiteral("hotel de zon")}, loCaseInsensitive));
    EXPECT_EQ(q->FieldByName(QStringLiteral("kla_id"))->AsInteger(), 22);
    const TDataSet::TBookmark mark = q->GetBookmark();
    // The same search with case-sensitive matching must fail.
    EXPECT_FALSE(q->Locate(QStringLiteral("kla_naam"), {QStringLiteral("hotel de zon")}));
    // Fields are separated by ";" with one value each. The second value comes from Lookup for
    // customer 3, so the first customer matching both is 3.
    EXPECT_TRUE(q->Locate(QStringLiteral("kla_soort;kla_plaats"),
                          {QStringLiteral("Gemeente"), q->Lookup(QStringLiteral("kla_id"), {3}, QStringLiteral("kla_plaats"))}));
    EXPECT_EQ(q->FieldByName(QStringLiteral("kla_id"))->AsInteger(), 3);
    // A partial key matches by prefix; the first match in id order is 14.
    EXPECT_TRUE(q->Locate(QStringLiteral("kla_naam"), {QStringLiteral("Basis")}, loPartialKey));
    EXPECT_EQ(q->FieldByName(QStringLiteral("kla_id"))->AsInteger(), 14);
    q->GotoBookmark(mark);
    EXPECT_EQ(q->FieldByName(QStringLiteral("kla_id"))->AsInteger(), 22);
    // The string "5" is compared with the integer key and matches customer 5.
    EXPECT_EQ(q->Lookup(QStringLiteral("kla_id"), {QStringLiteral("5")}, QStringLiteral("kla_naam")).toString(),
              QStringLiteral("Isala Ziekenhuis"));
    // A key with no match gives a null variant.
    EXPECT_TRUE(q->Lookup(QStringLiteral("kla_id"), {999}, QStringLiteral("kla_naam")).isNull());
}

TEST_P(DataSetTest, BadInputGivesClearErrors)
{
    // Each message must start with the dataset's name and a colon and contain the text given,
    // either the unknown name or that prefix.
    struct Case { const char *sql; const char *expect; } cases[] = {
        {"select * from bestaatniet", "bestaatniet"},
        {"selec * form klanten", "Q"},
        {"select kla_id from klanten where", "Q"},
        {"", "geen SQL"},
    };
    for (const Case &c : cases) {
        TADOQuery *q = query(QString::fromUtf8(c.sql));
        const QString message = expectError([&] { q->Open(); });
        EXPECT_TRUE(message.startsWith(QLatin1String("Q: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expect))) << message.toStdString();
        // The message must say more than the four-character prefix "Q: ".
        EXPECT_GT(message.size(), 4) << c.sql;
        EXPECT_FALSE(q->Active());
        delete q;
    }

    TTable table(&m_owner);
    table.setObjectName(QStringLiteral("Tabel1"));
    table.SetTableName(QStringLiteral("onbekend"));
    const QString tableError = expectError([&] { table.Open(); });
    EXPECT_TRUE(tableError.contains(QLatin1String("onbekend"))) << tableError.toStdString();
    // After a failed Open the table can be set up again and opened.
    table.SetTableName(QStringLiteral("plaatsen"));
    // A database name that is no known alias fails with the alias named.
    table.SetDatabaseName(QStringLiteral("GEENALIAS"));
    EXPECT_TRUE(expectError([&] { table.Open(); }).contains(QLatin1String("GEENALIAS")));
    // An empty database name uses the session's default connection set in SetUp.
    table.SetDatabaseName(QString());
    table.Open();
    EXPECT_EQ(table.RecordCount(), 20);

    // Opening twice is a mistake of the caller; the dataset stays usable.
    const QString twice = expectError([&] { table.Open(); });
    EXPECT_TRUE(twice.contains(QLatin1String("al geopend"))) << twice.toStdString();
    EXPECT_TRUE(table.Active());
    // Setting Active to true when already active does nothing.
    table.SetActive(true); // the property: no error
    EXPECT_EQ(table.RecordCount(), 20);

    const QString field = expectError([&] { table.FieldByName(QStringLiteral("plt_bestaatniet")); });
    // FieldByName throws with this exact wording, while FindField returns null instead. Matching
    // ignores case.
    EXPECT_EQ(field, QStringLiteral("Tabel1: veld 'plt_bestaatniet' niet gevonden"));
    EXPECT_EQ(table.FindField(QStringLiteral("plt_bestaatniet")), nullptr);
    EXPECT_NE(table.FindField(QStringLiteral("PLT_NAAM")), nullptr);

    table.Close();
    // Moving a closed dataset throws a message containing "gesloten".
    EXPECT_TRUE(expectError([&] { table.Next(); }).contains(QLatin1String("gesloten")));

    // A persistent field the statement does not return.
    TADOQuery *q = query(QStringLiteral("select plt_id from plaatsen"));
    // plt_weg is a persistent field the statement does not return, so Open must fail naming it and
    // leave the dataset closed.
    addPersistentFields(q, &m_owner, {{"TIntegerField", "plt_id"}, {"TStringField", "plt_weg"}});
    EXPECT_TRUE(expectError([&] { q->Open(); }).contains(QLatin1String("plt_weg")));
    EXPECT_FALSE(q->Active());

    // A dataset on the stack with no connection of its own; its errors still carry its name.
    TADOQuery loose;
    loose.setObjectName(QStringLiteral("Los"));
    loose.SetSQLText(QStringLiteral("select 1"));
    EXPECT_TRUE(expectError([&] { loose.Open(); }).startsWith(QLatin1String("Los: ")));
}

TEST_P(DataSetTest, MainWindowDatasets)
{
    QObject window;
    // createMainDatasets builds the datasets on the given connection with their persistent fields,
    // without opening them.
    const MainDatasets m = createMainDatasets(&window, &m_ado);
    ASSERT_NE(m.ADOTOSBDR, nullptr);
    EXPECT_EQ(m.ADOTOSBDR->objectName(), QStringLiteral("ADOTOSBDR"));
    EXPECT_EQ(m.ADOTOSBDR->SQL(), QStringList{QStringLiteral("select * from bedrijven ")});
    EXPECT_EQ(m.ADOTOSBDR->Connection(), &m_ado);
    EXPECT_FALSE(m.ADOTOSBDR->Active());
    const QList<TField *> &fields = m.ADOTOSBDR->Fields();
    ASSERT_EQ(fields.size(), 46);
    // Fields are spot-checked by position: name, class from Qt's meta-object, size, read-only
    // flag, and that each field's parent is the dataset.
    struct Spot { int index; const char *name; const char *cls; int size; bool readOnly; } spots[] = {
        {0, "bdr_id", "korvel::TAutoIncField", 0, true},
        {1, "bdr_bedrijfsnaam", "korvel::TStringField", 50, false},
        {9, "bdr_actief", "korvel::TIntegerField", 0, false},
        {12, "bdr_temp", "korvel::TStringField", 40, false},
        {13, "bdr_start", "korvel::TDateTimeField", 0, false},
        {16, "bdr_xmltag", "korvel::TIntegerField", 0, true},
        {22, "bdr_pincode", "korvel::TStringField", 55, true},
        {45, "bdr_verhuur_voorwaarden_sturen", "korvel::TIntegerField", 0, false},
    };
    for (const Spot &s : spots) {
        TField *f = fields.at(s.index);
        EXPECT_EQ(f->FieldName(), QString::fromLatin1(s.name));
        EXPECT_STREQ(f->metaObject()->className(), s.cls);
        EXPECT_EQ(f->Size(), s.size) << s.name;
        EXPECT_EQ(f->ReadOnly(), s.readOnly) << s.name;
        EXPECT_EQ(f->parent(), m.ADOTOSBDR);
    }
    m.ADOTOSBDR->Open();
    EXPECT_EQ(m.ADOTOSBDR->RecordCount(), 2);
    EXPECT_EQ(m.ADOTOSBDR->FieldByName(QStringLiteral("bdr_bedrijfsnaam"))->AsString(), QStringLiteral("Taxi Centrale Vechtdal B.V."));
    EXPECT_EQ(m.ADOTOSBDR->FieldByName(QStringLiteral("bdr_start"))->DisplayText(), QStringLiteral("01-01-2019"));
    EXPECT_TRUE(m.ADOTOSBDR->FieldByName(QStringLiteral("bdr_temp"))->IsNull());

    ASSERT_EQ(m.ADODatabases->Fields().size(), 3);
    m.ADODatabases->Open();
    // The demo database's version row must read as text and its date as a date.
    EXPECT_EQ(m.ADODatabases->FieldByName(QStringLiteral("dat_versie"))->AsString(), QStringLiteral("9.0.1"));
    EXPECT_EQ(m.ADODatabases->FieldByName(QStringLiteral("dat_datum"))->AsDateTime().date(), QDate(2026, 6, 1));

    // Closed and reopened: the persistent fields stay the same objects.
    TField *naam = m.ADOTOSBDR->FieldByName(QStringLiteral("bdr_bedrijfsnaam"));
    // Closing makes the fields null. Reopening must reuse the same field objects, so pointers held
    // to fields stay usable across a close.
    m.ADOTOSBDR->Close();
    EXPECT_TRUE(naam->IsNull());
    m.ADOTOSBDR->Open();
    EXPECT_EQ(m.ADOTOSBDR->FieldByName(QStringLiteral("bdr_bedrijfsnaam")), naam);
}

// Every test runs once per route. The parameter string also becomes the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Drivers, DataSetTest, ::testing::Values("sqlite", "odbc", "window"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
