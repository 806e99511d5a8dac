#pragma once

#include "output/export/exporthost.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <cmath>
#include <functional>

class QObject;

namespace korvel {

class TKRPrinter;

// What the document exports (PDF, HTML, XML) need to know of one printed
// element. The report model lives in a higher layer, so the element is read
// through its published properties or through a reader the report layer
// registers (see TKRDocumentExportHooks).
struct TKRDocumentGraphic
{
    enum Kind { Other, Shape, Image, DBImage };
    Kind kind = Other;
    QString name;
    int width = 0;  // pixels of the 96-dpi device
    int height = 0;

    // Shapes. shapeType is the element's shape as its ordinal in the order
    // krsRectangle, krsCircle, krsVertLine, krsHorLine, krsTopAndBottom,
    // krsRightAndLeft, krsRoundRect, krsLeftDiagonal, krsRightDiagonal.
    int shapeType = 0;
    QColor penColour = Qt::black;
    int penWidth = 1;
    bool penClear = false;
    QColor brushColour = Qt::white;
    bool brushClear = false;
    bool brushSolid = true;
    int vertAdjust = 0;

    // Pictures. For a field picture, hasField tells whether the element is
    // bound to a field and picture holds the field's picture.
    bool stretch = false;
    int tag = 0;
    // A picture whose element carries this tag goes into the document at its
    // own size and is scaled to the element by the page, stretched or not.
    static constexpr int NaturalSizeTag = 999;
    bool hasField = true;
    QImage picture;
    bool pictureIsBitmap = true;
};

namespace shapetype {
enum : int {
    krsRectangle, krsCircle, krsVertLine, krsHorLine, krsTopAndBottom, krsRightAndLeft,
    krsRoundRect, krsLeftDiagonal, krsRightDiagonal
};
}

// The report layer registers these at start-up; each may stay empty.
struct TKRDocumentExportHooks
{
    // The name of the text element printing now, and the detail number of
    // the controller loop printing now (written by the XML document).
    std::function<QString()> currentElementName;
    std::function<int()> currentDetailNumber;
    // Fills the description of element; false leaves the property reader to it.
    std::function<bool(QObject *element, TKRDocumentGraphic &graphic)> readGraphic;
};
void setDocumentExportHooks(TKRDocumentExportHooks hooks);
const TKRDocumentExportHooks &documentExportHooks();

// The element described through the registered reader (the report layer's
// asks the element itself), else through its published properties (Shape,
// Pen, Brush, Width, Height, Picture, ...): this layer's exports then work
// without the report model, for objects of any origin with those properties.
TKRDocumentGraphic readDocumentGraphic(QObject *element);

// A colour property value: a QColor, or a colour number whose low three
// bytes are red, green and blue and whose negative values name the usual
// system colours.
QColor colourFromValue(const QVariant &value, const QColor &fallback = Qt::black);

// The page producer's conversions as an export run sees them. Without a
// producer the 96-dpi page store factors apply.
struct TKRDocumentPage
{
    long double dotsX = 96.0L / 254.0L;
    long double dotsY = 96.0L / 254.0L;
    double leftWaste = 0;
    double topWaste = 0;
    TKRPrinter *printer = nullptr;

    int deviceX(double x) const;
    int deviceY(double y) const;
};
TKRDocumentPage documentPageOf(QObject *owner);

// The page geometry of the report behind owner; without one, the paper
// given to Start and no margins.
TKRExportPageGeometry documentGeometryOf(QObject *owner, double paperWidth, double paperLength);

// The font colour of the text being exported (black without a report).
QColor documentTextColour(QObject *owner);

// Text width in pixels of the 96-dpi device, as a scratch canvas measures it.
int documentTextWidth(const QFont &font, const QString &text);

// The font size in whole points.
int documentFontSize(const QFont &font);

// Writes the finished document in one go through the filters' output file:
// a failure leaves the previous file and throws EKRFileError with a Dutch
// message; a stopped run of owner writes nothing.
void writeDocumentFile(const QString &fileName, const QByteArray &bytes, QObject *owner);

// A colour as "#RRGGBB".
QString hexColour(const QColor &colour);

// Rounding halves to the even neighbour, as every conversion here does.
inline int roundHalfEven(double v) { return int(std::nearbyint(v)); }

} // namespace korvel
