#pragma once

#include "platform/textmeasure.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

class QPainter;

namespace korvel {

// Anchor of a text output, in the values text output with alignment modes
// uses: one horizontal value combined with one vertical value.
namespace TextAlign {
enum : quint16 {
    Left = 0,
    Right = 2,
    Center = 6,
    Top = 0,
    Bottom = 8,
    Baseline = 24,
    HorizontalMask = 6,
    VerticalMask = 24,
};
}

// One text output of a page, as the preview's search and the tests see it.
struct MetafileText
{
    QString text;
    QPointF anchor;   // metafile pixels, the point the alignment refers to
    quint16 align = TextAlign::Left | TextAlign::Baseline;
    QRectF bounds;    // metafile pixels, after the transform in force
    QFont font;       // point size relative to the metafile's resolution
    QColor colour;
};

// A recorded page: elements paint on it with an ordinary QPainter, and the
// drawing operations are kept in a byte format of our own that stays the same
// across Qt versions. It replays onto any painter at any scale.
//
// Byte layout (little-endian): "KRMF", u16 version, u16 flags (0), i32 width,
// i32 height, i32 dpi x, i32 dpi y, then records of u8 type, u32 payload size
// and payload. Readers skip record types they do not know, so later versions
// may add records without breaking earlier pages.
class PageMetafile final : public QPaintDevice
{
public:
    static constexpr quint16 FormatVersion = 1;

    explicit PageMetafile(QSize sizeInPixels = QSize(), int dpi = TextMeasure::Dpi);
    ~PageMetafile() override;
    PageMetafile(const PageMetafile &) = delete;
    PageMetafile &operator=(const PageMetafile &) = delete;

    QSize size() const;
    int dpi() const;
    bool isEmpty() const;     // nothing drawn yet
    int recordCount() const;
    void clear();

    QByteArray toBytes() const;
    // nullptr (with a Dutch message in *error) when the bytes are not a page.
    static std::unique_ptr<PageMetafile> fromBytes(const QByteArray &bytes, QString *error = nullptr);
    std::unique_ptr<PageMetafile> clone() const;

    // Draws the page stretched over target (in the painter's coordinates).
    void replay(QPainter &painter, const QRectF &target) const;
    void replay(QPainter &painter) const;
    QList<MetafileText> textRecords() const;
    // The page on a white sheet at the given resolution; a null image when
    // that would exceed 2^28 pixels (only a damaged page claims such a size).
    QImage toImage(double dpi, const QColor &background = Qt::white) const;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class PageMetafileEngine;
    friend void drawAlignedText(QPainter &, const QPointF &, quint16, const QString &);
    struct Private;
    std::unique_ptr<Private> d;
};

// Text output anchored at a point, left/right/centre and top/baseline/bottom.
// On a page metafile the anchor and alignment are recorded as such, so the
// text stays aligned when replayed at another resolution; on other devices it
// is placed with that device's metrics.
void drawAlignedText(QPainter &painter, const QPointF &anchor, quint16 align, const QString &text);

} // namespace korvel
