#pragma once

#include "platform/component.h"
#include "report/reportenums.h"

#include <QObject>

#include <functional>

class QPainter;

namespace korvel {

// The frame drawn around a report page, a band or an element; owned by that
// control, which repaints when Changed is called.
class TKRFrame : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(bool DrawTop READ DrawTop WRITE SetDrawTop)
    Q_PROPERTY(bool DrawBottom READ DrawBottom WRITE SetDrawBottom)
    Q_PROPERTY(bool DrawLeft READ DrawLeft WRITE SetDrawLeft)
    Q_PROPERTY(bool DrawRight READ DrawRight WRITE SetDrawRight)
    Q_PROPERTY(korvel::TKREnums::TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_CLASSINFO("default:Color", "0")
    Q_CLASSINFO("default:DrawTop", "False")
    Q_CLASSINFO("default:DrawBottom", "False")
    Q_CLASSINFO("default:DrawLeft", "False")
    Q_CLASSINFO("default:DrawRight", "False")
    Q_CLASSINFO("default:Style", "psSolid")
    Q_CLASSINFO("default:Width", "1")

public:
    explicit TKRFrame(QObject *parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool DrawTop() const { return m_top; }
    void SetDrawTop(bool on);
    bool DrawBottom() const { return m_bottom; }
    void SetDrawBottom(bool on);
    bool DrawLeft() const { return m_left; }
    void SetDrawLeft(bool on);
    bool DrawRight() const { return m_right; }
    void SetDrawRight(bool on);
    TPenStyle Style() const { return m_style; }
    void SetStyle(TPenStyle style);
    // Points (1/72 inch); -1 is one device pixel.
    int Width() const { return m_width; }
    void SetWidth(int width);

    bool AnyFrame() const { return m_top || m_bottom || m_left || m_right; }
    bool AllSides() const { return m_top && m_bottom && m_left && m_right; }
    void Assign(const TKRFrame &other);

    // Line thickness in device pixels for a factor in pixels per 0.1 mm.
    int Thickness(double dotsPerUnit) const;

    std::function<void()> Changed;

private:
    void notify() { if (Changed) Changed(); }

    TColor m_color = clBlack;
    bool m_top = false;
    bool m_bottom = false;
    bool m_left = false;
    bool m_right = false;
    TPenStyle m_style = TPenStyle::psSolid;
    int m_width = 1;
};

// One device rectangle by its edges: right and bottom are exclusive.
struct TKRDeviceRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The frame routine that page, bands and elements share: solid strips in the
// frame colour along the sides that are set. fx and fy are device pixels per
// 0.1 mm; the frame's pen style never applies to drawn frames.
void DrawFrame(QPainter &painter, const TKRDeviceRect &rect, double fx, double fy, const TKRFrame &frame);

} // namespace korvel
