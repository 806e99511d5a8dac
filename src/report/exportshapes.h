#pragma once

#include <QColor>
#include <QObject>
#include <QRect>

namespace korvel {

class TKRExportFilter;
struct TKRDocumentGraphic;
class TKRPrintable;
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

// Gives a temporary element made for a filter its size in pixels of the
// 96-dpi reference device (it has no report whose units would apply).
void SetExportSize(TKRPrintable &element, int width, int height);

// Describes a printable element for the document exports: its name, size
// and tag, and whatever the element tells of itself (DescribeForExport);
// false for anything else.
bool ReadExportGraphic(QObject *element, TKRDocumentGraphic &graphic);

} // namespace korvel
