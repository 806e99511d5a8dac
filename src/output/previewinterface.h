#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

class TKRPrinter;

// How a page producer shows its pages. The base shows nothing; the preview
// layer installs the standard interface (the preview window) at start-up.
class TKRPreviewInterface : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<TKRPreviewInterface>()>;

    explicit TKRPreviewInterface(QObject *parent = nullptr);
    virtual void show(TKRPrinter &printer);
    virtual void showModal(TKRPrinter &printer);

    // The one process-wide choice of interface; an empty factory restores
    // the base.
    static void setInterfaceClass(Factory factory);
    static std::unique_ptr<TKRPreviewInterface> create();
};

} // namespace korvel
