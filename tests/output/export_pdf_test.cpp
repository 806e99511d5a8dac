// PDF document export: the files are read back with qpdf and poppler.

#include "output/export/pdfencode.h"
#include "output/export/pdfexportsupport.h"
#include "output/export/pdffilter.h"
#include "output/export/pdffontmetrics.h"
#include "output/export/pdfglyphlist.h"
#include "output/krerror.h"
#include "output/exportfilter.h"
#include "output/export_support.h"
#include "output/pages_support.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {


// Builds a shape graphic with a fixed name and a pen width of 2 px. brushSolid is always the
// opposite of brushClear, so a clear brush also turns the solid fill off, while penClear is set on
// its own.
TKRDocumentGraphic shape(int type, QColor pen, QColor brush, int w, int h, bool brushClear = false,
                         bool penClear = false)
{
    TKRDocumentGraphic g;
    g.kind = TKRDocumentGraphic::Shape;
    g.name = QStringLiteral("Shape1");
    g.shapeType = type;
    g.penColour = pen;
    g.brushColour = brush;
    g.width = w;
    g.height = h;
    g.penWidth = 2;
    g.brushClear = brushClear;
    g.brushSolid = !brushClear;
    g.penClear = penClear;
    return g;
}

// Swaps the process-wide text encoding for the life of one scope and restores the earlier value in
// the destructor. A test that returns early on a failed ASSERT therefore still leaves the next
// test with the encoding it started with.
class EncodingScope
{
public:
    explicit EncodingScope(TKRTextEncoding e) : m_saved(TKRPDFFilter::ProcessTextEncoding())
    {
        // A throwaway filter with a null argument serves only to reach the setter. The encoding is
        // shared by all filters, as the first test checks, so setting it here changes what every
        // later filter reads.
        TKRPDFFilter(nullptr).SetTextEncoding(e);
    }
    ~EncodingScope() { TKRPDFFilter(nullptr).SetTextEncoding(m_saved); }

private:
    // The encoding read in the constructor, before it is replaced.
    TKRTextEncoding m_saved;
};

// Returns an empty string when qpdf --check exits with 0, and otherwise its stdout and stderr
// together. An EXPECT_EQ against an empty string then prints qpdf's own complaints when it fails.
QString qpdfCheck(const QString &path)
{
    const ProcessResult r = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    if (r.exitCode != 0)
        return QString::fromLocal8Bit(r.out + r.err);
    return {};
}

QString layoutText(const QString &path)
{
    // -layout keeps the words of one printed line on one text line, which the row check in the
    // rides test relies on; "-" sends the text to stdout. The exit code is not checked: a failed
    // run gives empty text, and the contains checks fail instead.
    const ProcessResult r = runProgram(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                        path, QStringLiteral("-")});
    return QString::fromUtf8(r.out);
}

// Renders one page to a PNG next to the PDF. With -singlefile, pdftoppm writes prefix + ".png"
// without a page-number suffix, and -f and -l set to the same page restrict it to that page. If
// nothing is written, the QImage is null, which callers assert against.
QImage renderPage(const QString &pdf, int page, int dpi)
{
    const QString prefix = pdf + QStringLiteral("-render");
    runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                            QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                            QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The owner of a report on A4 with a top margin of 10 mm.
struct Report
{
    // The fake export host handed to the filter as its owner. The landscape test shows the filter
    // takes each new page's paper size from its geometry.
    FakeExportReport host;
    Report() { host.geometry = FakeExportReport::a4(); }
};

// Sixty demo rides, with the first four given accented letters, a path with backslashes and a euro
// sign, so the export has to escape and encode them in PDF strings. The rides test expects three
// pages from this report.
QList<ExportPage> dutchReport()
{
    QList<Ride> rides = demoRides(60);
    rides[0].from = QStringLiteral("Café België");
    rides[1].to = QStringLiteral("Düsseldorf (Flughafen)");
    rides[2].from = QStringLiteral("C:\\ritten\\archief");
    rides[3].price = QStringLiteral("€ 12,50");
    return ridesReport(rides, 25);
}

} // namespace

