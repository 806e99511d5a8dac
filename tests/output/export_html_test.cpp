// HTML document export: read back by parsing the blocks and by rendering the
// page in headless Chromium.

#include "output/export/htmlfilter.h"
#include "output/krerror.h"
#include "output/export_support.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {


// Sets the shared HTML text encoding for one scope and puts the previous value back in the
// destructor. The value is restored even when an ASSERT leaves the test early.
class EncodingScope
{
public:
    explicit EncodingScope(TKRTextEncoding e) : m_saved(TKRHTMLSettings::current().TextEncoding)
    {
        TKRHTMLSettings::current().TextEncoding = e;
    }
    ~EncodingScope() { TKRHTMLSettings::current().TextEncoding = m_saved; }

private:
    TKRTextEncoding m_saved;
};

// Returns an empty name when chromium is not installed. Tests that render call
// KORVEL_REQUIRE_PROGRAM first.
QString chromium()
{
    return haveProgram(QStringLiteral("chromium")) ? QStringLiteral("chromium") : QString();
}

// The profile folder lives in the test's temporary directory, so each run starts with a fresh
// profile that is removed with the directory.
QStringList chromiumArguments(const QTemporaryDir &dir)
{
    return {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
            QStringLiteral("--disable-background-networking"),
            QStringLiteral("--user-data-dir=") + dir.filePath(QStringLiteral("chromium-profile"))};
}

// The tops of the blocks whose text is the given one.
QList<int> topsOf(const QString &html, const QString &text)
{
    // Matches a text block: a div line starting with an absolute top in pixels, possibly negative,
    // then the text alone on the next line with an optional CR. The text is escaped for the regex.
    // It finds only texts the filter writes unchanged, such as one word, because spaces become
    // &nbsp;.
    QList<int> tops;
    const QRegularExpression re(QStringLiteral("<div style=\"position:absolute;top:(-?\\d+)px;[^\\n]*\\n")
                                + QRegularExpression::escape(text) + QStringLiteral("\\r?\\n"));
    for (auto it = re.globalMatch(html); it.hasNext();)
        tops << it.next().captured(1).toInt();
    return tops;
}

QImage solid(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Calls the filter in a fixed order: Start, an EndPage, then NewPage, one AcceptGraphic per
// element and EndPage for each page, and finally Finish.
void runWithGraphics(TKRExportFilter &filter, QObject *owner, const QList<QList<std::pair<QObject *, QPointF>>> &pages)
{
    filter.Owner = owner;
    filter.Start(2100, 2970, QFont(QStringLiteral("Arial"), 10));
    filter.EndPage();
    for (const auto &page : pages) {
        filter.NewPage();
        for (const auto &[element, at] : page)
            filter.AcceptGraphic(element, at.x(), at.y());
        filter.EndPage();
    }
    filter.Finish();
}

} // namespace

