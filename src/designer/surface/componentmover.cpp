/*
 * A frameless widget that lies over the selected elements on their common parent, paints their
 * handles and turns mouse and keyboard input into moves and resizes. The selection is a list of
 * QPointers confined to one parent. The widget's geometry always spans the selection, with 2
 * pixels to spare on the left and top and 3 on the right and bottom. A drag runs MouseDown, then
 * MouseMove, which shows a dotted outline of DragRect, then MouseUp, which calls SetBounds.
 * SetBounds applies one offset and size change to every selected element. Destroyed elements and
 * parents are watched, and each change is reported through OnSelectionChanged.
 */
#include "designer/surface/componentmover.h"

#include "designer/surface/dottedframe.h"

#include "designer/engine/elementsettings.h"
#include "report/basepanel.h"
#include "report/printable.h"
#include "report/report.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <chrono>
#include <climits>
#include <cmath>

namespace korvel {

namespace {

// Widgets marked with this dynamic property, such as the mover and its outline, are skipped by hit
// tests, tab order and rubber-band collection.
const char *const DecorationMark = "korvelDesignDecoration";

// The steady clock is the default for m_clock and can be replaced through SetClock. It feeds the
// double-click and short-press timing.
qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool hasProperty(const QObject *object, const char *name)
{
    return object->metaObject()->indexOfProperty(name) >= 0;
}

void setElementBounds(QWidget *element, const QRect &r)
{
    TRuntimeComponentMover::SetElementBounds(element, r);
}

// Bands skip their own re-layout while the mover changes them; the flag must
// drop again whatever happens, or the band would never re-order itself.
class MovingFlag
{
public:
    // Only elements that declare CompMoverMoving are flagged; for others m_element stays null and
    // the destructor does nothing. QPointer keeps the destructor off an element that was deleted
    // while it was being moved.
    explicit MovingFlag(QWidget *element) : m_element(element)
    {
        if (hasProperty(element, "CompMoverMoving"))
            element->setProperty("CompMoverMoving", true);
        else
            m_element = nullptr;
    }
    ~MovingFlag()
    {
        if (m_element)
            m_element->setProperty("CompMoverMoving", false);
    }
    MovingFlag(const MovingFlag &) = delete;
    MovingFlag &operator=(const MovingFlag &) = delete;

private:
    QPointer<QWidget> m_element;
};

// For example, snap(17, 8) is 16 and snap(-5, 8) is 0. The grid must be at least 1, which
// DragRectangle ensures.
int snap(int value, int grid)
{
    // Division truncates toward zero, also for negative values.
    return grid * (value / grid);
}

bool isResizeCursor(Qt::CursorShape shape)
{
    return shape == Qt::SizeFDiagCursor || shape == Qt::SizeBDiagCursor || shape == Qt::SizeVerCursor ||
           shape == Qt::SizeHorCursor;
}

} // namespace

// The mover has no parent and stays hidden at 1x1 until something is selected. Mouse tracking lets
// UpdateZone change the cursor over the handles without a button held.
TRuntimeComponentMover::TRuntimeComponentMover(Component *owner)
    : QWidget(nullptr), Component(this, owner), m_clock(steadyMilliseconds)
{
    setObjectName(QString());
    MarkDecoration(this);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(1, 1);
    hide();
}

TRuntimeComponentMover::~TRuntimeComponentMover()
{
    // Destroying is set before anything else, so Notify stays silent and AddToSelection refuses
    // while the selection is emptied.
    setState(Destroying, true);
    SetDragging(false);
    OnSelectionChanged = nullptr;
    ClearQuiet();
}

void TRuntimeComponentMover::SetParentControl(QWidget *control)
{
    // Like the click catcher, the mover is disabled when its report control is destroyed or set to
    // null.
    if (m_parentControl == control)
        return;
    if (m_parentControl)
        disconnect(m_parentControl, &QObject::destroyed, this, nullptr);
    m_parentControl = control;
    if (control)
        connect(control, &QObject::destroyed, this, [this] { ParentControlGone(); });
    else
        SetEnabled(false);
}

void TRuntimeComponentMover::ParentControlGone()
{
    m_parentControl = nullptr;
    SetEnabled(false);
}

void TRuntimeComponentMover::SetEnabled(bool on)
{
    // Enabling needs a parent control. Disabling always goes through Clear, which notifies only if
    // something was selected or the mover had a parent.
    if (on && !m_parentControl)
        return;
    m_enabled = on;
    if (!on)
        Clear();
}

void TRuntimeComponentMover::SetLocked(bool on)
{
    // Unlocking does not reset the cursor. UpdateZone and MouseUp restore it.
    m_locked = on;
    if (on)
        setCursor(Qt::ForbiddenCursor);
}

void TRuntimeComponentMover::SetClock(Clock clock)
{
    // A null clock brings back the steady default, so m_clock can always be called.
    m_clock = clock ? std::move(clock) : Clock(steadyMilliseconds);
}

// --- selection ----------------------------------------------------------------------------------

int TRuntimeComponentMover::Count() const
{
    // Entries whose element is gone are skipped. A deleted element can still take a slot until
    // ElementGone removes it.
    int n = 0;
    for (const auto &e : m_selection)
        if (e)
            ++n;
    return n;
}

QWidget *TRuntimeComponentMover::Items(int index) const
{
    const QList<QWidget *> all = Selection();
    // Indexes the live elements only, in selection order; an index out of range gives null.
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

QList<QWidget *> TRuntimeComponentMover::Selection() const
{
    QList<QWidget *> result;
    for (const auto &e : m_selection)
        if (e)
            result.append(e);
    return result;
}

bool TRuntimeComponentMover::IsSelected(const QWidget *element) const
{
    if (!element)
        return false;
    for (const auto &e : m_selection)
        if (e == element)
            return true;
    return false;
}

void TRuntimeComponentMover::Place(const QRect &r)
{
    setGeometry(r);
}

void TRuntimeComponentMover::Grow(const QWidget *e)
{
    // Example: a mover at (8,8,25,15) covering an element at (10,10,20,10) gives a right edge of
    // 8+25-3 = 30. Adding an element at (40,10,10,10) moves the right edge to 50, so the mover
    // becomes (8,8,45,15).
    const QRect g = geometry();
    const int left = qMin(g.x(), e->x() - 2);
    const int top = qMin(g.y(), e->y() - 2);
    const int right = qMax(g.x() + g.width() - 3, e->x() + e->width());
    const int bottom = qMax(g.y() + g.height() - 3, e->y() + e->height());
    Place(QRect(left, top, right - left + 3, bottom - top + 3));
}

void TRuntimeComponentMover::AddToSelection(QWidget *element)
{
    // Null, already selected, self, a disabled mover or a mover being destroyed: nothing happens.
    // An element without a parent cannot be selected either.
    if (!element || !m_enabled || IsSelected(element) || element == this || state() & Destroying)
        return;
    QWidget *parent = element->parentWidget();
    if (!parent)
        return;
    // A selection never spans two parents. An element from another parent quietly replaces the old
    // selection, and the caller's Notify reports the change once.
    if (Count() > 0 && parent != parentWidget())
        ClearQuiet();
    if (Count() > 0) {
        Grow(element);
    } else {
        // The first element pulls the mover and its outline onto the element's parent and starts
        // watching that parent's destruction.
        if (parentWidget() != parent) {
            setParent(parent);
            if (m_outlineWidget)
                m_outlineWidget->setParent(parent);
        }
        if (m_watchedParent != parent) {
            if (m_watchedParent)
                disconnect(m_watchedParent, &QObject::destroyed, this, nullptr);
            m_watchedParent = parent;
            connect(parent, &QObject::destroyed, this, [this] { ParentGone(); });
        }
        HideOutline();
        Place(QRect(element->x() - 2, element->y() - 2, element->width() + 5, element->height() + 5));
        show();
    }
    m_selection.append(element);
    // UniqueConnection keeps an element from being connected twice when it is selected again after
    // a group expansion.
    connect(element, &QObject::destroyed, this, &TRuntimeComponentMover::ElementGone, Qt::UniqueConnection);
    setToolTip(Count() == 1 ? element->toolTip() : QString());
    m_zone = TMoverZone::Body;
    raise();
    if (isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    update();

    // Selecting one member of a group selects the group.
    if (m_settings) {
        // Each added sibling runs its own group scan. The IsSelected check at the top ends that
        // recursion once the whole group is in.
        const int group = m_settings->GroupID(element);
        if (group != 0)
            for (QObject *o : parent->children()) {
                auto *sibling = qobject_cast<QWidget *>(o);
                if (sibling && sibling != element && !IsDecoration(sibling) && m_settings->GroupID(sibling) == group)
                    AddToSelection(sibling);
            }
    }
}

void TRuntimeComponentMover::Notify(QWidget *element)
{
    // No notifications while the mover is being destroyed.
    if (OnSelectionChanged && !(state() & Destroying))
        OnSelectionChanged(element);
}

void TRuntimeComponentMover::Select(QWidget *element)
{
    if (!element || IsSelected(element))
        return;
    // One notification names the clicked element, even when group members were added with it.
    AddToSelection(element);
    Notify(element);
}

void TRuntimeComponentMover::Deselect(QWidget *element)
{
    if (!IsSelected(element))
        return;
    // removeAll compares QPointers by the widget they point to.
    m_selection.removeAll(QPointer<QWidget>(element));
    disconnect(element, &QObject::destroyed, this, &TRuntimeComponentMover::ElementGone);
    if (Count() > 0) {
        Fit();
        setToolTip(Count() == 1 ? Items(0)->toolTip() : QString());
    } else {
        Emptied();
    }
    update();
    Notify(element);
}

void TRuntimeComponentMover::ElementGone(QObject *element)
{
    // Only the QObject part is left: compare, never use.
    bool removed = false;
    // The loop runs backwards, so removeAt never shifts an index still to be visited. Null
    // pointers left by earlier deletions are dropped too.
    for (qsizetype i = m_selection.size() - 1; i >= 0; --i)
        if (!m_selection.at(i) || m_selection.at(i).data() == element) {
            m_selection.removeAt(i);
            removed = true;
        }
    if (!removed)
        return;
    if (Count() > 0)
        Fit();
    else
        Emptied();
    Notify(nullptr);
}

void TRuntimeComponentMover::ParentGone()
{
    // The parent emits destroyed before it deletes its children: step out
    // of it so that the selection frame outlives the band it lay on.
    const bool hadSelection = Count() > 0;
    // The elements are disconnected first, so their own destroyed signals, which follow the
    // parent's, do not call ElementGone again.
    for (const auto &e : m_selection)
        if (e)
            disconnect(e, &QObject::destroyed, this, &TRuntimeComponentMover::ElementGone);
    m_selection.clear();
    Emptied();
    if (hadSelection)
        Notify(nullptr);
}

void TRuntimeComponentMover::Emptied()
{
    // Dragging stops and the lock is released. The outline becomes the mover's child before the
    // mover leaves the parent, so it is not deleted with the parent.
    SetDragging(false);
    hide();
    m_locked = false;
    HideOutline();
    if (parentWidget()) {
        // Take the outline along: it lives on the same parent.
        if (m_outlineWidget)
            m_outlineWidget->setParent(this);
        setParent(nullptr);
        hide();
    }
    if (m_watchedParent) {
        disconnect(m_watchedParent, &QObject::destroyed, this, nullptr);
        m_watchedParent = nullptr;
    }
    resize(1, 1);
    unsetCursor();
    setToolTip(QString());
}

void TRuntimeComponentMover::ClearQuiet()
{
    for (const auto &e : m_selection)
        if (e)
            disconnect(e, &QObject::destroyed, this, &TRuntimeComponentMover::ElementGone);
    m_selection.clear();
    Emptied();
}

void TRuntimeComponentMover::Clear()
{
    // Nothing selected and no parent means no change, so nothing is notified.
    if (!parentWidget() && Count() == 0)
        return;
    ClearQuiet();
    Notify(nullptr);
}

void TRuntimeComponentMover::Fit()
{
    const QList<QWidget *> all = Selection();
    if (all.isEmpty())
        return;
    // Example: elements at (10,10,20,10) and (40,30,10,5) give left 10, top 10, right 50 and
    // bottom 35, and the mover is placed at (8,8,45,30).
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const QWidget *e : all) {
        left = qMin(left, e->x());
        top = qMin(top, e->y());
        right = qMax(right, e->x() + e->width());
        bottom = qMax(bottom, e->y() + e->height());
    }
    Place(QRect(left - 2, top - 2, right - left + 5, bottom - top + 5));
    update();
}

void TRuntimeComponentMover::BringSelectionToFront()
{
    // A locked selection keeps its stacking order. The mover is raised last so it stays above the
    // raised or lowered elements.
    if (Count() == 0 || m_locked)
        return;
    for (QWidget *e : Selection())
        e->raise();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void TRuntimeComponentMover::SendSelectionToBack()
{
    if (Count() == 0 || m_locked)
        return;
    for (QWidget *e : Selection())
        e->lower();
    raise();
    setFocus(Qt::OtherFocusReason);
}

bool TRuntimeComponentMover::Blocked(const QString &key) const
{
    // True if any selected element has the flag set. Without settings, nothing is ever blocked.
    if (!m_settings)
        return false;
    for (const QWidget *e : Selection())
        if (m_settings->Flag(e, key))
            return true;
    return false;
}

// The arguments are the mover's new geometry. Each element moves by the same left and top offset
// and changes size by the same amount, but never shrinks below m_minW by m_minH. Example: moving
// the mover from (8,8,25,15) to (18,8,25,15) moves an element at (10,10,20,10) to (20,10,20,10).
void TRuntimeComponentMover::SetBounds(int left, int top, int width, int height)
{
    const QList<QWidget *> all = Selection();
    if (!all.isEmpty() && BeforeResize)
        BeforeResize();
    // BeforeResize may change the selection, so the list is read again after it.
    const QList<QWidget *> selection = Selection(); // BeforeResize may have changed it
    m_locked = false;
    const QRect g = geometry();
    const bool moves = left != g.x() || top != g.y();
    const bool resizes = width != g.width() || height != g.height();
    // A blocked move or resize locks the mover and changes no element.
    if ((moves && Blocked(TElementSettings::BlockMove)) || (resizes && Blocked(TElementSettings::BlockResize))) {
        SetLocked(true);
        return;
    }
    for (QWidget *e : selection) {
        if (!e)
            continue;
        QPointer<QWidget> guard(e);
        const QRect old = e->geometry();
        const QRect wanted(old.x() + left - g.x(), old.y() + top - g.y(), qMax(m_minW, old.width() + width - g.width()),
                           qMax(m_minH, old.height() + height - g.height()));
        // Giving an element a new size turns its AutoSize off, so the element does not size itself
        // back.
        if ((wanted.width() != old.width() || wanted.height() != old.height()) && hasProperty(e, "AutoSize"))
            e->setProperty("AutoSize", false);
        {
            MovingFlag moving(e);
            setElementBounds(e, wanted);
        }
        // Setting the bounds may delete the element; the guard skips it then.
        if (!guard)
            continue;
        // Children that keep to the bottom edge or grow with the band follow it.
        const int d = e->height() - old.height();
        // Example: a band grows from 100 to 120 pixels, so d is 20. A child that keeps to the
        // bottom moves from y 80 to 100, and a stretching child grows from 50 to 70.
        if (d != 0)
            for (QObject *o : e->children()) {
                auto *child = qobject_cast<QWidget *>(o);
                if (!child || child == this || IsDecoration(child))
                    continue;
                const QRect c = child->geometry();
                if (child->property("FixBottomPosition").toBool())
                    setElementBounds(child, QRect(c.x(), qMax(0, c.y() + d), c.width(), c.height()));
                else if (child->property("StretchHeightWithBand").toBool())
                    setElementBounds(child, QRect(c.x(), c.y(), c.width(), qMax(m_minH, c.height() + d)));
            }
    }
    m_locked = false;
    if (Count() > 0) {
        show();
        Fit();
        raise();
    }
    update();
    // OnResize runs only after every element is updated and the mover has been refitted.
    if (Count() > 0 && OnResize)
        OnResize();
}

// --- geometry helpers ---------------------------------------------------------------------------

TMoverZone TRuntimeComponentMover::ZoneAt(const QPoint &p, int w, int h)
{
    // Any point closer than 6 pixels to a handle picks it. Corners are tested before edge
    // midpoints, so on a 10x10 mover the point (5,0) gives TopLeft, not Top.
    const auto near = [](double a, double b) { return std::abs(a - b) < 6; };
    const double x = p.x(), y = p.y();
    if (near(x, 0) && near(y, 0))
        return TMoverZone::TopLeft;
    if (near(x, w) && near(y, h))
        return TMoverZone::BottomRight;
    if (near(x, w) && near(y, 0))
        return TMoverZone::TopRight;
    if (near(x, 0) && near(y, h))
        return TMoverZone::BottomLeft;
    if (near(x, w / 2.0) && near(y, 0))
        return TMoverZone::Top;
    if (near(x, w / 2.0) && near(y, h))
        return TMoverZone::Bottom;
    if (near(y, h / 2.0) && near(x, 0))
        return TMoverZone::Left;
    if (near(y, h / 2.0) && near(x, w))
        return TMoverZone::Right;
    return TMoverZone::Body;
}

Qt::CursorShape TRuntimeComponentMover::ZoneCursor(TMoverZone zone)
{
    switch (zone) {
    case TMoverZone::TopLeft:
    case TMoverZone::BottomRight:
        return Qt::SizeFDiagCursor;
    case TMoverZone::TopRight:
    case TMoverZone::BottomLeft:
        return Qt::SizeBDiagCursor;
    case TMoverZone::Top:
    case TMoverZone::Bottom:
        return Qt::SizeVerCursor;
    case TMoverZone::Left:
    case TMoverZone::Right:
        return Qt::SizeHorCursor;
    case TMoverZone::Body:
        break;
    }
    return Qt::ArrowCursor;
}

// Works out the mover's new rectangle from the drag offset. Edges that move are snapped so that
// the element's edge, 2 pixels inside the mover, lies on the grid. Alt mirrors the change about
// the centre, without snapping. The result is never smaller than the minimum width and height.
QRect TRuntimeComponentMover::DragRectangle(const QRect &mover, TMoverZone zone, const QPoint &delta,
                                            Qt::KeyboardModifiers shift, const TMoverDragSettings &s)
{
    const bool shiftHeld = shift & Qt::ShiftModifier;
    const bool alt = shift & Qt::AltModifier;
    // Shift drags without the grid; a grid below 1 would divide by zero.
    const int gx = shiftHeld ? 1 : ClampStep(s.gridX);
    const int gy = shiftHeld ? 1 : ClampStep(s.gridY);
    const int L = mover.x(), T = mover.y(), W = mover.width(), H = mover.height();
    const int dx = delta.x(), dy = delta.y();
    // Example: with a grid of 8, L = 8 and dx = 13, snap(19, 8) = 16, so L1 = 18 and the element's
    // left edge lies at 16.
    const int L1 = snap(L + dx - 2, gx) + 2;
    const int T1 = snap(T + dy - 2, gy) + 2;
    int l = L, t = T, w = W, h = H;
    switch (zone) {
    case TMoverZone::Body:
        l = L1;
        t = T1;
        break;
    case TMoverZone::TopLeft:
        l = L1;
        t = T1;
        w = alt ? W - 2 * (L1 - L) : W - (L1 - L);
        h = alt ? H - 2 * (T1 - T) : H - (T1 - T);
        break;
    case TMoverZone::TopRight:
        t = T1;
        h = H + T - T1;
        if (alt) {
            l = L - dx;
            w = W + 2 * dx;
        } else {
            // Example: W = 25, which covers a 20-pixel element, with dx = 10 and a grid of 8:
            // snap(38, 8) - 3 = 29. The element becomes 24 pixels wide, a multiple of 8.
            w = snap(W + dx + 3, gx) - 3;
        }
        break;
    case TMoverZone::BottomLeft:
        l = L1;
        w = W + L - L1;
        if (alt) {
            t = T - dy;
            h = H + 2 * dy;
        } else {
            h = snap(H + dy + 3, gy) - 3;
        }
        break;
    case TMoverZone::BottomRight: {
        // Keeping the aspect ratio needs a first element with a size.
        const bool ratio = shiftHeld && s.firstElement.width() > 0 && s.firstElement.height() > 0;
        // Example: a first element of 40x20 gives r = 2. With dx = 10 and dy = 2, incW = max(10,
        // 4) = 10 and incH = max(2, 5) = 5, so the size grows by 10 by 5 and keeps 2:1.
        if (ratio) {
            const double r = double(s.firstElement.width()) / s.firstElement.height();
            const int incW = qMax(dx, int(std::nearbyint(dy * r)));
            const int incH = qMax(dy, int(std::nearbyint(dx / r)));
            if (alt) {
                l = L - incW;
                t = T - incH;
                w = W + 2 * incW;
                h = H + 2 * incH;
            } else {
                w = W + incW;
                h = H + incH;
            }
        } else if (alt) {
            l = L - dx;
            t = T - dy;
            w = W + 2 * dx;
            h = H + 2 * dy;
        } else {
            w = snap(W + dx + 3, gx) - 3;
            h = snap(H + dy + 3, gy) - 3;
        }
        break;
    }
    case TMoverZone::Top:
        if (alt) {
            t = T + dy;
            h = H - 2 * dy;
        } else {
            t = T1;
            h = H + T - T1;
        }
        break;
    case TMoverZone::Left:
        if (alt) {
            l = L + dx;
            w = W - 2 * dx;
        } else {
            l = L1;
            w = W + L - L1;
        }
        break;
    case TMoverZone::Bottom:
        if (alt) {
            t = T - dy;
            h = H + 2 * dy;
        } else {
            h = snap(H + dy + 3, gy) - 3;
        }
        break;
    case TMoverZone::Right:
        if (alt) {
            l = L - dx;
            w = W + 2 * dx;
        } else {
            w = snap(W + dx + 3, gx) - 3;
        }
        break;
    }
    return QRect(l, t, qMax(s.minWidth, w), qMax(s.minHeight, h));
}

void TRuntimeComponentMover::SetElementBounds(QWidget *element, const QRect &r)
{
    // Elements and bands keep their sizes in report units beside the pixels.
    if (auto *printable = qobject_cast<TKRPrintable *>(element))
        printable->SetBounds(r.x(), r.y(), r.width(), r.height());
    else if (auto *panel = qobject_cast<TKRBasePanel *>(element))
        panel->SetBounds(r.x(), r.y(), r.width(), r.height());
    else
        element->setGeometry(r);
}

void TRuntimeComponentMover::MarkDecoration(QWidget *widget)
{
    widget->setProperty(DecorationMark, true);
}

bool TRuntimeComponentMover::IsDecoration(const QObject *object)
{
    return object && object->property(DecorationMark).toBool();
}

bool TRuntimeComponentMover::IsCandidate(const QWidget *container, const QWidget *child, const QWidget *skip)
{
    // A child is rejected if it is null, skip, a decoration, not visible within container, a
    // window, a rich text control, or has a different component owner than container.
    if (!child || child == skip || IsDecoration(child) || !child->isVisibleTo(container) || child->isWindow())
        return false;
    if (child->inherits("korvel::TKRRichEdit") || child->inherits("QTextEdit"))
        return false;
    const Component *own = Component::from(container);
    const Component *other = Component::from(child);
    const Component *ownOwner = own ? own->owner() : nullptr;
    const Component *otherOwner = other ? other->owner() : nullptr;
    return ownOwner == otherOwner;
}

QWidget *TRuntimeComponentMover::ControlAt(QWidget *container, const QPoint &point, const QWidget *skip)
{
    if (!container)
        return nullptr;
    const QObjectList &children = container->children();
    // Children are walked from the last to the first. QWidget::raise moves a widget to the end of
    // its parent's children, so the topmost element wins.
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        auto *child = qobject_cast<QWidget *>(children.at(i));
        if (!IsCandidate(container, child, skip))
            continue;
        // The hit area reaches 2 pixels beyond each child, as the handles do. The search then goes
        // down to the deepest candidate under the point.
        if (!child->geometry().adjusted(-2, -2, 2, 2).contains(point))
            continue;
        if (QWidget *deeper = ControlAt(child, point - child->pos(), skip))
            return deeper;
        return child;
    }
    return nullptr;
}

TMoverDragSettings TRuntimeComponentMover::DragSettings() const
{
    TMoverDragSettings s;
    s.gridX = m_gridX;
    s.gridY = m_gridY;
    s.minWidth = m_minW;
    s.minHeight = m_minH;
    // The first selected element's size drives the aspect ratio in DragRectangle; with no element
    // the size stays empty and no ratio is kept.
    if (QWidget *first = Items(0))
        s.firstElement = first->size();
    return s;
}

QRect TRuntimeComponentMover::DragRect(const QPoint &point, Qt::KeyboardModifiers shift) const
{
    return DragRectangle(geometry(), m_dragZone, point - m_dragStart, shift, DragSettings());
}

QPoint TRuntimeComponentMover::ClampToParent(const QPoint &p) const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return p;
    // p is in the mover's coordinates. The bounds are the parent's rectangle expressed in those
    // coordinates, so a drag never leaves the band.
    return QPoint(qBound(-x(), p.x(), parent->width() - x()), qBound(-y(), p.y(), parent->height() - y()));
}

void TRuntimeComponentMover::ShowOutline(const QRect &r)
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // r has the mover's shape. Shrinking it by 2 and 3 pixels gives the shape of the elements
    // themselves.
    m_outline = r.adjusted(2, 2, -3, -3);
    if (!m_outlineWidget)
        m_outlineWidget = new TDottedFrame(parent);
    else if (m_outlineWidget->parentWidget() != parent)
        m_outlineWidget->setParent(parent);
    m_outlineWidget->setGeometry(m_outline);
    m_outlineWidget->show();
    m_outlineWidget->raise();
}

