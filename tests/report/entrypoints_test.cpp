/*
 * Tests the report's entry points (GeneratePages, RunPreviewModal, RunPrint, RunExport and
 * CancelReport) against a recording engine installed with SetReportEngine. The engine notes what
 * the report looked like from inside each run. Run().available is the shared busy flag: the engine
 * clears it during GenerateReport, and entry points refuse while it is false. Further tests cover
 * transfer of printer settings, the preview-closed message, the hooks a page producer carries,
 * export constants and export page geometry.
 */
#include "output/exportfilter.h"
#include "output/printer.h"
#include "report/controller.h"
#include "report/report.h"
#include "report_support.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Stands in for the generation engine and records what it was asked.
struct RecordingEngine : TKRReportEngine
{
    // Counts GenerateReport calls, so a test can prove whether an entry point reached the engine
    // at all.
    int runs = 0;
    bool sawPageStore = false;
    bool startAnother = false;
    // What an export run looked like from inside.
    bool sawExporting = false;
    TKRExportFilter *sawFilter = nullptr;
    QObject *sawOwner = nullptr;
    // The host's page store and the printer the run draws on are kept apart, so the export test
    // can show they differ.
    TKRPrinter *sawPageStoreOfHost = nullptr;
    TKRPrinter *sawRunningPrinter = nullptr;
    void GenerateReport(TCustomKorvelRep &report, bool compositePart) override
    {
        ++runs;
        sawExporting = report.Exporting();
        sawFilter = report.ExportFilter();
        sawOwner = sawFilter ? sawFilter->Owner : nullptr;
        sawPageStoreOfHost = report.exportPageStore();
        sawRunningPrinter = report.Printer();
        sawPageStore = report.Printer() && report.Printer()->destination() == TKRPrinter::pdPageStore;
        // Marks the run busy as a real run would, so the nested GeneratePages below meets that
        // state; it is set back before returning.
        report.Run().available = false;
        if (startAnother)
            EXPECT_FALSE(report.GeneratePages()); // refused while running
        report.Run().available = true;
    }
    void ExecuteController(TKRController &) override {}
};

struct EngineFixture : test::ReportFixture
{
    // The engine is a member, destroyed before the base fixture tears the report down, so the
    // global engine pointer is cleared in the destructor body first.
    EngineFixture() { SetReportEngine(&engine); }
    ~EngineFixture() { SetReportEngine(nullptr); }
    RecordingEngine engine;
};

TEST(EntryPoints, GeneratePagesRunsTheEngineOnAPageStore)
{
    EngineFixture f;
    // The engine tries a nested GeneratePages inside its run; runs staying at 1 shows that the
    // refusal started nothing.
    f.engine.startAnother = true;
    EXPECT_TRUE(f.report->GeneratePages());
    EXPECT_EQ(f.engine.runs, 1);
    EXPECT_TRUE(f.engine.sawPageStore);
    ASSERT_NE(f.report->Printer(), nullptr);
    // The page producer takes over the report's title.
    EXPECT_EQ(f.report->Printer()->title(), f.report->ReportTitle());
}

TEST(EntryPoints, RefuseWhileARunIsActive)
{
    EngineFixture f;
    // Forcing the busy state makes every entry point refuse before reaching the engine; it is
    // restored at the end.
    f.report->Run().available = false;
    EXPECT_FALSE(f.report->GeneratePages());
    EXPECT_FALSE(f.report->RunPreviewModal());
    EXPECT_FALSE(f.report->RunPrint());
    EXPECT_EQ(f.engine.runs, 0);
    f.report->Run().available = true;
}

TEST(EntryPoints, RunPrintWithoutPrintersGeneratesNothing)
{
    EngineFixture f;
    TKRPrinter probe;
    // A fresh TKRPrinter probes the machine, and the test only holds where no printer is
    // installed.
    if (probe.printerInstalled())
        GTEST_SKIP() << "this machine has a printer";
    EXPECT_FALSE(f.report->RunPrint());
    EXPECT_EQ(f.engine.runs, 0);
}