TEST(ExportPdf, RegistersUnderItsExtensionAndSharesTheEncoding)
{
    auto &library = TKRExportFilterLibrary::instance();
    {
        // Constructing a TKRPDFFilter registers the PDF extension with the filter library; the
        // lookup after this block shows the entry lasts only while such filters exist.
        TKRPDFFilter first;
        TKRPDFFilter second;
        const TKRExportFilterLibraryEntry *entry = library.FindByExtension(QStringLiteral("PDF"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->FilterName, QStringLiteral("PDF document"));
        // The scope is built after the filters, so it is destroyed before them at the end of the
        // block and restores the saved encoding while both filters still live.
        const EncodingScope scope(TKRTextEncoding::ASCIIEncoding);
        first.SetTextEncoding(TKRTextEncoding::UTF8Encoding);
        // Setting the encoding on one filter changes what the other reports: the setting is
        // process-wide, not per object.
        EXPECT_EQ(second.TextEncoding(), TKRTextEncoding::UTF8Encoding);
        EXPECT_FALSE(first.CompressionOn());
    }
    // With both filters destroyed, the extension is no longer found.
    EXPECT_EQ(library.FindByExtension(QStringLiteral("PDF")), nullptr);
    TKRPDFDocumentFilter filter;
    EXPECT_EQ(filter.GetDescription(), QStringLiteral("PDF document filter"));
    EXPECT_FALSE(filter.UsesWholePaper());
}

TEST(ExportPdf, RidesReportPassesQpdfAndReadsBackInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ritten.pdf"));
    // The default encoding carries é and € as single bytes the reader maps back, as the second
    // case of the encoding test also expects.
    const EncodingScope scope(TKRTextEncoding::DefaultEncoding);
    Report report;
    TKRPDFDocumentFilter filter(path);
    runExport(filter, dutchReport(), &report.host);

    EXPECT_EQ(qpdfCheck(path), QString());
    EXPECT_EQ(pdfPageCount(path), 3);
    const QString text = layoutText(path);
    for (const char *expected : {"Café België", "Düsseldorf (Flughafen)", "C:\\ritten\\archief", "€ 12,50",
                                 "Rittenoverzicht", "Pagina 3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // Reading order: title, headers, the rides, the page foot.
    const qsizetype title = text.indexOf(QStringLiteral("Rittenoverzicht"));
    // A missing word gives -1 from indexOf, which also makes the order checks fail. "Pagina 1" is
    // the foot of the first page and must follow that page's first ride.
    const qsizetype header = text.indexOf(QStringLiteral("Datum"));
    const qsizetype cafe = text.indexOf(QStringLiteral("Café"));
    const qsizetype foot = text.indexOf(QStringLiteral("Pagina 1"));
    EXPECT_LT(title, header);
    EXPECT_LT(header, cafe);
    EXPECT_LT(cafe, foot);
    // One row of the demo data lies on one line.
    const Ride ride = demoRides(1, 10).first();
    // The pattern asks for the ride's id, one or more spaces, then its date, so both must sit on
    // the same layout line with only spaces between them. escape() keeps any regex characters in
    // the demo values literal.
    const QRegularExpression row(QRegularExpression::escape(ride.id) + QStringLiteral(" +")
                                 + QRegularExpression::escape(ride.date));
    EXPECT_TRUE(row.match(text).hasMatch()) << ride.id.toStdString();
}

TEST(ExportPdf, EncodingsThatCannotCarryALetterWriteAQuestionMark)
{
    struct Case
    {
        TKRTextEncoding encoding;
        const char *expected;
    };
    // Each case pairs an encoding with what pdftotext must read back: under ASCII the é has no
    // code and becomes '?', while the default encoding keeps it.
    const Case cases[] = {
        {TKRTextEncoding::ASCIIEncoding, "caf? (x) \\ €"}, // the euro sign goes as its code
        {TKRTextEncoding::DefaultEncoding, "café (x) \\ €"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.pdf"));
        // The scope lives for one loop pass, so the encoding is restored before the next case sets
        // its own.
        const EncodingScope scope(c.encoding);
        Report report;
        TKRPDFDocumentFilter filter(path);
        runExport(filter, {{ExportText{200, 300, QStringLiteral("café (x) \\ €")}}}, &report.host);
        EXPECT_EQ(qpdfCheck(path), QString());
        EXPECT_TRUE(layoutText(path).contains(QString::fromUtf8(c.expected))) << layoutText(path).toStdString();
        const QByteArray bytes = readAll(path);
        // In the raw content stream, the parentheses must be escaped as \( and \), the backslash
        // doubled, and the euro written either as the octal escape \200 (code 0x80) or as '?'.
        // Either form is accepted for both cases.
        EXPECT_TRUE(bytes.contains("\\(x\\) \\\\ \\200) Tj") || bytes.contains("\\(x\\) \\\\ ?) Tj")) << c.expected;
    }
}

TEST(ExportPdf, UnicodeEncodingsKeepExactOffsets)
{
    // UTF-8 is not what a PDF reader expects for its strings, but the file
    // structure must hold: byte offsets, not character counts.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.pdf"));
    const EncodingScope scope(TKRTextEncoding::UTF8Encoding);
    Report report;
    TKRPDFDocumentFilter filter(path);
    runExport(filter, {{ExportText{200, 300, QStringLiteral("één ëü")}}}, &report.host);
    // The file begins with the UTF-8 byte-order mark EF BB BF ahead of the %PDF-1.3 header.
    EXPECT_TRUE(readAll(path).startsWith("\xEF\xBB\xBF%PDF-1.3"));
    // qpdf accepts the byte-order mark before the header but checks every
    // offset and stream length.
    const ProcessResult r = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // The exit code is not checked. The test only requires that qpdf needs no reconstruction and
    // reports no xref problem, which holds when every offset counts bytes of the written file.
    EXPECT_FALSE(r.out.contains("reconstruct")) << r.out.constData() << r.err.constData();
    EXPECT_FALSE(r.err.contains("xref")) << r.err.constData();
}

TEST(ExportPdf, TwoPagesOneFontNumberTheObjects)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("twee.pdf"));
    Report report;
    TKRPDFDocumentFilter filter(path);
    runExport(filter, {{ExportText{100, 100, QStringLiteral("Pagina een")}}, {ExportText{100, 100, QStringLiteral("Pagina twee")}}},
              &report.host);
    const QString text = QString::fromLatin1(readAll(path));
    EXPECT_EQ(qpdfCheck(path), QString());
    // Object numbers follow a fixed order: 1 is the root and 3 the page tree. Each page is
    // followed by its contents stream (4/5, 6/7), then come the font 8, its descriptor 9, the info
    // dictionary 10 and the procedure set 11. Every line ends in CR LF.
    EXPECT_TRUE(text.contains(QStringLiteral("/Kids [4 0 R 6 0 R]")));
    EXPECT_TRUE(text.contains(QStringLiteral("4 0 obj\r\n<<\r\n/Type /Page\r\n/Parent 3 0 R\r\n/Contents 5 0 R")));
    EXPECT_TRUE(text.contains(QStringLiteral("6 0 obj\r\n<<\r\n/Type /Page\r\n/Parent 3 0 R\r\n/Contents 7 0 R")));
    EXPECT_TRUE(text.contains(QStringLiteral("8 0 obj\r\n<<\r\n/Type /Font")));
    EXPECT_TRUE(text.contains(QStringLiteral("9 0 obj\r\n<<\r\n/Type /FontDescriptor")));
    EXPECT_TRUE(text.contains(QStringLiteral("10 0 obj\r\n<<\r\n/CreationDate (")));
    EXPECT_TRUE(text.contains(QStringLiteral("11 0 obj\r\n[/PDF /Text]")));
    // Twelve xref entries cover objects 0 to 11; entry 0 is the free head of the list, with
    // generation 65535.
    EXPECT_TRUE(text.contains(QStringLiteral("xref\r\n0 12\r\n0000000000 65535 f\r\n")));
    // The trailer repeats the size and points at the root and the info object.
    EXPECT_TRUE(text.contains(QStringLiteral("/Size 12\r\n/Root 1 0 R\r\n/Info 10 0 R")));
    EXPECT_TRUE(text.contains(QStringLiteral("/FontDescriptor 9 0 R")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("%%EOF\r\n")));
}

TEST(ExportPdf, EmptyReportIsAValidOnePageDocument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("leeg.pdf"));
    TKRPDFDocumentFilter filter(path);
    // Start alone opens the page; no NewPage or text is needed for a valid one-page file.
    filter.Start(2100, 2970, QFont(QStringLiteral("Arial"), 10));
    filter.EndPage();
    filter.Finish();
    EXPECT_EQ(qpdfCheck(path), QString());
    EXPECT_EQ(pdfPageCount(path), 1);
    // Read as tenths of a millimetre, 2100 and 2970 are 210 mm = 595.3 pt and 297 mm = 841.9 pt.
    // The expected 841 shows the points are cut, not rounded.
    EXPECT_TRUE(readAll(path).contains("/MediaBox [0 0 595 841]"));
}

TEST(ExportPdf, LandscapePageGetsItsOwnMediaBox)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liggend.pdf"));
    Report report;
    TKRPDFDocumentFilter filter(path);
    // The owner supplies the paper geometry; changing it before a later NewPage is what gives that
    // page a landscape box.
    filter.Owner = &report.host;
    filter.Start(2100, 2970, QFont(QStringLiteral("Arial"), 10));
    filter.EndPage();
    filter.NewPage();
    filter.TextOut(QFont(QStringLiteral("Arial"), 10), Qt::white, 100, 100, 0, QStringLiteral("staand"));
    filter.EndPage();
    // The geometry is changed between pages, after EndPage and before NewPage.
    report.host.geometry.paperWidth = 2970;
    report.host.geometry.paperLength = 2100;
    report.host.geometry.landscape = true;
    filter.NewPage();
    // x = 2500 lies beyond the portrait paper width of 2100.
    filter.TextOut(QFont(QStringLiteral("Arial"), 10), Qt::white, 2500, 100, 0, QStringLiteral("liggend"));
    filter.EndPage();
    filter.Finish();

    EXPECT_EQ(qpdfCheck(path), QString());
    const QString text = QString::fromLatin1(readAll(path));
    const QRegularExpression boxes(QStringLiteral("/MediaBox \\[0 0 (\\d+) (\\d+)\\]"));
    QStringList found;
    for (auto it = boxes.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        found << m.captured(1) + QLatin1Char('x') + m.captured(2);
    }
    // The boxes are listed in the order they appear in the file; only the last, written after the
    // swap, is 841 x 595.
    EXPECT_EQ(found, (QStringList{QStringLiteral("595x841"), QStringLiteral("595x841"), QStringLiteral("841x595")}));
    EXPECT_TRUE(layoutText(path).contains(QStringLiteral("liggend")));
}

