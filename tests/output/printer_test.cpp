/*
 * Google Test cases that drive TKRPrinter through its document run (BeginDocument, NewPage,
 * EndDocument, AbortDocument, ClearPages) and check the errors it raises, its tenths-to-device
 * conversions, paper dimensions, the notices it sends to a viewer or report, and the printing of
 * stored pages. The helpers in the anonymous namespace provide a QObject that logs message events,
 * a fake report whose fields each test sets, a factory for PDF QPrinters, a heading extractor and
 * a wrapper that turns a thrown EKRError into its message. Printed results are checked by reading
 * the generated PDFs back with pdfText, pdfPageCount or the external pdftotext tool.
 */
#include "pages_support.h"
#include "support/testsupport.h"

#include "output/krerror.h"
#include "output/messages.h"
#include "output/printer.h"
#include "output/stream.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Records the notices posted to it.
class NoticeLog : public QObject
{
public:
    // Each entry pairs the event's offset from QEvent::User with its wParam. params holds the
    // matching lParam at the same index.
    QList<QPair<int, qintptr>> notices;
    QList<void *> params;
    bool event(QEvent *e) override
    {
        // Only the five types QEvent::User to User+4 are logged and consumed. Any other event goes
        // to QObject::event, so normal handling is kept.
        if (e->type() >= QEvent::User && e->type() <= QEvent::User + 4) {
            auto *m = static_cast<TKRMessageEvent *>(e);
            notices.append({e->type() - QEvent::User, m->wParam});
            params.append(m->lParam);
            return true;
        }
        return QObject::event(e);
    }
    // Compares each stored offset with type - QEvent::User and returns the wParams of the matches
    // in the order they arrived. An empty list means no notice of that type was received.
    QList<qintptr> values(QEvent::Type type) const
    {
        QList<qintptr> out;
        for (const auto &n : notices)
            if (n.first == type - QEvent::User)
                out << n.second;
        return out;
    }
};

// Test double for the report. Each field sets what the printer sees through the matching override,
// and messageWindow returns window, so every notice sent to the report lands in window's log.
class FakeReport : public TKRPrinterReport
{
public:
    NoticeLog window;
    bool printAsMetafile = true;
    bool progress = false;
    bool exporting = false;
    QObject *messageWindow() override { return &window; }
    bool printMetaFile() const override { return printAsMetafile; }
    bool showProgress() const override { return progress; }
    bool isExporting() const override { return exporting; }
    // The A4 dimensions in the same tenths of a millimetre that the paper cases below use.
    QSizeF pageSize() const override { return QSizeF(2100, 2970); }
};

