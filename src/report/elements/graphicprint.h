#pragma once

#include <QRect>
#include <optional>

class QPainter;

namespace korvel {

class TKRPrintable;
class TKRPrinter;

// Where a graphic element prints on the current page.
struct GraphicPrint
{
    TKRPrinter *printer = nullptr;
    QPainter *canvas = nullptr; // null outside the final pass: nothing to draw
    QRect rect;                 // the element's box in device pixels
};

// Starts printing a graphic element at the band offset: a running export
// filter receives the element, then the page canvas is handed out.
// nullopt when no report is running (nothing prints at all).
std::optional<GraphicPrint> startGraphicPrint(TKRPrintable &element, double offsetX, double offsetY);

} // namespace korvel
