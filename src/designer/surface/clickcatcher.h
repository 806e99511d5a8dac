#pragma once

#include "platform/component.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace korvel {

// Sees the mouse presses inside the report before any control does: an
// application event filter that hands single clicks on bands and elements
// to the engine and draws the Ctrl+drag rubber band for selecting several.
// Catchers enabled one after the other all see the events, the newest
// first; each one disabled leaves the others as they were.
class TMouseClickCatcher : public QObject, public Component
{
    Q_OBJECT

public:
    // button: 0 left (and double clicks), 1 right; x, y in control's coordinates.
    using ClickEvent = std::function<void(QWidget *control, int button, bool &consumed, int x, int y,
                                          Qt::KeyboardModifiers shift, bool doubleClick)>;
    using MultiSelectEvent = std::function<void(const QList<QWidget *> &controls)>;

    explicit TMouseClickCatcher(Component *owner = nullptr, QObject *parent = nullptr);
    ~TMouseClickCatcher() override;

    bool Enabled() const { return m_enabled; }
    // Enabling is refused without ParentControl.
    void SetEnabled(bool on);
    QWidget *ParentControl() const { return m_parentControl; }
    void SetParentControl(QWidget *control);
    // Clicks outside this control's client area are left alone.
    QWidget *BoundsRectControl() const { return m_boundsRectControl; }
    void SetBoundsRectControl(QWidget *control) { m_boundsRectControl = control; }
    bool ForwardMouseEvents() const { return m_forward; }
    void SetForwardMouseEvents(bool on) { m_forward = on; }
    // The selection frame: skipped by the hit test while forwarding.
    void SetMover(QWidget *mover) { m_mover = mover; }

    ClickEvent OnClick;
    MultiSelectEvent OnMultiSelect;

    bool RubberBandActive() const { return m_rubberStart.x() != NoRubberBand; }
    // The rubber band in ParentControl's coordinates (empty when none).
    QRect RubberBandRect() const;
    QWidget *RubberBandWidget() const { return m_rubberWidget; }

    // The catchers enabled now, the newest first.
    static QList<TMouseClickCatcher *> EnabledCatchers();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int NoRubberBand = -10000;

    bool Press(QWidget *receiver, QMouseEvent *event);
    bool InsideBounds(const QPoint &global) const;
    QPoint ClampToParent(const QPoint &global) const;
    void ShowRubberBand();
    void EndRubberBand();
    QList<QWidget *> Collect() const;
    void CollectIn(QWidget *container, const QRect &band, QList<QWidget *> &found) const;
    bool Counts(const QWidget *control) const;

    struct PressKey
    {
        int type = 0;
        int button = 0;
        quint64 timestamp = 0;
        QPoint global;
        bool operator==(const PressKey &) const = default;
    };
    PressKey m_lastPress;
    bool m_enabled = false;
    bool m_forward = false;
    QPointer<QWidget> m_parentControl;
    QPointer<QWidget> m_boundsRectControl;
    QPointer<QWidget> m_mover;
    QPointer<QWidget> m_rubberWidget;
    QPoint m_rubberStart{NoRubberBand, 0};
    QPoint m_rubberEnd;
};

} // namespace korvel
