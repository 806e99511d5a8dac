/*
 * Tests of the designable report elements, printed through the engine fixture. The fixture class
 * puts a designable report in place of the fixture's own and builds bands and elements in tenths
 * of a millimetre. Each object gets a unique name from a shared counter. A test sets its elements
 * up, calls f.run to get each page's printed texts, and checks the texts, their positions, or the
 * pixels of the page saved as a 96-dpi picture. The order in which elements are created matters,
 * because it is also the order in which they print. Several tests also check that printing leaves
 * the designed properties as they were.
 */
#include "engine_support.h"

#include "support/testsupport.h"

#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "platform/textmeasure.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designowner.h"
#include "report/design/designreport.h"
#include "report/elements/graphicelements.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// A designable report on the fixture's form, set up like the fixture's own,
// with designable bands.
class DesignElementsTest : public ::testing::Test
{
protected:
    DesignElementsTest()
    {
        // The fixture's own report is deleted before the designable one is handed to the fixture
        // in its place.
        delete f.report;
        report = new TDesignKorvelReport(f.form(), f.form());
        report->setObjectName(QStringLiteral("Rapport"));
        SetUpA4Report(*report);
        f.report = report;
    }

    // Creates a visible band of the given type and height (in 0.1 mm), owned by the report. Its
    // name comes from the counter shared with elements, so no two objects share a name.
    TKRDesignBand *band(TKRBandType type, double height)
    {
        auto *b = new TKRDesignBand(f.form(), report);
        b->SetBandType(type);
        b->setObjectName(QStringLiteral("Band%1").arg(++m_names));
        b->Size()->SetNative(TKRBandSize::iHeight, height);
        b->show();
        return b;
    }

    template <typename T>
    T *element(TKRCustomBand *parent, double left, double top, double width, double height)
    {
        auto *e = new T(f.form(), parent);
        e->setObjectName(QStringLiteral("Element%1").arg(++m_names));
        // Labels size themselves by default; with AutoSize off they keep the box set below, which
        // the position and pixel checks rely on.
        if constexpr (std::is_base_of_v<TKRCustomLabel, T>)
            e->SetAutoSize(false);
        e->Size()->SetNative(TKRPrintableSize::iLeft, left);
        e->Size()->SetNative(TKRPrintableSize::iTop, top);
        e->Size()->SetNative(TKRPrintableSize::iWidth, width);
        e->Size()->SetNative(TKRPrintableSize::iHeight, height);
        e->show();
        return e;
    }

    TKRDesignDBText *field(TKRCustomBand *parent, TDataSet *dataSet, const QString &name, double top = 0)
    {
        // A data field 80 mm wide and 4.5 mm high at the band's left edge.
        auto *t = element<TKRDesignDBText>(parent, 0, top, 800, 45);
        t->SetDataSet(dataSet);
        t->SetDataField(name);
        return t;
    }

    // The line height of the default font on the 96-dpi page, in 0.1 mm.
    double lineHeight() const
    {
        // The font's height in 96-dpi pixels, times 254/96, gives tenths of a millimetre: 19 px
        // becomes about 50.3.
        return QFontMetricsF(report->Font()->toQFont(), &TextMeasure::referenceDevice()).height() * 254.0 / 96.0;
    }

