/*
 * Lays out one band during generation and provides two height measures used to decide what fits.
 * LayoutBand paints the band's background, then lets its elements print part by part. While any
 * element is unfinished, it starts a new column and repeats with the band reset to its design
 * height, drawing the frame and full-height element lines after each round. The run state (current
 * position, final pass, export filter) comes from the report. The band's Expansion and GrowthSoFar
 * fields carry growth between the elements and this loop.
 */
#include "engine/engine.h"
#include "report/exportshapes.h"
#include "engine/generation.h"

#include "output/exportfilter.h"
#include "output/printer.h"
#include "report/band.h"
#include "report/graphics.h"
#include "report/printable.h"
#include "report/report.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// Rounds to the nearest integer under the current rounding mode, so halfway cases go to even in
// the default mode.
double rnd(double v) { return std::nearbyint(v); }

// Screen pixels per 0.1 mm at 96 pixels per inch, whatever the screen.
constexpr double PixelsPerNative = 0.37795;

} // namespace

// Follows LinkBand from the band itself and adds each native height. At most 1000 bands are
// counted, so a link cycle still ends.
double ChainHeight(TKRCustomBand *band)
{
    double h = 0;
    int guard = 0;
    // Link cycles are refused on assignment; the guard covers edited files.
    for (TKRCustomBand *b = band; b && guard < 1000; b = b->LinkBand(), ++guard)
        h += b->Size()->Native(TKRBandSize::iHeight);
    return h;
}

double ContentHeight(TKRCustomBand *band)
{
    double h = band->Size()->Native(TKRBandSize::iHeight);
    double below = 0;
    for (TKRPrintable *e : band->Elements()) {
        if (!e->Enabled() || !e->StretchesWithContent())
            continue;
        const int m = e->MeasuredHeight();
        // Element positions are screen pixels, and dividing by PixelsPerNative turns them into 0.1
        // mm: y 38 plus a measured 76 gives 114 / 0.37795 ≈ 301.6.
        const double b = (e->y() + m) / PixelsPerNative;
        if (b > h) {
            h = b;
            // The design gap under the element that set the new bottom is added back, so the band
            // keeps its margin below the grown element. A negative gap adds nothing.
            below = (band->height() + 1 - e->y() - e->height()) / PixelsPerNative;
        }
    }
    return h + std::max(below, 0.0);
}

