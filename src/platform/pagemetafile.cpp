/*
 * Records QPainter drawing on a page as a compact little-endian byte stream and plays it back on
 * any painter. PageMetafile is the paint device: its PageMetafileEngine turns each state change
 * and drawing call into a record (a type byte, a u32 payload size, then the payload) appended to
 * Private::records. State records equal to the previous one of their kind are dropped, and each
 * image is stored once as a PNG definition that later records refer to by id. toBytes puts a
 * 24-byte header in front of the records, and fromBytes checks that header and walks the record
 * lengths. Player reads the records back, either applying them to a painter mapped onto a target
 * rectangle or collecting text records. drawAlignedText records anchored text as one aligned
 * record rather than laid-out glyph runs.
 */
#include "platform/pagemetafile.h"

#include "platform/devicemetrics.h"

#include <QBuffer>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace korvel {

namespace {

// Each record starts with one of these type bytes. Values 1 to 10 are state records, which
// appendState deduplicates; values from 20 up draw something. Player skips any value it does not
// know.
enum RecordType : quint8 {
    RecPen = 1,
    RecBrush = 2,
    RecBrushOrigin = 3,
    RecFont = 4,
    RecBackground = 5,
    RecBackgroundMode = 6,
    RecTransform = 7,
    RecClip = 8,
    RecHints = 9,
    RecOpacity = 10,
    RecLines = 20,
    RecRects = 21,
    RecEllipse = 22,
    RecPath = 23,
    RecPoints = 24,
    RecPolygon = 25,
    RecImageDef = 26,
    RecImage = 27,
    RecText = 28,
};
// Sizes the lastState and hasState arrays, which are indexed directly by state record type, so it
// must stay one above the largest state type (RecOpacity, 10).
constexpr int StateRecordKinds = 11;
// Magic (4) + version u16 (2) + reserved u16 (2) + width, height and two dpi fields as i32 (16) =
// 24 bytes before the first record.
constexpr int HeaderSize = 24;
// The first four bytes of every serialised page; fromBytes rejects data that does not start with
// them.
constexpr char Magic[4] = {'K', 'R', 'M', 'F'};

// The little-endian numbers both writers below put down; Out::put adds bytes.
template <class Out>
class NumberWriter
{
public:
    void u8(quint8 v) { out().put(&v, 1); }
    void u16(quint16 v) { raw(qToLittleEndian(v)); }
    void u32(quint32 v) { raw(qToLittleEndian(v)); }
    void i32(qint32 v) { raw(qToLittleEndian(v)); }
    // The float's bits go through u32 so that the same little-endian swap applies; Reader::f32
    // undoes it by the same route.
    void f32(float v) { quint32 b; std::memcpy(&b, &v, 4); u32(b); }
    void f64(double v) { quint64 b; std::memcpy(&b, &v, 8); raw(qToLittleEndian(b)); }
    // A rectangle is four floats, 16 bytes, which is the item size Reader::count checks for
    // RecRects.
    void rectF(const QRectF &r) { f32(r.x()); f32(r.y()); f32(r.width()); f32(r.height()); }

private:
    Out &out() { return static_cast<Out &>(*this); }
    template <typename T> void raw(T v) { out().put(&v, qsizetype(sizeof v)); }
};

// Builds whole byte arrays: the file header in toBytes and the image definition payloads, which
// Private::append then gives a separate head.
class Writer : public NumberWriter<Writer>
{
public:
    // Records are small; room for a typical one up front saves the
    // reallocations of growing byte by byte.
    Writer() { bytes.reserve(64); }
    QByteArray bytes;
    void put(const void *data, qsizetype n) { bytes.append(static_cast<const char *>(data), n); }
    void str(const QString &s) { const QByteArray u = s.toUtf8(); blob(u); }
    // Length-prefixed: a u32 byte count followed by the bytes, the layout Reader::blob expects.
    void blob(const QByteArray &b) { u32(quint32(b.size())); bytes.append(b); }
};

// One record of a page being drawn: head and payload gathered on the stack
// and added to the page in one piece (a page takes tens of thousands).
class RecordWriter : public NumberWriter<RecordWriter>
{
public:
    // Bytes 0 to 4 are the record head: the type, then four bytes kept for the payload size, which
    // record() fills in once the payload is complete.
    explicit RecordWriter(quint8 type)
    {
        buf.resize(5);
        buf[0] = char(type);
    }
    void put(const void *data, qsizetype n)
    {
        // Appends after the current end; the buffer moves off the stack only for records larger
        // than 256 bytes.
        const qsizetype at = buf.size();
        buf.resize(at + n);
        std::memcpy(buf.data() + at, data, size_t(n));
    }
    void blob(const char *data, qsizetype n)
    {
        u32(quint32(n));
        buf.append(data, n);
    }
    void str(const QString &s)
    {
        // Most texts are ASCII, whose UTF-8 is the characters themselves.
        const qsizetype n = s.size();
        const QChar *c = s.constData();
        qsizetype i = 0;
        // Scans for the first non-ASCII character; if there is one, the whole string is encoded
        // with toUtf8.
        while (i < n && c[i].unicode() < 0x80)
            ++i;
        if (i < n) {
            const QByteArray u = s.toUtf8();
            blob(u.constData(), u.size());
            return;
        }
        // In the ASCII case the byte count equals the character count: "Total" writes length 5 and
        // then five bytes, the same bytes toUtf8 would give.
        u32(quint32(n));
        const qsizetype at = buf.size();
        buf.resize(at + n);
        for (qsizetype k = 0; k < n; ++k)
            buf[at + k] = char(c[k].unicode());
    }

