// XML document export: read back with Python's XML parser (expat) and the
// pictures decoded by qpdf's LZW reader.

#include "output/export/xmlfilter.h"
#include "output/export_support.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// The document hooks of a report, and its export host on A4.
class FakeReport : public FakeElements
{
public:
    // The document hooks come from FakeElements; the host gets A4 geometry so the header can name
    // a paper size.
    FakeReport() { host.geometry = FakeExportReport::a4(); }
    FakeExportReport host;
};

// Sets the process-wide text encoding for one scope and puts the saved one back on destruction; a
// temporary filter without a file name is made only to call SetTextEncoding.
class EncodingScope
{
public:
    explicit EncodingScope(TKRTextEncoding e) : m_saved(TKRXMLSFilter::ProcessTextEncoding())
    {
        TKRXMLSFilter(nullptr).SetTextEncoding(e);
    }
    ~EncodingScope() { TKRXMLSFilter(nullptr).SetTextEncoding(m_saved); }

private:
    TKRTextEncoding m_saved;
};

// Parses the file with expat through Python and returns its items as JSON:
// [{"page": n, "attrs": {...}, "text": "..."}], or the parser's error.
QJsonArray parseItems(const QString &path, QString *error)
{
    // The script prints one JSON object with the Header attributes, the Orientation text, and
    // every Item of every Page with its page number, attributes and text. A parse error makes
    // Python exit non-zero with the message on stderr.
    static const char script[] = R"PY(
import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
out = {"header": dict(root.find("Header").attrib), "orientation": root.find("Header/Orientation").text, "items": []}
for page in root.findall("Page"):
    for item in page.findall("Item"):
        out["items"].append({"page": page.get("Number"), "attrs": dict(item.attrib), "text": item.text or ""})
json.dump(out, sys.stdout)
)PY";
    // The script goes inline through -c, and the file path is its first argument.
    const ProcessResult r = runProgram(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // error is written only on failure, so callers pass in an empty string and test it afterwards.
    if (r.exitCode != 0) {
        *error = QString::fromUtf8(r.err);
        return {};
    }
    const QJsonObject all = QJsonDocument::fromJson(r.out).object();
    QJsonArray items = all.value(QStringLiteral("items")).toArray();
    // Header and orientation become element 0, so callers drop it with takeAt(0) or removeFirst
    // before looking at the items.
    items.prepend(QJsonObject{{QStringLiteral("header"), all.value(QStringLiteral("header"))},
                              {QStringLiteral("orientation"), all.value(QStringLiteral("orientation"))}});
    return items;
}

// LZW data decoded by qpdf: wrapped as a stream of a minimal PDF.
QByteArray lzwDecode(const QByteArray &encoded)
{
    // The PDF exists only during this call; dir removes it on return.
    QTemporaryDir dir;
    QByteArray pdf = "%PDF-1.3\n";
    QList<qint64> offsets;
    // Records the object's byte offset before appending it and numbers it by how many objects
    // exist, so objects 1, 2 and 3 match the xref entries in order.
    auto obj = [&](const QByteArray &body) {
        offsets << pdf.size();
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    obj("<< /Type /Catalog /Pages 2 0 R >>");
    obj("<< /Type /Pages /Kids [] /Count 0 >>");
    // Object 3 holds the encoded bytes as a stream that names the LZW filter, so qpdf applies it
    // when asked for filtered data.
    obj("<< /Length " + QByteArray::number(encoded.size()) + " /Filter /LZWDecode >>\nstream\n" + encoded
        + "\nendstream");
    const qint64 xref = pdf.size();
    // The xref lists four entries, the free entry 0 and objects 1 to 3, each exactly 20 bytes
    // long, hence the 10-digit offsets and the space before the newline.
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (qint64 o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    const QString path = writeFile(dir, QStringLiteral("s.pdf"), pdf);
    // Returns qpdf's stdout even when qpdf fails; an empty result then makes the BMP decode in the
    // caller come out null.
    return runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-object=3"),
                                               QStringLiteral("--filtered-stream-data"), path})
        .out;
}

} // namespace

