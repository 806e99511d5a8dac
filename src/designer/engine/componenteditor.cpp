/*
 * Adds interactive editing on top of the report writer. A click catcher over the report turns
 * presses into RouteClick and rubber-band selections into MultiSelect, while the mover, which is
 * the selection frame, holds the selection, drags and resizes it and reports back through
 * callbacks set in the constructor. Attach hands both helpers the current report and enables them;
 * Detach disables them and clears their report, and it runs on a change of report, on the report's
 * destruction and in the destructor. Commands check m_editingEnabled, call MarkModified before
 * changing anything, then AfterCommand repaints and refits the frame. Edit and move blocks and
 * group ids come from the element settings.
 */
#include "designer/engine/componenteditor.h"

#include "designer/engine/elementsettings.h"
#include "designer/surface/clickcatcher.h"
#include "designer/surface/componentmover.h"
#include "report/graphics.h"
#include "report/report.h"
#include "storage/fileparts.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// Checks the declaration first, then casts the held QObject to T; nullptr when the property is not
// declared or holds no T.
template <class T> T *objectProperty(const QObject *object, const char *name)
{
    if (object->metaObject()->indexOfProperty(name) < 0)
        return nullptr;
    return qobject_cast<T *>(object->property(name).value<QObject *>());
}

bool hasProperty(const QObject *object, const char *name)
{
    return object->metaObject()->indexOfProperty(name) >= 0;
}

} // namespace

TRuntimeComponentEditor::TRuntimeComponentEditor(Component *owner, QObject *parent)
    : TKRReportWriter(owner, parent), m_catcher(new TMouseClickCatcher(this, this)),
      m_mover(new TRuntimeComponentMover(this)), m_settings(new TElementSettings(Addons(), this))
{
    // The settings go to the mover and the mover to the catcher before any callback is set, so the
    // first routed click finds both linked.
    m_mover->SetElementSettings(m_settings);
    m_catcher->SetMover(m_mover);
    m_catcher->OnClick = [this](QWidget *control, int button, bool &consumed, int x, int y,
                                Qt::KeyboardModifiers shift, bool doubleClick) {
        RouteClick(control, button, consumed, x, y, shift, doubleClick);
    };
    m_catcher->OnMultiSelect = [this](const QList<QWidget *> &controls) { MultiSelect(controls); };
    // The wrapper reads OnSelectionChanged at call time, so a handler set later, or cleared as the
    // destructor does, takes effect.
    m_mover->OnSelectionChanged = [this](QWidget *element) {
        if (OnSelectionChanged)
            OnSelectionChanged(element);
    };
    m_mover->OnControlDoubleClicked = [this](QWidget *element) { MoverDoubleClicked(element); };
    m_mover->OnControlRightClicked = [this](QWidget *control, Qt::MouseButton, Qt::KeyboardModifiers,
                                            const QPoint &point) {
        if (control)
            ShowElementMenu(control, point.x(), point.y());
    };
    // A frame resize counts as a change with an undo snapshot taken before it; the outside hook
    // runs after that.
    m_mover->BeforeResize = [this] {
        MarkModified(true);
        if (BeforeResize)
            BeforeResize();
    };
    m_mover->OnResize = [this] {
        if (OnResize)
            OnResize();
    };
    m_mover->OnMouseDown = [this](QWidget *control, Qt::MouseButton button, Qt::KeyboardModifiers,
                                  const QPoint &point) {
        // Only the left button leads to InsertAt, which does nothing at this level.
        if (button == Qt::LeftButton)
            InsertAt(control, point.x(), point.y());
    };
    // Order of key handling: the outside OnKeyDown first, then HandleKey only when that left the
    // key unhandled.
    m_mover->OnKeyDown = [this](int key, Qt::KeyboardModifiers shift, bool &handled) {
        if (OnKeyDown)
            OnKeyDown(key, shift, handled);
        if (!handled)
            handled = HandleKey(key, shift);
    };
}