    quint8 type() const { return quint8(buf[0]); }
    const char *payload() const { return buf.constData() + 5; }
    qsizetype payloadSize() const { return buf.size() - 5; }
    // The finished record, its size filled in.
    const char *record()
    {
        // The size counts only the payload, not the 5-byte head: a record with 12 payload bytes
        // has a recordSize of 17 and stores 12.
        qToLittleEndian<quint32>(quint32(payloadSize()), buf.data() + 1);
        return buf.constData();
    }
    qsizetype recordSize() const { return buf.size(); }

private:
    QVarLengthArray<char, 256> buf;
};

// Reads the writers' little-endian layout. The ok flag is sticky: after any overrun or bad count,
// every later read returns zero, and the caller checks ok once at the end.
class Reader
{
public:
    Reader(const char *data, qsizetype size) : p(data), end(data + size) {}
    bool ok = true;
    bool atEnd() const { return p >= end; }
    qsizetype left() const { return end - p; }
    quint8 u8() { quint8 v = 0; raw(&v, 1); return v; }
    quint16 u16() { quint16 v = 0; raw(&v, 2); return qFromLittleEndian(v); }
    quint32 u32() { quint32 v = 0; raw(&v, 4); return qFromLittleEndian(v); }
    qint32 i32() { return qint32(u32()); }
    float f32() { quint32 b = u32(); float v; std::memcpy(&v, &b, 4); return v; }
    double f64() { quint64 b = 0; raw(&b, 8); b = qFromLittleEndian(b); double v; std::memcpy(&v, &b, 8); return v; }
    QByteArray blob()
    {
        const quint32 n = u32();
        if (!ok || n > quint32(left())) { ok = false; return {}; }
        QByteArray b(p, qsizetype(n));
        p += n;
        return b;
    }
    QString str() { return QString::fromUtf8(blob()); }
    QRectF rectF() { const float x = f32(), y = f32(), w = f32(), h = f32(); return QRectF(x, y, w, h); }
    // A count of items of itemSize bytes that must fit in what is left.
    quint32 count(int itemSize)
    {
        const quint32 n = u32();
        // Computed in 64 bits so that a damaged count such as 0xFFFFFFFF times 16 cannot wrap
        // around; the check also keeps callers from reserving memory for items that are not there.
        if (!ok || quint64(n) * quint64(itemSize) > quint64(left())) { ok = false; return 0; }
        return n;
    }

private:
    void raw(void *out, qsizetype n)
    {
        // A short read leaves out untouched, which is why callers set their values to zero before
        // reading.
        if (!ok || left() < n) { ok = false; return; }
        std::memcpy(out, p, size_t(n));
        p += n;
    }
    const char *p;
    const char *end;
};

template <class W>
void writePath(W &w, const QPainterPath &path)
{
    // Only winding and odd-even exist, so one byte, with 1 for winding, is enough.
    w.u8(path.fillRule() == Qt::WindingFill ? 1 : 0);
    w.u32(quint32(path.elementCount()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // Each element takes 17 bytes: a type byte and two doubles. A curve is written as its
        // CurveTo element plus its two CurveToData elements.
        w.u8(quint8(e.type));
        w.f64(e.x);
        w.f64(e.y);
    }
}

QPainterPath readPath(Reader &r)
{
    QPainterPath path;
    path.setFillRule(r.u8() == 1 ? Qt::WindingFill : Qt::OddEvenFill);
    // The count is checked against the bytes left at 17 per element, so a damaged count fails
    // before the loop starts.
    const quint32 n = r.count(17);
    for (quint32 i = 0; i < n && r.ok; ++i) {
        const quint8 type = r.u8();
        const double x = r.f64(), y = r.f64();
        switch (type) {
        case QPainterPath::MoveToElement:
            path.moveTo(x, y);
            break;
        case QPainterPath::LineToElement:
            path.lineTo(x, y);
            break;
        case QPainterPath::CurveToElement: {
            // A curve is stored as its element followed by two data elements.
            if (i + 2 >= n) { r.ok = false; return path; }
            // The type bytes of the data elements are read and not checked; only their coordinates
            // are used.
            r.u8(); const double x2 = r.f64(), y2 = r.f64();
            r.u8(); const double x3 = r.f64(), y3 = r.f64();
            i += 2;
            path.cubicTo(x, y, x2, y2, x3, y3);
            break;
        }
        // A CurveToData outside a curve, or an unknown type, marks the reader as failed, and
        // callers then drop the whole path.
        default:
            r.ok = false;
            return path;
        }
    }
    return path;
}

QTransform readTransform(Reader &r)
{
    // Nine doubles, in the order updateState writes them, m11 to m33.
    double m[9];
    for (double &v : m)
        v = r.f64();
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
}

// Images are stored as PNG bytes. If saving fails, the array is empty, and replay decodes it to a
// null image.
QByteArray encodeImage(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Font sizes are kept in metafile pixels: a point size means nothing once the
// page is replayed on a device of another resolution.
template <class W>
void writeFont(W &w, const QFont &font, int dpi)
{
    // Point sizes are converted at the recording dpi: 12 pt at 96 dpi gives 16 px.
    const double px = font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF() * dpi / 72.0;
    w.str(font.family());
    w.f64(px);
    w.u16(quint16(font.weight()));
    // Five style flags are packed into one byte, from bit 0 (italic) to bit 4 (kerning), and
    // readFont unpacks them in the same order.
    w.u8(quint8((font.italic() ? 1 : 0) | (font.underline() ? 2 : 0) | (font.strikeOut() ? 4 : 0)
                | (font.overline() ? 8 : 0) | (font.kerning() ? 16 : 0)));
    w.i32(font.stretch());
}

QFont readFont(Reader &r, double targetDpi)
{
    QFont font(r.str());
    const double px = r.f64();
    const quint16 weight = r.u16();
    const quint8 style = r.u8();
    const qint32 stretch = r.i32();
    // Converted back to points at the target's dpi: 16 px replayed on a 300 dpi device becomes
    // 3.84 pt, which the replay transform then scales with the page. A size outside the range
    // keeps the font's default.
    if (px > 0 && px < 1e6)
        font.setPointSizeF(px * 72.0 / targetDpi);
    // Weight and stretch are applied only within these ranges, so a damaged record falls back to
    // the defaults.
    if (weight >= 1 && weight <= 1000)
        font.setWeight(QFont::Weight(weight));
    font.setItalic(style & 1);
    font.setUnderline(style & 2);
    font.setStrikeOut(style & 4);
    font.setOverline(style & 8);
    font.setKerning(style & 16);
    if (stretch >= 0 && stretch <= 4000)
        font.setStretch(stretch);
    return font;
}

template <class W>
void writeBrush(W &w, const QBrush &brush, qint32 imageId)
{
    Qt::BrushStyle style = brush.style();
    QColor colour = brush.color();
    if (brush.gradient()) {
        // Gradients are not recorded; their first colour stands in.
        const QGradientStops stops = brush.gradient()->stops();
        colour = stops.isEmpty() ? QColor(Qt::black) : stops.first().second;
        style = Qt::SolidPattern;
    }
    // A texture with no image id has nothing to refer to, so it is recorded as a solid brush of
    // its colour.
    if (style == Qt::TexturePattern && imageId < 0)
        style = Qt::SolidPattern;
    w.u8(quint8(style));
    w.u32(colour.rgba());
    // Only texture brushes carry the extra i32 image id, and readBrush reads it only for that
    // style.
    if (style == Qt::TexturePattern)
        w.i32(imageId);
}

} // namespace

// Shared by PageMetafile, its engine and fromBytes. It holds the record stream and its counters,
// plus the recorder's deduplication state, which belongs to the session currently being recorded.
struct PageMetafile::Private
{
    QSize size;
    int dpi = TextMeasure::Dpi;
    QByteArray records;
    int recordCount = 0;
    // Ids are per page and start at 0; fromBytes starts them at 1 << 30.
    qint32 nextImageId = 0;
    QHash<qint64, qint32> imageIds;     // image cache key -> id, for this page
    // Payloads of the last record of each state kind; a copy that keeps its
    // capacity, so comparing and replacing allocates nothing once warm.
    std::string lastState[StateRecordKinds];
    bool hasState[StateRecordKinds] = {};
    std::unique_ptr<QPaintEngine> engine;

    // Used for payloads built by Writer: writes the 5-byte head itself, then the payload.
    void append(quint8 type, const QByteArray &payload)
    {
        char head[5];
        head[0] = char(type);
        qToLittleEndian<quint32>(quint32(payload.size()), head + 1);
        appendBytes(head, 5);
        appendBytes(payload.constData(), payload.size());
        ++recordCount;
    }
    void append(RecordWriter &w)
    {
        const char *record = w.record();
        appendBytes(record, w.recordSize());
        ++recordCount;
    }
    // A page takes thousands of small records; QByteArray::append's general
    // path cost more than the copy itself.
    void appendBytes(const char *data, qsizetype n)
    {
        const qsizetype at = records.size();
        // Grows at least by doubling: with capacity 1000, 990 bytes used and 20 more to add, it
        // reserves max(2000, 1010) = 2000, so repeated appends stay cheap.
        if (records.capacity() - at < n)
            records.reserve(std::max<qsizetype>(2 * records.capacity(), at + n));
        records.resize(at + n);
        std::memcpy(records.data() + at, data, size_t(n));
    }
    // State records repeat often; an unchanged state is not written again.
    void appendState(RecordWriter &w)
    {
        const quint8 type = w.type();
        const size_t n = size_t(w.payloadSize());
        // Indexed by type, which works because only types 1 to 10 reach this method.
        std::string &last = lastState[type];
        // Only an exact byte match with the previous record of the same kind is skipped; any
        // change is written.
        if (hasState[type] && last.size() == n && std::memcmp(last.data(), w.payload(), n) == 0)
            return;
        hasState[type] = true;
        last.assign(w.payload(), n);
        append(w);
    }
    qint32 imageId(const QImage &image)
    {
        // Keyed by cacheKey, so drawing the same QImage again refers to the id already defined
        // instead of storing another PNG.
        const qint64 key = image.cacheKey();
        auto it = imageIds.constFind(key);
        if (it != imageIds.cend())
            return it.value();
        const qint32 id = nextImageId++;
        Writer w;
        w.i32(id);
        w.blob(encodeImage(image));
        // The definition is appended before the record that uses its id. Player depends on this
        // order, because it knows an image only after it has played that image's definition.
        append(RecImageDef, w.bytes);
        imageIds.insert(key, id);
        return id;
    }
    // The pen and brush whose records are the last ones: an equal pen or
    // brush would write the same bytes, so it is not serialised to find out.
    std::optional<QPen> lastPen;
    std::optional<QBrush> lastBrush;
    std::optional<QFont> lastFont;
    // Called from begin and from clear. If hasState kept its old values, the first state record of
    // a new session could be dropped as equal to one from the previous session.
    void resetRecorderState()
    {
        lastPen.reset();
        lastBrush.reset();
        lastFont.reset();
        for (bool &b : hasState)
            b = false;
    }
};

// The paint engine behind PageMetafile: QPainter calls updateState for changed state and the draw
// methods for shapes, and each call becomes one or more records through d.
class PageMetafileEngine final : public QPaintEngine
{
public:
    // Because the engine claims every feature, QPainter emulates none of them and passes
    // transforms, clips and brushes through as state.
    explicit PageMetafileEngine(PageMetafile::Private *d) : QPaintEngine(AllFeatures), d(d) {}

    bool begin(QPaintDevice *) override
    {
        // Each painting session starts from the painter's defaults, so the
        // recorded state must not rely on what an earlier session left.
        d->resetRecorderState();
        setActive(true);
        return true;
    }
    bool end() override
    {
        setActive(false);
        return true;
    }
    // Reports the User type; drawAlignedText finds the engine through a dynamic_cast on the device
    // instead.
    Type type() const override { return QPaintEngine::User; }

    // The order of these checks fixes the order of the records, which is also the order Player
    // applies them in.
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags f = state.state();
        if (f & DirtyPen)
            recordPen(state.pen());
        if (f & DirtyBrush) {
            const QBrush b = state.brush();
            // A texture registers its picture when written: always written.
            const bool texture = b.style() == Qt::TexturePattern;
            // The brush is compared as a QBrush first, so an unchanged brush is not serialised at
            // all; appendState would still drop an equal serialisation.
            if (texture || !d->lastBrush || !(*d->lastBrush == b)) {
                const qint32 imageId = texture ? d->imageId(b.textureImage()) : -1;
                RecordWriter w(RecBrush);
                writeBrush(w, b, imageId);
                d->appendState(w);
                d->lastBrush = b;
            }
        }
        if (f & DirtyBrushOrigin) {
            RecordWriter w(RecBrushOrigin);
            w.f64(state.brushOrigin().x());
            w.f64(state.brushOrigin().y());
            d->appendState(w);
        }
        // An equal font writes the same bytes (every property the record
        // holds takes part in the comparison).
        if ((f & DirtyFont) && !(d->lastFont && *d->lastFont == state.font())) {
            d->lastFont = state.font();
            RecordWriter w(RecFont);
            writeFont(w, state.font(), d->dpi);
            d->appendState(w);
        }
        if (f & DirtyBackground) {
            RecordWriter w(RecBackground);
            // Passing -1 makes writeBrush record a texture background as a solid colour, since
            // background records never carry an image id.
            writeBrush(w, state.backgroundBrush(), -1);
            d->appendState(w);
        }
        if (f & DirtyBackgroundMode) {
            RecordWriter w(RecBackgroundMode);
            w.u8(state.backgroundMode() == Qt::OpaqueMode ? 1 : 0);
            d->appendState(w);
        }
        if (f & DirtyTransform) {
            const QTransform t = state.transform();
            RecordWriter w(RecTransform);
            // Stores the painter's world transform, in metafile pixels; Player multiplies it by
            // the replay base.
            for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
                w.f64(v);
            d->appendState(w);
        }
        // Any of the three clip flags re-records the clip as QPainter currently sees it, instead
        // of replaying the individual clip operations.
        if (f & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled))
            recordClip();
        if (f & DirtyHints) {
            RecordWriter w(RecHints);
            w.u32(quint32(state.renderHints()));
            d->appendState(w);
        }
        if (f & DirtyOpacity) {
            RecordWriter w(RecOpacity);
            w.f64(state.opacity());
            d->appendState(w);
        }
    }

