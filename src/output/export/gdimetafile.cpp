/*
 * Converts one recorded page into a Windows metafile, either the placeable 16-bit kind or the
 * enhanced 32-bit kind. convert replays the page through a QPainter onto GdiDevice, whose
 * GdiEngine turns each paint call into RecordSink calls. Along the way it maps points through the
 * current transform, creates a pen, brush or font object once per distinct value, selects an
 * object only when it changes, and brackets each clip with a save and restore. The chosen sink
 * appends little-endian records to a buffer as they arrive. In finish it prefixes the headers,
 * which need totals known only at the end.
 */
#include "output/export/gdimetafile.h"

#include "platform/codepage.h"
#include "platform/pagemetafile.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <memory>

namespace korvel {

namespace {

// ---------------------------------------------------------------- objects

struct PenKey
{
    quint16 style = 0; // PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL
    // Width in device units after the transform's scale, as penKey computes it.
    qint32 width = 0;
    quint32 colour = 0;
    bool operator==(const PenKey &o) const { return style == o.style && width == o.width && colour == o.colour; }
};

struct BrushKey
{
    quint16 style = 0; // BS_SOLID, BS_NULL, BS_HATCHED
    quint32 colour = 0;
    quint16 hatch = 0;
    bool operator==(const BrushKey &o) const { return style == o.style && colour == o.colour && hatch == o.hatch; }
};

struct FontKey
{
    qint32 height = 0; // negative: character height
    // Tenths of a degree. drawTextItem negates the transform's angle, so a transform rotated by 90
    // degrees (m11 = 0, m12 = 1) gives -900.
    qint32 escapement = 0;
    // Only a starting value; drawTextItem replaces it with the QFont weight bounded to 1..1000.
    qint32 weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString face;
    bool operator==(const FontKey &o) const
    {
        return height == o.height && escapement == o.escapement && weight == o.weight && italic == o.italic
               && underline == o.underline && strikeOut == o.strikeOut && face == o.face;
    }
};

enum : quint16 { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5 };
enum : quint16 { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2 };
enum : quint16 { ALTERNATE = 1, WINDING = 2 };
constexpr quint16 TA_BASELINE = 24;
constexpr quint16 BK_TRANSPARENT = 1;
constexpr quint32 SRCCOPY = 0x00CC0020;

// Packs the colour with red in the low byte and drops alpha; for example, pure red (255, 0, 0)
// gives 0x000000FF and pure blue gives 0x00FF0000.
quint32 colorRef(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

// A 24-bit bottom-up device-independent bitmap: header, then the rows.
QByteArray dib(const QImage &source, QByteArray *header)
{
    // The source is painted onto white first, so transparent pixels come out white and any image
    // format is read as 32-bit RGB.
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, source);
    }
    const int w = flat.width(), h = flat.height();
    // Each row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int stride = ((w * 3) + 3) & ~3;
    QByteArray bits(qsizetype(stride) * h, '\0');
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(flat.constScanLine(y));
        // Rows are stored bottom-up, so image row y goes to row h-1-y, and each pixel is written
        // blue, green, red.
        char *out = bits.data() + qsizetype(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            out[x * 3] = char(qBlue(line[x]));
            out[x * 3 + 1] = char(qGreen(line[x]));
            out[x * 3 + 2] = char(qRed(line[x]));
        }
    }
    // The header is 40 bytes: its own size, width, a positive height for bottom-up rows, one
    // plane, 24 bits, no compression, then the size of the bits. The resolution and palette fields
    // stay zero.
    QByteArray bih(40, '\0');
    char *p = bih.data();
    qToLittleEndian(quint32(40), p);
    qToLittleEndian(qint32(w), p + 4);
    qToLittleEndian(qint32(h), p + 8);
    qToLittleEndian(quint16(1), p + 12);
    qToLittleEndian(quint16(24), p + 14);
    qToLittleEndian(quint32(0), p + 16);
    qToLittleEndian(quint32(bits.size()), p + 20);
    *header = bih;
    return bits;
}

// Appends values in little-endian order whatever the host byte order; f32 writes the float's raw
// bit pattern as a 32-bit value.
class Bytes
{
public:
    QByteArray data;
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v) { raw(qToLittleEndian(v)); }
    void i16(qint16 v) { raw(qToLittleEndian(v)); }
    void u32(quint32 v) { raw(qToLittleEndian(v)); }
    void i32(qint32 v) { raw(qToLittleEndian(v)); }
    void f32(float v) { quint32 b; std::memcpy(&b, &v, 4); u32(b); }
    // Zero-fills up to the next multiple, measured from the start of this buffer; for example, 7
    // bytes padded to 4 become 8.
    void pad(qsizetype multiple) { while (data.size() % multiple) data.append('\0'); }

private:
    template <typename T> void raw(T v) { data.append(reinterpret_cast<const char *>(&v), sizeof v); }
};

// ---------------------------------------------------------------- record sinks

