/*
 * Tests printing from the standard preview: the printer setup dialog, printing to an output device
 * with and without a file, the progress form and the installed preview interface. The setup
 * dialog's modal run is replaced by an exec hook. The hook reads the limits the dialog was given,
 * fills in choices and returns whether the dialog was accepted. HookScope installs such a hook for
 * one test and clears it on leaving scope. Messages meant for the user are recorded through
 * PromptScope instead of being shown.
 */
#include "preview_support.h"

#include "output/messages.h"
#include "output/printer.h"
#include "preview/printdialog.h"
#include "preview/progressform.h"
#include "preview/standardinterface.h"
#include "preview/standardpreview.h"
#include "report/page.h"
#include "report/printersettings.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

struct HookScope
{
    // Installs the hook for the lifetime of the scope; the destructor sets it back to null.
    explicit HookScope(TKRPrintDialog::ExecHook hook) { TKRPrintDialog::setExecHook(std::move(hook)); }
    ~HookScope() { TKRPrintDialog::setExecHook(nullptr); }
};

} // namespace

TEST(PrinterSetup, ChosenSettingsGoToProducerAndReport)
{
    DemoReport demo(40);
    // Pages are generated without opening the preview, so the window is built directly on the
    // report's own producer.
    ASSERT_TRUE(demo.report->GeneratePages());
    TKRPrinter &printer = *demo.report->Printer();
    auto *window = new TKRStandardPreview(&printer);
    int minPage = -1, maxPage = -1;
    HookScope hook([&](TKRPrintDialog &d, TKRPrinter &) {
        minPage = d.MinPage;
        maxPage = d.MaxPage;
        d.OutputBin = 15; // beyond the named bins: kept as a raw code
        d.Copies = 3;
        d.Collate = true;
        d.DuplexCode = 2;
        d.Duplex = true;
        d.PrintQuality = 300;
        d.ColorOption = 1;
        d.Orientation = 2;
        d.PrintRange = TKRPrintDialog::prPageNums;
        d.FromPage = 2;
        d.ToPage = 3;
        return true;
    });
    window->PrinterSetupClick();
    // With a finished document the dialog is offered pages 1 to the page count.
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, printer.PageCount());

    const TPrinterSettings &s = printer.settings();
    EXPECT_TRUE(s.useCustomBin);
    EXPECT_EQ(s.customBinCode, 15);
    EXPECT_EQ(s.copies, 3);
    EXPECT_EQ(s.collate, 1);
    EXPECT_TRUE(s.duplex);
    EXPECT_EQ(s.extendedDuplex, 2);
    EXPECT_EQ(s.printQuality, 300);
    EXPECT_EQ(s.colorOption, 1);
    // The range 2 to 3 becomes the producer's first and last page. The same choices are copied
    // into the report's printer settings, and orientation 2 turns the report page to landscape.
    EXPECT_EQ(printer.firstPage(), 2);
    EXPECT_EQ(printer.lastPage(), 3);

    const TKorvelRepPrinterSettings &r = *demo.report->PrinterSettings();
    EXPECT_TRUE(r.UseCustomBinCode());
    EXPECT_EQ(r.CustomBinCode(), 15);
    EXPECT_EQ(r.Copies(), 3);
    EXPECT_EQ(r.FirstPage(), 2);
    EXPECT_EQ(r.LastPage(), 3);
    EXPECT_TRUE(r.Duplex());
    EXPECT_EQ(r.ExtendedDuplex(), 2);
    EXPECT_EQ(r.Collate(), 1);
    EXPECT_EQ(demo.report->Page()->Orientation(), poLandscape);
    delete window;
}

TEST(PrinterSetup, NamedBinAndAllPages)
{
    auto printer = finishedPages(2);
    auto *window = new TKRStandardPreview(printer.get());
    // Setting a first page makes the dialog open with a page range in force.
    printer->setFirstPage(2);
    HookScope hook([](TKRPrintDialog &d, TKRPrinter &) {
        EXPECT_EQ(d.PrintRange, TKRPrintDialog::prPageNums); // the range in force is offered
        d.OutputBin = 4;
        d.PrintRange = TKRPrintDialog::prAllPages;
        return true;
    });
    window->PrinterSetupClick();
    EXPECT_FALSE(printer->settings().useCustomBin);
    // Bin 4 maps to a named bin, so no custom code is used. All pages is stored as first and last
    // page 0.
    EXPECT_EQ(printer->settings().bin, TKRBin::Manual);
    EXPECT_EQ(printer->firstPage(), 0);
    EXPECT_EQ(printer->lastPage(), 0);
    delete window;
}

TEST(PrinterSetup, CancelledDialogChangesNothing)
{
    auto printer = finishedPages(1);
    auto *window = new TKRStandardPreview(printer.get());
    const int copies = printer->settings().copies;
    HookScope hook([](TKRPrintDialog &d, TKRPrinter &) {
        d.Copies = 9;
        return false;
    });
    window->PrinterSetupClick();
    EXPECT_EQ(printer->settings().copies, copies);
    delete window;
}