TEST(ExportHtml, RegistersAndResetsTheSettingsOfEveryRun)
{
    TKRHTMLFilter component;
    // Merely constructing the component registered the HTM entry.
    const TKRExportFilterLibraryEntry *entry = TKRExportFilterLibrary::instance().FindByExtension(QStringLiteral("HTM"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->FilterName, QStringLiteral("HTML document"));
    component.SetMultiPage(true);
    component.SetPictureDir(QStringLiteral("plaatjes"));
    component.SetLinkFontSize(20);
    component.ImageLinkPrefix = QStringLiteral("img");
    // Creating a document filter puts the component's settings back to their defaults.
    // ImageLinkPrefix is a plain member and keeps "img".
    TKRGHTMLDocumentFilter filter;
    EXPECT_FALSE(component.MultiPage());
    EXPECT_EQ(component.PictureDir(), QString());
    EXPECT_EQ(component.LinkFontSize(), 12);
    EXPECT_EQ(component.LinkFontName(), QStringLiteral("Arial"));
    EXPECT_EQ(component.ConcatCount(), 1);
    EXPECT_EQ(component.ImageLinkPrefix, QStringLiteral("img"));
}

TEST(ExportHtml, PagesFollowOnePaperLengthApartAndRenderInChromium)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ritten.htm"));
    const EncodingScope scope(TKRTextEncoding::UTF8Encoding);
    QList<Ride> rides = demoRides(30);
    // An accented name and a euro sign check that the UTF-8 encoding survives into the browser.
    rides[0].from = QStringLiteral("Café België");
    rides[1].price = QStringLiteral("€ 12,50");
    FakeExportReport report;
    report.geometry = FakeExportReport::a4();
    TKRGHTMLDocumentFilter filter(path);
    runExport(filter, ridesReport(rides, 20), &report);

    const QByteArray bytes = readAll(path);
    // mid(3) skips the three-byte byte order mark before decoding.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF<html>"));
    const QString html = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    const QList<int> titles = topsOf(html, QStringLiteral("Rittenoverzicht"));
    // Forty rides at twenty per page give two titles. The second title sits 1122.52 pixels below
    // the first before rounding, so a first top of 40 gives 1163.
    ASSERT_EQ(titles.size(), 2);
    // 297 mm at 96 pixels per inch, rounded together with the line's top.
    EXPECT_EQ(titles[1], int(std::nearbyint(3.779527559055118 * 297 + titles[0])));

    // Skips the rest when chromium is missing; the file checks above have already run.
    KORVEL_REQUIRE_PROGRAM("chromium", "chromium");
    QStringList args = chromiumArguments(dir);
    args << QStringLiteral("--dump-dom") << QUrl::fromLocalFile(path).toString();
    const ProcessResult dom = runProgram(chromium(), args);
    // Non-breaking spaces are turned into plain spaces, so the checks accept the dump whether it
    // keeps the &nbsp; entity or the decoded character.
    const QString text = QString::fromUtf8(dom.out).replace(QChar(0xA0), QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QStringLiteral("Café&nbsp;België")) || text.contains(QStringLiteral("Café België")))
        << dom.err.constData();
    EXPECT_TRUE(text.contains(QStringLiteral("€&nbsp;12,50")) || text.contains(QStringLiteral("€ 12,50")));

    // The 800 by 1300 window covers the first page and the start of the second.
    const QString shot = dir.filePath(QStringLiteral("ritten.png"));
    args = chromiumArguments(dir);
    args << QStringLiteral("--window-size=800,1300") << QStringLiteral("--screenshot=") + shot
         << QUrl::fromLocalFile(path).toString();
    runProgram(chromium(), args);
    const QImage page = QImage(shot);
    ASSERT_FALSE(page.isNull());
    // Ink in the title's row, none in the empty band between the pages.
    auto inkInRow = [&](int y) {
        int dark = 0;
        for (int x = 0; x < 600; ++x)
            dark += page.pixelColor(x, y).lightness() < 128 ? 1 : 0;
        return dark;
    };
    int titleInk = 0;
    // Sums ink over the 20 rows starting at the title's top.
    for (int y = titles[0]; y < titles[0] + 20; ++y)
        titleInk += inkInRow(y);
    EXPECT_GT(titleInk, 50);
    // Row 1100 lies short of the second page, which starts about 1122 pixels below the first.
    EXPECT_EQ(inkInRow(1100), 0);
}