// High-resolution A4 PDF printer writing to path. The caller owns it and must keep it alive while
// a TKRPrinter uses it through setPrinterObject.
std::unique_ptr<QPrinter> pdfPrinter(const QString &path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

// The page headings in the order the PDF has them.
QStringList headings(const QString &pdf)
{
    QStringList found;
    const QString text = pdfText(pdf);
    // captured(0) is the whole match, so each entry reads like "Pagina 3", the same form as the
    // expected lists.
    QRegularExpression heading(QStringLiteral("Pagina (\\d+)"));
    for (auto it = heading.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

// Returns the EKRError's message, or "(nothing)" when the call returns normally. Any other
// exception type is not caught and fails the test.
std::string thrown(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EKRError &e) {
        return e.message().toStdString();
    }
    return "(nothing)";
}

} // namespace

// The state rules: NewPage needs a running document, and BeginDocument is refused both during a
// run and after it has finished. Only ClearPages brings the printer back to psIdle, and it drops
// the stored pages.
TEST(Printer, MisuseRaisesEngineErrors)
{
    TKRPrinter printer;
    EXPECT_EQ(thrown([&] { printer.NewPage(); }), "Illegal call to NewPage");
    printer.BeginDocument();
    EXPECT_EQ(thrown([&] { printer.BeginDocument(); }), "Printer niet klaar");
    printer.NewPage();
    printer.EndDocument();
    EXPECT_EQ(printer.state(), TKRPrinter::psFinished);
    EXPECT_EQ(thrown([&] { printer.NewPage(); }), "Illegal call to NewPage");
    EXPECT_EQ(thrown([&] { printer.BeginDocument(); }), "Printer niet klaar");
    printer.EndDocument(); // not generating: nothing happens
    // The ignored second EndDocument leaves the single stored page in place.
    EXPECT_EQ(printer.PageCount(), 1);
    printer.ClearPages();
    EXPECT_EQ(printer.state(), TKRPrinter::psIdle);
    EXPECT_FALSE(printer.PageByNumber(1));
    EXPECT_EQ(thrown([&] { printer.BeginDocument(); }), "(nothing)");
}

// Without a printer device the screen factor of 96 dpi applies: 96/254 pixels per tenth of a
// millimetre, rounded. For example, 1000 gives 377.95, which becomes 378; 10 gives 3.78, which
// becomes 4; 2970 gives 1122.5, which becomes 1123.
TEST(Printer, PageStoreConvertsWithScreenFactors)
{
    TKRPrinter printer;
    printer.BeginDocument();
    EXPECT_DOUBLE_EQ(double(printer.DotsPerUnitX()), 96.0 / 254);
    EXPECT_DOUBLE_EQ(double(printer.DotsPerUnitY()), 96.0 / 254);
    const struct { double tenths; int device; } cases[] = {
        {0, 0}, {10, 4}, {254, 96}, {1000, 378}, {2100, 794}, {2970, 1123}, {-254, -96},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(printer.DeviceX(c.tenths), c.device) << c.tenths;
        EXPECT_EQ(printer.DeviceY(c.tenths), c.device) << c.tenths;
        EXPECT_EQ(printer.DeviceWidth(c.tenths), c.device) << c.tenths;
        EXPECT_EQ(printer.DeviceHeight(c.tenths), c.device) << c.tenths;
    }
    printer.NewPage();
    ASSERT_TRUE(printer.PageCanvas());
    printer.EndDocument();
    // The stored page image is the A4 paper converted with the same factor: 2100 and 2970 become
    // 794 and 1123.
    EXPECT_EQ(printer.PageByNumber(1)->size(), QSize(794, 1123));
}

TEST(Printer, PaperDimensionsFollowSizeAndOrientation)
{
    // Orientation 1 swaps width and length. Custom takes the dimensions given to
    // setCustomPaperSize, and with custom dimensions set, Default gives them too.
    const struct { TKRPaperSize size; int orientation; int width, length; } cases[] = {
        {TKRPaperSize::A4, 0, 2100, 2970},
        {TKRPaperSize::A4, 1, 2970, 2100},
        {TKRPaperSize::Letter, 0, 2159, 2794},
        {TKRPaperSize::A2, 1, 5940, 4200},
        {TKRPaperSize::Custom, 0, 1000, 1500},
        {TKRPaperSize::Custom, 1, 1500, 1000},
        {TKRPaperSize::Default, 0, 1000, 1500},
    };
    for (const auto &c : cases) {
        TKRPrinter printer;
        // Called before setPaperSize so that Custom and Default have these dimensions to use.
        printer.setCustomPaperSize(1000, 1500);
        ASSERT_TRUE(printer.setPaperSize(c.size));
        ASSERT_TRUE(printer.setOrientation(c.orientation));
        EXPECT_EQ(printer.PaperWidth(), c.width) << paperSizeName(c.size).toStdString();
        EXPECT_EQ(printer.PaperLength(), c.length) << paperSizeName(c.size).toStdString();
    }
    // With the default paper and orientation 1, the stored page is the portrait screen page with
    // its sides swapped.
    TKRPrinter landscape;
    landscape.setOrientation(1);
    generatePages(landscape, 1);
    EXPECT_EQ(landscape.PageByNumber(1)->size(), QSize(1123, 794));
}

// The viewer receives one PageAvailable notice per stored page, carrying the page number, and a
// Progress notice carrying the value passed to SetProgress.
TEST(Printer, ViewerHearsOfPagesAndProgress)
{
    NoticeLog viewer;
    TKRPrinter printer;
    printer.setViewer(&viewer);
    printer.BeginDocument();
    for (int n = 1; n <= 3; ++n) {
        printer.NewPage();
        drawSamplePage(printer, n);
        // A page is stored only once the next NewPage or EndDocument closes it, so page 2, still
        // being drawn, is not yet readable.
        if (n == 2) {
            // Readable while the run goes on: page 1 is finished, page 2 is not.
            EXPECT_TRUE(printer.PageByNumber(1));
            EXPECT_FALSE(printer.PageByNumber(2));
        }
    }
    printer.SetProgress(40);
    printer.EndDocument(); // processes the pending notices itself
    EXPECT_EQ(viewer.values(KRMessage::PageAvailable), QList<qintptr>({1, 2, 3}));
    EXPECT_EQ(viewer.values(KRMessage::Progress), QList<qintptr>({40}));
    EXPECT_EQ(printer.availablePages(), 3);
    EXPECT_EQ(printer.progress(), 40);

    NoticeLog emptyViewer;
    TKRPrinter empty;
    empty.setViewer(&emptyViewer);
    empty.BeginDocument();
    empty.EndDocument();
    // A run with no pages still sends one PageAvailable notice, with page number 0.
    EXPECT_EQ(emptyViewer.values(KRMessage::PageAvailable), QList<qintptr>({0}));
}

// PreviewClosed fires only when the preview goes from showing to hidden. Hiding it during a run
// marks the run cancelled, and ClearPages still returns the printer to idle.
TEST(Printer, ClosingThePreviewCancelsTheRun)
{
    TKRPrinter printer;
    int closed = 0;
    printer.PreviewClosed = [&] { ++closed; };
    printer.setPreviewShowing(false);
    EXPECT_EQ(closed, 0); // it was not showing
    printer.setPreviewShowing(true);
    printer.BeginDocument();
    printer.NewPage();
    printer.setPreviewShowing(false);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(printer.cancelled());
    printer.ClearPages();
    EXPECT_EQ(printer.state(), TKRPrinter::psIdle);
}

// notifyReportClosed posts ProducerClosed to the report's message window and passes the printer
// itself as lParam.
TEST(Printer, ReportHearsThatItsProducerCloses)
{
    FakeReport report;
    TKRPrinter printer;
    printer.setReport(&report);
    printer.notifyReportClosed();
    ASSERT_EQ(report.window.values(KRMessage::ProducerClosed).size(), 1);
    EXPECT_EQ(report.window.params.first(), &printer);
}

// AbortDocument always ends in psFinished. The page that was open when the run stopped (page 3) is
// kept unless the report is exporting, and the saved file holds exactly the stored pages, 3 or 2.
TEST(Printer, AbortKeepsTheOpenPageUnlessExporting)
{
    QTemporaryDir dir;
    for (bool exporting : {false, true}) {
        FakeReport report;
        report.exporting = exporting;
        TKRPrinter printer;
        printer.setReport(&report);
        printer.BeginDocument();
        for (int n = 1; n <= 3; ++n) {
            printer.NewPage();
            drawSamplePage(printer, n);
        }
        printer.AbortDocument();
        EXPECT_EQ(printer.state(), TKRPrinter::psFinished);
        EXPECT_EQ(bool(printer.PageByNumber(3)), !exporting);
        // The saved file knows every stored page, not just the first.
        const QString path = dir.filePath(QStringLiteral("afgebroken.KRP"));
        ASSERT_TRUE(printer.SaveToFile(path));
        TKRPrinter loaded;
        ASSERT_TRUE(loaded.LoadFromFile(path));
        EXPECT_EQ(loaded.PageCount(), exporting ? 2 : 3);
    }
}

TEST(Printer, StoredPagesPrintInRangeOrder)
{
    QTemporaryDir dir;
    // A first or last page of 0 means no bound on that side, and a last page beyond the page count
    // is cut back to the final stored page.
    const struct { int first, last; QStringList expected; const char *what; } cases[] = {
        {2, 3, {"Pagina 2", "Pagina 3"}, "a range"},
        {0, 0, {"Pagina 1", "Pagina 2", "Pagina 3"}, "no range: everything"},
        {3, 0, {"Pagina 3"}, "from a page to the end"},
        {2, 9, {"Pagina 2", "Pagina 3"}, "a last page past the end prints no blank sheets"},
    };
    // The pages are generated once, and every case prints them to its own PDF file.
    TKRPrinter printer;
    generatePages(printer, 3);
    int index = 0;
    for (const auto &c : cases) {
        const QString pdf = dir.filePath(QStringLiteral("druk%1.pdf").arg(++index));
        const auto device = pdfPrinter(pdf);
        printer.setPrinterObject(device.get());
        printer.setFirstPage(c.first);
        printer.setLastPage(c.last);
        int afterPrint = 0;
        // Reassigned for each case so the counter shows one AfterPrint call per PrintStoredPages.
        printer.AfterPrint = [&] { ++afterPrint; };
        printer.PrintStoredPages();
        EXPECT_EQ(afterPrint, 1) << c.what;
        EXPECT_EQ(pdfPageCount(pdf), c.expected.size()) << c.what;
        EXPECT_EQ(headings(pdf), c.expected) << c.what;
    }
}

TEST(Printer, PrintedPageFillsTheSheetAtItsPlace)
{
    QTemporaryDir dir;
    TKRPrinter printer;
    generatePages(printer, 1);
    const QString pdf = dir.filePath(QStringLiteral("plaats.pdf"));
    const auto device = pdfPrinter(pdf);
    printer.setPrinterObject(device.get());
    printer.PrintStoredPages();
    // pdftotext -bbox gives word positions in points (1/72 inch).
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    expectStarted(process, QStringLiteral("pdftotext"));
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Captures the xMin and yMax of the box around the word "Pagina". yMax, the lower edge of the
    // box, stands in for the baseline within the tolerance below.
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">Pagina"))
              .match(html);
    ASSERT_TRUE(m.hasMatch()) << html.toStdString();
    // The heading starts 20 mm from the paper's left edge, its baseline 25 mm
    // from the top, whatever margins the printer has.
    EXPECT_NEAR(m.captured(1).toDouble(), 20 / 25.4 * 72, 2.0);
    EXPECT_NEAR(m.captured(2).toDouble(), 25 / 25.4 * 72, 3.0);
}

