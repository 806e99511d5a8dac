#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QString>

namespace korvel {

// Text is laid out against a fixed 96-dpi device instead of the screen, so a
// report breaks its lines and stretches its bands identically on a desktop, on
// a headless build machine and in tests. Page metafiles use the same resolution.
class TextMeasure
{
public:
    static constexpr int Dpi = 96;

    // The device to measure against; it cannot be painted on.
    static const QPaintDevice &referenceDevice();

    static QFontMetricsF metrics(const QFont &font);
    static qreal width(const QFont &font, const QString &text);
    // Height of one line: ascent plus descent, as a text extent reports it.
    static qreal height(const QFont &font);
    static QSizeF extent(const QFont &font, const QString &text);
};

} // namespace korvel
