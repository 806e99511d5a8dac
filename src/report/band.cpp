/*
 * Implements the design-time band widgets of a report. Each band pairs a widget with a TKRBandSize
 * that stores Height and Width in native units, and the two are kept in step both ways. A size
 * change reaches SizeChanged, which resizes the widget through ApplySizeToControl. A widget resize
 * reaches ControlGeometryChanged, which writes the pixel size back; m_programmaticBounds marks the
 * code's own resizes so they are not stored as user edits. Bands register with a report when their
 * parent changes, and type, link, child and height changes call the report's RebuildBandList and
 * ArrangeBands unless it is loading. Child bands form a parent chain that the setters refuse to
 * close into a cycle.
 */
#include "report/band.h"

#include "report/controllerband.h"
#include "report/group.h"
#include "report/printable.h"
#include "report/report.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace korvel {

// --- type tables -----------------------------------------------------------------

QString BandTypeLabel(TKRBandType type)
{
    // The label painted at the bottom left of the band by paintEvent, reached through TypeLabel; a
    // value outside the switch falls through to the empty string below.
    switch (type) {
    case rbTitle: return QStringLiteral("Titel");
    case rbPageHeader: return QStringLiteral("Pagina kop");
    case rbDetail: return QStringLiteral("Detail");
    case rbPageFooter: return QStringLiteral("Pagina voet");
    case rbSummary: return QStringLiteral("Samenvatting");
    case rbGroupHeader: return QStringLiteral("Groepskop");
    case rbGroupFooter: return QStringLiteral("Groepsvoet");
    case rbSubDetail: return QStringLiteral("Subdetail");
    case rbColumnHeader: return QStringLiteral("Kolomkop");
    case rbOverlay: return QStringLiteral("Overlay");
    case rbWild: return QStringLiteral("Wild");
    case rbChild: return QStringLiteral("Child");
    }
    return {};
}

QString BandNamePrefix(TKRBandType type)
{
    // The prefix for generated band names, reached through NamePrefix; as with the labels, an
    // unknown type yields an empty string.
    switch (type) {
    case rbTitle: return QStringLiteral("TitelBand");
    case rbPageHeader: return QStringLiteral("PaginaKopBand");
    case rbDetail: return QStringLiteral("DetailBand");
    case rbPageFooter: return QStringLiteral("PaginaVoetBand");
    case rbSummary: return QStringLiteral("SamenvattingsBand");
    case rbGroupHeader: return QStringLiteral("GroepHeaderBand");
    case rbGroupFooter: return QStringLiteral("GroepFooterBand");
    case rbSubDetail: return QStringLiteral("SubDetailBand");
    case rbColumnHeader: return QStringLiteral("KolomKopBand");
    case rbOverlay: return QStringLiteral("OverlayBand");
    case rbWild: return QStringLiteral("WildBand");
    case rbChild: return QStringLiteral("RelatieBand");
    }
    return {};
}

bool IsFullWidthType(TKRBandType type)
{
    // Detail, group, sub-detail, column header, wild and child types are not full width, so a
    // child band's width has to come from EffectiveBandType.
    return type == rbTitle || type == rbPageHeader || type == rbPageFooter || type == rbSummary
        || type == rbOverlay;
}

// --- TKRBandSize --------------------------------------------------------------------

TKRBandSize::TKRBandSize(TKRCustomBand *band)
    : TKRUnitBase(2, 1u << iWidth, band), m_band(nullptr)
{
    // m_band stays null until after these defaults, so any ValuesChanged raised by the two writes
    // does nothing for a band whose constructor has not finished.
    SetNative(iHeight, 20);
    SetNative(iWidth, 40);
    m_band = band;
}

void TKRBandSize::ValuesChanged(int index)
{
    // Forwards iHeight or iWidth to the band; SizeChanged ignores width changes.
    if (m_band)
        m_band->SizeChanged(index);
}

// --- TKRCustomBand ------------------------------------------------------------------

TKRCustomBand::TKRCustomBand(Component *owner, QWidget *parent)
    : TKRBasePanel(owner, parent), m_size(nullptr), m_font(new TFont(this))
{
    m_size = new TKRBandSize(this);
    // Any later change of the font arrives in FontOwnChanged, which clears ParentFont unless
    // ParentFontChanged is the writer.
    m_font->Changed = [this] { FontOwnChanged(); };
    // The initial 40-pixel height is a programmatic resize, so ControlGeometryChanged does not
    // store it as a user height; SetBounds and loaded treat 40 as not yet read from a file.
    m_programmaticBounds = true;
    resize(qMax(width(), 40), 40);
    m_programmaticBounds = false;
}