    // The page as a 96-dpi picture.
    QImage pageImage(int page)
    {
        const QString file = m_dir.filePath(QStringLiteral("page%1.png").arg(page));
        EXPECT_TRUE(f.savePng(page, file));
        // A failed save counts as a failed expectation and then gives an empty picture. RGB32
        // makes pixel() return plain RGB values for the colour tests.
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // A box in 0.1 mm from the paper's corner as pixels of the 96-dpi page.
    static QRect pixels(double x, double y, double w, double h)
    {
        // 400 tenths of a mm is 151.18 px, which rounds to 151. QRect(QPoint, QPoint) includes its
        // far corner, so the right and bottom edges are one less. For example, pixels(400, 300,
        // 500, 500) covers 151..339 × 113..301.
        auto px = [](double v) { return int(std::nearbyint(v * 96.0 / 254.0)); };
        return QRect(QPoint(px(x), px(y)), QPoint(px(x + w) - 1, px(y + h) - 1));
    }

    EngineFixture f;
    TDesignKorvelReport *report = nullptr;
    QTemporaryDir m_dir;

private:
    int m_names = 0;
};

int count(const PageTexts &page, const QString &text)
{
    // How many of the page's printed texts equal this text exactly.
    return int(textsOf(page).count(text));
}

// The box around every pixel matching pred.
QRect boundingBox(const QImage &image, const std::function<bool(QRgb)> &pred)
{
    // Starts empty and stays empty when no pixel matches, which callers check with isEmpty. Every
    // pixel is tested once.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pred(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A pixel counts as ink when its grey value is below half of 255.
bool dark(QRgb p) { return qGray(p) < 128; }

// --- field text output --------------------------------------------------------------------------------

TEST_F(DesignElementsTest, MapListReplacesStoredValuesAndExpandsExpressionTexts)
{
    report->SetReportTitle(QStringLiteral("Ritten december"));
    TADOQuery *q = f.query(QStringLiteral("Antwoorden"),
                           QStringLiteral("SELECT 1 AS n, 'J' AS antw UNION ALL SELECT 2, 'N' UNION ALL "
                                          "SELECT 3, 'T' UNION ALL SELECT 4, 'Q' ORDER BY n"));
    report->SetDataSet(q);
    TKRDesignDBText *t = field(band(rbDetail, 50), q, QStringLiteral("antw"));
    // Each entry is the printed text, a tab, then the stored value. The third entry's text is a
    // macro expanded when printed, and "Q" has no entry, so it prints as stored.
    t->SetMapList({QStringLiteral("Ja\tJ"), QStringLiteral("Nee\tN"), QStringLiteral("%%REPORTTITLE%%\tT")});

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]), (QStringList{QStringLiteral("Ja"), QStringLiteral("Nee"),
                                              QStringLiteral("Ritten december"), QStringLiteral("Q")}));
    EXPECT_EQ(t->MapList().size(), 3) << "the list itself is not changed by printing";
}

TEST_F(DesignElementsTest, CaptionsAfterARunShowLabelAndExpression)
{
    TADOQuery *q = f.query(QStringLiteral("Ritten"), QStringLiteral("SELECT rit_km FROM ritten LIMIT 1"));
    q->FindField(QStringLiteral("rit_km"))->SetDisplayLabel(QStringLiteral("Kilometers"));
    report->SetDataSet(q);
    TKRDesignBand *detail = band(rbDetail, 100);
    TKRDesignDBText *t = field(detail, q, QStringLiteral("rit_km"));
    auto *e = element<TKRDesignExpr>(detail, 0, 50, 800, 45);
    const QString longExpression = QStringLiteral("Ritten.rit_km * 2 + Ritten.rit_km * 3 + Ritten.rit_km * 4 + 1");
    e->SetExpression(longExpression);
    ASSERT_EQ(f.run().size(), 1);
    EXPECT_EQ(t->Caption(), QStringLiteral("Kilometers"));
    // The expression is 61 characters long, so its caption keeps the first 50 and adds "...". The
    // field's caption is its display label.
    EXPECT_EQ(e->Caption(), longExpression.left(50) + QStringLiteral("..."));
}

TEST_F(DesignElementsTest, SuppressRepeatedValuesWithPageReprint)
{
    // Nine equal values, four detail bands per page: pages of 4, 4 and 1.
    TADOQuery *q = f.query(QStringLiteral("Ritten"),
                           QStringLiteral("SELECT 'Ommen' AS plaats FROM ritten LIMIT 9"));
    report->SetDataSet(q);
    // 65 mm bands, so four fit on a page.
    TKRDesignDBText *t = field(band(rbDetail, 650), q, QStringLiteral("plaats"));
    t->SetSuppressRepeatedValues(true);

    struct Case
    {
        bool reprintOnNewPage;
        QList<int> perPage;
    };
    // Without reprinting, only the first of the nine equal values prints. With it, the first value
    // on each page prints again.
    for (const Case &c : {Case{false, {1, 0, 0}}, Case{true, {1, 1, 1}}}) {
        t->SetReprintOnNewPage(c.reprintOnNewPage);
        const QList<PageTexts> pages = f.run();
        ASSERT_EQ(pages.size(), 3);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(count(pages[p], QStringLiteral("Ommen")), c.perPage[p])
                << "page " << p + 1 << " ReprintOnNewPage " << c.reprintOnNewPage;
    }
}

