#include "platform/textmeasure.h"

#include "platform/devicemetrics.h"

#include <QHash>

#include <array>
#include <iterator>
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

// The characters numbers, dates, times and amounts are written with.
constexpr char16_t PlainSigns[] = u"0123456789 .,-:/+%()";
constexpr int PlainSignCount = int(std::size(PlainSigns)) - 1;

int plainSignIndex(char16_t c)
{
    static const std::array<qint8, 128> index = [] {
        std::array<qint8, 128> t;
        t.fill(-1);
        for (int i = 0; i < PlainSignCount; ++i)
            t[PlainSigns[i]] = qint8(i);
        return t;
    }();
    return c < 128 ? index[c] : -1;
}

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
        if (qreal sum; sumOfAdvances(text, sum))
            return sum;
        if (const auto it = widths.constFind(text); it != widths.cend())
            return it.value();
        if (widths.size() >= MaxWidths)
            widths.clear();
        const qreal w = metrics.horizontalAdvance(text);
        widths.insert(text, w);
        return w;
    }

    // Shaping adds the advances of a text's glyphs (exact multiples of 1/64
    // pixel, so a sum in doubles is exact) and kerning between neighbours.
    // A text of plain signs whose every neighbouring pair measures as its
    // two advances in this font is therefore measured without shaping: the
    // same width, for the many distinct ids, amounts and dates a run prints.
    // The first such texts are also shaped as a check; a font whose shaping
    // does more than pairs (contextual forms) is then always shaped.
    bool sumOfAdvances(const QString &text, qreal &sum)
    {
        if (!additive || text.isEmpty())
            return false;
        qreal total = 0;
        int previous = -1;
        for (const QChar c : text) {
            const int k = plainSignIndex(c.unicode());
            if (k < 0)
                return false;
            total += advance(k);
            if (previous >= 0 && !pairAdds(previous, k))
                return false;
            previous = k;
        }
        if (spotChecks > 0) {
            --spotChecks;
            if (metrics.horizontalAdvance(text) != total) {
                additive = false;
                return false;
            }
        }
        sum = total;
        return true;
    }
    qreal advance(int k)
    {
        if (!(advanceKnown >> k & 1)) {
            advances[k] = metrics.horizontalAdvance(QString(QChar(PlainSigns[k])));
            advanceKnown |= 1u << k;
        }
        return advances[k];
    }
    bool pairAdds(int a, int b)
    {
        quint8 &known = pairs[a][b];
        if (known == 0) {
            const QChar two[2] = {QChar(PlainSigns[a]), QChar(PlainSigns[b])};
            known = metrics.horizontalAdvance(QString(two, 2)) == advance(a) + advance(b) ? 1 : 2;
        }
        return known == 1;
    }

    static constexpr qsizetype MaxWidths = 8192;
    QFontMetricsF metrics;
    qreal ascent;
    qreal descent;
    QHash<QString, qreal> widths;
    bool additive = true;
    int spotChecks = 64;
    quint32 advanceKnown = 0;
    qreal advances[PlainSignCount] = {};
    quint8 pairs[PlainSignCount][PlainSignCount] = {}; // 0 not yet measured, 1 adds up, 2 kerned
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