TRuntimeComponentEditor::~TRuntimeComponentEditor()
{
    setState(Destroying, true);
    // Going away is no selection change anybody asked for.
    OnSelectionChanged = nullptr;
    // The hooks are cleared before Detach so that no teardown step reaches outside handlers.
    BeforeResize = nullptr;
    OnResize = nullptr;
    Detach();
    delete m_catcher;
    // m_mover is a QPointer: if the mover already went with its parent, data() is null and the
    // delete does nothing.
    delete m_mover.data();
}

// --- settings -----------------------------------------------------------------------------------

void TRuntimeComponentEditor::SetBoundsRectControl(QWidget *control)
{
    m_boundsRectControl = control;
    // The catcher gets the control now, and Attach hands it over again on every attach.
    m_catcher->SetBoundsRectControl(control);
}

// Grid, keyboard-step and minimum-size settings live only in the mover; the editor forwards them.
int TRuntimeComponentEditor::GridSizeX() const { return m_mover->GridSizeX(); }
void TRuntimeComponentEditor::SetGridSizeX(int v) { m_mover->SetGridSizeX(v); }
int TRuntimeComponentEditor::GridSizeY() const { return m_mover->GridSizeY(); }
void TRuntimeComponentEditor::SetGridSizeY(int v) { m_mover->SetGridSizeY(v); }
int TRuntimeComponentEditor::KeyboardMoveX() const { return m_mover->KeyboardMoveX(); }
void TRuntimeComponentEditor::SetKeyboardMoveX(int v) { m_mover->SetKeyboardMoveX(v); }
int TRuntimeComponentEditor::KeyboardMoveY() const { return m_mover->KeyboardMoveY(); }
void TRuntimeComponentEditor::SetKeyboardMoveY(int v) { m_mover->SetKeyboardMoveY(v); }
int TRuntimeComponentEditor::MinElementWidth() const { return m_mover->MinElementWidth(); }
void TRuntimeComponentEditor::SetMinElementWidth(int v) { m_mover->SetMinElementWidth(v); }
int TRuntimeComponentEditor::MinElementHeight() const { return m_mover->MinElementHeight(); }
void TRuntimeComponentEditor::SetMinElementHeight(int v) { m_mover->SetMinElementHeight(v); }

void TRuntimeComponentEditor::SetCursor(Qt::CursorShape shape)
{
    m_cursor = shape;
    m_mover->setCursor(shape);
}

void TRuntimeComponentEditor::SetForwardMouseEvents(bool on)
{
    // Kept here for RouteClick and given to both helpers so all three agree on insert mode.
    m_forward = on;
    m_mover->SetForwardMouseEvents(on);
    m_catcher->SetForwardMouseEvents(on);
}

void TRuntimeComponentEditor::SetParentControl(TCustomKorvelRep *report)
{
    // The same report again does nothing, so no needless detach and re-attach happens.
    if (report == ParentControl())
        return;
    Detach();
    // The old report's destroyed connection goes first, so its later destruction cannot detach the
    // editor from the new report.
    if (m_reportGone)
        disconnect(m_reportGone);
    TKRReportWriter::SetParentControl(report);
    // The lambda has this as its context, so the connection also ends when the editor goes.
    if (report)
        m_reportGone = connect(report, &QObject::destroyed, this, [this] { Detach(); });
    // With editing off, both helpers stay detached until SetEditingEnabled(true).
    if (m_editingEnabled)
        Attach();
}

void TRuntimeComponentEditor::SetParentControlObject(QObject *report)
{
    // A QObject that is not a report casts to nullptr, which leaves the editor detached.
    SetParentControl(qobject_cast<TCustomKorvelRep *>(report));
}

void TRuntimeComponentEditor::RecountGroups()
{
    // GroupSelection pre-increments the counter, so with a highest id of 4 the next group gets 5.
    m_groupCounter = m_settings->HighestGroupID();
}