TEST(ExportHtml, TextsAreEscapedAndColouredOnlyWhenNotBlack)
{
    struct Case
    {
        QString text;
        QColor colour;
        QString block;
        bool coloured;
    };
    const QList<Case> cases = {
        {QStringLiteral("a < b & c"), Qt::black, QStringLiteral("a&nbsp;&lt;&nbsp;b&nbsp;&amp;&nbsp;c"), false},
        {QStringLiteral("rood"), Qt::red, QStringLiteral("rood"), true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.htm"));
        FakeExportReport report;
        report.geometry = FakeExportReport::a4();
        report.textColour = c.colour;
        QFont font(QStringLiteral("Arial"), 12);
        font.setBold(true);
        font.setItalic(true);
        TKRGHTMLDocumentFilter filter(path);
        // Positions are in tenths of a millimetre: 254 is 25.4 mm, one inch, so 96 px left, and
        // 508 gives 192 px top.
        runExport(filter, {{ExportText{254, 508, c.text, 0, font}}}, &report);
        const QString html = QString::fromLatin1(readAll(path));
        EXPECT_TRUE(html.contains(QStringLiteral(
            "<div style=\"position:absolute;top:192px;left:96px;font-family:Arial;font-size:12pt;"
            "font-style:italic;font-weight:bold;")))
            << html.toStdString();
        // The escaped text stands alone on its line, directly before the closing tag.
        EXPECT_TRUE(html.contains(QLatin1Char('\n') + c.block + QStringLiteral("\r\n</DIV>"))) << html.toStdString();
        // A colour style appears only for the red case; black text gets none.
        EXPECT_EQ(html.contains(QStringLiteral("color:#FF0000;\">")), c.coloured);
        EXPECT_TRUE(html.startsWith(QStringLiteral("<html>\r\n<head>\r\n <title>")));
        EXPECT_TRUE(html.contains(QStringLiteral("<body  bgcolor=\"#FFFFFF\" >")));
        EXPECT_TRUE(html.endsWith(QStringLiteral("</body>\r\n</html>\r\n")));
    }
}

TEST(ExportHtml, CodePageSettingStillWritesAscii)
{
    struct Case
    {
        TKRTextEncoding encoding;
        QByteArray expected;
    };
    // ASCII and Default both turn é and ë into '?'. UTF-8 writes each of them as two bytes. The 12
    // Unicode bytes are the six UTF-16 units of CR, LF, C, a, f and é in the host's byte order.
    const QList<Case> cases = {
        {TKRTextEncoding::ASCIIEncoding, "\r\nCaf?&nbsp;Belgi?\r\n"},
        {TKRTextEncoding::DefaultEncoding, "\r\nCaf?&nbsp;Belgi?\r\n"},
        {TKRTextEncoding::UTF8Encoding, "\r\nCaf\xC3\xA9&nbsp;Belgi\xC3\xAB\r\n"},
        {TKRTextEncoding::UnicodeEncoding, QByteArray(reinterpret_cast<const char *>(u"\r\nCaf\u00E9"), 12)},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.htm"));
        const EncodingScope scope(c.encoding);
        TKRGHTMLDocumentFilter filter(path);
        runExport(filter, {{ExportText{100, 100, QStringLiteral("Café België")}}});
        const QByteArray bytes = readAll(path);
        EXPECT_TRUE(bytes.contains(c.expected)) << int(c.encoding);
        // A byte order mark is written only for UTF-8 and Unicode.
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE"),
                  c.encoding == TKRTextEncoding::UTF8Encoding || c.encoding == TKRTextEncoding::UnicodeEncoding);
    }
}

