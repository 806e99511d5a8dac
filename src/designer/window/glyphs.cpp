/*
 * Draws the tool-button pictures of the designer window in code. A static table maps each button
 * name to a drawing routine. DesignerGlyph looks the name up, runs the routine on a new
 * transparent 16 x 16 pixmap with a one-pixel dark pen, and wraps the pixmap in an icon. The
 * routines share three helpers: a page with a folded corner, centred text in a chosen font, and
 * filled boxes in the pen's colour. Every routine draws in the same 16 x 16 pixel space and relies
 * on the pen DesignerGlyph sets before calling it.
 */
#include "designer/window/glyphs.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace korvel {

namespace {

using Draw = std::function<void(QPainter &)>;

// Outline of a sheet with its top-right corner folded. The polygon cuts the corner from (10,1) to
// (13,4), and the two lines draw the fold's inner edges, which meet at (10,4). The new-document
// and preview glyphs both use it.
void page(QPainter &p)
{
    p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)}));
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

// Draws text centred in the whole 16 x 16 square, so callers choose only the pixel size and
// styles. The font stays set on the painter, so any text drawn later in the same routine also uses
// it.
void letters(QPainter &p, const QString &text, int pixelSize, bool bold = false, bool italic = false,
             bool underline = false)
{
    // A pixel size keeps the letter the same size on the 16-pixel pixmap whatever the screen's
    // resolution.
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
}

// Small boxes standing for elements, for the alignment buttons.
void boxes(QPainter &p, const QList<QRect> &rects)
{
    // The boxes are filled rather than outlined, in the current pen colour, so they match the
    // outlines drawn with that pen; the painter's brush is not touched.
    for (const QRect &r : rects)
        p.fillRect(r, p.pen().color());
}


