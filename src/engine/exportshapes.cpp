/*
 * Turns rectangles, frames and vertical lines into shape objects that an export filter accepts as
 * graphics. Each public function fills a ShapeSpec in device units and hands it to send. send
 * creates a shape by its registered class name, sets size, kind, pen and brush through Qt
 * properties, and passes it with its top-left corner to the filter. When no shape class is
 * registered or creation fails, nothing is exported.
 */
#include "engine/exportshapes.h"

#include "output/exportfilter.h"
#include "platform/classregistry.h"
#include "report/frame.h"
#include "report/graphics.h"

#include <QMetaEnum>
#include <QMetaProperty>

#include <memory>

namespace korvel {

namespace {

// The defaults describe a rectangle with neither pen nor brush drawn, so callers switch on only
// what they need.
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

// Writes an enum property by key name. A missing property, a non-enum property or an unknown key
// leaves the object untouched.
void setEnum(QObject *object, const char *name, const char *key)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        return;
    const QMetaProperty p = meta->property(index);
    bool ok = false;
    const int value = p.isEnumType() ? p.enumerator().keyToValue(key, &ok) : -1;
    if (ok)
        p.write(object, value);
}

void send(TKRExportFilter &filter, const ShapeSpec &spec)
{
    ClassRegistry &registry = ClassRegistry::instance();
    if (!registry.isRegistered(QStringLiteral("TKRShape")))
        return;
    // The shape is owned here and destroyed when send returns, after AcceptGraphic has been
    // called.
    std::unique_ptr<QObject> shape(registry.create(QStringLiteral("TKRShape"), nullptr, nullptr));
    if (!shape)
        return;
    shape->setProperty("Width", spec.rect.width());
    shape->setProperty("Height", spec.rect.height());
    const QMetaEnum shapes = QMetaEnum::fromType<TKREnums::TKRShapeType>();
    setEnum(shape.get(), "Shape", shapes.valueToKey(spec.shape));
    // Pen and brush are set only when the shape exposes them as object properties. Their style is
    // solid or clear according to the spec's flags.
    if (auto *pen = shape->property("Pen").value<QObject *>()) {
        pen->setProperty("Color", int(FromQColor(spec.penColour)));
        pen->setProperty("Width", spec.penWidth);
        setEnum(pen, "Style", spec.pen ? "psSolid" : "psClear");
    }
    if (auto *brush = shape->property("Brush").value<QObject *>()) {
        brush->setProperty("Color", int(FromQColor(spec.brushColour)));
        setEnum(brush, "Style", spec.brush ? "bsSolid" : "bsClear");
    }
    filter.AcceptGraphic(shape.get(), spec.rect.left(), spec.rect.top());
}

} // namespace

void ExportRectangle(TKRExportFilter &filter, const QRect &r, const QColor &fill)
{
    ShapeSpec s;
    s.rect = r;
    s.brush = true;
    s.brushColour = fill;
    send(filter, s);
}

void ExportFrame(TKRExportFilter &filter, const TKRDeviceRect &r, double fx, double fy, const TKRFrame &frame,
                 const QColor *background)
{
    const QRect rect(r.left, r.top, r.width(), r.height());
    // The background goes out first, so the frame lines follow it.
    if (background)
        ExportRectangle(filter, rect, *background);
    if (!frame.AnyFrame())
        return;
    // Horizontal lines take their thickness from the vertical resolution and vertical lines from
    // the horizontal one.
    const int th = frame.Thickness(fy);
    const int tv = frame.Thickness(fx);
    const QColor colour = ToQColor(frame.Color());
    // A frame on all four sides becomes one outlined rectangle, with the vertical-line thickness
    // as its pen width.
    if (frame.AllSides()) {
        ShapeSpec s;
        s.rect = rect;
        s.pen = true;
        s.penColour = colour;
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
    // Bottom and right lines are moved inward by their thickness so that they stay within the
    // rectangle.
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
    // The line's area is centred on x, so pen width 3 at x 100 spans 99 to 101. A zero pen width
    // still gets an area one unit wide.
    s.rect = QRect(x - penWidth / 2, top, qMax(1, penWidth), height);
    s.pen = true;
    s.penColour = colour;
    s.penWidth = penWidth;
    send(filter, s);
}

} // namespace korvel
