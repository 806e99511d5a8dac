/*
 * Implements the base printed element, which keeps its geometry twice: as the widget's pixel
 * rectangle and as four 0.1 mm lengths in a TKRPrintableSize. StoreControlGeometry copies pixels
 * into the lengths after a move or resize, and ApplySizeToControl copies the lengths into pixels
 * after a value or zoom change. m_syncing stops each direction from triggering the other. While
 * loading, pixel bounds are held back, and loaded() uses them only if no exact lengths arrived.
 * Between BeginElementRun and EndElementRun the element keeps its report, and PrintAt prints or
 * exports only its frame.
 */
#include "report/printable.h"
#include "report/exportshapes.h"

#include "output/printer.h"
#include "report/band.h"
#include "report/report.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace korvel {

TKRPrintableSize::TKRPrintableSize(TKRPrintable *element)
    : TKRUnitBase(4, (1u << iLeft) | (1u << iWidth), element), m_element(nullptr)
{
    // m_element stays null until after this loop, so any ValuesChanged call made meanwhile returns
    // at once.
    for (int i = 0; i < 4; ++i)
        SetNative(i, 20);
    m_element = element;
}

void TKRPrintableSize::ValuesChanged(int index)
{
    if (!m_element)
        return;
    // A whole-list change during loading means exact lengths came from the file; loaded() then
    // keeps them instead of the pixel values.
    if (index == -1 && m_element->hasState(Component::Loading))
        m_element->m_sizeLoaded = true;
    m_element->ApplySizeToControl();
}

TKRPrintable::TKRPrintable(Component *owner, QWidget *parent)
    : QWidget(parent), Component(this, owner), m_size(nullptr), m_frame(new TKRFrame(this))
{
    m_size = new TKRPrintableSize(this);
    m_frame->Changed = [this] { update(); };
    // m_syncing is raised around resize so a resize handled during it does not overwrite the
    // default lengths.
    m_syncing = true;
    resize(10, 10);
    m_syncing = false;
    Attach();
}

TKRPrintable::~TKRPrintable()
{
    // Marks destruction so ParentChange events arriving during teardown do not re-attach the
    // element.
    setState(Destroying, true);
}

void TKRPrintable::SetEnabled(bool on)
{
    if (m_enabled != on) {
        m_enabled = on;
        update();
    }
}

void TKRPrintable::SetVisible(bool on)
{
    m_visibleFlag = on;
    QWidget::setVisible(on);
}

void TKRPrintable::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    if (m_alignToBand)
        RealignToBand();
    update();
}

void TKRPrintable::SetAlignToBand(bool on)
{
    m_alignToBand = on;
    if (on)
        RealignToBand();
}

void TKRPrintable::SetTransparent(bool on)
{
    if (m_transparent != on) {
        m_transparent = on;
        update();
    }
}

void TKRPrintable::SetColor(TColor color)
{
    if (m_color != color) {
        m_color = color;
        update();
    }
}

TKRBasePanel *TKRPrintable::ParentPanel() const
{
    return qobject_cast<TKRBasePanel *>(parentWidget());
}

TCustomKorvelRep *TKRPrintable::ParentReport() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *r = qobject_cast<TCustomKorvelRep *>(w))
            return r;
    return nullptr;
}

TKRCustomBand *TKRPrintable::ParentBand() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *b = qobject_cast<TKRCustomBand *>(w))
            return b;
    return nullptr;
}

int TKRPrintable::Zoom() const { return m_zoom; }

void TKRPrintable::SetZoom(int zoom)
{
    // Zero or negative zoom is ignored. The size object gets the zoom first, so the pixels are
    // recomputed at the new scale.
    if (zoom <= 0)
        return;
    m_zoom = zoom;
    m_size->SetZoom(zoom);
    ApplySizeToControl();
    update();
}