    void drawLines(const QLineF *lines, int n) override
    {
        // Coordinates are logical; the transform record in force places them. Each line takes 16
        // bytes of floats.
        RecordWriter w(RecLines);
        w.u32(quint32(n));
        for (int i = 0; i < n; ++i) {
            w.f32(lines[i].x1()); w.f32(lines[i].y1());
            w.f32(lines[i].x2()); w.f32(lines[i].y2());
        }
        d->append(w);
    }
    // Whole-pixel rectangles (a text element's background) are recorded as
    // the base class would pass them on (in runs of at most 256), without
    // its conversion.
    void drawRects(const QRect *rects, int n) override
    {
        if (pendingAligned)
            return;
        // For example, 600 rectangles become records of 256, 256 and 88.
        for (int first = 0; first < n; first += 256) {
            const int count = std::min(256, n - first);
            RecordWriter w(RecRects);
            w.u32(quint32(count));
            for (int i = first; i < first + count; ++i)
                w.rectF(QRectF(rects[i]));
            d->append(w);
        }
    }
    void drawRects(const QRectF *rects, int n) override
    {
        if (pendingAligned)
            return; // drawAlignedText's state update, not a drawing
        RecordWriter w(RecRects);
        w.u32(quint32(n));
        for (int i = 0; i < n; ++i)
            w.rectF(rects[i]);
        d->append(w);
    }
    void drawEllipse(const QRectF &r) override
    {
        RecordWriter w(RecEllipse);
        w.rectF(r);
        d->append(w);
    }
    void drawPath(const QPainterPath &path) override
    {
        RecordWriter w(RecPath);
        writePath(w, path);
        d->append(w);
    }
    void drawPoints(const QPointF *points, int n) override
    {
        RecordWriter w(RecPoints);
        w.u32(quint32(n));
        for (int i = 0; i < n; ++i) {
            w.f32(points[i].x());
            w.f32(points[i].y());
        }
        d->append(w);
    }
    void drawPolygon(const QPointF *points, int n, PolygonDrawMode mode) override
    {
        RecordWriter w(RecPolygon);
        // The byte holds the PolygonDrawMode value. Player tells polyline and winding apart and
        // fills anything else odd-even.
        w.u8(quint8(mode));
        w.u32(quint32(n));
        for (int i = 0; i < n; ++i) {
            w.f32(points[i].x());
            w.f32(points[i].y());
        }
        d->append(w);
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        // Pixmaps are recorded as images, so they share the image id cache and the PNG storage.
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        // A null image is dropped before it gets an id or a definition.
        if (image.isNull())
            return;
        const qint32 id = d->imageId(image);
        RecordWriter w(RecImage);
        w.i32(id);
        w.rectF(r);
        w.rectF(sr);
        d->append(w);
    }
    void drawTextItem(const QPointF &p, const QTextItem &ti) override
    {
        if (pendingAligned) {
            // drawAlignedText has already recorded the whole text with its
            // anchor; the pieces Qt lays out for it are not recorded again.
            return;
        }
        // A text item laid out by QPainter is drawn from its baseline origin, so it is recorded as
        // left and baseline aligned.
        const quint16 flags = TextAlign::Left | TextAlign::Baseline;
        recordText(p, flags, ti.width(), ti.ascent(), ti.descent(), ti.text());
    }

