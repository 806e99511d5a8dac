/*
 * Tests the standard preview's save and load paths. SaveAs(path, index) picks the export format
 * from the typed extension first, then from the 1-based save-dialog index, and 0 means the first
 * format. The file tests the save dialog's filter text, PNG pages written as one file per page,
 * and loading page files that replace the pages shown. Errors are caught by a PromptScope, which
 * records each message the window would show. Static hooks stand in for the save, open and dialog
 * windows, and each test puts them back to nullptr. RecordingFilter is added to the shared export
 * filter library and logs into static lists, which tests clear before each check.
 */
#include "preview_support.h"

#include "output/exportfilter.h"
#include "output/export/filtercomponents.h"
#include "output/export/htmlfilter.h"
#include "output/export/pdffilter.h"
#include "output/export/xmlfilter.h"
#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "preview/preview.h"
#include "preview/standardpreview.h"
#include "report/page.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace korvel::test {

// Records what an export run hands it.
class RecordingFilter : public TKRExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit RecordingFilter(const QString &fileName = QString()) : TKRExportFilter(fileName) {}
    QString GetExtension() const override { return QStringLiteral("TST"); }
    QString GetFilterName() const override { return QStringLiteral("Testuitvoer"); }
    // The base Start runs first, then FileName is logged, so `started` gets one entry per export
    // run holding the full path the preview chose, extension included.
    void Start(int w, int h, const QFont &font) override
    {
        TKRExportFilter::Start(w, h, font);
        started.append(FileName);
    }
    // Font, colour and position are dropped, so `texts` shows only which strings reached the
    // filter and in what order.
    void TextOut(const QFont &, const QColor &, double, double, int, const QString &text) override { texts.append(text); }
    // The lists are static so that a test can read them without a handle on the instance the
    // export used; they also outlive each test, which is why tests clear them first.
    static inline QStringList started;
    static inline QStringList texts;
};

} // namespace korvel::test

using namespace korvel;
using namespace korvel::test;