void TKRPrintable::Attach()
{
    // Re-reads report, units and zoom from the new ancestors; outside loading, the current pixels
    // are then written into the lengths.
    TCustomKorvelRep *report = ParentReport();
    m_size->SetReport(report);
    if (report)
        m_size->SetUnits(report->Units());
    if (TKRBasePanel *panel = ParentPanel()) {
        m_zoom = panel->Zoom();
        m_size->SetZoom(m_zoom);
    }
    if (!hasState(Loading) && parentWidget())
        StoreControlGeometry();
    ParentFontChanged();
    GeometryChanged();
}

bool TKRPrintable::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange && !hasState(Destroying))
        Attach();
    return QWidget::event(e);
}

void TKRPrintable::SetBounds(int left, int top, int w, int h)
{
    if (hasState(Loading)) {
        // Pixel values in a file are kept until it is known whether the
        // exact "Values" came with them.
        const int values[4] = {left, top, w, h};
        // Zero values are not kept, so loaded() falls back to the widget's current geometry for
        // them.
        for (int i = 0; i < 4; ++i)
            if (values[i])
                m_loadedPixels[i] = values[i];
        return;
    }
    // Negative sizes are clamped to zero.
    setGeometry(left, top, qMax(0, w), qMax(0, h));
    // Hidden controls get their move and resize events late.
    if (!m_syncing)
        StoreControlGeometry();
    GeometryChanged();
}

void TKRPrintable::loaded()
{
    // The held pixels are copied and cleared, so a later load starts from an empty store.
    int kept[4];
    std::copy(std::begin(m_loadedPixels), std::end(m_loadedPixels), kept);
    std::fill(std::begin(m_loadedPixels), std::end(m_loadedPixels), 0);
    if (m_sizeLoaded) {
        // The lengths in 0.1 mm are exact; the pixels in the file only follow them.
        m_sizeLoaded = false;
        ApplySizeToControl();
        return;
    }
    const QRect g = geometry();
    SetBounds(kept[0] ? kept[0] : g.x(), kept[1] ? kept[1] : g.y(), kept[2] ? kept[2] : g.width(),
              kept[3] ? kept[3] : g.height());
}

void TKRPrintable::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (!m_syncing)
        StoreControlGeometry();
}

void TKRPrintable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_syncing)
        StoreControlGeometry();
    GeometryChanged();
}

void TKRPrintable::StoreControlGeometry()
{
    if (hasState(Loading) || !parentWidget())
        return;
    // Only coordinates whose pixel value really differs are written back, so
    // an exact length in 0.1 mm survives a round trip through the control.
    auto px = [this](int i) { return int(std::nearbyint(m_size->NativeToPixels(m_size->Native(i)))); };
    // Ordered like TKRPrintableSize::Index: height, left, top, width.
    const int values[4] = {height(), x(), y(), width()};
    m_syncing = true;
    for (int i = 0; i < 4; ++i)
        if (px(i) != values[i])
            m_size->SetNative(i, m_size->PixelsToNative(values[i]));
    m_syncing = false;
}

void TKRPrintable::ApplySizeToControl()
{
    // Skipped while syncing, so a change made by StoreControlGeometry does not move the widget
    // back, and while loading, until loaded() settles the lengths.
    if (m_syncing || hasState(Loading))
        return;
    auto px = [this](int i) { return int(std::nearbyint(m_size->NativeToPixels(m_size->Native(i)))); };
    m_syncing = true;
    setGeometry(px(TKRPrintableSize::iLeft), px(TKRPrintableSize::iTop), qMax(0, px(TKRPrintableSize::iWidth)),
                qMax(0, px(TKRPrintableSize::iHeight)));
    m_syncing = false;
    GeometryChanged();
}

bool TKRPrintable::IsPrintable() const
{
    return m_enabled || !m_visibleFlag;
}

