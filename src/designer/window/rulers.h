#pragma once

#include "report/reportenums.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>

namespace korvel {

class TCustomKorvelRep;

// One mark of the ruler: where it stands and how it is drawn.
struct TRulerTick
{
    enum Kind { Major, Half, Fine, Dotted };
    int x = 0;
    Kind kind = Fine;
    int top = 0;        // first row of the tick; it always reaches the bottom
    QString label;      // drawn right of major and dotted ticks
};

// The marks of a ruler width pixels wide and height pixels high for the
// report's units at zoom percent, at ppi pixels per inch. Pixels and native
// units have none.
QList<TRulerTick> RulerTicks(TKRUnit units, int zoom, int width, int height, int ppi);

// Rounds to the nearest integer, a half going to the even neighbour, as
// the ruler's positions do.
int RoundHalfEven(double value);

// The horizontal ruler above the report: ticks in the report's units,
// following its zoom. The report draws itself at 96 pixels per inch whatever
// the screen says, so the ruler does the same unless told otherwise.
class TkrdRulerPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultHeight = 15;
    static constexpr int MinimumWidth = 2400;

    explicit TkrdRulerPanel(QWidget *parent = nullptr);

    TCustomKorvelRep *KReport() const { return m_report; }
    void SetKReport(TCustomKorvelRep *report);
    int Ppi() const { return m_ppi; }
    void SetPpi(int ppi);
    QColor MajorColor = Qt::black;
    QColor MinorColor = Qt::black;
    Qt::PenStyle MajorStyle = Qt::SolidLine;
    Qt::PenStyle MinorStyle = Qt::SolidLine;

    // The zoom the ticks follow: the report's, 100 without a report.
    int EffectiveZoom() const;
    TKRUnit EffectiveUnits() const;
    // Repaints when the report's units, zoom or width changed since the
    // last painting, and keeps the panel at least as wide as the report.
    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<TCustomKorvelRep> m_report;
    int m_ppi = 96;
    int m_drawnZoom = -1;
    int m_drawnUnits = -1;
};

// The scroll box the report lies in: the wheel scrolls a fixed number of
// pixels per notch, and with Ctrl held it zooms instead (one of the
// designer's zoom steps per notch).
class TkrdScrollbox : public QScrollArea
{
    Q_OBJECT

public:
    explicit TkrdScrollbox(QWidget *parent = nullptr);

    int WheelMousePixels = 38;
    // Ctrl+wheel: +1 in, -1 out.
    std::function<void(int direction)> OnZoomWheel;

    // A control of the report that took the focus (the selection frame
    // after every selection) is scrolled into view only when nothing of it
    // can be seen, so a click on a partly visible element never makes the
    // view jump. True when the view moved.
    bool ScrollIntoView(QWidget *control);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_wheelRest = 0;
};

} // namespace korvel
