/*
 * Checks how the evaluator turns names into field values of datasets opened on the demo database:
 * plain and dataset-qualified names, bracketed names with blanks, the value kind each column type
 * gives, null columns, long text, and compiled expressions that follow the current record. SetUp
 * opens three queries and takes data.dataSets() into list, and every evaluator here searches list
 * through SetDataSets. Results are compared through describe, which in these tests shows a kind
 * letter, a colon and the text, as in "I:1", "S:…", "B:true", "F:5" or "E:message".
 */
#include "expr_data_support.h"
#include "expr_support.h"

#include "expr/environment.h"
#include "expr/evaluator.h"

using namespace korvel;
using korvel::test::describe;

namespace {

class DataFieldTest : public korvel::test::DutchTest
{
protected:
    void SetUp() override
    {
        DutchTest::SetUp();
        // Ordered by rit_id, so the first record is the lowest id: the cases below read rit_id as
        // 1 and rit_personen * 2 as 2 from it.
        rides = data.query(QStringLiteral("Ritten"),
                           QStringLiteral("select rit_id, rit_km, rit_personen, rit_datum, rit_ophaalplaats "
                                          "from ritten order by rit_id"));
        drivers = data.query(QStringLiteral("Chauffeurs"), QStringLiteral("select * from chauffeurs order by chf_id"));
        kinds = data.query(QStringLiteral("Soorten"), QStringLiteral("select * from soorten order by id"));
        // Taken after all three queries exist so the evaluators can find them; a qualified name is
        // looked up only in the first dataset of that name, as the Chauffeurs.rit_id case shows.
        list = data.dataSets();
    }

    // A new evaluator for each call, given the text straight to EvaluateOnce with no separate
    // Compile, so nothing from an earlier case carries over.
    QString eval(const QString &text)
    {
        TKREvaluator e;
        e.SetDataSets(&list);
        return describe(e.EvaluateOnce(text));
    }

