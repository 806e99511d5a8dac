/*
 * Checks report elements at print level: line wrapping with a fake or a real text measure, labels,
 * memos, system data, grids, check boxes, images and charts printed into a page metafile, and mask
 * formatting of expression values and database fields. PrintFixture drives a report by hand: it
 * installs a new printer, opens the document and its first page, marks the report unavailable and
 * zeroes CurrentY and footer space, so a test can call BeginElementRun, PrintAt and EndElementRun
 * on an element itself. finish() closes the document and returns page 1, and px() turns 0.1 mm
 * positions into the metafile's 96-per-inch pixels for comparison.
 */
#include "output/printer.h"
#include "platform/data/adoconnection.h"
#include "platform/data/sqldataset.h"
#include "platform/formatsettings.h"
#include "platform/pagemetafile.h"
#include "platform/textmeasure.h"
#include "report/band.h"
#include "report/elements/customlabel.h"
#include "report/elements/chart.h"
#include "report/elements/graphicelements.h"
#include "report/elements/image.h"
#include "report/elements/textelements.h"
#include "report/report.h"
#include "report_support.h"
#include "support/testsupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace korvel;

namespace {

// --- WrapText ------------------------------------------------------------------------------

struct WrapCase
{
    const char *name;
    QStringList texts;
    int width;      // element width in pixels
    // Zoom in percent; 100 measures text at its own width.
    int zoom;
    bool autoSize;
    bool wordWrap;
    QStringList expected;
};

// Every character is 10 pixels wide, so the widths are easy to follow.
int tenPerChar(const QString &s) { return int(s.size()) * 10; }

// Each row of the table below runs through WrapTextLines with tenPerChar as the measure.
class WrapTextCases : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapTextCases, BreaksLines)
{
    const WrapCase c = GetParam();
    TKRWrapOptions o;
    o.width = c.width;
    o.zoom = c.zoom;
    o.autoSize = c.autoSize;
    o.wordWrap = c.wordWrap;
    // With ten pixels per character every width in the table can be worked out by counting
    // characters.
    o.textWidth = tenPerChar;
    EXPECT_EQ(WrapTextLines(c.texts, o), c.expected) << c.name;
}

// Traces: "noord-" is 60 < 80, and adding "zuid-" makes 110, so the line breaks after the hyphen.
// At width 65 a long word keeps 6 characters (60 < 65; 7 would be 70) and the rest is dropped, and
// at 1000 a word keeps 99 (990 < 1000). Zoom 200 doubles "abc def" to 140, which breaks at 100,
// and zoom 50 halves "abc def ghij" to 60, which fits under 70. AutoSize breaks only at line ends,
// and without word wrap only the first line is kept.
INSTANTIATE_TEST_SUITE_P(Table, WrapTextCases, testing::Values(
    WrapCase{"fits", {"abc def"}, 100, 100, false, true, {"abc def"}},
    // "abc def" is 70 wide: not below 70, so the second word moves on.
    WrapCase{"width must stay below the element", {"abc def"}, 70, 100, false, true, {"abc ", "def"}},
    WrapCase{"word wrap", {"een twee drie vier"}, 100, 100, false, true, {"een twee ", "drie vier"}},
    WrapCase{"hyphen ends a word", {"noord-zuid-lijn"}, 80, 100, false, true, {"noord-", "zuid-", "lijn"}},
    WrapCase{"word longer than the element is cut", {"Rijksstraatweg"}, 65, 100, false, true, {"Rijkss"}},
    WrapCase{"long word after text", {"a Rijksstraatweg b"}, 65, 100, false, true, {"a ", "Rijkss", "b"}},
    WrapCase{"carriage returns split", {"ab\r\ncd\ref"}, 200, 100, false, true, {"ab", "cd", "ef"}},
    WrapCase{"line feed alone breaks too", {"ab\ncd"}, 200, 100, false, true, {"ab", "cd"}},
    WrapCase{"empty piece stays a line", {"ab\r\rcd"}, 200, 100, false, true, {"ab", "", "cd"}},
    WrapCase{"autosize keeps pieces whole", {"een twee drie\rvier"}, 10, 100, true, true, {"een twee drie", "vier"}},
    WrapCase{"no word wrap drops the rest", {"een twee drie"}, 100, 100, false, false, {"een twee "}},
    WrapCase{"zoom doubles the widths", {"abc def"}, 100, 200, false, true, {"abc ", "def"}},
    WrapCase{"zoom halves the widths", {"abc def ghij"}, 70, 50, false, true, {"abc def ghij"}},
    WrapCase{"memo lines wrap one by one", {"abc", "def ghi"}, 60, 100, false, true, {"abc", "def ", "ghi"}},
    WrapCase{"very long word is cut", {QString(300, QLatin1Char('x'))}, 655, 100, false, true, {QString(65, QLatin1Char('x'))}},
    WrapCase{"very long word after text", {QStringLiteral("ab ") + QString(300, QLatin1Char('y')) + QStringLiteral(" cd")},
             1000, 100, false, true, {"ab ", QString(99, QLatin1Char('y')), "cd"}},
    WrapCase{"very long word that fits", {QString(150, QLatin1Char('z')) + QStringLiteral(" ab")}, 1600, 100, false, true,
             {QString(150, QLatin1Char('z')) + QStringLiteral(" ab")}},
    WrapCase{"very long word joins the line", {QStringLiteral("ab ") + QString(70, QLatin1Char('q'))}, 800, 100, false, true,
             {QStringLiteral("ab ") + QString(70, QLatin1Char('q'))}}));

