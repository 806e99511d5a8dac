/*
 * Tests how the engine lays out bands on pages. The cases cover stretching memos growing their
 * band, a memo carried past the page footer onto the next page, a band kept whole on one page,
 * full-height lines, zero-height bands, chain and content heights, and an element kind defined
 * here. Positions are compared in 0.1 mm against the texts the fixture records per page, within
 * Tolerance. Some tests render pages at 96 dpi and test single pixels. The last tests write PNG
 * pages to a folder for a person to look at.
 */
#include "engine_support.h"

#include "engine/engine.h"
#include "output/export/pdfexportsupport.h"
#include "output/printer.h"
#include "platform/textmeasure.h"
#include "report/elements/graphicelements.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// The allowed difference, in 0.1 mm, between a printed position and its expected value.
constexpr double Tolerance = 3.0;

// For example, numbered("a", 3) gives a1, a2 and a3; the tests find the printed lines by these
// texts.
QStringList numbered(const QString &prefix, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << prefix + QString::number(i);
    return lines;
}

class LayoutTest : public ::testing::Test
{
protected:
    // The line height of the report font on the 96-dpi page, in 0.1 mm.
    double lineHeight() const
    {
        // The height in pixels is measured on the reference device used for text measurement, and
        // × 254 / 96 turns 96-dpi pixels into 0.1 mm, so a 20-pixel line is about 52.9.
        return QFontMetricsF(f.report->Font()->toQFont(), &TextMeasure::referenceDevice()).height() * 254.0 / 96.0;
    }
    // A stretching memo whose design height holds three lines.
    TKRMemo *memo(TKRCustomBand *band, const QStringList &lines, double left)
    {
        // A height of 3 lines + 1 holds three lines in the design; every line after the third is
        // what the band must grow by.
        TKRMemo *m = f.memo(band, lines, left, 0, 800, 3 * lineHeight() + 1);
        m->SetAutoStretch(true);
        return m;
    }

    EngineFixture f;
};