TEST(ExportPdf, FontsDifferByNameAndStyleButNotByCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fonts.pdf"));
    Report report;
    QFont bold(QStringLiteral("Arial"), 10);
    bold.setBold(true);
    QFont upper(QStringLiteral("ARIAL"), 12);
    QFont boldItalic(QStringLiteral("Times New Roman"), 10);
    boldItalic.setBold(true);
    boldItalic.setItalic(true);
    TKRPDFDocumentFilter filter(path);
    runExport(filter,
              {{ExportText{100, 100, QStringLiteral("vet"), 0, bold},
                ExportText{100, 200, QStringLiteral("gewoon"), 0, QFont(QStringLiteral("Arial"), 10)},
                ExportText{100, 300, QStringLiteral("hoofdletters"), 0, upper},
                ExportText{100, 400, QStringLiteral("schuin"), 0, boldItalic}}},
              &report.host);
    // Four texts give three keys. The upper-case ARIAL at 12 points shares the plain Arial key, so
    // neither the case of the name nor the size separates fonts, while bold and italic do.
    EXPECT_EQ(filter.FontKeys().size(), 3);
    const QString text = QString::fromLatin1(readAll(path));
    // Fonts are named F00, F01, F02 in order of first use. The base font name drops the spaces and
    // appends the style after a comma.
    EXPECT_TRUE(text.contains(QStringLiteral("/Name /F00\r\n/BaseFont /Arial,Bold\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("/Name /F01\r\n/BaseFont /Arial\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("/Name /F02\r\n/BaseFont /TimesNewRoman,BoldItalic\r\n")));
    // The 12-point text selects the shared F01 and gives its own size in the Tf operator.
    EXPECT_TRUE(text.contains(QStringLiteral("/F01 12 Tf")));
    EXPECT_EQ(qpdfCheck(path), QString());
    const QString words = layoutText(path);
    for (const char *w : {"vet", "gewoon", "hoofdletters", "schuin"})
        EXPECT_TRUE(words.contains(QLatin1String(w))) << w;
}

TEST(ExportPdf, FontDescriptorComesFromTheFontTables)
{
    // pdfFontMetrics builds the record whose values the export writes as the font's /Widths and
    // descriptor.
    const TTFontrec arial = pdfFontMetrics(QStringLiteral("Arial"), false, false, 1, QStringLiteral("Arial"));
    // Liberation Sans stands in for Arial with the same metrics: 2048 units
    // per em; PDF widths are thousandths of the em.
    const struct { char code; int width; } widths[] = {
        {' ', 278}, // 569 units
        {'W', 944}, // 1933
        {'A', 667}, // 1366
        {'0', 556}, // 1139, every digit alike
        {'9', 556},
    };
    for (const auto &w : widths)
        EXPECT_EQ(arial.Widths[uchar(w.code)], w.width) << w.code;
    // Ascent and descent use the same thousandths of the em as the widths; descent is negative
    // because it lies below the baseline.
    EXPECT_GT(arial.Ascent, 700);
    EXPECT_LT(arial.Descent, -150);
    EXPECT_LT(arial.FontBBox[0], 0);
    EXPECT_GT(arial.FontBBox[2], 2048);
    EXPECT_EQ(arial.ItalicAngle, 0);
    const TTFontrec italic = pdfFontMetrics(QStringLiteral("Arial"), false, true, 1, QStringLiteral("Arial,Italic"));
    // PDF counts the italic angle in degrees counter-clockwise from vertical, so a right-leaning
    // italic is negative.
    EXPECT_LT(italic.ItalicAngle, -5);
    // Code 0x80 is the euro sign in the Western code page.
    EXPECT_GT(arial.Widths[0x80], 0);
}

TEST(ExportPdf, FontWithoutTrueTypeTablesIsRefused)
{
    // The test needs a Type 1 font installed at this path; the ASSERT message names the package
    // that provides it.
    QFile type1(QStringLiteral("/usr/share/fonts/X11/Type1/NimbusSans-Bold.pfb"));
    ASSERT_TRUE(type1.open(QIODevice::ReadOnly)) << "no Type 1 font: Debian package fonts-urw-base35";
    // 1024 is the pixel size. The raw font loads and is valid, so the refusal below must come from
    // pdfFontMetrics, not from loading.
    const QRawFont raw(type1.readAll(), 1024);
    ASSERT_TRUE(raw.isValid());
    try {
        pdfFontMetrics(raw, QStringLiteral("Nimbus Sans"), 1, QStringLiteral("NimbusSans,Bold"));
        FAIL() << "a Type 1 font was accepted";
    } catch (const EKRError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("GetFontData error"));
    }
}