// A field value of a megabyte must not be measured over and over: the
// characters measured stay in proportion to the text, with or without spaces.
TEST(WrapText, MeasuresInProportionToTheText)
{
    // Each text is about one million characters long, long enough for repeated re-measuring to
    // show.
    const qsizetype megabyte = 1 << 20;
    struct Case { const char *name; QString text; } cases[] = {
        {"one unbroken word", QString(megabyte, QLatin1Char('w'))},
        {"short words", QStringLiteral("abc ").repeated(megabyte / 4)},
        {"long words", (QString(200, QLatin1Char('v')) + QLatin1Char(' ')).repeated(megabyte / 201)},
    };
    for (const Case &c : cases) {
        qsizetype measured = 0;
        TKRWrapOptions o;
        o.width = 500;
        // Adds up the length of every string handed to the measure, so the test can bound the
        // total work.
        o.textWidth = [&measured](const QString &s) {
            measured += s.size();
            return int(s.size()) * 10;
        };
        const QStringList lines = WrapTextLines({c.text}, o);
        EXPECT_FALSE(lines.isEmpty()) << c.name;
        // The limit of 64 measured characters per text character keeps the cost in proportion to
        // the length for all three shapes of text.
        EXPECT_LT(measured, 64 * c.text.size()) << c.name;
    }
}

// A text that fits whole is taken as one line without going word by word.
// With a real font (kerning pulls some pairs together) that shortcut must
// break every text exactly as the word-by-word wrap does, at every width.
TEST(WrapText, WholeLineShortcutBreaksAsWordByWord)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    const QStringList texts = {QStringLiteral("AVATAR Tower - To Tilburg"), QStringLiteral("Yvonne's Taxi LT. AV Ty"),
                               QStringLiteral("W. A. Vermeulen-Tuyl"), QStringLiteral("Caf\u00e9 Belgi\u00eb \u20ac 12,50")};
    // Rounds the real width and adds one pixel, the same measure for both passes so that only the
    // path taken can differ.
    auto width = [&font](const QString &s) { return int(std::nearbyint(TextMeasure::width(font, s))) + 1; };
    for (const QString &text : texts) {
        // Every width from one pixel to three past the full width is tried, so each possible break
        // point is reached.
        for (int w = 1; w <= width(text) + 3; ++w) {
            TKRWrapOptions o;
            o.width = w;
            o.textWidth = width;
            const QStringList shortcut = WrapTextLines({text}, o);
            // The first question is the whole text; answered "too wide", the
            // wrap goes word by word, measuring each growing line itself.
            bool first = true;
            // Only the very first query, the whole text, is answered as far too wide; that forces
            // the word-by-word path while every later query gets the true width.
            o.textWidth = [&](const QString &s) {
                const bool whole = first && s == text;
                first = false;
                return whole ? 1000000 : width(s);
            };
            EXPECT_EQ(shortcut, WrapTextLines({text}, o)) << text.toStdString() << " at " << w;
        }
    }
}

// --- printing into a page metafile -------------------------------------------------------------

