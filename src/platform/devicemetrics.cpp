/*
 * Answers Qt's paint device metric queries for a device described only by a pixel size and a
 * resolution, reporting full colour at a device pixel ratio of 1, so every device built on it
 * measures text the same way.
 */
#include "platform/devicemetrics.h"

namespace korvel {

int FixedDeviceMetric(QPaintDevice::PaintDeviceMetric metric, QSize sizeInPixels, int dpi)
{
    switch (metric) {
    case QPaintDevice::PdmWidth:
        return sizeInPixels.width();
    case QPaintDevice::PdmHeight:
        return sizeInPixels.height();
    case QPaintDevice::PdmWidthMM:
        // Millimetres come from inches at 25.4 mm each: 2480 pixels at 300 dpi gives 2480 * 25.4 /
        // 300 = 209.97, which rounds to 210.
        return qRound(sizeInPixels.width() * 25.4 / dpi);
    case QPaintDevice::PdmHeightMM:
        return qRound(sizeInPixels.height() * 25.4 / dpi);
    case QPaintDevice::PdmNumColors:
        return 0x7fffffff;
    case QPaintDevice::PdmDepth:
        return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY:
        return dpi;
    case QPaintDevice::PdmDevicePixelRatio:
        return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled:
        // Qt asks for the ratio multiplied by its own scale factor; with a ratio of 1 that is the
        // scale factor itself.
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

} // namespace korvel
