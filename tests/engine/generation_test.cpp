/*
 * Runs the report engine through EngineFixture against a demo rides database and checks which
 * texts each generated page carries and where they land. Each test builds bands, groups, fields
 * and expressions on the fixture's report, calls run(), and compares the texts of each page
 * through textsOf and find. The tests cover page and column breaking, groups with headers,
 * footers, forced pages and reprinting, sub-details, loop bands, running totals, band and report
 * events, cancelling, refused nested runs, runs stopped by a failing group expression, export to a
 * filter, and the functions expressions can call on the running report. In these expectations the
 * first printable y is 100 and the bottom of the printable area is 2870 on a page 2970 long. Tests
 * that loop over a case build a fresh EngineFixture on each pass, so one pass's report cannot
 * affect the next.
 */
#include "engine_support.h"

#include "engine/engine.h"
#include "output/exportfilter.h"
#include "output/printer.h"
#include "platform/textmeasure.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// Each EXPECT_NEAR on a printed position in this file allows this much difference.
constexpr double Tolerance = 2.0; // a device pixel at 96 dpi is 2.6 tenths of a millimetre

// Rides 1..50: 22 on 1 July, 22 on 2 July, 6 on 3 July.
const char *FiftyRides = "select rit_id, rit_datum, rit_personen from ritten where rit_id <= 50 order by rit_id";

// gtest builds a new GenerationTest for each test, so each test starts from an empty report in its
// own EngineFixture.
class GenerationTest : public ::testing::Test
{
protected:
    EngineFixture f;
};

// With no data set, the detail band still prints once. Bands stack with no gap: the title is 100
// high and starts at 100, the detail starts at 200, and the summary starts at 200 + 50 = 250.
TEST_F(GenerationTest, WithoutDataPrintsTitleDetailOnceAndSummaryOnOnePage)
{
    f.label(f.band(rbTitle, 100), QStringLiteral("Titel"), 0);
    f.label(f.band(rbDetail, 50), QStringLiteral("Detail"), 0);
    f.label(f.band(rbSummary, 80), QStringLiteral("Samenvatting"), 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]), QStringList({"Titel", "Detail", "Samenvatting"}));
    EXPECT_NEAR(find(pages[0], "Titel")->y, 100, Tolerance);
    EXPECT_NEAR(find(pages[0], "Detail")->y, 200, Tolerance);
    EXPECT_NEAR(find(pages[0], "Samenvatting")->y, 250, Tolerance);
}

// Even when no page is produced, the report must stay Available afterwards so that it can be run
// again.
TEST_F(GenerationTest, EmptyDataSetWithoutPrintIfEmptyProducesNoPage)
{
    f.report->SetDataSet(f.query("Ritten", "select rit_id from ritten where rit_id < 0"));
    f.report->SetPrintIfEmpty(false);
    f.label(f.band(rbTitle, 100), QStringLiteral("Titel"), 0);
    f.label(f.band(rbDetail, 50), QStringLiteral("Detail"), 0);

    EXPECT_TRUE(f.run().isEmpty());
    EXPECT_EQ(f.report->Printer()->PageCount(), 0);
    EXPECT_TRUE(f.report->Available());
}

// The header and the footer each hold a rit_id field at x 300. The header shows the first ride of
// its day (1, 23, 45) and the footer shows the last (22, 44, 50). Everything fits on one page: 50
// details of 20 plus 3 × (50 + 50) of headers and footers comes to 1300, well under 2770.
TEST_F(GenerationTest, GroupHeadersSeeTheFirstAndFootersTheLastRecordOfTheirGroup)
{
    TADOQuery *rides = f.query("Ritten", FiftyRides);
    f.report->SetDataSet(rides);
    TKRGroup *day = f.group("Ritten.rit_datum", 50);
    f.label(day, QStringLiteral("Kop"), 0);
    f.field(day, rides, "rit_id", 300);
    // The footer is made as a free band and is tied to the day group by SetFooterBand.
    TKRBand *footer = f.band(rbGroupFooter, 50);
    day->SetFooterBand(footer);
    f.label(footer, QStringLiteral("Voet"), 0);
    f.field(footer, rides, "rit_id", 300);
    // The detail band holds no items, so only group header and footer texts appear in the expected
    // list.
    f.band(rbDetail, 20);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]),
              QStringList({"Kop", "1", "Voet", "22", "Kop", "23", "Voet", "44", "Kop", "45", "Voet", "50"}));
}

// title chooses whether a title band is added, and pages lists the texts expected on each page in
// order.
struct ForcedGroupCase
{
    bool title;
    QList<QStringList> pages;
};

// Combines the shared fixture with gtest's value parameters so that one test body runs for each
// ForcedGroupCase.
class ForcedGroupPageTest : public GenerationTest, public ::testing::WithParamInterface<ForcedGroupCase>
{
};