// --- attaching ----------------------------------------------------------------------------------

void TRuntimeComponentEditor::Attach()
{
    TCustomKorvelRep *report = ParentControl();
    if (!report) {
        // Without a report, Attach acts as Detach.
        Detach();
        return;
    }
    m_mover->SetParentControl(report);
    m_mover->SetEnabled(true);
    m_catcher->SetParentControl(report);
    // Hands over the bounds control again, as it may have been set while detached.
    m_catcher->SetBoundsRectControl(m_boundsRectControl);
    m_catcher->SetEnabled(true);
}

void TRuntimeComponentEditor::Detach()
{
    // Both are checked because Detach also runs from the destructor and from the report's
    // destroyed signal, when the mover may already be gone.
    if (m_mover) {
        m_mover->SetEnabled(false);
        m_mover->SetParentControl(nullptr);
    }
    if (m_catcher) {
        m_catcher->SetEnabled(false);
        m_catcher->SetParentControl(nullptr);
    }
}

void TRuntimeComponentEditor::SetEditingEnabled(bool on)
{
    m_editingEnabled = on;
    if (on)
        Attach();
    else
        Detach();
}

// --- selection ----------------------------------------------------------------------------------

int TRuntimeComponentEditor::SelectionCount() const { return m_mover->Count(); }
QWidget *TRuntimeComponentEditor::Selected(int index) const { return m_mover->Items(index); }
QList<QWidget *> TRuntimeComponentEditor::SelectionList() const { return m_mover->Selection(); }

void TRuntimeComponentEditor::ClearSelection()
{
    m_mover->ClearQuiet();
    // The outside handler hears of the empty selection as nullptr.
    if (OnSelectionChanged)
        OnSelectionChanged(nullptr);
}

void TRuntimeComponentEditor::SelectElement(QWidget *element)
{
    // Selecting happens only while editing; a null element is ignored.
    if (!m_editingEnabled || !element)
        return;
    m_mover->Select(element);
}

void TRuntimeComponentEditor::SetSelection(bool clearFirst, QWidget *element)
{
    // With clearFirst and no element this is ClearSelection, which notifies; with an element the
    // clear is quiet and the selection call follows.
    if (clearFirst && !element) {
        ClearSelection();
        return;
    }
    if (clearFirst)
        m_mover->ClearQuiet();
    SelectElement(element);
}

void TRuntimeComponentEditor::MarkModified(bool recordUndo)
{
    if (recordUndo && m_undoEnabled)
        TakeUndoSnapshot();
    // The flag takes recordUndo as it is, so MarkModified(false) clears a set flag.
    m_modified = recordUndo;
}

void TRuntimeComponentEditor::Refresh()
{
    m_mover->Fit();
    m_mover->update();
}

void TRuntimeComponentEditor::AfterCommand()
{
    // Each selected element repaints, and the first one's parent too, so the area the elements
    // left is redrawn before the frame is refit.
    for (QWidget *e : SelectionList())
        e->update();
    if (QWidget *first = Selected(0))
        if (first->parentWidget())
            first->parentWidget()->update();
    Refresh();
}

bool TRuntimeComponentEditor::EditBlocked(const QWidget *element) const
{
    return m_settings->Flag(element, TElementSettings::BlockEdit);
}

bool TRuntimeComponentEditor::MoveBlocked(const QWidget *element) const
{
    return m_settings->Flag(element, TElementSettings::BlockMove);
}

// --- clicks -------------------------------------------------------------------------------------