TEST(ExportXml, RidesReportIsWellFormedAndHoldsEveryTextAndBand)
{
    // Each of four output encodings must give a document that expat accepts.
    for (TKRTextEncoding encoding : {TKRTextEncoding::DefaultEncoding, TKRTextEncoding::UTF8Encoding,
                                     TKRTextEncoding::UnicodeEncoding, TKRTextEncoding::BigEndianUnicodeEncoding}) {
        const EncodingScope scope(encoding);
        FakeReport report;
        QList<Ride> rides = demoRides(30);
        // Accented letters, the XML special characters and a euro sign must all be escaped or
        // encoded so that parsing succeeds and the texts come back unchanged.
        rides[0].from = QStringLiteral("Café België");
        rides[1].to = QStringLiteral("\"Düsseldorf\" & <Köln>");
        rides[2].price = QStringLiteral("€ 12,50");
        // 30 rides at 20 a page make two pages.
        const QList<ExportPage> pages = ridesReport(rides, 20);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ritten.krx"));
        TKRXDocumentFilter filter(path);
        runExport(filter, pages, &report.host);

        QString error;
        QJsonArray items = parseItems(path, &error);
        ASSERT_TRUE(error.isEmpty()) << int(encoding) << error.toStdString();
        // Element 0 is the header entry that parseItems prepends.
        const QJsonObject head = items.takeAt(0).toObject();
        EXPECT_EQ(head.value(QStringLiteral("orientation")).toString(), QStringLiteral("Portrait"));
        QStringList texts, expected;
        int bands = 0;
        // Band items are only counted; every other item must be a text, compared trimmed because
        // the text stands on its own line between the tags.
        for (const QJsonValue &v : std::as_const(items)) {
            const QJsonObject item = v.toObject();
            const QJsonObject attrs = item.value(QStringLiteral("attrs")).toObject();
            if (attrs.value(QStringLiteral("Type")).toString() == QStringLiteral("Band"))
                ++bands;
            else
                texts << item.value(QStringLiteral("text")).toString().trimmed();
        }
        for (const ExportPage &page : pages)
            for (const ExportText &t : page)
                expected << t.text;
        EXPECT_EQ(texts, expected) << int(encoding);
        // The test expects one Band item for every text runExport sent.
        EXPECT_EQ(bands, expected.size());
    }
}