// ForceNewPage gives the first group no page of its own, even after a title. The groups that start
// at rides 23 and 45 each begin a page. Only the header's rit_id field prints, because the details
// carry no items.
TEST_P(ForcedGroupPageTest, SecondAndLaterGroupsBeginANewPage)
{
    TADOQuery *rides = f.query("Ritten", FiftyRides);
    f.report->SetDataSet(rides);
    if (GetParam().title)
        f.label(f.band(rbTitle, 100), QStringLiteral("Titel"), 0);
    TKRGroup *day = f.group("Ritten.rit_datum", 50);
    day->SetForceNewPage(true);
    f.field(day, rides, "rit_id", 0);
    f.band(rbDetail, 10);

    const QList<PageTexts> pages = f.run();
    QList<QStringList> texts;
    for (const PageTexts &p : pages)
        texts.append(textsOf(p));
    EXPECT_EQ(texts, GetParam().pages);
}

// The two cases differ only in whether "Titel" shares page 1 with the first group header.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutTitle, ForcedGroupPageTest,
                         ::testing::Values(ForcedGroupCase{true, {{"Titel", "1"}, {"23"}, {"45"}}},
                                           ForcedGroupCase{false, {{"1"}, {"23"}, {"45"}}}));

// The page header (100 high at 100) and the column header (50 high at 200) put the first detail at
// 250, and the second at 1250. A third detail in the same column would end at 3250, past 2870, so
// each column takes two rides. Page 1 holds rides 1 to 6, and ride 7 starts page 2 beneath the
// repeated page and column headers.
TEST_F(GenerationTest, ThreeColumnsFillTopToBottomThenANewPageWithItsHeaders)
{
    TADOQuery *rides = f.query("Ritten", "select rit_id from ritten where rit_id <= 7 order by rit_id");
    f.report->SetDataSet(rides);
    f.report->Page()->SetColumns(3);
    f.report->Page()->SetNative(TKRPage::iColumnSpace, 50);
    f.label(f.band(rbPageHeader, 100), QStringLiteral("Kop"), 0);
    f.expression(f.band(rbColumnHeader, 50), QStringLiteral("'Kolom ' + COLUMNNUMBER"), 0);
    TKRBand *detail = f.band(rbDetail, 1000);
    f.field(detail, rides, "rit_id", 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 2);
    // Each column starts one detail width plus the 50 of column space to the right of the previous
    // one. The width is rounded so the step matches printed positions.
    const double step = 50 + std::nearbyint(detail->Size()->Native(TKRBandSize::iWidth));
    struct Where { const char *text; int page; double x; double y; };
    const Where expected[] = {
        {"Kolom 1", 0, 100, 200}, {"1", 0, 100, 250}, {"2", 0, 100, 1250},
        {"Kolom 2", 0, 100 + step, 200}, {"3", 0, 100 + step, 250}, {"4", 0, 100 + step, 1250},
        {"Kolom 3", 0, 100 + 2 * step, 200}, {"5", 0, 100 + 2 * step, 250}, {"6", 0, 100 + 2 * step, 1250},
        {"Kop", 1, 100, 100}, {"Kolom 1", 1, 100, 200}, {"7", 1, 100, 250},
    };
    // SCOPED_TRACE names the text whose check failed. The ASSERT ends the loop before a missing
    // text is dereferenced.
    for (const Where &w : expected) {
        SCOPED_TRACE(w.text);
        const PrintedText *t = find(pages[w.page], QString::fromLatin1(w.text));
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->x, w.x, Tolerance);
        EXPECT_NEAR(t->y, w.y, Tolerance);
    }
}

