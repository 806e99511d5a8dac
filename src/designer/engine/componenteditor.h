#pragma once

#include "designer/surface/clickcatcher.h"
#include "designer/surface/componentmover.h"
#include "report/report.h"
#include "storage/reportwriter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace korvel {

// The designer engine's lower half: it edits the children of the report
// placed on a window (selection, alignment, stacking order, fonts,
// grouping) through the selection frame and the click catcher it owns.
// The report designer on top of it inserts, deletes, copies and undoes.
class TRuntimeComponentEditor : public TKRReportWriter
{
    Q_OBJECT
    // Setting the report through the property re-attaches too.
    Q_PROPERTY(QObject *ParentControl READ ParentControlObject WRITE SetParentControlObject)
    Q_PROPERTY(bool UndoEnabled READ UndoEnabled WRITE SetUndoEnabled)
    Q_PROPERTY(int UndoLevels READ UndoLevels WRITE SetUndoLevels)
    Q_PROPERTY(int GridSizeX READ GridSizeX WRITE SetGridSizeX)
    Q_PROPERTY(int GridSizeY READ GridSizeY WRITE SetGridSizeY)
    Q_PROPERTY(int KeyboardMoveX READ KeyboardMoveX WRITE SetKeyboardMoveX)
    Q_PROPERTY(int KeyboardMoveY READ KeyboardMoveY WRITE SetKeyboardMoveY)
    Q_PROPERTY(int MinElementWidth READ MinElementWidth WRITE SetMinElementWidth)
    Q_PROPERTY(int MinElementHeight READ MinElementHeight WRITE SetMinElementHeight)

public:
    using MouseEvent = std::function<void(QWidget *control, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                          int x, int y)>;

    explicit TRuntimeComponentEditor(Component *owner = nullptr, QObject *parent = nullptr);
    ~TRuntimeComponentEditor() override;

    // --- settings
    bool UndoEnabled() const { return m_undoEnabled; }
    void SetUndoEnabled(bool on) { m_undoEnabled = on; }
    int UndoLevels() const { return m_undoLevels; }
    void SetUndoLevels(int levels) { m_undoLevels = qMax(1, levels); }
    QWidget *BoundsRectControl() const { return m_boundsRectControl; }
    void SetBoundsRectControl(QWidget *control);
    int GridSizeX() const;
    void SetGridSizeX(int v);
    int GridSizeY() const;
    void SetGridSizeY(int v);
    int KeyboardMoveX() const;
    void SetKeyboardMoveX(int v);
    int KeyboardMoveY() const;
    void SetKeyboardMoveY(int v);
    int MinElementWidth() const;
    void SetMinElementWidth(int v);
    int MinElementHeight() const;
    void SetMinElementHeight(int v);
    Qt::CursorShape Cursor() const { return m_cursor; }
    void SetCursor(Qt::CursorShape shape);
    // True while an insert mode is active: clicks insert instead of select.
    bool ForwardMouseEvents() const { return m_forward; }
    void SetForwardMouseEvents(bool on);

    // The report being edited. Changing it re-attaches the selection frame
    // and the click catcher; none detaches both.
    void SetParentControl(TCustomKorvelRep *report);
    void SetParentControlObject(QObject *report);