namespace {

// Generates the demo pages before building the window, so the window opens on finished pages; the
// destructor deletes the window before the `demo` member, and so before the report it shows.
struct ReportWindow
{
    explicit ReportWindow(int rides = 60) : demo(rides)
    {
        EXPECT_TRUE(demo.report->GeneratePages());
        window = new TKRStandardPreview(demo.report->Printer());
        window->show();
        settle();
    }
    ~ReportWindow() { delete window; }
    DemoReport demo;
    TKRStandardPreview *window = nullptr;
};

// Pages are numbered from 1, and each page is rendered at 96 dpi; a printer with no pages gives an
// empty list.
QList<QImage> images(TKRPrinter &printer)
{
    QList<QImage> list;
    for (int n = 1; n <= printer.PageCount(); ++n)
        list.append(printer.renderPage(n, 96));
    return list;
}

// The save dialog's number (from 1) of the format with that extension.
int formatIndex(const TKRStandardPreview &window, const QString &extension)
{
    // Returns the position plus one, so that 1 is the dialog's first entry; with formats KRP, PDF,
    // TST, the extension "PDF" gives 2, and an absent extension gives -1.
    const QList<SaveFormat> formats = window.SaveFormats();
    for (int i = 0; i < formats.size(); ++i)
        if (formats[i].extension == extension)
            return i + 1;
    return -1;
}

// The formats of a save dialog filter text, "name (patterns)|patterns|...".
QStringList dialogEntries(const QString &filter)
{
    // Names sit at the even indexes: "A (*.a)|*.a|B (*.b)|*.b" splits into four parts, and indexes
    // 0 and 2 give "A (*.a)" and "B (*.b)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        names << parts.at(i);
    return names;
}

QString pdfText(const QString &file)
{
    QProcess process;
    // The "-" argument makes pdftotext print the text to standard output instead of a file; if the
    // program cannot start, the result is an empty string.
    process.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    if (!expectStarted(process, QStringLiteral("pdftotext")))
        return QString();
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

void registerFilters()
{
    TKRExportFilterLibrary::instance().AddFilter<TKRPDFDocumentFilter>();
    TKRExportFilterLibrary::instance().AddFilter<RecordingFilter>();
}

} // namespace

// Saves to KRP and loads the file into a second viewer whose producer held only one page. A
// matching page count then shows that the file replaced the old page rather than adding to it.
TEST(SaveLoad, KrpSavedThenLoadedShowsTheSamePages)
{
    QTemporaryDir dir;
    ReportWindow w;
    TKRPrinter &printer = *w.demo.report->Printer();
    ASSERT_GE(printer.PageCount(), 2);
    const QList<QImage> before = images(printer);
    const QString file = dir.filePath(QStringLiteral("ritten.krp"));
    w.window->SaveAs(file, 1);
    ASSERT_TRUE(QFileInfo::exists(file));

    auto other = finishedPages(1);
    auto *viewer = new TKRStandardPreview(other.get());
    viewer->LoadFrom(file);
    ASSERT_EQ(other->PageCount(), before.size());
    EXPECT_EQ(images(*other), before);
    // Status field 2 holds the bare file name without its folder, and field 1 holds the page
    // position.
    EXPECT_EQ(viewer->StatusText(2), QStringLiteral("ritten.krp"));
    EXPECT_EQ(viewer->StatusText(1), QStringLiteral("Pagina 1 van %1").arg(before.size()));
    EXPECT_EQ(viewer->Thumbnails()->rowCount(), before.size());
    EXPECT_TRUE(viewer->Preview()->Image()->hasPage());
    EXPECT_TRUE(viewer->Button(QStringLiteral("Print"))->isEnabled());
    // After a load, the Save button is both disabled and hidden, while Print stays usable.
    EXPECT_FALSE(viewer->Button(QStringLiteral("Save"))->isEnabled());
    EXPECT_TRUE(viewer->Button(QStringLiteral("Save"))->isHidden());
    EXPECT_TRUE(PreviewState().standAlonePages);
    delete viewer;
}

TEST(SaveLoad, ExtensionComesFromTheNameOrTheChosenFilter)
{
    registerFilters();
    QTemporaryDir dir;
    ReportWindow w(20);
    const int pdf = formatIndex(*w.window, QStringLiteral("PDF"));
    const int krp = formatIndex(*w.window, QStringLiteral("KRP"));
    const int tst = formatIndex(*w.window, QStringLiteral("TST"));
    // KRP is first because it is the report's default save type, which the
    // DefaultSaveTypeDecidesTheFirstFilter test changes.
    ASSERT_EQ(krp, 1); // the report's default type
    ASSERT_GE(pdf, 2);
    ASSERT_GE(tst, 2);
    struct Case { QString name; int filter; QString written; bool pdfFile; };
    const Case cases[] = {
        {QStringLiteral("a"), pdf, QStringLiteral("a.pdf"), true},
        {QStringLiteral("b.krp"), pdf, QStringLiteral("b.krp"), false}, // the name wins over the filter
        {QStringLiteral("B.KRP"), pdf, QStringLiteral("B.KRP"), false}, // and keeps its case
        {QStringLiteral("c"), krp, QStringLiteral("c.krp"), false},
        {QStringLiteral("e.pdf"), krp, QStringLiteral("e.pdf"), true},
        {QStringLiteral("f"), tst, QStringLiteral("f.tst"), false},
        // A dot that is no format's extension is part of the name.
        {QStringLiteral("ritten.2026"), pdf, QStringLiteral("ritten.2026.pdf"), true},
        {QStringLiteral("g"), 0, QStringLiteral("g.krp"), false},       // no format chosen: the first
        {QStringLiteral("h."), pdf, QStringLiteral("h.pdf"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Cleared on every round, so the TST case sees only the start of its own export.
        RecordingFilter::started.clear();
        w.window->SaveAs(dir.filePath(c.name), c.filter);
        const QString written = dir.filePath(c.written);
        // RecordingFilter writes no file, so for its case the check is the path handed to Start,
        // for example dir/f.tst for the typed name "f".
        if (c.written.endsWith(QLatin1String("tst"))) {
            EXPECT_EQ(RecordingFilter::started, QStringList{written});
            continue;
        }
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(5);
        // Every other case opens the written file and compares its first five bytes with "%PDF-",
        // so a KRP file must not start with the PDF header.
        EXPECT_EQ(head == "%PDF-", c.pdfFile) << head.toStdString();
    }
    // The page producer on screen survived the exports.
    EXPECT_EQ(w.window->Printer(), w.demo.report->Printer());
    EXPECT_TRUE(w.window->Preview()->Image()->hasPage());
}

TEST(SaveLoad, DefaultSaveTypeDecidesTheFirstFilter)
{
    registerFilters();
    QTemporaryDir dir;
    ReportWindow w(10);
    w.demo.report->SetPreviewDefaultSaveType(stPDF);
    // The default extension comes back in upper case with its dot.
    EXPECT_EQ(w.window->DefaultSaveExtension(), QStringLiteral(".PDF"));
    // Index 1 now means PDF, so the name "rapport" gets ".pdf" in lower case.
    w.window->SaveAs(dir.filePath(QStringLiteral("rapport")), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("rapport.pdf"))));

    // ".HTML" keeps three letters after its dot.
    w.demo.report->SetPreviewDefaultSaveType(stHTML);
    PromptScope scope;
    w.window->SaveAs(dir.filePath(QStringLiteral("pagina")), 1);
    // The prompt is checked only when no HTM filter is registered in the library; the absence of
    // pagina.htm is checked either way.
    if (!TKRExportFilterLibrary::instance().FindByExtension(QStringLiteral("HTM"))) {
        ASSERT_EQ(scope.prompt.shown.size(), 1);
        EXPECT_TRUE(scope.prompt.shown.first().text.contains(QLatin1String("HTM.")));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pagina.htm"))));
}

TEST(SaveLoad, ExportedReportReachesTheFilter)
{
    registerFilters();
    QTemporaryDir dir;
    ReportWindow w(5);
    RecordingFilter::texts.clear();
    w.window->SaveAs(dir.filePath(QStringLiteral("uit.tst")), 1);
    EXPECT_TRUE(RecordingFilter::texts.contains(QStringLiteral("Rittenoverzicht Korvel Taxi")));
}

TEST(SaveLoad, SaveDialogOffersEachFormatOnce)
{
    registerFilters();
    ReportWindow w(5);
    QString title, filter, name;
    // The hook receives the parent, title, filter and start name, plus a pointer to the chosen
    // format index; here it returns an empty name, as a cancelled dialog would.
    TKRStandardPreview::setSaveDialog([&](QWidget *, const QString &t, const QString &f, const QString &n, int *) {
        title = t;
        filter = f;
        name = n;
        return QString();
    });
    w.window->SaveClick();
    EXPECT_EQ(title, QStringLiteral("Rapport bewaren"));
    EXPECT_EQ(name, QString());
    QStringList entries = dialogEntries(filter);
    ASSERT_GE(entries.size(), 4);
    EXPECT_EQ(entries.first(), QStringLiteral("Rapportbestand (*.krp *.KRP)"));
    // QStringList::filter keeps the entries that contain the text, so a size of 1 means no second
    // entry mentions *.krp.
    EXPECT_EQ(entries.filter(QStringLiteral("*.krp")).size(), 1);
    EXPECT_EQ(entries.filter(QStringLiteral("PDF document (*.pdf *.PDF)")).size(), 1);
    EXPECT_TRUE(entries.contains(QStringLiteral("Testuitvoer (*.tst *.TST)")));
    EXPECT_TRUE(entries.contains(QStringLiteral("PNG-afbeelding per pagina (*.png *.PNG)")));
    // There is exactly one dialog entry per element of SaveFormats, so no format is listed twice.
    EXPECT_EQ(entries.size(), w.window->SaveFormats().size());

    // With PDF as the report's default it comes first, and only there.
    w.demo.report->SetPreviewDefaultSaveType(stPDF);
    w.window->SaveClick();
    // The hook is static, so it is reset before the checks, which keeps it from reaching later
    // tests even if an assertion stops this one.
    TKRStandardPreview::setSaveDialog(nullptr);
    entries = dialogEntries(filter);
    EXPECT_EQ(entries.first(), QStringLiteral("PDF document (*.pdf *.PDF)"));
    EXPECT_EQ(entries.filter(QStringLiteral("*.pdf")).size(), 1);
    EXPECT_EQ(entries.filter(QStringLiteral("*.krp")).size(), 1);
}

TEST(SaveLoad, NameTypedWithoutExtensionGetsTheChosenFormatsOwn)
{
    KORVEL_REQUIRE_PROGRAM("pdftotext", "poppler-utils");
    registerFilters();
    QTemporaryDir dir;
    ReportWindow w(5);
    const QString typed = dir.filePath(QStringLiteral("chauffeurs"));
    // The hook picks PDF through the index pointer and returns a name without an extension, like a
    // user who typed only "chauffeurs".
    TKRStandardPreview::setSaveDialog([&](QWidget *, const QString &, const QString &, const QString &, int *index) {
        *index = formatIndex(*w.window, QStringLiteral("PDF"));
        return typed;
    });
    w.window->SaveClick();
    TKRStandardPreview::setSaveDialog(nullptr);
    // Only chauffeurs.pdf must exist, not a bare "chauffeurs" file next to it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chauffeurs.pdf")});
    EXPECT_TRUE(pdfText(dir.filePath(QStringLiteral("chauffeurs.pdf"))).contains(QLatin1String("Rittenoverzicht Korvel Taxi")));
}

// Each page N is written as base-NNN.png, with N padded to three digits, so page 7 of "ritten" is
// ritten-007.png. In the "week.png" case, format 1 is the page file, yet PNG pages are still
// written, and the typed ".png" is dropped from the base name.
TEST(SaveLoad, PngPagesOnePicturePerPage)
{
    QTemporaryDir dir;
    ReportWindow w(60);
    TKRPrinter &printer = *w.demo.report->Printer();
    ASSERT_GE(printer.PageCount(), 2);
    const int png = formatIndex(*w.window, QStringLiteral("PNG"));
    ASSERT_GE(png, 2);
    struct Case { QString typed; int format; QString base; };
    const Case cases[] = {
        {QStringLiteral("ritten"), png, QStringLiteral("ritten")},
        {QStringLiteral("week.png"), 1, QStringLiteral("week")}, // the typed extension decides
        {QStringLiteral("maand.PNG"), png, QStringLiteral("maand")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        PromptScope scope;
        w.window->SaveAs(dir.filePath(c.typed), c.format);
        EXPECT_TRUE(scope.prompt.shown.isEmpty());
        for (int n = 1; n <= printer.PageCount(); ++n) {
            const QString file = dir.filePath(QStringLiteral("%1-%2.png").arg(c.base).arg(n, 3, 10, QLatin1Char('0')));
            QImage picture;
            ASSERT_TRUE(picture.load(file, "PNG")) << file.toStdString();
            // Both images are converted to RGB32 so that only pixels are compared, not the stored
            // format or alpha.
            EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32),
                      printer.renderPage(n, PngPageDotsPerInch).convertToFormat(QImage::Format_RGB32))
                << n;
            EXPECT_TRUE(QFileInfo(file).permissions() & QFile::ReadOther);
        }
        // No file may exist past the last page, so a run of N pages writes exactly N files.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(
            QStringLiteral("%1-%2.png").arg(c.base).arg(printer.PageCount() + 1, 3, 10, QLatin1Char('0')))));
    }
    // A4 at 150 dots per inch.
    const QSize size = QImage(dir.filePath(QStringLiteral("ritten-001.png"))).size();
    // 210 mm / 25.4 × 150 ≈ 1240.2 and 297 mm / 25.4 × 150 ≈ 1754.1, hence the tolerance of 1.
    EXPECT_NEAR(size.width(), 1240, 1);
    EXPECT_NEAR(size.height(), 1754, 1);
}

