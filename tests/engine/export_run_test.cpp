// A report built in code, generated against the demo database through
// RunExport with each registered format, and read back with programs we did
// not write.

#include "engine_support.h"

#include "support/testsupport.h"

#include "output/export/filtercomponents.h"
#include "output/export/htmlfilter.h"
#include "output/export/pdfexportsupport.h"
#include "output/export/pdffilter.h"
#include "output/export/xmlfilter.h"
#include "output/exportfilter.h"
#include "output/printer.h"
#include "platform/data/field.h"
#include "report/elements/graphicelements.h"
#include "report/elements/richtext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace korvel::test {
namespace {

// The texts with every character the PDF encodings have to get right.
const QString TitleText = QStringLiteral("Rittenlijst café België");
// The backslash and the parentheses are the characters PDF string syntax escapes, and the euro
// sign is in cp1252 but not in Latin-1.
const QString TariffText = QStringLiteral("Nachttarief € 5 \\ (na 23 uur)");

// One row as the query reads it: id and place as display text, price as a number. The tests
// compare each export against a list of these.
struct Ride
{
    QString id;
    QString place;
    double price = 0;
};

// A rides list of the demo database: title, page header, one line per ride,
// page footer with the page number and a summary with the total.
class ExportReport
{
public:
    // lastRide limits the rows. The default 60 fills more than one page: 60 details of 4.5 mm give
    // 270 mm, plus title, header and footer, against 277 mm of printable A4 height. The tests that
    // need two pages use this default.
    explicit ExportReport(int lastRide = 60)
    {
        rides = f.query("Ritten", QStringLiteral("select rit_id, rit_ophaalplaats, rit_prijs_excl from ritten "
                                                 "where rit_id <= %1 order by rit_id")
                                      .arg(lastRide));
        f.report->SetDataSet(rides);
        f.report->SetReportTitle(QStringLiteral("Ritten"));
        TKRBand *title = f.band(rbTitle, 160);
        f.label(title, TitleText, 0, 0);
        f.label(title, TariffText, 0, 70);
        TKRBand *header = f.band(rbPageHeader, 60);
        f.label(header, QStringLiteral("Rit"), 0);
        f.label(header, QStringLiteral("Plaats"), 200);
        f.label(header, QStringLiteral("Prijs"), 900);
        TKRBand *detail = f.band(rbDetail, 45);
        // The field's default 60 mm width would reach past the place column at 20 mm, so the id is
        // cut to 15 mm.
        f.field(detail, rides, "rit_id", 0)->Size()->SetNative(TKRPrintableSize::iWidth, 150);
        f.field(detail, rides, "rit_ophaalplaats", 200);
        f.field(detail, rides, "rit_prijs_excl", 900)->Size()->SetNative(TKRPrintableSize::iWidth, 200);
        f.expression(f.band(rbPageFooter, 50), QStringLiteral("'Pagina ' + PAGENUMBER"), 0);
        TKRBand *summary = f.band(rbSummary, 60);
        f.label(summary, QStringLiteral("Totaal"), 0);
        // The sum gets the report as its master; it prints in the summary next to Totaal.
        f.expression(summary, QStringLiteral("SUM(Ritten.rit_prijs_excl)"), 900)->SetMaster(f.report);

        // KORVEL_KEEP_EXPORTS=1 keeps the files for a person to look at.
        if (qEnvironmentVariableIsSet("KORVEL_KEEP_EXPORTS")) {
            dir.setAutoRemove(false);
            std::printf("export folder: %s\n", qPrintable(dir.path()));
        }
        // Reads the same query the report prints, after the fixture has set the Dutch format
        // settings, so the expected display texts match what the report shows.
        for (rides->First(); !rides->Eof(); rides->Next())
            expected.append({rides->FieldByName(QStringLiteral("rit_id"))->DisplayText(),
                             rides->FieldByName(QStringLiteral("rit_ophaalplaats"))->DisplayText(),
                             rides->FieldByName(QStringLiteral("rit_prijs_excl"))->AsFloat()});
    }