    // Shared by drawTextItem and drawAlignedText. The width, ascent and descent are the recorder's
    // measurements, and textRecords later builds text bounds from them.
    void recordText(const QPointF &p, quint16 align, qreal width, qreal ascent, qreal descent, const QString &text)
    {
        RecordWriter w(RecText);
        w.f32(p.x());
        w.f32(p.y());
        w.u16(align);
        w.f32(width);
        w.f32(ascent);
        w.f32(descent);
        w.str(text);
        d->append(w);
    }

    // True only while drawAlignedText pushes the painter's state through to the engine; drawRects
    // and drawTextItem drop what arrives in the meantime.
    bool pendingAligned = false;

private:
    void recordPen(const QPen &pen)
    {
        if (d->lastPen && *d->lastPen == pen)
            return;
        d->lastPen = pen;
        RecordWriter w(RecPen);
        w.u8(quint8(pen.style()));
        // Cap and join styles are Qt flag values with their low bits clear, so shifting gives
        // small codes: FlatCap 0, SquareCap 1, RoundCap 2; MiterJoin 0, BevelJoin 1, RoundJoin 2,
        // SvgMiterJoin 4.
        w.u8(quint8(pen.capStyle() >> 4));
        w.u8(quint8(pen.joinStyle() >> 6));
        w.u8(pen.isCosmetic() ? 1 : 0);
        w.f64(pen.widthF());
        w.u32(pen.color().rgba());
        // Dash lengths are written only for custom dashes; every other style carries a count of
        // zero.
        const QList<qreal> dashes = pen.style() == Qt::CustomDashLine ? pen.dashPattern() : QList<qreal>();
        w.u32(quint32(dashes.size()));
        for (qreal v : dashes)
            w.f64(v);
        d->appendState(w);
    }
    // Clips are kept in metafile pixels: QPainter has already combined the
    // clip operations and the transforms in force when they were set.
    void recordClip()
    {
        RecordWriter w(RecClip);
        QPainter *p = painter();
        // Kind 0 means no clipping and kind 2 a path. Player treats any kind other than 2 as no
        // recorded clip.
        if (!p || !p->hasClipping()) {
            w.u8(0);
        } else {
            // Mapped by combinedTransform, so the path is in metafile pixels and does not depend
            // on the transform record.
            const QPainterPath path = p->combinedTransform().map(p->clipPath());
            w.u8(2);
            writePath(w, path);
        }
        d->appendState(w);
    }