TEST_F(DesignElementsTest, SuppressRepeatedValuesWithGroupReprint)
{
    // Two groups whose rows all carry the same vehicle kind.
    TADOQuery *q = f.query(QStringLiteral("Ritten"),
                           QStringLiteral("SELECT g, 'Taxi' AS soort FROM (SELECT 1 AS g UNION ALL SELECT 1 "
                                          "UNION ALL SELECT 2 UNION ALL SELECT 2 UNION ALL SELECT 2) ORDER BY g"));
    report->SetDataSet(q);
    auto *group = new TKRDesignGroup(f.form(), report);
    group->setObjectName(QStringLiteral("Groep"));
    group->SetExpression(QStringLiteral("Ritten.g"));
    group->Size()->SetNative(TKRBandSize::iHeight, 50);
    group->show();
    TKRDesignDBText *t = field(band(rbDetail, 50), q, QStringLiteral("soort"));
    t->SetSuppressRepeatedValues(true);

    // Two groups, g = 1 and g = 2, so reprinting on a new group prints "Taxi" twice; without it,
    // "Taxi" prints once.
    for (const auto &[reprintOnNewGroup, expected] : {std::pair{false, 1}, std::pair{true, 2}}) {
        t->SetReprintOnNewGroup(reprintOnNewGroup);
        const QList<PageTexts> pages = f.run();
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(count(pages[0], QStringLiteral("Taxi")), expected) << "ReprintOnNewGroup " << reprintOnNewGroup;
    }
}

TEST_F(DesignElementsTest, BlankIfZeroBlanksNumericZeroOnly)
{
    TADOQuery *q = f.query(QStringLiteral("Waarden"),
                           QStringLiteral("SELECT 1 AS n, 0 AS aantal, '0' AS code UNION ALL "
                                          "SELECT 2, 5, 'A' ORDER BY n"));
    report->SetDataSet(q);
    TKRDesignBand *detail = band(rbDetail, 100);
    TKRDesignDBText *number = field(detail, q, QStringLiteral("aantal"));
    TKRDesignDBText *text = field(detail, q, QStringLiteral("code"), 50);
    number->SetBlankIfZero(true);
    text->SetBlankIfZero(true);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    // Row by row, number then text. Row 1 gives a blank number and the text "0"; row 2 gives "5"
    // and "A".
    EXPECT_EQ(textsOf(pages[0]), (QStringList{QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("A")}))
        << "the number 0 is blank, the text \"0\" is not";
}

// --- memo macros ------------------------------------------------------------------------------------------

TEST_F(DesignElementsTest, MemoExpandsMacrosDropsDelLinesAndKeepsItsLines)
{
    report->SetReportTitle(QStringLiteral("Maandoverzicht"));
    // The second line holds %DEL and is dropped. The third shows that %%REPORTTITLE expands even
    // without a closing %%.
    const QStringList lines{QStringLiteral("%%REPORTTITLE%%"), QStringLiteral("  %DEL "),
                            QStringLiteral("Pagina %%PAGENUMBER%% van het %%REPORTTITLE"), QStringLiteral("einde")};
    auto *memo = element<TKRDesignMemo>(band(rbTitle, 400), 0, 0, 1500, 400);
    memo->SetLines(lines);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]), (QStringList{QStringLiteral("Maandoverzicht"),
                                              QStringLiteral("Pagina 1 van het Maandoverzicht"),
                                              QStringLiteral("einde")}));
    // Macros are expanded only in the output; the stored lines keep them.
    EXPECT_EQ(memo->Lines(), lines);
}