// From the top, page 1 holds the page header at 100, "Dag" at 200, "Binnen" at 250 and details 100
// high from 300.
TEST_F(GenerationTest, ReprintOnNewPageRepeatsTheGroupAndItsInnerGroupBelowThePageHeader)
{
    TADOQuery *rides = f.query("Ritten", FiftyRides);
    f.report->SetDataSet(rides);
    f.label(f.band(rbPageHeader, 100), QStringLiteral("Kop"), 0);
    TKRGroup *day = f.group("Ritten.rit_datum", 50);
    day->SetReprintOnNewPage(true);
    f.label(day, QStringLiteral("Dag"), 0);
    // The inner group's expression is a constant, so it never breaks by itself, and it has no
    // reprint flag of its own. It appears again on page 2 only because the outer group is
    // reprinted.
    TKRGroup *inner = f.group("'x'", 50);
    f.label(inner, QStringLiteral("Binnen"), 0);
    f.field(f.band(rbDetail, 100), rides, "rit_id", 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_GE(pages.size(), 2);
    // 1 July fills rows 300..2400, 2 July begins at 2500 and its third ride
    // no longer fits above 2870.
    const QStringList second = textsOf(pages[1]);
    ASSERT_GE(second.size(), 4);
    EXPECT_EQ(second.mid(0, 4), QStringList({"Kop", "Dag", "Binnen", "25"}));
    EXPECT_EQ(textsOf(pages[0]).last(), QStringLiteral("24"));
    // On page 2, 300 is the first row below page header, reprinted day header and inner header
    // (100 + 100 + 50 + 50).
    EXPECT_NEAR(find(pages[1], "25")->y, 300, Tolerance);
}

// The page header takes 100 to 200 and "Dag" takes 200 to 250, then 200-high details follow from
// 250. Thirteen of them end at 2850, and a fourth-teenth would reach 3050. Day one (22 rides)
// therefore fills pages 1 and 2, and the forced break opens page 3 for ride 23.
TEST_F(GenerationTest, ReprintedHeaderWithForceNewPageDoesNotBeginAnotherPage)
{
    TADOQuery *rides = f.query("Ritten", FiftyRides);
    f.report->SetDataSet(rides);
    f.label(f.band(rbPageHeader, 100), QStringLiteral("Kop"), 0);
    TKRGroup *day = f.group("Ritten.rit_datum", 50);
    day->SetReprintOnNewPage(true);
    day->SetForceNewPage(true);
    f.label(day, QStringLiteral("Dag"), 0);
    f.field(f.band(rbDetail, 200), rides, "rit_id", 0);

    const QList<PageTexts> pages = f.run();
    // 13 rides to a page; each day begins a page and continues below a
    // reprinted header.
    ASSERT_EQ(pages.size(), 5);
    // These are the first ride on each page: 1 and 14 for day one, 23 and 36 for day two, 45 for
    // day three.
    const QStringList firstOfEachPage = {"1", "14", "23", "36", "45"};
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(textsOf(pages[p]).mid(0, 3), QStringList({"Kop", "Dag", firstOfEachPage[p]}));
    }
}

// The options are set to FirstPageHeader alone, which leaves the page footer off the last page,
// here the only page. The bottom-aligned summary then ends at the bottom margin: 2970 − 100 − 100
// = 2770 for its top.
TEST_F(GenerationTest, BottomAlignedSummaryWithoutLastPageFooterSitsOnTheBottomMargin)
{
    f.report->SetDataSet(f.query("Ritten", "select rit_id from ritten where rit_id <= 3"));
    f.report->SetOptions(TKRReportOptions(TKREnums::FirstPageHeader));
    f.label(f.band(rbPageFooter, 100), QStringLiteral("Voet"), 0);
    f.band(rbDetail, 50);
    TKRBand *summary = f.band(rbSummary, 100);
    summary->SetAlignToBottom(true);
    f.label(summary, QStringLiteral("Totaal"), 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(find(pages[0], "Voet"), nullptr);
    ASSERT_NE(find(pages[0], "Totaal"), nullptr);
    EXPECT_NEAR(find(pages[0], "Totaal")->y, 2970 - 100 - 100, Tolerance);
}

// Details 1000 high fit two to a page (100 to 1100 and 1100 to 2100), so pages 1 and 2 hold rides
// 1 to 4. With PagesInPreview at 2, the run stops after ride 5 has begun page 3. Neither ride 6
// nor the summary prints.
TEST_F(GenerationTest, PagesInPreviewStopsOnceOneMorePageHasBegun)
{
    TADOQuery *rides = f.query("Ritten", FiftyRides);
    f.report->SetDataSet(rides);
    f.report->SetPagesInPreview(2);
    f.field(f.band(rbDetail, 1000), rides, "rit_id", 0);
    f.label(f.band(rbSummary, 50), QStringLiteral("Einde"), 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(textsOf(pages[2]).first(), QStringLiteral("5"));
    EXPECT_FALSE(textsOf(pages[2]).contains(QStringLiteral("6")));
}

// The detail band is 3000 high, taller than the 2770 of printable space. It is not split; it runs
// off the bottom, and the next record starts a new page at 100.
TEST_F(GenerationTest, DetailTallerThanThePageRunsOffTheBottomButEachRecordGetsItsOwnPage)
{
    TADOQuery *rides = f.query("Ritten", "select rit_id from ritten where rit_id <= 2 order by rit_id");
    f.report->SetDataSet(rides);
    TKRBand *detail = f.band(rbDetail, 3000);
    f.field(detail, rides, "rit_id", 0);
    // The fourth argument places the label 2800 below the band's top, so it prints at 100 + 2800 =
    // 2900, below the bottom margin.
    f.label(detail, QStringLiteral("Onderaan"), 0, 2800);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 2);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(textsOf(pages[p]), QStringList({QString::number(p + 1), "Onderaan"}));
        EXPECT_NEAR(pages[p][0].y, 100, Tolerance);
        EXPECT_NEAR(pages[p][1].y, 2900, Tolerance);
    }
}