    // Exports through the registered filter of extension into dir/name;
    // the path written.
    QString exportAs(const QString &extension, const QString &name)
    {
        // A missing filter or a failed export is recorded as a test failure, but the method still
        // returns, with an empty path, so the calling test goes on and fails on the file instead.
        const TKRExportFilterLibraryEntry *entry = TKRExportFilterLibrary::instance().FindByExtension(extension);
        EXPECT_TRUE(entry) << extension.toStdString();
        if (!entry)
            return {};
        const QString path = dir.filePath(name);
        // The filter is created with its target path; RunExport then writes to that path.
        std::unique_ptr<TKRExportFilter> filter = TKRExportFilterLibrary::create(*entry->FilterClass, path);
        EXPECT_TRUE(filter);
        if (!filter)
            return {};
        // The path is returned even when RunExport reported failure.
        EXPECT_TRUE(f.report->RunExport(filter.get()));
        return path;
    }

    EngineFixture f;
    TADOQuery *rides = nullptr;
    QList<Ride> expected;
    // The temporary folder and every export in it are removed with this object, unless
    // KORVEL_KEEP_EXPORTS turned auto-removal off.
    QTemporaryDir dir;
};

// The filter components as the main window sets them up.
struct MainWindowFormats
{
    // The export tests build this before ExportReport so that the filters are set up as the main
    // window sets them up; only HTML is set to UTF-8 here.
    MainWindowFormats()
    {
        text.SetTextEncoding(TKRTextEncoding::DefaultEncoding);
        pdf.SetTextEncoding(TKRTextEncoding::DefaultEncoding);
        xml.SetTextEncoding(TKRTextEncoding::DefaultEncoding);
        html.SetTextEncoding(TKRTextEncoding::UTF8Encoding);
    }
    TKRTextFilter text;
    TKRCSVFilter csv;
    TKRExcelFilter excel;
    TKRRTFFilter rtf;
    TKRWMFFilter wmf;
    TKRPDFFilter pdf;
    TKRHTMLFilter html;
    TKRXMLSFilter xml;
};

// Python decodes the file with codec and writes UTF-8, so the QString holds the text as that code
// page means it. "utf-8-sig" also accepts a leading byte order mark. A failing script is recorded,
// and whatever it printed is still returned.
QString readText(const QString &path, const char *codec = "cp1252")
{
    const ProgramResult r = runProgram(QStringLiteral("python3"),
                                       {QStringLiteral("-c"),
                                        QStringLiteral("import sys; sys.stdout.buffer.write(open(sys.argv[1], "
                                                       "encoding=sys.argv[2]).read().encode('utf-8'))"),
                                        path, QString::fromLatin1(codec)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out);
}

// Positions of the needles in haystack, in order; -1 for one not found after
// the previous.
void expectInOrder(const QString &haystack, const QStringList &needles)
{
    // Each search starts after the end of the previous match, so repeated needles need repeated
    // occurrences: in "a b a", needles {"a", "a"} are found at 0 and then at 4. The ASSERT returns
    // only from this helper, while the calling test goes on.
    qsizetype from = 0;
    for (const QString &needle : needles) {
        const qsizetype at = haystack.indexOf(needle, from);
        ASSERT_GE(at, 0) << "missing or out of order: " << needle.toStdString();
        from = at + needle.size();
    }
}

QStringList rideIds(const QList<Ride> &rides)
{
    QStringList ids;
    for (const Ride &r : rides)
        ids << r.id;
    return ids;
}

TEST(ExportRun, CsvRowsParseStrictlyWithEveryRideInOrder)
{
    MainWindowFormats formats;
    ExportReport r;
    const QString path = r.exportAs(QStringLiteral("CSV"), QStringLiteral("ritten.csv"));
    // strict=True makes Python's CSV reader fail on malformed quoting, so a bad row gives a
    // non-zero exit instead of an odd row.
    const ProgramResult parsed = runProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='cp1252'), strict=True))\n"
                        "print(json.dumps(rows))"),
         path});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(parsed.out).array();
    QStringList ids;
    bool titleSeen = false;
    for (const QJsonValue &row : rows) {
        const QJsonArray cells = row.toArray();
        QStringList texts;
        for (const QJsonValue &c : cells)
            texts << c.toString();
        titleSeen = titleSeen || texts.contains(TitleText);
        // A ride row: its id, its place in a later cell.
        for (const Ride &ride : r.expected)
            if (!texts.isEmpty() && texts.first() == ride.id && texts.contains(ride.place))
                ids << ride.id;
    }
    EXPECT_TRUE(titleSeen);
    EXPECT_EQ(ids, rideIds(r.expected));
}