void TRuntimeComponentMover::HideOutline()
{
    m_outline = QRect();
    if (m_outlineWidget)
        m_outlineWidget->hide();
}

void TRuntimeComponentMover::SetDragging(bool on)
{
    m_dragging = on;
    // While dragging, moves and the release may be delivered to the control
    // that got the press (the click catcher passes presses on to us).
    if (on && !m_filtering && qApp) {
        qApp->installEventFilter(this);
        m_filtering = true;
    } else if (!on && m_filtering) {
        if (qApp)
            qApp->removeEventFilter(this);
        m_filtering = false;
    }
}

// Counts clicks in software. Two calls within the platform's double-click interval, with the same
// element first in the selection, return true. State is then reset, so a third click starts a new
// pair.
bool TRuntimeComponentMover::SecondClick()
{
    const qint64 now = m_clock();
    QWidget *first = Items(0);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (m_haveLastClick && now - m_lastClickTime < interval && first && m_lastClickElement == first) {
        m_haveLastClick = false;
        m_lastClickElement = nullptr;
        return true;
    }
    m_haveLastClick = true;
    m_lastClickTime = now;
    m_lastClickElement = first;
    return false;
}

void TRuntimeComponentMover::UpdateZone(const QPoint &point)
{
    // Handles apply to a single element. Several elements can only be moved.
    m_zone = Count() == 1 ? ZoneAt(point, width(), height()) : TMoverZone::Body;
    setCursor(m_locked ? Qt::ForbiddenCursor : ZoneCursor(m_zone));
}

