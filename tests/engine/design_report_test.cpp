/*
 * Exercises a designable report end to end through a shared fixture: each test builds bands and
 * elements on the DesignFixture's report, runs it, and inspects the texts collected for each
 * printed page. Parameterised suites cover page ranges, print conditions, repeated-value
 * suppression and where the first label lands on a label sheet. Single tests cover footers on the
 * first and last page, report and band scripts, owner hooks, calibration offsets and automatic
 * page counting. Positions are in tenths of a millimetre, with a margin of 100 and a body 2770
 * high, and the expected row and page counts are worked from those figures. Many tests also check
 * that a run puts back the design, handlers and global state it changed.
 */
#include "design_support.h"

#include "report/design/designelements.h"

#include "engine/engine.h"
#include "engine/runninghost.h"
#include "expr/library.h"
#include "output/printer.h"

#include <gtest/gtest.h>

namespace korvel::test::design {
namespace {

// Allowed error on printed positions, in tenths of a millimetre. It is less than one device pixel,
// so rounding to the nearest pixel (at most 1.3) passes but a whole-pixel shift does not.
constexpr double Tolerance = 2.0; // a device pixel at 96 dpi is 2.6 tenths of a millimetre

// The expected row and page counts assume ride ids run from 1 without gaps, so this query yields
// exactly count rows.
QString rides(int count)
{
    return QStringLiteral("select rit_id, rit_personen from ritten where rit_id <= %1 order by rit_id").arg(count);
}

// The 1-based numbers of the pages on which text appears.
QList<int> pagesWith(const QList<PageTexts> &pages, const QString &text)
{
    // Pages are checked in order, so the list is ascending and names each page once, however often
    // the text occurs there.
    QList<int> list;
    for (int i = 0; i < pages.size(); ++i)
        if (find(pages[i], text))
            list.append(i + 1);
    return list;
}

// Gives pages 1 to count, to compare with pagesWith when every page should match; a count of 0
// gives an empty list.
QList<int> allPages(int count)
{
    QList<int> list;
    for (int i = 1; i <= count; ++i)
        list.append(i);
    return list;
}

// Each test gets its own DesignFixture, so designs, owners and recorded prompts start fresh.
class DesignReportTest : public ::testing::Test
{
protected:
    DesignFixture f;
};

// --- page range ---------------------------------------------------------------------------------------

struct PageRangeCase
{
    // A value of 0 for start, end or step leaves that limit unset, as the cases show: start 0 with
    // step 3 gives pages 1 and 4.
    const char *name;
    int start, end, step;
    bool notOnFirstPage;
    QList<int> pages; // of 6
};

class PageRangeTest : public DesignReportTest, public ::testing::WithParamInterface<PageRangeCase>
{
};

TEST_P(PageRangeTest, PageHeaderPrintsOnTheRangesPages)
{
    const PageRangeCase &c = GetParam();
    // Rows of 100 give 27 rows on a page without the 100-high header and 26 on a page with it, so
    // 150 rows come to six pages in every case.
    f.report->SetDataSet(f.query("Ritten", rides(150)));
    TKRDesignBand *header = f.band(rbPageHeader, 100, "PageHeader");
    f.label(header, "Kop", 0);
    header->SetStartPageNum(c.start);
    header->SetEndPageNum(c.end);
    header->SetPageStep(c.step);
    header->SetNotOnFirstPage(c.notOnFirstPage);
    f.label(f.band(rbDetail, 100, "DetailBand"), "Rij", 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 6);
    EXPECT_EQ(pagesWith(pages, "Kop"), c.pages);
}

// In NotOnFirstWithStep, start 1 with step 2 would give pages 1, 3 and 5, and NotOnFirstPage then
// removes page 1. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PageRangeTest,
    ::testing::Values(PageRangeCase{"Start2Step2", 2, 0, 2, false, {2, 4, 6}},
                      PageRangeCase{"NotOnFirstPage", 0, 0, 0, true, {2, 3, 4, 5, 6}},
                      PageRangeCase{"StartAndEnd", 3, 5, 0, false, {3, 4, 5}},
                      PageRangeCase{"EveryThirdFromOne", 0, 0, 3, false, {1, 4}},
                      PageRangeCase{"StepOneIsEveryPage", 0, 0, 1, false, {1, 2, 3, 4, 5, 6}},
                      PageRangeCase{"NotOnFirstWithStep", 1, 0, 2, true, {3, 5}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DesignReportTest, DetailWithPageRangeIsDecidedForThePageItWillPrintOn)
{
    // Rows that start page 2 are decided while page 1 is still open: the
    // band must not print the first row of an excluded page there.
    f.report->SetDataSet(f.query("Ritten", rides(60)));
    // Each row is 90 plus 10 for the marker, 100 in all, so 60 rows take 27, 27 and 6 on three
    // pages.
    f.label(f.band(rbDetail, 90, "DetailBand"), "Rij", 0);
    TKRDesignChildBand *marker = f.childBand(f.report->FindBand(rbDetail), 10, "Marker");
    marker->SetEndPageNum(1);
    f.label(marker, "M", 300);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(countOf(pages[0], "M"), countOf(pages[0], "Rij"));
    // Row 28 opens page 2, and its marker must stay out there even though the decision is made
    // before the page changes.
    EXPECT_EQ(countOf(pages[1], "M"), 0);
}

// --- footers and the last page ------------------------------------------------------------------------

TEST_F(DesignReportTest, PageFooterNotOnLastPageWithoutSummaryBand)
{
    // The 80-high footer leaves 2690 for rows of 100, which is 26 per page, so 75 rows take 26, 26
    // and 23 on three pages.
    f.report->SetDataSet(f.query("Ritten", rides(75)));
    f.label(f.band(rbDetail, 100, "DetailBand"), "Rij", 0);
    TKRDesignBand *footer = f.band(rbPageFooter, 80, "PageFooter");
    footer->SetNotOnLastPage(true);
    f.label(footer, "Voet", 0);
    f.report->AfterPrint = [](QObject *) {};
    // The options are saved so the checks below can show the run leaves them as it found them.
    const TKRReportOptions options = f.report->Options();

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 3);
    // Only the last page goes without the footer, and the row total shows that no row was lost to
    // it.
    EXPECT_EQ(pagesWith(pages, "Voet"), QList<int>({1, 2}));
    EXPECT_EQ(countOf(pages[2], "Rij") + countOf(pages[1], "Rij") + countOf(pages[0], "Rij"), 75);
    // The run leaves the design as it found it.
    EXPECT_EQ(f.report->FindBand(rbSummary), nullptr);
    EXPECT_EQ(f.report->Options(), options);
    EXPECT_FALSE(footer->BeforePrint);
}

TEST_F(DesignReportTest, PageFooterNotOnFirstPageGivesPageOneItsRoom)
{
    // With the 300-high footer from page 2 on, page 1 holds 27 rows and each later page 24, so 80
    // rows take 27, 24, 24 and 5.
    f.report->SetDataSet(f.query("Ritten", rides(80)));
    f.label(f.band(rbDetail, 100, "DetailBand"), "Rij", 0);
    TKRDesignBand *footer = f.band(rbPageFooter, 300, "PageFooter");
    footer->SetNotOnFirstPage(true);
    f.label(footer, "Voet", 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_GE(pages.size(), 3);
    // mid(1) drops page 1 from the list of all pages.
    EXPECT_EQ(pagesWith(pages, "Voet"), allPages(pages.size()).mid(1));
    // Body 2770: 27 rows without the footer, 24 with it.
    EXPECT_EQ(countOf(pages[0], "Rij"), 27);
    EXPECT_EQ(countOf(pages[1], "Rij"), 24);
    // Handling the first page must not leave the footer disabled after the run.
    EXPECT_TRUE(footer->Enabled());
}

// --- conditions ------------------------------------------------------------------------------------------

struct ConditionCase
{
    // The expression is the detail band's condition, editorEnabled is its editor switch, and
    // printed is how many of the 50 rows must print.
    const char *name;
    const char *expression;
    bool editorEnabled;
    int printed; // of rides 1..50
};

class ConditionTest : public DesignReportTest, public ::testing::WithParamInterface<ConditionCase>
{
};

TEST_P(ConditionTest, DetailPrintsWhereTheConditionHolds)
{
    const ConditionCase &c = GetParam();
    // 50 rows of 40 plus a 40-high title take 2040, which fits on one page, so each case is judged
    // on page 1 alone.
    f.report->SetDataSet(f.query("Ritten", rides(50)));
    TKRDesignBand *detail = f.band(rbDetail, 40, "DetailBand");
    detail->SetExpression(QString::fromUtf8(c.expression));
    detail->SetEditorEnabled(c.editorEnabled);
    f.label(detail, "Rij", 0);
    f.label(f.band(rbTitle, 40, "Title"), "Titel", 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(countOf(pages[0], "Rij"), c.printed);
}

// A condition that yields text, or fails to parse, still prints the row. With the editor switch
// off nothing prints, even for TRUE. The comparison rit_id > 40 keeps rides 41 to 50.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionTest,
    ::testing::Values(ConditionCase{"Empty", "", true, 50},
                      ConditionCase{"FieldComparison", "Ritten.rit_id > 40", true, 10},
                      ConditionCase{"False", "FALSE", true, 0},
                      ConditionCase{"NotBooleanPrints", "'tekst'", true, 50},
                      ConditionCase{"ErrorPrints", "ONBEKEND(", true, 50},
                      ConditionCase{"EditorDisabled", "", false, 0},
                      ConditionCase{"EditorDisabledWinsOverTrue", "TRUE", false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DesignReportTest, UsersBeforePrintRunsAfterTheConditionWithItsResult)
{
    f.report->SetDataSet(f.query("Ritten", rides(10)));
    TKRDesignBand *detail = f.band(rbDetail, 40, "DetailBand");
    detail->SetExpression("Ritten.rit_id <= 4");
    f.label(detail, "Rij", 0);
    // The handler records the flag it is given and inverts it, so rides 5 to 10, which the
    // condition rejects, are the ones that print.
    QList<bool> seen;
    detail->BeforePrint = [&](TKRCustomBand *, bool &print) {
        seen.append(print);
        print = !print;
    };

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    // The handler sees true for rides 1 to 4 and false for rides 5 to 10, which shows the
    // condition had already been applied.
    EXPECT_EQ(seen, QList<bool>({true, true, true, true, false, false, false, false, false, false}));
    EXPECT_EQ(countOf(pages[0], "Rij"), 6);
    EXPECT_TRUE(detail->BeforePrint); // the user's handler is back
}

TEST_F(DesignReportTest, GroupPrintExpressionAndPrintedFlag)
{
    f.report->SetDataSet(f.query("Ritten", "select rit_id, rit_datum from ritten where rit_id <= 50 order by rit_id"));
    TKRDesignGroup *day = f.group("Ritten.rit_datum", 50, "Dag");
    // The header's print expression rejects only the header of ride 1.
    day->SetPrintExpression("Ritten.rit_id > 1");
    f.label(day, "Kop", 0);
    TKRDesignBand *detail = f.band(rbDetail, 20, "DetailBand");
    // Each detail shows whether the group header printed last time.
    f.expr(detail, "GROUPPRINTED('Dag')", 200);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    // Rides 1, 23 and 45 begin a day; the first is excluded.
    EXPECT_EQ(countOf(pages[0], "Kop"), 2);
    const QStringList texts = textsOf(pages[0]);
    // The first detail follows a header that did not print.
    EXPECT_EQ(texts.first(), "False");
    // The last header, for ride 45, did print, and the flag keeps that value after the run.
    EXPECT_TRUE(day->Printed());
}

// --- the report's part in element behaviour ---------------------------------------------------------------

struct RepeatCase
{
    const char *name;
    bool reprintOnNewGroup;
    // The count is 1 when suppression lasts the whole run and 3 when each of the three day headers
    // lets the value print again.
    int printedPerRun; // "X" over three days of rides
};

class RepeatedValueTest : public DesignReportTest, public ::testing::WithParamInterface<RepeatCase>
{
};

TEST_P(RepeatedValueTest, GroupHeadersAndRunStartsResetSuppression)
{
    const RepeatCase &c = GetParam();
    // Every row carries the same value X, so with suppression on, only the first X of a stretch
    // prints.
    TADOQuery *rows = f.query("Ritten", "select rit_id, rit_datum, 'X' as vast from ritten where rit_id <= 50 order by rit_id");
    f.report->SetDataSet(rows);
    f.label(f.group("Ritten.rit_datum", 50, "Dag"), "Kop", 0);
    TKRDesignBand *detail = f.band(rbDetail, 20, "DetailBand");
    auto *text = new TKRDesignDBText(f.form(), detail);
    text->SetDataSet(rows);
    text->SetDataField("vast");
    text->SetSuppressRepeatedValues(true);
    text->SetReprintOnNewGroup(c.reprintOnNewGroup);
    text->show();

    // The second run must print X again, so suppression does not carry over from one run to the
    // next.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const QList<PageTexts> pages = f.run();
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(countOf(pages[0], "Kop"), 3);
        EXPECT_EQ(countOf(pages[0], "X"), c.printedPerRun);
    }
}

INSTANTIATE_TEST_SUITE_P(Reprint, RepeatedValueTest,
                         ::testing::Values(RepeatCase{"OncePerRun", false, 1}, RepeatCase{"OncePerGroup", true, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DesignReportTest, BottomFixedElementsPrintAfterTheOthers)
{
    TKRDesignBand *detail = f.band(rbTitle, 100, "Title");
    // The bottom-fixed label is created first, so it starts at the head of the band's element
    // list.
    auto *fixed = new TKRDesignLabel(f.form(), detail);
    fixed->SetCaption("Onder");
    fixed->SetFixBottomPosition(true);
    fixed->show();
    f.label(detail, "Boven", 0);
    ASSERT_EQ(detail->Elements().first(), fixed);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]), QStringList({"Boven", "Onder"}));
    // The run moves the fixed element to the end of the list, and it stays there afterwards.
    EXPECT_EQ(detail->Elements().last(), fixed);
}

// --- scripts ------------------------------------------------------------------------------------------------

// A band is decided before it is fitted on the page, so the heights are
// chosen such that a detail never has to move to the next page: odd pages
// hold fillers only and begin with one; an even page's last detail still fits.
void buildOddPageReport(DesignFixture &f)
{
    f.report->SetDataSet(f.query("Ritten", rides(200)));
    f.label(f.band(rbTitle, 100, "Title"), "Titel", 0);
    TKRDesignBand *detail = f.band(rbDetail, 60, "DetailBand");
    f.label(detail, "D", 0);
    TKRDesignChildBand *filler = f.childBand(detail, 50, "Filler");
    f.label(filler, "F", 0);
    // The script returns false on odd pages: PAGENUMBER minus twice its half is the remainder, so
    // page 3 gives 3 - 1 * 2 = 1. The lower-case section name still reaches DetailBand. Because
    // the section opens with a script comment, the IF sits at index 1 of the section's lines.
    f.report->SetScript({"[detailband.beforeprint]", "// oneven pagina's: geen detail",
                         "IF (PAGENUMBER - DIV(PAGENUMBER, 2) * 2 = 1)", "  RETURN(FALSE);", "ENDIF"});
}

TEST_F(DesignReportTest, ScriptHidesTheDetailBandOnOddPages)
{
    buildOddPageReport(f);

    const QList<PageTexts> pages = f.run();
    ASSERT_GE(pages.size(), 4);
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // Odd pages must have no details, and more than 20 details on even pages shows the script
        // did not hide them there.
        if ((i + 1) % 2 == 1)
            EXPECT_EQ(countOf(pages[i], "D"), 0);
        else
            EXPECT_GT(countOf(pages[i], "D"), 20);
        EXPECT_GT(countOf(pages[i], "F"), 0);
    }
    // The run ended without an error and without showing any prompt.
    EXPECT_TRUE(f.report->LastRunError().isEmpty());
    EXPECT_TRUE(f.prompt.shown.isEmpty());
}

TEST_F(DesignReportTest, ScriptsAndConditionsSeeTheFormsAndTheOwnersDatasets)
{
    f.report->SetDataSet(f.query("Ritten", rides(10)));
    TKRDesignBand *detail = f.band(rbDetail, 40, "DetailBand");
    f.label(detail, "Rij", 0);
    f.label(f.band(rbTitle, 40, "Title"), "Titel", 0);
    // The script keeps rides 4 to 10, seven rows, and the band's condition must also hold for a
    // row to print.
    f.report->SetScript({"[DetailBand.BeforePrint]", "RETURN(Ritten.rit_id > 3)"});
    // A dataset of the main window: not on the report's form, known to its reader.
    TADOQuery external;
    external.setObjectName("Bedrijf");
    external.SetConnection(f.connection());
    external.SetSQLText("select bdr_id from bedrijven order by bdr_id");
    external.Open();
    detail->SetExpression("Bedrijf.bdr_id = 1");
    TestOwner owner;
    owner.known = {&external};
    f.report->SetDesignOwner(&owner);

    QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    // With the owner knowing Bedrijf, and Bedrijf on its first row, the condition holds, so the
    // script alone decides.
    EXPECT_EQ(countOf(pages[0], "Rij"), 7);

    // Without the reader the condition cannot find the dataset: an error
    // value, which counts as true.
    f.report->SetDesignOwner(nullptr);
    // Moves Bedrijf to a row that fails the condition; this only matters once the owner can find
    // the dataset again.
    external.Next();
    pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(countOf(pages[0], "Rij"), 7);
    f.report->SetDesignOwner(&owner);
    pages = f.run();
    // The owner is removed before the assert, which may return early while the report still points
    // at this local.
    f.report->SetDesignOwner(nullptr);
    ASSERT_EQ(pages.size(), 1);
    // The condition now finds Bedrijf on a row that fails it, so nothing prints.
    EXPECT_EQ(countOf(pages[0], "Rij"), 0);
}

TEST_F(DesignReportTest, BeforeExecuteScriptCanDecline)
{
    buildOddPageReport(f);
    QList<QString> asked;
    QObject *sender = nullptr;
    f.report->BeforeExecuteScript = [&](QObject *s, const QString &event, QStringList &script, bool &execute) {
        sender = s;
        // The script argument holds the section's lines, so index 1 is the IF line after the
        // script comment. Execution is refused for every script.
        asked.append(event + ":" + script.value(1).trimmed());
        execute = false;
    };

    const QList<PageTexts> pages = f.run();
    ASSERT_FALSE(pages.isEmpty());
    // With the script declined, odd page 1 still gets its details.
    EXPECT_GT(countOf(pages[0], "D"), 20);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first(), "BeforePrint:IF (PAGENUMBER - DIV(PAGENUMBER, 2) * 2 = 1)");
    // The sender is the band whose event it is.
    EXPECT_EQ(sender, f.report->FindBand(rbDetail));
}

TEST_F(DesignReportTest, OwnerCanSwitchScriptsOffAndHasTheLastWordOnBands)
{
    buildOddPageReport(f);
    TestOwner owner;
    // Switching scripts off keeps the odd-page script from running, so page 1 has details.
    owner.scripts = false;
    QStringList decided;
    owner.bandHook = [&](TKRCustomBand *band, bool &print) {
        if (!decided.contains(band->objectName()))
            decided.append(band->objectName());
        // The owner's hook runs on each band decision and has the final say; here it turns every
        // filler off.
        if (band->objectName() == "Filler")
            print = false;
    };
    f.report->SetDesignOwner(&owner);

    const QList<PageTexts> pages = f.run();
    f.report->SetDesignOwner(nullptr);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_GT(countOf(pages[0], "D"), 20);
    EXPECT_EQ(countOf(pages[0], "F"), 0);
    // Names are recorded on a band's first decision, so this is the order in which bands are first
    // decided.
    EXPECT_EQ(decided, QStringList({"Title", "DetailBand", "Filler"}));
    // The single run calls the preparation step once.
    EXPECT_EQ(owner.prepareCalls, 1);
}

TEST_F(DesignReportTest, ScriptErrorStopsTheRunAndReachesTheUser)
{
    f.report->SetDataSet(f.query("Ritten", rides(200)));
    // 50-high rows give 55 per page, so 200 rides would take four pages.
    TKRDesignBand *detail = f.band(rbDetail, 50, "DetailBand");
    f.label(detail, "D", 0);
    // Goes wrong only from the 30th ride on, in the middle of page 1.
    f.report->SetScript({"[DetailBand.AfterPrint]", "IF (DETAILNO < 30)", "EXIT", "ENDIF", "ELSE"});

    // GeneratePages still returns true, while Run reports the run as cancelled and leaves at most
    // page 1.
    EXPECT_TRUE(f.report->GeneratePages());
    EXPECT_TRUE(f.report->Run().cancelled);
    EXPECT_LE(f.report->Printer()->PageCount(), 1);
    EXPECT_TRUE(f.report->Available());
    const QString expected = "Script error on line 3: ELSE without IF\nLine 3: \"ELSE\"";
    EXPECT_EQ(f.report->LastRunError(), expected);
    ASSERT_EQ(f.prompt.shown.size(), 1);
    EXPECT_EQ(f.prompt.shown[0].text, expected);
    EXPECT_EQ(f.prompt.shown[0].icon, UserPrompt::Icon::Error);
    // Nothing of the run's set-up is left behind.
    EXPECT_FALSE(detail->BeforePrint);
    EXPECT_FALSE(detail->AfterPrint);
    EXPECT_FALSE(f.report->InRun());

    // Mended, the next run goes all the way.
    f.report->SetScript({});
    f.prompt.shown.clear();
    const QList<PageTexts> pages = f.run();
    // The full run takes 55, 55, 55 and 35 rows on four pages.
    EXPECT_EQ(pages.size(), 4);
    EXPECT_TRUE(f.report->LastRunError().isEmpty());
    EXPECT_TRUE(f.prompt.shown.isEmpty());
}

TEST_F(DesignReportTest, ScriptErrorStopsThePreviewEntryPointWithFalse)
{
    f.report->SetDataSet(f.query("Ritten", rides(20)));
    f.label(f.band(rbDetail, 50, "DetailBand"), "D", 0);
    // The error comes at the first page start, so the preview entry point returns false and no
    // printer is kept.
    f.report->SetScript({"[KorvelReport.StartPage]", "ENDLOOP"});

    EXPECT_FALSE(f.report->RunPreviewModal());
    EXPECT_TRUE(f.report->LastRunError().startsWith("Script error on line 0: ENDLOOP without LOOP"));
    EXPECT_EQ(f.prompt.shown.size(), 1);
    EXPECT_EQ(f.report->Printer(), nullptr);
}

TEST_F(DesignReportTest, ScriptErrorWhileCountingBeforehandIsShownOnce)
{
    f.report->SetDataSet(f.query("Ritten", rides(20)));
    f.label(f.band(rbDetail, 50, "DetailBand"), "D", 0);
    // Counting the pages beforehand also runs the band script, and the test expects its error to
    // be shown only once.
    f.report->SetPrepareAutomatically(true);
    f.report->SetScript({"[DetailBand.BeforePrint]", "ELSE"});

    EXPECT_FALSE(f.report->RunPreviewModal());
    EXPECT_EQ(f.prompt.shown.size(), 1);
    EXPECT_TRUE(f.report->LastRunError().startsWith("Script error on line 0: ELSE without IF"));
    EXPECT_FALSE(f.report->InRun());
    EXPECT_TRUE(f.report->Available());
}

TEST_F(DesignReportTest, ReportScriptReturningFalseProducesNothing)
{
    f.report->SetDataSet(f.query("Ritten", rides(20)));
    f.label(f.band(rbDetail, 50, "DetailBand"), "D", 0);
    f.report->SetScript({"[KorvelReport.BeforePrint]", "RETURN(FALSE)"});
    bool userAsked = false;
    // The report's own script stops the run before this handler is asked, and the handler stays
    // assigned afterwards.
    f.report->BeforePrint = [&](TCustomKorvelRep *, bool &) { userAsked = true; };

    EXPECT_TRUE(f.run().isEmpty());
    EXPECT_FALSE(userAsked);
    EXPECT_TRUE(f.report->BeforePrint);
}

TEST_F(DesignReportTest, ReportEventsRunScriptBeforeTheUsersHandlers)
{
    f.report->SetDataSet(f.query("Ritten", rides(60)));
    f.label(f.band(rbDetail, 100, "DetailBand"), "D", 0);
    // BeforePrint resets the log to B, then each page adds S at its start and E at its end.
    f.report->SetScript({"[KorvelReport.StartPage]", "SETVAR('log', GETVAR('log') + 'S')", "[KorvelReport.EndPage]",
                         "SETVAR('log', GETVAR('log') + 'E')", "[KorvelReport.BeforePrint]", "SETVAR('log', 'B')"});
    QString log;
    // Uses a separate evaluator, so the test expects script variables to be visible outside the
    // running report's evaluator.
    auto variable = [] {
        TKREvaluator ev;
        return ev.EvaluateOnce("GETVAR('log')").string();
    };
    f.report->OnStartPage = [&](TCustomKorvelRep *) { log += "[s:" + variable() + "]"; };
    f.report->OnEndPage = [&](TCustomKorvelRep *) { log += "[e:" + variable() + "]"; };

    // 60 rows of 100 take 27, 27 and 6 rows on three pages.
    ASSERT_EQ(f.run().size(), 3);
    // Each user handler already sees its own page's S or E, so the script ran first: page 1 shows
    // BS at its start and BSE at its end.
    EXPECT_EQ(log, "[s:BS][e:BSE][s:BSES][e:BSESE][s:BSESES][e:BSESESE]");
}

// --- label sheets ------------------------------------------------------------------------------------------------

struct LabelCase
{
    const char *name;
    // firstLabel is the 1-based sheet position of the first label; column and row are where that
    // label must land.
    int firstLabel;
    int columns;
    int column; // of the first label, from 0
    int row;    // from 0
};

class LabelSheetTest : public DesignReportTest, public ::testing::WithParamInterface<LabelCase>
{
};

// Labels of 30 mm: 9 per column on a 277 mm body.
TEST_P(LabelSheetTest, FirstLabelSkipsPositions)
{
    const LabelCase &c = GetParam();
    TADOQuery *rows = f.query("Ritten", rides(30));
    f.report->SetDataSet(rows);
    f.report->Page()->SetColumns(c.columns);
    f.report->LabelSettings()->SetFirstLabel(c.firstLabel);
    TKRDesignBand *detail = f.band(rbDetail, 300, "DetailBand");
    f.dbText(detail, rows, "rit_id", 0);
    const int bandsBefore = f.report->findChildren<TKRCustomBand *>().size();

    const QList<PageTexts> pages = f.run();
    ASSERT_FALSE(pages.isEmpty());
    const PrintedText *first = find(pages[0], "1");
    ASSERT_NE(first, nullptr);
    // Labels fill a column from top to bottom before moving on. For ThirdColumn, position 21 is
    // index 20: 20 / 9 gives column 2 and 20 % 9 gives row 2, at x 100 + 2 * 1900 / 3.
    const double columnWidth = 1900.0 / c.columns;
    EXPECT_NEAR(first->x, 100 + c.column * columnWidth, Tolerance);
    EXPECT_NEAR(first->y, 100 + c.row * 300, Tolerance);
    // The label after it follows on the sheet as usual.
    const PrintedText *second = find(pages[0], "2");
    ASSERT_NE(second, nullptr);
    // Row 8 is the last in a column, so the next label moves to the next column and its y is not
    // checked.
    if (c.row < 8)
        EXPECT_NEAR(second->y, first->y + 300, Tolerance);
    // The skipped positions leave no added bands behind after the run.
    EXPECT_EQ(f.report->findChildren<TKRCustomBand *>().size(), bandsBefore);
}

// Zero and One both give the first position, and LastOfColumn is index 8, the bottom of column 0.
INSTANTIATE_TEST_SUITE_P(Sheets, LabelSheetTest,
                         ::testing::Values(LabelCase{"Zero", 0, 1, 0, 0}, LabelCase{"One", 1, 1, 0, 0},
                                           LabelCase{"Four", 4, 1, 0, 3}, LabelCase{"LastOfColumn", 9, 2, 0, 8},
                                           LabelCase{"SecondColumn", 12, 2, 1, 2},
                                           LabelCase{"ThirdColumn", 21, 3, 2, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DesignReportTest, FirstLabelBeyondAPageSkipsToTheNextPage)
{
    TADOQuery *rows = f.query("Ritten", rides(3));
    f.report->SetDataSet(rows);
    f.report->LabelSettings()->SetFirstLabel(11); // 9 per page, one column
    f.dbText(f.band(rbDetail, 300, "DetailBand"), rows, "rit_id", 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 2);
    // Position 11 is index 10, so all nine positions of page 1 are skipped: page 1 stays empty and
    // ride 1 lands on row 1 of page 2.
    EXPECT_TRUE(pages[0].isEmpty());
    ASSERT_NE(find(pages[1], "1"), nullptr);
    EXPECT_NEAR(find(pages[1], "1")->y, 100 + 300, Tolerance);
}

TEST_F(DesignReportTest, RowSpaceIsLeftOutAfterTheLastLabelOfAColumn)
{
    TADOQuery *rows = f.query("Ritten", rides(12));
    f.report->SetDataSet(rows);
    TKRDesignBand *detail = f.band(rbDetail, 300, "DetailBand");
    f.dbText(detail, rows, "rit_id", 0);
    // (2770 + 50) / (300 + 50) rounds to 8 labels per column.
    f.childBand(detail, 50, "RowSpace");

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(countOf(pages[0], "8"), 1);
    // Eight labels take 8 * 300 + 7 * 50 = 2750, which fits in 2770 because the space after the
    // last label is dropped; label 8 sits at 100 + 7 * 350.
    EXPECT_NEAR(find(pages[0], "8")->y, 100 + 7 * 350, Tolerance);
    ASSERT_NE(find(pages[1], "9"), nullptr);
    EXPECT_NEAR(find(pages[1], "9")->y, 100, Tolerance);
    // Page 2 starts again at the top with the same pitch of 350.
    EXPECT_NEAR(find(pages[1], "10")->y, 100 + 350, Tolerance);
}

TEST_F(DesignReportTest, RowSpaceCountsSkippedPositionsOnTheirOwnPage)
{
    TADOQuery *rows = f.query("Ritten", rides(8));
    f.report->SetDataSet(rows);
    f.report->LabelSettings()->SetFirstLabel(11); // 8 per page: the sheet starts at position 3 of page 2
    TKRDesignBand *detail = f.band(rbDetail, 300, "DetailBand");
    f.dbText(detail, rows, "rit_id", 0);
    f.childBand(detail, 50, "RowSpace");

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 3);
    // Index 10 minus the 8 positions of page 1 leaves index 2 on page 2, so rides 1 to 6 take rows
    // 2 to 7 and ride 7 starts page 3.
    EXPECT_NEAR(find(pages[1], "1")->y, 100 + 2 * 350, Tolerance);
    EXPECT_NEAR(find(pages[1], "6")->y, 100 + 7 * 350, Tolerance);
    ASSERT_NE(find(pages[2], "7"), nullptr);
    EXPECT_NEAR(find(pages[2], "7")->y, 100, Tolerance);
}

TEST_F(DesignReportTest, LoopBandNamedLabelBandPrintsLabelCountWithSkippedPositions)
{
    f.report->LabelSettings()->SetLabelCount(5);
    f.report->LabelSettings()->SetFirstLabel(3);
    // A loop band named LabelBand prints the label count, five times, despite its own print count
    // of 99, starting at row 2 after the two skipped positions.
    TKRDesignLoopband *labels = f.loopBand("LabelBand", 99, 300);
    labels->SetMaster(nullptr);
    // The expression LabelBand shows the loop's counter, from 0 to 4.
    f.expr(labels, "LabelBand", 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]), QStringList({"0", "1", "2", "3", "4"}));
    EXPECT_NEAR(find(pages[0], "0")->y, 100 + 2 * 300, Tolerance);
    // The design is as before the run.
    EXPECT_EQ(labels->PrintCount(), 99);
    EXPECT_EQ(labels->Master(), nullptr);
}