// BeforePrint suppresses the parent band, and AfterPrint then receives false. The child band
// prints anyway and takes the parent's place at y 100.
TEST_F(GenerationTest, BandSuppressedInBeforePrintStillPrintsItsAfterChild)
{
    TKRBand *detail = f.band(rbDetail, 50);
    f.label(detail, QStringLiteral("Ouder"), 0);
    // SetHasChild creates the child band. The ASSERT stops the test before a missing child is
    // used.
    detail->SetHasChild(true);
    ASSERT_NE(detail->ChildBand(), nullptr);
    detail->ChildBand()->Size()->SetNative(TKRBandSize::iHeight, 50);
    f.label(detail->ChildBand(), QStringLiteral("Kind"), 0);
    QList<bool> afterPrint;
    detail->BeforePrint = [](TKRCustomBand *, bool &print) { print = false; };
    detail->AfterPrint = [&](TKRCustomBand *, bool printed) { afterPrint.append(printed); };

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]), QStringList({"Kind"}));
    EXPECT_NEAR(pages[0][0].y, 100, Tolerance);
    EXPECT_EQ(afterPrint, QList<bool>({false}));
}

// The title runs from 100 to 2720. The header then fits, ending at 2820, but header and detail
// together would end at 2920. Without a link, the header stays on page 1 and the detail moves to
// page 2. Linked, both move to page 2.
TEST_F(GenerationTest, LinkedBandMovesToTheNextPageWhenItAndItsLinkDoNotFitTogether)
{
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        EngineFixture g;
        TADOQuery *rides = g.query("Ritten", "select rit_id from ritten where rit_id <= 1");
        g.report->SetDataSet(rides);
        g.band(rbTitle, 2770 - 150);
        TKRGroup *head = g.group("'x'", 100);
        g.label(head, QStringLiteral("Kop"), 0);
        TKRBand *detail = g.band(rbDetail, 100);
        g.field(detail, rides, "rit_id", 0);
        if (linked)
            head->SetLinkBand(detail);

        const QList<PageTexts> pages = g.run();
        ASSERT_EQ(pages.size(), 2);
        EXPECT_EQ(textsOf(pages[linked ? 1 : 0]).first(), QStringLiteral("Kop"));
        EXPECT_EQ(textsOf(pages[1]).last(), QStringLiteral("1"));
    }
}

// The rides query takes :kla_id from the current client through f.source(clients), so the
// sub-detail reruns it for each master record and the footer closes each client's rides.
TEST_F(GenerationTest, SubDetailRunsItsOwnLoopForEveryMasterRecord)
{
    TADOQuery *clients = f.query("Klanten", "select kla_id, kla_naam from klanten where kla_id <= 3 order by kla_id");
    TADOQuery *rides = f.query("Ritten",
                               "select rit_id from ritten where rit_klant = :kla_id and rit_id <= 200 order by rit_id",
                               f.source(clients));
    f.report->SetDataSet(clients);
    f.field(f.band(rbDetail, 50), clients, "kla_naam", 0);
    TKRSubDetail *sub = f.subDetail(rides, 40);
    f.field(sub, rides, "rit_id", 100);
    sub->Bands()->SetHasFooter(true);
    f.label(sub->FooterBand(), QStringLiteral("Einde klant"), 0);

    QStringList expected;
    // Builds the expected list independently from one join in the same order: the name when the
    // client changes, each ride id, and the footer text after each client.
    TADOQuery *check = f.query("Controle", "select kla_naam, rit_id from klanten left join ritten on rit_klant = kla_id "
                                           "and rit_id <= 200 where kla_id <= 3 order by kla_id, rit_id");
    QString previous;
    for (check->First(); !check->Eof(); check->Next()) {
        const QString name = check->FieldByName("kla_naam")->DisplayText();
        if (name != previous) {
            // previous is empty only before the first client, so no footer text is added before
            // the first name.
            if (!previous.isEmpty())
                expected << "Einde klant";
            expected << name;
            previous = name;
        }
        expected << check->FieldByName("rit_id")->DisplayText();
    }
    expected << "Einde klant";

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]), expected);
}

