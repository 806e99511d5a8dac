/*
 * Supplies the shared drawing pieces of the design surface and the base panel behind the report
 * and its bands. TKRDesignPens picks one of two pen sets from the primary screen's colour depth,
 * and RulerFont gives the small ruler face. TKRBasePanel keeps a frame whose changes repaint it,
 * and a zoom it pushes down to child elements and panels. It also clamps bounds, finds the nearest
 * report among its widget parents and draws a ruler grid in the chosen unit.
 */
#include "report/basepanel.h"

#include "report/printable.h"
#include "report/report.h"
#include "report/units.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace korvel {

TKRDesignPens TKRDesignPens::forColourDepth(int bitsPerPixel)
{
    TKRDesignPens p;
    // Depths above 8 bits, and an unknown depth (0 when there is no screen), get the first set.
    // Depths of 1 to 8 bits get the second, which uses fewer distinct colours and leans on dot and
    // dash styles.
    if (bitsPerPixel <= 0 || bitsPerPixel > 8) {
        p.rulerMinor = ToQColor(16382457);
        p.rulerMajor = ToQColor(15790320);
        p.rulerFont = ToQColor(7368816);
        p.margin = ToQColor(16744576);
        p.bandOutline = ToQColor(6316128);
        p.rulerMinorStyle = Qt::SolidLine;
        p.rulerMajorStyle = Qt::SolidLine;
        p.marginStyle = Qt::DotLine;
        p.bandOutlineStyle = Qt::DotLine;
    } else {
        p.rulerMinor = ToQColor(12632256);
        p.rulerMajor = ToQColor(12632256);
        p.rulerFont = ToQColor(12632256);
        p.margin = ToQColor(8421504);
        p.bandOutline = ToQColor(8421504);
        p.rulerMinorStyle = Qt::DotLine;
        p.rulerMajorStyle = Qt::SolidLine;
        p.marginStyle = Qt::DashLine;
        p.bandOutlineStyle = Qt::SolidLine;
    }
    return p;
}

TKRDesignPens TKRDesignPens::current()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return forColourDepth(screen ? screen->depth() : 0);
}