void TKRGeneration::LayoutBand(TKRCustomBand *band)
{
    TKRRunState &s = m_report.Run();
    TKRPrinter *printer = m_report.Printer();
    // A continuation begins a new page, and with it a new canvas.
    auto canvasNow = [&]() -> QPainter * { return s.finalPass ? printer->PageCanvas() : nullptr; };
    QPainter *canvas = canvasNow();
    TKRExportFilter *filter = s.exporting ? s.exportFilter : nullptr;
    TKRBandSize *size = band->Size();
    const double width = size->Native(TKRBandSize::iWidth);

    QRect background;
    if (!band->TransparentBand() && band->Enabled()) {
        // The background is exported even for a band of zero height. Its height is the measured
        // content when the band precalculates, otherwise the design height.
        const double height = band->PreCaluculateBandHeight() ? ContentHeight(band) : size->Native(TKRBandSize::iHeight);
        background = QRect(QPoint(printer->DeviceX(s.CurrentX), printer->DeviceY(s.CurrentY)),
                           QPoint(printer->DeviceX(s.CurrentX + width) - 1, printer->DeviceY(s.CurrentY + height) - 1));
        if (filter)
            ExportRectangle(*filter, background, ToQColor(band->Color()));
    }
    if (band->height() == 0 || !band->Enabled())
        return;
    if (canvas && !band->TransparentBand())
        canvas->fillRect(background, ToQColor(band->Color()));

    // Reset before the rounds so that no growth from an earlier print of this band carries over.
    band->Expansion = 0;
    band->GrowthSoFar = 0;
    band->SavedHeight = size->Native(TKRBandSize::iHeight);
    const double savedHeight = band->SavedHeight;
    bool firstRound = true;
    int idleRounds = 0;
    for (;;) {
        bool allFinished = true;
        double best = 0;
        bool advanced = false;
        for (TKRPrintable *e : band->Elements()) {
            if (!e->IsPrintable())
                continue;
            // Each element sees the largest growth of the elements before it in this round. It
            // reports its own growth in Expansion, which is cleared first.
            band->GrowthSoFar = best;
            band->Expansion = 0;
            // In the first round every printable element prints; in later rounds only unfinished
            // ones do, continuing where they stopped.
            if ((firstRound || !e->Finished) && e->PrintNextPart(s.CurrentX, s.CurrentY))
                advanced = true;
            allFinished = allFinished && e->Finished;
            best = std::max(best, band->Expansion);
        }
        band->Expansion = best;

        canvas = canvasNow();
        if (s.finalPass || filter) {
            // The frame covers the design height plus this round's growth, with one more unit at
            // the bottom.
            const TKRDeviceRect r{printer->DeviceX(s.CurrentX), printer->DeviceY(s.CurrentY),
                                  printer->DeviceX(s.CurrentX + width),
                                  printer->DeviceY(s.CurrentY + size->Native(TKRBandSize::iHeight) + band->Expansion + 1)};
            const double fx = double(printer->DotsPerUnitX());
            const double fy = double(printer->DotsPerUnitY());
            if (canvas)
                DrawFrame(*canvas, r, fx, fy, *band->Frame());
            if (filter)
                ExportFrame(*filter, r, fx, fy, *band->Frame(), nullptr);
            const int bandPixels = band->width();
            for (TKRPrintable *e : band->Elements()) {
                int penWidth = 1;
                QColor colour = Qt::black;
                if (bandPixels <= 0 || !e->SpansBandHeight(penWidth, colour))
                    continue;
                // The element's centre is scaled from band pixels to device width: r.width 2000,
                // band 500 pixels, element x 100 and width 20 give 2000·110/500 = 440 past r.left.
                const int x = r.left + int(rnd(double(r.width()) * (e->x() + e->width() / 2) / bandPixels));
                if (canvas) {
                    QPen pen(colour);
                    pen.setWidth(penWidth);
                    canvas->save();
                    canvas->setPen(pen);
                    canvas->drawLine(x, r.top, x, r.bottom);
                    canvas->restore();
                }
                if (filter)
                    ExportVerticalLine(*filter, x, r.top, r.height(), penWidth, colour);
            }
        }
        if (allFinished)
            break;

        // An element that cannot place even one more line in a fresh column
        // would begin pages for ever; after two such columns it gives up.
        // Rich text may grow the band without placing anything (a line taller
        // than the page), so growth alone is no progress.
        idleRounds = (!firstRound && !advanced) ? idleRounds + 1 : 0;
        // The count resets whenever an element advances, so only consecutive idle rounds end the
        // band.
        if (idleRounds >= 2) {
            for (TKRPrintable *e : band->Elements())
                e->Finished = true;
            break;
        }
        // The flag is set only around the break, so forced page breaks of bands during the new
        // column are ignored.
        DetailBreakInProgress() = true;
        StartNewColumn();
        DetailBreakInProgress() = false;
        // Each new column starts from the design height, because the growth already placed belongs
        // to the previous column.
        size->SetNative(TKRBandSize::iHeight, savedHeight);
        band->Expansion = 0;
        firstRound = false;
    }
    // Moves the position below the band as drawn in the last round, rounded to whole 0.1 mm.
    s.CurrentY = s.CurrentY + rnd(size->Native(TKRBandSize::iHeight) + band->Expansion);
    // Elements may have changed the band's height, so the design height is put back for the next
    // print.
    if (size->Native(TKRBandSize::iHeight) != savedHeight)
        size->SetNative(TKRBandSize::iHeight, savedHeight);
}

} // namespace korvel
