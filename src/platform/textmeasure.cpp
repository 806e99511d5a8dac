#include "platform/textmeasure.h"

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
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmWidthMM:
        case PdmHeightMM:
            return qRound(1000 * 25.4 / TextMeasure::Dpi);
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return TextMeasure::Dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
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