class RecordSink
{
public:
    virtual ~RecordSink() = default;
    // object is the engine's index, counted from 0 in creation order. WmfSink does not write it;
    // EmfSink writes object + 1 as the handle.
    virtual void createPen(int object, const PenKey &pen) = 0;
    virtual void createBrush(int object, const BrushKey &brush) = 0;
    virtual void createFont(int object, const FontKey &font) = 0;
    virtual void selectObject(int object) = 0;
    virtual void setTextColour(quint32 colour) = 0;
    virtual void setPolyFillMode(quint16 mode) = 0;
    virtual void polyline(const QPolygon &points) = 0;
    virtual void polygon(const QPolygon &points) = 0;
    virtual void polyPolygon(const QList<QPolygon> &polygons) = 0;
    virtual void rectangle(const QRect &r) = 0;
    virtual void ellipse(const QRect &r) = 0;
    virtual void text(const QPoint &at, const QString &text, const QFont &measureFont) = 0;
    virtual void pixel(const QPoint &at, quint32 colour) = 0;
    virtual void image(const QRect &target, const QImage &image) = 0;
    virtual void saveDC() = 0;
    virtual void restoreDC() = 0;
    virtual void intersectClip(const QRect &r) = 0;
    // Texts on their baseline, never filling their background.
    virtual void textModes() = 0;
    // Called once, after all drawing. objects is how many objects the engine created, used for the
    // header's object count.
    virtual QByteArray finish(int objects) = 0;
};

// Clamps to the 16-bit range that WMF coordinates and sizes take, so 40000 becomes 32767 instead
// of wrapping negative.
qint16 c16(int v)
{
    return qint16(qBound(-32768, v, 32767));
}

// The placeable 16-bit format.
class WmfSink final : public RecordSink
{
public:
    // The window origin and extent are the first records, so every later coordinate is in logical
    // units of size. finish later puts the headers in front of them.
    WmfSink(QSize size, int unitsPerInch) : m_size(size), m_unitsPerInch(unitsPerInch)
    {
        Bytes b;
        b.i16(0);
        b.i16(0);
        record(0x020B, b.data); // window origin (y, x)
        Bytes e;
        e.i16(c16(size.height()));
        e.i16(c16(size.width()));
        record(0x020C, e.data); // window extent (y, x)
    }

    void createPen(int, const PenKey &pen) override
    {
        Bytes b;
        b.u16(pen.style);
        b.i16(c16(pen.width));
        b.i16(0);
        b.u32(pen.colour);
        record(0x02FA, b.data);
    }
    void createBrush(int, const BrushKey &brush) override
    {
        Bytes b;
        b.u16(brush.style);
        b.u32(brush.colour);
        b.u16(brush.hatch);
        record(0x02FC, b.data);
    }
    void createFont(int, const FontKey &font) override
    {
        Bytes b;
        b.i16(c16(font.height));
        b.i16(0);
        b.i16(c16(font.escapement));
        b.i16(c16(font.escapement));
        b.i16(c16(font.weight));
        b.u8(font.italic);
        b.u8(font.underline);
        b.u8(font.strikeOut);
        b.u8(0); // ANSI character set: texts are written in the ANSI code page
        b.u8(0);
        b.u8(0);
        b.u8(0);
        b.u8(0);
        // The face name is cut to 31 bytes and zero-filled to 32, so the field always ends with a
        // zero.
        QByteArray face = toAnsi(font.face).left(31);
        face.append(QByteArray(32 - face.size(), '\0'));
        b.data.append(face);
        record(0x02FB, b.data);
    }
    void selectObject(int object) override { record16(0x012D, quint16(object)); }
    void setTextColour(quint32 colour) override
    {
        Bytes b;
        b.u32(colour);
        record(0x0209, b.data);
    }
    void setPolyFillMode(quint16 mode) override { record16(0x0106, mode); }
    void polyline(const QPolygon &points) override { poly(0x0325, points); }
    void polygon(const QPolygon &points) override { poly(0x0324, points); }
    // Writes the number of polygons, then each polygon's point count, then every point of every
    // polygon in one run, x before y.
    void polyPolygon(const QList<QPolygon> &polygons) override
    {
        Bytes b;
        b.u16(quint16(polygons.size()));
        for (const QPolygon &p : polygons)
            b.u16(quint16(p.size()));
        for (const QPolygon &p : polygons)
            for (const QPoint &pt : p) {
                b.i16(c16(pt.x()));
                b.i16(c16(pt.y()));
            }
        record(0x0538, b.data);
    }
    void rectangle(const QRect &r) override { box(0x041B, r); }
    void ellipse(const QRect &r) override { box(0x0418, r); }
    void text(const QPoint &at, const QString &text, const QFont &) override
    {
        const QByteArray bytes = toAnsi(text);
        // An empty text, or one longer than 32767 bytes, writes no record at all.
        if (bytes.isEmpty() || bytes.size() > 0x7FFF)
            return;
        Bytes b;
        b.u16(quint16(bytes.size()));
        b.data.append(bytes);
        // The string is padded to a whole word so the y and x that follow stay aligned; 3 bytes
        // take 4.
        b.pad(2);
        b.i16(c16(at.y()));
        b.i16(c16(at.x()));
        record(0x0521, b.data);
    }
    void pixel(const QPoint &at, quint32 colour) override
    {
        Bytes b;
        b.u32(colour);
        b.i16(c16(at.y()));
        b.i16(c16(at.x()));
        record(0x041F, b.data);
    }
    // The stretch-blit parameters are written in reverse order, heights before widths and y before
    // x: source size, a source origin of (0,0), then destination size and position. The bitmap
    // header and bits follow, so the image is stretched to target.
    void image(const QRect &target, const QImage &image) override
    {
        QByteArray header;
        const QByteArray bits = dib(image, &header);
        Bytes b;
        b.u32(SRCCOPY);
        b.u16(0); // colours are RGB values
        b.i16(c16(image.height()));
        b.i16(c16(image.width()));
        b.i16(0);
        b.i16(0);
        b.i16(c16(target.height()));
        b.i16(c16(target.width()));
        b.i16(c16(target.y()));
        b.i16(c16(target.x()));
        b.data.append(header);
        b.data.append(bits);
        record(0x0F43, b.data);
    }
    void saveDC() override { record(0x001E, QByteArray()); }
    // A relative -1 restores the most recent save.
    void restoreDC() override { record16(0x0127, quint16(qint16(-1))); }
    void intersectClip(const QRect &r) override { box(0x0416, r); }
    void textModes() override
    {
        record16(0x0102, BK_TRANSPARENT);
        record16(0x012E, TA_BASELINE);
    }

