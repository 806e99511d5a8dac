/*
 * Registers a print setup hook that opens the platform print dialog on the given printer, limited
 * to minPage..maxPage, and returns nothing when the user cancels.
 */
#include "preview/printsetupdialog.h"

#include "report/printsetup.h"

#include <QPrintDialog>
#include <QPrinter>

namespace korvel {

void InstallPrintSetupDialog()
{
    SetPrintSetupHook([](QPrinter &device, int minPage, int maxPage,
                         QWidget *parent) -> std::optional<TKRPrintSetupChoice> {
        QPrintDialog dialog(&device, parent);
        dialog.setMinMax(minPage, maxPage);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        TKRPrintSetupChoice choice;
        // pageRange is true only when the user picked a page range, but fromPage and toPage are
        // always copied from the dialog.
        choice.pageRange = dialog.printRange() == QAbstractPrintDialog::PageRange;
        choice.fromPage = dialog.fromPage();
        choice.toPage = dialog.toPage();
        return choice;
    });
}

} // namespace korvel