    bool Modified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }
    bool EditingEnabled() const { return m_editingEnabled; }
    int GroupCounter() const { return m_groupCounter; }
    // After loading: the counter continues above the highest group in use,
    // so that a new group never joins an old one.
    void RecountGroups();

    TRuntimeComponentMover *Mover() const { return m_mover; }
    TMouseClickCatcher *Catcher() const { return m_catcher; }
    TElementSettings *ElementSettings() const { return m_settings; }

    // --- events
    std::function<void(QWidget *element)> OnSelectionChanged;
    std::function<void()> BeforeResize;
    std::function<void()> OnResize;
    MouseEvent OnControlLeftClicked;
    MouseEvent OnControlRightClicked;
    std::function<void(QWidget *element)> OnControlDoubleClicked;
    std::function<void(int key, Qt::KeyboardModifiers shift, bool &handled)> OnKeyDown;

    // --- selection
    int SelectionCount() const;
    QWidget *Selected(int index) const;
    QList<QWidget *> SelectionList() const;
    void ClearSelection();
    void SelectElement(QWidget *element);
    void SetSelection(bool clearFirst, QWidget *element);
    void SetEditingEnabled(bool on);
    // With recordUndo and UndoEnabled a snapshot is taken first.
    void MarkModified(bool recordUndo);
    void Refresh();

    // --- commands on the selection
    void AlignLeft();
    void AlignRight();
    void AlignTop();
    void AlignBottom();
    void CenterHorizontal();
    void CenterVertical();
    void ParentCenterHorizontal();
    void ParentCenterVertical();
    // In selection order: the first selected stays at the lowest position.
    void EqualSpaceHorizontal();
    void EqualSpaceVertical();
    // The same spacing with the elements taken from left to right (top to
    // bottom), whatever order they were selected in.
    void EqualSpaceHorizontalByPosition();
    void EqualSpaceVerticalByPosition();
    void BringToFront();
    void SendToBack();
    // 0 left, 1 right, 2 centre.
    void SetTextAlignment(int alignment);
    void SetFontName(const QString &name);
    void SetFontSize(int points);
    // A size that is not a whole number is ignored.
    void SetFontSize(const QString &points);
    void SetFontColor(int colour);
    // Per style: +1 adds, -1 removes, 0 keeps.
    void SetFontStyle(int bold, int underline, int italic);
    void GroupSelection();
    void UngroupElement(QWidget *element);
    void UngroupSelection();
    // Switches EditorEnabled (bands) or Enabled, unless the element's
    // editing is blocked.
    void ToggleEnabled(QWidget *element);

    // --- hooks of the report designer
    virtual void TakeUndoSnapshot() {}
    // A left click in insert mode; nothing at this level.
    virtual void InsertAt(QWidget *target, int x, int y);
    // Right click on an element or the report.
    virtual void ShowElementMenu(QWidget *element, int x, int y);
    // Double click or Enter; returns whether anything changed.
    virtual bool EditProperties(QWidget *element);
    // Keys after OnKeyDown and before the mover's own; true when used.
    virtual bool HandleKey(int key, Qt::KeyboardModifiers shift);

    // The catcher's click, routed (public for the window's own controls).
    void RouteClick(QWidget *control, int button, bool &consumed, int x, int y, Qt::KeyboardModifiers shift,
                    bool doubleClick);
    // The catcher's rubber band: the listed controls become the selection.
    void MultiSelect(const QList<QWidget *> &controls);

    // Loading replaces every band: the selection is emptied first.
    void LoadReportBytes(const QByteArray &bytes) override;
    void ClearReport() override;
    void FreeReportElements() override;

protected:
    bool IsDesignDecoration(const QObject *component) const override;
    bool EditBlocked(const QWidget *element) const;
    bool MoveBlocked(const QWidget *element) const;

private:
    void Attach();
    void Detach();
    void AfterCommand();
    void SetLeftTop(QWidget *element, int left, int top);
    void AlignToFirst(const std::function<QPoint(const QWidget *ref, const QWidget *e)> &place);
    void EqualSpace(bool horizontal, bool byPosition);
    QList<QObject *> FontTargets() const;
    void MoverDoubleClicked(QWidget *element);

    bool m_modified = false;
    bool m_editingEnabled = false;
    bool m_undoEnabled = false;
    int m_undoLevels = 3;
    qint32 m_groupCounter = 0;
    QPointer<QWidget> m_boundsRectControl;
    bool m_forward = false;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    TMouseClickCatcher *m_catcher;
    QPointer<TRuntimeComponentMover> m_mover;
    TElementSettings *m_settings;
    QMetaObject::Connection m_reportGone;
};

} // namespace korvel