QFont RulerFont()
{
    // "Small Fonts" is a bitmap face few systems have; fontconfig falls back
    // to a sans face of the same size.
    QFont font(QStringLiteral("Small Fonts"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(6);
    return font;
}

TKRBasePanel::TKRBasePanel(Component *owner, QWidget *parent)
    : QWidget(parent), Component(this, owner), m_frame(new TKRFrame(this))
{
    m_frame->Changed = [this] { update(); };
    setAutoFillBackground(false);
}

TKRBasePanel::~TKRBasePanel() = default;

void TKRBasePanel::SetZoom(int zoom)
{
    if (zoom == 0)
        return;
    m_zoom = zoom;
    // Only direct children are visited; nested panels pass the zoom on to their own children.
    for (QObject *child : children()) {
        if (auto *element = qobject_cast<TKRPrintable *>(child))
            element->SetZoom(zoom);
        else if (auto *panel = qobject_cast<TKRBasePanel *>(child))
            panel->SetZoom(zoom);
    }
}

void TKRBasePanel::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes are clamped to 0.
    setGeometry(left, top, qMax(0, width), qMax(0, height));
}

TCustomKorvelRep *TKRBasePanel::ParentReport() const
{
    // Returns the nearest report among the widget parents, or null when there is none.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *r = qobject_cast<TCustomKorvelRep *>(w))
            return r;
    return nullptr;
}

double TKRBasePanel::UnitFontSize() const
{
    if (TCustomKorvelRep *r = ParentReport())
        return r->Font()->Size();
    // 10 is used when no report is found.
    return 10;
}

void TKRBasePanel::DrawRuler(QPainter &painter, TKRUnit unit, bool labels)
{
    const TKRDesignPens pens = TKRDesignPens::current();
    // Pixels per millimetre at 96 pixels per inch, scaled by zoom: about 3.78 at zoom 100 and 1.89
    // at zoom 50.
    const double pixelsPerMM = 96.0 / 25.4 * m_zoom / 100.0;
    const int w = width();
    const int h = height();
    QFont font = RulerFont();
    painter.save();
    painter.setFont(font);
    auto line = [&](bool vertical, double pos, bool major) {
        QPen pen(major ? pens.rulerMajor : pens.rulerMinor);
        pen.setStyle(major ? pens.rulerMajorStyle : pens.rulerMinorStyle);
        painter.setPen(pen);
        const int p = int(std::nearbyint(pos));
        if (vertical)
            painter.drawLine(p, 0, p, h);
        else
            painter.drawLine(0, p, w, p);
    };
    auto label = [&](bool vertical, double pos, const QString &text) {
        if (!labels)
            return;
        painter.setPen(pens.rulerFont);
        const int p = int(std::nearbyint(pos));
        const QFontMetrics fm(font);
        if (vertical)
            painter.drawText(p + 2, 2 + fm.ascent(), text);
        else
            painter.drawText(2, p + 2 + fm.ascent(), text);
    };
    // Draws lines at each multiple of step along both axes, with every majorEvery-th line major
    // and labelled n / majorEvery. With minorShown false, only major lines are drawn and none is
    // labelled. Steps of 0.5 pixel or less draw nothing.
    auto grid = [&](double step, int majorEvery, bool minorShown, auto labelOf) {
        if (step <= 0.5)
            return;
        for (int vertical = 0; vertical < 2; ++vertical) {
            const int extent = vertical ? w : h;
            int n = 1;
            // pos is recomputed as step * n rather than added up, so rounding errors do not build
            // up across the panel.
            for (double pos = step; pos < extent; pos = step * ++n) {
                const bool major = n % majorEvery == 0;
                if (!major && !minorShown)
                    continue;
                line(vertical, pos, major);
                if (major && minorShown)
                    label(vertical, pos, labelOf(n / majorEvery));
            }
        }
    };
    switch (unit) {
    case TKRUnit::MM:
        // At zoom 100 the step is about 18.9 pixels, and every second (10 mm) line is major and
        // labelled 1, 2, 3. Below zoom 60 only those lines show, unlabelled.
        grid(5 * pixelsPerMM, 2, m_zoom >= 60, [](int k) { return QString::number(k); });
        break;
    case TKRUnit::Inches:
        // Quarter-inch lines with every fourth one major; inside grid, labels appear only from
        // zoom 50.
        grid(25.4 / 4 * pixelsPerMM, 4, m_zoom >= 50, [](int k) { return QString::number(k); });
        if (m_zoom < 50) {
            // Labels are drawn with the major lines even when minor ones are hidden.
            const double step = 25.4 * pixelsPerMM;
            for (int k = 1; step * k < w; ++k)
                label(true, step * k, QString::number(k));
            for (int k = 1; step * k < h; ++k)
                label(false, step * k, QString::number(k));
        }
        break;
    case TKRUnit::Characters: {
        // A non-positive font size falls back to 10.
        const double s = UnitFontSize() > 0 ? UnitFontSize() : 10;
        // One character in 0.1 mm is 10 × factor; in pixels at zoom.
        const double charW = 10 * CharWidthFactor(s) / 254.0 * 96.0 * m_zoom / 100.0;
        const double charH = 10 * CharHeightFactor(s) / 254.0 * 96.0 * m_zoom / 100.0;
        QPen pen(pens.rulerMajor);
        pen.setStyle(Qt::DotLine);
        // Vertical lines every 10 characters are labelled 10, 20 and so on, and horizontal lines
        // every row 1, 2 and so on. An axis is skipped when its spacing is 1 pixel or less.
        if (charW * 10 > 1)
            for (int k = 1; charW * 10 * k < w; ++k) {
                painter.setPen(pen);
                const int p = int(std::nearbyint(charW * 10 * k));
                painter.drawLine(p, 0, p, h);
                label(true, p, QString::number(10 * k));
            }
        if (charH > 1)
            for (int k = 1; charH * k < h; ++k) {
                painter.setPen(pen);
                const int p = int(std::nearbyint(charH * k));
                painter.drawLine(0, p, w, p);
                label(false, p, QString::number(k));
            }
        break;
    }
    // These units draw no grid.
    case TKRUnit::Pixels:
    case TKRUnit::Native:
        break;
    }
    painter.restore();
}

} // namespace korvel
