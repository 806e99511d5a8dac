#include "platform/textmeasure.h"

#include "platform/devicemetrics.h"

#include <QHash>

#include <memory>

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

// What one font answers: its metrics, built once, and the widths of the
// texts it measured. The widths are forgotten in one go past a bound, so a
// long run of distinct values (ids, amounts) keeps memory flat.
struct FontAnswers
{
    explicit FontAnswers(const QFont &font)
        : metrics(font, &TextMeasure::referenceDevice()), ascent(metrics.ascent()), descent(metrics.descent())
    {
    }
    qreal width(const QString &text)
    {
        if (const auto it = widths.constFind(text); it != widths.cend())
            return it.value();
        if (widths.size() >= MaxWidths)
            widths.clear();
        const qreal w = metrics.horizontalAdvance(text);
        widths.insert(text, w);
        return w;
    }
    static constexpr qsizetype MaxWidths = 8192;
    QFontMetricsF metrics;
    qreal ascent;
    qreal descent;
    QHash<QString, qreal> widths;
};

// Per thread: a report run and a preview may measure at the same time. The
// last font asked is checked first; a run asks one font many times in a row.
struct FontCache
{
    FontAnswers &forFont(const QFont &font)
    {
        if (last && lastFont == font)
            return *last;
        auto it = fonts.find(font);
        if (it == fonts.end()) {
            if (fonts.size() >= MaxFonts)
                fonts.clear();
            it = fonts.emplace(font, std::make_shared<FontAnswers>(font));
        }
        last = it.value();
        lastFont = font;
        return *last;
    }
    static constexpr qsizetype MaxFonts = 256;
    QHash<QFont, std::shared_ptr<FontAnswers>> fonts;
    std::shared_ptr<FontAnswers> last;
    QFont lastFont;
};

FontAnswers &answersFor(const QFont &font)
{
    thread_local FontCache cache;
    return cache.forFont(font);
}

} // namespace

const QPaintDevice &TextMeasure::referenceDevice()
{
    static const ReferenceDevice device;
    return device;
}

QFontMetricsF TextMeasure::metrics(const QFont &font)
{
    return answersFor(font).metrics;
}

qreal TextMeasure::width(const QFont &font, const QString &text)
{
    return answersFor(font).width(text);
}

qreal TextMeasure::height(const QFont &font)
{
    const FontAnswers &a = answersFor(font);
    return a.ascent + a.descent;
}

qreal TextMeasure::ascent(const QFont &font)
{
    return answersFor(font).ascent;
}

qreal TextMeasure::descent(const QFont &font)
{
    return answersFor(font).descent;
}

QSizeF TextMeasure::extent(const QFont &font, const QString &text)
{
    return QSizeF(width(font, text), height(font));
}

} // namespace korvel