TEST_F(DesignElementsTest, RichTextExpandsMacrosWhilePrintingOnly)
{
    report->SetReportTitle(QStringLiteral("Maandoverzicht"));
    auto *rich = element<TKRDesignRichtext>(band(rbTitle, 400), 0, 0, 1500, 400);
    // A bold macro, a paragraph holding %DEL, and a last paragraph "einde".
    const QByteArray rtf("{\\rtf1\\ansi Titel: {\\b %%REPORTTITLE%%}\\par %DEL\\par einde}");
    rich->SetRtf(rtf);
    // The plain text before the run, compared after it to show that the stored document still
    // holds its macros.
    const QString before = rich->Document().toPlainText();
    auto *switchedOff = element<TKRDesignRichtext>(band(rbSummary, 200), 0, 0, 1500, 200);
    switchedOff->SetRtf("{\\rtf1 uitgeschakeld}");
    // With its editor switched off, the element does not print, and the run switches it on again
    // afterwards.
    switchedOff->SetEditorEnabled(false);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    const QString printed = textsOf(pages[0]).join(QLatin1Char('|'));
    EXPECT_TRUE(printed.contains(QStringLiteral("Maandoverzicht"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("einde"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("%"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("uitgeschakeld"))) << "EditorEnabled off: not printed";
    EXPECT_TRUE(switchedOff->Enabled()) << "and switched on again after the run";
    EXPECT_EQ(rich->Document().toPlainText(), before) << "the stored text keeps its macros";
}

// --- rotated text ---------------------------------------------------------------------------------------

TEST_F(DesignElementsTest, RotatedLabelLandsInsideItsElement)
{
    // In tenths of a millimetre: a 50 mm square element, 30 mm in and 20 mm down the title band.
    constexpr double Left = 300, Top = 200, Side = 500;
    TKRDesignBand *title = band(rbTitle, 800);
    auto *label = element<TKRDesignLabel>(title, Left, Top, Side, Side);
    label->SetCaption(QStringLiteral("Rotatie"));
    label->SetParentFont(false);
    label->Font()->SetSize(16);
    label->SetTransparent(true);
    // The element's box on the page: margins 100, the title band at the top.
    const QRect element = pixels(100 + Left, 100 + Top, Side, Side);

    // Degrees in tenths: 45°, 135°, 225° and 315°, one diagonal for each quadrant.
    for (int degree : {450, 1350, 2250, 3150}) {
        label->SetDegree(degree);
        const QList<PageTexts> pages = f.run();
        ASSERT_EQ(pages.size(), 1);
        ASSERT_EQ(textsOf(pages[0]), QStringList{QStringLiteral("Rotatie")}) << "the metafile reads the text back";

        // page1.png is written again on each pass, so each picture shows only this angle.
        const QImage image = pageImage(1);
        const QRect ink = boundingBox(image, dark);
        SCOPED_TRACE(QStringLiteral("degree %1, ink %2,%3 %4x%5, element %6,%7 %8x%9")
                         .arg(degree).arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                         .arg(element.x()).arg(element.y()).arg(element.width()).arg(element.height())
                         .toStdString());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(element.contains(ink)) << "the rotated text stays inside the element";
        // Its box starts at the element's top-left corner: the ink keeps off
        // it by no more than the text cell's empty space above the small
        // letters (about half the cell, 27 pixels at this size).
        EXPECT_LE(ink.left() - element.left(), 14);
        EXPECT_LE(ink.top() - element.top(), 14);
        // A diagonal text is about as high as it is wide.
        EXPECT_GT(ink.width(), 40);
        EXPECT_GT(ink.height(), 40);
    }
}

TEST_F(DesignElementsTest, RotatedTextRoundTripsThroughThePageBytes)
{
    auto *label = element<TKRDesignLabel>(band(rbTitle, 600), 0, 0, 500, 500);
    label->SetCaption(QStringLiteral("Schuin"));
    label->SetDegree(900);
    ASSERT_EQ(f.run().size(), 1);

    std::unique_ptr<PageMetafile> page = report->Printer()->PageByNumber(1);
    ASSERT_TRUE(page);
    // The page is turned into bytes and read back, so the rotation must survive the byte form for
    // the text's bounds to stay upright.
    std::unique_ptr<PageMetafile> again = PageMetafile::fromBytes(page->toBytes());
    ASSERT_TRUE(again);
    const QList<MetafileText> texts = again->textRecords();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].text, QStringLiteral("Schuin"));
    // At 90 degrees the text runs upwards: its bounds are taller than wide.
    EXPECT_GT(texts[0].bounds.height(), texts[0].bounds.width());
}

// --- band-following elements ------------------------------------------------------------------------------

TEST_F(DesignElementsTest, FixBottomPositionAndStretchHeightFollowAStretchingMemo)
{
    // Line height in tenths of a mm, so the band and element heights below follow the font.
    const double line = lineHeight();
    TKRDesignBand *title = band(rbTitle, 3 * line + 30);
    // Ten lines in a memo two lines high: the band grows by eight lines.
    auto *memo = element<TKRDesignMemo>(title, 0, 0, 800, 2 * line + 5);
    QStringList tenLines;
    for (int i = 1; i <= 10; ++i)
        tenLines << QStringLiteral("regel %1").arg(i);
    memo->SetLines(tenLines);
    memo->SetAutoStretch(true);
    // Created after the memo, so printed after it, as the run set-up arranges.
    const double bottomTop = 2 * line + 20;
    auto *bottom = element<TKRDesignLabel>(title, 1000, bottomTop, 400, line + 5);
    bottom->SetCaption(QStringLiteral("onderaan"));
    // Two lines high with ten lines and no AutoStretch. On its own it prints only the two lines
    // that fit; it grows only when told to stretch with the band.
    auto *column = element<TKRDesignMemo>(title, 1500, 0, 300, 2 * line + 5);
    QStringList columnLines;
    for (int i = 1; i <= 10; ++i)
        columnLines << QStringLiteral("k%1").arg(i);
    column->SetLines(columnLines);

    struct Case
    {
        bool follow;
        double bottomOffset; // of the fixed label below the band's top
        int columnLines;     // printed by the memo that may grow with the band
    };
    // With follow on, the band grows by eight lines, so the label moves down by 8 × line and the
    // column prints all ten lines.
    for (const Case &c : {Case{false, bottomTop, 2}, Case{true, bottomTop + 8 * line, 10}}) {
        bottom->SetFixBottomPosition(c.follow);
        column->SetStretchHeightWithBand(c.follow);
        const QList<PageTexts> pages = f.run();
        ASSERT_EQ(pages.size(), 1);
        const PrintedText *first = find(pages[0], QStringLiteral("regel 1"));
        const PrintedText *fixed = find(pages[0], QStringLiteral("onderaan"));
        ASSERT_TRUE(first && fixed);
        // The memo's first line is at the band's top, so this difference is the label's offset in
        // the band, within 0.3 mm.
        EXPECT_NEAR(fixed->y - first->y, c.bottomOffset, 3.0) << "follow " << c.follow;
        int printed = 0;
        for (const QString &t : textsOf(pages[0]))
            printed += t.startsWith(QLatin1Char('k')) ? 1 : 0;
        EXPECT_EQ(printed, c.columnLines) << "follow " << c.follow;
    }
    // Position and size are back as designed.
    EXPECT_NEAR(column->Size()->Native(TKRPrintableSize::iHeight), 2 * line + 5, 0.01);
    EXPECT_NEAR(bottom->Size()->Native(TKRPrintableSize::iTop), bottomTop, 0.01);
}

// The band's growth comes from whichever element stretched it, designable
// or not.
TEST_F(DesignElementsTest, FixBottomPositionFollowsAPlainStretchingMemo)
{
    const double line = lineHeight();
    TKRDesignBand *title = band(rbTitle, 3 * line + 30);
    // A plain TKRMemo with four lines in a space two lines high: the band grows by two lines.
    auto *memo = element<TKRMemo>(title, 0, 0, 800, 2 * line + 5);
    memo->SetLines({QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("drie"), QStringLiteral("vier")});
    memo->SetAutoStretch(true);
    const double bottomTop = 2 * line + 20;
    auto *bottom = element<TKRDesignLabel>(title, 1000, bottomTop, 400, line + 5);
    bottom->SetCaption(QStringLiteral("onderaan"));
    bottom->SetFixBottomPosition(true);

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    const PrintedText *first = find(pages[0], QStringLiteral("een"));
    const PrintedText *fixed = find(pages[0], QStringLiteral("onderaan"));
    ASSERT_TRUE(first && fixed);
    // The label keeps its distance from the band's bottom, so it moves down by the memo's two
    // extra lines.
    EXPECT_NEAR(fixed->y - first->y, bottomTop + 2 * line, 3.0);
}

// --- field pictures ------------------------------------------------------------------------------------------

TEST_F(DesignElementsTest, FieldPictureFromAFileName)
{
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(m_dir.filePath(QStringLiteral("auto.BMP")), "BMP"));
    // One upper-case and one lower-case extension, to test the extension being added and the file
    // name's case being ignored.
    ASSERT_TRUE(red.save(m_dir.filePath(QStringLiteral("bus.bmp")), "BMP"));

    // The field holds the full path. The directory ends in a slash, so only the name has to be
    // added.
    const QString base = m_dir.path() + QLatin1Char('/');
    struct Case
    {
        QString name;  // as the field holds it
        bool picture;  // a red picture prints
    };
    const QList<Case> cases{
        {QStringLiteral("auto"), true},      // ".BMP" added
        {QStringLiteral("auto.BMP"), true},  // as it is
        {QStringLiteral("bus"), true},       // "bus.BMP" found as bus.bmp
        {QStringLiteral("ontbreekt"), false} // no such file: the background only
    };
    constexpr double Left = 200, Top = 100, Side = 300;
    for (const Case &c : cases) {
        // Each case gets its own query and detail band. The band is deleted at the end of the
        // pass, so the next run prints only its own image.
        TADOQuery *q = f.query(QStringLiteral("Foto"), QStringLiteral("SELECT '%1' AS foto").arg(base + c.name));
        report->SetDataSet(q);
        TKRDesignBand *detail = band(rbDetail, 500);
        auto *image = element<TKRDesignDBImage>(detail, Left, Top, Side, Side);
        image->SetDataSet(q);
        image->SetDataField(QStringLiteral("foto"));
        // 0x00FF00 is green whether the value is read as RGB or BGR.
        image->SetColor(0x00FF00); // green background
        int calls = 0;
        QSize seen;
        // The hook gets the picture as loaded, so a missing file shows as a 0×0 size.
        image->BeforePrint = [&](TKRDesignDBImage *sender, TPicture *picture) {
            EXPECT_EQ(sender, image);
            ++calls;
            seen = picture->Image().size();
        };

        ASSERT_EQ(f.run().size(), 1);
        const QImage page = pageImage(1);
        const QRect box = pixels(100 + Left, 100 + Top, Side, Side);
        // Thresholds rather than exact colours, so edge pixels blended by scaling still count,
        // while the green background never counts as red.
        const QRect redBox = boundingBox(page, [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60; });
        const QRect greenBox = boundingBox(page, [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60; });
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(!redBox.isEmpty(), c.picture);
        EXPECT_EQ(seen, c.picture ? QSize(40, 40) : QSize(0, 0));
        EXPECT_FALSE(greenBox.isEmpty()) << "the background prints either way";
        if (c.picture)
            EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(redBox));
        delete detail;
    }
}