TEST_F(LayoutTest, StretchingMemoGrowsTheBandByTheLinesThatDidNotFit)
{
    const double h = lineHeight();
    TKRBand *detail = f.band(rbDetail, 3 * h + 1);
    memo(detail, numbered("regel ", 10), 0);
    f.label(f.band(rbSummary, 50), QStringLiteral("Daarna"), 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    for (int i = 1; i <= 10; ++i) {
        const PrintedText *line = find(pages[0], QStringLiteral("regel %1").arg(i));
        ASSERT_NE(line, nullptr) << i;
        // Lines start at the top margin of 100 and step by one line height, so line i sits at 100
        // + (i - 1) × h.
        EXPECT_NEAR(line->y, 100 + (i - 1) * h, Tolerance) << i;
    }
    // The summary follows the design height plus the seven lines beyond three, rounded; with h =
    // 50 it would sit at 100 + 501.
    EXPECT_NEAR(find(pages[0], "Daarna")->y, 100 + std::nearbyint(3 * h + 1 + 7 * h), Tolerance);
    // After the run the band is back at its design height, so the stretch did not stay on the
    // band.
    EXPECT_NEAR(detail->Size()->Native(TKRBandSize::iHeight), 3 * h + 1, 1e-9) << "design height restored";
}

TEST_F(LayoutTest, SideBySideMemosGrowTheBandByTheLargerNeedOnly)
{
    const double h = lineHeight();
    TKRBand *detail = f.band(rbDetail, 3 * h + 1);
    memo(detail, numbered("a", 7), 0);
    memo(detail, numbered("b", 9), 900);
    f.label(f.band(rbSummary, 50), QStringLiteral("Daarna"), 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    // a7 and b9 sit 6h and 8h below the top margin; the band grows by the larger excess, 9 - 3 = 6
    // lines, not by the sum 4 + 6.
    EXPECT_NEAR(find(pages[0], "a7")->y, 100 + 6 * h, Tolerance);
    EXPECT_NEAR(find(pages[0], "b9")->y, 100 + 8 * h, Tolerance);
    EXPECT_NEAR(find(pages[0], "Daarna")->y, 100 + std::nearbyint(3 * h + 1 + 6 * h), Tolerance);
}

TEST_F(LayoutTest, MemoCrossingThePageFooterContinuesOnTheNextPageInsideTheBandFrame)
{
    const double h = lineHeight();
    f.label(f.band(rbPageHeader, 100), QStringLiteral("Kop"), 0);
    f.label(f.band(rbPageFooter, 100), QStringLiteral("Voet"), 0);
    // A 2300 title under the 100 header and the 100 margin puts the detail at 2500.
    f.band(rbTitle, 2300);
    TKRBand *detail = f.band(rbDetail, 3 * h + 1);
    detail->Frame()->SetDrawLeft(true);
    detail->Frame()->SetDrawRight(true);
    detail->Frame()->SetColor(TColor(0x0000FF));
    memo(detail, numbered("regel ", 20), 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 2);
    // The band begins at 2500 with 270 left above the footer: the three
    // design lines and as many grown lines as keep the band above it.
    int onFirst = 0;
    for (int i = 1; i <= 20; ++i)
        if (find(pages[0], QStringLiteral("regel %1").arg(i)))
            onFirst = i;
    // Three design lines fit, and the room of 270 left after the band's design height holds whole
    // extra lines; with h = 50 that is 3 + int((270 - 151) / 50) = 5.
    const int expectedFirst = 3 + int((270 - std::nearbyint(3 * h + 1)) / h);
    EXPECT_EQ(onFirst, expectedFirst);
    EXPECT_TRUE(find(pages[0], "Voet"));
    EXPECT_TRUE(find(pages[1], "Voet"));
    const PrintedText *next = find(pages[1], QStringLiteral("regel %1").arg(onFirst + 1));
    ASSERT_NE(next, nullptr);
    // The continuation starts right below the page header, at 100 + 100 = 200.
    EXPECT_NEAR(next->y, 200, Tolerance);
    EXPECT_TRUE(find(pages[1], "regel 20"));
    // The last line on page one is not printed again on page two.
    EXPECT_EQ(find(pages[1], QStringLiteral("regel %1").arg(onFirst)), nullptr);

    // The frame's left edge runs beside the lines on both pages.
    QTemporaryDir dir;
    // Pixel column 38 is the band's left edge at 100 in 0.1 mm (100 × 96 / 254 ≈ 37.8); y is
    // converted from 0.1 mm to 96-dpi pixels the same way.
    auto red = [](const QImage &image, double y) {
        const int py = int(std::nearbyint(y * 96 / 254.0));
        return image.pixelColor(38, py) == QColor(Qt::red);
    };
    const QImage first = f.report->Printer()->renderPage(1, 96);
    const QImage second = f.report->Printer()->renderPage(2, 96);
    EXPECT_TRUE(red(first, 2500 + h));
    EXPECT_TRUE(red(first, 2500 + (onFirst - 1) * h));
    EXPECT_TRUE(red(second, 200 + h));
    EXPECT_TRUE(red(second, 200 + (19 - onFirst) * h));
    EXPECT_FALSE(red(second, 100 + 20)) << "nothing of the band above the continuation";
}

TEST_F(LayoutTest, KeepOnOnePageMovesAStretchingBandWholeToTheNextPage)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        EngineFixture g;
        f.report = g.report; // the helpers measure with this report's font
        const double h = lineHeight();
        // The title fills the page so far that the ten-line detail cannot fit under it.
        g.band(rbTitle, 2770 - 150);
        TKRBand *detail = g.band(rbDetail, 3 * h + 1);
        detail->SetKeepOnOnePage(keep);
        TKRMemo *m = g.memo(detail, numbered("regel ", 10), 0, 0, 800, 3 * h + 1);
        m->SetAutoStretch(true);

        const QList<PageTexts> pages = g.run();
        ASSERT_EQ(pages.size(), 2);
        // Without keep, the first lines print on page one and the rest continue; with keep, the
        // whole band moves, so page two holds exactly its ten lines.
        EXPECT_EQ(find(pages[0], "regel 1") != nullptr, !keep);
        EXPECT_TRUE(find(pages[1], "regel 10"));
        if (keep)
            EXPECT_EQ(pages[1].size(), 10);
    }
}