TEST(ExportPdf, EncodingNamesTheGlyphOfEveryCode)
{
    EXPECT_EQ(pdfGlyphName(U'é'), QStringLiteral("eacute"));
    EXPECT_EQ(pdfGlyphName(U'€'), QStringLiteral("Euro"));
    EXPECT_EQ(pdfGlyphName(U' '), QStringLiteral("space"));
    // U+0081 has no glyph name and gives an empty string.
    EXPECT_EQ(pdfGlyphName(U'\u0081'), QString());
    const QString western = pdfEncodingText(1);
    // The Western encoding is written as a Differences array starting at code 2, with one name per
    // code from there on.
    EXPECT_TRUE(western.startsWith(QStringLiteral(" <</Type/Encoding /Differences [ 2 /controlSOT/controlETX")));
    EXPECT_TRUE(western.endsWith(QStringLiteral("/ydieresis]>>")));
    // These five names are consecutive codes: asciitilde is 0x7E, then 0x7F, the euro at 0x80, and
    // 0x81, which has no glyph name, written as /space.
    EXPECT_TRUE(western.contains(QStringLiteral("/asciitilde/controlDEL/Euro/space/quotesinglbase")));
    EXPECT_TRUE(pdfEncodingText(238).contains(QStringLiteral("/Scaron/guilsinglleft/Sacute/Tcaron/Zcaron/Zacute"))); // Central European
    // For 128 only the base encoding is named, and no Differences array follows.
    EXPECT_EQ(pdfEncodingText(128), QStringLiteral(" <</Type/Encoding /BaseEncoding /WinAnsiEncoding>>"));
}