void TRuntimeComponentEditor::RouteClick(QWidget *control, int button, bool &consumed, int x, int y,
                                         Qt::KeyboardModifiers shift, bool doubleClick)
{
    if (!control)
        return;
    // Catcher buttons are 0 for left and 1 for right. In insert mode a single left click inserts
    // instead of selecting; double clicks and right clicks fall through.
    if (button == 0 && !doubleClick && m_forward) {
        if (OnControlLeftClicked)
            OnControlLeftClicked(control, Qt::LeftButton, shift, x, y);
        InsertAt(control, x, y);
        consumed = true;
        return;
    }
    // Going through global coordinates lets the frame, a different widget, test the point against
    // its own rectangle.
    const QPoint global = control->mapToGlobal(QPoint(x, y));
    if (SelectionCount() > 0 && m_mover->isVisible() && m_mover->rect().contains(m_mover->mapFromGlobal(global))) {
        consumed = false; // the selection frame takes it
        return;
    }
    // A click on the report itself empties the selection; right opens the report's menu and a
    // double click edits the report.
    if (control == ParentControl()) {
        ClearSelection();
        if (button == 1)
            ShowElementMenu(control, x, y);
        else if (doubleClick)
            EditProperties(control);
        consumed = true;
        return;
    }
    // Without Shift the clicked element replaces the selection; with Shift it is added and no drag
    // starts.
    const bool shiftHeld = shift & Qt::ShiftModifier;
    if (!shiftHeld)
        m_mover->ClearQuiet();
    SelectElement(control);
    if (!shiftHeld && m_mover->IsSelected(control))
        // The press goes on to the frame so that a drag can start at once.
        m_mover->MouseDown(button == 1 ? Qt::RightButton : Qt::LeftButton, shift, m_mover->mapFromGlobal(global),
                           doubleClick);
    consumed = true;
}

void TRuntimeComponentEditor::MultiSelect(const QList<QWidget *> &controls)
{
    m_mover->ClearQuiet();
    // An empty rubber band, or editing turned off, leaves the selection empty and reports nullptr.
    if (controls.isEmpty() || !m_editingEnabled) {
        if (OnSelectionChanged)
            OnSelectionChanged(nullptr);
        return;
    }
    // All but the last are added with AddToSelection; the last goes through Select, the same call
    // a single click uses.
    for (qsizetype i = 0; i + 1 < controls.size(); ++i)
        m_mover->AddToSelection(controls.at(i));
    m_mover->Select(controls.last());
}

void TRuntimeComponentEditor::MoverDoubleClicked(QWidget *element)
{
    // A double click on the frame opens the properties only when editing is not blocked for that
    // element.
    if (element && !EditBlocked(element))
        EditProperties(element);
}

void TRuntimeComponentEditor::InsertAt(QWidget *, int, int) {}

void TRuntimeComponentEditor::ShowElementMenu(QWidget *element, int x, int y)
{
    if (OnControlRightClicked)
        OnControlRightClicked(element, Qt::RightButton, Qt::NoModifier, x, y);
}

bool TRuntimeComponentEditor::EditProperties(QWidget *element)
{
    if (element && OnControlDoubleClicked)
        OnControlDoubleClicked(element);
    // Returns false here whatever the handler did; subclasses report real changes.
    return false;
}

bool TRuntimeComponentEditor::HandleKey(int, Qt::KeyboardModifiers)
{
    // Nothing is handled here, so the mover gets each key OnKeyDown left.
    return false;
}

// --- alignment ----------------------------------------------------------------------------------

void TRuntimeComponentEditor::SetLeftTop(QWidget *element, int left, int top)
{
    // Keeps the element's size and changes only its place.
    TRuntimeComponentMover::SetElementBounds(element, QRect(left, top, element->width(), element->height()));
}

// Every selected element but the first takes the place the rule gives it
// relative to the first; move-blocked elements stay where they are.
void TRuntimeComponentEditor::AlignToFirst(const std::function<QPoint(const QWidget *ref, const QWidget *e)> &place)
{
    // The first selected element is the reference and never moves, so fewer than two selected
    // leaves nothing to align.
    if (!m_editingEnabled || SelectionCount() < 2)
        return;
    // The snapshot comes before the first move, so undo restores the whole command at once.
    MarkModified(true);
    const QList<QWidget *> all = SelectionList();
    const QWidget *ref = all.first();
    for (QWidget *e : all.mid(1))
        if (!MoveBlocked(e)) {
            const QPoint p = place(ref, e);
            SetLeftTop(e, p.x(), p.y());
        }
    AfterCommand();
}