TEST(ExportRun, PlainTextHoldsEveryPageWithItsRides)
{
    MainWindowFormats formats;
    ExportReport r;
    // The text export is read as cp1252 by readText's default.
    const QString text = readText(r.exportAs(QStringLiteral("TXT"), QStringLiteral("ritten.txt")));
    // The page header prints above the title on the first page.
    QStringList order{QStringLiteral("Rit"), TitleText};
    for (const Ride &ride : r.expected)
        order << ride.place;
    order << QStringLiteral("Totaal");
    expectInOrder(text, order);
    // Both page numbers appear, so the default 60 rides did spill onto a second page.
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina 2")));
    EXPECT_TRUE(text.contains(TariffText));
}

// Converts file with LibreOffice headless (a private profile each time).
ProgramResult officeConvert(const QString &file, const QString &format, const QString &outDir)
{
    // A fresh profile folder per run keeps this conversion from sharing a profile with another
    // office instance. The folder is removed on return, after runProgram has waited for the
    // process.
    QTemporaryDir profile;
    return runProgram(QStringLiteral("soffice"),
                      {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                       QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                       QStringLiteral("--outdir"), outDir, file});
}

TEST(ExportRun, SpreadsheetOpensInOfficeWithPricesAsNumbers)
{
    KORVEL_REQUIRE_PROGRAM("soffice", "libreoffice-calc-nogui");
    MainWindowFormats formats;
    ExportReport r(30);
    const QString xls = r.exportAs(QStringLiteral("XLS"), QStringLiteral("ritten.xls"));
    // The conversion writes ritten.csv next to the xls in the same folder, which the parse below
    // reads.
    const ProgramResult converted =
        officeConvert(xls, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), r.dir.path());
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    const ProgramResult parsed = runProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\nprint(json.dumps(list(csv.reader(open(sys.argv[1], newline='', "
                        "encoding='utf-8')))))"),
         r.dir.filePath(QStringLiteral("ritten.csv"))});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(parsed.out).array();
    int matched = 0;
    // For each expected ride only the first row whose first cell is its id is checked, then the
    // loop breaks, so matched counts rides and not rows.
    for (const Ride &ride : r.expected) {
        for (const QJsonValue &row : rows) {
            const QJsonArray cells = row.toArray();
            if (cells.isEmpty() || cells.first().toString() != ride.id)
                continue;
            // The price cell is a number the office reads back as the ride's price.
            bool found = false;
            for (const QJsonValue &c : cells) {
                bool ok = false;
                const double v = c.toString().toDouble(&ok);
                // The id cell itself is skipped, so a ride whose id equals its price (say ride 5
                // at 5.00) cannot pass on its own id. The 0.005 tolerance is half a cent.
                if (ok && c.toString() != ride.id && std::abs(v - ride.price) < 0.005)
                    found = true;
            }
            EXPECT_TRUE(found) << "price of ride " << ride.id.toStdString();
            ++matched;
            break;
        }
    }
    EXPECT_EQ(matched, r.expected.size());
}

TEST(ExportRun, RtfOpensInOfficeWithTheReportsTexts)
{
    KORVEL_REQUIRE_PROGRAM("soffice", "libreoffice-writer-nogui");
    MainWindowFormats formats;
    ExportReport r(30);
    const QString rtf = r.exportAs(QStringLiteral("RTF"), QStringLiteral("ritten.rtf"));
    // The office writes UTF-8 text to ritten.txt, so it is read with utf-8-sig instead of the
    // cp1252 default.
    const ProgramResult converted = officeConvert(rtf, QStringLiteral("txt:Text (encoded):UTF8"), r.dir.path());
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    const QString text = readText(r.dir.filePath(QStringLiteral("ritten.txt")), "utf-8-sig");
    QStringList order{TitleText};
    for (const Ride &ride : r.expected)
        order << ride.id;
    order << QStringLiteral("Totaal");
    expectInOrder(text, order);
}

TEST(ExportRun, MetafilesOfAHeadlessExportConvertWithoutErrors)
{
    KORVEL_REQUIRE_PROGRAM("wmf2svg", "libwmf-bin");
    MainWindowFormats formats;
    ExportReport r;
    // Nothing was generated before: the export makes the pages it saves.
    const QString target = r.exportAs(QStringLiteral("WMF"), QStringLiteral("ritten.wmf"));
    ASSERT_FALSE(target.isEmpty());
    // Guards against a missing printer; zero pages then fails the next assertion.
    const int pages = r.f.report->Printer() ? r.f.report->Printer()->PageCount() : 0;
    ASSERT_GE(pages, 2);
    for (int n = 1; n <= pages; ++n) {
        // The WMF filter writes one file per page, with the page number padded to three digits:
        // page 2 is ritten002.wmf.
        const QString wmf = r.dir.filePath(QStringLiteral("ritten%1.wmf").arg(n, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(QFile::exists(wmf)) << wmf.toStdString();
        const QString svg = wmf + QStringLiteral(".svg");
        const ProgramResult converted = runProgram(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), svg, wmf});
        EXPECT_EQ(converted.exitCode, 0) << converted.err.toStdString();
        QFile file(svg);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Each page's SVG must hold its own page number, which shows the files are in page order.
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Pagina %1").arg(n)));
    }
}

// pdftotext's view of a PDF, in layout order.
QString pdfText(const QString &path)
{
    const ProgramResult r =
        runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                 path, QStringLiteral("-")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out);
}