    QByteArray finish(int objects) override
    {
        // The end record is appended first, so the size and maximum below include it.
        record(0x0000, QByteArray());
        Bytes head;
        head.u16(1);      // in memory
        head.u16(9);      // header size in words
        head.u16(0x0300); // version
        // The file size in 16-bit words counts this 18-byte header plus all records; 182 bytes of
        // records give (18 + 182) / 2 = 100.
        head.u32(quint32((18 + m_records.size()) / 2));
        head.u16(quint16(qMin(objects, 0xFFFF)));
        // The largest record in words, as tracked by record.
        head.u32(m_maxRecord);
        head.u16(0);

        // The placeable header gives the picture's box, from (0,0) to size in logical units, and
        // how many units make an inch.
        Bytes placeable;
        placeable.u32(0x9AC6CDD7);
        placeable.u16(0);
        placeable.i16(0);
        placeable.i16(0);
        placeable.i16(c16(m_size.width()));
        placeable.i16(c16(m_size.height()));
        placeable.u16(quint16(m_unitsPerInch));
        placeable.u32(0);
        // The checksum XORs the ten 16-bit words written so far (20 bytes), which is why it is
        // computed before it is appended.
        quint16 checksum = 0;
        for (int i = 0; i < 10; ++i)
            checksum ^= qFromLittleEndian<quint16>(placeable.data.constData() + 2 * i);
        placeable.u16(checksum);
        // The placeable header, then the standard header, then the records in drawing order.
        return placeable.data + head.data + m_records;
    }

private:
    // A record holds its size in 16-bit words (including the 6-byte size and function prefix), the
    // function, then parameters padded to an even length. For example, 5 parameter bytes become 6,
    // and the size is 3 + 3 = 6 words.
    void record(quint16 function, const QByteArray &params)
    {
        QByteArray p = params;
        if (p.size() % 2)
            p.append('\0');
        const quint32 words = quint32(3 + p.size() / 2);
        Bytes b;
        b.u32(words);
        b.u16(function);
        m_records.append(b.data);
        m_records.append(p);
        m_maxRecord = qMax(m_maxRecord, words);
    }
    void record16(quint16 function, quint16 value)
    {
        Bytes b;
        b.u16(value);
        record(function, b.data);
    }
    // Both the count and the points stop at 32767, so the count always matches the data; an empty
    // polygon writes nothing.
    void poly(quint16 function, const QPolygon &points)
    {
        if (points.isEmpty())
            return;
        Bytes b;
        b.u16(quint16(qMin<qsizetype>(points.size(), 0x7FFF)));
        for (qsizetype i = 0; i < points.size() && i < 0x7FFF; ++i) {
            b.i16(c16(points.at(i).x()));
            b.i16(c16(points.at(i).y()));
        }
        record(function, b.data);
    }
    // Written bottom, right, top, left. Right and bottom are x + width and y + height, one past
    // QRect's right() and bottom().
    void box(quint16 function, const QRect &r)
    {
        Bytes b;
        b.i16(c16(r.y() + r.height()));
        b.i16(c16(r.x() + r.width()));
        b.i16(c16(r.y()));
        b.i16(c16(r.x()));
        record(function, b.data);
    }

    QSize m_size;
    int m_unitsPerInch;
    QByteArray m_records;
    // Starts at 3, the size in words of a record with no parameters.
    quint32 m_maxRecord = 3;
};

// The enhanced 32-bit format. Logical units are the pixels of a reference
// device of unitsPerInch, which the header describes.
class EmfSink final : public RecordSink
{
public:
    // Nothing is written here; every header is built in finish once the records are known.
    EmfSink(QSize size, int unitsPerInch) : m_size(size), m_unitsPerInch(unitsPerInch) {}