// A report that runs by hand: a page producer with one open page.
struct PrintFixture : test::ReportFixture
{
    PrintFixture()
    {
        band = report->CreateBand(rbDetail);
        // A fresh TKRPrinter collects the pages as metafiles so tests can read back text records
        // and pixels.
        report->ReplacePrinter(std::make_unique<TKRPrinter>());
        printer()->BeginDocument();
        printer()->NewPage();
        // The report is marked unavailable for the test and set back to available in the
        // destructor.
        report->Run().available = false;
        report->Run().CurrentY = 0;
        // No footer space is kept, so the whole page below CurrentY counts as room for the band.
        report->Run().PageFooterSpace = 0;
    }
    ~PrintFixture()
    {
        report->Run().available = true;
    }
    TKRPrinter *printer() { return report->Printer(); }
    // Ends the document first; page 1 is fetched only after that.
    std::unique_ptr<PageMetafile> finish()
    {
        printer()->EndDocument();
        return printer()->PageByNumber(1);
    }
    // 0.1 mm to metafile pixels (96 per inch).
    static double px(double native) { return native * 96.0 / 254.0; }

    TKRBand *band = nullptr;
};

template<class T>
T *placeElement(PrintFixture &f, double left, double top, double width, double height)
{
    // The element is made on the fixture's detail band, and its position and size are set in
    // native 0.1 mm units.
    auto *e = new T(f.form.get(), f.band);
    e->Size()->SetNative(TKRPrintableSize::iLeft, left);
    e->Size()->SetNative(TKRPrintableSize::iTop, top);
    e->Size()->SetNative(TKRPrintableSize::iWidth, width);
    e->Size()->SetNative(TKRPrintableSize::iHeight, height);
    return e;
}

TEST(LabelPrinting, WritesItsTextAtTheBandOffset)
{
    PrintFixture f;
    auto *label = placeElement<TKRLabel>(f, 100, 50, 400, 60);
    label->SetCaption(QStringLiteral("Ritoverzicht"));
    label->SetAutoSize(false);
    label->Size()->SetNative(TKRPrintableSize::iWidth, 400);
    label->BeginElementRun(f.report);
    // PrintAt adds its offsets to the element's position: 100 + 200 = 300 and 50 + 300 = 350
    // tenths, which are about 113 and 132 pixels.
    label->PrintAt(200, 300);
    label->EndElementRun();
    const auto page = f.finish();
    ASSERT_NE(page, nullptr);
    const QList<MetafileText> texts = page->textRecords();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].text, QStringLiteral("Ritoverzicht"));
    EXPECT_NEAR(texts[0].anchor.x(), std::nearbyint(PrintFixture::px(300)), 1);
    EXPECT_NEAR(texts[0].anchor.y(), std::nearbyint(PrintFixture::px(350)), 1);
    // Finished is set because the whole caption fitted in one print.
    EXPECT_TRUE(label->Finished);
}

// Without AutoStretch a long text prints as far as the height allows, and
// is wrapped no further than that while printing.
TEST(LabelPrinting, LongTextIsCutAtTheElementsHeight)
{
    struct Case { const char *name; QString text; } cases[] = {
        {"words", QStringLiteral("rit naar Amsterdam-Zuid ").repeated(4000)},
        {"one word", QString(100000, QLatin1Char('W'))},
    };
    for (const Case &c : cases) {
        PrintFixture f;
        auto *label = placeElement<TKRLabel>(f, 0, 0, 400, 120);
        label->SetAutoSize(false);
        label->Size()->SetNative(TKRPrintableSize::iWidth, 400);
        label->Size()->SetNative(TKRPrintableSize::iHeight, 120);
        label->SetCaption(c.text);
        // The number of lines for the whole caption, taken before the run starts.
        const qsizetype allLines = label->OutputLines().size();
        label->BeginElementRun(f.report);
        label->PrintAt(0, 0);
        // After printing, OutputLines holds only the lines that fitted, fewer than ten for 120
        // tenths of height.
        const qsizetype printedLines = label->OutputLines().size();
        EXPECT_LT(printedLines, 10) << c.name;
        EXPECT_LE(printedLines, allLines) << c.name;
        label->EndElementRun();
        const auto page = f.finish();
        const QList<MetafileText> texts = page->textRecords();
        ASSERT_FALSE(texts.isEmpty()) << c.name;
        EXPECT_LE(texts.size(), printedLines) << c.name;
        // Whatever is printed first must be the start of the caption, whether the text is words or
        // one endless word.
        EXPECT_TRUE(c.text.startsWith(texts[0].text)) << c.name;
        for (const MetafileText &t : texts)
            EXPECT_LE(t.anchor.y(), PrintFixture::px(120)) << c.name;
    }
}