// Built once, on first use, as a function-local static and shared by every later call. Keys are
// button object names, and QHash matches them case-sensitively, so a name spelled with other
// capitals gets no picture.
const QHash<QString, Draw> &drawings()
{
    static const QHash<QString, Draw> all = {
        {"NewSpeedButton", [](QPainter &p) { page(p); }},
        {"LoadSpeedButton", [](QPainter &p) {
             p.drawRect(1, 5, 12, 8);
             p.drawLine(1, 5, 3, 3);
             p.drawLine(3, 3, 7, 3);
             p.drawLine(7, 3, 8, 5);
             p.drawLine(11, 1, 14, 1);
             p.drawLine(14, 1, 14, 4);
         }},
        {"SaveSpeedButton", [](QPainter &p) {
             p.drawRect(1, 1, 13, 13);
             p.drawRect(4, 1, 7, 4);
             p.drawRect(3, 9, 9, 5);
         }},
        {"PrintSpeedButton", [](QPainter &p) {
             p.drawRect(4, 1, 7, 4);
             p.drawRect(1, 5, 13, 6);
             p.drawRect(4, 9, 7, 5);
         }},
        {"PreviewSpeedButton", [](QPainter &p) {
             // A page with a magnifier: a 5-pixel circle, and a handle running from its lower
             // right towards the corner.
             page(p);
             p.drawEllipse(5, 6, 5, 5);
             p.drawLine(10, 11, 13, 14);
         }},
        {"CutSpeedButton", [](QPainter &p) {
             p.drawEllipse(2, 10, 4, 4);
             p.drawEllipse(9, 10, 4, 4);
             p.drawLine(5, 10, 11, 1);
             p.drawLine(10, 10, 4, 1);
         }},
        {"CopySpeedButton", [](QPainter &p) {
             p.drawRect(1, 1, 8, 10);
             p.drawRect(6, 4, 8, 10);
         }},
        {"PasteSpeedButton", [](QPainter &p) {
             p.drawRect(2, 2, 10, 12);
             p.drawRect(5, 1, 4, 2);
             p.drawRect(7, 7, 7, 7);
         }},
        {"BringToFrontButton", [](QPainter &p) {
             p.drawRect(1, 1, 8, 8);
             boxes(p, {QRect(6, 6, 9, 9)});
         }},
        {"SendToBackButton", [](QPainter &p) {
             boxes(p, {QRect(1, 1, 9, 9)});
             // The white fill hides the part of the solid back box that lies under the front box,
             // so the outline reads as lying on top. The rest of the pixmap stays transparent.
             p.fillRect(6, 6, 9, 9, Qt::white);
             p.drawRect(6, 6, 8, 8);
         }},
        {"LeftButton", [](QPainter &p) {
             // The alignment glyphs share one scheme: a line for the edge or axis being aligned
             // to, and two boxes of different lengths placed against it.
             p.drawLine(1, 1, 1, 14);
             boxes(p, {QRect(3, 3, 10, 3), QRect(3, 9, 6, 3)});
         }},
        {"CenterHorizontalButton", [](QPainter &p) {
             p.drawLine(7, 1, 7, 14);
             boxes(p, {QRect(2, 3, 11, 3), QRect(4, 9, 7, 3)});
         }},
        {"RightButton", [](QPainter &p) {
             p.drawLine(14, 1, 14, 14);
             boxes(p, {QRect(2, 3, 10, 3), QRect(6, 9, 6, 3)});
         }},
        {"HorizontalEqualButton", [](QPainter &p) {
             // Three equal boxes at x 1, 6 and 11, the same distance apart, over a base line stand
             // for equal spacing.
             boxes(p, {QRect(1, 5, 3, 6), QRect(6, 5, 3, 6), QRect(11, 5, 3, 6)});
             p.drawLine(1, 13, 14, 13);
         }},
        {"ParentCenterHorizontalButton", [](QPainter &p) {
             p.drawRect(0, 3, 15, 9);
             boxes(p, {QRect(5, 5, 6, 6)});
         }},
        {"TopButton", [](QPainter &p) {
             p.drawLine(1, 1, 14, 1);
             boxes(p, {QRect(3, 3, 3, 10), QRect(9, 3, 3, 6)});
         }},
        {"CenterVerticalButton", [](QPainter &p) {
             p.drawLine(1, 7, 14, 7);
             boxes(p, {QRect(3, 2, 3, 11), QRect(9, 4, 3, 7)});
         }},
        {"BottomButton", [](QPainter &p) {
             p.drawLine(1, 14, 14, 14);
             boxes(p, {QRect(3, 2, 3, 10), QRect(9, 6, 3, 6)});
         }},
        {"VerticalEqualButton", [](QPainter &p) {
             boxes(p, {QRect(5, 1, 6, 3), QRect(5, 6, 6, 3), QRect(5, 11, 6, 3)});
             p.drawLine(13, 1, 13, 14);
         }},
        {"ParentCenterVerticalButton", [](QPainter &p) {
             p.drawRect(3, 0, 9, 15);
             boxes(p, {QRect(5, 5, 6, 6)});
         }},
        {"SpeedButton7", [](QPainter &p) {
             p.drawRect(1, 1, 13, 13);
             p.drawLine(4, 4, 11, 11);
             p.drawLine(11, 4, 4, 11);
         }},
        {"NormalSpeedButton", [](QPainter &p) {
             // The arrow is filled solid by setting the brush to the pen colour before the
             // polygon. The brush change lasts only for this pixmap, because each call paints with
             // a new painter.
             p.setBrush(p.pen().color());
             p.drawPolygon(QPolygon({QPoint(4, 1), QPoint(4, 13), QPoint(7, 10), QPoint(10, 15), QPoint(11, 14),
                                     QPoint(9, 9), QPoint(13, 9)}));
         }},
        {"BandSpeedButton", [](QPainter &p) {
             p.drawRect(1, 4, 13, 7);
             p.drawLine(1, 7, 4, 7);
         }},
        {"ChildSpeedbutton", [](QPainter &p) {
             p.drawRect(1, 1, 13, 5);
             p.drawRect(4, 9, 10, 5);
             p.drawLine(2, 6, 2, 11);
             p.drawLine(2, 11, 4, 11);
         }},
        {"SubdetailSpeedButton", [](QPainter &p) {
             p.drawRect(1, 1, 13, 4);
             p.drawRect(1, 6, 13, 4);
             p.drawRect(5, 11, 9, 4);
         }},
        {"GroupSpeedButton", [](QPainter &p) {
             p.drawRect(1, 1, 13, 3);
             p.drawRect(3, 6, 9, 3);
             p.drawRect(1, 11, 13, 3);
         }},
        {"LabelSpeedButton", [](QPainter &p) { letters(p, QStringLiteral("A"), 13, true); }},
        {"MemoSpeedButton", [](QPainter &p) {
             p.drawRect(1, 1, 13, 13);
             // Draws three text lines at y 4, 7 and 10; the next step, 13, is past the bound of
             // 11.
             for (int y = 4; y <= 11; y += 3)
                 p.drawLine(3, y, 12, y);
         }},
        {"ImageSpeedButton", [](QPainter &p) {
             p.drawRect(1, 2, 13, 11);
             p.drawPolyline(QPolygon({QPoint(2, 12), QPoint(6, 7), QPoint(9, 10), QPoint(11, 8), QPoint(13, 11)}));
             p.drawEllipse(9, 4, 2, 2);
         }},
        {"ShapeSpeedButton", [](QPainter &p) {
             p.drawRect(1, 1, 8, 8);
             p.drawEllipse(6, 6, 8, 8);
         }},
        {"SysdataSpeedButton", [](QPainter &p) {
             p.drawEllipse(1, 1, 13, 13);
             p.drawLine(7, 7, 7, 3);
             p.drawLine(7, 7, 10, 9);
         }},
        {"DBTextSpeedButton", [](QPainter &p) {
             p.drawEllipse(2, 1, 11, 4);
             p.drawLine(2, 3, 2, 12);
             p.drawLine(13, 3, 13, 12);
             // Draws the lower half of the cylinder's base ellipse. Qt angles are in sixteenths of
             // a degree, so 180 * 16 starts at the left and sweeps half a turn through the bottom.
             p.drawArc(2, 10, 11, 4, 180 * 16, 180 * 16);
             // The small letter is centred on the whole square, so it falls inside the cylinder
             // drawn above.
             letters(p, QStringLiteral("a"), 8);
         }},
        {"DBImageSpeedButton", [](QPainter &p) {
             p.drawEllipse(1, 1, 7, 3);
             p.drawLine(1, 2, 1, 7);
             p.drawLine(8, 2, 8, 7);
             p.drawRect(6, 7, 8, 7);
             p.drawPolyline(QPolygon({QPoint(7, 13), QPoint(9, 10), QPoint(11, 12), QPoint(13, 9)}));
         }},
        {"ExpressionSpeedButton", [](QPainter &p) { letters(p, QStringLiteral("f(x)"), 8, true); }},
        {"RichtextSpeedButton", [](QPainter &p) {
             p.drawRect(1, 1, 13, 13);
             letters(p, QStringLiteral("R"), 10, true, true);
         }},
        {"DBRichtextSpeedButton", [](QPainter &p) {
             p.drawEllipse(1, 1, 5, 3);
             p.drawRect(5, 5, 9, 9);
             p.setFont(QFont());
             QFont f;
             f.setPixelSize(8);
             f.setBold(true);
             p.setFont(f);
             // Centred in the 10 x 10 box at (5,5) rather than in the whole square, so the letter
             // sits inside the lower-right frame.
             p.drawText(QRect(5, 5, 10, 10), Qt::AlignCenter, QStringLiteral("R"));
         }},
        {"TeechartSpeedButton", [](QPainter &p) {
             p.drawLine(1, 14, 14, 14);
             p.drawLine(1, 1, 1, 14);
             boxes(p, {QRect(3, 8, 2, 5), QRect(7, 4, 2, 9), QRect(11, 6, 2, 7)});
         }},
        {"DBBarcodeSpeedButton", [](QPainter &p) {
             // Bars at uneven x positions form the barcode. This data variant starts them at y 5
             // to leave room for the small ellipse above.
             for (int x : {1, 3, 4, 7, 9, 12, 14})
                 p.drawLine(x, 5, x, 14);
             p.drawEllipse(1, 0, 6, 3);
         }},
        {"BarcodeSpeedButton", [](QPainter &p) {
             for (int x : {1, 3, 4, 7, 9, 12, 14})
                 p.drawLine(x, 2, x, 13);
         }},
        {"CheckboxSpeedButton", [](QPainter &p) {
             p.drawRect(2, 2, 11, 11);
             p.drawPolyline(QPolygon({QPoint(4, 7), QPoint(7, 10), QPoint(11, 4)}));
         }},
        {"GridSpeedButton", [](QPainter &p) {
             p.drawRect(1, 1, 13, 13);
             p.drawLine(1, 5, 14, 5);
             p.drawLine(1, 10, 14, 10);
             p.drawLine(5, 1, 5, 14);
             p.drawLine(10, 1, 10, 14);
         }},
        {"BoldSpeedButton", [](QPainter &p) { letters(p, QStringLiteral("V"), 13, true); }},
        {"ItalicSpeedButton", [](QPainter &p) { letters(p, QStringLiteral("I"), 13, false, true); }},
        {"UnderlineSpeedButton", [](QPainter &p) { letters(p, QStringLiteral("O"), 12, false, false, true); }},
        {"TextLeftAlignButton", [](QPainter &p) {
             // Draws five lines at y 2, 5, 8, 11 and 14. Odd y values (5 and 11) get the short
             // line, so long and short lines alternate. Here the short lines stop at x 9, leaving
             // the left edge even.
             for (int y = 2; y <= 14; y += 3)
                 p.drawLine(1, y, y % 2 ? 9 : 14, y);
         }},
        {"TextCenterAlignButton", [](QPainter &p) {
             // Short lines run from x 4 to 11, centred under the long lines that run from 1 to 14.
             for (int y = 2; y <= 14; y += 3)
                 p.drawLine(y % 2 ? 4 : 1, y, y % 2 ? 11 : 14, y);
         }},
        {"TextRightAlignButton", [](QPainter &p) {
             // Short lines start at x 6 and every line ends at 14, which gives the ragged left
             // edge.
             for (int y = 2; y <= 14; y += 3)
                 p.drawLine(y % 2 ? 6 : 1, y, 14, y);
         }},
        {"FontColorSpeedbutton", [](QPainter &p) {
             letters(p, QStringLiteral("A"), 11, true);
             // The bar under the letter stands for the text colour and is drawn in the pen colour
             // like the rest.
             p.fillRect(1, 13, 14, 3, p.pen().color());
         }},
        {"FrameSpeedButton", [](QPainter &p) {
             // A copy of the pen, widened to 2 pixels, so the frame stands out against the
             // one-pixel outlines of the other glyphs.
             QPen pen = p.pen();
             pen.setWidth(2);
             p.setPen(pen);
             p.drawRect(2, 2, 12, 12);
         }},
    };
    return all;
}

} // namespace

QIcon DesignerGlyph(const QString &buttonName)
{
    // value() gives an empty std::function for a missing key, which tests false, so an unknown
    // name returns a null icon without painting anything.
    const Draw draw = drawings().value(buttonName);
    if (!draw)
        return QIcon();
    // A new pixmap for every call, filled transparent before painting, because a new QPixmap's
    // content is not initialised.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // A dark grey pen one pixel wide, set before every routine; the routines that fill shapes take
    // this colour too.
    painter.setPen(QPen(QColor(32, 32, 32), 1));
    draw(painter);
    // Painting is ended before the pixmap is handed to the icon.
    painter.end();
    QIcon icon(pixmap);
    return icon;
}

} // namespace korvel