TEST(EntryPoints, CancelDuringARunReachesThePageProducer)
{
    EngineFixture f;
    // A run first, so that Printer() exists for the cancelled() check below.
    f.report->GeneratePages();
    // After GeneratePages returns, available is true again, so CancelReport does nothing.
    f.report->CancelReport(); // no run: nothing to cancel
    EXPECT_FALSE(f.report->Run().cancelled);
    // With a run faked as active, CancelReport sets the run's cancelled flag and passes it on to
    // the printer.
    f.report->Run().available = false;
    f.report->CancelReport();
    EXPECT_TRUE(f.report->Run().cancelled);
    EXPECT_TRUE(f.report->Printer()->cancelled());
    f.report->Run().available = true;
}

TEST(EntryPoints, PreviewClosedMessageFreesTheProducer)
{
    EngineFixture f;
    f.report->GeneratePages();
    ASSERT_NE(f.report->Printer(), nullptr);
    // The preview-closed message is a user event offset from QEvent::User; sendEvent delivers it
    // at once, and the report then lets go of its printer.
    QEvent closed(QEvent::Type(QEvent::User + TCustomKorvelRep::MessagePreviewClosed));
    QCoreApplication::sendEvent(f.report, &closed);
    EXPECT_EQ(f.report->Printer(), nullptr);
}

TEST(EntryPoints, PrinterSettingsReachTheProducer)
{
    EngineFixture f;
    TKorvelRepPrinterSettings *s = f.report->PrinterSettings();
    s->SetFirstPage(2);
    s->SetLastPage(5);
    s->SetPrintQuality(300);
    s->SetCollate(1);
    s->SetUseCustomBinCode(true);
    s->SetCustomBinCode(260);
    f.report->Page()->SetPaperSize(TKRPaperSize::Custom);
    f.report->Page()->SetWidth(100);
    f.report->Page()->SetLength(150);
    TKRPrinter printer;
    // Each value set on the report's PrinterSettings must come out unchanged on the given printer.
    f.report->TransferPrinterSettings(printer);
    EXPECT_EQ(printer.firstPage(), 2);
    EXPECT_EQ(printer.lastPage(), 5);
    EXPECT_EQ(printer.printQuality(), 300);
    EXPECT_EQ(printer.collate(), 1);
    EXPECT_TRUE(printer.settings().useCustomBin);
    EXPECT_EQ(printer.settings().customBinCode, 260);
}

TEST(EntryPoints, ExportRunHostsTheFilterAndGivesTheShownPagesBack)
{
    EngineFixture f;
    ASSERT_TRUE(f.report->GeneratePages());
    // Keeps the producer from the preview pass, to check that it outlives the export run.
    TKRPrinter *shown = f.report->Printer();
    TKRExportFilter filter;
    EXPECT_TRUE(f.report->RunExport(&filter));
    EXPECT_TRUE(f.engine.sawExporting);
    EXPECT_EQ(f.engine.sawFilter, &filter);
    EXPECT_EQ(f.engine.sawOwner, f.report);
    // exportHost maps the filter's owner back to the report seen as a TKRExportHost.
    EXPECT_EQ(exportHost(f.engine.sawOwner), static_cast<TKRExportHost *>(f.report));
    // The filters see the pages on screen; the run draws with a producer of its own.
    EXPECT_EQ(f.engine.sawPageStoreOfHost, shown);
    EXPECT_NE(f.engine.sawRunningPrinter, shown);
    EXPECT_EQ(f.report->Printer(), shown);
    // Once RunExport returns, the report is no longer exporting and is back in its final pass.
    EXPECT_FALSE(f.report->Exporting());
    EXPECT_TRUE(f.report->FinalPass());
}

// A report whose print set-up only counts.
class CountingReport : public TKorvelRep
{
public:
    using TKorvelRep::TKorvelRep;
    // Counts PrintSetup calls, so a hook can be traced back to this override.
    int setups = 0;
    void PrintSetup(TKRPrinter &) override { ++setups; }
};

