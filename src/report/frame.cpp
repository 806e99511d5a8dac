/*
 * Holds frame settings and draws them. Each setter calls Changed only on a real change, while
 * Assign copies every field and notifies once. Thickness converts the point width to device
 * pixels, and DrawFrame fills a strip of that thickness inside each side that is set.
 */
#include "report/frame.h"

#include "report/graphics.h"

#include <QPainter>

#include <cmath>

namespace korvel {

TKRFrame::TKRFrame(QObject *parent) : QObject(parent) {}

void TKRFrame::SetColor(TColor color) { if (m_color != color) { m_color = color; notify(); } }
void TKRFrame::SetDrawTop(bool on) { if (m_top != on) { m_top = on; notify(); } }
void TKRFrame::SetDrawBottom(bool on) { if (m_bottom != on) { m_bottom = on; notify(); } }
void TKRFrame::SetDrawLeft(bool on) { if (m_left != on) { m_left = on; notify(); } }
void TKRFrame::SetDrawRight(bool on) { if (m_right != on) { m_right = on; notify(); } }
void TKRFrame::SetStyle(TPenStyle style) { if (m_style != style) { m_style = style; notify(); } }
void TKRFrame::SetWidth(int width) { if (m_width != width) { m_width = width; notify(); } }

void TKRFrame::Assign(const TKRFrame &o)
{
    m_color = o.m_color;
    m_top = o.m_top;
    m_bottom = o.m_bottom;
    m_left = o.m_left;
    m_right = o.m_right;
    m_style = o.m_style;
    m_width = o.m_width;
    notify();
}

int TKRFrame::Thickness(double dotsPerUnit) const
{
    if (m_width == -1)
        return 1;
    // One point is 254/72 tenths of a millimetre; width 1 at 1.0 pixel per unit gives 3.53,
    // rounded to 4.
    int t = int(std::nearbyint(dotsPerUnit / 72.0 * 254.0 * m_width));
    // A positive width never rounds to less than one pixel; zero and negative widths other than -1
    // give 0.
    if (m_width > 0 && t < 1)
        t = 1;
    return t < 0 ? 0 : t;
}

void DrawFrame(QPainter &painter, const TKRDeviceRect &r, double fx, double fy, const TKRFrame &frame)
{
    if (!frame.AnyFrame())
        return;
    const int th = frame.Thickness(fy);
    const int tv = frame.Thickness(fx);
    const QColor colour = ToQColor(frame.Color());
    auto fill = [&](int l, int t, int rr, int b) {
        // Skips empty or inverted strips, as when the thickness exceeds the rectangle.
        if (rr > l && b > t)
            painter.fillRect(QRect(l, t, rr - l, b - t), colour);
    };
    if (frame.DrawTop())
        fill(r.left, r.top, r.right, r.top + th);
    if (frame.DrawBottom())
        fill(r.left, r.bottom - th, r.right, r.bottom);
    if (frame.DrawLeft())
        fill(r.left, r.top, r.left + tv, r.bottom);
    if (frame.DrawRight())
        fill(r.right - tv, r.top, r.right, r.bottom);
}

} // namespace korvel