    void createPen(int object, const PenKey &pen) override
    {
        Bytes b;
        // Handles count from 1: the engine's first object, 0, becomes handle 1.
        b.u32(quint32(object + 1));
        b.u32(pen.style);
        b.i32(pen.width);
        b.i32(0);
        b.u32(pen.colour);
        record(38, b.data);
    }
    void createBrush(int object, const BrushKey &brush) override
    {
        Bytes b;
        b.u32(quint32(object + 1));
        b.u32(brush.style);
        b.u32(brush.colour);
        b.u32(brush.hatch);
        record(39, b.data);
    }
    void createFont(int object, const FontKey &font) override
    {
        Bytes b;
        b.u32(quint32(object + 1));
        b.i32(font.height);
        b.i32(0);
        b.i32(font.escapement);
        b.i32(font.escapement);
        b.i32(font.weight);
        b.u8(font.italic);
        b.u8(font.underline);
        b.u8(font.strikeOut);
        b.u8(1); // default character set: texts are Unicode
        b.u8(0);
        b.u8(0);
        b.u8(0);
        b.u8(0);
        wideFixed(b, font.face, 32);
        // The panose extension: full name, style, version fields, panose.
        wideFixed(b, font.face, 64);
        wideFixed(b, QString(), 32);
        for (int i = 0; i < 6; ++i)
            b.u32(0);
        b.data.append(QByteArray(10, '\0'));
        b.pad(4);
        record(82, b.data);
        // One past the highest font handle. finish takes the larger of this and objects + 1 as the
        // handle table size.
        m_objects = qMax(m_objects, object + 2);
    }
    void selectObject(int object) override { record32(37, quint32(object + 1)); }
    void setTextColour(quint32 colour) override { record32(24, colour); }
    void setPolyFillMode(quint16 mode) override { record32(19, mode); }
    void polyline(const QPolygon &points) override { poly(4, points); }
    void polygon(const QPolygon &points) override { poly(3, points); }
    void polyPolygon(const QList<QPolygon> &polygons) override
    {
        // Bounds over all points, the polygon count, the total point count, each polygon's count,
        // then every point as 32-bit x and y.
        Bytes b;
        QPolygon all;
        for (const QPolygon &p : polygons)
            all += p;
        rect(b, all.boundingRect());
        b.u32(quint32(polygons.size()));
        b.u32(quint32(all.size()));
        for (const QPolygon &p : polygons)
            b.u32(quint32(p.size()));
        for (const QPoint &pt : all) {
            b.i32(pt.x());
            b.i32(pt.y());
        }
        record(8, b.data);
    }
    void rectangle(const QRect &r) override { box(43, r); }
    void ellipse(const QRect &r) override { box(42, r); }
    void text(const QPoint &at, const QString &text, const QFont &measureFont) override
    {
        if (text.isEmpty())
            return;
        const QFontMetricsF fm(measureFont);
        const qsizetype n = text.size();
        const qint32 width = qint32(std::lround(fm.horizontalAdvance(text)));
        Bytes b;
        // The bounds are measured with measureFont, which the engine set to the final character
        // height. They reach up from the baseline by the ascent, run as wide as the advance and
        // are as tall as the line height.
        rect(b, QRect(at.x(), at.y() - qRound(fm.ascent()), width, qRound(fm.height())));
        b.u32(1); // compatible graphics mode
        b.f32(0);
        b.f32(0);
        b.i32(at.x());
        b.i32(at.y());
        b.u32(quint32(n));
        // The string starts 76 bytes into the record: the 8-byte type and size, 16 bytes of
        // bounds, 12 of graphics mode and scales, and the 40-byte text block.
        const quint32 offString = 8 + 16 + 12 + 40;
        // UTF-16 units padded to 4 bytes: 3 characters take 6 bytes, rounded to 8, so the advances
        // start at offString + 8.
        const quint32 stringBytes = quint32((n * 2 + 3) & ~qsizetype(3));
        b.u32(offString);
        b.u32(0); // options
        rect(b, QRect());
        b.u32(offString + stringBytes);
        for (QChar c : text)
            b.u16(c.unicode());
        b.pad(4);
        // Advances as the cumulative widths, so the total matches the text's.
        qreal before = 0;
        // Rounding the running total, not each width, keeps the sum exact. Widths of 3.4 and 3.4
        // give totals that round to 3 and 7, so the advances are 3 and 4, which sum to 7.
        for (qsizetype i = 1; i <= n; ++i) {
            const qreal upto = fm.horizontalAdvance(text.left(i));
            b.i32(qint32(std::lround(upto) - std::lround(before)));
            before = upto;
        }
        record(84, b.data);
    }
    void pixel(const QPoint &at, quint32 colour) override
    {
        Bytes b;
        b.i32(at.x());
        b.i32(at.y());
        b.u32(colour);
        record(15, b.data);
    }
    void image(const QRect &target, const QImage &image) override
    {
        QByteArray header;
        const QByteArray bits = dib(image, &header);
        Bytes b;
        // The bitmap header begins 80 bytes into the record, right after these fixed fields, and
        // the bits follow it.
        rect(b, target);
        b.i32(target.x());
        b.i32(target.y());
        b.i32(0);
        b.i32(0);
        b.i32(image.width());
        b.i32(image.height());
        const quint32 offBmi = 80;
        b.u32(offBmi);
        b.u32(quint32(header.size()));
        b.u32(offBmi + quint32(header.size()));
        b.u32(quint32(bits.size()));
        b.u32(0); // colours are RGB values
        b.u32(SRCCOPY);
        b.i32(target.width());
        b.i32(target.height());
        b.data.append(header);
        b.data.append(bits);
        record(81, b.data);
    }
    void saveDC() override { record(33, QByteArray()); }
    // A relative -1 restores the most recent save.
    void restoreDC() override { record32(34, quint32(qint32(-1))); }
    void intersectClip(const QRect &r) override { box(30, r); }
    void textModes() override
    {
        record32(18, BK_TRANSPARENT);
        record32(22, TA_BASELINE);
    }