void TRuntimeComponentMover::SelectOnly(QWidget *element)
{
    // The selection is cleared quietly, so Select gives the only notification.
    ClearQuiet();
    Select(element);
}

// --- mouse --------------------------------------------------------------------------------------

void TRuntimeComponentMover::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &point,
                                       bool doubleClick)
{
    if (focusPolicy() != Qt::NoFocus && isVisible())
        setFocus(Qt::MouseFocusReason);
    QWidget *parent = parentWidget();
    // In forwarding mode the press only goes to OnMouseDown, with the control under the point or
    // the report control; the selection stays as it is.
    if (m_forward) {
        unsetCursor();
        QWidget *control = parent ? ControlAt(parent, mapToParent(point), this) : nullptr;
        if (!control)
            control = m_parentControl;
        if (control && OnMouseDown)
            OnMouseDown(control, button, shift, control->mapFromGlobal(mapToGlobal(point)));
        return;
    }
    // A press on a handle skips the selection cases below and starts a resize.
    const bool onHandle = isResizeCursor(cursor().shape()) && m_zone != TMoverZone::Body;
    if (!onHandle && (button == Qt::LeftButton || button == Qt::RightButton) && parent) {
        const bool shiftHeld = shift & Qt::ShiftModifier;
        const QPoint global = mapToGlobal(point);
        QWidget *control = ControlAt(parent, mapToParent(point), this);
        // Evaluated only when reached, because SecondClick records each call. Calling it early
        // would count presses that never reach the double-click cases.
        const auto wantsDouble = [&] {
            return button == Qt::LeftButton && OnControlDoubleClicked && !shiftHeld && (doubleClick || SecondClick());
        };
        // The cases are checked in order: an unselected control is selected, and added to the
        // selection with Shift; Shift on a selected control removes it; a right click opens its
        // menu; a double click opens it; empty band space selects the band.
        if (control && !IsSelected(control)) {
            if (!shiftHeld)
                ClearQuiet();
            Select(control);
            control->update();
            if (button == Qt::RightButton && OnControlRightClicked)
                OnControlRightClicked(control, button, shift, control->mapFromGlobal(global));
            else if (wantsDouble())
                OnControlDoubleClicked(control);
            return;
        }
        if (control && shiftHeld) {
            Deselect(control);
            parent->update();
            if (button == Qt::RightButton && OnControlRightClicked)
                OnControlRightClicked(nullptr, button, shift, QPoint());
            return;
        }
        if (control && button == Qt::RightButton) {
            if (OnControlRightClicked)
                OnControlRightClicked(control, button, shift, control->mapFromGlobal(global));
            return;
        }
        if (control && wantsDouble()) {
            OnControlDoubleClicked(control);
            return;
        }
        // The report control itself is never selected, and a band needs a parent.
        if (!control && parent != m_parentControl && parent->parentWidget()) {
            // Empty band space: the band itself becomes the selection.
            SelectOnly(parent);
            if (button == Qt::RightButton && OnControlRightClicked)
                OnControlRightClicked(parent, button, shift, parent->mapFromGlobal(global));
            else if (button == Qt::LeftButton && doubleClick && !shiftHeld && OnControlDoubleClicked)
                OnControlDoubleClicked(parent);
            // The frame now lies elsewhere: the press point means nothing to it.
            return;
        }
    }
    // The down time lets MouseUp tell a click from a drag.
    if (button == Qt::LeftButton) {
        m_dragStart = point;
        m_dragZone = Count() == 1 ? m_zone : TMoverZone::Body;
        SetDragging(true);
        m_downTime = m_clock();
    }
}