TEST_F(LayoutTest, FullHeightLineSpansTheStretchedBand)
{
    const double h = lineHeight();
    TKRBand *detail = f.band(rbDetail, 3 * h + 1);
    memo(detail, numbered("regel ", 8), 0);
    auto *line = new TKRShape(f.form(), detail);
    line->SetShape(krsVertLine);
    line->SetTag(1000);
    line->Size()->SetNative(TKRPrintableSize::iLeft, 1000);
    line->Size()->SetNative(TKRPrintableSize::iTop, 0);
    line->Size()->SetNative(TKRPrintableSize::iWidth, 20);
    line->Size()->SetNative(TKRPrintableSize::iHeight, 50);
    line->show();

    ASSERT_EQ(f.run().size(), 1);
    const QImage page = f.report->Printer()->renderPage(1, 96);
    // Left and right are the band's edges in 96-dpi pixels: 38 for the margin of 100, and margin
    // plus band width converted the same way.
    const int left = 38;
    const int right = int(std::nearbyint((100 + detail->Size()->Native(TKRBandSize::iWidth)) * 96 / 254.0));
    // The line's centre, in band widget coordinates, is scaled to page pixels in proportion to the
    // band's width.
    const int x = left + int(std::nearbyint(double(right - left) * (line->x() + line->width() / 2) / detail->width()));
    auto dark = [&](double y) { return page.pixelColor(x, int(std::nearbyint(y * 96 / 254.0))).lightness() < 128; };
    EXPECT_TRUE(dark(100 + h));
    // Dark at 7.5 lines down, inside the band that stretched to eight lines, and light past 9h +
    // 20, below it.
    EXPECT_TRUE(dark(100 + 7.5 * h)) << "down to the stretched bottom";
    EXPECT_FALSE(dark(100 + 9 * h + 20));
}

TEST_F(LayoutTest, BandWithoutHeightTakesNoRoomButItsEventsAndChildRun)
{
    TKRBand *detail = f.band(rbDetail, 0);
    // Both the design size and the widget are set to zero height.
    detail->resize(detail->width(), 0);
    f.label(detail, QStringLiteral("Onzichtbaar"), 0);
    detail->SetHasChild(true);
    detail->ChildBand()->Size()->SetNative(TKRBandSize::iHeight, 50);
    f.label(detail->ChildBand(), QStringLiteral("Kind"), 0);
    bool before = false;
    detail->BeforePrint = [&](TKRCustomBand *, bool &) { before = true; };

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    // BeforePrint still fires although the band takes no room; its own label does not print, and
    // the child prints at the top margin of 100.
    EXPECT_TRUE(before);
    EXPECT_EQ(textsOf(pages[0]), QStringList({"Kind"}));
    EXPECT_NEAR(pages[0][0].y, 100, Tolerance);
}