    QByteArray finish(int objects) override
    {
        Bytes eof;
        eof.u32(0);  // no palette entries
        eof.u32(16); // where they would start
        eof.u32(20); // this record's size
        record(14, eof.data);

        // Millimetres per logical unit; at 1440 units an inch that is 25.4 / 1440, about 0.0176
        // mm.
        const double mmPerUnit = 25.4 / m_unitsPerInch;
        Bytes h;
        rect(h, QRect(QPoint(0, 0), m_size));
        // Frame in 0.01 mm, inclusive.
        h.i32(0);
        h.i32(0);
        // A width of 1440 units at 1440 per inch is 25.4 mm, which is 2540 hundredths, written as
        // 2539 because the frame is inclusive.
        h.i32(qint32(std::lround(m_size.width() * mmPerUnit * 100)) - 1);
        h.i32(qint32(std::lround(m_size.height() * mmPerUnit * 100)) - 1);
        h.u32(0x464D4520); // " EMF"
        h.u32(0x00010000);
        const quint32 headerSize = 108;
        // Total size: the 108-byte header plus all records, including the end record appended
        // above.
        h.u32(quint32(headerSize + m_records.size()));
        // One more than the appended records, to count the header record itself.
        h.u32(quint32(m_recordCount + 1));
        // Handle table size: one more than the highest handle, since handles run from 1 to
        // objects.
        h.u16(quint16(qMin(qMax(objects + 1, m_objects), 0xFFFF)));
        h.u16(0);
        h.u32(0); // no description
        h.u32(0);
        h.u32(0); // no palette
        // The reference device is the page itself: its size in logical units, then in whole
        // millimetres, then in micrometres.
        h.i32(m_size.width());
        h.i32(m_size.height());
        h.i32(qint32(std::lround(m_size.width() * mmPerUnit)));
        h.i32(qint32(std::lround(m_size.height() * mmPerUnit)));
        h.u32(0); // no pixel format
        h.u32(0);
        h.u32(0); // no OpenGL
        h.i32(qint32(std::lround(m_size.width() * mmPerUnit * 1000)));
        h.i32(qint32(std::lround(m_size.height() * mmPerUnit * 1000)));
        // The header record's type and size are built last but come first in the file.
        Bytes rec;
        rec.u32(1);
        rec.u32(headerSize);
        return rec.data + h.data + m_records;
    }

private:
    // Writes at most units-1 characters and zero-fills to exactly units UTF-16 units, so the field
    // always ends in a zero.
    static void wideFixed(Bytes &b, const QString &text, int units)
    {
        const QString t = text.left(units - 1);
        for (QChar c : t)
            b.u16(c.unicode());
        for (qsizetype i = t.size(); i < units; ++i)
            b.u16(0);
    }
    static void rect(Bytes &b, const QRect &r)
    {
        // A null rectangle writes four zeros; any other writes left, top, x + width, y + height.
        if (r.isNull()) {
            for (int i = 0; i < 4; ++i)
                b.i32(0);
            return;
        }
        b.i32(r.left());
        b.i32(r.top());
        b.i32(r.x() + r.width());
        b.i32(r.y() + r.height());
    }
    // Each record holds its type, its total size including these 8 bytes, then parameters padded
    // to a multiple of 4. For example, 6 parameter bytes become 8 and the size is 16.
    void record(quint32 type, const QByteArray &params)
    {
        QByteArray p = params;
        while (p.size() % 4)
            p.append('\0');
        Bytes b;
        b.u32(type);
        b.u32(quint32(8 + p.size()));
        m_records.append(b.data);
        m_records.append(p);
        ++m_recordCount;
    }
    void record32(quint32 type, quint32 value)
    {
        Bytes b;
        b.u32(value);
        record(type, b.data);
    }
    void poly(quint32 type, const QPolygon &points)
    {
        if (points.isEmpty())
            return;
        Bytes b;
        rect(b, points.boundingRect());
        b.u32(quint32(points.size()));
        for (const QPoint &pt : points) {
            b.i32(pt.x());
            b.i32(pt.y());
        }
        record(type, b.data);
    }
    void box(quint32 type, const QRect &r)
    {
        Bytes b;
        b.i32(r.x());
        b.i32(r.y());
        b.i32(r.x() + r.width());
        b.i32(r.y() + r.height());
        record(type, b.data);
    }

