/*
 * Turns an element's native position plus the band offset into a print context. A running export
 * filter first receives the element's device position. The page canvas and the device box are
 * filled in only on the final pass.
 */
#include "report/elements/graphicprint.h"

#include "output/exportfilter.h"
#include "output/printer.h"
#include "report/printable.h"
#include "report/report.h"

namespace korvel {

namespace {

// A box in 0.1 mm from the paper's corner as device pixels.
QRect deviceRect(const TKRPrinter &p, double x, double y, double w, double h)
{
    // Both corners are mapped separately and the size is taken as their difference, so adjoining
    // boxes meet exactly after rounding.
    const int l = p.DeviceX(x), t = p.DeviceY(y);
    return QRect(l, t, p.DeviceX(x + w) - l, p.DeviceY(y + h) - t);
}

} // namespace

std::optional<GraphicPrint> startGraphicPrint(TKRPrintable &element, double offsetX, double offsetY)
{
    TCustomKorvelRep *report = element.RunReport();
    TKRPrinter *printer = element.Printer();
    if (!report || !printer)
        return std::nullopt;
    const TKRPrintableSize *size = element.Size();
    const double x = size->Native(TKRPrintableSize::iLeft) + offsetX;
    const double y = size->Native(TKRPrintableSize::iTop) + offsetY;
    // The filter is called whenever an export is running, on any pass, before the canvas check.
    if (report->Exporting() && report->ExportFilter())
        report->ExportFilter()->AcceptGraphic(&element, printer->DeviceX(x), printer->DeviceY(y));
    GraphicPrint print;
    print.printer = printer;
    if (report->FinalPass() && printer->PageCanvas()) {
        print.canvas = printer->PageCanvas();
        print.rect = deviceRect(*printer, x, y, size->Native(TKRPrintableSize::iWidth),
                                size->Native(TKRPrintableSize::iHeight));
    }
    return print;
}

} // namespace korvel
