#pragma once

#include <QColor>
#include <QRect>

namespace korvel {

class TKRExportFilter;
class TKRFrame;
struct TKRDeviceRect;

// Backgrounds, frames and lines reach an export filter as temporary shape
// elements at device positions, as if they were shapes on the report. The
// shape class comes from the class registry; without it the filter simply
// receives no graphic.
void ExportRectangle(TKRExportFilter &filter, const QRect &deviceRect, const QColor &fill);
// The frame around rect: for an opaque element (background valid) first its
// background, then one outlined rectangle when all four sides are set,
// otherwise a line shape per side.
void ExportFrame(TKRExportFilter &filter, const TKRDeviceRect &rect, double fx, double fy, const TKRFrame &frame,
                 const QColor *background);
void ExportVerticalLine(TKRExportFilter &filter, int x, int top, int height, int penWidth, const QColor &colour);

} // namespace korvel