void TRuntimeComponentMover::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, const QPoint &point)
{
    // A drag can also begin on a move with the left button held, for example after a press that
    // went to another widget.
    if ((buttons & Qt::LeftButton) && !m_dragging && !m_locked && !m_forward && Count() > 0) {
        m_dragStart = point;
        m_dragZone = Count() == 1 ? m_zone : TMoverZone::Body;
        SetDragging(true);
    } else if (!m_forward && !m_dragging) {
        UpdateZone(point);
    }
    if (m_dragging) {
        const QPoint p = ClampToParent(point);
        if (m_dragZone == TMoverZone::Body)
            setCursor(m_dragCursor);
        ShowOutline(DragRect(p, shift));
    } else {
        // While the button is up, the drag zone follows the zone under the pointer.
        m_dragZone = m_zone;
    }
}

void TRuntimeComponentMover::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &point)
{
    QWidget *parent = parentWidget();
    // Outside a left-button drag, the control under the point gets a synthetic release, with
    // negative local coordinates raised to 0.
    if (!m_dragging || button != Qt::LeftButton) {
        // The control beneath gets its button-up, as it would without us.
        if (parent) {
            QWidget *target = ControlAt(parent, mapToParent(point), this);
            if (!target)
                target = parent;
            QPoint local = target->mapFromGlobal(mapToGlobal(point));
            local = QPoint(qMax(0, local.x()), qMax(0, local.y()));
            QMouseEvent up(QEvent::MouseButtonRelease, local, target->mapToGlobal(local), button, Qt::NoButton, shift);
            QCoreApplication::sendEvent(target, &up);
        }
        return;
    }
    const QPoint p = ClampToParent(point);
    if (p != m_dragStart) {
        // Moving the pointer back to the start applies nothing. Fit always follows, so after a
        // short press the frame settles back over the elements.
        const QRect r = DragRect(p, shift);
        HideOutline();
        // A short press is a click, not a drag.
        if (m_clock() - m_downTime >= m_dragMinTime)
            SetBounds(r.x(), r.y(), r.width(), r.height());
        Fit();
    }
    HideOutline();
    update();
    if (isVisible())
        setFocus(Qt::MouseFocusReason);
    // Stopping the drag also removes the application filter.
    SetDragging(false);
    if (m_locked)
        setCursor(Qt::ForbiddenCursor);
    else
        unsetCursor();
}

