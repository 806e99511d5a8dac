/*
 * Converts stored colours and pen and brush styles to Qt, and holds the font, pen and brush
 * property objects, which call Changed only when a value actually changes. TFont caches the QFont
 * built from its properties; setters of the properties that toQFont reads invalidate that cache,
 * and equal fonts are shared across elements through a per-thread table.
 */
#include "report/graphics.h"

#include "platform/storedcolour.h"

#include <QHash>

#include <cmath>

namespace korvel {

QColor ToQColor(TColor color)
{
    // clNone becomes a transparent colour; any other value is decoded as a stored colour.
    if (color == clNone)
        return QColor(Qt::transparent);
    return ColourFromStoredValue(color);
}

TColor FromQColor(const QColor &color)
{
    // Red goes in the low byte, then green and blue, and alpha is dropped: red 255, green 128,
    // blue 0 gives 33023.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

Qt::PenStyle ToQtPenStyle(TPenStyle style)
{
    switch (style) {
    case TPenStyle::psDash: return Qt::DashLine;
    case TPenStyle::psDot: return Qt::DotLine;
    case TPenStyle::psDashDot: return Qt::DashDotLine;
    case TPenStyle::psDashDotDot: return Qt::DashDotDotLine;
    case TPenStyle::psClear: return Qt::NoPen;
    // Any style not listed draws as a solid line.
    default: return Qt::SolidLine;
    }
}

// --- TFont -----------------------------------------------------------------

TFont::TFont(QObject *parent) : QObject(parent) {}

void TFont::notify()
{
    // Silent while m_updating is nonzero.
    if (!m_updating && Changed)
        Changed();
}

void TFont::SetCharset(int charset) { if (m_charset != charset) { m_charset = charset; notify(); } }
void TFont::SetColor(TColor color) { if (m_color != color) { m_color = color; notify(); } }
// Charset and colour leave the cached QFont valid, because toQFont does not read them.
void TFont::SetHeight(int height) { if (m_height != height) { m_height = height; m_qfontValid = false; notify(); } }
void TFont::SetName(const QString &name) { if (m_name != name) { m_name = name; m_qfontValid = false; notify(); } }
void TFont::SetPitch(TFontPitch pitch) { if (m_pitch != pitch) { m_pitch = pitch; m_qfontValid = false; notify(); } }
void TFont::SetStyle(TFontStyles style) { if (m_style != style) { m_style = style; m_qfontValid = false; notify(); } }

int TFont::Size() const
{
    // With PixelsPerInch at 96, a height of -16 gives 12 points.
    return int(std::nearbyint(std::abs(m_height) * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int points)
{
    // Stores a negative height, which is the em height; 12 points at 96 pixels per inch give -16.
    SetHeight(-int(std::nearbyint(points * double(PixelsPerInch) / 72.0)));
}

void TFont::Assign(const TFont &other)
{
    if (&other == this)
        return;
    // All fields are copied first and a single notification follows.
    ++m_updating;
    m_charset = other.m_charset;
    m_color = other.m_color;
    m_height = other.m_height;
    m_name = other.m_name;
    m_pitch = other.m_pitch;
    m_style = other.m_style;
    m_qfontValid = false;
    --m_updating;
    notify();
}

bool TFont::SameAs(const TFont &o) const
{
    return m_charset == o.m_charset && m_color == o.m_color && m_height == o.m_height
        && m_name == o.m_name && m_pitch == o.m_pitch && m_style == o.m_style;
}

QFont TFont::toQFont() const
{
    // Kept until a property changes: text elements ask for it several times
    // per printed field, and a font measured before is found again by its
    // shared data at no cost.
    if (m_qfontValid)
        return m_qfont;
    QFont font(m_name);
    // A negative height is the character height (em), which is what point
    // sizes express; a positive one includes the internal leading, so it is
    // somewhat smaller in points.
    double points = std::abs(m_height) * 72.0 / PixelsPerInch;
    // With PixelsPerInch at 96, a height of 16 gives 12 points times 0.85, or 10.2 points.
    if (m_height > 0)
        points *= 0.85;
    // A zero height still gives a 1-point font.
    font.setPointSizeF(points > 0 ? points : 1.0);
    font.setBold(m_style.testFlag(fsBold));
    font.setItalic(m_style.testFlag(fsItalic));
    font.setUnderline(m_style.testFlag(fsUnderline));
    font.setStrikeOut(m_style.testFlag(fsStrikeOut));
    if (m_pitch == TFontPitch::fpFixed)
        font.setFixedPitch(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Equal fonts of different elements share one QFont: comparing those
    // (as measuring does for every text) is then a pointer comparison.
    thread_local QHash<QFont, QFont> shared;
    // Cleared all at once when full, to bound its size; fonts made after a clear get a new shared
    // copy.
    if (shared.size() >= 256)
        shared.clear();
    auto it = shared.constFind(font);
    if (it == shared.cend())
        it = shared.insert(font, font);
    m_qfont = *it;
    m_qfontValid = true;
    return m_qfont;
}

// --- TPen ------------------------------------------------------------------

TPen::TPen(QObject *parent) : QObject(parent) {}

void TPen::SetColor(TColor color) { if (m_color != color) { m_color = color; notify(); } }
void TPen::SetMode(TPenMode mode) { if (m_mode != mode) { m_mode = mode; notify(); } }
void TPen::SetStyle(TPenStyle style) { if (m_style != style) { m_style = style; notify(); } }
void TPen::SetWidth(int width) { if (m_width != width) { m_width = width; notify(); } }

void TPen::Assign(const TPen &other)
{
    m_color = other.m_color;
    m_mode = other.m_mode;
    m_style = other.m_style;
    m_width = other.m_width;
    notify();
}

QPen TPen::toQPen(qreal widthInPixels) const
{
    QPen pen(ToQColor(m_color));
    pen.setStyle(ToQtPenStyle(m_style));
    // Widths below one pixel are raised to 1; the stored width and mode are not read here, since
    // the caller passes the width in pixels.
    pen.setWidthF(widthInPixels < 1 ? 1 : widthInPixels);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// --- TBrush ----------------------------------------------------------------

TBrush::TBrush(QObject *parent) : QObject(parent) {}

void TBrush::SetColor(TColor color) { if (m_color != color) { m_color = color; notify(); } }
void TBrush::SetStyle(TBrushStyle style) { if (m_style != style) { m_style = style; notify(); } }

void TBrush::Assign(const TBrush &other)
{
    m_color = other.m_color;
    m_style = other.m_style;
    notify();
}

QBrush TBrush::toQBrush() const
{
    const QColor c = ToQColor(m_color);
    switch (m_style) {
    case TBrushStyle::bsClear: return QBrush(Qt::NoBrush);
    case TBrushStyle::bsHorizontal: return QBrush(c, Qt::HorPattern);
    case TBrushStyle::bsVertical: return QBrush(c, Qt::VerPattern);
    case TBrushStyle::bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case TBrushStyle::bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case TBrushStyle::bsCross: return QBrush(c, Qt::CrossPattern);
    case TBrushStyle::bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    // Any other style gives a solid brush in the colour.
    default: return QBrush(c);
    }
}

} // namespace korvel