TEST(ExportHtml, PicturesAreWrittenBesideTheHtmlFile)
{
    FakeElements elements;
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString savedCurrent = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());

    TKRDocumentGraphic logo;
    logo.kind = TKRDocumentGraphic::Image;
    logo.name = QStringLiteral("Logo");
    logo.width = 80;
    logo.height = 40;
    logo.picture = solid(80, 40, Qt::darkGreen);
    TKRDocumentGraphic foto;
    foto.kind = TKRDocumentGraphic::DBImage;
    foto.name = QStringLiteral("Foto");
    foto.width = 100;
    foto.height = 100;
    foto.picture = solid(200, 100, Qt::blue);
    // The copy has no field and is expected to produce no picture file.
    TKRDocumentGraphic noField = foto;
    noField.name = QStringLiteral("Leeg");
    noField.hasField = false;
    QObject *logoElement = elements.add(logo);
    QObject *fotoElement = elements.add(foto);
    QObject *emptyElement = elements.add(noField);

    TKRHTMLFilter component;
    component.SetPictureDir(QStringLiteral("ergens")); // reset by every run
    const QString path = dir.filePath(QStringLiteral("fotos.htm"));
    TKRGHTMLDocumentFilter filter(path);
    // Logo is written once as Logo.jpg although it appears on both pages. Each Foto occurrence
    // gets a numbered file, and the fieldless element gets none.
    runWithGraphics(filter, nullptr,
                    {{{logoElement, {10, 10}}, {fotoElement, {10, 100}}, {emptyElement, {10, 300}}},
                     {{logoElement, {10, 10}}, {fotoElement, {10, 100}}}});
    QDir::setCurrent(savedCurrent);

    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Foto1.jpg"), QStringLiteral("Foto2.jpg"), QStringLiteral("Logo.jpg")}));
    const QImage saved(dir.filePath(QStringLiteral("Foto1.jpg")));
    // The file keeps the picture's own size, 200 by 100, not the element's 100 by 100.
    EXPECT_EQ(saved.size(), QSize(200, 100));
    const QString html = QString::fromLatin1(readAll(path));
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"Logo.jpg\" width=80 height=40></div>")));
    // A picture twice as wide as high covers the square element.
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"Foto1.jpg\" width=200 height=100></div>")));
    // The second page's logo sits at 10 plus 1122.52, which is 1132.52, rounded to 1133.
    EXPECT_TRUE(html.contains(QStringLiteral("<DIV style=\"position:absolute;left:10px;top:1133px;\"><img src=\"Logo.jpg\"")))
        << html.toStdString();
}

TEST(ExportHtml, ShapesBecomeBlocks)
{
    FakeElements elements;
    // Each shape is 200 by 50 with a 3-pixel red pen and a yellow brush. Only the filled variant
    // uses the brush.
    auto shape = [](int type, bool solidBrush) {
        TKRDocumentGraphic g;
        g.kind = TKRDocumentGraphic::Shape;
        g.shapeType = type;
        g.width = 200;
        g.height = 50;
        g.penWidth = 3;
        g.penColour = Qt::red;
        g.brushColour = Qt::yellow;
        g.brushSolid = solidBrush;
        g.brushClear = !solidBrush;
        g.vertAdjust = 2;
        return g;
    };
    struct Case
    {
        TKRDocumentGraphic graphic;
        QStringList blocks;
    };
    // The outline rectangle's right bar starts at 20 + 200 − 3 = 217, and the vertical line is
    // centred at 20 + 200 / 2 = 120. Circles and rounded rectangles produce no blocks.
    const QList<Case> cases = {
        {shape(shapetype::krsRectangle, true),
         {QStringLiteral("<DIV style=\"position:absolute;left:20px;top:30px;height:50px;width:200px; background-color: #FFFF00\"></div>")}},
        {shape(shapetype::krsRectangle, false),
         {QStringLiteral("<DIV style=\"position:absolute;left:20px;top:30px;height:50px;width:3px; background-color: #FF0000\"></div>"),
          QStringLiteral("<DIV style=\"position:absolute;left:217px;top:30px;height:50px;width:3px; background-color: #FF0000\"></div>"),
          QStringLiteral("<DIV style=\"position:absolute;left:20px;top:20px;height:3px;\"><hr width=\"200\" size=\"3\" color=\"#FF0000\"></div>"),
          QStringLiteral("<DIV style=\"position:absolute;left:20px;top:72px;height:3px;\"><hr width=\"200\" size=\"3\" color=\"#FF0000\"></div>")}},
        {shape(shapetype::krsHorLine, false),
         {QStringLiteral("<DIV style=\"position:absolute;left:20px;top:22px;height:3px;\"><hr width=\"200\" size=\"3\" color=\"#FF0000\"></div>")}},
        {shape(shapetype::krsVertLine, false),
         {QStringLiteral("<DIV style=\"position:absolute;left:120px;top:30px;height:50px;width:3px; background-color: #FF0000\"></div>")}},
        {shape(shapetype::krsCircle, true), {}},
        {shape(shapetype::krsRoundRect, true), {}},
        // A band's white background on the white page, or one of height 0,
        // draws nothing and is left out.
        {[&] { TKRDocumentGraphic g = shape(shapetype::krsRectangle, true); g.brushColour = Qt::white; return g; }(), {}},
        {[&] { TKRDocumentGraphic g = shape(shapetype::krsRectangle, true); g.height = 0; return g; }(), {}},
        {[&] { TKRDocumentGraphic g = shape(shapetype::krsHorLine, false); g.width = 0; return g; }(), {}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.htm"));
        TKRGHTMLDocumentFilter filter(path);
        // The element is placed at 20.7, 30.2, which shows up in the blocks as left 20 and top 30.
        runWithGraphics(filter, nullptr, {{{elements.add(c.graphic), {20.7, 30.2}}}});
        QStringList blocks;
        // Only upper-case "<DIV" lines are kept, which are the shape blocks; text blocks open with
        // lower-case "<div".
        for (const QString &line : QString::fromLatin1(readAll(path)).split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral("<DIV")))
                blocks << line;
        EXPECT_EQ(blocks, c.blocks) << c.graphic.shapeType;
    }
}