// A reader that puts a blue picture in place of a missing one.
class PictureOwner : public TKRDesignOwner
{
public:
    // Called with the picture as read, which is null when the file is missing. In that case it
    // puts in a 30×20 blue picture, which is then printed.
    void DBImageBeforePrint(TKRPrintable *image, QImage &picture) override
    {
        ++calls;
        if (picture.isNull()) {
            picture = QImage(30, 20, QImage::Format_RGB32);
            picture.fill(Qt::blue);
        }
    }
    int calls = 0;
};

TEST_F(DesignElementsTest, PictureHookOfTheOwnerComesBeforeBeforePrint)
{
    PictureOwner owner;
    // The owner is a local, so it is taken off the report again once the run is over, before it
    // goes out of scope.
    report->SetDesignOwner(&owner);
    TADOQuery *q = f.query(QStringLiteral("Foto"), QStringLiteral("SELECT 'bestaat-niet' AS foto"));
    report->SetDataSet(q);
    auto *image = element<TKRDesignDBImage>(band(rbDetail, 500), 200, 100, 300, 300);
    image->SetDataSet(q);
    image->SetDataField(QStringLiteral("foto"));
    QSize seen;
    image->BeforePrint = [&](TKRDesignDBImage *, TPicture *picture) { seen = picture->Image().size(); };

    ASSERT_EQ(f.run().size(), 1);
    report->SetDesignOwner(nullptr);
    EXPECT_EQ(owner.calls, 1);
    // BeforePrint sees the owner's 30×20 picture, so the owner's hook ran first.
    EXPECT_EQ(seen, QSize(30, 20));
    const QRect blue = boundingBox(pageImage(1), [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 60; });
    EXPECT_FALSE(blue.isEmpty());
    // The element's box on the page: the 10 mm margins added to its 20 mm left and 10 mm top, with
    // one pixel of slack.
    EXPECT_TRUE(pixels(300, 200, 300, 300).adjusted(-1, -1, 1, 1).contains(blue));
}

} // namespace
} // namespace korvel::test