TEST(SaveLoad, PngPagesThatCannotBeWrittenAreReported)
{
    QTemporaryDir dir;
    ReportWindow w(10);
    const int png = formatIndex(*w.window, QStringLiteral("PNG"));
    PromptScope scope;
    // The folder geen/map does not exist, so the first page file cannot be created.
    w.window->SaveAs(dir.filePath(QStringLiteral("geen/map/ritten")), png);
    ASSERT_EQ(scope.prompt.shown.size(), 1);
    EXPECT_TRUE(scope.prompt.shown.first().text.startsWith(QStringLiteral("De afbeelding \"")));
    EXPECT_TRUE(scope.prompt.shown.first().text.contains(QLatin1String("ritten-001.png")));
    EXPECT_EQ(scope.prompt.shown.first().icon, UserPrompt::Icon::Error);
    // The save creates nothing, not even the missing folders.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(SaveLoad, SaveDialogOffersEveryFormatTheMainWindowRegisters)
{
    // The main window's components, each registering its format.
    TKRTextFilter text;
    TKRCSVFilter csv;
    TKRExcelFilter excel;
    TKRRTFFilter rtf;
    TKRWMFFilter wmf;
    TKRPDFFilter pdf;
    TKRHTMLFilter html;
    TKRXMLSFilter xml;
    ReportWindow w(5);
    QString filter;
    TKRStandardPreview::setSaveDialog([&](QWidget *, const QString &, const QString &f, const QString &, int *) {
        filter = f;
        return QString();
    });
    w.window->SaveClick();
    TKRStandardPreview::setSaveDialog(nullptr);
    const QStringList entries = dialogEntries(filter);
    // The pattern "(*.ext " with its trailing space matches only the entry for that exact
    // extension, for example "(*.pdf *.PDF)", and never a longer extension such as "(*.htm"
    // against "html".
    for (const char *extension : {"txt", "csv", "xls", "rtf", "wmf", "pdf", "htm", "krx", "krp", "png"})
        EXPECT_EQ(entries.filter(QStringLiteral("(*.") + QLatin1String(extension) + QLatin1Char(' ')).size(), 1)
            << extension;
}

TEST(SaveLoad, ExportLeavesTheWindowItsPagesAndReportsAFileItCannotWrite)
{
    registerFilters();
    ReportWindow w(60);
    TKRPrinter *shown = w.demo.report->Printer();
    const int pages = shown->PageCount();
    PromptScope scope;
    // An absolute path under a folder that does not exist makes the PDF export fail to open its
    // file.
    w.window->SaveAs(QStringLiteral("/geen/map/uit.pdf"), 1);
    ASSERT_EQ(scope.prompt.shown.size(), 1);
    EXPECT_TRUE(scope.prompt.shown.first().text.contains(QLatin1String("uit.pdf")));
    EXPECT_EQ(w.demo.report->Printer(), shown);
    EXPECT_EQ(w.window->Printer(), shown);
    EXPECT_EQ(shown->PageCount(), pages);
    // The report is still Available after the failure, and all three checks above show that the
    // same producer remains shown.
    EXPECT_TRUE(w.demo.report->Available());
}

TEST(SaveLoad, LoadingAnotherPageFileClearsTheSearchResults)
{
    QTemporaryDir dir;
    // Every page of the file to be loaded carries "Rit naar Delft", so after the load a search for
    // "delft" finds both of its pages.
    auto other = finishedPages(2, false, [](int) { return QStringList{QStringLiteral("Rit naar Delft")}; });
    const QString file = dir.filePath(QStringLiteral("delft.krp"));
    ASSERT_TRUE(other->SaveToFile(file));

    auto printer = finishedPages(3, false, [](int n) {
        return n == 3 ? QStringList{QStringLiteral("Rit naar Breda")} : QStringList{};
    });
    auto *window = new TKRStandardPreview(printer.get());
    window->show();
    // Only page 3 carries Breda; going to page 3 puts an outline on screen, so the load below has
    // something to clear.
    window->FindText(QStringLiteral("breda"), false);
    window->GoToPage(3);
    ASSERT_EQ(window->SearchResults()->count(), 1);
    ASSERT_FALSE(window->Preview()->Image()->highlights().isEmpty());

    window->LoadFrom(file);
    // Loading empties the result list but keeps it enabled, and the searched text is forgotten.
    EXPECT_EQ(window->SearchResults()->count(), 0);
    EXPECT_TRUE(window->SearchResults()->isEnabled());
    EXPECT_EQ(window->SearchedText(), QString());
    EXPECT_TRUE(window->Preview()->Image()->highlights().isEmpty());
    // Going to page 3's number on the new pages outlines nothing either.
    window->GoToPage(2);
    EXPECT_TRUE(window->Preview()->Image()->highlights().isEmpty());

    // A damaged file leaves no results of the pages it replaced either.
    window->FindText(QStringLiteral("delft"), false);
    ASSERT_EQ(window->SearchResults()->count(), 2);
    PromptScope scope;
    // 300 bytes of 'x' cannot be read as a page file. Even so, the earlier results must go, and
    // the scope takes the error prompt.
    window->LoadFrom(writeFile(dir, QStringLiteral("kapot.krp"), QByteArray(300, 'x')));
    EXPECT_EQ(window->SearchResults()->count(), 0);
    delete window;
}

TEST(SaveLoad, MissingFileIsReported)
{
    QTemporaryDir dir;
    auto printer = finishedPages(2);
    auto *window = new TKRStandardPreview(printer.get());
    PromptScope scope;
    window->LoadFrom(dir.filePath(QStringLiteral("weg.krp")));
    ASSERT_EQ(scope.prompt.shown.size(), 1);
    EXPECT_EQ(scope.prompt.shown.first().text, QStringLiteral("Bestand bestaat niet"));
    // The checks show that a missing file changes no page, and the prompt text is exact.
    EXPECT_EQ(printer->PageCount(), 2); // what was shown stays
    delete window;
}

TEST(SaveLoad, DamagedFileIsReportedNotShown)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("kapot.krp"), QByteArray(300, 'x'));
    auto printer = finishedPages(2);
    auto *window = new TKRStandardPreview(printer.get());
    PromptScope scope;
    window->LoadFrom(file);
    ASSERT_EQ(scope.prompt.shown.size(), 1);
    EXPECT_FALSE(scope.prompt.shown.first().text.isEmpty());
    // A damaged file must not get the "missing file" message.
    EXPECT_NE(scope.prompt.shown.first().text, QStringLiteral("Bestand bestaat niet"));
    delete window;
}