    PageMetafile::Private *d;
};

// An invalid size becomes 0 x 0, which replay treats as nothing to draw; a dpi of zero or less
// falls back to TextMeasure::Dpi.
PageMetafile::PageMetafile(QSize sizeInPixels, int dpi) : d(std::make_unique<Private>())
{
    d->size = sizeInPixels.isValid() ? sizeInPixels : QSize(0, 0);
    d->dpi = dpi > 0 ? dpi : TextMeasure::Dpi;
}

PageMetafile::~PageMetafile() = default;

QSize PageMetafile::size() const { return d->size; }
int PageMetafile::dpi() const { return d->dpi; }
// Checks the bytes, so a page that holds only state records does not count as empty.
bool PageMetafile::isEmpty() const { return d->records.isEmpty(); }
int PageMetafile::recordCount() const { return d->recordCount; }

void PageMetafile::clear()
{
    d->records.clear();
    d->recordCount = 0;
    // Image ids can restart at 0 because the definitions went with the records.
    d->imageIds.clear();
    d->nextImageId = 0;
    d->resetRecorderState();
}

QPaintEngine *PageMetafile::paintEngine() const
{
    // Created on first use and owned by d, so the engine lives as long as the page and points at
    // the page's own Private.
    if (!d->engine)
        d->engine = std::make_unique<PageMetafileEngine>(d.get());
    return d->engine.get();
}

int PageMetafile::metric(PaintDeviceMetric m) const
{
    return FixedDeviceMetric(m, d->size, d->dpi);
}

QByteArray PageMetafile::toBytes() const
{
    Writer w;
    w.bytes.reserve(HeaderSize + d->records.size());
    w.bytes.append(Magic, 4);
    w.u16(FormatVersion);
    // A reserved field, written as zero and skipped on reading.
    w.u16(0);
    w.i32(d->size.width());
    w.i32(d->size.height());
    w.i32(d->dpi);
    // Both dpi fields hold the same value; fromBytes uses the first and skips the second.
    w.i32(d->dpi);
    w.bytes.append(d->records);
    return w.bytes;
}

std::unique_ptr<PageMetafile> PageMetafile::fromBytes(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::unique_ptr<PageMetafile>();
    };
    // The size check comes first, so none of the header reads below can run short.
    if (bytes.size() < HeaderSize || std::memcmp(bytes.constData(), Magic, 4) != 0)
        return fail(QStringLiteral("Geen geldige pagina: onbekend formaat."));
    Reader r(bytes.constData() + 4, bytes.size() - 4);
    const quint16 version = r.u16();
    r.u16();
    const qint32 width = r.i32(), height = r.i32(), dpiX = r.i32();
    r.i32();
    // Version 0 is never valid, and versions newer than FormatVersion are refused.
    if (version == 0 || version > FormatVersion)
        return fail(QStringLiteral("Pagina-indeling versie %1 wordt niet ondersteund.").arg(version));
    // Limits the header values before anything is sized from them; toImage separately limits its
    // pixel count.
    if (width < 0 || height < 0 || width > 1000000 || height > 1000000 || dpiX <= 0 || dpiX > 100000)
        return fail(QStringLiteral("Geen geldige pagina: ongeldige afmetingen."));
    int count = 0;
    // Only the lengths are checked here: each record's declared size must fit in what is left.
    // Types and payloads are left to Player, which skips what it cannot read.
    while (!r.atEnd()) {
        r.u8();
        const quint32 n = r.u32();
        if (!r.ok || n > quint32(r.left()))
            return fail(QStringLiteral("Geen geldige pagina: de gegevens zijn afgebroken."));
        // Steps past the payload; the size check above keeps these reads in range.
        for (quint32 skipped = 0; skipped < n; ++skipped)
            r.u8();
        ++count;
    }
    auto page = std::make_unique<PageMetafile>(QSize(width, height), dpiX);
    // The records are taken as stored, from byte 24 on. The new Private starts with a fresh
    // recorder state, so the first state drawn after loading is never dropped as a repeat.
    page->d->records = bytes.mid(HeaderSize);
    page->d->recordCount = count;
    // 1 << 30 is 1073741824.
    page->d->nextImageId = 1 << 30; // new drawings never reuse a stored id
    return page;
}