TEST(EntryPoints, ProducersCarryTheReportsPrintSetupAndExport)
{
    EngineFixture f;
    CountingReport report(f.form.get(), f.form.get());
    ASSERT_TRUE(report.GeneratePages());
    TKRPrinter *printer = report.Printer();
    // The producer from GeneratePages calls back into its report: PrintSetupHook into PrintSetup,
    // ExportHook into a new generation run.
    ASSERT_TRUE(printer->PrintSetupHook);
    printer->PrintSetupHook(*printer);
    EXPECT_EQ(report.setups, 1);
    ASSERT_TRUE(printer->ExportHook);
    TKRExportFilter filter;
    const int runs = f.engine.runs;
    // ExportHook runs the engine exactly once more and leaves the report's printer as it was.
    EXPECT_TRUE(printer->ExportHook(filter));
    EXPECT_EQ(f.engine.runs, runs + 1);
    EXPECT_EQ(report.Printer(), printer);
}

TEST(EntryPoints, AfterPreviewIsRaisedOncePerPreview)
{
    EngineFixture f;
    int raised = 0;
    f.report->AfterPreview = [&](QObject *) { ++raised; };
    ASSERT_TRUE(f.report->RunPreviewModal());
    EXPECT_EQ(raised, 1);
    // The window closing afterwards is the same preview ending.
    ASSERT_NE(f.report->Printer(), nullptr);
    // Showing and then hiding the preview window must not raise AfterPreview a second time.
    f.report->Printer()->setPreviewShowing(true);
    f.report->Printer()->setPreviewShowing(false);
    EXPECT_EQ(raised, 1);
    // A new preview is a new occasion.
    ASSERT_TRUE(f.report->RunPreviewModal());
    EXPECT_EQ(raised, 2);
}

TEST(EntryPoints, ExportConstantsAreReadAndAddedInTheExpressionTable)
{
    EngineFixture f;
    int value = -1;
    // A name that was never set is not found.
    EXPECT_FALSE(f.report->exportConstant(QStringLiteral("___XLGlobRow"), value));
    f.report->setExportConstant(QStringLiteral("___XLGlobRow"), 0);
    ASSERT_TRUE(f.report->exportConstant(QStringLiteral("___XLGlobRow"), value));
    EXPECT_EQ(value, 0);
    f.report->setExportConstant(QStringLiteral("___XLGlobRow"), 37);
    // A name differing only in letter case finds the same entry.
    ASSERT_TRUE(f.report->exportConstant(QStringLiteral("___xlglobrow"), value));
    EXPECT_EQ(value, 37);
    // Set while the table is active (during a run), read back the same way.
    f.report->Functions()->Activate();
    f.report->setExportConstant(QStringLiteral("___XLGlobRow"), 120);
    ASSERT_TRUE(f.report->exportConstant(QStringLiteral("___XLGlobRow"), value));
    EXPECT_EQ(value, 120);
    f.report->Functions()->Deactivate();
}

TEST(EntryPoints, ExportGeometryIsThePageAsItLies)
{
    EngineFixture f;
    f.report->Page()->SetPaperSize(TKRPaperSize::A4);
    f.report->Page()->SetOrientation(TPrinterOrientation::poLandscape);
    f.report->Page()->SetNative(TKRPage::iTopMargin, 150);
    const TKRExportPageGeometry g = f.report->exportPageGeometry();
    // In landscape, width and length come back swapped, 2970 wide by 2100 long, while the native
    // top margin of 150 comes back as set.
    EXPECT_DOUBLE_EQ(g.paperWidth, 2970);
    EXPECT_DOUBLE_EQ(g.paperLength, 2100);
    EXPECT_DOUBLE_EQ(g.topMargin, 150);
    EXPECT_TRUE(g.landscape);
    EXPECT_EQ(g.paperSize, TKRPaperSize::A4);
}

} // namespace
