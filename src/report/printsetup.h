#pragma once

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace korvel {

class TKRPrinter;

// What the user chose in the print dialog beyond what the dialog writes into
// the printer itself (copies, orientation, duplex, paper).
struct TKRPrintSetupChoice
{
    bool pageRange = false; // false: all pages
    int fromPage = 0;
    int toPage = 0;
};

// The report asks for its print setup through this hook, so the model never
// opens a window itself: the layer that owns windows installs the real
// dialog, tests install an answer. Without a hook the setup counts as
// cancelled. minPage/maxPage bound the page range the dialog offers.
using TKRPrintSetupHook = std::function<std::optional<TKRPrintSetupChoice>(
    QPrinter &device, int minPage, int maxPage, QWidget *parent)>;

void SetPrintSetupHook(TKRPrintSetupHook hook);

// Asks the installed hook for printer's device: the page range runs over the
// stored pages when the run has finished, otherwise it is open. nullopt when
// there is no device, no hook, or the user cancelled.
std::optional<TKRPrintSetupChoice> AskPrintSetup(TKRPrinter &printer, QWidget *parent);

} // namespace korvel