TEST(PrinterSetup, RangeWhileGeneratingIsOpenEnded)
{
    TKRPrinter printer;
    printer.BeginDocument();
    printer.NewPage();
    auto *window = new TKRStandardPreview(&printer);
    int minPage = -1, maxPage = -1;
    HookScope hook([&](TKRPrintDialog &d, TKRPrinter &) {
        minPage = d.MinPage;
        maxPage = d.MaxPage;
        return false;
    });
    window->PrinterSetupClick();
    // While the document is still open, the dialog is offered 0 to 9999 instead of 1 to the page
    // count.
    EXPECT_EQ(minPage, 0);
    EXPECT_EQ(maxPage, 9999);
    printer.EndDocument();
    delete window;
}

TEST(Print, WithoutAPrinterTheUserIsTold)
{
    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat); // no file: nothing to print to
    DemoReport demo(20);
    ASSERT_TRUE(demo.report->GeneratePages());
    struct Case { const char *what; TKRPrinter *printer; };
    auto stored = finishedPages(2);
    // Both a bare producer and the report's own producer must give the same single warning, and
    // neither may raise AfterPrint.
    const Case cases[] = {{"pages without a report", stored.get()}, {"the report's own pages", demo.report->Printer()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.printer->setPrinterObject(&nowhere);
        auto *window = new TKRStandardPreview(c.printer);
        PromptScope scope;
        int printed = 0;
        c.printer->AfterPrint = [&] { ++printed; };
        window->Button(QStringLiteral("Print"))->click();
        settle();
        ASSERT_EQ(scope.prompt.shown.size(), 1);
        EXPECT_EQ(scope.prompt.shown.first().title, QStringLiteral("Printen"));
        EXPECT_EQ(scope.prompt.shown.first().text,
                  QStringLiteral("Er is geen printer geïnstalleerd. Installeer eerst een printer om het rapport te "
                                 "kunnen printen."));
        EXPECT_EQ(scope.prompt.shown.first().icon, UserPrompt::Icon::Warning);
        EXPECT_EQ(printed, 0);
        // AfterPrint refers to printed and the printer object to nowhere, both locals, so both are
        // cleared before they go out of scope. The window is deleted first.
        c.printer->AfterPrint = nullptr;
        delete window;
        c.printer->setPrinterObject(nullptr);
    }
}

TEST(Print, WithAPrinterThePagesArePrintedWithoutAMessage)
{
    // Needs the external pdftotext program to read the printed file back as text.
    KORVEL_REQUIRE_PROGRAM("pdftotext", "poppler-utils");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("geprint.pdf"));
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(file);
    auto printer = finishedPages(2);
    printer->setPrinterObject(&device);
    auto *window = new TKRStandardPreview(printer.get());
    PromptScope scope;
    window->Button(QStringLiteral("Print"))->click();
    settle();
    EXPECT_TRUE(scope.prompt.shown.isEmpty());
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(expectStarted(pdftotext, QStringLiteral("pdftotext")));
    pdftotext.waitForFinished();
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Both page headings in the PDF show that every page was printed.
    EXPECT_TRUE(text.contains(QLatin1String("Pagina 1")));
    EXPECT_TRUE(text.contains(QLatin1String("Pagina 2")));
    delete window;
    printer->setPrinterObject(nullptr);
}

TEST(ProgressForm, ShowsEveryFifthPercentAndCancels)
{
    TKRPrinter printer;
    TKRProgressForm form(&printer);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Aan het printen"));
    EXPECT_EQ(form.size(), QSize(149, 97));
    EXPECT_EQ(form.cancelButton()->text(), QStringLiteral("Afbreken"));
    // Registering the form as viewer routes the producer's progress notices to it; settle delivers
    // each one.
    printer.setViewer(&form);
    struct Step { int progress; int bar; QString text; };
    // A step to 12 leaves the bar and label at 10, while 55 and 100 update them. The label puts
    // two spaces after the percent sign.
    const Step steps[] = {{10, 10, QStringLiteral("10%  afgewerkt")}, {12, 10, QStringLiteral("10%  afgewerkt")},
                          {55, 55, QStringLiteral("55%  afgewerkt")}, {100, 100, QStringLiteral("100%  afgewerkt")}};
    for (const Step &s : steps) {
        printer.SetProgress(s.progress);
        settle();
        EXPECT_EQ(form.bar()->value(), s.bar) << s.progress;
        EXPECT_EQ(form.label()->text(), s.text) << s.progress;
    }
    form.cancelButton()->click();
    // The form's Cancel button marks the producer as cancelled.
    EXPECT_TRUE(printer.cancelled());
}

TEST(PreviewInterface, InstalledWindowShowsModallyUntilClosed)
{
    InstallStandardPreview();
    // After installation, the interface factory creates the standard preview interface.
    EXPECT_NE(qobject_cast<TKRStandardPreviewInterface *>(TKRPreviewInterface::create().get()), nullptr);
    auto printer = finishedPages(2);
    bool sawWindow = false;
    // ShowPreviewModal blocks until the window closes, so a zero-delay task inspects the window
    // and closes it from inside the modal run.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<TKRStandardPreview *>(w); preview && preview->isVisible()) {
                sawWindow = preview->Printer() == printer.get() && preview->isModal();
                preview->close();
            }
    });
    printer->ShowPreviewModal();
    EXPECT_TRUE(sawWindow);
    EXPECT_FALSE(printer->previewShowing());
    // Resets the interface class so that later tests do not get the standard preview.
    TKRPreviewInterface::setInterfaceClass(nullptr);
}