    QSize m_size;
    int m_unitsPerInch;
    QByteArray m_records;
    int m_recordCount = 0;
    // Starts at 1, the table size when no font was created.
    int m_objects = 1;
};

// ---------------------------------------------------------------- paint engine

class GdiEngine final : public QPaintEngine
{
public:
    // AllFeatures tells QPainter to emulate nothing, so every primitive, transform and clip
    // reaches this engine as a call.
    GdiEngine(RecordSink *sink, int dpi) : QPaintEngine(AllFeatures), m_sink(sink), m_dpi(dpi) {}

    bool begin(QPaintDevice *) override
    {
        setActive(true);
        return true;
    }
    bool end() override
    {
        // A clip still open at the end is restored, so the saves and restores balance.
        if (m_clipSaved)
            m_sink->restoreDC();
        m_clipSaved = false;
        setActive(false);
        return true;
    }
    Type type() const override { return QPaintEngine::User; }
    int objectCount() const { return m_objectCount; }

    // Only the changed parts of the state are copied. A clip change writes records at once, while
    // pen, brush and font become objects only when something is drawn.
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags f = state.state();
        if (f & DirtyTransform)
            m_transform = state.transform();
        if (f & DirtyPen)
            m_pen = state.pen();
        if (f & DirtyBrush)
            m_brush = state.brush();
        if (f & DirtyFont)
            m_font = state.font();
        if (f & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled))
            updateClip();
    }

    void drawLines(const QLineF *lines, int n) override
    {
        if (!penVisible())
            return;
        selectPen();
        for (int i = 0; i < n; ++i)
            m_sink->polyline(QPolygon({map(lines[i].p1()), map(lines[i].p2())}));
    }
    void drawRects(const QRectF *rects, int n) override
    {
        for (int i = 0; i < n; ++i) {
            // A rectangle record is kept only under translation and scaling. Once rotated or
            // sheared, the four mapped corners are drawn as a polygon.
            if (isAxisAligned()) {
                selectPen();
                selectBrush();
                m_sink->rectangle(m_transform.mapRect(rects[i]).toRect());
            } else {
                drawPolygon(QPolygonF(rects[i]).constData(), 4, ConvexMode);
            }
        }
    }
    void drawEllipse(const QRectF &r) override
    {
        // Under rotation or shear the ellipse is drawn as a path, so its curve is flattened into
        // mapped polygons.
        if (!isAxisAligned()) {
            QPainterPath path;
            path.addEllipse(r);
            drawPath(path);
            return;
        }
        selectPen();
        selectBrush();
        m_sink->ellipse(m_transform.mapRect(r).toRect());
    }
    void drawPath(const QPainterPath &path) override
    {
        // Applies the transform and flattens curves into one polygon per subpath.
        const QList<QPolygonF> subpaths = path.toSubpathPolygons(m_transform);
        if (subpaths.isEmpty())
            return;
        // The fill is one poly-polygon drawn with a null pen, so holes follow the path's fill
        // rule. The outline follows separately as polylines in the real pen.
        if (brushVisible()) {
            QList<QPolygon> polygons;
            for (const QPolygonF &p : subpaths)
                polygons.append(p.toPolygon());
            setFillMode(path.fillRule() == Qt::WindingFill ? WINDING : ALTERNATE);
            selectNullPen();
            selectBrush();
            m_sink->polyPolygon(polygons);
        }
        if (penVisible()) {
            selectPen();
            for (const QPolygonF &p : subpaths)
                m_sink->polyline(p.toPolygon());
        }
    }
    void drawPoints(const QPointF *points, int n) override
    {
        if (!penVisible())
            return;
        // Each point becomes one pixel in the pen colour, whatever the pen width.
        for (int i = 0; i < n; ++i)
            m_sink->pixel(map(points[i]), colorRef(m_pen.color()));
    }
    void drawPolygon(const QPointF *points, int n, PolygonDrawMode mode) override
    {
        QPolygon mapped;
        mapped.reserve(n);
        for (int i = 0; i < n; ++i)
            mapped.append(map(points[i]));
        if (mode == PolylineMode) {
            if (!penVisible())
                return;
            selectPen();
            m_sink->polyline(mapped);
            return;
        }
        // A filled polygon uses the current pen and brush; an invisible one becomes a null object
        // through penKey or brushKey.
        setFillMode(mode == WindingMode ? WINDING : ALTERNATE);
        selectPen();
        selectBrush();
        m_sink->polygon(mapped);
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        if (image.isNull())
            return;
        // Only the source rectangle is kept; when it covers the whole image, no copy is made.
        const QImage part = sr.toRect() == image.rect() ? image : image.copy(sr.toAlignedRect());
        const QRect target = m_transform.mapRect(r).toRect();
        if (part.isNull() || target.isEmpty())
            return;
        m_sink->image(target, part);
    }
    void drawTextItem(const QPointF &p, const QTextItem &ti) override
    {
        const QString text = ti.text();
        if (text.isEmpty())
            return;
        const QFont font = ti.font();
        // The font follows the transform's linear scale, the square root of the absolute
        // determinant. A uniform scale of 2 has determinant 4 and doubles the height.
        const double scale = std::sqrt(std::abs(m_transform.determinant()));
        // Point sizes become units at the device dpi: 10 pt at 1440 units an inch is 10 × 1440 /
        // 72 = 200.
        const double pixels = (font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * m_dpi / 72.0) * scale;
        FontKey key;
        // A negative height asks for the character height rather than the cell height; it is at
        // least 1 unit.
        key.height = -qMax(1, int(std::lround(pixels)));
        const double angle = std::atan2(m_transform.m12(), m_transform.m11()) * 180.0 / M_PI;
        key.escapement = -int(std::lround(angle * 10));
        key.weight = qBound(1, int(font.weight()), 1000);
        key.italic = font.italic();
        key.underline = font.underline();
        key.strikeOut = font.strikeOut();
        key.face = font.family();
        selectFont(key);
        // The text colour is the pen colour, and it is sent only when it differs from the last one
        // sent.
        const quint32 colour = colorRef(m_pen.color());
        if (!m_textColourKnown || m_textColour != colour) {
            m_sink->setTextColour(colour);
            m_textColour = colour;
            m_textColourKnown = true;
        }
        // The sink measures with the same font at the final pixel height, so EMF bounds and
        // advances match the chosen size.
        QFont measure = font;
        measure.setPixelSize(qMax(1, -key.height));
        m_sink->text(map(p), text, measure);
    }

