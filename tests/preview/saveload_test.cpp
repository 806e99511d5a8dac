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

#include <QFile>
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
    void Start(int w, int h, const QFont &font) override
    {
        TKRExportFilter::Start(w, h, font);
        started.append(FileName);
    }
    void TextOut(const QFont &, const QColor &, double, double, int, const QString &text) override { texts.append(text); }
    static inline QStringList started;
    static inline QStringList texts;
};

} // namespace korvel::test

using namespace korvel;
using namespace korvel::test;

namespace {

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

QList<QImage> images(TKRPrinter &printer)
{
    QList<QImage> list;
    for (int n = 1; n <= printer.PageCount(); ++n)
        list.append(printer.renderPage(n, 96));
    return list;
}

int entryIndex(const QString &extension)
{
    const auto entries = TKRExportFilterLibrary::instance().entries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].Extension == extension)
            return i + 3; // after the default and the KRP filter
    return -1;
}

void registerFilters()
{
    TKRExportFilterLibrary::instance().AddFilter<TKRPDFDocumentFilter>();
    TKRExportFilterLibrary::instance().AddFilter<RecordingFilter>();
}

} // namespace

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
    EXPECT_EQ(viewer->StatusText(2), QStringLiteral("ritten.krp"));
    EXPECT_EQ(viewer->StatusText(1), QStringLiteral("Pagina 1 van %1").arg(before.size()));
    EXPECT_EQ(viewer->Thumbnails()->rowCount(), before.size());
    EXPECT_TRUE(viewer->Preview()->Image()->hasPage());
    EXPECT_TRUE(viewer->Button(QStringLiteral("Print"))->isEnabled());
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
    const int pdf = entryIndex(QStringLiteral("PDF"));
    const int tst = entryIndex(QStringLiteral("TST"));
    ASSERT_GE(pdf, 3);
    ASSERT_GE(tst, 3);
    struct Case { QString name; int filter; QString written; bool pdfFile; };
    const Case cases[] = {
        {QStringLiteral("a"), pdf, QStringLiteral("a.PDF"), true},
        {QStringLiteral("b.krp"), pdf, QStringLiteral("b.krp"), false}, // the name wins over the filter
        {QStringLiteral("c"), 2, QStringLiteral("c.KRP"), false},
        {QStringLiteral("d"), 1, QStringLiteral("d.KRP"), false},        // the report's default type
        {QStringLiteral("e.pdf"), 1, QStringLiteral("e.pdf"), true},
        {QStringLiteral("f"), tst, QStringLiteral("f.TST"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        RecordingFilter::started.clear();
        w.window->SaveAs(dir.filePath(c.name), c.filter);
        const QString written = dir.filePath(c.written);
        if (c.written.endsWith(QLatin1String("TST"))) {
            EXPECT_EQ(RecordingFilter::started, QStringList{written});
            continue;
        }
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(5);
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
    EXPECT_EQ(w.window->DefaultSaveExtension(), QStringLiteral(".PDF"));
    w.window->SaveAs(dir.filePath(QStringLiteral("rapport")), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("rapport.PDF"))));

    // ".HTML" keeps three letters after its dot.
    w.demo.report->SetPreviewDefaultSaveType(stHTML);
    PromptScope scope;
    w.window->SaveAs(dir.filePath(QStringLiteral("pagina")), 1);
    if (!TKRExportFilterLibrary::instance().FindByExtension(QStringLiteral("HTM"))) {
        ASSERT_EQ(scope.prompt.shown.size(), 1);
        EXPECT_TRUE(scope.prompt.shown.first().text.contains(QLatin1String("HTM.")));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pagina.HTML"))));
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

TEST(SaveLoad, SaveDialogOffersDefaultKrpAndRegisteredFilters)
{
    registerFilters();
    ReportWindow w(5);
    QString title, filter, name;
    TKRStandardPreview::setSaveDialog([&](QWidget *, const QString &t, const QString &f, const QString &n, int *) {
        title = t;
        filter = f;
        name = n;
        return QString();
    });
    w.window->SaveClick();
    TKRStandardPreview::setSaveDialog(nullptr);
    EXPECT_EQ(title, QStringLiteral("Rapport bewaren"));
    EXPECT_EQ(name, QStringLiteral("*.KRP"));
    EXPECT_TRUE(filter.startsWith(QStringLiteral(".KRP|*.KRP|Rapportbestand(*.KRP)|*.KRP|"))) << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("|Testuitvoer (*.TST)|*.TST")));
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
    for (const char *extension : {"TXT", "CSV", "XLS", "RTF", "WMF", "PDF", "HTM", "KRX"})
        EXPECT_TRUE(filter.contains(QStringLiteral("*.") + QLatin1String(extension))) << extension;
}

TEST(SaveLoad, ExportLeavesTheWindowItsPagesAndReportsAFileItCannotWrite)
{
    registerFilters();
    ReportWindow w(60);
    TKRPrinter *shown = w.demo.report->Printer();
    const int pages = shown->PageCount();
    PromptScope scope;
    w.window->SaveAs(QStringLiteral("/geen/map/uit.pdf"), 1);
    ASSERT_EQ(scope.prompt.shown.size(), 1);
    EXPECT_TRUE(scope.prompt.shown.first().text.contains(QLatin1String("uit.pdf")));
    EXPECT_EQ(w.demo.report->Printer(), shown);
    EXPECT_EQ(w.window->Printer(), shown);
    EXPECT_EQ(shown->PageCount(), pages);
    EXPECT_TRUE(w.demo.report->Available());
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
    EXPECT_EQ(w.window->Preview()->pagePixels(), QSizeF(1123, 794));
    EXPECT_EQ(w.window->Printer()->PageCount(), 2);
}

TEST(SaveLoad, OpenDialogAsksForKrpFiles)
{
    auto printer = finishedPages(1);
    auto *window = new TKRStandardPreview(printer.get());
    QString title, filter;
    TKRStandardPreview::setOpenDialog([&](QWidget *, const QString &t, const QString &f) {
        title = t;
        filter = f;
        return QString();
    });
    window->LoadClick();
    TKRStandardPreview::setOpenDialog(nullptr);
    EXPECT_EQ(title, QStringLiteral("Rapport laden"));
    EXPECT_EQ(filter, QStringLiteral("Rapportbestand (*.KRP)|*.KRP"));
    EXPECT_EQ(printer->PageCount(), 1);
    delete window;
}

#include "saveload_test.moc"