// --- run set-up -------------------------------------------------------------------------------------------------

TEST_F(DesignReportTest, DecliningParameterStepCancelsTheRunWithoutOutput)
{
    f.report->SetDataSet(f.query("Ritten", rides(10)));
    f.label(f.band(rbDetail, 50, "DetailBand"), "D", 0);
    TestOwner owner;
    // The owner's preparation step declines, so every entry point ends without pages or a prompt;
    // the test expects two preparation calls over these three entries.
    owner.prepareResult = false;
    f.report->SetDesignOwner(&owner);

    EXPECT_TRUE(f.run().isEmpty());
    EXPECT_TRUE(f.report->Run().cancelled);
    EXPECT_FALSE(f.report->RunPreviewModal());
    EXPECT_EQ(owner.prepareCalls, 2);
    EXPECT_TRUE(f.prompt.shown.isEmpty());
    f.report->SetDesignOwner(nullptr);
}

TEST_F(DesignReportTest, CalibrationOffsetsMoveThePrintAndAreUndone)
{
    f.label(f.band(rbTitle, 50, "Title"), "Titel", 0);
    TestOwner owner;
    // The offsets are in millimetres: 5 down moves y from 100 to 150, and 3 to the left moves x
    // from 100 to 70.
    owner.verticalMM = 5;
    owner.horizontalMM = -3;
    f.report->SetDesignOwner(&owner);

    const QList<PageTexts> pages = f.run();
    // The owner is removed before the asserts, which may return early.
    f.report->SetDesignOwner(nullptr);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_NEAR(find(pages[0], "Titel")->y, 150, Tolerance);
    EXPECT_NEAR(find(pages[0], "Titel")->x, 70, Tolerance);
    // The margins moved for the run are back at 100.
    EXPECT_DOUBLE_EQ(f.report->Page()->Native(TKRPage::iTopMargin), 100);
    EXPECT_DOUBLE_EQ(f.report->Page()->Native(TKRPage::iBottomMargin), 100);
    EXPECT_DOUBLE_EQ(f.report->Page()->Native(TKRPage::iLeftMargin), 100);
}

