/*
 * Reads what the document exports need from printed elements and from the running report.
 * readDocumentGraphic first asks the hook that the report layer stored through
 * setDocumentExportHooks; otherwise it walks the element's Qt meta-object properties into a
 * TKRDocumentGraphic. documentPageOf, documentGeometryOf and documentTextColour ask the export
 * host found for the owner. Without a host they fall back to 96-dpi factors, the paper given by
 * the caller, or black. The hooks live in one function-local static shared by every export in the
 * process.
 */
#include "output/export/pdfexportsupport.h"

#include "output/export/exportfile.h"
#include "output/export/exporthost.h"
#include "output/printer.h"
#include "platform/storedcolour.h"
#include "platform/textmeasure.h"

#include "output/krerror.h"

#include <QDir>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

namespace korvel {

namespace {

TKRDocumentExportHooks &hooksStore()
{
    // A function-local static is built on first use, so registering hooks needs no particular
    // start-up order.
    static TKRDocumentExportHooks hooks;
    return hooks;
}

// The class name without its namespace, for this class and its bases:
// "korvel::TKRDesignShape" also answers to "TKRShape".
bool inheritsPlain(const QObject *object, const char *plainName)
{
    // Walks from the object's own class up through each base until the chain ends at the root
    // class.
    for (const QMetaObject *m = object->metaObject(); m; m = m->superClass()) {
        QByteArray name(m->className());
        // lastIndexOf strips every namespace level at once, so "a::b::TKRShape" gives "TKRShape".
        const int colons = name.lastIndexOf("::");
        if (colons >= 0)
            name = name.mid(colons + 2);
        if (name == plainName)
            return true;
    }
    return false;
}

QVariant property(const QObject *object, const char *name)
{
    // A null object gives an invalid QVariant, which the callers treat as an absent property.
    return object ? object->property(name) : QVariant();
}

// An enumeration property as its value name ("psClear"), or its number as text.
QString enumKey(const QObject *object, const char *name)
{
    if (!object)
        return {};
    const QMetaObject *m = object->metaObject();
    const int index = m->indexOfProperty(name);
    // An unknown property gives an empty string. shapeOrdinal turns that into 0, and the pen and
    // brush tests read it as not clear.
    if (index < 0)
        return {};
    const QMetaProperty p = m->property(index);
    const QVariant v = p.read(object);
    if (p.isEnumType()) {
        // valueToKey gives null for a number without a name, and that case falls through to the
        // number as text.
        const char *key = p.enumerator().valueToKey(v.toInt());
        if (key)
            return QString::fromLatin1(key);
    }
    return v.toString();
}

int shapeOrdinal(const QString &key)
{
    static const char *const names[] = {"krsRectangle", "krsCircle",      "krsVertLine",
                                        "krsHorLine",   "krsTopAndBottom", "krsRightAndLeft",
                                        "krsRoundRect", "krsLeftDiagonal", "krsRightDiagonal"};
    // Names are matched first, then numbers; anything outside 0..8 becomes 0. For example,
    // "krsRoundRect" gives 6, "7" gives 7 and "12" gives 0.
    for (int i = 0; i < 9; ++i)
        if (key == QLatin1String(names[i]))
            return i;
    bool ok = false;
    const int n = key.toInt(&ok);
    return ok && n >= 0 && n < 9 ? n : 0;
}

QImage imageFromValue(const QVariant &value, bool *isBitmap)
{
    // Only a value that really is a QImage is returned as it is; other types fall through to the
    // tests below.
    if (value.canConvert<QImage>() && value.metaType().id() == QMetaType::QImage)
        return value.value<QImage>();
    if (value.metaType().id() == QMetaType::QPixmap)
        return value.value<QPixmap>().toImage();
    // A picture held by an object is read through that object's IsBitmap and Image properties. The
    // inner call passes null, so isBitmap is set only from the outer holder.
    if (QObject *holder = value.value<QObject *>()) {
        if (isBitmap) {
            const QVariant bitmap = holder->property("IsBitmap");
            if (bitmap.isValid())
                *isBitmap = bitmap.toBool();
        }
        return imageFromValue(holder->property("Image"), nullptr);
    }
    return {};
}

void readByProperties(QObject *element, TKRDocumentGraphic &g)
{
    // TKRDBImage is tested before TKRImage, so a class answering to both is read as a field
    // picture. Any other element keeps the kind Other, which the filters skip.
    if (inheritsPlain(element, "TKRShape"))
        g.kind = TKRDocumentGraphic::Shape;
    else if (inheritsPlain(element, "TKRDBImage"))
        g.kind = TKRDocumentGraphic::DBImage;
    else if (inheritsPlain(element, "TKRImage"))
        g.kind = TKRDocumentGraphic::Image;
    else
        return;

    g.name = element->objectName();
    const QVariant w = property(element, "Width");
    const QVariant h = property(element, "Height");
    auto *widget = qobject_cast<QWidget *>(element);
    // A published Width or Height wins. Otherwise the widget's own size is used, and 0 when the
    // element is not a widget either.
    g.width = w.isValid() ? w.toInt() : (widget ? widget->width() : 0);
    g.height = h.isValid() ? h.toInt() : (widget ? widget->height() : 0);

    if (g.kind == TKRDocumentGraphic::Shape) {
        g.shapeType = shapeOrdinal(enumKey(element, "Shape"));
        const QObject *pen = property(element, "Pen").value<QObject *>();
        const QObject *brush = property(element, "Brush").value<QObject *>();
        if (pen) {
            g.penColour = colourFromValue(pen->property("Color"), Qt::black);
            const QVariant width = pen->property("Width");
            g.penWidth = width.isValid() ? width.toInt() : 1;
            const QString style = enumKey(pen, "Style");
            // Styles are compared both by name and by number, because enumKey returns the number
            // as text when the property is not a registered enum.
            g.penClear = style == QLatin1String("psClear") || style == QLatin1String("5");
        }
        if (brush) {
            g.brushColour = colourFromValue(brush->property("Color"), Qt::white);
            const QString style = enumKey(brush, "Style");
            g.brushClear = style == QLatin1String("bsClear") || style == QLatin1String("1");
            // An empty style, as from a brush without a Style property, counts as solid.
            g.brushSolid = style.isEmpty() || style == QLatin1String("bsSolid") || style == QLatin1String("0");
        }
        g.vertAdjust = property(element, "VertAdjust").toInt();
        return;
    }

    g.stretch = property(element, "Stretch").toBool();
    g.tag = property(element, "Tag").toInt();
    if (g.kind == TKRDocumentGraphic::DBImage)
        g.hasField = !property(element, "DataField").toString().trimmed().isEmpty();
    g.picture = imageFromValue(property(element, "Picture"), &g.pictureIsBitmap);
}

} // namespace

void setDocumentExportHooks(TKRDocumentExportHooks hooks)
{
    hooksStore() = std::move(hooks);
}

const TKRDocumentExportHooks &documentExportHooks()
{
    return hooksStore();
}

TKRDocumentGraphic readDocumentGraphic(QObject *element)
{
    TKRDocumentGraphic g;
    if (!element)
        return g;
    const TKRDocumentExportHooks &hooks = documentExportHooks();
    if (hooks.readGraphic && hooks.readGraphic(element, g))
        return g;
    // A hook that returned false may already have written into g, so g is reset before the
    // property reader fills it.
    g = TKRDocumentGraphic();
    readByProperties(element, g);
    return g;
}

QColor colourFromValue(const QVariant &value, const QColor &fallback)
{
    if (!value.isValid())
        return fallback;
    if (value.metaType().id() == QMetaType::QColor)
        return value.value<QColor>();
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok)
        return fallback;
    // A number is handed to ColourFromStoredValue. A value that converts neither to a colour nor
    // to a number gives the fallback.
    return ColourFromStoredValue(qint32(n));
}

