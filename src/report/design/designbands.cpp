/*
 * Adds design-time behaviour to report bands. Each design band class mixes TKRDesignBandSettings
 * into a runtime band and, after the band paints itself, draws a background image, the band name,
 * frames around elements and a script marker, as the design owner's options ask. TKRDesignBitmap
 * holds that background and exposes it as a "Data" property. Groups and sub-details being dragged
 * reorder themselves among peers with the same master as they move, and rebuild the report's band
 * order when the drag ends. Page-range settings decide on which page numbers a band prints.
 */
#include "report/design/designbands.h"

#include "report/design/designowner.h"
#include "report/design/designreport.h"
#include "report/elements/image.h"
#include "report/printable.h"
#include "report/report.h"
#include "script/scriptinterpreter.h"

#include <QBuffer>
#include <QMoveEvent>
#include <QPainter>
#include <QtEndian>

namespace korvel {

// --- TKRDesignBitmap ------------------------------------------------------------------------------

void TKRDesignBitmap::SetImage(const QImage &image)
{
    m_image = image;
    // Changed is optional; the band settings set it so that a new image repaints the band.
    if (Changed)
        Changed();
}

QByteArray TKRDesignBitmap::ToData() const
{
    return SizedBitmapBytes(m_image);
}

void TKRDesignBitmap::LoadFromData(const QByteArray &data)
{
    QImage image;
    // Reads a 4-byte little-endian length followed by image bytes. The length is clipped to the
    // bytes actually present, so 100 bytes claiming 500 load the 96 that follow; data of 4 bytes
    // or fewer gives an empty image.
    if (data.size() > 4) {
        const quint32 size = qFromLittleEndian<quint32>(data.constData());
        const QByteArray bytes = data.mid(4, int(qMin<quint32>(size, quint32(data.size() - 4))));
        image.loadFromData(bytes);
    }
    SetImage(image);
}

QList<DefinedProperty> TKRDesignBitmap::definedProperties()
{
    return {{QStringLiteral("Data"),
             [this]() -> QVariant {
                 const QByteArray data = ToData();
                 // Empty bytes are returned as a null QVariant rather than as an empty array.
                 return data.isEmpty() ? QVariant() : QVariant(data);
             },
             [this](const QVariant &v) { LoadFromData(v.toByteArray()); }}};
}

// --- TKRDesignBandSettings ---------------------------------------------------------------------------

TKRDesignBandSettings::TKRDesignBandSettings(TKRCustomBand *band)
    : m_band(band), m_background(new TKRDesignBitmap(band))
{
    m_background->Changed = [band] { band->update(); };
}

TKRDesignBandSettings::~TKRDesignBandSettings() = default;

TKRDesignBandSettings *TKRDesignBandSettings::from(QObject *object)
{
    // Returns null for any object that is not one of the design bands.
    return dynamic_cast<TKRDesignBandSettings *>(object);
}

void TKRDesignBandSettings::SetDesignBackgroundDX(int dx)
{
    m_backgroundDX = dx;
    m_band->update();
}

void TKRDesignBandSettings::SetDesignBackgroundDY(int dy)
{
    m_backgroundDY = dy;
    m_band->update();
}

bool TKRDesignBandSettings::HasPageRange() const
{
    // A zero start or end, a step of 0 or 1, and first-page printing allowed together mean no
    // restriction.
    return m_startPageNum != 0 || m_endPageNum != 0 || m_pageStep > 1 || m_notOnFirstPage;
}

bool TKRDesignBandSettings::PrintsOnPage(int page) const
{
    if (!HasPageRange())
        return true;
    // Zero start and end fall back to the first page and an open end. With start 2, end 0 and step
    // 3, pages 2, 5, 8 and so on print; with start 0 and step 2, pages 1, 3, 5 and so on print.
    const int start = m_startPageNum ? m_startPageNum : 1;
    const int end = m_endPageNum ? m_endPageNum : 9999999;
    const int step = m_pageStep ? m_pageStep : 1;
    if (page < start || page > end)
        return false;
    // Page 1 also obeys m_notOnFirstPage on top of the start and step test.
    if (page == 1)
        return !m_notOnFirstPage && (1 - start) % step == 0;
    return (page - start) % step == 0;
}

void TKRDesignBandSettings::PaintDecorations(QPainter &painter)
{
    TCustomKorvelRep *report = m_band->Report();
    auto *designReport = qobject_cast<TDesignKorvelReport *>(report);
    if (!m_background->IsEmpty()) {
        // Zoom is a percentage: at zoom 150, an image 200 pixels wide with DX 10 is drawn 300 wide
        // at x 15.
        const double scale = m_band->Zoom() / 100.0;
        const QImage &image = m_background->Image();
        const QRectF target(m_backgroundDX * scale, m_backgroundDY * scale, image.width() * scale,
                            image.height() * scale);
        painter.drawImage(target, image);
        // The ruler is drawn again after the image so the image does not cover it.
        if (report && report->Page()->Ruler())
            m_band->DrawRuler(painter, report->Units(), false);
    }
    TKRDesignOwner *owner = designReport ? designReport->DesignOwner() : nullptr;
    if (!owner)
        return;
    if (owner->ShowBandNames()) {
        const QFont font = owner->BandNameFont();
        painter.setFont(font);
        const TColor textColour = TColor(owner->BandNameColor());
        // The name turns white when its colour equals the band colour, so it stays readable.
        painter.setPen(ToQColor(textColour == m_band->Color() ? clWhite : textColour));
        painter.drawText(1, 1 + QFontMetrics(font).ascent(), m_band->objectName());
    }
    if (owner->ShowComponentFrames()) {
        QPen pen(ToQColor(TColor(owner->ComponentFrameColor())));
        pen.setStyle(Qt::PenStyle(owner->ComponentFrameStyle()));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Just outside each element: the element paints over its own area.
        for (QObject *child : m_band->children())
            if (auto *element = qobject_cast<TKRPrintable *>(child); element && element->isVisible())
                painter.drawRect(element->geometry().adjusted(-1, -1, 0, 0));
    }
    // designReport is non-null here because owner could only be obtained from it.
    if (owner->ShowScriptMarkers() && ScriptSections::HasElement(designReport->Script(), m_band->objectName())) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(ToQColor(clBlack));
        const QFontMetrics metrics(font);
        painter.drawText(m_band->width() - metrics.horizontalAdvance(QLatin1Char('s')) - 4, 1 + metrics.ascent(),
                         QStringLiteral("s"));
    }
}