TEST(LabelPrinting, ReadingDirectionFollowsTheBandUntilTheLabelChoosesItsOwn)
{
    PrintFixture f;
    auto *label = placeElement<TKRLabel>(f, 0, 0, 400, 60);
    // A new label follows its band's reading direction and starts left to right.
    EXPECT_TRUE(label->ParentBiDiMode());
    EXPECT_EQ(label->BiDiMode(), bdLeftToRight);
    f.band->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(label->BiDiMode(), bdRightToLeft);
    // A mode of its own ends following the band.
    label->SetBiDiMode(bdLeftToRight);
    EXPECT_FALSE(label->ParentBiDiMode());
    EXPECT_EQ(label->BiDiMode(), bdLeftToRight);
    // Turning ParentBiDiMode back on makes the label follow the band's right-to-left direction
    // again.
    label->SetParentBiDiMode(true);
    EXPECT_EQ(label->BiDiMode(), bdRightToLeft);
    // The band's direction is set back to left to right.
    f.band->setLayoutDirection(Qt::LeftToRight);
}

TEST(LabelPrinting, RightAlignedAnchorsAtTheRightEdge)
{
    PrintFixture f;
    auto *label = placeElement<TKRLabel>(f, 100, 0, 500, 60);
    label->SetAutoSize(false);
    label->Size()->SetNative(TKRPrintableSize::iWidth, 500);
    label->SetCaption(QStringLiteral("Totaal"));
    label->SetAlignment(taRightJustify);
    // The right edge is 100 + 500 = 600 tenths, about 227 pixels, where a right-aligned anchor
    // must sit.
    const double right = label->Size()->Native(TKRPrintableSize::iLeft) + label->Size()->Native(TKRPrintableSize::iWidth);
    label->BeginElementRun(f.report);
    label->PrintAt(0, 0);
    EXPECT_EQ(label->OutputLines(), QStringList({"Totaal"}));
    const auto page = f.finish();
    const QList<MetafileText> texts = page->textRecords();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_NEAR(texts[0].anchor.x(), std::nearbyint(PrintFixture::px(right)), 1);
    // The record carries right alignment, so the text ends at the anchor instead of starting
    // there.
    EXPECT_EQ(texts[0].align & TextAlign::HorizontalMask, TextAlign::Right);
}

TEST(MemoPrinting, DropsLinesThatDoNotFitUnlessItStretches)
{
    for (bool stretch : {false, true}) {
        PrintFixture f;
        auto *memo = placeElement<TKRMemo>(f, 0, 0, 600, 100);
        memo->SetLines({"regel 1", "regel 2", "regel 3", "regel 4", "regel 5", "regel 6"});
        memo->SetAutoStretch(stretch);
        memo->BeginElementRun(f.report);
        // Expansion is set to zero so the check reads only what this print added.
        f.band->Expansion = 0;
        memo->PrintAt(0, 0);
        const auto page = f.finish();
        const int printed = int(page->textRecords().size());
        // Stretching prints all six lines and grows the band; without it the lines below 100
        // tenths are dropped, at least one line prints and the band does not grow.
        if (stretch) {
            EXPECT_EQ(printed, 6);
            EXPECT_GT(f.band->Expansion, 0);
        } else {
            EXPECT_LT(printed, 6);
            EXPECT_GE(printed, 1);
            EXPECT_EQ(f.band->Expansion, 0);
        }
        EXPECT_TRUE(memo->Finished);
    }
}

