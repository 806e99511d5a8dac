#include "platform/textmeasure.h"

#include "platform/devicemetrics.h"

namespace korvel {

namespace {

// Answers metric questions only; QFontMetricsF needs nothing more.
class ReferenceDevice final : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        return FixedDeviceMetric(m, QSize(1000, 1000), TextMeasure::Dpi);
    }
};

} // namespace

const QPaintDevice &TextMeasure::referenceDevice()
{
    static const ReferenceDevice device;
    return device;
}

QFontMetricsF TextMeasure::metrics(const QFont &font)
{
    return QFontMetricsF(font, &referenceDevice());
}

qreal TextMeasure::width(const QFont &font, const QString &text)
{
    return metrics(font).horizontalAdvance(text);
}

qreal TextMeasure::height(const QFont &font)
{
    const QFontMetricsF fm = metrics(font);
    return fm.ascent() + fm.descent();
}

QSizeF TextMeasure::extent(const QFont &font, const QString &text)
{
    return QSizeF(width(font, text), height(font));
}

} // namespace korvel