TEST_F(LayoutTest, ChainAndContentHeights)
{
    const double h = lineHeight();
    TKRBand *a = f.band(rbGroupHeader, 100);
    TKRBand *b = f.band(rbDetail, 60);
    TKRBand *c = f.band(rbGroupFooter, 40);
    a->SetLinkBand(b);
    b->SetLinkBand(c);
    // A chain's height adds the band and every band linked after it, 100 + 60 + 40 = 200; starting
    // from c it is only 40.
    EXPECT_DOUBLE_EQ(ChainHeight(a), 200);
    EXPECT_DOUBLE_EQ(ChainHeight(c), 40);

    TKRBand *d = f.band(rbSummary, 200);
    TKRMemo *m = f.memo(d, numbered("r", 10), 0, 0, 800, 3 * h + 1);
    // Ten lines end far below the design height; what lay below the memo in
    // the design stays below it.
    const double measured = ContentHeight(d);
    EXPECT_GT(measured, 10 * h);
    // The measured height holds the ten lines plus the design space below the memo, 200 - (3h +
    // 1), with 30 to spare.
    EXPECT_LT(measured, 10 * h + (200 - 3 * h) + 30);
    m->SetLines(numbered("r", 1));
    // With one line the memo needs less than its design height, so the band keeps its 200.
    EXPECT_DOUBLE_EQ(ContentHeight(d), 200);
}

// An element kind the engine and the exports have never heard of: it grows by
// one design height each time it prints, up to a number of parts, and shows
// itself to the exports as a shape.
class GrowingBox : public TKRPrintable
{
public:
    // parts is how many times the box prints before it counts as finished.
    GrowingBox(Component *owner, QWidget *parent, int parts) : TKRPrintable(owner, parent), m_parts(parts) {}

    bool StretchesWithContent() const override { return true; }
    // Reports its final height, design height × parts, so a band sized beforehand makes room for
    // all of it: 100 × 4 = 400.
    int MeasuredHeight() override { return height() * m_parts; }
    // Each call prints one part and counts it; Finished becomes true after m_parts calls unless
    // the box is stuck, and a stuck box returns false on every call.
    bool PrintNextPart(double offsetX, double offsetY) override
    {
        PrintAt(offsetX, offsetY);
        ++m_printed;
        Finished = !m_stuck && m_printed >= m_parts;
        return !m_stuck;
    }
    // The export side sees a circle shape; readDocumentGraphic adds the name and size to this.
    bool DescribeForExport(TKRDocumentGraphic &g) const override
    {
        g.kind = TKRDocumentGraphic::Shape;
        g.shapeType = int(krsCircle);
        return true;
    }

    int m_parts;
    int m_printed = 0;
    // Set by a test so that the box never finishes and reports no progress.
    bool m_stuck = false;
};

TEST_F(LayoutTest, NewElementKindAnswersForItselfToTheEngineAndTheExports)
{
    TKRBand *detail = f.band(rbDetail, 100);
    auto *box = new GrowingBox(f.form(), detail, 4);
    box->setObjectName(QStringLiteral("Ballon"));
    box->Size()->SetNative(TKRPrintableSize::iTop, 0);
    box->Size()->SetNative(TKRPrintableSize::iHeight, 100);
    box->Size()->SetNative(TKRPrintableSize::iWidth, 200);
    box->show();
    EXPECT_NEAR(ContentHeight(detail), 400, 10) << "its content height counts for a band sized beforehand";

    // The export height is 100 in 0.1 mm at 96 dpi, 100 × 96 / 254 ≈ 37.8, which rounds to 38.
    const TKRDocumentGraphic g = readDocumentGraphic(box);
    EXPECT_EQ(g.kind, TKRDocumentGraphic::Shape);
    EXPECT_EQ(g.shapeType, int(krsCircle));
    EXPECT_EQ(g.name, QStringLiteral("Ballon"));
    EXPECT_EQ(g.height, 38) << "10 mm at 96 dpi";
}

TEST_F(LayoutTest, ContinuingElementWithoutProgressGivesUp)
{
    TKRBand *detail = f.band(rbDetail, 100);
    auto *box = new GrowingBox(f.form(), detail, 1000);
    box->m_stuck = true;
    // Finished is cleared by hand so that the engine sees an element that still has parts to
    // print.
    box->Finished = false;
    box->show();
    // An element that never places anything new would begin pages for ever.
    const QList<PageTexts> pages = f.run();
    // At most four pages and fewer than ten print calls before the engine stops calling the box.
    EXPECT_LE(pages.size(), 4);
    EXPECT_LT(box->m_printed, 10);
}