TEST(ExportPdf, AlignedTextsEndAtOrCentreOnTheirPosition)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("uitlijning.pdf"));
    Report report;
    TKRPDFDocumentFilter filter(path);
    // Alignment 1 right-aligns, 2 centres and 0 left-aligns, all three at x = 1000. In tenths of a
    // millimetre that is the 100 mm anchor below.
    runExport(filter,
              {{ExportText{1000, 500, QStringLiteral("Rechts"), 1}, ExportText{1000, 800, QStringLiteral("Midden"), 2},
                ExportText{1000, 1100, QStringLiteral("Links"), 0}}},
              &report.host);
    const ProcessResult r = runProgram(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const QString html = QString::fromUtf8(r.out);
    // pdftotext -bbox writes each word as an element with xMin, yMin, xMax and yMax attributes;
    // the lambda captures xMin and xMax of the named word. Without a match, both captures are
    // empty, convert to 0, and the NEAR checks fail.
    auto box = [&](const QString &word) {
        const QRegularExpression re(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>")
                                    + word + QStringLiteral("<"));
        const auto m = re.match(html);
        return std::pair<double, double>(m.captured(1).toDouble(), m.captured(2).toDouble());
    };
    const double anchor = 100.0 / 25.4 * 72.0; // 100 mm in points
    const auto right = box(QStringLiteral("Rechts"));
    const auto middle = box(QStringLiteral("Midden"));
    const auto left = box(QStringLiteral("Links"));
    // Right-aligned text must end at 283.5 pt, centred text must have its middle there, and
    // left-aligned text must start there. The looser tolerances for the first two allow for the
    // computed text width.
    EXPECT_NEAR(right.second, anchor, 2.5);
    EXPECT_NEAR((middle.first + middle.second) / 2, anchor, 2.0);
    EXPECT_NEAR(left.first, anchor, 1.0);
}

// Viewers place the glyphs of a font that is not embedded by its /Widths:
// a text must come out as long as the font makes it, or it leaves its frame.
TEST(ExportPdf, TextsAreAsWideAsTheirFont)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("breedte.pdf"));
    Report report;
    TKRPDFDocumentFilter filter(path);
    const QString word = QStringLiteral("Wolterszorgvervoer1234567890");
    runExport(filter, {{ExportText{200, 500, word, 0}}}, &report.host);

    const QString text = QString::fromLatin1(readAll(path));
    const QRegularExpressionMatch widths =
        QRegularExpression(QStringLiteral("/Widths \\[ \r\n([-\\d ]+) \\]")).match(text);
    ASSERT_TRUE(widths.hasMatch());
    // One entry per code from 0 to 255; 'A' and '5' must match the font-table widths that the
    // descriptor test checks.
    const QStringList perCode = widths.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(perCode.size(), 256);
    EXPECT_EQ(perCode.at('A'), QStringLiteral("667"));
    EXPECT_EQ(perCode.at('5'), QStringLiteral("556"));

    const ProcessResult r = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>") + word)
            .match(QString::fromUtf8(r.out));
    ASSERT_TRUE(box.hasMatch()) << r.out.toStdString();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(1000);
    // With a pixel size of 1000, the advance is in thousandths of the em, the unit of /Widths;
    // dividing by 100 gives points at 10 pt. An A of 667 thus spans 6.67 pt.
    const double expected = QFontMetricsF(font).horizontalAdvance(word) / 100.0; // at 10 points
    // The word's width as the viewer lays it out must match Qt's measurement of the same font
    // within half a point.
    EXPECT_NEAR(box.captured(2).toDouble() - box.captured(1).toDouble(), expected, 0.5);
}

