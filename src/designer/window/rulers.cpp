/*
 * Works out the ruler's tick marks from the report's units and zoom, paints them in a fixed-height
 * panel, and gives the report's scroll area its wheel handling and focus-following scrolling. The
 * panel calls RulerTicks on every paint with its own width, height and ppi, and records the zoom
 * and units it painted so that Refresh can repaint only when they change. The scroll box watches
 * focus changes across the whole application and scrolls a newly focused control of the report
 * into view only when that control is out of sight. The wheel handler gathers partial deltas into
 * whole 120-unit notches before it scrolls or zooms.
 */
#include "designer/window/rulers.h"

#include "report/report.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace korvel {

// std::nearbyint follows the current rounding mode, so 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value)
{
    return int(std::nearbyint(value)); // the default rounding mode: half to even
}

QList<TRulerTick> RulerTicks(TKRUnit units, int zoom, int width, int height, int ppi)
{
    QList<TRulerTick> ticks;
    // A zoom of zero or below counts as 100 percent; a ppi or width of zero or below gives no
    // ticks, which also keeps the divisions by ppi below away from zero.
    if (zoom <= 0)
        zoom = 100;
    if (ppi <= 0 || width <= 0)
        return ticks;
    // Below 50 percent zoom the small unlabelled ticks are left out.
    const bool fine = zoom >= 50;
    switch (units) {
    case TKRUnit::MM: {
        // At ppi 96 and zoom 100, c is 25.4/96, about 0.2646, so a 2400-pixel ruler gets 635
        // ticks, and tick 10 lands at round(37.795) = 38.
        const double c = 25.4 / ppi * 100.0 / zoom; // millimetres per pixel
        const int count = RoundHalfEven(width * c);
        for (int i = 1; i <= count; ++i) {
            TRulerTick t;
            t.x = RoundHalfEven(i / c);
            // Every tenth millimetre is a full-height tick with its centimetre number, and every
            // fifth is half height, or only four rows high at 30 percent zoom or less.
            if (i % 10 == 0) {
                t.kind = TRulerTick::Major;
                t.top = 2;
                t.label = QString::number(i / 10);
            } else if (i % 5 == 0) {
                t.kind = TRulerTick::Half;
                t.top = zoom <= 30 ? height - 4 : height / 2;
            } else if (fine) {
                t.kind = TRulerTick::Fine;
                t.top = height - 4;
            } else {
                continue;
            }
            ticks.append(t);
        }
        break;
    }
    case TKRUnit::Inches: {
        // At ppi 96 and zoom 100 the step is 24 pixels, and 2400 pixels give 100 quarter inches.
        // Every fourth tick, at 96, 192 and so on, is labelled 1, 2 and onward; zoom 200 halves
        // the count and doubles the step.
        const double step = ppi / 4.0 * zoom / 100.0; // pixels per quarter inch
        const int count = RoundHalfEven(double(width) / ppi / zoom * 400.0);
        for (int i = 1; i <= count; ++i) {
            TRulerTick t;
            t.x = RoundHalfEven(i * step);
            if (i % 4 == 0) {
                t.kind = TRulerTick::Major;
                t.top = 2;
                t.label = QString::number(i / 4);
            } else if (fine) {
                t.kind = TRulerTick::Half;
                t.top = height / 2;
            } else {
                continue;
            }
            ticks.append(t);
        }
        break;
    }
    case TKRUnit::Characters: {
        // Ten characters per inch; the zoom does not apply.
        const double a = 80.0 / 8.0 / 2.54;
        // At ppi 96, a*ppi/2.54 is about 148.8 pixels per tick, so ticks land at 149, 298 and so
        // on, and a 2400-pixel ruler gets 16 of them.
        const int count = RoundHalfEven(double(width) / ppi * 25.4 / a / 10.0);
        for (int i = 1; i <= count; ++i) {
            TRulerTick t;
            t.x = RoundHalfEven(a * i * ppi / 2.54);
            t.kind = TRulerTick::Dotted;
            t.top = 0;
            t.label = QString::number(i * 10);
            ticks.append(t);
        }
        break;
    }
    default:
        break;
    }
    return ticks;
}

TkrdRulerPanel::TkrdRulerPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RulerPanel1"));
    // The height stays fixed, and the width can only grow beyond MinimumWidth, through Refresh.
    setFixedSize(MinimumWidth, DefaultHeight);
    setAutoFillBackground(true);
    QFont small = font();
    // An 8-pixel font keeps the labels inside the 15-row panel.
    small.setPixelSize(8);
    setFont(small);
}