private:
    QPoint map(const QPointF &p) const { return m_transform.map(p).toPoint(); }
    bool isAxisAligned() const { return m_transform.type() <= QTransform::TxScale; }
    bool penVisible() const { return m_pen.style() != Qt::NoPen && m_pen.color().alpha() > 0; }
    bool brushVisible() const { return m_brush.style() != Qt::NoBrush && m_brush.color().alpha() > 0; }

    PenKey penKey() const
    {
        PenKey key;
        if (!penVisible()) {
            key.style = PS_NULL;
            return key;
        }
        switch (m_pen.style()) {
        case Qt::DashLine: key.style = PS_DASH; break;
        case Qt::DotLine: key.style = PS_DOT; break;
        case Qt::DashDotLine: key.style = PS_DASHDOT; break;
        case Qt::DashDotDotLine: key.style = PS_DASHDOTDOT; break;
        default: key.style = PS_SOLID; break;
        }
        // Cosmetic pens keep their width as given; others scale with the transform the same way
        // fonts do.
        const double scale = m_pen.isCosmetic() ? 1.0 : std::sqrt(std::abs(m_transform.determinant()));
        key.width = qMax(0, int(std::lround(m_pen.widthF() * scale)));
        key.colour = colorRef(m_pen.color());
        return key;
    }
    BrushKey brushKey() const
    {
        BrushKey key;
        if (!brushVisible()) {
            key.style = BS_NULL;
            return key;
        }
        key.colour = colorRef(m_brush.color());
        switch (m_brush.style()) {
        case Qt::HorPattern: key.style = BS_HATCHED; key.hatch = 0; break;
        case Qt::VerPattern: key.style = BS_HATCHED; key.hatch = 1; break;
        case Qt::FDiagPattern: key.style = BS_HATCHED; key.hatch = 2; break;
        case Qt::BDiagPattern: key.style = BS_HATCHED; key.hatch = 3; break;
        case Qt::CrossPattern: key.style = BS_HATCHED; key.hatch = 4; break;
        case Qt::DiagCrossPattern: key.style = BS_HATCHED; key.hatch = 5; break;
        default: key.style = BS_SOLID; break;
        }
        return key;
    }

    void selectPen() { selectPenKey(penKey()); }
    // Used for path fills, so the fill strokes no subpath edge; the outline is drawn afterwards
    // with the real pen.
    void selectNullPen()
    {
        PenKey key;
        key.style = PS_NULL;
        selectPenKey(key);
    }
    void selectBrush() { selectBrushKey(brushKey()); }

    // Objects are created once per distinct value and kept for the page, so
    // restoring a saved state never refers to an object that was deleted.
    void selectPenKey(const PenKey &key)
    {
        int object = -1;
        for (qsizetype i = 0; i < m_pens.size(); ++i)
            if (m_pens.at(i).first == key)
                object = m_pens.at(i).second;
        if (object < 0) {
            object = m_objectCount++;
            m_sink->createPen(object, key);
            m_pens.append({key, object});
        }
        // An object already selected is not selected again, so repeated draws in one style add no
        // records. The starting value of -1 forces the first selection.
        if (object != m_selectedPen) {
            m_sink->selectObject(object);
            m_selectedPen = object;
        }
    }
    void selectBrushKey(const BrushKey &key)
    {
        int object = -1;
        for (qsizetype i = 0; i < m_brushes.size(); ++i)
            if (m_brushes.at(i).first == key)
                object = m_brushes.at(i).second;
        if (object < 0) {
            object = m_objectCount++;
            m_sink->createBrush(object, key);
            m_brushes.append({key, object});
        }
        if (object != m_selectedBrush) {
            m_sink->selectObject(object);
            m_selectedBrush = object;
        }
    }
    void selectFont(const FontKey &key)
    {
        int object = -1;
        for (qsizetype i = 0; i < m_fonts.size(); ++i)
            if (m_fonts.at(i).first == key)
                object = m_fonts.at(i).second;
        if (object < 0) {
            object = m_objectCount++;
            m_sink->createFont(object, key);
            m_fonts.append({key, object});
        }
        // Font selection is tracked apart from pen and brush, since selecting one kind leaves the
        // others in place.
        if (object != m_selectedFont) {
            m_sink->selectObject(object);
            m_selectedFont = object;
        }
    }
    void setFillMode(quint16 mode)
    {
        // The starting value of 0 matches neither mode, so the first filled shape always writes a
        // fill-mode record.
        if (mode != m_fillMode) {
            m_sink->setPolyFillMode(mode);
            m_fillMode = mode;
        }
    }

    // GDI can only narrow a clip; a new clip therefore restores the state
    // saved before the previous one and intersects afresh.
    void updateClip()
    {
        QPainter *p = painter();
        // Restoring brings back the pen, brush, font, text colour and fill mode of the save. The
        // cached selections are therefore forgotten and sent again on the next draw.
        if (m_clipSaved) {
            m_sink->restoreDC();
            m_clipSaved = false;
            m_selectedPen = m_selectedBrush = m_selectedFont = -1;
            m_textColourKnown = false;
            m_fillMode = 0;
        }
        if (!p || !p->hasClipping())
            return;
        // The clip is the bounding box of the clip path in device coordinates, so a
        // non-rectangular clip narrows to its box.
        const QRect clip = p->combinedTransform().map(p->clipPath()).boundingRect().toAlignedRect();
        m_sink->saveDC();
        m_sink->intersectClip(clip);
        m_clipSaved = true;
    }

    RecordSink *m_sink;
    int m_dpi;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    QList<QPair<PenKey, int>> m_pens;
    QList<QPair<BrushKey, int>> m_brushes;
    QList<QPair<FontKey, int>> m_fonts;
    int m_objectCount = 0;
    int m_selectedPen = -1;
    int m_selectedBrush = -1;
    int m_selectedFont = -1;
    quint32 m_textColour = 0;
    bool m_textColourKnown = false;
    quint16 m_fillMode = 0;
    bool m_clipSaved = false;
};