    korvel::test::DemoData data;
    TADOQuery *rides = nullptr;
    TADOQuery *drivers = nullptr;
    TADOQuery *kinds = nullptr;
    TKRDataSetList list;
};

TEST_F(DataFieldTest, NamesResolveToFieldsByKind)
{
    // Lookup ignores case (RITTEN.RIT_ID). A plain name is found in whichever listed dataset has
    // it, so chf_achternaam comes from Chauffeurs and naam from Soorten. Brackets allow blanks,
    // with or without the dataset name. Floats report FLOAT, memo and text columns report STRING,
    // and a memo keeps its CR LF. An unknown name becomes an "Onbekende functie" error carrying
    // the name in upper case.
    const struct { const char *expression; const char *expected; } cases[] = {
        {"rit_id", "I:1"},
        {"RITTEN.RIT_ID + 1", "I:2"},
        {"rit_personen * 2", "I:2"},
        {"Chauffeurs.chf_voornaam + ' ' + chf_achternaam", "S:Henk Wolters"},
        {"[Ritten.rit_ophaalplaats] = rit_ophaalplaats", "B:true"},
        {"rit_datum", "S:01-07-2026"},
        {"TYPEOF(rit_km)", "S:FLOAT"},
        {"Soorten.vlag", "B:true"},
        {"naam", "S:Ede"},
        {"bedrag * 2", "F:5"},
        {"[Soorten.rit nr]", "I:7"},
        {"[rit nr] + 1", "I:8"},
        {"dag", "S:01-07-2026"},
        {"memo", "S:eerste regel\r\ntweede regel"},
        {"TYPEOF(memo)", "S:STRING"},
        {"tekst + '/' + memo", "S:Zwolle/eerste regel\r\ntweede regel"},
        {"TYPEOF(tekst)", "S:STRING"},
        // the first dataset named so is the only one searched
        {"Chauffeurs.rit_id", "E:Onbekende functie : CHAUFFEURS.RIT_ID"},
        {"Onbekend.rit_id", "E:Onbekende functie : ONBEKEND.RIT_ID"},
        {"geen_veld", "E:Onbekende functie : GEEN_VELD"},
    };
    // Streaming c.expression into the failure message names the case that broke.
    for (const auto &c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
}

TEST_F(DataFieldTest, NullFieldsGiveNeutralValues)
{
    // The second Soorten record is the one whose columns are null; each kind gives a neutral value
    // rather than an error: false, empty string, float 0 or integer 0.
    kinds->Next();
    const struct { const char *expression; const char *expected; } cases[] = {
        {"vlag", "B:false"}, {"naam", "S:"}, {"bedrag", "F:0"}, {"[rit nr]", "I:0"}, {"dag", "S:"},
        {"memo", "S:"}, {"tekst", "S:"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
}

// Text longer than an expression string is cut like any string, from a memo
// as from a text column.
TEST_F(DataFieldTest, LongTextIsCutToAnExpressionString)
{
    // The last Soorten record holds text over 255 characters in both memo and tekst. COPY asks for
    // 10 characters from position 250 but gets 6, because positions 250 to 255 are all that remain
    // of the cut string.
    kinds->Last();
    const struct { const char *expression; const char *expected; } cases[] = {
        {"STRLEN(memo)", "I:255"},
        {"STRLEN(tekst)", "I:255"},
        {"COPY(memo, 250, 10)", "S:000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
}

// The text is compiled once, and each Accumulate reads rit_personen from whatever record rides is
// on at that moment.
TEST_F(DataFieldTest, CompiledOnceFollowsTheCurrentRecord)
{
    TKREvaluator e;
    e.SetDataSets(&list);
    e.Compile(QStringLiteral("SUM(rit_personen)"));
    int expected = 0;
    // ++i and rides->Next() run only after the body, so the tally and Accumulate both see the same
    // record on each of the 25 passes.
    for (int i = 0; i < 25; ++i, rides->Next()) {
        expected += rides->FieldByName(QStringLiteral("rit_personen"))->AsInteger();
        e.Accumulate();
    }
    // Evaluate returns the running SUM without adding another record.
    EXPECT_EQ(describe(e.Evaluate()), QStringLiteral("I:%1").arg(expected));

    // Fields made by the dataset are found again by position after reopening.
    TKREvaluator id;
    id.SetDataSets(&list);
    // Compiled while rides is open, before Close and Open rebuild its fields.
    id.Compile(QStringLiteral("rit_id"));
    rides->Close();
    rides->Open();
    // Open puts the cursor on the first record and Next moves it to the second, hence rit_id 2.
    rides->Next();
    EXPECT_EQ(describe(id.Evaluate()), QStringLiteral("I:2"));
}

// The named entry Dubbel is resolved through the environment, which has its own SetDataSets, so
// its rit_personen comes from the same rides record as the one in the main expression.
TEST_F(DataFieldTest, NamedExpressionsSeeTheTableDatasets)
{
    TKREvEnvironment env;
    env.AddReportEntries();
    env.AddEntry(QStringLiteral("Dubbel"), QStringLiteral("rit_personen * 2"));
    env.SetDataSets(&list);
    // Activated before Compile, since entries of an inactive table give an error value.
    env.Activate();
    TKREvaluator e;
    e.SetEnvironment(&env);
    e.SetDataSets(&list);
    e.Compile(QStringLiteral("DUBBEL + rit_personen"));
    // With rit_personen 1 on the first record (the I:2 case above), expected is 1 * 3, so "I:3".
    const int persons = rides->FieldByName(QStringLiteral("rit_personen"))->AsInteger();
    EXPECT_EQ(describe(e.Evaluate()), QStringLiteral("I:%1").arg(persons * 3));
    // The evaluator is released before the table is deactivated, the reverse of the setup order.
    e.Release();
    env.Deactivate();
    // A table that owns no list gets an empty one of its own.
    TKREvEnvironment bare;
    // bare never had SetDataSets called.
    ASSERT_NE(bare.DataSets(), nullptr);
    EXPECT_TRUE(bare.DataSets()->isEmpty());
}

} // namespace
