#pragma once

#include "output/previewinterface.h"

namespace korvel {

// Shows a page producer's pages in the standard preview window.
class TKRStandardPreviewInterface : public TKRPreviewInterface
{
    Q_OBJECT
public:
    explicit TKRStandardPreviewInterface(QObject *parent = nullptr);
    void show(TKRPrinter &printer) override;
    // Returns when the window has been closed.
    void showModal(TKRPrinter &printer) override;
};

// Makes the standard preview window the process's preview and the printing
// progress window the producer's; the program calls it once at start-up.
void InstallStandardPreview();

} // namespace korvel