void TRuntimeComponentMover::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps these events from going on to the band beneath.
    event->accept();
    MouseDown(event->button(), event->modifiers(), event->position().toPoint(), false);
}

void TRuntimeComponentMover::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The platform hands the second press of a double click over as this
    // event alone.
    event->accept();
    MouseDown(event->button(), event->modifiers(), event->position().toPoint(), true);
}

void TRuntimeComponentMover::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    MouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
}

void TRuntimeComponentMover::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    MouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

bool TRuntimeComponentMover::eventFilter(QObject *watched, QEvent *event)
{
    // Only during a drag, and only for moves and releases delivered to other widgets. The mover's
    // own events reach it through its handlers.
    if (!m_dragging || watched == this || !watched->isWidgetType())
        return false;
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Global positions are mapped into the mover's coordinates. The event is swallowed so the
    // other widget does not react to it.
    const QPoint point = mapFromGlobal(mouse->globalPosition().toPoint());
    if (event->type() == QEvent::MouseMove)
        MouseMove(mouse->buttons(), mouse->modifiers(), point);
    else
        MouseUp(mouse->button(), mouse->modifiers(), point);
    return true;
}

// --- keyboard -----------------------------------------------------------------------------------

bool TRuntimeComponentMover::focusNextPrevChild(bool)
{
    // Tab and Shift+Tab walk the elements, not the window's controls.
    return false;
}