TEST(ExportXml, PrologHeaderAndTextItems)
{
    {
        // The surrounding block limits the filter's lifetime: while it exists the KRX entry is in
        // the filter library, and after it is destroyed the lookup must find nothing.
        TKRXMLSFilter component;
        const TKRExportFilterLibraryEntry *entry = TKRExportFilterLibrary::instance().FindByExtension(QStringLiteral("KRX"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->FilterName, QStringLiteral("KRX document (XML)"));
    }
    EXPECT_EQ(TKRExportFilterLibrary::instance().FindByExtension(QStringLiteral("KRX")), nullptr);

    // ASCII output, so the file can be read as Latin-1 below.
    const EncodingScope scope(TKRTextEncoding::ASCIIEncoding);
    FakeReport report;
    // detailNumber and the default elementName end up as DBR and CID on each item.
    report.detailNumber = 4;
    report.host.textColour = Qt::red;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.krx"));
    TKRXDocumentFilter filter(path);
    filter.Title = QStringLiteral("Ritten & <kosten>");
    QFont bold(QStringLiteral("Arial"), 12);
    bold.setBold(true);
    // A landscape paper still reads A4 and Portrait.
    runExport(filter, {{ExportText{254, 508, QStringLiteral("a < b & c"), 0, bold}, ExportText{300, 600, QString()}}},
              &report.host, 2970, 2100);
    const QString xml = QString::fromLatin1(readAll(path));
    const QStringList lines = xml.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("<?xml version=\"1.0\"?>"));
    EXPECT_EQ(lines.value(1), QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"KXDStylesheet.xsl\"?>"));
    EXPECT_EQ(lines.value(2), QStringLiteral("<!DOCTYPE KXDocument ["));
    // The paper of 2970 by 2100 gives a Pagewidth of 297.00 and a Pageheight of 210.00 mm, and the
    // title's &, < and > are escaped.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Header Pagewidth=\"297.00\" Pageheight=\"210.00\" PaperName=\"A4\" Units=\"mm\">\r\n"
                                            "   <Title>Ritten &amp; &lt;kosten&gt;</Title>\r\n")));
    EXPECT_TRUE(xml.contains(QStringLiteral("   <Creator>KRXDocumentFilter</Creator>\r\n")));
    EXPECT_TRUE(xml.contains(QStringLiteral("   <Orientation>Portrait</Orientation>\r\n</Header>\r\n<Page Number=\"1\">\r\n")));
    // 254 and 508 in 0.1 mm give X 25.40 and Y 50.80; Height is the 12-point size, Color the
    // host's red, and FW Bold comes from the font.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<Item Type=\"Text\" LY=\"0\" Font=\"Arial\" X=\"25.40\" Y=\"50.80\" Height=\"12\" Color=\"#FF0000\" FW=\"Bold\" "
        "Dec=\"none\" CID=\"KRDBText1\" DBR=\"4\">\r\na &lt; b &amp; c\r\n</Item>")));
    // An empty text has no line of its own.
    EXPECT_TRUE(xml.contains(QStringLiteral("FW=\"normal\" Dec=\"none\" CID=\"KRDBText1\" DBR=\"4\">\r\n</Item>")));
    // The document closes the last page and then the root element.
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</Page>\r\n</KXDocument>\r\n")));
    QString error;
    // Only the error matters here; the items are not used.
    parseItems(path, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

TEST(ExportXml, AlignedTextsMoveByTheirWidth)
{
    FakeReport report;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.krx"));
    TKRXDocumentFilter filter(path);
    // Both texts are anchored at x 1000, that is 100 mm: "Rechts" with alignment 1 and "Midden"
    // with alignment 2.
    runExport(filter, {{ExportText{1000, 100, QStringLiteral("Rechts"), 1}, ExportText{1000, 200, QStringLiteral("Midden"), 2}}},
              &report.host);
    QString error;
    QJsonArray items = parseItems(path, &error);
    items.removeFirst();
    double right = 0, middle = 0;
    for (const QJsonValue &v : std::as_const(items)) {
        const QJsonObject o = v.toObject();
        // X is an attribute string in mm, parsed as a double.
        const double x = o.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("X")).toString().toDouble();
        if (o.value(QStringLiteral("text")).toString().trimmed() == QStringLiteral("Rechts"))
            right = x;
        if (o.value(QStringLiteral("text")).toString().trimmed() == QStringLiteral("Midden"))
            middle = x;
    }
    // The right-aligned text starts left of 100 mm by its width, expected between 5 and 20 mm.
    EXPECT_GT(right, 80.0);
    EXPECT_LT(right, 95.0);
    // The centred text moves by half the width; both words have six letters, and 0.5 mm covers the
    // difference in their widths.
    EXPECT_NEAR(100.0 - middle, (100.0 - right) / 2, 0.5);
}