// When the report does not print as a metafile, PrintStoredPages asks it to generate again by
// sending PrintAgain, and it writes nothing itself.
TEST(Printer, ReportWithoutMetafilePrintingGeneratesAgain)
{
    QTemporaryDir dir;
    FakeReport report;
    report.printAsMetafile = false;
    TKRPrinter printer;
    printer.setReport(&report);
    generatePages(printer, 2);
    const QString pdf = dir.filePath(QStringLiteral("opnieuw.pdf"));
    const auto device = pdfPrinter(pdf);
    printer.setPrinterObject(device.get());
    printer.PrintStoredPages();
    // Runs the event loop so the PrintAgain notice reaches the window before it is counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(report.window.values(KRMessage::PrintAgain).size(), 1);
    EXPECT_FALSE(QFile::exists(pdf));

    // Pages loaded from a file cannot be generated again: they are printed.
    const QString krp = dir.filePath(QStringLiteral("opnieuw.KRP"));
    ASSERT_TRUE(printer.SaveToFile(krp));
    ASSERT_TRUE(printer.LoadFromFile(krp));
    printer.PrintStoredPages();
    EXPECT_EQ(pdfPageCount(pdf), 2);
}

// A Cancel during the run does not carry over: printing the stored pages afterwards still writes
// all three.
TEST(Printer, AnEarlierCancelDoesNotStopPrinting)
{
    QTemporaryDir dir;
    TKRPrinter printer;
    printer.BeginDocument();
    for (int n = 1; n <= 3; ++n) {
        printer.NewPage();
        drawSamplePage(printer, n);
    }
    printer.Cancel(); // the preview's cancel button during the run
    printer.EndDocument();
    const QString pdf = dir.filePath(QStringLiteral("na-annuleren.pdf"));
    const auto device = pdfPrinter(pdf);
    printer.setPrinterObject(device.get());
    printer.PrintStoredPages();
    EXPECT_EQ(pdfPageCount(pdf), 3);
}