std::unique_ptr<PageMetafile> PageMetafile::clone() const
{
    // A round trip through bytes, so the copy has its own storage and a fresh recorder state, and
    // any new images it gets take ids from 1 << 30.
    return fromBytes(toBytes());
}

namespace {

// Walks the records of a page; the state records are applied to the painter
// given, drawing records are drawn on it when drawing is true.
class Player
{
public:
    // base maps metafile pixels onto the painter, baseClip bounds every recorded clip, and
    // targetDpi sets the font sizes.
    Player(const QByteArray &records, QPainter *painter, const QTransform &base, const QPainterPath &baseClip,
           double targetDpi)
        : records(records), p(painter), base(base), baseClip(baseClip), targetDpi(targetDpi)
    {
    }

    // Text outputs, with positions in metafile pixels.
    QList<MetafileText> texts;
    // When set, playText adds each text record to texts, whether or not there is a painter.
    bool collectTexts = false;

    void run()
    {
        Reader all(records.constData(), records.size());
        // A damaged record head ends the walk; whatever was played before it stays drawn.
        while (!all.atEnd() && all.ok) {
            const quint8 type = all.u8();
            const quint32 n = all.u32();
            if (!all.ok || n > quint32(all.left()))
                return;
            // records.size() - all.left() is the offset where the payload starts, just after the
            // head that was read.
            const char *payload = records.constData() + (records.size() - all.left());
            // Each record gets its own bounded Reader, so a record that reads too much or too
            // little cannot move the start of the next one.
            Reader r(payload, qsizetype(n));
            play(type, r);
            for (quint32 i = 0; i < n; ++i)
                all.u8();
        }
    }

private:
    void play(quint8 type, Reader &r)
    {
        switch (type) {
        case RecPen: {
            QPen pen;
            // Values from the stream are clamped to what Qt accepts: the style up to
            // CustomDashLine and the cap code up to 2; the join code is accepted only as 1, 2 or
            // 4.
            pen.setStyle(Qt::PenStyle(qMin<quint8>(r.u8(), Qt::CustomDashLine)));
            pen.setCapStyle(Qt::PenCapStyle(quint32(qMin<quint8>(r.u8(), 2)) << 4));
            const quint8 join = r.u8();
            pen.setJoinStyle(join == 1 || join == 2 || join == 4 ? Qt::PenJoinStyle(quint32(join) << 6) : Qt::MiterJoin);
            pen.setCosmetic(r.u8() != 0);
            pen.setWidthF(qBound(0.0, r.f64(), 1e6));
            pen.setColor(QColor::fromRgba(r.u32()));
            const quint32 dashCount = r.count(8);
            QList<qreal> dashes;
            for (quint32 i = 0; i < dashCount; ++i)
                dashes << r.f64();
            if (!r.ok)
                return;
            // QPen needs a non-empty, even-length dash list; otherwise a custom-dash pen plays as
            // a solid line.
            if (pen.style() == Qt::CustomDashLine && !dashes.isEmpty() && dashes.size() % 2 == 0)
                pen.setDashPattern(dashes);
            else if (pen.style() == Qt::CustomDashLine)
                pen.setStyle(Qt::SolidLine);
            // Kept even without a painter, so collected texts get the colour of the pen in force.
            pen_ = pen;
            if (p) p->setPen(pen);
            break;
        }
        case RecBrush:
        case RecBackground: {
            const QBrush brush = readBrush(r);
            if (!r.ok || !p)
                return;
            if (type == RecBrush) p->setBrush(brush);
            else p->setBackground(brush);
            break;
        }
        case RecBrushOrigin: {
            const double x = r.f64(), y = r.f64();
            if (r.ok && p) p->setBrushOrigin(QPointF(x, y));
            break;
        }
        case RecFont: {
            const QFont f = readFont(r, targetDpi);
            if (!r.ok)
                return;
            // Kept for the font that collected texts report.
            font = f;
            if (p) p->setFont(f);
            break;
        }
        case RecBackgroundMode: {
            const quint8 mode = r.u8();
            if (r.ok && p) p->setBackgroundMode(mode ? Qt::OpaqueMode : Qt::TransparentMode);
            break;
        }
        case RecTransform: {
            const QTransform t = readTransform(r);
            if (!r.ok)
                return;
            // The recorded transform is kept separately so that clip records can restore it after
            // switching to base.
            transform = t;
            if (p) p->setTransform(t * base);
            break;
        }
        case RecClip: {
            const quint8 kind = r.u8();
            QPainterPath clip;
            if (kind == 2)
                clip = readPath(r);
            if (!r.ok || !p)
                return;
            // Clip paths in the stream are in metafile pixels, and baseClip was taken under base,
            // so both are set while base alone is in force.
            p->setTransform(base);
            // With no recorded clip, the page clip applies (or no clip if there is no page clip);
            // a recorded path is intersected with the page clip, so drawing never leaves it.
            if (baseClip.isEmpty() && kind != 2)
                p->setClipping(false);
            else if (kind != 2)
                p->setClipPath(baseClip);
            else
                p->setClipPath(baseClip.isEmpty() ? clip : baseClip.intersected(clip));
            p->setTransform(transform * base);
            break;
        }
        case RecHints: {
            const quint32 hints = r.u32();
            if (r.ok && p) {
                // Clearing every hint first makes the record the complete set, so hints from the
                // caller or from earlier records do not linger.
                p->setRenderHints(QPainter::RenderHints(0x7fffffff), false);
                p->setRenderHints(QPainter::RenderHints(int(hints)), true);
            }
            break;
        }
        case RecOpacity: {
            const double o = r.f64();
            if (r.ok && p) p->setOpacity(qBound(0.0, o, 1.0));
            break;
        }
        case RecLines: {
            const quint32 n = r.count(16);
            QList<QLineF> lines;
            lines.reserve(n);
            for (quint32 i = 0; i < n; ++i) {
                const float x1 = r.f32(), y1 = r.f32(), x2 = r.f32(), y2 = r.f32();
                lines << QLineF(x1, y1, x2, y2);
            }
            // A record that fails to read is not drawn at all, rather than drawn in part.
            if (r.ok && p) p->drawLines(lines);
            break;
        }
        case RecRects: {
            const quint32 n = r.count(16);
            QList<QRectF> rects;
            rects.reserve(n);
            for (quint32 i = 0; i < n; ++i)
                rects << r.rectF();
            if (r.ok && p) p->drawRects(rects);
            break;
        }
        case RecEllipse: {
            const QRectF rect = r.rectF();
            if (r.ok && p) p->drawEllipse(rect);
            break;
        }
        case RecPath: {
            const QPainterPath path = readPath(r);
            if (r.ok && p) p->drawPath(path);
            break;
        }
        case RecPoints: {
            const quint32 n = r.count(8);
            QList<QPointF> pts;
            pts.reserve(n);
            for (quint32 i = 0; i < n; ++i) {
                const float x = r.f32(), y = r.f32();
                pts << QPointF(x, y);
            }
            if (r.ok && p) p->drawPoints(pts.constData(), int(pts.size()));
            break;
        }
        case RecPolygon: {
            const quint8 mode = r.u8();
            const quint32 n = r.count(8);
            QPolygonF poly;
            poly.reserve(n);
            for (quint32 i = 0; i < n; ++i) {
                const float x = r.f32(), y = r.f32();
                poly << QPointF(x, y);
            }
            if (!r.ok || !p)
                return;
            // PolylineMode draws an open line; WindingMode and the other modes fill with the
            // matching rule.
            if (mode == QPaintEngine::PolylineMode)
                p->drawPolyline(poly);
            else if (mode == QPaintEngine::WindingMode)
                p->drawPolygon(poly, Qt::WindingFill);
            else
                p->drawPolygon(poly, Qt::OddEvenFill);
            break;
        }
        case RecImageDef: {
            const qint32 id = r.i32();
            const QByteArray png = r.blob();
            // Images are decoded only when there is a painter to draw them; textRecords needs
            // none.
            if (r.ok && p)
                images.insert(id, QImage::fromData(png, "PNG"));
            break;
        }
        case RecImage: {
            const qint32 id = r.i32();
            const QRectF target = r.rectF(), source = r.rectF();
            // A reference to an id whose definition has not been played is skipped.
            if (r.ok && p && images.contains(id))
                p->drawImage(target, images.value(id), source);
            break;
        }
        case RecText:
            playText(r);
            break;
        default:
            break; // a record of a later version
        }
    }

