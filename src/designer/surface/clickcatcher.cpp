/*
 * Catches mouse presses application-wide through an event filter installed on qApp while the
 * catcher is enabled. A plain left or right press goes to OnClick with the element under the
 * pointer, found by the component mover's hit test. A Ctrl+left press starts a rubber band, drawn
 * as a dotted frame on ParentControl and kept in screen coordinates. On release, the elements it
 * touches go to OnMultiSelect. Counts limits both paths to controls inside ParentControl that
 * share its component owner. Enabled catchers are tracked in one static list, newest first.
 */
#include "designer/surface/clickcatcher.h"

#include "designer/surface/componentmover.h"
#include "designer/surface/dottedframe.h"
#include "report/basepanel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace korvel {

namespace {

// One list shared by every catcher. SetEnabled prepends to it and removes from it.
QList<TMouseClickCatcher *> &enabledCatchers()
{
    static QList<TMouseClickCatcher *> list;
    return list;
}


// Screen coordinates, so that widgets under different parents can be compared with the band, which
// is kept in global points.
QRect screenRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Edges that only touch count as meeting.
bool touches(const QRect &a, const QRect &b)
{
    // Unlike QRect::intersects, rectangles that only meet at an edge count. For example, a
    // rectangle whose right edge is 10 touches one whose left edge is 11.
    return a.left() <= b.right() + 1 && b.left() <= a.right() + 1 && a.top() <= b.bottom() + 1 &&
           b.top() <= a.bottom() + 1;
}

// The rectangle spanned by two corners, both inside it.
QRect spanned(const QPoint &a, const QPoint &b)
{
    // For example, the corners (10,20) and (5,30) give left 5, top 20, right 10 and bottom 30,
    // with both points inside the rectangle.
    return QRect(QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y())), QPoint(qMax(a.x(), b.x()), qMax(a.y(), b.y())));
}

// A panel, or any widget with at least one candidate child. CollectIn applies its containment rule
// to these.
bool isContainer(const QWidget *w)
{
    if (qobject_cast<const TKRBasePanel *>(w))
        return true;
    for (const QObject *o : w->children())
        if (auto *child = qobject_cast<const QWidget *>(o))
            if (TRuntimeComponentMover::IsCandidate(w, child))
                return true;
    return false;
}

} // namespace

TMouseClickCatcher::TMouseClickCatcher(Component *owner, QObject *parent) : QObject(parent), Component(this, owner) {}

// Destroying is set first. Disabling then ends any band and leaves the filter and the shared list
// before the frame is deleted.
TMouseClickCatcher::~TMouseClickCatcher()
{
    setState(Destroying, true);
    SetEnabled(false);
    delete m_rubberWidget;
}

QList<TMouseClickCatcher *> TMouseClickCatcher::EnabledCatchers()
{
    return enabledCatchers();
}

void TMouseClickCatcher::SetEnabled(bool on)
{
    // Repeated calls with the same value change nothing, so the filter is never installed twice.
    if (on && !m_parentControl)
        return;
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on) {
        qApp->installEventFilter(this);
        // Prepending keeps the newest catcher first.
        enabledCatchers().prepend(this);
    } else {
        EndRubberBand();
        if (qApp)
            qApp->removeEventFilter(this);
        enabledCatchers().removeAll(this);
    }
}

// Any band is ended first, because it is drawn on the old control. If the new control is
// destroyed, the pointer is cleared and the catcher disabled. A null control disables the catcher
// at once.
void TMouseClickCatcher::SetParentControl(QWidget *control)
{
    if (m_parentControl == control)
        return;
    EndRubberBand();
    if (m_parentControl)
        disconnect(m_parentControl, &QObject::destroyed, this, nullptr);
    m_parentControl = control;
    if (control)
        connect(control, &QObject::destroyed, this, [this] {
            m_parentControl = nullptr;
            SetEnabled(false);
        });
    else
        SetEnabled(false);
}

QRect TMouseClickCatcher::RubberBandRect() const
{
    // Mapping from global coordinates only shifts the corner, so the band's size carries over
    // unchanged.
    if (!RubberBandActive() || !m_parentControl)
        return QRect();
    const QRect global = spanned(m_rubberStart, m_rubberEnd);
    return QRect(m_parentControl->mapFromGlobal(global.topLeft()), global.size());
}

bool TMouseClickCatcher::InsideBounds(const QPoint &global) const
{
    // Without a bounds control every point counts. For a scroll area, only its viewport counts,
    // not its frame or scroll bars.
    if (!m_boundsRectControl)
        return true;
    const QWidget *client = m_boundsRectControl;
    if (auto *area = qobject_cast<const QAbstractScrollArea *>(client))
        client = area->viewport();
    return client->rect().contains(client->mapFromGlobal(global));
}

QPoint TMouseClickCatcher::ClampToParent(const QPoint &global) const
{
    // Confinement of the pointer: the band's end stays in the report's
    // visible part.
    QWidget *parent = m_parentControl;
    // A hidden or fully covered control has an empty visible region, so its whole rectangle is
    // used instead.
    QRect visible = parent->visibleRegion().boundingRect();
    if (visible.isEmpty())
        visible = parent->rect();
    const QPoint p = parent->mapFromGlobal(global);
    return parent->mapToGlobal(QPoint(qBound(visible.left(), p.x(), visible.right()),
                                      qBound(visible.top(), p.y(), visible.bottom())));
}

bool TMouseClickCatcher::Counts(const QWidget *control) const
{
    // Windows, the selection frame, decorations and controls outside ParentControl are rejected.
    // Two controls without components compare equal, because both owners are null.
    if (!control || control->isWindow() || control == m_mover || TRuntimeComponentMover::IsDecoration(control))
        return false;
    if (control != m_parentControl && !m_parentControl->isAncestorOf(control))
        return false;
    const Component *own = Component::from(m_parentControl);
    const Component *other = Component::from(control);
    return (own ? own->owner() : nullptr) == (other ? other->owner() : nullptr);
}