// When the report asks for progress, PrintStoredPages builds a window through the static factory,
// sends it Progress notices as viewer and frees it afterwards. With 4 pages the first three values
// are 100 * n / 4: 25, 50 and 75.
TEST(Printer, PrintingShowsProgressWhenTheReportAsks)
{
    QTemporaryDir dir;
    FakeReport report;
    report.progress = true;
    TKRPrinter printer;
    printer.setReport(&report);
    generatePages(printer, 4);
    QString caption;
    // QPointer turns null when the widget is deleted, which lets the test check that the window
    // was freed.
    QPointer<QWidget> window;
    QList<qintptr> progress;
    TKRPrinter::setProgressWindowFactory([&](TKRPrinter &, const QString &title) {
        caption = title;
        auto *w = new QWidget;
        window = w;
        // Collect the notices the window receives as the viewer.
        struct Spy : QObject {
            QList<qintptr> *out;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == KRMessage::Progress)
                    out->append(static_cast<TKRMessageEvent *>(e)->wParam);
                return false;
            }
        };
        auto *spy = new Spy;
        spy->out = &progress;
        spy->setParent(w);
        w->installEventFilter(spy);
        return w;
    });
    const QString pdf = dir.filePath(QStringLiteral("voortgang.pdf"));
    const auto device = pdfPrinter(pdf);
    printer.setPrinterObject(device.get());
    printer.PrintStoredPages();
    // Resets the static factory so later tests do not call a lambda that captures this test's
    // locals.
    TKRPrinter::setProgressWindowFactory(nullptr);
    EXPECT_EQ(caption, QStringLiteral("Aan het printen"));
    EXPECT_TRUE(window.isNull()) << "the progress window is freed afterwards";
    EXPECT_EQ(progress.mid(0, 3), QList<qintptr>({25, 50, 75}));
    EXPECT_EQ(pdfPageCount(pdf), 4);
}