// The main report has no data set, so "Hoofd" prints once. With PrintIfEmpty, the empty sub-detail
// prints its header, its own band and its footer once each; without it, none of them prints.
TEST_F(GenerationTest, EmptySubDetailPrintsHeaderBandOnceAndFooterOnlyWithPrintIfEmpty)
{
    for (bool printIfEmpty : {true, false}) {
        SCOPED_TRACE(printIfEmpty);
        EngineFixture g;
        g.label(g.band(rbDetail, 50), QStringLiteral("Hoofd"), 0);
        TKRSubDetail *sub = g.subDetail(g.query("Leeg", "select rit_id from ritten where rit_id < 0"), 40);
        sub->SetPrintIfEmpty(printIfEmpty);
        g.label(sub, QStringLiteral("Sub"), 0);
        sub->Bands()->SetHasHeader(true);
        g.label(sub->HeaderBand(), QStringLiteral("SubKop"), 0);
        sub->Bands()->SetHasFooter(true);
        g.label(sub->FooterBand(), QStringLiteral("SubVoet"), 0);

        const QList<PageTexts> pages = g.run();
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(textsOf(pages[0]), printIfEmpty ? QStringList({"Hoofd", "SubKop", "Sub", "SubVoet"})
                                                  : QStringList({"Hoofd"}));
    }
}

// The loop band named L1 runs three times and holds its counter 0, 1, 2 under its name, so "L1 *
// 10" gives 0, 10, 20.
TEST_F(GenerationTest, LoopBandValueIsVisibleToExpressionsByTheBandsName)
{
    f.label(f.band(rbDetail, 50), QStringLiteral("Detail"), 0);
    TKRLoopBand *loop = f.loopBand(QStringLiteral("L1"), 3, 40);
    f.expression(loop, QStringLiteral("L1 * 10"), 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]), QStringList({"Detail", "0", "10", "20"}));
}

// For each day, the footer prints the sum of rit_personen and the ride count: 29 and 22, then 29
// and 22, then 7 and 6. The summary's total has the report as its master, so it runs over all 50
// rides: 29 + 29 + 7 = 65.
TEST_F(GenerationTest, GroupTotalsRestartAfterEachFooterWithResetAfterPrint)
{
    TADOQuery *rides = f.query("Ritten", FiftyRides);
    f.report->SetDataSet(rides);
    TKRGroup *day = f.group("Ritten.rit_datum", 10);
    TKRBand *footer = f.band(rbGroupFooter, 50);
    day->SetFooterBand(footer);
    // SetResetAfterPrint restarts the total once the footer has printed; otherwise the second
    // footer would carry on from the first.
    f.expression(footer, QStringLiteral("SUM(Ritten.rit_personen)"), 0)->SetResetAfterPrint(true);
    f.expression(footer, QStringLiteral("COUNT"), 1000)->SetResetAfterPrint(true);
    f.band(rbDetail, 10);
    ExpressionText *grand = f.expression(f.band(rbSummary, 50), QStringLiteral("SUM(Ritten.rit_personen)"), 0);
    grand->SetMaster(f.report);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]), QStringList({"29", "22", "29", "22", "7", "6", "65"}));
}

// The page footer is 50 high and sits at 2970 − 100 − 50 = 2820, leaving 100 to 2820 for details.
// Details 1000 high fit two to a page.
TEST_F(GenerationTest, PageNumberFollowsThePagesAndTheLastPageFooterOption)
{
    for (bool lastPageFooter : {true, false}) {
        SCOPED_TRACE(lastPageFooter);
        EngineFixture g;
        TADOQuery *rides = g.query("Ritten", FiftyRides);
        g.report->SetDataSet(rides);
        if (!lastPageFooter)
            g.report->SetOptions(TKRReportOptions(TKREnums::FirstPageHeader));
        g.expression(g.band(rbPageFooter, 50), QStringLiteral("'Pagina ' + PAGENUMBER"), 0);
        g.band(rbDetail, 1000);

        const QList<PageTexts> pages = g.run();
        ASSERT_EQ(pages.size(), 25); // 50 rides, two to a page above the footer
        for (int p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(p);
            const PrintedText *footer = find(pages[p], QStringLiteral("Pagina %1").arg(p + 1));
            // Only with the options reduced to FirstPageHeader is the footer missing, and then
            // only on the last page.
            if (p == pages.size() - 1 && !lastPageFooter) {
                EXPECT_EQ(footer, nullptr);
            } else {
                ASSERT_NE(footer, nullptr);
                EXPECT_NEAR(footer->y, 2970 - 100 - 50, Tolerance);
            }
        }
    }
}

// nested starts at −1, so reading 0 shows that the callback ran and that GeneratePages refused to
// start inside the active run. The outer run still completes its single page and leaves the report
// available.
TEST_F(GenerationTest, AnotherRunCannotStartWhileOneIsActive)
{
    int nested = -1;
    TKRBand *detail = f.band(rbDetail, 50);
    f.label(detail, QStringLiteral("Detail"), 0);
    detail->BeforePrint = [&](TKRCustomBand *, bool &) { nested = f.report->GeneratePages(); };

    const QList<PageTexts> pages = f.run();
    EXPECT_EQ(nested, 0);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(f.report->Available());
}