TEST(ExportRun, PdfPassesQpdfRendersAndReadsBackInOrder)
{
    KORVEL_REQUIRE_PROGRAM("qpdf", "qpdf");
    KORVEL_REQUIRE_PROGRAM("pdftotext", "poppler-utils");
    MainWindowFormats formats;
    ExportReport r;
    const QString pdf = r.exportAs(QStringLiteral("PDF"), QStringLiteral("ritten.pdf"));
    const ProgramResult check = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();

    const QString text = pdfText(pdf);
    // Accented letters, the euro sign, a backslash and parentheses survive
    // the main window's code page setting.
    EXPECT_TRUE(text.contains(TitleText)) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(TariffText)) << text.left(400).toStdString();
    // The order starts at the page header's "Rit", which prints above the title; the title and
    // tariff texts are only checked for being present.
    QStringList order{QStringLiteral("Rit")};
    for (const Ride &ride : r.expected)
        order << ride.place;
    order << QStringLiteral("Totaal");
    expectInOrder(text, order);
    expectInOrder(text, {QStringLiteral("Pagina 1"), QStringLiteral("Pagina 2")});

    const QString png = r.dir.filePath(QStringLiteral("ritten"));
    // Renders only page 1 at 60 dpi as PNG files named after the ritten prefix.
    const ProgramResult rendered = runProgram(
        QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                     pdf, png});
    EXPECT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
    const QImage page(png + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());
    // Something dark was drawn on the white sheet.
    int dark = 0;
    // Counts pixels darker than mid-grey. More than 200 means text or lines were drawn, not a
    // blank page.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200);
}