int TKRDocumentPage::deviceX(double x) const
{
    // Subtracts the printer's left margin and scales to device pixels, rounding halves to even.
    // With the default factor 96/254 and no margin, x = 127 gives 48.
    return int(std::nearbyint(double((x - leftWaste) * dotsX)));
}

int TKRDocumentPage::deviceY(double y) const
{
    return int(std::nearbyint(double((y - topWaste) * dotsY)));
}

TKRDocumentPage documentPageOf(QObject *owner)
{
    TKRDocumentPage page;
    TKRExportHost *host = exportHost(owner);
    TKRPrinter *printer = host ? host->exportRunningPrinter() : nullptr;
    // The running printer counts only when it reports a resolution. Otherwise the page store is
    // tried, and without either the default factors stay.
    if (!printer || printer->DotsPerUnitX() <= 0)
        printer = host ? host->exportPageStore() : nullptr;
    if (printer && printer->DotsPerUnitX() > 0 && printer->DotsPerUnitY() > 0) {
        page.printer = printer;
        page.dotsX = printer->DotsPerUnitX();
        page.dotsY = printer->DotsPerUnitY();
        page.leftWaste = printer->leftWaste();
        page.topWaste = printer->topWaste();
    }
    return page;
}

TKRExportPageGeometry documentGeometryOf(QObject *owner, double paperWidth, double paperLength)
{
    if (TKRExportHost *host = exportHost(owner)) {
        TKRExportPageGeometry g = host->exportPageGeometry();
        // A host geometry with a zero width or length is ignored. For example, with paper 2970 by
        // 2100 from the caller, landscape becomes true.
        if (g.paperWidth > 0 && g.paperLength > 0)
            return g;
    }
    TKRExportPageGeometry g;
    g.paperWidth = paperWidth > 0 ? paperWidth : 2100;
    g.paperLength = paperLength > 0 ? paperLength : 2970;
    g.landscape = g.paperWidth > g.paperLength;
    return g;
}

QColor documentTextColour(QObject *owner)
{
    TKRExportHost *host = exportHost(owner);
    return host ? host->exportTextColour() : QColor(Qt::black);
}

int documentTextWidth(const QFont &font, const QString &text)
{
    // The measured width is a real number; it is rounded with halves going to the even neighbour.
    return int(std::nearbyint(TextMeasure::width(font, text)));
}

int documentFontSize(const QFont &font)
{
    return exportFontPoints(font);
}

void writeDocumentFile(const QString &fileName, const QByteArray &bytes, QObject *owner)
{
    TKRExportFile::writeWhole(fileName, bytes, owner);
}

QString hexColour(const QColor &colour)
{
    // Each channel becomes two upper-case hex digits: red 255, green 128 and blue 0 give
    // "#FF8000".
    return QString::asprintf("#%2.2X%2.2X%2.2X", colour.red(), colour.green(), colour.blue());
}

} // namespace korvel