// --- reordering ------------------------------------------------------------------------------------

namespace {

QObject *masterOf(QObject *object)
{
    // Only groups and controller bands have a master; any other object gives null.
    if (auto *group = qobject_cast<TKRGroup *>(object))
        return group->Master();
    if (auto *band = qobject_cast<TKRControllerBand *>(object))
        return band->Master();
    return nullptr;
}

void rebuildBandOrder(TKRCustomBand *band)
{
    if (TCustomKorvelRep *report = band->Report(); report && !report->IsLoading()) {
        report->RebuildBandList();
        report->ArrangeBands();
    }
}

} // namespace

void ReorderDraggedBand(TKRCustomBand *band, QObject *master)
{
    Component *owner = band ? band->owner() : nullptr;
    if (!owner)
        return;
    QList<QObject *> peers;
    // Peers are other components of exactly the same class with the same master, listed in
    // component order.
    for (QObject *o : owner->components())
        if (o != band && o->metaObject() == band->metaObject() && masterOf(o) == master)
            peers.append(o);
    if (peers.isEmpty())
        return;
    QObject *below = nullptr;
    // The first peer that sits lower on the design than the dragged band marks the slot to move
    // into.
    for (QObject *peer : peers) {
        auto *w = qobject_cast<QWidget *>(peer);
        if (w && w->y() > band->y()) {
            below = peer;
            break;
        }
    }
    const int own = owner->componentIndex(band);
    int target;
    // Indices still count the band itself, so moving down needs one less: with the band at 1 and
    // the peer below at 3, it goes to 2, just above that peer.
    if (below) {
        target = owner->componentIndex(below);
        if (own < target)
            --target;
    } else {
        // Below every peer, the band goes right after the last one: with the band at 5 and the
        // last peer at 2, the target becomes 3.
        target = owner->componentIndex(peers.last());
        if (own > target)
            ++target;
    }
    if (target != own)
        owner->setComponentIndex(band, target);
}

