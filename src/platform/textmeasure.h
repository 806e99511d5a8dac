#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QString>

namespace korvel {

// Text is laid out against a fixed 96-dpi device instead of the screen, so a
// report breaks its lines and stretches its bands identically on a desktop, on
// a headless build machine and in tests. Page metafiles use the same resolution.
//
// A report asks the same few fonts for the widths of the same texts many
// times per row; shaping a text is what costs. The answers are kept per font
// (its metrics and the widths measured before), so a repeated question is a
// lookup and gives the very same value.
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
    // The metrics' own ascent and descent (height() is their sum).
    static qreal ascent(const QFont &font);
    static qreal descent(const QFont &font);
};

} // namespace korvel