    QBrush readBrush(Reader &r)
    {
        const quint8 style = r.u8();
        const QColor colour = QColor::fromRgba(r.u32());
        if (style == Qt::TexturePattern) {
            const qint32 id = r.i32();
            // Looks in the same images map, so a texture whose definition did not load plays as a
            // solid brush of its colour.
            if (images.contains(id))
                return QBrush(images.value(id));
            return QBrush(colour);
        }
        // Style values past DiagCrossPattern play as a solid colour.
        if (style > Qt::DiagCrossPattern)
            return QBrush(colour);
        return QBrush(colour, Qt::BrushStyle(style));
    }

    void playText(Reader &r)
    {
        const float x = r.f32(), y = r.f32();
        const quint16 align = r.u16();
        const float width = r.f32(), ascent = r.f32(), descent = r.f32();
        const QString text = r.str();
        if (!r.ok)
            return;
        // The anchor and bounds use the recorder's measurements and are mapped by the recorded
        // transform into metafile pixels.
        if (collectTexts) {
            MetafileText t;
            t.text = text;
            t.anchor = transform.map(QPointF(x, y));
            t.align = align;
            // For example, anchor (100, 50), centred, baseline, width 40, ascent 12, descent 4:
            // the origin is (80, 50), the top-left (80, 38), and the bounds 40 x 16.
            const QPointF topLeft = alignedOrigin(QPointF(x, y), align, width, ascent, descent) - QPointF(0, ascent);
            t.bounds = transform.mapRect(QRectF(topLeft, QSizeF(width, ascent + descent)));
            t.font = font;
            t.colour = pen_.color();
            texts << t;
        }
        if (!p)
            return;
        // For left, baseline text the anchor is already the drawing origin, so no measuring is
        // needed.
        if (align == (TextAlign::Left | TextAlign::Baseline)) {
            p->drawText(QPointF(x, y), text);
            return;
        }
        // Measured again on the target, so right and centred texts keep
        // their anchor whatever the target's font metrics are.
        const QFontMetricsF fm(p->font(), p->device());
        p->drawText(alignedOrigin(QPointF(x, y), align, fm.horizontalAdvance(text), fm.ascent(), fm.descent()),
                    text);
    }

    // Moves the anchor to the baseline origin drawText expects: right alignment moves it left by
    // the full width and centring by half; bottom moves it up by the descent, and top (the
    // default) down by the ascent.
    static QPointF alignedOrigin(QPointF anchor, quint16 align, qreal width, qreal ascent, qreal descent)
    {
        switch (align & TextAlign::HorizontalMask) {
        case TextAlign::Right: anchor.rx() -= width; break;
        case TextAlign::Center: anchor.rx() -= width / 2; break;
        default: break;
        }
        switch (align & TextAlign::VerticalMask) {
        case TextAlign::Baseline: break;
        case TextAlign::Bottom: anchor.ry() -= descent; break;
        default: anchor.ry() += ascent; break; // top
        }
        return anchor;
    }

    // A reference to the page's records; Player runs inside replay or textRecords, while the page
    // is alive.
    const QByteArray &records;
    QPainter *p;
    QTransform base;
    QPainterPath baseClip;
    double targetDpi;
    QTransform transform;
    QFont font;
    QPen pen_;
    QHash<qint32, QImage> images;
};

} // namespace