void TKRPrintable::RealignToBand()
{
    TKRCustomBand *band = qobject_cast<TKRCustomBand *>(parentWidget());
    if (!m_alignToBand || !band)
        return;
    int left = x();
    // Example: a 500 px band and a 100 px element centred give left 200.
    switch (m_alignment) {
    case taLeftJustify: left = 0; break;
    case taRightJustify: left = band->width() - width(); break;
    case taCenter: left = (band->width() - width()) / 2; break;
    }
    // Goes through SetBounds only when the position moves, which also updates the stored lengths.
    if (left != x())
        SetBounds(left, y(), width(), height());
}

void TKRPrintable::BeginElementRun(TCustomKorvelRep *report)
{
    m_printing = true;
    m_runReport = report;
    Finished = true;
}

void TKRPrintable::EndElementRun()
{
    m_printing = false;
    m_runReport = nullptr;
}

TKRPrinter *TKRPrintable::Printer() const
{
    return m_runReport ? m_runReport->Printer() : nullptr;
}

bool TKRPrintable::PrintNextPart(double offsetX, double offsetY)
{
    PrintAt(offsetX, offsetY);
    return true;
}

void TKRPrintable::ResetAggregates() {}

void TKRPrintable::PrintAt(double offsetX, double offsetY)
{
    // The frame is offset by the band's position and printed only on the final pass or while
    // exporting, and only when it has a side to draw.
    if (m_runReport && (m_runReport->FinalPass() || m_runReport->Exporting()) && m_frame->AnyFrame())
        PrintFrame(m_size->Native(TKRPrintableSize::iLeft) + offsetX, m_size->Native(TKRPrintableSize::iTop) + offsetY,
                   m_size->Native(TKRPrintableSize::iWidth), m_size->Native(TKRPrintableSize::iHeight));
}

void TKRPrintable::PrintFrame(double x, double y, double w, double h, bool exportBackground)
{
    TKRPrinter *printer = Printer();
    if (!printer || !m_runReport)
        return;
    const TKRDeviceRect r{printer->DeviceX(x), printer->DeviceY(y), printer->DeviceX(x + w), printer->DeviceY(y + h)};
    const double fx = double(printer->DotsPerUnitX()), fy = double(printer->DotsPerUnitY());
    if (m_runReport->Exporting() && m_runReport->ExportFilter()) {
        const QColor background = ToQColor(m_color);
        // A transparent element never sends a background, so an export may get a frame, a
        // background or both.
        const bool withBackground = exportBackground && !m_transparent;
        if (withBackground || m_frame->AnyFrame())
            ExportFrame(*m_runReport->ExportFilter(), r, fx, fy, *m_frame, withBackground ? &background : nullptr);
    }
    // Page drawing does not depend on exporting: on the final pass with a canvas, the frame is
    // drawn even after it was exported.
    if (!m_runReport->FinalPass() || !printer->PageCanvas() || !m_frame->AnyFrame())
        return;
    DrawFrame(*printer->PageCanvas(), r, fx, fy, *m_frame);
}

void TKRPrintable::PaintDesignFrame(QPainter &painter)
{
    // 96 dpi over 254 tenths of a millimetre per inch, scaled by zoom: at 100% one 0.1 mm unit is
    // about 0.378 px.
    const double f = 96.0 / 254.0 * m_zoom / 100.0;
    DrawFrame(painter, TKRDeviceRect{0, 0, width(), height()}, f, f, *m_frame);
}

void TKRPrintable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), Qt::white);
    PaintContent(painter);
    // Corner marks show the element's extent even without a frame.
    painter.setPen(QColor(128, 128, 128));
    // Minus one puts the marks on the last pixel row and column.
    const int w = width() - 1;
    const int h = height() - 1;
    painter.drawLine(0, 0, 2, 0);
    painter.drawLine(0, 0, 0, 2);
    painter.drawLine(w, 0, w - 2, 0);
    painter.drawLine(w, 0, w, 2);
    painter.drawLine(0, h, 2, h);
    painter.drawLine(0, h, 0, h - 2);
    painter.drawLine(w, h, w - 2, h);
    painter.drawLine(w, h, w, h - 2);
    PaintDesignFrame(painter);
}

} // namespace korvel