// With the pdPrinter destination, pages in the range are drawn straight onto the printer device
// during the run, and the other pages go to a different canvas. All five pages are still stored,
// AfterPrint fires once at EndDocument, and the title becomes the print job's document name.
TEST(Printer, PrinterDestinationPrintsOnlyTheRange)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("direct.pdf"));
    const auto device = pdfPrinter(pdf);
    TKRPrinter printer;
    printer.setDestination(TKRPrinter::pdPrinter);
    printer.setPrinterObject(device.get());
    printer.setTitle(QStringLiteral("Ritoverzicht"));
    printer.setFirstPage(3);
    printer.setLastPage(4);
    int afterPrint = 0;
    printer.AfterPrint = [&] { ++afterPrint; };
    printer.BeginDocument();
    // Printer factors come from the device's logical dpi divided by 254.
    EXPECT_DOUBLE_EQ(double(printer.DotsPerUnitX()), device->logicalDpiX() / 254.0);
    for (int n = 1; n <= 5; ++n) {
        printer.NewPage();
        const bool printed = n == 3 || n == 4;
        EXPECT_EQ(printer.PageCanvas()->device() == device.get(), printed) << "page " << n;
        drawSamplePage(printer, n);
    }
    printer.EndDocument();
    EXPECT_EQ(afterPrint, 1);
    EXPECT_EQ(printer.PageCount(), 5);
    EXPECT_EQ(pdfPageCount(pdf), 2);
    EXPECT_EQ(headings(pdf), QStringList({"Pagina 3", "Pagina 4"}));
    EXPECT_EQ(device->docName(), QStringLiteral("Ritoverzicht"));
}

// A PDF printer with no output file counts as no printer installed: PrintStoredPages prints
// nothing and AfterPrint never fires.
TEST(Printer, PrintingWithoutAPrinterDoesNothing)
{
    TKRPrinter printer;
    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat); // no file: nothing to print to
    printer.setPrinterObject(&nowhere);
    generatePages(printer, 2);
    int afterPrint = 0;
    printer.AfterPrint = [&] { ++afterPrint; };
    printer.PrintStoredPages();
    EXPECT_EQ(afterPrint, 0);
    EXPECT_FALSE(printer.printerInstalled());
}

// At 254 dpi one device pixel equals one tenth of a millimetre, so exact halves show the rounding:
// 0.5 becomes 0, 1.5 becomes 2, 2.5 becomes 2 and -2.5 becomes -2.
TEST(Printer, PrinterFactorsRoundHalvesToEven)
{
    QTemporaryDir dir;
    const auto device = pdfPrinter(dir.filePath(QStringLiteral("even.pdf")));
    device->setResolution(254); // one device pixel per 0.1 mm: halves are exact
    TKRPrinter printer;
    printer.setDestination(TKRPrinter::pdPrinter);
    printer.setPrinterObject(device.get());
    printer.BeginDocument();
    ASSERT_DOUBLE_EQ(double(printer.DotsPerUnitX()), 1.0);
    const struct { double size; int device; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(printer.DeviceWidth(c.size), c.device) << c.size;
        EXPECT_EQ(printer.DeviceHeight(c.size), c.device) << c.size;
    }
    // Positions are taken from the printable area's corner.
    EXPECT_EQ(printer.DeviceX(printer.leftWaste() + 2.5), 2);
    EXPECT_EQ(printer.DeviceY(printer.topWaste() + 3.5), 4);
    // Ends the run without any page having been opened.
    printer.AbortDocument();
}

// At 12 dpi the factor would be 12/254, about 0.047. A factor that small is replaced by 0.37795,
// close to the screen factor 96/254.
TEST(Printer, TinyPrinterFactorsAreReplaced)
{
    QTemporaryDir dir;
    const auto device = pdfPrinter(dir.filePath(QStringLiteral("grof.pdf")));
    device->setResolution(12); // below 0.1 pixel per 0.1 mm
    TKRPrinter printer;
    printer.setDestination(TKRPrinter::pdPrinter);
    printer.setPrinterObject(device.get());
    printer.BeginDocument();
    EXPECT_DOUBLE_EQ(double(printer.DotsPerUnitX()), 0.37795);
    EXPECT_DOUBLE_EQ(double(printer.DotsPerUnitY()), 0.37795);
    printer.NewPage();
    // Once a printed page is opened, the vertical factor changes to 1.0 while the horizontal one
    // stays unchanged.
    EXPECT_DOUBLE_EQ(double(printer.DotsPerUnitY()), 1.0) << "a printed page's vertical factor";
    printer.EndDocument();
}