void TRuntimeComponentEditor::AlignLeft()
{
    AlignToFirst([](const QWidget *ref, const QWidget *e) { return QPoint(ref->x(), e->y()); });
}

void TRuntimeComponentEditor::AlignRight()
{
    AlignToFirst([](const QWidget *ref, const QWidget *e) {
        // Right edges meet: reference at x 10 width 100 ends at 110, so an element of width 30
        // goes to x 80.
        return QPoint(ref->x() + ref->width() - e->width(), e->y());
    });
}

void TRuntimeComponentEditor::AlignTop()
{
    AlignToFirst([](const QWidget *ref, const QWidget *e) { return QPoint(e->x(), ref->y()); });
}

void TRuntimeComponentEditor::AlignBottom()
{
    AlignToFirst([](const QWidget *ref, const QWidget *e) {
        // Bottom edges meet: reference at y 20 height 50 ends at 70, so an element of height 10
        // goes to y 60.
        return QPoint(e->x(), ref->y() + ref->height() - e->height());
    });
}

// Halves are cut toward zero on both sides, as integer division does.
void TRuntimeComponentEditor::CenterHorizontal()
{
    AlignToFirst([](const QWidget *ref, const QWidget *e) {
        // Reference at x 0 width 101 has its centre at 50; an element of width 31 takes 50 - 15 =
        // 35.
        return QPoint(ref->x() + ref->width() / 2 - e->width() / 2, e->y());
    });
}

void TRuntimeComponentEditor::CenterVertical()
{
    AlignToFirst([](const QWidget *ref, const QWidget *e) {
        return QPoint(e->x(), ref->y() + ref->height() / 2 - e->height() / 2);
    });
}

void TRuntimeComponentEditor::ParentCenterHorizontal()
{
    QWidget *first = Selected(0);
    if (!m_editingEnabled || !first || !first->parentWidget())
        return;
    // These move the whole frame as one block, centred in the first element's parent, instead of
    // placing each element.
    const QRect frame = m_mover->geometry();
    // Rounds the half to nearest in the default mode, where halves go to even: parent 500, frame
    // 101 gives 199.5, so left 200.
    const int left = int(std::nearbyint((first->parentWidget()->width() - frame.width()) / 2.0));
    m_mover->SetBounds(left, frame.y(), frame.width(), frame.height());
}

void TRuntimeComponentEditor::ParentCenterVertical()
{
    QWidget *first = Selected(0);
    if (!m_editingEnabled || !first || !first->parentWidget())
        return;
    const QRect frame = m_mover->geometry();
    // Integer halves here: parent 500, frame 101 gives 250 - 50 = 200.
    const int top = first->parentWidget()->height() / 2 - frame.height() / 2;
    m_mover->SetBounds(frame.x(), top, frame.width(), frame.height());
}

void TRuntimeComponentEditor::EqualSpace(bool horizontal, bool byPosition)
{
    if (!m_editingEnabled || SelectionCount() < 2)
        return;
    MarkModified(true);
    QList<QWidget *> all = SelectionList();
    const auto at = [horizontal](const QWidget *e) { return horizontal ? e->x() : e->y(); };
    if (byPosition)
        std::stable_sort(all.begin(), all.end(), [&](const QWidget *a, const QWidget *b) { return at(a) < at(b); });
    // The lowest and highest positions of the elements themselves, also
    // beyond the few thousand pixels a band usually spans.
    int low = at(all.first()), high = at(all.first());
    for (const QWidget *e : all) {
        low = qMin(low, at(e));
        high = qMax(high, at(e));
    }
    // Positions 10, 70 and 40 give step 30, so the elements go to 10, 40 and 70 in list order.
    // Integer division can leave the last short of high: 0 to 10 over four elements gives step 3
    // and 0, 3, 6, 9.
    const int step = (high - low) / int(all.size() - 1);
    for (int i = 0; i < all.size(); ++i) {
        QWidget *e = all.at(i);
        // A move-blocked element keeps its place but still uses its index, so its slot in the row
        // stays empty.
        if (MoveBlocked(e))
            continue;
        if (horizontal)
            SetLeftTop(e, low + step * i, e->y());
        else
            SetLeftTop(e, e->x(), low + step * i);
    }
    AfterCommand();
}

