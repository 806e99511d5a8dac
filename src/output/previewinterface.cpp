/*
 * Keeps one process-wide factory for preview interfaces. create uses the factory when one is set
 * and it returns an object. Otherwise it falls back to the base class, whose show and showModal do
 * nothing.
 */
#include "output/previewinterface.h"

namespace korvel {

namespace {
TKRPreviewInterface::Factory &interfaceClass()
{
    static TKRPreviewInterface::Factory factory;
    return factory;
}
} // namespace

TKRPreviewInterface::TKRPreviewInterface(QObject *parent) : QObject(parent) {}

void TKRPreviewInterface::show(TKRPrinter &) {}

void TKRPreviewInterface::showModal(TKRPrinter &) {}

void TKRPreviewInterface::setInterfaceClass(Factory factory)
{
    interfaceClass() = std::move(factory);
}

std::unique_ptr<TKRPreviewInterface> TKRPreviewInterface::create()
{
    if (interfaceClass())
        if (auto created = interfaceClass()())
            return created;
    return std::make_unique<TKRPreviewInterface>();
}

} // namespace korvel