TEST_F(LayoutTest, RendersSampleReportsToPng)
{
    // Not an assertion on looks: writes the pages for a person to inspect.
    TADOQuery *rides = f.query("Ritten", "select rit_id, rit_datum, rit_ophaalplaats, rit_bestemmingplaats, "
                                         "rit_prijs_excl from ritten where rit_id <= 120 order by rit_id");
    // The report iterates rides in two columns with 60 between them, with the report frame drawn
    // at the top and bottom.
    f.report->SetDataSet(rides);
    f.report->Page()->SetColumns(2);
    f.report->Page()->SetNative(TKRPage::iColumnSpace, 60);
    f.report->Frame()->SetDrawTop(true);
    f.report->Frame()->SetDrawBottom(true);
    TKRBand *title = f.band(rbTitle, 120);
    title->SetColor(0xE0E0E0);
    f.label(title, QStringLiteral("Rittenoverzicht"), 0, 20);
    f.expression(f.band(rbPageFooter, 60), QStringLiteral("'Pagina ' + PAGENUMBER"), 0);
    f.expression(f.band(rbColumnHeader, 50), QStringLiteral("'Kolom ' + COLUMNNUMBER"), 0);
    // The group on rit_datum is reprinted on each new page, and its footer's SUM has
    // ResetAfterPrint set.
    TKRGroup *day = f.group("Ritten.rit_datum", 60);
    day->SetReprintOnNewPage(true);
    day->Frame()->SetDrawBottom(true);
    f.field(day, rides, "rit_datum", 0);
    TKRBand *detail = f.band(rbDetail, 45);
    f.field(detail, rides, "rit_id", 0);
    f.field(detail, rides, "rit_ophaalplaats", 150)->Size()->SetNative(TKRPrintableSize::iWidth, 300);
    f.field(detail, rides, "rit_prijs_excl", 460)->Size()->SetNative(TKRPrintableSize::iWidth, 120);
    TKRBand *footer = f.band(rbGroupFooter, 50);
    day->SetFooterBand(footer);
    footer->Frame()->SetDrawTop(true);
    f.expression(footer, QStringLiteral("SUM(Ritten.rit_prijs_excl)"), 300)->SetResetAfterPrint(true);
    TKRBand *summary = f.band(rbSummary, 60);
    memo(summary, numbered("Samenvatting regel ", 6), 0);

    const QList<PageTexts> pages = f.run();
    ASSERT_GE(pages.size(), 2);
    // KORVEL_ENGINE_PNG chooses the folder, with a default under /tmp; mkpath creates it when it
    // does not exist yet.
    const QString dir = qEnvironmentVariable("KORVEL_ENGINE_PNG", QStringLiteral("/tmp/korvel-engine"));
    QDir().mkpath(dir);
    for (int p = 1; p <= pages.size(); ++p)
        EXPECT_TRUE(f.savePng(p, QStringLiteral("%1/ritten-%2.png").arg(dir).arg(p)));
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

// The same folder rule as the test above, shared by the picture tests below.
QString pngFolder()
{
    const QString dir = qEnvironmentVariable("KORVEL_ENGINE_PNG", QStringLiteral("/tmp/korvel-engine"));
    QDir().mkpath(dir);
    return dir;
}

TEST(LayoutPictures, ClientsWithTheirRidesAsSubDetails)
{
    // Not an assertion on looks: writes the pages for a person to inspect.
    EngineFixture f;
    TADOQuery *clients = f.query("Klanten", "select kla_id, kla_naam from klanten where kla_id <= 6 order by kla_id");
    // The rides query is given the clients' data source and filters on :kla_id.
    TADOQuery *rides = f.query("Ritten",
                               "select rit_id, rit_klant, rit_datum, rit_ophaalplaats, rit_prijs_excl from ritten "
                               "where rit_klant = :kla_id order by rit_id",
                               f.source(clients));
    f.report->SetDataSet(clients);
    f.report->Frame()->SetDrawLeft(true);
    f.report->Frame()->SetDrawRight(true);
    TKRBand *title = f.band(rbTitle, 150);
    f.label(title, QStringLiteral("Klanten en hun ritten"), 0, 20)->Font()->SetSize(16);
    auto *rule = new TKRShape(f.form(), title);
    rule->SetShape(krsHorLine);
    rule->Size()->SetNative(TKRPrintableSize::iLeft, 0);
    rule->Size()->SetNative(TKRPrintableSize::iTop, 110);
    rule->Size()->SetNative(TKRPrintableSize::iWidth, 1900);
    rule->Size()->SetNative(TKRPrintableSize::iHeight, 20);
    rule->show();
    TKRBand *client = f.band(rbDetail, 60);
    client->SetColor(0xF0E0D0);
    f.field(client, clients, "kla_naam", 0);
    TKRSubDetail *sub = f.subDetail(rides, 45);
    // The report, which iterates clients, is the sub-detail's master.
    sub->SetMaster(f.report);
    sub->Frame()->SetDrawBottom(true);
    f.field(sub, rides, "rit_datum", 100);
    f.field(sub, rides, "rit_ophaalplaats", 500)->Size()->SetNative(TKRPrintableSize::iWidth, 500);
    f.field(sub, rides, "rit_prijs_excl", 1100)->Size()->SetNative(TKRPrintableSize::iWidth, 200);
    auto *separator = new TKRShape(f.form(), sub);
    separator->SetShape(krsVertLine);
    separator->SetTag(1000);
    separator->Size()->SetNative(TKRPrintableSize::iLeft, 450);
    separator->Size()->SetNative(TKRPrintableSize::iWidth, 20);
    separator->Size()->SetNative(TKRPrintableSize::iHeight, 45);
    separator->show();
    f.expression(f.band(rbPageFooter, 60), QStringLiteral("'Pagina ' + PAGENUMBER"), 1600);

    const QList<PageTexts> pages = f.run();
    ASSERT_GE(pages.size(), 2);
    for (int p = 1; p <= pages.size(); ++p)
        EXPECT_TRUE(f.savePng(p, QStringLiteral("%1/klanten-%2.png").arg(pngFolder()).arg(p)));
}

TEST(LayoutPictures, LabelSheetFromALoopBandInThreeColumns)
{
    EngineFixture f;
    // Three columns with 50 between them; the framed loop band with its expression and address
    // memo must fill at least two pages.
    f.report->Page()->SetColumns(3);
    f.report->Page()->SetNative(TKRPage::iColumnSpace, 50);
    TKRBand *header = f.band(rbPageHeader, 80);
    f.label(header, QStringLiteral("Adresetiketten"), 0, 10)->Font()->SetSize(14);
    TKRLoopBand *labels = f.loopBand(QStringLiteral("LabelBand"), 40, 300);
    labels->Frame()->SetDrawTop(true);
    labels->Frame()->SetDrawBottom(true);
    labels->Frame()->SetDrawLeft(true);
    labels->Frame()->SetDrawRight(true);
    f.expression(labels, QStringLiteral("'Etiket ' + (LABELBAND + 1)"), 50, 40);
    TKRMemo *address = f.memo(labels, {QStringLiteral("Korvel Taxi"), QStringLiteral("Stationsplein 1"),
                                       QStringLiteral("1012 AB  Amsterdam")},
                              50, 110, 500, 150);
    address->Font()->SetSize(9);

    const QList<PageTexts> pages = f.run();
    ASSERT_GE(pages.size(), 2);
    for (int p = 1; p <= pages.size(); ++p)
        EXPECT_TRUE(f.savePng(p, QStringLiteral("%1/etiketten-%2.png").arg(pngFolder()).arg(p)));
}

} // namespace
} // namespace korvel::test
