#pragma once

#include "designer/engine/elementsettings.h"
#include "platform/component.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace korvel {

// The handle zones of a single selected element, in the order the pointer
// is tested against them.
enum class TMoverZone { Body = 0, TopLeft, TopRight, BottomLeft, BottomRight, Top, Left, Bottom, Right };

// What a drag rectangle depends on besides the mover and the pointer.
struct TMoverDragSettings
{
    int gridX = 5;
    int gridY = 5;
    int minWidth = 10;
    int minHeight = 10;
    // The first selected element's size: the aspect ratio of a Shift
    // resize at the bottom-right corner.
    QSize firstElement;
};

// The selection frame of the design surface: a transparent child of the
// selected elements' parent lying over them (2 pixels outside on the left
// and top, 3 on the right and bottom), holding the selection, painting its
// handles and turning drags and arrow keys into moves and resizes.
// It knows nothing of reports: bands and elements are simply children of
// the parent control.
class TRuntimeComponentMover : public QWidget, public Component
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;
    using ControlEvent = std::function<void(QWidget *control)>;
    using MouseEvent = std::function<void(QWidget *control, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                          const QPoint &point)>;

    // Largest grid and keyboard step accepted; smaller than 1 is 1.
    static constexpr int MaxStep = 32000;
    static constexpr int DefaultDragMinTime = 150;

    explicit TRuntimeComponentMover(Component *owner = nullptr);
    ~TRuntimeComponentMover() override;

    // --- settings
    QWidget *ParentControl() const { return m_parentControl; }
    // None disables the mover.
    void SetParentControl(QWidget *control);
    bool Enabled() const { return m_enabled; }
    // Disabling clears the selection; enabling is refused without ParentControl.
    void SetEnabled(bool on);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &c) { m_color = c; update(); }
    QColor SecondaryColor() const { return m_secondaryColor; }
    void SetSecondaryColor(const QColor &c) { m_secondaryColor = c; update(); }
    bool Locked() const { return m_locked; }
    void SetLocked(bool on);
    bool ForwardMouseEvents() const { return m_forward; }
    void SetForwardMouseEvents(bool on) { m_forward = on; }
    int GridSizeX() const { return m_gridX; }
    void SetGridSizeX(int v) { m_gridX = ClampStep(v); }
    int GridSizeY() const { return m_gridY; }
    void SetGridSizeY(int v) { m_gridY = ClampStep(v); }
    int KeyboardMoveX() const { return m_keyX; }
    void SetKeyboardMoveX(int v) { m_keyX = ClampStep(v); }
    int KeyboardMoveY() const { return m_keyY; }
    void SetKeyboardMoveY(int v) { m_keyY = ClampStep(v); }
    int MinElementWidth() const { return m_minW; }
    void SetMinElementWidth(int v) { m_minW = ClampStep(v); }
    int MinElementHeight() const { return m_minH; }
    void SetMinElementHeight(int v) { m_minH = ClampStep(v); }
    Qt::CursorShape DragCursor() const { return m_dragCursor; }
    void SetDragCursor(Qt::CursorShape shape) { m_dragCursor = shape; }
    int DragMinTime() const { return m_dragMinTime; }
    void SetDragMinTime(int ms) { m_dragMinTime = qMax(0, ms); }
    // Milliseconds of a steady clock; tests put a clock of their own here.
    void SetClock(Clock clock);
    // Where the Block switches and group numbers come from (the engine's).
    void SetElementSettings(TElementSettings *settings) { m_settings = settings; }
    TElementSettings *ElementSettings() const { return m_settings; }

    // --- events
    std::function<void(QWidget *element)> OnSelectionChanged;
    ControlEvent OnControlDoubleClicked;
    MouseEvent OnControlRightClicked;
    std::function<void()> BeforeResize;
    std::function<void()> OnResize;
    // While forwarding: a mouse-down on the control under the pointer.
    MouseEvent OnMouseDown;
    // Every key first; setting handled stops the mover's own handling.
    std::function<void(int key, Qt::KeyboardModifiers shift, bool &handled)> OnKeyDown;

    // --- selection
    int Count() const;
    QWidget *Items(int index) const;
    QList<QWidget *> Selection() const;
    bool IsSelected(const QWidget *element) const;
    void AddToSelection(QWidget *element);
    void Select(QWidget *element);
    void Deselect(QWidget *element);
    void ClearQuiet();
    void Clear();
    void Fit();
    void BringSelectionToFront();
    void SendSelectionToBack();
    // Moves and resizes the selection by the change from the mover's own
    // bounds to these.
    void SetBounds(int left, int top, int width, int height);

    // --- mouse, as the click catcher and the engine hand it on
    // point in mover coordinates; doubleClick: the event was a double click.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &point, bool doubleClick = false);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, const QPoint &point);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &point);

    // --- state
    bool Dragging() const { return m_dragging; }
    TMoverZone Zone() const { return m_zone; }
    // The dotted outline of the rectangle a drag would give, in the parent's
    // coordinates; empty when none is shown.
    QRect OutlineRect() const { return m_outline; }
    QWidget *OutlineWidget() const { return m_outlineWidget; }

    // The zone of a point of a w x h client rectangle (one element selected).
    static TMoverZone ZoneAt(const QPoint &point, int w, int h);
    static Qt::CursorShape ZoneCursor(TMoverZone zone);
    // The mover rectangle a drag from start by delta gives, mover = (L, T, W, H).
    static QRect DragRectangle(const QRect &mover, TMoverZone zone, const QPoint &delta, Qt::KeyboardModifiers shift,
                               const TMoverDragSettings &settings);
    // The control under point (container coordinates): topmost first, 2
    // pixels of margin, searching containers; skips the mover, decorations,
    // rich-edit controls and controls of another owner.
    static QWidget *ControlAt(QWidget *container, const QPoint &point, const QWidget *skip = nullptr);
    // Candidates for selection inside a container (by the rules above).
    static bool IsCandidate(const QWidget *container, const QWidget *child, const QWidget *skip = nullptr);
    // Marks a widget as a design-surface decoration (never selected, never written).
    static void MarkDecoration(QWidget *widget);
    static bool IsDecoration(const QObject *object);
    static int ClampStep(int v) { return qBound(1, v, MaxStep); }
    // Moves and sizes an element or band so that its size in report units
    // follows the pixels.
    static void SetElementBounds(QWidget *element, const QRect &r);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Place(const QRect &r);
    void Grow(const QWidget *element);
    void Emptied();
    void ElementGone(QObject *element);
    void ParentGone();
    void ParentControlGone();
    bool SecondClick();
    QPoint ClampToParent(const QPoint &point) const;
    QRect DragRect(const QPoint &point, Qt::KeyboardModifiers shift) const;
    void ShowOutline(const QRect &moverRect);
    void HideOutline();
    void SetDragging(bool on);
    void UpdateZone(const QPoint &point);
    void SelectOnly(QWidget *element);
    void TabTo(bool forward);
    void Notify(QWidget *element);
    TMoverDragSettings DragSettings() const;
    bool Blocked(const QString &key) const;

    QList<QPointer<QWidget>> m_selection;
    QPointer<QWidget> m_parentControl;
    QPointer<QWidget> m_watchedParent;
    QPointer<TElementSettings> m_settings;
    QPointer<QWidget> m_outlineWidget;
    bool m_enabled = true;
    QColor m_color = Qt::black;
    QColor m_secondaryColor = QColor(0x80, 0x80, 0x80);
    bool m_locked = false;
    bool m_forward = false;
    int m_gridX = 5;
    int m_gridY = 5;
    int m_keyX = 5;
    int m_keyY = 5;
    int m_minW = 10;
    int m_minH = 10;
    Qt::CursorShape m_dragCursor = Qt::DragMoveCursor;
    int m_dragMinTime = DefaultDragMinTime;
    Clock m_clock;

    bool m_dragging = false;
    QPoint m_dragStart;
    TMoverZone m_zone = TMoverZone::Body;
    TMoverZone m_dragZone = TMoverZone::Body;
    QRect m_outline;
    qint64 m_downTime = 0;
    qint64 m_lastClickTime = 0;
    QPointer<QWidget> m_lastClickElement;
    bool m_haveLastClick = false;
    bool m_filtering = false;
};

} // namespace korvel