// Walks every candidate under the report control, depth first, and sorts them by screen position.
// From the first selected element it steps with wrap-around, so with three elements, going back
// from index 0 gives (0 - 1 + 3) % 3 = 2. With no selection it starts at the first or last
// element.
void TRuntimeComponentMover::TabTo(bool forward)
{
    if (!m_parentControl)
        return;
    QList<QWidget *> all;
    const auto gather = [&](auto &&self, QWidget *container) -> void {
        for (QObject *o : container->children()) {
            auto *child = qobject_cast<QWidget *>(o);
            if (!child || child == this || !IsCandidate(container, child, this))
                continue;
            all.append(child);
            self(self, child);
        }
    };
    gather(gather, m_parentControl);
    if (all.isEmpty())
        return;
    std::stable_sort(all.begin(), all.end(), [](const QWidget *a, const QWidget *b) {
        const QPoint pa = a->mapToGlobal(QPoint(0, 0));
        const QPoint pb = b->mapToGlobal(QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    const qsizetype at = all.indexOf(Items(0));
    QWidget *next = nullptr;
    if (at < 0)
        next = forward ? all.first() : all.last();
    else if (forward)
        next = all.at((at + 1) % all.size());
    else
        next = all.at((at - 1 + all.size()) % all.size());
    SelectOnly(next);
}

void TRuntimeComponentMover::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Only Shift, Ctrl and Alt are passed on, so other modifiers do not change the meaning of a
    // key.
    const Qt::KeyboardModifiers shift = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    bool handled = false;
    // OnKeyDown gets the first chance; a key it handles goes no further.
    if (OnKeyDown)
        OnKeyDown(key, shift, handled);
    if (handled) {
        event->accept();
        return;
    }
    switch (key) {
    case Qt::Key_Tab:
        TabTo(!(shift & Qt::ShiftModifier));
        break;
    case Qt::Key_Backtab:
        TabTo(false);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Count() == 1 && !m_dragging && OnControlDoubleClicked)
            OnControlDoubleClicked(Items(0));
        break;
    case Qt::Key_Escape:
        if (QWidget *first = Items(0)) {
            QWidget *parent = first->parentWidget();
            // Escape climbs from an element to its band. When the first element already lies on
            // the report control, or has no parent, the selection is cleared instead.
            if (parent == m_parentControl || !parent)
                Clear();
            else
                SelectOnly(parent);
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (Count() == 0)
            break;
        const int sx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        const int sy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
        const QRect g = geometry();
        const bool shiftHeld = shift & Qt::ShiftModifier;
        const bool ctrl = shift & Qt::ControlModifier;
        update();
        // Shift+Ctrl moves by one grid step, Shift resizes by the key step, and a plain arrow
        // moves by the key step. Everything goes through SetBounds, so blocks and minimum sizes
        // still apply.
        if (shiftHeld && ctrl)
            SetBounds(g.x() + sx * m_gridX, g.y() + sy * m_gridY, g.width(), g.height());
        else if (shiftHeld)
            SetBounds(g.x(), g.y(), g.width() + sx * m_keyX, g.height() + sy * m_keyY);
        else
            SetBounds(g.x() + sx * m_keyX, g.y() + sy * m_keyY, g.width(), g.height());
        break;
    }
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// --- painting -----------------------------------------------------------------------------------

void TRuntimeComponentMover::paintEvent(QPaintEvent *)
{
    // A single element gets eight 5x5 handles in m_color. Several elements get four corner handles
    // each, in m_secondaryColor.
    const QList<QWidget *> all = Selection();
    if (all.isEmpty())
        return;
    QPainter painter(this);
    const QColor colour = all.size() == 1 ? m_color : m_secondaryColor;
    // Squares given as left, top, right, bottom with the right and bottom
    // edges outside, as the handle positions are worked out.
    const auto square = [&](int l, int t, int r, int b) { painter.fillRect(QRect(l, t, r - l, b - t), colour); };
    for (const QWidget *e : all) {
        // Both positions are in the parent's coordinates. Example: an element at x 10 under a
        // mover at x 8 gives at = 2, and its left handle starts at 0.
        const QPoint at = e->pos() - pos();
        const int left = at.x() - 2, top = at.y() - 2;
        const int right = at.x() + e->width() + 2, bottom = at.y() + e->height() + 2;
        square(left, top, left + 5, top + 5);
        square(right - 5, top, right, top + 5);
        square(left, bottom - 5, left + 5, bottom);
        square(right - 5, bottom - 5, right, bottom);
        if (all.size() == 1) {
            const int mx = left + (right - left) / 2;
            const int my = top + (bottom - top) / 2;
            square(mx - 2, top, mx + 3, top + 5);
            square(mx - 2, bottom - 5, mx + 3, bottom);
            square(left, my - 2, left + 5, my + 3);
            square(right - 5, my - 2, right, my + 3);
        }
    }
}

} // namespace korvel
