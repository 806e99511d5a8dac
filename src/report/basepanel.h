#pragma once

#include "platform/component.h"
#include "report/frame.h"
#include "report/reportenums.h"

#include <QWidget>

class QPainter;

namespace korvel {

class TCustomKorvelRep;

// The screen-dependent pens of the design surface (rulers, margins, band
// outlines). Screens with more than 256 colours get the light set.
struct TKRDesignPens
{
    QColor rulerMinor, rulerMajor, rulerFont, margin, bandOutline;
    Qt::PenStyle rulerMinorStyle, rulerMajorStyle, marginStyle, bandOutlineStyle;
    static TKRDesignPens forColourDepth(int bitsPerPixel);
    static TKRDesignPens current();
};
QFont RulerFont();

// Common base of the report and its bands: a panel that owns a frame, knows
// its design zoom and draws a ruler grid. The visual parent (QWidget) and the
// owner (Component) are kept apart.
class TKRBasePanel : public QWidget, public Component
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(korvel::TKRFrame *Frame READ Frame)

public:
    TKRBasePanel(Component *owner, QWidget *parent);
    ~TKRBasePanel() override;

    TKRFrame *Frame() const { return m_frame; }

    int Zoom() const { return m_zoom; }
    // 0 is ignored; passes the zoom to every child element and panel.
    virtual void SetZoom(int zoom);
    int RulerFontSize() const { return m_rulerFontSize; }
    void SetRulerFontSize(int size) { m_rulerFontSize = size; }

    // The grid of a unit across the whole panel; labels only when asked
    // (the report labels its ruler, bands do not).
    virtual void DrawRuler(QPainter &painter, TKRUnit unit, bool labels);

    // The control's own position and size in screen pixels.
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int v) { SetBounds(v, y(), width(), height()); }
    void SetTop(int v) { SetBounds(x(), v, width(), height()); }
    void SetWidth(int v) { SetBounds(x(), y(), v, height()); }
    void SetHeight(int v) { SetBounds(x(), y(), width(), v); }
    virtual void SetBounds(int left, int top, int width, int height);

    // The report this panel is, or lies on.
    virtual TCustomKorvelRep *ParentReport() const;

    // Font size used by the Characters ruler and unit.
    virtual double UnitFontSize() const;

protected:
    // True while the program (not the user) moves or sizes the control.
    bool m_programmaticBounds = false;

private:
    TKRFrame *m_frame;
    int m_zoom = 100;
    int m_rulerFontSize = 12;
};

} // namespace korvel