// The report-level BeforePrint vetoes the whole run: no page is produced, and the report stays
// available for another run.
TEST_F(GenerationTest, ReportBeforePrintFalseGeneratesNothing)
{
    f.label(f.band(rbDetail, 50), QStringLiteral("Detail"), 0);
    f.report->BeforePrint = [](TCustomKorvelRep *, bool &print) { print = false; };
    EXPECT_TRUE(f.run().isEmpty());
    EXPECT_TRUE(f.report->Available());
}

// CancelReport is called from the third detail's AfterPrint. The count staying at 3 shows that no
// fourth detail printed, and the printer reports the run as cancelled.
TEST_F(GenerationTest, CancelStopsAtTheNextRecordAndLeavesTheReportAvailable)
{
    TADOQuery *rides = f.query("Ritten", FiftyRides);
    f.report->SetDataSet(rides);
    TKRBand *detail = f.band(rbDetail, 50);
    f.field(detail, rides, "rit_id", 0);
    int printed = 0;
    detail->AfterPrint = [&](TKRCustomBand *, bool) {
        if (++printed == 3)
            f.report->CancelReport();
    };
    f.run();
    EXPECT_EQ(printed, 3);
    EXPECT_TRUE(f.report->Available());
    EXPECT_TRUE(f.report->Printer()->cancelled());
}

// A database of the kind users make themselves: string columns declared TEXT
// without a length, a memo (SQL Server's NTEXT), every tenth demo ride.
class TextColumnGroupTest : public GenerationTest
{
protected:
    // Creates a new SQLite file in the temporary directory and copies every tenth demo ride into
    // it, with a month string and a memo text. It then records the month, ride count and person
    // sum per month straight from SQL as the expected footer texts.
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("ritten.db"));
        {
            // The connection gets its own name so it does not replace Qt's default connection. It
            // lives in an inner scope so that db and q are destroyed before removeDatabase drops
            // the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tekstkolommen"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            const QString statements[] = {
                QStringLiteral("ATTACH DATABASE '%1' AS demo").arg(demoDatabasePath()),
                QStringLiteral("CREATE TABLE ritten (rit_id INTEGER, maand TEXT, opmerking NTEXT, rit_personen INTEGER)"),
                QStringLiteral("INSERT INTO ritten SELECT rit_id, strftime('%Y-%m', rit_datum), 'rit ' || rit_id,"
                               " rit_personen FROM demo.ritten WHERE rit_id % 10 = 0"),
            };
            for (const QString &sql : statements)
                ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT maand, COUNT(*), SUM(rit_personen) FROM ritten GROUP BY maand ORDER BY maand")));
            while (q.next())
                expected << q.value(0).toString() << q.value(1).toString() << q.value(2).toString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tekstkolommen"));
        // The engine opens the file only after this test's own connection is closed and removed.
        f.useDatabase(file);
    }

    // QTemporaryDir deletes the directory and the database file in it when the fixture is
    // destroyed.
    QTemporaryDir dir;
    QString file;
    QStringList expected; // month, count, sum per month
};

TEST_F(TextColumnGroupTest, GroupBreaksOnEveryValueWithItsCountAndSum)
{
    // Nine entries means at least three months, so the group has to break at least twice.
    ASSERT_GE(expected.size(), 3 * 3) << "the fixture spans several months";
    // Ordering by maand keeps each month together, which is what lets a group on maand break once
    // per value.
    TADOQuery *rides = f.query("Ritten", "select * from ritten order by maand, rit_id");
    f.report->SetDataSet(rides);
    TKRGroup *month = f.group("Ritten.maand", 10);
    TKRBand *footer = f.band(rbGroupFooter, 50);
    month->SetFooterBand(footer);
    f.field(footer, rides, "maand", 0);
    f.expression(footer, QStringLiteral("COUNT"), 400)->SetResetAfterPrint(true);
    f.expression(footer, QStringLiteral("SUM(Ritten.rit_personen)"), 800)->SetResetAfterPrint(true);
    // The zero-high detail prints nothing, so the printed texts are exactly the footers' month,
    // count and sum.
    f.band(rbDetail, 0);

    QStringList printed;
    for (const PageTexts &page : f.run())
        printed << textsOf(page);
    EXPECT_EQ(printed, expected);
    EXPECT_TRUE(f.report->Run().stopError.isEmpty());
}

TEST_F(TextColumnGroupTest, MemoFieldInAnExpressionGivesItsText)
{
    // Only rides 10, 20 and 30 exist at or below 30 in the copied table, giving three details.
    TADOQuery *rides = f.query("Ritten", "select * from ritten where rit_id <= 30 order by rit_id");
    f.report->SetDataSet(rides);
    f.expression(f.band(rbDetail, 50), QStringLiteral("Ritten.opmerking + ' in ' + Ritten.maand"), 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]), QStringList({"rit 10 in 2026-07", "rit 20 in 2026-07", "rit 30 in 2026-07"}));
}