TEST(SaveLoad, LoadingALandscapeFileTurnsTheReportPage)
{
    QTemporaryDir dir;
    auto landscape = finishedPages(2, true);
    const QString file = dir.filePath(QStringLiteral("liggend.krp"));
    ASSERT_TRUE(landscape->SaveToFile(file));

    ReportWindow w(10);
    ASSERT_EQ(w.demo.report->Page()->Orientation(), poPortrait);
    w.window->LoadFrom(file);
    EXPECT_EQ(w.demo.report->Page()->Orientation(), poLandscape);
    EXPECT_EQ(w.demo.report->Page()->PaperSize(), TKRPaperSize::A4);
    // The page on screen is 1123 × 794 pixels, the A4 size at 96 dpi turned on its side: 297 /
    // 25.4 × 96 ≈ 1122.5 and 210 / 25.4 × 96 ≈ 793.7.
    EXPECT_EQ(w.window->Preview()->pagePixels(), QSizeF(1123, 794));
    EXPECT_EQ(w.window->Printer()->PageCount(), 2);
}

TEST(SaveLoad, OpenDialogAsksForKrpFiles)
{
    auto printer = finishedPages(1);
    auto *window = new TKRStandardPreview(printer.get());
    QString title, filter;
    // The open hook gets the parent, title and filter; returning an empty name leaves the one page
    // already shown.
    TKRStandardPreview::setOpenDialog([&](QWidget *, const QString &t, const QString &f) {
        title = t;
        filter = f;
        return QString();
    });
    window->LoadClick();
    TKRStandardPreview::setOpenDialog(nullptr);
    EXPECT_EQ(title, QStringLiteral("Rapport laden"));
    // The open filter lists only the page-file format, with its name and then its patterns,
    // separated by '|'.
    EXPECT_EQ(filter, QStringLiteral("Rapportbestand (*.krp *.KRP)|*.krp *.KRP"));
    EXPECT_EQ(printer->PageCount(), 1);
    delete window;
}

#include "saveload_test.moc"
