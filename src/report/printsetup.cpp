/*
 * Stores one process-wide print setup callback and forwards dialog requests to it, so the report
 * model never opens a window itself. AskPrintSetup hands the callback the producer's device and
 * the page bounds the dialog may offer.
 */
#include "report/printsetup.h"

#include "output/printer.h"

namespace korvel {

namespace {

// A function-local static is built on first use, so setting the hook never depends on the order of
// static initialisation.
TKRPrintSetupHook &printSetupHook()
{
    static TKRPrintSetupHook hook;
    return hook;
}

} // namespace

void SetPrintSetupHook(TKRPrintSetupHook hook)
{
    printSetupHook() = std::move(hook);
}

std::optional<TKRPrintSetupChoice> AskPrintSetup(TKRPrinter &printer, QWidget *parent)
{
    QPrinter *device = printer.printerObject();
    if (!device || !printSetupHook())
        return std::nullopt;
    // After a finished run the dialog offers pages 1 to PageCount. Otherwise it gets 0 and the
    // fixed bound 9999.
    const bool finished = printer.state() == TKRPrinter::psFinished;
    return printSetupHook()(*device, finished ? 1 : 0, finished ? printer.PageCount() : 9999, parent);
}

} // namespace korvel