TEST(ExportXml, ShapesPicturesAndBands)
{
    FakeReport report;
    // A 96 x 1 shape with a blue pen of width 2 and a yellow brush, which clearBrush marks as
    // clear or not.
    auto shape = [](int type, bool clearBrush) {
        TKRDocumentGraphic g;
        g.kind = TKRDocumentGraphic::Shape;
        g.name = QStringLiteral("Shape%1").arg(type);
        g.shapeType = type;
        g.width = 96;
        g.height = 1;
        g.penWidth = 2;
        g.penColour = Qt::blue;
        g.brushColour = Qt::yellow;
        g.brushClear = clearBrush;
        return g;
    };
    // A 4 x 2 picture with a red pixel at the top left and a blue one at the bottom right, shown
    // stretched in an 8 x 4 graphic.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(3, 1, Qt::blue);
    TKRDocumentGraphic image;
    image.kind = TKRDocumentGraphic::Image;
    image.name = QStringLiteral("Logo");
    image.width = 8;
    image.height = 4;
    image.stretch = true;
    image.picture = picture;

    // The filter takes the band's size from these properties and its name for CID.
    QObject band;
    band.setObjectName(QStringLiteral("DetailBand"));
    band.setProperty("Width", 700);
    band.setProperty("Height", 20);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.krx"));
    TKRXDocumentFilter filter(path);
    // Owner set so the filter reaches the host; the calls follow the engine's order by hand.
    filter.Owner = &report.host;
    filter.Start(2100, 2970, QFont(QStringLiteral("Arial"), 10));
    filter.EndPage();
    filter.NewPage();
    // 96 and 192 become 25.40 and 50.80 mm, so 96 units make an inch; the width of 96 likewise
    // gives 25.40, and a pen width of 2 gives 2 / 96 * 25.4 = 0.53.
    filter.AcceptGraphic(report.add(shape(shapetype::krsCircle, false)), 96, 192);
    filter.AcceptGraphic(report.add(shape(shapetype::krsVertLine, false)), 0, 0);
    filter.AcceptGraphic(report.add(shape(shapetype::krsHorLine, true)), 0, 0);
    filter.AcceptGraphic(report.add(image), 48, 48);
    filter.ExportBand(&band, 100, 250.5, 12.6);
    filter.EndPage();
    filter.Finish();

    const QString xml = QString::fromLatin1(readAll(path));
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<Item Type=\"Graphic\" LY=\"2\" X=\"25.40\" Y=\"50.80\" LW=\"0.53\" SP=\"1\" Width=\"25.40\" Height=\"0.50\" "
        "Color=\"#0000FF\" BC=\"#FFFF00\" FT=\"Fill\" CID=\"Shape1\" DBR=\"0\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("SP=\"3\" Width=\"25.40\" Height=\"0.50\" Color=\"#0000FF\" BC=\"#FFFF00\" FT=\"Out\" CID=\"Shape2\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("LY=\"1\" X=\"0.00\" Y=\"0.00\" LW=\"0.53\" SP=\"2\"")));
    // The band's position is written with two decimals, 100 and 250.5 giving 100.00 and 250.50;
    // Width is the band's own property.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<Item Type=\"Band\" X=\"100.00\" Y=\"250.50\" Width=\"700\" Height=\"33\" LY=\"1\" XS=\" 1.000\" YS=\" 1.000\" "
        "Cmp=\"none\" CID=\"DetailBand\" DBR=\"0\"></Item>")));

    QString error;
    const QJsonArray items = parseItems(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QJsonObject imageItem;
    // Finds the Image item; if there is none, attrs stays empty and the checks below fail.
    for (const QJsonValue &v : items)
        if (v.toObject().value(QStringLiteral("attrs")).toObject().value(QStringLiteral("Type")).toString() == QStringLiteral("Image"))
            imageItem = v.toObject();
    const QJsonObject attrs = imageItem.value(QStringLiteral("attrs")).toObject();
    EXPECT_EQ(attrs.value(QStringLiteral("Width")).toString(), QStringLiteral("8"));
    EXPECT_EQ(attrs.value(QStringLiteral("Cmp")).toString(), QStringLiteral("lzw"));
    // 25.4 / 96 = 0.2646, written with three decimals in a six-character field, like " 1.000" on
    // the band.
    EXPECT_EQ(attrs.value(QStringLiteral("XS")).toString(), QStringLiteral(" 0.265"));
    // The picture is hex text broken over lines; all whitespace goes before decoding.
    const QByteArray hex = imageItem.value(QStringLiteral("text")).toString().remove(QRegularExpression(QStringLiteral("\\s"))).toLatin1();
    // The decoded bytes must form a BMP file.
    const QImage decoded = QImage::fromData(lzwDecode(QByteArray::fromHex(hex)), "BMP");
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(8, 4));
    EXPECT_EQ(decoded.pixelColor(0, 0), QColor(Qt::red));   // the picture is stretched 2 x 2
    EXPECT_EQ(decoded.pixelColor(7, 3), QColor(Qt::blue));
    // Pixel (4, 0) comes from the white pixel (2, 0) of the original.
    EXPECT_EQ(decoded.pixelColor(4, 0), QColor(Qt::white));
}

TEST(ExportXml, DocumentWithoutPagesIsStillWellFormed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("leeg.krx"));
    TKRXDocumentFilter filter(path);
    // No EndPage and no NewPage before the text and Finish.
    filter.Start(2100, 2970, QFont());
    filter.TextOut(QFont(), Qt::white, 100, 100, 0, QStringLiteral("zonder pagina"));
    filter.Finish();
    QString error;
    const QJsonArray items = parseItems(path, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The header entry plus one item: the text sent before any page still ends up inside a Page
    // element.
    EXPECT_EQ(items.size(), 2);
}