TEST(MemoPrinting, ContinuesOnTheNextPageWithTheFirstLineNotPrinted)
{
    PrintFixture f;
    auto *memo = placeElement<TKRMemo>(f, 0, 0, 600, 50);
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("regel %1").arg(i);
    memo->SetLines(lines);
    memo->SetAutoStretch(true);
    memo->BeginElementRun(f.report);
    // Little room left on the page: the band is low on it.
    f.report->Run().CurrentY = 2500;
    memo->PrintAt(0, 2500);
    EXPECT_FALSE(memo->Finished);
    // NextLine is the zero-based index of the first line not yet printed, so if 30 lines fit it is
    // 30 and the next page must start with "regel 31".
    const int first = memo->NextLine;
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 200);
    f.printer()->NewPage();
    f.report->Run().CurrentY = 100;
    // Expansion is set back to zero before the second page's print, so the growth on the first
    // page does not carry over.
    f.band->Expansion = 0;
    memo->PrintAt(0, 100);
    f.printer()->EndDocument();
    const auto second = f.printer()->PageByNumber(2);
    ASSERT_NE(second, nullptr);
    const QList<MetafileText> texts = second->textRecords();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts[0].text, QStringLiteral("regel %1").arg(first + 1));
}

TEST(Masks, ExpressionValuesInDutchFormats)
{
    // Dutch settings use a comma for decimals and a dot for thousands, so 1234.5 under "#,##0.00"
    // prints as 1.234,50.
    FormatSettings::setCurrent(FormatSettings::dutch());
    // %m prints the value as currency, also inside other text. A string ignores the numeric mask,
    // a Boolean prints True or False, and an error value prints its own message.
    const struct { TKREvValue value; const char *mask; const char *expected; } table[] = {
        {TKREvValue::fromInteger(5), "0.00", "5,00"},
        {TKREvValue::fromInteger(1234567), "#,##0", "1.234.567"},
        {TKREvValue::fromFloat(1234.5), "#,##0.00", "1.234,50"},
        {TKREvValue::fromFloat(1234.5), "%m", "€ 1.234,50"},
        {TKREvValue::fromFloat(-3), "Totaal: %m", "Totaal: € -3,00"},
        {TKREvValue::fromString(u"Schiphol"), "0.00", "Schiphol"},
        {TKREvValue::fromBoolean(true), "", "True"},
        {TKREvValue::fromBoolean(false), "", "False"},
        {TKREvValue::error(u"Onbekende functie : X"), "", "Onbekende functie : X"},
    };
    for (const auto &row : table)
        EXPECT_EQ(ExpressionValueText(row.value, QString::fromUtf8(row.mask)), QString::fromUtf8(row.expected))
            << row.mask;
}

TEST(Masks, FieldTextsFromTheDemoDatabase)
{
    // The demo database must be reachable; the checks depend on its first ride row.
    FormatSettings::setCurrent(FormatSettings::dutch());
    TADOConnection connection;
    connection.SetConnectionString(QStringLiteral("Data Source=") + test::demoDatabasePath());
    TADOQuery query;
    query.SetConnection(&connection);
    query.SetSQLText(QStringLiteral(
        "SELECT 5 AS vijf, rit_prijs_incl, rit_datum, rit_ophaalplaats FROM ritten ORDER BY rit_id LIMIT 1"));
    query.Open();
    ASSERT_TRUE(query.Active());
    // The constant 5 selected in the query is formatted by the mask as 5,00.
    EXPECT_EQ(FieldTextWithMask(query.FieldByName(QStringLiteral("vijf")), QStringLiteral("0.00")), QStringLiteral("5,00"));
    const QString price = FieldTextWithMask(query.FieldByName(QStringLiteral("rit_prijs_incl")), QStringLiteral("#,##0.00"));
    EXPECT_TRUE(price.contains(QLatin1Char(','))) << price.toStdString();
    const QString date = FieldTextWithMask(query.FieldByName(QStringLiteral("rit_datum")), QStringLiteral("dd-mm-yyyy"));
    // The date check assumes the first ride in the demo data lies in 2026.
    EXPECT_TRUE(date.endsWith(QStringLiteral("-2026"))) << date.toStdString();
    // The mask is ignored on a string field.
    TField *place = query.FieldByName(QStringLiteral("rit_ophaalplaats"));
    EXPECT_EQ(FieldTextWithMask(place, QStringLiteral("0.00")), place->DisplayText());
    // A null field gives an empty text.
    EXPECT_EQ(FieldTextWithMask(nullptr, QStringLiteral("0.00")), QString());
}