TKRCustomBand::~TKRCustomBand()
{
    // Set first so the ParentChange events raised while dying do not re-place the band, and so
    // ChildBand skips it.
    setState(Destroying, true);
    if (TCustomKorvelRep *r = m_report)
        r->RemoveBand(this);
}

void TKRCustomBand::PlaceOnParent()
{
    QWidget *p = parentWidget();
    // A band dropped on a band is moved to that band's report, or else to that band's parent
    // widget, and returns here through the next ParentChange event.
    if (auto *band = qobject_cast<TKRCustomBand *>(p)) {
        // A band dropped on a band lands on that band's report.
        QWidget *target = band->ParentReport() ? static_cast<QWidget *>(band->ParentReport()) : band->parentWidget();
        setParent(target);
        if (target)
            show();
        return; // the parent change event places it
    }
    auto *report = qobject_cast<TCustomKorvelRep *>(p);
    // When the new parent is the same report, neither call is made.
    if (m_report && m_report != report)
        m_report->RemoveBand(this);
    if (report && m_report != report)
        report->AddBand(this);
}

bool TKRCustomBand::event(QEvent *e)
{
    // Parent changes during destruction are ignored so a dying band is not added again.
    if (e->type() == QEvent::ParentChange && !hasState(Destroying))
        PlaceOnParent();
    return TKRBasePanel::event(e);
}

void TKRCustomBand::AttachToReport(TCustomKorvelRep *report)
{
    // Points the size objects of the band and of each element at the report; only a non-null
    // report also sets the units and, with ParentFont on, copies the report's font.
    m_report = report;
    m_size->SetReport(report);
    for (TKRPrintable *e : Elements())
        e->Size()->SetReport(report);
    if (report) {
        m_size->SetUnits(report->Units());
        if (m_parentFont)
            ParentFontChanged();
    }
}

void TKRCustomBand::DetachFromReport()
{
    m_report = nullptr;
    m_size->SetReport(nullptr);
}

TCustomKorvelRep *TKRCustomBand::ParentReport() const
{
    // An unattached band falls back to walking its widget parents.
    return m_report ? m_report.data() : TKRBasePanel::ParentReport();
}

double TKRCustomBand::UnitFontSize() const
{
    // 10 is used when no report is attached, the same default as the base class.
    return m_report ? m_report->Font()->Size() : 10;
}

QList<TKRPrintable *> TKRCustomBand::Elements() const
{
    // Only direct children that are printable elements count, in children() order.
    QList<TKRPrintable *> list;
    list.reserve(children().size());
    for (QObject *child : children())
        if (auto *e = qobject_cast<TKRPrintable *>(child))
            list.append(e);
    return list;
}

void TKRCustomBand::SetEnabled(bool on)
{
    // This setter and the next two repaint only when the value actually changes.
    if (m_enabled != on) {
        m_enabled = on;
        update();
    }
}

void TKRCustomBand::SetColor(TColor color)
{
    if (m_color != color) {
        m_color = color;
        update();
    }
}

void TKRCustomBand::SetTransparentBand(bool on)
{
    if (m_transparent != on) {
        m_transparent = on;
        update();
    }
}

void TKRCustomBand::SetParentFont(bool on)
{
    // Turning ParentFont on copies the report font at once; turning it off keeps the current font.
    m_parentFont = on;
    if (on)
        ParentFontChanged();
}

void TKRCustomBand::ParentFontChanged()
{
    if (!m_parentFont || !m_report)
        return;
    // If the Assign fires the font's Changed hook, FontOwnChanged sees m_applyingFont and leaves
    // ParentFont true.
    m_applyingFont = true;
    m_font->Assign(*m_report->Font());
    m_applyingFont = false;
}

void TKRCustomBand::FontOwnChanged()
{
    // Any font edit not made by ParentFontChanged means the band now has its own font.
    if (!m_applyingFont)
        m_parentFont = false;
    // Elements that follow the band's font pick it up through their own hook.
    for (TKRPrintable *e : Elements())
        e->ParentFontChanged();
    update();
}

void TKRCustomBand::SetBandType(TKRBandType type)
{
    if (m_bandType == type)
        return;
    m_bandType = type;
    update();
    // Skipped while the report loads; otherwise the band order and positions follow the new type.
    if (m_report && !m_report->IsLoading()) {
        m_report->RebuildBandList();
        m_report->ArrangeBands();
    }
}