class GdiDevice final : public QPaintDevice
{
public:
    // Reports the logical size and dpi to QPainter, so point sizes and page coordinates come out
    // in the metafile's units.
    GdiDevice(QSize size, int dpi, RecordSink *sink) : m_size(size), m_dpi(dpi), m_engine(sink, dpi) {}
    QPaintEngine *paintEngine() const override { return const_cast<GdiEngine *>(&m_engine); }
    GdiEngine &engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return qRound(m_size.width() * 25.4 / m_dpi);
        case PdmHeightMM: return qRound(m_size.height() * 25.4 / m_dpi);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    int m_dpi;
    GdiEngine m_engine;
};

QByteArray convert(const PageMetafile &page, bool enhanced)
{
    const int units = GdiMetafile::unitsPerInch(page, enhanced);
    // Converts page pixels to logical units: a page 800 pixels wide at 96 dpi with 1440 units an
    // inch becomes 12000 units.
    const double scale = double(units) / page.dpi();
    const QSize size(qMax(1, int(std::lround(page.size().width() * scale))),
                     qMax(1, int(std::lround(page.size().height() * scale))));
    std::unique_ptr<RecordSink> sink;
    if (enhanced)
        sink = std::make_unique<EmfSink>(size, units);
    else
        sink = std::make_unique<WmfSink>(size, units);

    // Text modes are written once, before any save, so each restore returns to them and every text
    // uses them.
    sink->textModes();
    GdiDevice device(size, units, sink.get());
    {
        // The painter ends when this scope closes, which restores any open clip before finish
        // appends the end record.
        QPainter painter(&device);
        page.replay(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return sink->finish(device.engine().objectCount());
}

} // namespace

// EMF always uses 1440 units an inch. WMF picks the largest whole count, at most 1440, that keeps
// the page's longer side within 32000 units, so c16 never has to clamp a page coordinate. An
// 11.7-inch side gives floor(32000 / 11.7) = 2735, which is capped to 1440; a 40-inch side gives
// 800.
int GdiMetafile::unitsPerInch(const PageMetafile &page, bool enhanced)
{
    constexpr int Twips = 1440;
    if (enhanced)
        return Twips;
    const int dpi = qMax(1, page.dpi());
    const double inches = qMax(page.size().width(), page.size().height()) / double(dpi);
    // An empty page falls back to 1440.
    if (inches <= 0)
        return Twips;
    return qBound(1, int(std::floor(32000.0 / inches)), Twips);
}

QByteArray GdiMetafile::toWmf(const PageMetafile &page)
{
    return convert(page, false);
}

QByteArray GdiMetafile::toEmf(const PageMetafile &page)
{
    return convert(page, true);
}

} // namespace korvel