// The engine's host answers PAGECOUNT from the designable report.
class PageCountHost : public TKREngineReportHost
{
public:
    // Looks up the count for whichever report is running when PAGECOUNT is evaluated.
    std::optional<int> PageCount() override { return PageCountBeforehand(RunningReport()); }
};

TEST_F(DesignReportTest, PrepareAutomaticallyCountsThePagesOfTheSameRun)
{
    PageCountHost host;
    TKRReportHost *previous = ReportHost();
    SetReportHost(&host);
    // The host and the PAGECOUNT function are global, so both are put back right after the run,
    // before any assert can return early.
    RegisterPageCountFunction(true);
    // Condition and page range play their part in the count too.
    f.report->SetDataSet(f.query("Ritten", rides(100)));
    TKRDesignBand *detail = f.band(rbDetail, 100, "DetailBand");
    // The condition keeps 60 of the 100 rows, and the 50-high footer leaves 2720 for rows of 100,
    // 27 per page, so the rows take 27, 27 and 6 on three pages.
    detail->SetExpression("Ritten.rit_id <= 60");
    f.label(detail, "D", 0);
    TKRDesignBand *footer = f.band(rbPageFooter, 50, "PageFooter");
    f.expr(footer, "PAGECOUNT", 0);
    f.report->SetPrepareAutomatically(true);

    const QList<PageTexts> pages = f.run();
    SetReportHost(previous);
    RegisterPageCountFunction(false);
    ASSERT_EQ(pages.size(), 3);
    for (const PageTexts &page : pages)
        EXPECT_EQ(countOf(page, "3"), 1);
    EXPECT_EQ(f.report->Printer()->PageCount(), 3);
}

} // namespace
} // namespace korvel::test::design