// --- the band classes -----------------------------------------------------------------------------

TKREChildBand::TKREChildBand(Component *owner, QWidget *parent) : TKRChildBand(owner, parent) {}

TKRDesignBand::TKRDesignBand(Component *owner, QWidget *parent)
    : TKRBand(owner, parent), TKRDesignBandSettings(this)
{
}

void TKRDesignBand::paintEvent(QPaintEvent *event)
{
    // Decorations are painted after the band's own painting so they lie on top of it.
    TKRBand::paintEvent(event);
    QPainter painter(this);
    PaintDecorations(painter);
}

TKRDesignChildBand::TKRDesignChildBand(Component *owner, QWidget *parent)
    : TKREChildBand(owner, parent), TKRDesignBandSettings(this)
{
}

void TKRDesignChildBand::paintEvent(QPaintEvent *event)
{
    TKREChildBand::paintEvent(event);
    QPainter painter(this);
    PaintDecorations(painter);
}

TKRDesignGroup::TKRDesignGroup(Component *owner, QWidget *parent)
    : TKRGroup(owner, parent), TKRDesignBandSettings(this)
{
}

void TKRDesignGroup::SetCompMoverMoving(bool on)
{
    // Only the end of a drag rebuilds band order; while the drag lasts, moveEvent reorders
    // components on each move.
    const bool dropped = m_moving && !on;
    m_moving = on;
    if (dropped)
        rebuildBandOrder(this);
}

void TKRDesignGroup::paintEvent(QPaintEvent *event)
{
    TKRGroup::paintEvent(event);
    QPainter painter(this);
    PaintDecorations(painter);
}

void TKRDesignGroup::moveEvent(QMoveEvent *event)
{
    TKRGroup::moveEvent(event);
    // During a drag, each move sorts this group among its peers by vertical position.
    if (m_moving)
        ReorderDraggedBand(this, Master());
}

TKRDesignSubdetail::TKRDesignSubdetail(Component *owner, QWidget *parent)
    : TKRSubDetail(owner, parent), TKRDesignBandSettings(this)
{
}

void TKRDesignSubdetail::SetCompMoverMoving(bool on)
{
    const bool dropped = m_moving && !on;
    m_moving = on;
    if (dropped)
        rebuildBandOrder(this);
}

void TKRDesignSubdetail::paintEvent(QPaintEvent *event)
{
    TKRSubDetail::paintEvent(event);
    QPainter painter(this);
    PaintDecorations(painter);
}

void TKRDesignSubdetail::moveEvent(QMoveEvent *event)
{
    TKRSubDetail::moveEvent(event);
    // Same as for groups: a dragged sub-detail is sorted among the sub-details that share its
    // master.
    if (m_moving)
        ReorderDraggedBand(this, Master());
}

TKRDesignLoopband::TKRDesignLoopband(Component *owner, QWidget *parent)
    : TKRLoopBand(owner, parent), TKRDesignBandSettings(this)
{
}

void TKRDesignLoopband::paintEvent(QPaintEvent *event)
{
    TKRLoopBand::paintEvent(event);
    QPainter painter(this);
    PaintDecorations(painter);
}

TKRDesignStringsband::TKRDesignStringsband(Component *owner, QWidget *parent)
    : TKRStringsBand(owner, parent), TKRDesignBandSettings(this)
{
}

void TKRDesignStringsband::paintEvent(QPaintEvent *event)
{
    TKRStringsBand::paintEvent(event);
    QPainter painter(this);
    PaintDecorations(painter);
}

} // namespace korvel