TEST(ExportPdf, ShapesAreDrawnWhereTheElementsLie)
{
    FakeElements elements;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vormen.pdf"));
    Report report;
    // 96 px = 1 inch; the page producer's pixels, which count from the
    // paper's edges: the top margin of 10 mm moves nothing.
    QObject *filled = elements.add(shape(0, Qt::blue, Qt::red, 96, 96));
    // The circle's pen is cleared, so only its green fill is drawn.
    QObject *circle = elements.add(shape(1, Qt::black, Qt::green, 96, 96, false, true));
    QObject *outline = elements.add(shape(0, Qt::black, Qt::white, 96, 48, true));
    QObject *roundRect = elements.add(shape(6, Qt::black, Qt::yellow, 96, 96));
    // Type 8 is drawn as a magenta line with no fill.
    QObject *diagonal = elements.add(shape(8, Qt::magenta, Qt::white, 96, 96, true));
    TKRPDFDocumentFilter filter(path);
    filter.Owner = &report.host;
    filter.Start(2100, 2970, QFont(QStringLiteral("Arial"), 10));
    filter.EndPage();
    filter.NewPage();
    // The last two arguments are the top-left corner in the producer's pixels. Each shape's centre
    // is its corner plus half its size, e.g. 96 + 48 = 144 for the filled square.
    filter.AcceptGraphic(filled, 96, 96);
    filter.AcceptGraphic(circle, 288, 96);
    filter.AcceptGraphic(outline, 96, 288);
    filter.AcceptGraphic(roundRect, 288, 288);
    filter.AcceptGraphic(diagonal, 96, 480);
    filter.EndPage();
    filter.Finish();
    EXPECT_EQ(qpdfCheck(path), QString());

    const QString text = QString::fromLatin1(readAll(path));
    // Filled path first, then the outline; the rounded rectangle adds nothing.
    const qsizetype fill = text.indexOf(QStringLiteral("1.00 0.00 0.00 rg\r\n"));
    const qsizetype stroke = text.indexOf(QStringLiteral("0.00 0.00 1.00 RG\r\n"));
    EXPECT_GE(fill, 0);
    EXPECT_GT(stroke, fill);
    // Yellow is the round rectangle's brush, so its absence shows that no fill is written for that
    // type.
    EXPECT_FALSE(text.contains(QStringLiteral("1.00 1.00 0.00 rg")));
    // Rectangles give their line width with two decimals: 2 px at 96 dpi.
    EXPECT_EQ(text.count(QStringLiteral("\r\n1.50 w\r\n")), 4) << "two paths for each of the two rectangles";
    EXPECT_FALSE(text.contains(QStringLiteral("1.500000 w")));

    // Rendering at 96 dpi makes one pixel of the image equal one of the producer's pixels, so
    // element coordinates can be used directly.
    const QImage page = renderPage(path, 1, 96);
    ASSERT_FALSE(page.isNull());
    auto at = [&](int x, int y) { return page.pixelColor(x, y); };
    EXPECT_EQ(at(144, 144), QColor(Qt::red));
    EXPECT_EQ(at(336, 144), QColor(Qt::green));            // centre of the circle
    // (290, 98) lies near the corner of the circle's 288..384 box, outside the curve.
    EXPECT_EQ(at(290, 98), QColor(Qt::white));             // outside the circle's curve
    EXPECT_EQ(at(144, 312), QColor(Qt::white));            // an outline holds no fill
    EXPECT_LT(at(144, 288).lightness(), 100);              // its top edge
    EXPECT_EQ(at(336, 336), QColor(Qt::white));            // rounded rectangle: nothing
    // The line runs from (96, 576) to (192, 480), so (144, 528) is its midpoint. Magenta has a
    // high red channel and a low green one.
    const QColor onDiagonal = at(144, 528);                // bottom-left to top-right
    EXPECT_GT(onDiagonal.red(), 150);
    EXPECT_LT(onDiagonal.green(), 100);
}

TEST(ExportPdf, PicturesBecomeInlineImages)
{
    FakeElements elements;
    // Four 20 x 15 quadrants in known colours, so places in the rendered picture can be checked by
    // colour.
    QImage quadrants(40, 30, QImage::Format_RGB32);
    {
        QPainter p(&quadrants);
        p.fillRect(0, 0, 20, 15, Qt::red);
        p.fillRect(20, 0, 20, 15, Qt::green);
        p.fillRect(0, 15, 20, 15, Qt::blue);
        p.fillRect(20, 15, 20, 15, Qt::yellow);
    }
    // Noise keeps the LZW table filling up and starting afresh.
    QImage noise(160, 120, QImage::Format_RGB32);
    // The fixed seed makes the noise the same on every run; the OR sets the alpha byte, so every
    // pixel is opaque.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);

    TKRDocumentGraphic stretched;
    stretched.kind = TKRDocumentGraphic::Image;
    stretched.name = QStringLiteral("Logo");
    stretched.width = 192;
    stretched.height = 144;
    // Stretched, the 40 x 30 picture fills the 192 x 144 element. Each quadrant then covers 96 x
    // 72 px, with centres at (48, 36), (144, 36), (48, 108) and (144, 108) from the element's
    // corner.
    stretched.stretch = true;
    stretched.picture = quadrants;
    TKRDocumentGraphic field = stretched;
    // A DBImage copy without stretch carries the noise picture.
    field.kind = TKRDocumentGraphic::DBImage;
    field.stretch = false;
    field.picture = noise;
    TKRDocumentGraphic noField = field;
    // The same as the field copy but without a field. Only two inline images are expected for
    // three graphics, so this one writes none.
    noField.hasField = false;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plaatjes.pdf"));
    Report report;
    TKRPDFDocumentFilter filter(path);
    filter.Owner = &report.host;
    filter.Start(2100, 2970, QFont(QStringLiteral("Arial"), 10));
    filter.EndPage();
    filter.NewPage();
    filter.AcceptGraphic(elements.add(stretched), 96, 96);
    filter.AcceptGraphic(elements.add(field), 96, 384);
    filter.AcceptGraphic(elements.add(noField), 384, 384);
    filter.EndPage();
    filter.Finish();
    EXPECT_EQ(qpdfCheck(path), QString());
    const QString text = QString::fromLatin1(readAll(path));
    // BI starts an inline image in the content stream.
    EXPECT_EQ(text.count(QStringLiteral("\r\nBI\r\n")), 2);
    // Readers apply the filters in the listed order: ASCII85 is undone first, then LZW, which
    // matches encoding with LZW first.
    EXPECT_TRUE(text.contains(QStringLiteral("/Filter [/ASCII85Decode /LZWDecode]")));

    const QImage page = renderPage(path, 1, 96);
    ASSERT_FALSE(page.isNull());
    // The pictures land shift pixels lower than their element: (28.35 - 20) pt at 96/72 px per
    // point is 11.1, rounded to 11.
    const int shift = int(std::lround((10.0 / 25.4 * 72.0 - 20.0) * 96.0 / 72.0));
    // Each channel may differ by up to 39, to allow for smoothing when the picture is scaled.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
            && std::abs(a.blue() - b.blue()) < 40;
    };
    EXPECT_TRUE(near(page.pixelColor(96 + 48, 96 + 36 + shift), Qt::red));
    EXPECT_TRUE(near(page.pixelColor(96 + 144, 96 + 36 + shift), Qt::green));
    EXPECT_TRUE(near(page.pixelColor(96 + 48, 96 + 108 + shift), Qt::blue));
    EXPECT_TRUE(near(page.pixelColor(96 + 144, 96 + 108 + shift), Qt::yellow));
    // The noise picture fills its element (160 x 120 fits 192 x 144 exactly).
    int grey = 0;
    // Samples 26 points along one row inside the noise picture; more than 20 of them must be
    // non-white.
    for (int x = 100; x < 280; x += 7)
        grey += page.pixelColor(x, 384 + 70 + shift) == QColor(Qt::white) ? 0 : 1;
    EXPECT_GT(grey, 20);
}