TKRBandType TKRCustomBand::EffectiveBandType() const
{
    // Climbs ParentBand links while the type is rbChild; a child of a child of a group header
    // yields rbGroupHeader. A null parent, a non-child band of type rbChild, or hitting the
    // 1000-step guard gives rbChild.
    const TKRCustomBand *band = this;
    // A broken chain cannot loop: parent assignments refuse cycles; the
    // count is a guard against a file that was edited by hand.
    for (int guard = 0; band && band->m_bandType == rbChild && guard < 1000; ++guard) {
        auto *child = qobject_cast<const TKRChildBand *>(band);
        band = child ? child->ParentBand() : nullptr;
    }
    return band ? band->m_bandType : rbChild;
}

TKRChildBand *TKRCustomBand::ChildBand() const
{
    // Found by scanning the report's band list, so an unattached band has no child; a child whose
    // destructor has started is skipped.
    if (!m_report)
        return nullptr;
    for (TKRCustomBand *b : m_report->BandList())
        if (auto *child = qobject_cast<TKRChildBand *>(b))
            if (child->ParentBand() == this && !child->hasState(Destroying))
                return child;
    return nullptr;
}

void TKRCustomBand::SetHasChild(bool on)
{
    TKRChildBand *child = ChildBand();
    if (on) {
        // A new child needs a report and is made only when none exists. It is owned by this band's
        // owner, or by the report when there is none, and lies on the report, so its PlaceOnParent
        // adds it.
        if (child || !m_report)
            return;
        Component *formOwner = owner() ? owner() : m_report;
        auto *band = new TKRChildBand(formOwner, m_report);
        band->SetParentBand(this);
        band->show();
        return;
    }
    if (!child)
        return;
    // The grandchild is moved up before the delete so the chain below survives: with A→B→C,
    // turning A's HasChild off deletes B and leaves A→C.
    if (TKRChildBand *grandChild = child->ChildBand())
        grandChild->SetParentBand(this);
    delete child;
}

void TKRCustomBand::SetLinkBand(TKRCustomBand *band)
{
    // Walks the link chain from the proposed band; reaching this band drops the call. With B
    // linked to A, A.SetLinkBand(B) finds A and keeps the old link. A null band clears the link.
    for (TKRCustomBand *b = band; b; b = b->LinkBand())
        if (b == this)
            return;
    m_linkBand = band;
    if (m_report && !m_report->IsLoading())
        m_report->RebuildBandList();
}

void TKRCustomBand::SetZoom(int zoom)
{
    if (zoom == 0)
        return;
    // The size object's zoom is set before ApplySizeToControl so the height is converted at the
    // new zoom.
    m_size->SetZoom(zoom);
    TKRBasePanel::SetZoom(zoom);
    ApplySizeToControl();
}

void TKRCustomBand::ApplySizeToControl()
{
    if (m_report && !m_report->Available())
        return; // the engine changes heights for a print; the design stays
    // Rounds the native height to pixels: a height that converts to 75.6 pixels gives a 76-pixel
    // control. An equal height returns early, so no resize is raised.
    const int h = int(std::nearbyint(m_size->NativeToPixels(m_size->Native(TKRBandSize::iHeight))));
    if (h == height())
        return;
    // Marks the resize as the program's, so ControlGeometryChanged does not store it back as a
    // user edit.
    m_programmaticBounds = true;
    resize(width(), qMax(0, h));
    m_programmaticBounds = false;
}

void TKRCustomBand::SizeChanged(int index)
{
    // Width is not applied to the control, because ArrangeBands sets the width.
    if (index == TKRBandSize::iWidth)
        return;
    ApplySizeToControl();
    // Re-arranges only at design time and outside loading.
    if (m_report && m_report->Available() && !m_report->IsLoading())
        m_report->ArrangeBands();
}

void TKRCustomBand::SetBounds(int left, int top, int w, int h)
{
    // Only a stored Height is kept for later: Left, Top and Width pass
    // the band's current height along, which must not count as stored.
    if (hasState(Loading) && h != 40 && h > 0 && h != height()) {
        // During loading, a stored Height of 120 is kept in m_loadedPixelHeight and the control
        // keeps its height; loaded converts it afterwards.
        m_loadedPixelHeight = h;
        h = height();
    }
    const QRect before = geometry();
    TKRBasePanel::SetBounds(left, top, w, h);
    if (geometry().size() != before.size())
        ControlGeometryChanged();
}

void TKRCustomBand::loaded()
{
    // Applies the kept height only if the band is still at its 40-pixel default; the marker is
    // reset in every case.
    if (m_loadedPixelHeight > 0 && height() == 40) {
        m_size->SetNative(TKRBandSize::iHeight, m_size->PixelsToNative(m_loadedPixelHeight));
        if (m_report)
            m_report->ArrangeBands();
    }
    m_loadedPixelHeight = 0;
}

