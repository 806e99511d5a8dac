/*
 * Puts QPrintDialog over the QPrinter of a TKRPrinter. Execute copies the public fields into the
 * dialog and the device, runs the dialog, then stores the chosen range and calls ReadResults to
 * refresh the fields from the driver settings. A process-wide hook, when set, replaces all of
 * this, so tests decide the outcome without a window.
 */
#include "preview/printdialog.h"

#include "output/printer.h"
#include "output/printersettings.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace korvel {

namespace {
TKRPrintDialog::ExecHook &execHook()
{
    // Shared by every dialog; an empty std::function means no hook.
    static TKRPrintDialog::ExecHook hook;
    return hook;
}
} // namespace

TKRPrintDialog::TKRPrintDialog(QObject *parent) : QObject(parent) {}

void TKRPrintDialog::setExecHook(ExecHook hook)
{
    execHook() = std::move(hook);
}

bool TKRPrintDialog::Execute(TKRPrinter &printer, QWidget *parent)
{
    // The hook takes over entirely: no device check and no ReadResults unless the hook does them.
    if (execHook())
        return execHook()(*this, printer);
    QPrinter *device = printer.printerObject();
    if (!device)
        return false;
    QPrintDialog dialog(device, parent);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize
                                                       | QAbstractPrintDialog::PrintCollateCopies;
    if (Options & poPageNums)
        options |= QAbstractPrintDialog::PrintPageRange;
    if (Options & poSelection)
        options |= QAbstractPrintDialog::PrintSelection;
    if (Options & poPrintToFile)
        options |= QAbstractPrintDialog::PrintToFile;
    dialog.setOptions(options);
    dialog.setMinMax(MinPage, MaxPage);
    // A preset range is shown only for prPageNums with a positive FromPage; otherwise the dialog
    // keeps its own default.
    if (PrintRange == prPageNums && FromPage > 0) {
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        dialog.setFromTo(FromPage, ToPage);
    }
    device->setCopyCount(qMax(1, Copies));
    device->setCollateCopies(Collate);
    // Copies below 1 are sent as 1; Orientation 2 means landscape, and any other value portrait.
    device->setPageOrientation(Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::PageRange: PrintRange = prPageNums; break;
    case QAbstractPrintDialog::Selection: PrintRange = prSelection; break;
    // Any other range, such as the current page, is stored as all pages; FromPage and ToPage are
    // copied whatever the range.
    default: PrintRange = prAllPages; break;
    }
    FromPage = dialog.fromPage();
    ToPage = dialog.toPage();
    ReadResults(printer);
    return true;
}

void TKRPrintDialog::ReadResults(TKRPrinter &printer)
{
    QPrinter *device = printer.printerObject();
    if (!device)
        return;
    TKRDeviceMode mode;
    TKRPrinterCaps caps;
    readDriver(*device, mode, caps);
    PrintToFile = !device->outputFileName().isEmpty();
    // When the device reports one copy, the driver's count is used instead, and never less than 1.
    Copies = device->copyCount() == 1 ? qMax(1, mode.copies) : device->copyCount();
    OutputBin = mode.defaultSource;
    PaperSize = mode.paperSize;
    Paperwidth = mode.paperWidth;
    Paperlength = mode.paperLength;
    Orientation = mode.orientation;
    PrintQuality = mode.printQuality;
    ColorOption = mode.color;
    DuplexCode = mode.duplex;
    // Code 1 means no duplex, matching the fields' defaults.
    Duplex = DuplexCode != 1;
    Collate = device->collateCopies();
    // -1 when the device's printer is not among the available names.
    PrinterIndex = QPrinterInfo::availablePrinterNames().indexOf(device->printerName());
}

} // namespace korvel