bool TMouseClickCatcher::Press(QWidget *receiver, QMouseEvent *event)
{
    QWidget *parent = m_parentControl;
    // Presses outside ParentControl, or outside the bounds control's client area, are left to Qt.
    if (receiver != parent && !parent->isAncestorOf(receiver))
        return false;
    const QPoint global = event->globalPosition().toPoint();
    if (!InsideBounds(global))
        return false;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    const Qt::KeyboardModifiers shift = event->modifiers();
    // Ctrl+left with a multi-select handler starts a band at the clamped point and consumes the
    // press, so no control reacts to it.
    if (event->button() == Qt::LeftButton && !doubleClick && (shift & Qt::ControlModifier) && OnMultiSelect) {
        m_rubberStart = m_rubberEnd = ClampToParent(global);
        ShowRubberBand();
        return true;
    }
    if (!OnClick)
        return false;
    const QPoint local = parent->mapFromGlobal(global);
    // The selection frame is skipped only while forwarding, so the hit test can reach the elements
    // under it.
    QWidget *control = TRuntimeComponentMover::ControlAt(parent, local, m_forward ? m_mover.data() : nullptr);
    // Empty space inside ParentControl counts as a click on ParentControl itself. A point outside
    // it is not handled.
    if (!control) {
        if (!parent->rect().contains(local))
            return false;
        control = parent;
    } else if (!Counts(control)) {
        return false;
    }
    const QPoint at = control->mapFromGlobal(global);
    // Any mouse grab is released before the handler runs.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    bool consumed = false;
    // The handler decides through consumed whether the press still reaches its receiver.
    OnClick(control, event->button() == Qt::RightButton ? 1 : 0, consumed, at.x(), at.y(), shift, doubleClick);
    return consumed;
}

bool TMouseClickCatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_enabled || !m_parentControl || !watched->isWidgetType())
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Right double clicks and buttons other than left and right pass through untouched.
        if (mouse->button() == Qt::RightButton && event->type() == QEvent::MouseButtonDblClick)
            return false;
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
            return false;
        // While a band is being drawn, every further press is swallowed.
        if (RubberBandActive())
            return true;
        // A press nobody takes travels up to the parents as a new event;
        // one press is one click.
        const PressKey key{int(event->type()), int(mouse->button()), mouse->timestamp(), mouse->globalPosition().toPoint()};
        // An unhandled press is delivered again to each parent widget with the same type, button,
        // timestamp and position. That repeat is recognised here and passed on, so one press gives
        // one click.
        if (key == m_lastPress)
            return false;
        m_lastPress = key;
        return Press(receiver, mouse);
    }
    // Moves matter only during a band: its end follows the pointer, clamped to the visible report.
    case QEvent::MouseMove:
        if (!RubberBandActive())
            return false;
        m_rubberEnd = ClampToParent(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        ShowRubberBand();
        return true;
    case QEvent::MouseButtonRelease: {
        if (!RubberBandActive() || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        // Collect runs before EndRubberBand, because EndRubberBand resets m_rubberStart, which
        // Collect reads.
        m_rubberEnd = ClampToParent(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        const QList<QWidget *> found = Collect();
        EndRubberBand();
        if (OnMultiSelect)
            OnMultiSelect(found);
        return true;
    }
    default:
        return false;
    }
}

// The frame is created on first use as a child of ParentControl and raised above the elements.
void TMouseClickCatcher::ShowRubberBand()
{
    if (!m_parentControl)
        return;
    if (!m_rubberWidget)
        m_rubberWidget = new TDottedFrame(m_parentControl);
    m_rubberWidget->setGeometry(RubberBandRect());
    m_rubberWidget->show();
    m_rubberWidget->raise();
}

void TMouseClickCatcher::EndRubberBand()
{
    // An x of NoRubberBand is what RubberBandActive tests. The frame is hidden, not deleted, and
    // ShowRubberBand reuses it.
    m_rubberStart = QPoint(NoRubberBand, 0);
    if (m_rubberWidget)
        m_rubberWidget->hide();
}

// Visits the children of container that are candidates, count, and touch the band on screen.
void TMouseClickCatcher::CollectIn(QWidget *container, const QRect &band, QList<QWidget *> &found) const
{
    for (QObject *o : container->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        if (!child || child == m_mover || !TRuntimeComponentMover::IsCandidate(container, child) || !Counts(child))
            continue;
        const QRect r = screenRect(child);
        if (!touches(r, band))
            continue;
        // A container that does not hold the whole band is taken as one item. One that holds the
        // whole band is searched inside, but only while nothing has been found yet. So a band
        // drawn within one band selects that band's elements, not the band itself.
        if (isContainer(child)) {
            // A band holding the whole rubber band is where the choice is made.
            if (!r.contains(band))
                found.append(child);
            else if (found.isEmpty())
                CollectIn(child, band, found);
        } else {
            found.append(child);
        }
    }
}

QList<QWidget *> TMouseClickCatcher::Collect() const
{
    QList<QWidget *> found;
    if (!m_parentControl)
        return found;
    const QRect band = spanned(m_rubberStart, m_rubberEnd);
    CollectIn(m_parentControl, band, found);
    // Sorted top to bottom, then left to right, by screen position. Equal positions keep their
    // order from the tree walk.
    std::stable_sort(found.begin(), found.end(), [](const QWidget *a, const QWidget *b) {
        const QPoint pa = a->mapToGlobal(QPoint(0, 0));
        const QPoint pb = b->mapToGlobal(QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

} // namespace korvel