TEST(ExportRun, LandscapeReportGetsALandscapeMediaBox)
{
    MainWindowFormats formats;
    ExportReport r(5);
    // Orientation is changed after ExportReport set up portrait A4, right before the export.
    r.f.report->Page()->SetOrientation(TPrinterOrientation::poLandscape);
    QFile file(r.exportAs(QStringLiteral("PDF"), QStringLiteral("liggend.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so the regex can read the plain-text MediaBox among
    // binary streams.
    const QString pdf = QString::fromLatin1(file.readAll());
    const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]"));
    const QRegularExpressionMatch m = box.match(pdf);
    ASSERT_TRUE(m.hasMatch());
    // A4 is 595 by 842 points, so landscape puts the wide side first; the tolerance allows
    // rounding.
    EXPECT_NEAR(m.captured(1).toDouble(), 842, 1.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 595, 1.5);
}

TEST(ExportRun, HtmlIsUtf8WithEveryText)
{
    MainWindowFormats formats;
    ExportReport r(20);
    QFile file(r.exportAs(QStringLiteral("HTM"), QStringLiteral("ritten.htm")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("charset"), Qt::CaseInsensitive));
    // Blanks inside a text become non-breaking spaces.
    auto escaped = [](const QString &s) { return s.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")); };
    QStringList order{escaped(TitleText), escaped(TariffText)};
    for (const Ride &ride : r.expected)
        order << escaped(ride.place);
    order << QStringLiteral("Totaal");
    expectInOrder(html, order);
}

TEST(ExportRun, XmlIsWellFormedWithEveryTextAndBand)
{
    MainWindowFormats formats;
    ExportReport r(20);
    // KRX is the extension the XML filter is registered under.
    const QString xml = r.exportAs(QStringLiteral("KRX"), QStringLiteral("ritten.krx"));
    // Python's parser reads the declared encoding; the script lists every
    // text in document order and the number of elements that name a band.
    const ProgramResult parsed = runProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json, sys, xml.etree.ElementTree as ET\n"
                        "root = ET.parse(sys.argv[1]).getroot()\n"
                        "texts = [t for e in root.iter() for t in [e.text] + list(e.attrib.values()) if t]\n"
                        "bands = sum(1 for e in root.iter('Item') if e.get('Type') == 'Band')\n"
                        "print(json.dumps({'texts': texts, 'bands': bands}))"),
         xml});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(parsed.out).object();
    QStringList texts;
    for (const QJsonValue &t : result.value(QStringLiteral("texts")).toArray())
        texts << t.toString();
    // Joining the texts in document order lets expectInOrder check their order across elements.
    const QString all = texts.join(QLatin1Char('\n'));
    QStringList order{TitleText, TariffText};
    for (const Ride &ride : r.expected)
        order << ride.place;
    order << QStringLiteral("Totaal");
    expectInOrder(all, order);
    // Title, page header and footer, one detail per ride, summary.
    EXPECT_GE(result.value(QStringLiteral("bands")).toInt(), r.expected.size() + 4);
}

// --- what the report does around an export run ------------------------------------------------------

TEST(ExportRun, ThePagesShownBeforeAreThereAgainAfterwards)
{
    MainWindowFormats formats;
    ExportReport r(30);
    ASSERT_TRUE(r.f.report->GeneratePages());
    TKRPrinter *shown = r.f.report->Printer();
    const int pages = shown->PageCount();
    // The export runs after pages were generated for display. The checks below require that it
    // leaves the same printer object with the same page count, and the report available and no
    // longer exporting.
    r.exportAs(QStringLiteral("CSV"), QStringLiteral("ritten.csv"));
    EXPECT_EQ(r.f.report->Printer(), shown);
    EXPECT_EQ(shown->PageCount(), pages);
    EXPECT_TRUE(r.f.report->Available());
    EXPECT_FALSE(r.f.report->Exporting());
}

