// SQL with embedded expressions: expansion, %DEL, and the reader's
// after-read step against the demo database.

#include "datasetup/expressionsql.h"
#include "datasetup_support.h"

#include "expr/environment.h"
#include "expr/variablestore.h"
#include "platform/data/bdedatasets.h"

#include <gtest/gtest.h>

using namespace korvel;
using korvel::test::DemoDataTest;

namespace {

// Each case expands with no environment and no datasets. Per the table, an expression runs from %%
// to the next %% or to the line end. A value of %DEL, or a line holding only %DEL and blanks,
// removes the whole line. A %DEL after other text is dropped but its line stays. Only strings and
// whole numbers produce text here: a comparison, 7/2, 2.5 and an unknown function all expand to
// nothing.
TEST(ExpandExpressionSQL, ValuesAndDeletedLines)
{
    struct Case { const char *sql; const char *expanded; } cases[] = {
        {"where rit_chauffeur = %%1+1%%", "where rit_chauffeur = 2"},
        {"select %%'rit_id'%%, %%3*4%% from ritten", "select rit_id, 12 from ritten"},
        {"where rit_id < %%10-7", "where rit_id < 3"},
        {"where rit_km > %%7/2%%", "where rit_km > "},
        {"where %%1=1%% and %%2.5%%x", "where  and x"},
        {"where %%onbekend(%% = 1", "where  = 1"},
        {"select *\nfrom ritten\n%%'%DEL'%%\norder by rit_id", "select *\nfrom ritten\norder by rit_id"},
        {"select *\n  %DEL  \nfrom ritten", "select *\nfrom ritten"},
        {"where a = 1 %DEL\n and b = 2", "where a = 1 \n and b = 2"},
        {"where %%'%'+'%DEL'%% and b", "where % and b"},
        {"%%''%%", ""},
        {"geen expressies", "geen expressies"},
        {"", ""},
    };
    // The SQL text is streamed after a failure so the broken case names itself.
    for (const Case &c : cases)
        EXPECT_EQ(ExpandExpressionSQL(QString::fromUtf8(c.sql), nullptr, nullptr), QString::fromUtf8(c.expanded))
            << c.sql;
}

// The value of ZELF holds %%ZELF again. The expected text shows that the inserted value is not
// scanned a second time, so a self-referencing entry expands just once.
TEST(ExpandExpressionSQL, ValuesHoldingMarkersAreNotExpandedAgain)
{
    TKREvEnvironment functions;
    functions.AddEntry(QStringLiteral("ZELF"), QStringLiteral("'%'+'%ZELF'"));
    EXPECT_EQ(ExpandExpressionSQL(QStringLiteral("x %%ZELF%% y"), &functions, nullptr), QStringLiteral("x %%ZELF y"));
}

// Named expressions come from the environment, and GETVAR reads the global variable store. Quotes
// around a marker stay in the SQL, because only the marker is replaced by the value.
TEST(ExpandExpressionSQL, ReadsTheReportsNamedExpressionsAndVariables)
{
    TKREvEnvironment functions;
    functions.AddReportEntries();
    functions.AddEntry(QStringLiteral("VANAF"), QStringLiteral("'2026-07-01'"));
    functions.AddEntry(QStringLiteral("CHAUFFEUR"), QStringLiteral("4"));
    Variables().Set(QStringLiteral("betaalwijze"), TKREvValue::fromString(u"Pin"));
    const QString sql = QStringLiteral("where rit_datum >= '%%VANAF%%' and rit_chauffeur = %%CHAUFFEUR%%\n"
                                       "and rit_betaalwijze = '%%GETVAR('betaalwijze')%%'");
    EXPECT_EQ(ExpandExpressionSQL(sql, &functions, nullptr),
              QStringLiteral("where rit_datum >= '2026-07-01' and rit_chauffeur = 4\nand rit_betaalwijze = 'Pin'"));
    // The environment is left as it was found.
    EXPECT_FALSE(functions.Activated());
}

// Expression SQL entries are Name=text lines, with \\~n as the line break. A query with an entry
// gets that text, expanded, as its SQL. A query without an entry whose SQL holds %% gets an entry
// recorded from its own SQL and is expanded too. A query without markers, and a table, get no
// entry.
TEST_F(DemoDataTest, AfterReadTheMasterTextComesFromExpressionSqlAndIsExpanded)
{
    TQuery *kept = addQuery(QStringLiteral("Ritten"), {QStringLiteral("select * from ritten")});
    TQuery *marked = addQuery(QStringLiteral("Chauffeurs"),
                              {QStringLiteral("select chf_achternaam from chauffeurs"),
                               QStringLiteral("where chf_id <= %%1+2%%"), QStringLiteral("order by chf_id")});
    TQuery *plain = addQuery(QStringLiteral("Plaatsen"), {QStringLiteral("select plt_naam from plaatsen where plt_id = 5")});
    TTable *table = addTable(QStringLiteral("Klanten"), QStringLiteral("klanten"));
    // The third line of this entry expands to %DEL and is dropped, leaving two lines in
    // kept->SQL().
    m_module.SetExpressionSQL({QStringLiteral("Ritten=select count(*) as n from ritten\\~nwhere rit_chauffeur = %%2*3%%"
                                              "\\~n%%'%DEL'%%")});

    ApplyExpressionSQL(m_module, nullptr, nullptr);

    EXPECT_EQ(kept->SQL(), (QStringList{QStringLiteral("select count(*) as n from ritten"),
                                        QStringLiteral("where rit_chauffeur = 6")}));
    EXPECT_EQ(marked->SQL(), (QStringList{QStringLiteral("select chf_achternaam from chauffeurs"),
                                          QStringLiteral("where chf_id <= 3"), QStringLiteral("order by chf_id")}));
    // The stored entries keep the unexpanded text; the entry for Chauffeurs is its original SQL
    // with the lines joined by \\~n.
    EXPECT_EQ(m_module.ExpressionSQL(),
              (QStringList{QStringLiteral("Ritten=select count(*) as n from ritten\\~nwhere rit_chauffeur = %%2*3%%\\~n%%'%DEL'%%"),
                           QStringLiteral("Chauffeurs=select chf_achternaam from chauffeurs\\~nwhere chf_id <= %%1+2%%\\~norder by chf_id")}));
    EXPECT_EQ(plain->SQL(), QStringList{QStringLiteral("select plt_naam from plaatsen where plt_id = 5")});
    EXPECT_FALSE(m_module.HasExpressionSQL(QStringLiteral("Plaatsen")));
    EXPECT_FALSE(m_module.HasExpressionSQL(QStringLiteral("Klanten")));

    // The expanded limit of 3 gives the first three drivers in id order, read from the demo
    // database.
    marked->Open();
    EXPECT_EQ(test::columnTexts(marked, QStringLiteral("chf_achternaam")),
              (QStringList{QStringLiteral("Wolters"), QStringLiteral("Nijenhuis"), QStringLiteral("Kremer")}));
    kept->Open();
    EXPECT_GT(kept->FieldByName(QStringLiteral("n"))->AsInteger(), 0);
    table->Open();
    EXPECT_GT(table->RecordCount(), 0);
}

// When the dataset list is passed, Dataset.field in an expression reads that open dataset's
// current record, and the value is placed inside the SQL string literal.
TEST_F(DemoDataTest, AfterReadExpressionsMayNameFieldsOfTheFormsDatasets)
{
    TTable *bedrijf = addTable(QStringLiteral("Bedrijf"), QStringLiteral("bedrijven"));
    bedrijf->Open();
    TQuery *query = addQuery(QStringLiteral("Ritten"), {QStringLiteral("select '%%Bedrijf.bdr_bedrijfsnaam%%' as naam")});
    TKRDataSetList dataSets{bedrijf};
    ApplyExpressionSQL(m_module, nullptr, &dataSets);
    query->Open();
    EXPECT_EQ(query->FieldByName(QStringLiteral("naam"))->AsString(),
              bedrijf->FieldByName(QStringLiteral("bdr_bedrijfsnaam"))->AsString());
    // Guards against both sides being empty, which would let the equality pass without proving
    // anything.
    EXPECT_FALSE(query->FieldByName(QStringLiteral("naam"))->AsString().isEmpty());
}

} // namespace