void PageMetafile::replay(QPainter &painter, const QRectF &target) const
{
    // A page with zero width or height draws nothing, which also keeps the scale below from
    // dividing by zero.
    if (d->size.isEmpty())
        return;
    painter.save();
    // Example: an 800 x 1100 page drawn into a 400 x 550 target at (10, 20) maps the point (100,
    // 100) to (50, 50), then to (60, 70), then through the painter's own world transform.
    const QTransform base = QTransform::fromScale(target.width() / d->size.width(), target.height() / d->size.height())
                            * QTransform::fromTranslate(target.x(), target.y()) * painter.worldTransform();
    painter.setTransform(base);
    // Clips to the page's own rectangle, intersected with any clip the caller set; baseClip is
    // taken after this so that every clip record stays inside it.
    painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(d->size)), Qt::IntersectClip);
    const QPainterPath baseClip = painter.clipPath();
    // Start from the defaults a fresh painter has, as the recording did.
    painter.setPen(QPen());
    painter.setBrush(Qt::NoBrush);
    painter.setFont(QFont());
    painter.setBackgroundMode(Qt::TransparentMode);
    // Font sizes are rebuilt for the device's vertical logical dpi; without a device,
    // TextMeasure::Dpi is used.
    const double targetDpi = painter.device() ? painter.device()->logicalDpiY() : TextMeasure::Dpi;
    Player player(d->records, &painter, base, baseClip, targetDpi);
    player.run();
    // restore undoes the transform, the clip and every applied state record, so the caller's
    // painter ends as it started.
    painter.restore();
}

void PageMetafile::replay(QPainter &painter) const
{
    replay(painter, QRectF(QPointF(0, 0), QSizeF(d->size)));
}

QList<MetafileText> PageMetafile::textRecords() const
{
    // Without a painter, state records only update Player's own transform, font and pen. The
    // page's own dpi brings font sizes back as they were recorded.
    Player player(d->records, nullptr, QTransform(), QPainterPath(), d->dpi);
    player.collectTexts = true;
    player.run();
    return player.texts;
}

QImage PageMetafile::toImage(double dpi, const QColor &background) const
{
    // The largest sheet (34 x 44 inches) at 400 dpi stays below this; a page
    // read from a damaged file can claim any size and must not take memory
    // by the gigabyte.
    constexpr double MaxImagePixels = double(1 << 28);
    // For example, a 794 x 1123 page at 96 dpi rendered at 300 dpi has a scale of 3.125 and
    // becomes 2481 x 3509 pixels.
    const double scale = dpi / d->dpi;
    const double width = d->size.width() * scale, height = d->size.height() * scale;
    // Written as !(a <= b) so that a NaN product also fails; the side limits keep each side within
    // range on its own.
    if (!(width * height <= MaxImagePixels) || width > 1e6 || height > 1e6)
        return QImage();
    // At least 1 x 1, so QImage always gets a valid size.
    const QSize pixels(qMax(1, qRound(width)), qMax(1, qRound(height)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // 300 dpi gives 300 / 0.0254 ≈ 11811 dots per metre, so the image carries its resolution.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Filled before replay, which paints over the background.
    image.fill(background);
    QPainter painter(&image);
    replay(painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.end();
    return image;
}

// Draws text placed by an anchor and an alignment. On a page being recorded, it stores one aligned
// text record instead of glyph runs, so replay can measure the text again on its target.
void drawAlignedText(QPainter &painter, const QPointF &anchor, quint16 align, const QString &text)
{
    if (text.isEmpty())
        return;
    auto *metafile = dynamic_cast<PageMetafile *>(painter.device());
    // Any other device, or an inactive painter, gets the text drawn directly: the origin is worked
    // out here from the painter's font metrics, with the same shifts as Player::alignedOrigin.
    if (!metafile || !painter.isActive()) {
        const QFontMetricsF fm(painter.font(), painter.device());
        QPointF origin = anchor;
        switch (align & TextAlign::HorizontalMask) {
        // For example, right-aligned text 50 wide anchored at x = 200 starts at x = 150.
        case TextAlign::Right: origin.rx() -= fm.horizontalAdvance(text); break;
        case TextAlign::Center: origin.rx() -= fm.horizontalAdvance(text) / 2; break;
        default: break;
        }
        switch (align & TextAlign::VerticalMask) {
        case TextAlign::Baseline: break;
        case TextAlign::Bottom: origin.ry() -= fm.descent(); break;
        default: origin.ry() += fm.ascent(); break;
        }
        painter.drawText(origin, text);
        return;
    }
    // The device is a PageMetafile, and its paintEngine only ever creates a PageMetafileEngine.
    auto *engine = static_cast<PageMetafileEngine *>(metafile->paintEngine());
    // A drawing call through the painter brings the engine's state (font,
    // pen, clip, transform) up to date before the record; the engine drops
    // what that call draws. Drawing the text itself would shape it for
    // nothing, so a plain text on a transparent background (where the text
    // call adds no background or decoration of its own) uses an empty
    // rectangle instead: the same state reaches the engine, in the same
    // order.
    const QFont &font = painter.font();
    const bool plain = painter.backgroundMode() == Qt::TransparentMode && !font.underline() && !font.strikeOut()
                       && !font.overline();
    // Set only around the single painter call below, and cleared before the text record is
    // written.
    engine->pendingAligned = true;
    if (!plain)
        painter.drawText(anchor, text);
    else if (painter.pen().style() != Qt::NoPen) {
        const QRectF nothing;
        painter.drawRects(&nothing, 1);
    }
    engine->pendingAligned = false;
    // At the standard dpi the metrics come from TextMeasure; otherwise they come from
    // QFontMetricsF on the page device, at its dpi.
    if (metafile->dpi() == TextMeasure::Dpi) {
        engine->recordText(anchor, align, TextMeasure::width(font, text), TextMeasure::ascent(font),
                           TextMeasure::descent(font), text);
        return;
    }
    const QFontMetricsF fm(font, metafile);
    engine->recordText(anchor, align, fm.horizontalAdvance(text), fm.ascent(), fm.descent(), text);
}

} // namespace korvel