void TRuntimeComponentEditor::EqualSpaceHorizontal() { EqualSpace(true, false); }
void TRuntimeComponentEditor::EqualSpaceVertical() { EqualSpace(false, false); }
void TRuntimeComponentEditor::EqualSpaceHorizontalByPosition() { EqualSpace(true, true); }
void TRuntimeComponentEditor::EqualSpaceVerticalByPosition() { EqualSpace(false, true); }

// --- stacking, text and fonts -------------------------------------------------------------------

// The context menu takes the undo snapshot before stacking, grouping and
// enabling; these commands only mark the report changed.
void TRuntimeComponentEditor::BringToFront()
{
    // A locked frame refuses stacking changes.
    if (!m_editingEnabled || SelectionCount() == 0 || m_mover->Locked())
        return;
    m_modified = true;
    m_mover->BringSelectionToFront();
    Refresh();
}

void TRuntimeComponentEditor::SendToBack()
{
    if (!m_editingEnabled || SelectionCount() == 0 || m_mover->Locked())
        return;
    m_modified = true;
    m_mover->SendSelectionToBack();
    Refresh();
}

void TRuntimeComponentEditor::SetTextAlignment(int alignment)
{
    // Only 0 to 2 are taken; the number is cast to TAlignment, and elements not declaring
    // Alignment are skipped.
    if (!m_editingEnabled || SelectionCount() == 0 || alignment < 0 || alignment > 2)
        return;
    MarkModified(true);
    for (QWidget *e : SelectionList())
        if (!EditBlocked(e) && hasProperty(e, "Alignment"))
            e->setProperty("Alignment", QVariant::fromValue(TDataEnums::TAlignment(alignment)));
    AfterCommand();
}

QList<QObject *> TRuntimeComponentEditor::FontTargets() const
{
    QList<QObject *> targets;
    const QList<QWidget *> all = SelectionList();
    // With no selection the report itself takes the font change; otherwise every selected element
    // whose editing is not blocked does.
    if (all.isEmpty()) {
        if (ParentControl())
            targets.append(ParentControl());
        return targets;
    }
    for (QWidget *e : all)
        if (!EditBlocked(e))
            targets.append(e);
    return targets;
}

void TRuntimeComponentEditor::SetFontName(const QString &name)
{
    // A blank or space-only name is ignored.
    if (!m_editingEnabled || name.trimmed().isEmpty())
        return;
    MarkModified(true);
    for (QObject *o : FontTargets())
        if (TFont *font = objectProperty<TFont>(o, "Font"))
            font->SetName(name);
    AfterCommand();
}

void TRuntimeComponentEditor::SetFontSize(int points)
{
    // Zero and negative sizes are ignored.
    if (!m_editingEnabled || points <= 0)
        return;
    MarkModified(true);
    for (QObject *o : FontTargets())
        if (TFont *font = objectProperty<TFont>(o, "Font"))
            font->SetSize(points);
    AfterCommand();
}

void TRuntimeComponentEditor::SetFontSize(const QString &points)
{
    bool ok = false;
    // " 12 " gives 12 after trimming; "12.5" fails toInt and changes nothing.
    const int size = points.trimmed().toInt(&ok);
    if (ok)
        SetFontSize(size);
}