TEST(SystemValues, PrefixAndValueWithoutSeparator)
{
    PrintFixture f;
    f.report->SetReportTitle(QStringLiteral("Ritten juli"));
    // The page count is set by hand because no real run fills it in.
    f.report->Run().pageCount = 7;
    auto *sys = placeElement<TKRSysData>(f, 0, 0, 600, 60);
    // A new system-data element shows the time placeholder as its caption.
    EXPECT_EQ(sys->Caption(), QStringLiteral("(Tijd)"));
    sys->SetText(QStringLiteral("Pagina "));
    sys->SetData(krsPageNumber);
    // The prefix and the placeholder are joined without any separator.
    EXPECT_EQ(sys->Caption(), QStringLiteral("Pagina (Pagina#)"));
    sys->BeginElementRun(f.report);
    // With the run's page count set to 7, the page-number value reads "7".
    EXPECT_EQ(sys->ValueText(), QStringLiteral("7"));
    // This is the only print; the SetData calls after it only check ValueText, so the page holds
    // one text record.
    sys->PrintAt(0, 0);
    sys->SetData(krsReportTitle);
    sys->SetText(QString());
    EXPECT_EQ(sys->ValueText(), QStringLiteral("Ritten juli"));
    sys->SetData(krsDetailCount);
    EXPECT_EQ(sys->ValueText(), QStringLiteral("1"));
    sys->SetData(krsDate);
    // The date value uses day-month-year with dashes.
    EXPECT_EQ(sys->ValueText(), QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    const auto page = f.finish();
    ASSERT_EQ(page->textRecords().size(), 1);
    EXPECT_EQ(page->textRecords()[0].text, QStringLiteral("Pagina 7"));
}

TEST(ExpressionElement, CaptionShowsTheExpressionOrNone)
{
    TKRExpr expr;
    expr.SetExpression(QString());
    // An empty expression shows "(geen)" as its caption, and any other expression shows its own
    // text.
    EXPECT_EQ(expr.Caption(), QStringLiteral("(geen)"));
    expr.SetExpression(QStringLiteral("1+2"));
    EXPECT_EQ(expr.Caption(), QStringLiteral("1+2"));
}

// --- shapes, grids, check boxes ----------------------------------------------------------------

QImage render(const std::function<void(QPainter &)> &draw, QSize size = QSize(80, 80))
{
    // Each drawing starts on a white 80 × 80 image by default, so any dark pixel was put there by
    // the draw call.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    return image;
}

// A pixel counts as inked when its grey level is below 128.
bool dark(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(Shapes, DrawEachKindWhereExpected)
{
    struct Case { TKRShapeType shape; QPoint inked; QPoint blank; };
    // Each shape is drawn in the full 80 × 80 rectangle with a 1-pixel pen: one point must be
    // inked and one left blank. The circle touches the top middle but not the corner, and each
    // diagonal must miss the top corner on its own side.
    const Case table[] = {
        {krsRectangle, {0, 40}, {40, 40}},
        {krsCircle, {40, 0}, {2, 2}},
        {krsVertLine, {40, 40}, {10, 40}},
        {krsHorLine, {40, 40}, {40, 10}},
        {krsTopAndBottom, {40, 79}, {0, 40}},
        {krsRightAndLeft, {79, 40}, {40, 0}},
        {krsLeftDiagonal, {40, 40}, {2, 2}},
        {krsRightDiagonal, {40, 40}, {77, 2}},
    };
    for (const Case &c : table) {
        TKRShape shape;
        shape.SetShape(c.shape);
        // A clear brush leaves the inside white, so only the outline is tested.
        shape.Brush()->SetStyle(bsClear);
        const QImage image = render([&](QPainter &p) { shape.DrawShape(p, QRect(0, 0, 80, 80), 1); });
        EXPECT_TRUE(dark(image, c.inked.x(), c.inked.y())) << int(c.shape);
        EXPECT_FALSE(dark(image, c.blank.x(), c.blank.y())) << int(c.shape);
    }
}

TEST(Shapes, RoundRectWithFactorZeroHasSquareCorners)
{
    TKRShape shape;
    shape.SetShape(krsRoundRect);
    shape.Brush()->SetStyle(bsClear);
    shape.SetRoundFactor(0);
    QImage image = render([&](QPainter &p) { shape.DrawShape(p, QRect(0, 0, 80, 80), 1); });
    // With round factor 0 the corner pixel is inked; at 0.5 the corner is rounded away while the
    // middle of the top edge is still drawn.
    EXPECT_TRUE(dark(image, 0, 0));
    shape.SetRoundFactor(0.5f);
    image = render([&](QPainter &p) { shape.DrawShape(p, QRect(0, 0, 80, 80), 1); });
    EXPECT_FALSE(dark(image, 0, 0));
    EXPECT_TRUE(dark(image, 40, 0));
}

TEST(Grid, NewGridAndFirstRowColumnColours)
{
    TKRPGrid grid;
    EXPECT_EQ(grid.Columns(), 3);
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_TRUE(grid.DrawFirstRowLine());
    EXPECT_EQ(grid.FirstCellColor(), clWhite);
    grid.SetFirstRowColor(0x0000FF);
    grid.SetFirstColumnColor(0x00FF00);
    grid.SetFirstCellColor(0xFF0000);
    // CellColor takes the column first: (1, 0) and (2, 0) are in the first row, (0, 1) is in the
    // first column and (0, 0) is the first cell, which takes its own colour.
    EXPECT_EQ(grid.CellColor(1, 0), 0x0000FF);
    EXPECT_EQ(grid.CellColor(2, 0), 0x0000FF);
    EXPECT_EQ(grid.CellColor(0, 1), 0x00FF00);
    EXPECT_EQ(grid.CellColor(0, 0), 0xFF0000);
    EXPECT_EQ(grid.CellColor(1, 1), clWhite);
    EXPECT_EQ(grid.FirstRowColor(), 0x0000FF);
    // A new brush colour replaces the colours that equalled the old brush.
    TBrush brush;
    brush.SetColor(0x123456);
    grid.SetFirstCellColor(clWhite);
    // The old brush colour was white, so the white first cell takes the new brush colour while the
    // blue first row keeps its own.
    grid.AssignBrush(brush);
    EXPECT_EQ(grid.FirstCellColor(), 0x123456);
    EXPECT_EQ(grid.FirstRowColor(), 0x0000FF);
    // Fewer columns drop sizes and cells at the end.
    grid.SetColumnSizes({"10", "x", "30"});
    // An entry that is not a number is replaced ("x" reads back as "20"), and the grid width is
    // the sum 10 + 20 + 30 = 60.
    EXPECT_EQ(grid.ColumnSizes(), QStringList({"10", "20", "30"}));
    EXPECT_EQ(grid.width(), 60);
    // Going to two columns drops the last size.
    grid.SetColumns(2);
    EXPECT_EQ(grid.ColumnSizes(), QStringList({"10", "20"}));
}

TEST(Grid, PrintsLinesAtTheCellBoundaries)
{
    PrintFixture f;
    auto *grid = placeElement<TKRPGrid>(f, 0, 0, 300, 300);
    grid->BeginElementRun(f.report);
    grid->PrintAt(0, 0);
    const auto page = f.finish();
    const QImage image = page->toImage(96);
    // Columns of 100 (0.1 mm) each: a vertical line at 100 and at 200.
    const int x1 = int(std::nearbyint(PrintFixture::px(100)));
    const int mid = int(std::nearbyint(PrintFixture::px(150)));
    EXPECT_TRUE(dark(image, x1, mid));
    EXPECT_TRUE(dark(image, mid, x1));
    // The middle cell itself stays blank, so only the boundary lines are inked.
    EXPECT_FALSE(dark(image, mid, mid));
    const QList<double> widths = grid->ColumnWidths(300);
    ASSERT_EQ(widths.size(), 3);
    EXPECT_DOUBLE_EQ(widths[0], 100);
}

TEST(CheckBox, MarksDependOnTypeAndState)
{
    TKRPCheckBox box;
    // A new check box starts checked, 17 pixels wide and framed on all sides.
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(box.width(), 17);
    EXPECT_TRUE(box.Frame()->AllSides());
    QImage image = render([&](QPainter &p) { box.DrawBox(p, QRect(0, 0, 80, 80), 10, 1); });
    EXPECT_TRUE(dark(image, 40, 40));   // the cross passes the centre
    EXPECT_FALSE(dark(image, 5, 5));    // inside the inset
    box.SetChecked(false);
    image = render([&](QPainter &p) { box.DrawBox(p, QRect(0, 0, 80, 80), 10, 1); });
    EXPECT_FALSE(dark(image, 40, 40));
    box.SetChecked(true);
    box.SetCheckmarkType(cmHook);
    image = render([&](QPainter &p) { box.DrawBox(p, QRect(0, 0, 80, 80), 10, 1); });
    // The hook does not run through both the centre and (20, 20) the way the cross does.
    EXPECT_FALSE(dark(image, 40, 40) && dark(image, 20, 20));
    EXPECT_TRUE(dark(image, 70, 10)); // the long stroke ends at the top right
}

TEST(CheckBox, ExpressionDecidesAndCheckedReturnsToTrue)
{
    PrintFixture f;
    auto *box = placeElement<TKRPExprCheckbox>(f, 0, 0, 100, 100);
    // The expression is false, so the box prints unchecked.
    box->SetExpression(QStringLiteral("1 > 2"));
    box->BeginElementRun(f.report);
    box->PrintAt(0, 0);
    // After printing, Checked is true again; the expression affected only what was drawn.
    EXPECT_TRUE(box->Checked());
    const auto page = f.finish();
    const QImage image = page->toImage(96);
    const int c = int(std::nearbyint(PrintFixture::px(50)));
    EXPECT_FALSE(dark(image, c, c)); // unchecked: no cross in the middle
}

// --- pictures -----------------------------------------------------------------------------------

TEST(Picture, StoredDataReadsBack)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 10));
    TPicture picture;
    picture.SetImage(image);
    const QByteArray data = picture.ToData();
    // The data starts with one byte followed by the class name TBitmap, ahead of the image itself.
    EXPECT_EQ(data.mid(1, 7), QByteArray("TBitmap"));
    TPicture copy;
    ASSERT_TRUE(copy.LoadFromData(data));
    EXPECT_EQ(copy.Image().size(), QSize(4, 3));
    EXPECT_EQ(copy.Image().pixel(2, 1) & 0xFFFFFF, qRgb(200, 10, 10) & 0xFFFFFF);
    // Bytes that hold no picture leave it as it was.
    EXPECT_FALSE(copy.LoadFromData(QByteArray("\x07TBitmap\x03\0\0\0abc", 15)));
    EXPECT_EQ(copy.Image().size(), QSize(4, 3));
}