// An error value equals itself on every record: such a group would print the
// whole table as one group. The run stops and says which group and why.
TEST_F(TextColumnGroupTest, GroupWhoseExpressionFailsStopsTheRun)
{
    // The broken group names a column the table does not have. The run produces no page, and
    // stopError quotes both the group's object name and its expression. The run is marked
    // cancelled, and the report stays available.
    TADOQuery *rides = f.query("Ritten", "select * from ritten order by maand, rit_id");
    f.report->SetDataSet(rides);
    TKRGroup *month = f.group("Ritten.maand", 10);
    TKRGroup *broken = f.group("Ritten.geen_veld", 10);
    broken->setObjectName(QStringLiteral("GroepOpVeld"));
    f.label(month, QStringLiteral("Maand"), 0);
    f.label(broken, QStringLiteral("Kop"), 0);
    f.band(rbDetail, 10);

    EXPECT_TRUE(f.run().isEmpty());
    const QString message = f.report->Run().stopError;
    EXPECT_TRUE(message.contains(QStringLiteral("\"GroepOpVeld\""))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("\"Ritten.geen_veld\""))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("gestopt"))) << message.toStdString();
    EXPECT_TRUE(f.report->Run().cancelled);
    EXPECT_TRUE(f.report->Available());

    // Mended, the same report runs through.
    broken->SetExpression(QStringLiteral("Ritten.maand"));
    // After the expression is corrected, the same report objects run again and produce pages with
    // no stop error.
    EXPECT_FALSE(f.run().isEmpty());
    EXPECT_TRUE(f.report->Run().stopError.isEmpty());
}