TEST(ExportPdf, LzwAndAscii85ReadBackThroughQpdf)
{
    // qpdf decodes the stream with its own LZW and ASCII85 readers.
    QRandomGenerator random(11);
    QByteArray noisy(20000, Qt::Uninitialized);
    for (char &c : noisy)
        c = char(random.bounded(256));
    QByteArray runs;
    for (int i = 0; i < 30000; ++i)
        runs.append(char('a' + (i / 700) % 3));
    const QByteArray zeros(4096, '\0');
    // The inputs are the empty case, a single byte, a repeating pattern whose LZW codes are used
    // the step after they are made, and 4096 zero bytes. They also include 30000 bytes cycling a,
    // b, c in runs of 700, 20000 random bytes, and four zero bytes followed by one more byte for
    // ASCII85's all-zero group and a short final group.
    const QList<QByteArray> inputs = {QByteArray(), QByteArray("A"), QByteArray("ABABABA"), zeros, runs, noisy,
                                      QByteArray("\0\0\0\0x", 5)};
    for (const QByteArray &input : inputs) {
        QTemporaryDir dir;
        const QByteArray encoded = pdfAscii85Encode(pdfLzwEncode(input));
        QByteArray pdf = "%PDF-1.3\n";
        QList<qint64> offsets;
        // Records each object's byte offset before appending it and numbers objects from 1 in
        // order, so the catalog is 1, the empty page tree 2 and the stream 3.
        auto obj = [&](const QByteArray &body) {
            offsets << pdf.size();
            pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
        };
        obj("<< /Type /Catalog /Pages 2 0 R >>");
        obj("<< /Type /Pages /Kids [] /Count 0 >>");
        obj("<< /Length " + QByteArray::number(encoded.size()) + " /Filter [/ASCII85Decode /LZWDecode] >>\nstream\n"
            + encoded + "\nendstream");
        const qint64 xref = pdf.size();
        // Each xref entry is 20 bytes: a 10-digit offset, a 5-digit generation, then n or f and a
        // space before the newline. Entry 0 heads the free list.
        pdf += "xref\n0 4\n0000000000 65535 f \n";
        for (qint64 o : offsets)
            pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        const QString path = writeFile(dir, QStringLiteral("s.pdf"), pdf);
        // --filtered-stream-data prints object 3's stream with all its filters decoded, which must
        // give back the input byte for byte.
        const ProcessResult r = runProgram(QStringLiteral("qpdf"),
                                           {QStringLiteral("--show-object=3"), QStringLiteral("--filtered-stream-data"), path});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(r.out, input) << "input of " << input.size() << " bytes";
    }
    // Four zero bytes give the single character z, "Man " gives a full group of five characters,
    // and a single byte gives two; each result ends in the ~> end marker.
    EXPECT_EQ(pdfAscii85Encode(QByteArray("\0\0\0\0", 4)), QByteArray("z~>"));
    EXPECT_EQ(pdfAscii85Encode(QByteArray("Man ")), QByteArray("9jqo^~>"));
    EXPECT_EQ(pdfAscii85Encode(QByteArray("M")), QByteArray("9`~>"));
}

TEST(ExportPdf, FailuresReachTheCallerAndLeaveNoFile)
{
    QTemporaryDir dir;
    {
        const QString path = dir.filePath(QStringLiteral("kapot.pdf"));
        TKRPDFDocumentFilter filter(path);
        filter.Start(2100, 2970, QFont());
        // A default item has kind 0, which WriteItem rejects with the message below.
        TPDFItemRec item; // kind 0
        try {
            filter.WriteItem(item);
            FAIL() << "no error";
        } catch (const EKRError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Internal error: IT_INVALID"));
        }
    }
    {
        // The folder does not exist, so the file cannot be created; the export must throw and
        // leave no file behind.
        const QString path = dir.filePath(QStringLiteral("ontbreekt/map/x.pdf"));
        TKRPDFDocumentFilter filter(path);
        EXPECT_THROW(runExport(filter, {}, nullptr), EKRError);
        EXPECT_FALSE(QFile::exists(path));
    }
}

// Elements as the report layer publishes them, read through their
// properties when no reader is registered.
namespace korvel::pdftest {

// Publishes Color, Style and Width; Style is backed by the lower-case member style, and Q_ENUM
// registers the enum with the meta-object system.
class TPenLike : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Color MEMBER Color)
    Q_PROPERTY(Style Style MEMBER style)
    Q_PROPERTY(int Width MEMBER Width)
public:
    enum Style { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
    Q_ENUM(Style)
    int Color = 0;
    Style style = psSolid;
    int Width = 1;
};

