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
    int runs = 0;
    bool sawPageStore = false;
    bool startAnother = false;
    void GenerateReport(TCustomKorvelRep &report, bool compositePart) override
    {
        ++runs;
        sawPageStore = report.Printer() && report.Printer()->destination() == TKRPrinter::pdPageStore;
        report.Run().available = false;
        if (startAnother)
            EXPECT_FALSE(report.GeneratePages()); // refused while running
        report.Run().available = true;
    }
    void ExecuteController(TKRController &) override {}
};

struct EngineFixture : test::ReportFixture
{
    EngineFixture() { SetReportEngine(&engine); }
    ~EngineFixture() { SetReportEngine(nullptr); }
    RecordingEngine engine;
};

TEST(EntryPoints, GeneratePagesRunsTheEngineOnAPageStore)
{
    EngineFixture f;
    f.engine.startAnother = true;
    EXPECT_TRUE(f.report->GeneratePages());
    EXPECT_EQ(f.engine.runs, 1);
    EXPECT_TRUE(f.engine.sawPageStore);
    ASSERT_NE(f.report->Printer(), nullptr);
    EXPECT_EQ(f.report->Printer()->title(), f.report->ReportTitle());
}

TEST(EntryPoints, RefuseWhileARunIsActive)
{
    EngineFixture f;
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
    if (probe.printerInstalled())
        GTEST_SKIP() << "this machine has a printer";
    EXPECT_FALSE(f.report->RunPrint());
    EXPECT_EQ(f.engine.runs, 0);
}

TEST(EntryPoints, CancelDuringARunReachesThePageProducer)
{
    EngineFixture f;
    f.report->GeneratePages();
    f.report->CancelReport(); // no run: nothing to cancel
    EXPECT_FALSE(f.report->Run().cancelled);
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
    f.report->TransferPrinterSettings(printer);
    EXPECT_EQ(printer.firstPage(), 2);
    EXPECT_EQ(printer.lastPage(), 5);
    EXPECT_EQ(printer.printQuality(), 300);
    EXPECT_EQ(printer.collate(), 1);
    EXPECT_TRUE(printer.settings().useCustomBin);
    EXPECT_EQ(printer.settings().customBinCode, 260);
}

} // namespace