TEST(ExportRun, AFilterThatCannotWriteRaisesAndTheReportRecovers)
{
    MainWindowFormats formats;
    ExportReport r(5);
    ASSERT_TRUE(r.f.report->GeneratePages());
    TKRPrinter *shown = r.f.report->Printer();
    const TKRExportFilterLibraryEntry *entry = TKRExportFilterLibrary::instance().FindByExtension(QStringLiteral("PDF"));
    ASSERT_TRUE(entry);
    // The target folder does not exist, so the PDF filter cannot open its file.
    auto filter = TKRExportFilterLibrary::create(*entry->FilterClass, QStringLiteral("/geen/map/ritten.pdf"));
    // The exception is expected to pass out of RunExport, and the report must still end with its
    // shown printer, available, not exporting and in the final pass.
    EXPECT_ANY_THROW(r.f.report->RunExport(filter.get()));
    EXPECT_EQ(r.f.report->Printer(), shown);
    EXPECT_TRUE(r.f.report->Available());
    EXPECT_FALSE(r.f.report->Exporting());
    EXPECT_TRUE(r.f.report->FinalPass());
}

// Records the graphics and the host's answers an export run hands its filter.
class GraphicsFilter : public TKRExportFilter
{
public:
    // One graphic as handed to the filter. shape holds the shape type as a number string; brush is
    // an invalid QColor when the brush is clear; width and height are in pixels.
    struct Graphic
    {
        QString className;
        QString name;
        QString shape;
        QColor brush;
        int width = 0;
        int height = 0;
        QImage picture;
    };
    QList<Graphic> graphics;
    QList<QColor> textColours;
    QStringList texts;

    void AcceptGraphic(QObject *element, double, double) override
    {
        Graphic g;
        // Strips any namespace from the class name: "korvel::TKRShape" becomes "TKRShape".
        g.className = QString::fromLatin1(element->metaObject()->className()).section(QStringLiteral("::"), -1);
        g.name = element->objectName();
        const TKRDocumentGraphic read = readDocumentGraphic(element);
        if (read.kind == TKRDocumentGraphic::Shape) {
            g.shape = QString::number(read.shapeType);
            g.brush = read.brushClear ? QColor() : read.brushColour;
        }
        g.picture = read.picture;
        g.width = read.width;
        g.height = read.height;
        graphics << g;
    }
    // Besides the text, records the colour the export host reports at that moment. When no host is
    // found, textColours falls behind texts, and value() then yields an invalid colour, so the
    // colour checks fail instead of crashing.
    void TextOut(const QFont &, const QColor &, double, double, int, const QString &text) override
    {
        texts << text;
        if (TKRExportHost *host = exportHost(Owner))
            textColours << host->exportTextColour();
    }
};

