/*
 * Connects the standard preview window and the printing progress form to the page producer. show
 * opens a window that deletes itself on close. showModal runs a local event loop until that window
 * is destroyed. InstallStandardPreview registers the print dialog hook, the interface factory and
 * the progress window factory.
 */
#include "preview/standardinterface.h"

#include "output/printer.h"
#include "preview/printsetupdialog.h"
#include "preview/progressform.h"
#include "preview/standardpreview.h"

#include <QEventLoop>
#include <QPointer>

namespace korvel {

TKRStandardPreviewInterface::TKRStandardPreviewInterface(QObject *parent) : TKRPreviewInterface(parent) {}

void TKRStandardPreviewInterface::show(TKRPrinter &printer)
{
    // Has no parent; the window deletes itself when closed, as set in its constructor.
    auto *window = new TKRStandardPreview(&printer);
    window->show();
}

void TKRStandardPreviewInterface::showModal(TKRPrinter &printer)
{
    QPointer<TKRStandardPreview> window = new TKRStandardPreview(&printer);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    // If the window is already gone after show(), the loop is not started, since its quit signal
    // has already passed.
    if (window)
        loop.exec(QEventLoop::DialogExec);
}

void InstallStandardPreview()
{
    InstallPrintSetupDialog();
    TKRPreviewInterface::setInterfaceClass([] { return std::make_unique<TKRStandardPreviewInterface>(); });
    TKRPrinter::setProgressWindowFactory([](TKRPrinter &printer, const QString &caption) -> QWidget * {
        auto *form = new TKRProgressForm(&printer);
        form->setWindowTitle(caption);
        return form;
    });
}

} // namespace korvel