class TBrushLike : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Color MEMBER Color)
    Q_PROPERTY(Style Style MEMBER style)
public:
    // bsClear is set on the brush in the reading test and comes back as brushClear.
    enum Style { bsSolid, bsClear, bsHorizontal };
    Q_ENUM(Style)
    int Color = 0xFFFFFF;
    Style style = bsSolid;
};

// Pen and Brush are published as pointers to member objects, so a reader reaches them through the
// property system while the shape keeps ownership.
class TKRShape : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Shape Shape MEMBER shape)
    Q_PROPERTY(QObject *Pen READ pen)
    Q_PROPERTY(QObject *Brush READ brush)
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(int Height MEMBER Height)
public:
    enum Shape { krsRectangle, krsCircle, krsVertLine, krsHorLine, krsTopAndBottom, krsRightAndLeft,
                 krsRoundRect, krsLeftDiagonal, krsRightDiagonal };
    Q_ENUM(Shape)
    QObject *pen() { return &Pen; }
    QObject *brush() { return &Brush; }
    Shape shape = krsRectangle;
    TPenLike Pen;
    TBrushLike Brush;
    // Defaults left unset in the reading test must come through unchanged; the width of 65 is
    // checked there.
    int Width = 65;
    int Height = 65;
};

// Adds nothing but its class name; the reading test uses this type, so the reader must find the
// inherited properties.
class TKRDesignShape : public TKRShape
{
    Q_OBJECT
};

// An image element published with its picture, stretch flag, tag and size.
class TKRImage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QImage Picture MEMBER Picture)
    Q_PROPERTY(bool Stretch MEMBER Stretch)
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(int Height MEMBER Height)
public:
    QImage Picture;
    bool Stretch = false;
    int Tag = 0;
    int Width = 105;
    int Height = 105;
};

} // namespace korvel::pdftest

TEST(ExportPdf, ElementsAreReadThroughTheirPublishedProperties)
{
    korvel::pdftest::TKRDesignShape shape;
    shape.setObjectName(QStringLiteral("Shape3"));
    shape.shape = korvel::pdftest::TKRShape::krsHorLine;
    // Colour numbers keep red in the low byte, so 0x0000FF reads as red.
    shape.Pen.Color = 0x0000FF; // red, as a colour number stores it
    shape.Pen.Width = 3;
    shape.Brush.style = korvel::pdftest::TBrushLike::bsClear;
    shape.Brush.Color = -16777201; // the button-face system colour
    // The object name becomes the graphic's name, and the pen and brush values are read through
    // their sub-objects.
    const TKRDocumentGraphic g = readDocumentGraphic(&shape);
    EXPECT_EQ(g.kind, TKRDocumentGraphic::Shape);
    EXPECT_EQ(g.name, QStringLiteral("Shape3"));
    EXPECT_EQ(g.shapeType, shapetype::krsHorLine);
    EXPECT_EQ(g.penColour, QColor(Qt::red));
    EXPECT_EQ(g.penWidth, 3);
    EXPECT_FALSE(g.penClear);
    EXPECT_TRUE(g.brushClear);
    EXPECT_EQ(g.brushColour, QColor(240, 240, 240));
    // Width was never set, so the default of 65 must be read.
    EXPECT_EQ(g.width, 65);

    korvel::pdftest::TKRImage image;
    image.Picture = QImage(3, 2, QImage::Format_RGB32);
    image.Stretch = true;
    image.Tag = 999;
    const TKRDocumentGraphic picture = readDocumentGraphic(&image);
    EXPECT_EQ(picture.kind, TKRDocumentGraphic::Image);
    EXPECT_EQ(picture.picture.size(), QSize(3, 2));
    EXPECT_TRUE(picture.stretch);
    EXPECT_EQ(picture.tag, 999);

    QObject other;
    // An object with none of these properties is classed as Other.
    EXPECT_EQ(readDocumentGraphic(&other).kind, TKRDocumentGraphic::Other);
}

// The export host is looked up for every text; an owner that is gone must
// not be taken for the object that is made next at its address.
TEST(PdfExportSupport, TextColourComesFromTheOwnerThatLivesNow)
{
    struct NotAHost : QObject
    {
        // Padding makes this type the same size as FakeExportReport, so the allocator can hand out
        // the freed report's address again.
        char room[sizeof(FakeExportReport) - sizeof(QObject)] = {};
    };
    int reused = 0;
    for (int round = 0; round < 50; ++round) {
        auto *report = new FakeExportReport;
        report->textColour = QColor(Qt::red);
        // The colour is read on each call: changing it between calls changes the result.
        EXPECT_EQ(documentTextColour(report), QColor(Qt::red));
        report->textColour = QColor(Qt::blue);
        EXPECT_EQ(documentTextColour(report), QColor(Qt::blue));
        const void *address = report;
        delete report;
        auto *plain = new NotAHost;
        // Counts the rounds in which the new object took the freed report's address.
        reused += static_cast<const void *>(plain) == address;
        // A plain object must give the default black, even at a reused address.
        EXPECT_EQ(documentTextColour(plain), QColor(Qt::black));
        delete plain;
    }
    EXPECT_EQ(documentTextColour(nullptr), QColor(Qt::black));
    // The count is recorded, not asserted, since address reuse depends on the allocator.
    RecordProperty("addresses reused", reused);
}

#include "export_pdf_test.moc"