void TKRCustomBand::resizeEvent(QResizeEvent *event)
{
    TKRBasePanel::resizeEvent(event);
    ControlGeometryChanged();
}

// Hidden controls get their resize events late (or never), so the sizes
// that matter are synchronised here, called from SetBounds as well.
void TKRCustomBand::ControlGeometryChanged()
{
    // While the report is not Available neither width nor height is written back, but elements are
    // still notified below.
    const bool running = m_report && !m_report->Available();
    if (!running) {
        // The width is always the one ArrangeBands gave; keep it in 0.1 mm.
        const double nativeW = m_size->PixelsToNative(width());
        // Rewritten only on a real difference, so repeated geometry events do not fire the size
        // object's change hook.
        if (std::abs(m_size->Native(TKRBandSize::iWidth) - nativeW) > 1e-9)
            m_size->SetNative(TKRBandSize::iWidth, nativeW);
    }
    // Only a user resize outside loading stores a new height: a 75-pixel control whose stored size
    // rounds to 76 writes the native value of 75, then the report re-arranges.
    if (!m_programmaticBounds && !running && !hasState(Loading)) {
        const int stored = int(std::nearbyint(m_size->NativeToPixels(m_size->Native(TKRBandSize::iHeight))));
        if (stored != height()) {
            m_programmaticBounds = true; // the size object must not resize us again
            m_size->SetNative(TKRBandSize::iHeight, m_size->PixelsToNative(height()));
            m_programmaticBounds = false;
            if (m_report)
                m_report->ArrangeBands();
        }
    }
    // Every element hears of the resize; elements aligned to the band are also realigned.
    for (TKRPrintable *e : Elements()) {
        e->BandNotification(TKRPrintable::NotifyBandResized);
        if (e->AlignToBand())
            e->RealignToBand();
    }
}

void TKRCustomBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TKRDesignPens pens = TKRDesignPens::current();
    // A disabled band is painted silver instead of its colour.
    painter.fillRect(rect(), m_enabled ? ToQColor(m_color) : ToQColor(clSilver));
    // Bands draw the ruler grid without labels.
    if (m_report && m_report->Page()->Ruler())
        DrawRuler(painter, m_report->Units(), false);
    QPen outline(pens.bandOutline);
    outline.setStyle(pens.bandOutlineStyle);
    painter.setPen(outline);
    painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    // 96/254 turns 0.1 mm into pixels at 96 pixels per inch, the same factor on both axes.
    const double f = 96.0 / 254.0;
    DrawFrame(painter, TKRDeviceRect{0, 0, width(), height()}, f, f, *Frame());
    const QFont font = RulerFont();
    painter.setFont(font);
    painter.setPen(pens.rulerFont.darker(150));
    const QFontMetrics fm(font);
    // The type label sits 4 pixels above the bottom edge, 2 pixels from the left.
    const int textTop = height() - fm.height() - 4;
    painter.drawText(2, textTop + fm.ascent(), TypeLabel());
}

// --- TKRBand ------------------------------------------------------------------------------

TKRBand::TKRBand(Component *owner, QWidget *parent) : TKRCustomBand(owner, parent)
{
    // Called here rather than in the base constructor, so the report receives a fully built
    // TKRBand.
    PlaceOnParent();
}

// --- TKRChildBand ----------------------------------------------------------------------------

TKRChildBand::TKRChildBand(Component *owner, QWidget *parent) : TKRCustomBand(owner, parent)
{
    // Set before PlaceOnParent so the report registers the band as rbChild; SetBandType does
    // nothing for child bands, so this is the only place the type is set.
    m_bandType = rbChild;
    PlaceOnParent();
}

void TKRChildBand::SetParentBand(TKRCustomBand *band)
{
    // Walks up from the proposed parent; meeting this band means a cycle, so the call returns
    // unchanged. If child band B has parent A, where A is itself a child band, A.SetParentBand(B)
    // meets A and is ignored.
    for (TKRCustomBand *b = band; b;) {
        if (b == this)
            return;
        auto *child = qobject_cast<TKRChildBand *>(b);
        b = child ? child->ParentBand() : nullptr;
    }
    m_parentBand = band;
    // Uses the attached report only, not a report found through the widget parents.
    if (TCustomKorvelRep *r = Report(); r && !r->IsLoading()) {
        r->RebuildBandList();
        r->ArrangeBands();
    }
}

} // namespace korvel