TEST(ExportHtml, AnUnwritablePictureStopsTheExport)
{
    FakeElements elements;
    TKRDocumentGraphic logo;
    logo.kind = TKRDocumentGraphic::Image;
    logo.name = QStringLiteral("Logo");
    logo.width = 10;
    logo.height = 10;
    logo.picture = solid(10, 10, Qt::red);
    QTemporaryDir dir;
    // The missing folder makes writing Logo.jpg fail. That raises EKRError, and the HTML file is
    // never created.
    const QString path = dir.filePath(QStringLiteral("ontbreekt/x.htm"));
    TKRGHTMLDocumentFilter filter(path);
    EXPECT_THROW(runWithGraphics(filter, nullptr, {{{elements.add(logo), {0, 0}}}}), EKRError);
    EXPECT_FALSE(QFile::exists(path));
}

// The title is the report's, or the file's name; never the folder it went to.
TEST(ExportHtml, TitleNamesTheReport)
{
    // "&" must come out as &amp;. An empty report title falls back to the file's name, and the
    // line starts with a space.
    const struct
    {
        const char *reportTitle;
        const char *title;
    } cases[] = {
        {"Omzet per maand & chauffeur", " <title>Omzet per maand &amp; chauffeur</title>"},
        {"", " <title>lijst.htm</title>"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lijst.htm"));
        FakeExportReport report;
        report.geometry = FakeExportReport::a4();
        report.setProperty("ReportTitle", QString::fromUtf8(c.reportTitle));
        TKRGHTMLDocumentFilter filter(path);
        runExport(filter, {{ExportText{254, 508, QStringLiteral("x")}}}, &report);
        const QStringList lines = QString::fromLatin1(readAll(path)).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.title))) << lines.mid(0, 5).join('|').toStdString();
    }
}

// A text that shows nothing gets no block.
TEST(ExportHtml, BlankTextsAreLeftOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.htm"));
    FakeExportReport report;
    report.geometry = FakeExportReport::a4();
    TKRGHTMLDocumentFilter filter(path);
    runExport(filter,
              {{ExportText{254, 508, QString()}, ExportText{254, 608, QStringLiteral("   ")},
                ExportText{254, 708, QStringLiteral("Totaal")}}},
              &report);
    const QString html = QString::fromLatin1(readAll(path));
    // Only "Totaal" gets a block; the empty and the all-space texts get none.
    EXPECT_EQ(html.count(QStringLiteral("<div ")), 1) << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("</DIV>")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral("\r\nTotaal\r\n</DIV>")));
}