void TRuntimeComponentEditor::SetFontColor(int colour)
{
    if (!m_editingEnabled)
        return;
    MarkModified(true);
    for (QObject *o : FontTargets()) {
        // The font colour comes first; an element with no Font but a Pen takes the colour on its
        // pen.
        if (TFont *font = objectProperty<TFont>(o, "Font"))
            font->SetColor(colour);
        else if (TPen *pen = objectProperty<TPen>(o, "Pen"))
            pen->SetColor(colour);
        if (auto *w = qobject_cast<QWidget *>(o))
            w->update();
    }
    AfterCommand();
}

void TRuntimeComponentEditor::SetFontStyle(int bold, int underline, int italic)
{
    if (!m_editingEnabled)
        return;
    MarkModified(true);
    // New style is (old | added) & ~removed: with bold +1 and italic -1 an italic font becomes
    // bold only, and underline 0 keeps its state.
    TFontStyles added, removed;
    const auto note = [&](int change, TKREnums::TFontStyle style) {
        if (change > 0)
            added |= style;
        else if (change < 0)
            removed |= style;
    };
    note(bold, TKREnums::fsBold);
    note(underline, TKREnums::fsUnderline);
    note(italic, TKREnums::fsItalic);
    for (QObject *o : FontTargets())
        if (TFont *font = objectProperty<TFont>(o, "Font"))
            font->SetStyle((font->Style() | added) & ~removed);
    AfterCommand();
}

// --- groups and enabling ------------------------------------------------------------------------

void TRuntimeComponentEditor::GroupSelection()
{
    if (!m_editingEnabled || SelectionCount() == 0)
        return;
    m_modified = true;
    // Every selected element gets the same fresh id; no undo snapshot is taken.
    ++m_groupCounter;
    for (QWidget *e : SelectionList())
        m_settings->SetGroupID(e, m_groupCounter);
}

void TRuntimeComponentEditor::UngroupElement(QWidget *element)
{
    if (!m_editingEnabled || !element)
        return;
    m_modified = true;
    // Group id 0 means no group; the element also leaves the selection.
    m_settings->SetGroupID(element, 0);
    m_mover->Deselect(element);
}

void TRuntimeComponentEditor::UngroupSelection()
{
    if (!m_editingEnabled || SelectionCount() == 0)
        return;
    m_modified = true;
    for (QWidget *e : SelectionList())
        m_settings->SetGroupID(e, 0);
    // After ungrouping, the selection is emptied with a notification.
    ClearSelection();
}

void TRuntimeComponentEditor::ToggleEnabled(QWidget *element)
{
    if (!m_editingEnabled || !element || EditBlocked(element))
        return;
    // EditorEnabled wins when declared; with neither property nothing changes.
    const char *name = hasProperty(element, "EditorEnabled") ? "EditorEnabled" : "Enabled";
    if (!hasProperty(element, name))
        return;
    m_modified = true;
    element->setProperty(name, !element->property(name).toBool());
    element->update();
}

// --- loading ------------------------------------------------------------------------------------

void TRuntimeComponentEditor::LoadReportBytes(const QByteArray &bytes)
{
    m_mover->Clear();
    TKRReportWriter::LoadReportBytes(bytes);
    // Watching the loaded elements, then recounting, lets new groups continue above those in the
    // file; a fresh load counts as unmodified.
    m_settings->WatchAll();
    RecountGroups();
    m_modified = false;
}

void TRuntimeComponentEditor::ClearReport()
{
    // The frame lets go of every element before the base removes them.
    m_mover->ClearQuiet();
    TKRReportWriter::ClearReport();
}

void TRuntimeComponentEditor::FreeReportElements()
{
    m_mover->ClearQuiet();
    TKRReportWriter::FreeReportElements();
}

bool TRuntimeComponentEditor::IsDesignDecoration(const QObject *component) const
{
    // The frame itself and whatever the mover counts as decoration are reported as design
    // decoration.
    return component == m_mover || TRuntimeComponentMover::IsDecoration(component);
}

} // namespace korvel
