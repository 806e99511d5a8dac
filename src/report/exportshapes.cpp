/*
 * Hands backgrounds, frames and vertical lines to an export filter as shape elements. Each public
 * function fills a ShapeSpec, and send copies it onto the single shape kept per filter, sizes it
 * in 96-dpi reference pixels and passes it to AcceptGraphic at its device position.
 * ReadExportGraphic works in the other direction, turning a printable's native size back into
 * reference pixels for document exports.
 */
#include "report/exportshapes.h"

#include "output/export/pdfexportsupport.h"
#include "output/exportfilter.h"
#include "report/elements/graphicelements.h"
#include "report/printable.h"
#include "report/report.h"
#include "report/frame.h"
#include "report/graphics.h"

#include <QHash>
#include <QMetaEnum>
#include <QMetaProperty>

#include <cmath>
#include <memory>

namespace korvel {

namespace {

// Pen and brush flags choose a solid or a clear style; both colours are applied either way.
struct ShapeSpec
{
    TKRShapeType shape = krsRectangle;
    QRect rect;
    bool pen = false;
    QColor penColour = Qt::black;
    int penWidth = 1;
    bool brush = false;
    QColor brushColour = Qt::white;
};

// One shape per filter, made on first use and deleted with the filter: a
// report sends a background per band and element, and making a widget for
// each was a good part of an export's time. Filters read the shape at once
// and keep nothing of it, and every property that varies is set anew.
TKRShape &shapeFor(TKRExportFilter &filter)
{
    // Keyed by filter address; the entry and its shape are removed when that filter is destroyed.
    static QHash<const TKRExportFilter *, TKRShape *> shapes;
    TKRShape *&shape = shapes[&filter];
    if (!shape) {
        shape = new TKRShape;
        const TKRExportFilter *key = &filter;
        // Captures the address rather than the filter, so the lookup still works while the filter
        // is being destroyed.
        QObject::connect(&filter, &QObject::destroyed, [key] { delete shapes.take(key); });
    }
    return *shape;
}

void send(TKRExportFilter &filter, const ShapeSpec &spec)
{
    TKRShape &shape = shapeFor(filter);
    SetExportSize(shape, spec.rect.width(), spec.rect.height());
    shape.SetShape(spec.shape);
    shape.Pen()->SetColor(FromQColor(spec.penColour));
    shape.Pen()->SetWidth(spec.penWidth);
    shape.Pen()->SetStyle(spec.pen ? TKREnums::psSolid : TKREnums::psClear);
    shape.Brush()->SetColor(FromQColor(spec.brushColour));
    shape.Brush()->SetStyle(spec.brush ? TKREnums::bsSolid : TKREnums::bsClear);
    filter.AcceptGraphic(&shape, spec.rect.left(), spec.rect.top());
}

} // namespace

void ExportRectangle(TKRExportFilter &filter, const QRect &r, const QColor &fill)
{
    ShapeSpec s;
    s.rect = r;
    // Fill only: the pen stays clear.
    s.brush = true;
    s.brushColour = fill;
    send(filter, s);
}

void ExportFrame(TKRExportFilter &filter, const TKRDeviceRect &r, double fx, double fy, const TKRFrame &frame,
                 const QColor *background)
{
    const QRect rect(r.left, r.top, r.width(), r.height());
    if (background)
        ExportRectangle(filter, rect, *background);
    if (!frame.AnyFrame())
        return;
    // th comes from the vertical factor and is the height of the top and bottom strips; tv comes
    // from the horizontal factor and is the width of the side strips.
    const int th = frame.Thickness(fy);
    const int tv = frame.Thickness(fx);
    const QColor colour = ToQColor(frame.Color());
    if (frame.AllSides()) {
        ShapeSpec s;
        s.rect = rect;
        s.pen = true;
        s.penColour = colour;
        // With all four sides set, a single outlined rectangle uses tv as its pen width.
        s.penWidth = tv;
        send(filter, s);
        return;
    }
    auto line = [&](TKRShapeType type, const QRect &area) {
        ShapeSpec s;
        s.shape = type;
        s.rect = area;
        s.pen = true;
        s.penColour = colour;
        s.penWidth = type == krsHorLine ? th : tv;
        send(filter, s);
    };
    if (frame.DrawTop())
        line(krsHorLine, QRect(r.left, r.top, r.width(), th));
    // Right and bottom are exclusive, so with top 100, bottom 200 and th 3 the bottom strip covers
    // rows 197 to 199, inside the rectangle.
    if (frame.DrawBottom())
        line(krsHorLine, QRect(r.left, r.bottom - th, r.width(), th));
    if (frame.DrawLeft())
        line(krsVertLine, QRect(r.left, r.top, tv, r.height()));
    if (frame.DrawRight())
        line(krsVertLine, QRect(r.right - tv, r.top, tv, r.height()));
}

void ExportVerticalLine(TKRExportFilter &filter, int x, int top, int height, int penWidth, const QColor &colour)
{
    ShapeSpec s;
    s.shape = krsVertLine;
    // Centres the line on x: pen width 3 at x 50 gives left 49 and width 3. A zero pen width still
    // gets a rectangle 1 pixel wide.
    s.rect = QRect(x - penWidth / 2, top, qMax(1, penWidth), height);
    s.pen = true;
    s.penColour = colour;
    s.penWidth = penWidth;
    send(filter, s);
}

void SetExportSize(TKRPrintable &element, int width, int height)
{
    element.SetBounds(0, 0, width, height);
    // The native unit is 0.1 mm and one inch is 254 of them, so 96 pixels become 254.
    element.Size()->SetNative(TKRPrintableSize::iWidth, width * 254.0 / 96.0);
    element.Size()->SetNative(TKRPrintableSize::iHeight, height * 254.0 / 96.0);
}

bool ReadExportGraphic(QObject *element, TKRDocumentGraphic &g)
{
    auto *printable = qobject_cast<TKRPrintable *>(element);
    if (!printable)
        return false;
    g.name = element->objectName();
    // Pixels of the 96-dpi reference device, whatever the design zoom.
    g.width = int(std::nearbyint(printable->Size()->Native(TKRPrintableSize::iWidth) * 96.0 / 254.0));
    g.height = int(std::nearbyint(printable->Size()->Native(TKRPrintableSize::iHeight) * 96.0 / 254.0));
    g.tag = printable->Tag();
    return printable->DescribeForExport(g);
}

} // namespace korvel