// Two columns and 100-high details with ForceNewColumn, over rides 1 to 4.
TEST_F(GenerationTest, ForcedColumnBreakSwallowsOnlyTheFirstOneInColumnOne)
{
    TADOQuery *rides = f.query("Ritten", "select rit_id from ritten where rit_id <= 4 order by rit_id");
    f.report->SetDataSet(rides);
    f.report->Page()->SetColumns(2);
    TKRBand *detail = f.band(rbDetail, 100);
    detail->SetForceNewColumn(true);
    f.field(detail, rides, "rit_id", 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 2);
    // 1 begins the page without a break; the break before 2 is the first
    // and is swallowed; 3 goes to column 2 and 4 to page 2.
    EXPECT_EQ(textsOf(pages[0]), QStringList({"1", "2", "3"}));
    // Ride 2 prints directly under ride 1, at 100 + 100, because its break was swallowed.
    EXPECT_NEAR(find(pages[0], "2")->y, 200, Tolerance);
    // Ride 3 is further right than 500 and back at the top y of 100, which places it at the top of
    // column 2.
    EXPECT_GT(find(pages[0], "3")->x, 500);
    EXPECT_NEAR(find(pages[0], "3")->y, 100, Tolerance);
    EXPECT_EQ(textsOf(pages[1]), QStringList({"4"}));
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

// Records what an export run hands its filter.
class RecordingFilter : public TKRExportFilter
{
public:
    // The calls the run makes on the filter, in order, as readable strings. Band entries carry the
    // band's object name and its rounded y.
    QStringList calls;
    // Each text given to TextOut, as the text followed by "@" and its rounded y.
    QStringList texts;
    // Start and Finish also set and clear the base class's Active flag.
    void Start(int w, int l, const QFont &) override { calls << QStringLiteral("Start %1x%2").arg(w).arg(l); Active = true; }
    void NewPage() override { calls << QStringLiteral("NewPage"); }
    void EndPage() override { calls << QStringLiteral("EndPage"); }
    void Finish() override { calls << QStringLiteral("Finish"); Active = false; }
    void ExportBand(QObject *band, double, double y, double) override
    {
        calls << QStringLiteral("Band %1 %2").arg(band->objectName()).arg(qRound(y));
    }
    void TextOut(const QFont &, const QColor &, double, double y, int, const QString &text) override
    {
        texts << QStringLiteral("%1@%2").arg(text).arg(qRound(y));
    }
};

// Details 1300 high print at 100 and 1400. A third would end at 4000, so ride 3 goes to the next
// page at 100. The expected calls show a page ended and a new one begun before the first band, and
// EndPage before Finish. FinalPass reports true once the export is done.
TEST(ExportRunTest, ItemsGoToTheFilterAndOnlyOnePageIsBegun)
{
    EngineFixture f;
    TADOQuery *rides = f.query("Ritten", "select rit_id from ritten where rit_id <= 3 order by rit_id");
    f.report->SetDataSet(rides);
    f.report->Page()->SetNative(TKRPage::iLength, 2970);
    TKRBand *detail = f.band(rbDetail, 1300);
    f.field(detail, rides, "rit_id", 0);

    RecordingFilter filter;
    ASSERT_TRUE(f.report->RunExport(&filter));
    EXPECT_EQ(filter.texts, QStringList({"1@100", "2@1400", "3@100"}));
    // Bands are reported where they printed, after any break they caused.
    const QStringList expected = {"Start 2100x2970", "EndPage", "NewPage", "Band DetailBand1 100",
                                  "Band DetailBand1 1400", "EndPage", "NewPage", "Band DetailBand1 100",
                                  "EndPage", "Finish"};
    EXPECT_EQ(filter.calls, expected);
    EXPECT_TRUE(f.report->Available());
    EXPECT_TRUE(f.report->FinalPass());
}

// expression is evaluated in the detail band. texts is what each page shows, with "|" closing each
// page.
struct HostCase
{
    const char *expression;
    QStringList texts;
};

class RunningReportFunctionTest : public ::testing::TestWithParam<HostCase>
{
};

// Three rides each print the expression in a 100-high detail, which gives detail tops of 100, 200
// and 300 on page 1.
TEST_P(RunningReportFunctionTest, AnswersFromTheRunningReport)
{
    EngineFixture f;
    TADOQuery *rides = f.query("Ritten", "select rit_id from ritten where rit_id <= 3 order by rit_id");
    f.report->SetDataSet(rides);
    f.expression(f.band(rbDetail, 100), QString::fromLatin1(GetParam().expression), 0);

    const QList<PageTexts> pages = f.run();
    QStringList all;
    for (const PageTexts &p : pages)
        all << textsOf(p) << QStringLiteral("|");
    EXPECT_EQ(all, GetParam().texts);
}

// DETAILCOUNT already gives 3 on the first record, so the count is known before the details print.
INSTANTIATE_TEST_SUITE_P(
    Functions, RunningReportFunctionTest,
    ::testing::Values(HostCase{"DETAILNO", {"1", "2", "3", "|"}},
                      HostCase{"DETAILCOUNT", {"3", "3", "3", "|"}},
                      HostCase{"VERTPRINTPOS", {"100", "200", "300", "|"}},
                      HostCase{"COLUMNNO", {"1", "1", "1", "|"}},
                      HostCase{"PAGENUMBER", {"1", "1", "1", "|"}},
                      // Each evaluation feeds a page: the text lands on the new one.
                      HostCase{"NEWPAGE + 'x' + PAGENUMBER", {"|", "x2", "|", "x3", "|", "x4", "|"}}));

// Each detail shows whether the group header named DagKop printed. With BeforePrint vetoing it,
// every detail reads False. When the callback is cleared and the same report runs again, every
// detail reads True.
TEST(RunningReportFunctionTest, GroupPrintedReadsTheLatestDecision)
{
    EngineFixture f;
    TADOQuery *rides = f.query("Ritten", "select rit_id, rit_datum from ritten where rit_id <= 3 order by rit_id");
    f.report->SetDataSet(rides);
    TKRGroup *g = f.group("Ritten.rit_datum", 50);
    g->setObjectName(QStringLiteral("DagKop"));
    g->BeforePrint = [](TKRCustomBand *, bool &print) { print = false; };
    f.expression(f.band(rbDetail, 100), QStringLiteral("GROUPPRINTED('DagKop')"), 0);
    EXPECT_EQ(textsOf(f.run().value(0)), QStringList({"False", "False", "False"}));
    g->BeforePrint = nullptr;
    EXPECT_EQ(textsOf(f.run().value(0)), QStringList({"True", "True", "True"}));
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

// RESETEXPR finds the total by its object name. Placed after the total in the same detail, it
// clears the total once it has printed.
TEST(RunningReportFunctionTest, ResetExprRestartsTheNamedTotal)
{
    EngineFixture f;
    TADOQuery *rides = f.query("Ritten", "select rit_id from ritten where rit_id <= 4 order by rit_id");
    f.report->SetDataSet(rides);
    TKRBand *detail = f.band(rbDetail, 50);
    ExpressionText *total = f.expression(detail, QStringLiteral("SUM(Ritten.rit_id)"), 0);
    total->setObjectName(QStringLiteral("Totaal"));
    f.expression(detail, QStringLiteral("RESETEXPR('Totaal')"), 1000);

    // Each reset follows the total's print, so every ride starts over
    // (without it: 1, 3, 6, 10).
    EXPECT_EQ(textsOf(f.run().value(0)), QStringList({"1", "2", "3", "4"}));
}

} // namespace
} // namespace korvel::test