void TkrdRulerPanel::SetKReport(TCustomKorvelRep *report)
{
    m_report = report;
    // A new report can bring a new width, zoom and units, so the size is refreshed and a repaint
    // is forced.
    Refresh();
    update();
}

void TkrdRulerPanel::SetPpi(int ppi)
{
    // A ppi of zero or below, or an unchanged ppi, is ignored.
    if (ppi > 0 && ppi != m_ppi) {
        m_ppi = ppi;
        update();
    }
}

int TkrdRulerPanel::EffectiveZoom() const
{
    const int zoom = m_report ? m_report->Zoom() : 0;
    return zoom > 0 ? zoom : 100;
}

TKRUnit TkrdRulerPanel::EffectiveUnits() const
{
    return m_report ? m_report->Units() : TKRUnit::MM;
}

void TkrdRulerPanel::Refresh()
{
    // Wide enough that the ruler can follow the report to its right edge.
    const int wanted = std::max(MinimumWidth, m_report ? m_report->x() + m_report->width() + 200 : 0);
    if (wanted != width())
        setFixedWidth(wanted);
    // m_drawnZoom and m_drawnUnits start at -1, so a Refresh before the first paint always asks
    // for one.
    if (EffectiveZoom() != m_drawnZoom || int(EffectiveUnits()) != m_drawnUnits)
        update();
}

void TkrdRulerPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int zoom = EffectiveZoom();
    const TKRUnit units = EffectiveUnits();
    // Records what this paint shows, for Refresh to compare against.
    m_drawnZoom = zoom;
    m_drawnUnits = int(units);
    const int h = height();
    const QList<TRulerTick> ticks = RulerTicks(units, zoom, width(), h, m_ppi);
    for (const TRulerTick &t : ticks) {
        if (t.kind == TRulerTick::Dotted) {
            // Every other pixel, so the dots stand at the same rows on
            // every screen.
            painter.setPen(QColor(192, 192, 192));
            for (int y = t.top; y < h; y += 2)
                painter.drawPoint(t.x, y);
        } else {
            const bool major = t.kind == TRulerTick::Major;
            painter.setPen(QPen(major ? MajorColor : MinorColor, 1, major ? MajorStyle : MinorStyle));
            painter.drawLine(t.x, t.top, t.x, h - 1);
        }
    }
    // The numbers stay in the upper rows: the lowest rows carry every tick
    // and nothing else.
    painter.setClipRect(0, 0, width(), h - 5);
    painter.setPen(Qt::black);
    const int ascent = fontMetrics().ascent();
    for (const TRulerTick &t : ticks)
        if (!t.label.isEmpty())
            painter.drawText(t.x + 2, (t.kind == TRulerTick::Major && units == TKRUnit::MM ? 1 : 2) + ascent,
                             t.label);
}

TkrdScrollbox::TkrdScrollbox(QWidget *parent) : QScrollArea(parent)
{
    // The scroll box is the connection's context object, so the connection ends when the scroll
    // box is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && widget() && widget()->isAncestorOf(now))
            ScrollIntoView(now);
    });
}

bool TkrdScrollbox::ScrollIntoView(QWidget *control)
{
    if (!control || !widget() || !widget()->isAncestorOf(control))
        return false;
    const QRect r(control->mapTo(viewport(), QPoint(0, 0)), control->size());
    const QRect client = viewport()->rect();
    // Counts as hidden only when the control lies wholly within the outer ten pixels of the
    // viewport or beyond them. For example, a control 55 pixels wide at x = -50 ends at 5, which
    // is at most 9, so it is hidden.
    const bool hidden = r.right() + 1 <= 9 || r.left() > client.width() - 10 || r.bottom() + 1 <= 9 ||
                        r.top() > client.height() - 10;
    if (!hidden)
        return false;
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    ensureWidgetVisible(control, 10, 10);
    // True only if ensureWidgetVisible actually moved a scroll bar.
    return h != horizontalScrollBar()->value() || v != verticalScrollBar()->value();
}

void TkrdScrollbox::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // A wheel event with no vertical part (a horizontal tilt) goes to the default handling.
    if (delta == 0) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // The remainder carries over between events, so a wheel that sends 40 per event makes a notch
    // on every third event. -130 gives -1 notch and keeps -10.
    m_wheelRest += delta;
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        // One zoom step per notch. The event is accepted even without a handler, so Ctrl+wheel
        // never scrolls.
        if (OnZoomWheel)
            for (int i = 0; i < std::abs(notches); ++i)
                OnZoomWheel(notches > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    // Turning the wheel away from the user (positive delta) scrolls up, by WheelMousePixels for
    // each notch: two notches move 76 pixels.
    bar->setValue(bar->value() - notches * WheelMousePixels);
    event->accept();
}

} // namespace korvel
