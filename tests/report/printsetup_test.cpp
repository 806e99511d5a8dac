// The report's print setup asks through a hook, never a dialog of its own.
#include "output/printer.h"
#include "report/page.h"
#include "report/printersettings.h"
#include "report/printsetup.h"
#include "report/report.h"
#include "report_support.h"

#include <QPageLayout>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace korvel;

namespace {

// A PDF-format QPrinter gives the hook a real device without any physical printer.
struct PrintSetupFixture : test::ReportFixture
{
    PrintSetupFixture() : device(QPrinter::HighResolution)
    {
        device.setOutputFormat(QPrinter::PdfFormat);
        printer.setPrinterObject(&device);
    }
    // The hook is global; clearing it keeps one test's hook from reaching the next.
    ~PrintSetupFixture() { SetPrintSetupHook({}); }
    QPrinter device;
    TKRPrinter printer;
};

} // namespace

TEST(PrintSetup, TheAnswerOfTheHookReachesTheReportsSettings)
{
    PrintSetupFixture f;
    int asked = 0, minPage = -1, maxPage = -1;
    // The hook receives the device, the page range bounds and a parent widget; it may change the
    // device, and it returns a choice or nullopt.
    SetPrintSetupHook([&](QPrinter &device, int from, int to, QWidget *) -> std::optional<TKRPrintSetupChoice> {
        ++asked;
        minPage = from;
        maxPage = to;
        device.setCopyCount(3);
        device.setPageOrientation(QPageLayout::Landscape);
        // The range 2 to 4 becomes the user settings' first and last page, and the copy count and
        // orientation set on the device come back too.
        return TKRPrintSetupChoice{true, 2, 4};
    });
    f.report->PrintSetup(f.printer);
    EXPECT_EQ(asked, 1);
    // Before a run has finished the range is open.
    EXPECT_EQ(minPage, 0);
    EXPECT_EQ(maxPage, 9999);
    // Tag 0 marks an accepted setup; the next test shows 1 when the hook cancels or is missing.
    EXPECT_EQ(f.report->Tag(), 0);
    const TKorvelRepPrinterSettings &u = *f.report->UserPrinterSettings();
    EXPECT_EQ(u.Copies(), 3);
    EXPECT_EQ(u.FirstPage(), 2);
    EXPECT_EQ(u.LastPage(), 4);
    EXPECT_EQ(f.report->Page()->Orientation(), TPrinterOrientation::poLandscape);
}

TEST(PrintSetup, CancelledOrUnansweredLeavesTheSettings)
{
    struct Case { const char *name; bool installHook; };
    // Both cases must end alike, with Tag 1 and the copies untouched; the 7 copies the cancelling
    // hook put on the device are dropped.
    for (const Case c : {Case{"cancelled", true}, Case{"no hook installed", false}}) {
        PrintSetupFixture f;
        if (c.installHook)
            SetPrintSetupHook([](QPrinter &device, int, int, QWidget *) -> std::optional<TKRPrintSetupChoice> {
                device.setCopyCount(7);
                return std::nullopt;
            });
        const int copies = f.report->UserPrinterSettings()->Copies();
        f.report->PrintSetup(f.printer);
        EXPECT_EQ(f.report->Tag(), 1) << c.name;
        EXPECT_EQ(f.report->UserPrinterSettings()->Copies(), copies) << c.name;
    }
}

TEST(PrintSetup, AllPagesClearsAnEarlierRange)
{
    PrintSetupFixture f;
    f.report->UserPrinterSettings()->SetFirstPage(3);
    f.report->UserPrinterSettings()->SetLastPage(5);
    // A default choice clears the earlier 3 to 5 range to 0 and 0.
    SetPrintSetupHook([](QPrinter &, int, int, QWidget *) { return std::optional(TKRPrintSetupChoice{}); });
    f.report->PrintSetup(f.printer);
    EXPECT_EQ(f.report->UserPrinterSettings()->FirstPage(), 0);
    EXPECT_EQ(f.report->UserPrinterSettings()->LastPage(), 0);
}