TEST(ImagePrinting, StretchFillsTheElementAndPlainDrawingIsClipped)
{
    for (bool stretch : {true, false}) {
        PrintFixture f;
        // 254 tenths is one inch, so the element covers pixels 96 to 192 on both axes. An 8 × 8
        // picture drawn plain covers 96 to 104, so (100, 100) is dark either way; only a stretched
        // picture reaches (180, 180), and (200, 200) is outside both.
        auto *element = placeElement<TKRImage>(f, 254, 254, 254, 254); // one inch square at one inch
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::black);
        element->Picture()->SetImage(image);
        element->SetStretch(stretch);
        element->BeginElementRun(f.report);
        element->PrintAt(0, 0);
        const QImage page = f.finish()->toImage(96);
        EXPECT_TRUE(dark(page, 100, 100)) << stretch;      // the picture's first pixels
        EXPECT_EQ(dark(page, 180, 180), stretch) << stretch; // only a stretched picture reaches here
        EXPECT_FALSE(dark(page, 200, 200));                  // outside the element
    }
}

TEST(ChartElement, NamesItsChartAndDrawsIntoThePage)
{
    PrintFixture f;
    auto *first = placeElement<TKRChart>(f, 0, 0, 900, 500);
    TKRChart second;
    // Each chart gets a name of its own, and a new one is 350 × 200 and prints as a metafile by
    // default.
    EXPECT_NE(first->ChartName(), second.ChartName());
    EXPECT_TRUE(first->ChartName().startsWith(QStringLiteral("KRDBChart")));
    EXPECT_EQ(first->TeePrintMethod(), tpmMetafile);
    EXPECT_EQ(second.width(), 350);
    EXPECT_EQ(second.height(), 200);
    first->SetTeePrintMethod(tpmBitmap);
    first->BeginElementRun(f.report);
    first->PrintAt(0, 0);
    const auto page = f.finish();
    // Switched to bitmap printing, the chart still puts records on the page.
    EXPECT_GT(page->recordCount(), 0);
}

} // namespace