TEST(ExportRun, ElementFramesBackgroundsAndTextColoursReachTheFilter)
{
    EngineFixture f;
    TKRBand *title = f.band(rbTitle, 200);
    TKRLabel *framed = f.label(title, QStringLiteral("Omlijnd"), 0, 0);
    // Only top and bottom are drawn, so the frame should reach the filter as exactly two
    // horizontal lines.
    framed->Frame()->SetDrawTop(true);
    framed->Frame()->SetDrawBottom(true);
    framed->Font()->SetColor(0x0000FF); // red
    TKRLabel *filled = f.label(title, QStringLiteral("Gevuld"), 0, 100);
    filled->SetColor(0x00FFFF); // yellow
    // Opaque with a fill colour, so its background should arrive as one filled rectangle.
    filled->SetTransparent(false);

    GraphicsFilter filter;
    ASSERT_TRUE(f.report->RunExport(&filter));
    int lines = 0, yellow = 0;
    // Converts 0.1 mm to pixels at 96 dpi: 254 native units, 25.4 mm, are 96 pixels.
    const double pixels = 96.0 / 254.0;
    for (const auto &g : filter.graphics) {
        // Frames and backgrounds must arrive as shapes; any other graphic class fails here with
        // its name.
        EXPECT_EQ(g.className, QStringLiteral("TKRShape")) << g.name.toStdString();
        lines += g.shape == QString::number(int(krsHorLine));
        if (g.shape == QString::number(int(krsRectangle)) && g.brush == QColor(Qt::yellow)) {
            ++yellow;
            // The background covers the label, not a default-sized spot.
            EXPECT_NEAR(g.width, filled->Size()->Native(TKRPrintableSize::iWidth) * pixels, 1.5);
            EXPECT_NEAR(g.height, filled->Size()->Native(TKRPrintableSize::iHeight) * pixels, 1.5);
        }
    }
    EXPECT_EQ(lines, 2);  // top and bottom of the framed label
    EXPECT_EQ(yellow, 1); // the filled label's background, as a rectangle
    ASSERT_EQ(filter.texts, QStringList({"Omlijnd", "Gevuld"}));
    EXPECT_EQ(filter.textColours.value(0), QColor(Qt::red));
    // The second label's font colour was never set, so the default black is expected.
    EXPECT_EQ(filter.textColours.value(1), QColor(Qt::black));
}

TEST(ExportRun, RichTextReachesTheFilterAsNumberedPictures)
{
    EngineFixture f;
    TKRBand *detail = f.band(rbTitle, 300);
    auto *rich = new TKRRichText(f.form(), detail);
    rich->setObjectName(QStringLiteral("Opmerking"));
    rich->Size()->SetNative(TKRPrintableSize::iWidth, 1000);
    rich->Size()->SetNative(TKRPrintableSize::iHeight, 200);
    rich->SetAutoStretch(true);
    QStringList paragraphs;
    // 120 paragraphs in an auto-stretching element on a 30 mm band are far more than one page can
    // hold, so the text has to be split.
    for (int i = 1; i <= 120; ++i)
        paragraphs << QStringLiteral("Regel %1 van de opmerking").arg(i);
    // Builds a minimal RTF document: header, the paragraphs separated by \par, closing brace.
    rich->SetLines({QStringLiteral("{\\rtf1\\ansi ") + paragraphs.join(QStringLiteral("\\par ")) + QLatin1Char('}')});
    rich->show();

    GraphicsFilter filter;
    ASSERT_TRUE(f.report->RunExport(&filter));
    QStringList names;
    for (const auto &g : filter.graphics)
        if (g.className == QStringLiteral("TKRImage")) {
            names << g.name;
            EXPECT_FALSE(g.picture.isNull());
        }
    // 120 lines do not fit on one page: one picture per printed part.
    ASSERT_GE(names.size(), 2);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], QStringLiteral("Opmerking_%1").arg(i + 1));
}

TEST(ExportRun, RichTextLineTallerThanThePageEndsTheRun)
{
    EngineFixture f;
    TKRBand *detail = f.band(rbTitle, 100);
    auto *rich = new TKRRichText(f.form(), detail);
    rich->setObjectName(QStringLiteral("Reus"));
    rich->Size()->SetNative(TKRPrintableSize::iWidth, 1000);
    rich->Size()->SetNative(TKRPrintableSize::iHeight, 100);
    rich->SetAutoStretch(true);
    // One line in a 1200-point font is taller than an A4 page.
    rich->SetLines({QStringLiteral("{\\rtf1\\ansi\\fs2400 Reus\\par Daarna}")});
    rich->show();

    const QList<PageTexts> pages = f.run();
    // The run ends; a few pages at most, not an endless stream.
    EXPECT_TRUE(f.report->Available());
    EXPECT_GE(pages.size(), 1);
    // The bounds only require that the run ends with at least one page, and with a few pages
    // rather than an unbounded number.
    EXPECT_LE(pages.size(), 4);
}

} // namespace
} // namespace korvel::test
