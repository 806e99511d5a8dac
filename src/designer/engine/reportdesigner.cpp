/*
 * Drives the interactive editing of a design report: the designer binds to one report through
 * SetKReport, turns tool-button, menu, key and context-menu commands into inserts, deletes,
 * clipboard transfers, property dialogs, undo steps, zoom changes and band display changes, and
 * keeps the enabled state of every command in step with the selection. A tool button reaches
 * RunSlot, SelectTool puts a non-zero insert code into m_insertMode, the next click calls
 * InsertAt, which builds the element through InsertByCode, and FinishInsertion returns to code 0
 * unless the tool was chosen with Shift. Undo uses two paths that share m_undo: plain snapshots
 * through TakeUndoSnapshot, and a pending snapshot around each dialog that is committed only when
 * the dialog reports a change. m_snapshotsSuspended and m_editingAfterInsert keep these paths from
 * recording the same change twice. ConnectSlots must run after the button and menu holders are
 * filled, and nearly every command ends with UpdateSelectionState.
 */
#include "designer/engine/reportdesigner.h"

#include "datasetup/databasesettings.h"
#include "datasetup/datasetactions.h"
#include "datasetup/opendatasets.h"
#include "datasetup/runtimemessages.h"
#include "designer/engine/clipboardtext.h"
#include "designer/engine/designermessages.h"
#include "designer/engine/elementsettings.h"
#include "designer/engine/insertkinds.h"
#include "designer/engine/uniquenames.h"
#include "designer/engine/zoomsteps.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "output/printer.h"
#include "platform/userprompt.h"
#include "report/band.h"
#include "report/design/designreport.h"
#include "report/design/factories.h"
#include "report/printersettings.h"
#include "report/report.h"
#include "storage/fileparts.h"
#include "storage/krdloader.h"
#include "storage/reportdialog.h"
#include "storage/stream/componentstream.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QMenu>
#include <QMouseEvent>
#include <QMetaProperty>

namespace korvel {

namespace {

// Default frame colour of components, set in the constructor.
constexpr TColor clGrey = 0x808080;
// Title of the OK/Cancel prompts shown before deleting bands and before discarding an unsaved
// report.
const QString ConfirmTitle = QStringLiteral("Bevestigen");

// True for every subclass of TKRCustomBand, because the cast succeeds for derived types; false for
// null.
bool isBand(const QObject *o)
{
    return qobject_cast<const TKRCustomBand *>(o) != nullptr;
}

// Keeps a line only when something other than whitespace remains after trimming, and keeps its
// order and its own spacing: {"A", "  ", "", "B "} gives {"A", "B "}.
QStringList withoutBlankLines(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            kept.append(line);
    return kept;
}

// Every object that can hold a band reference: the window's components and
// whatever lives on the report.
QList<QObject *> referringObjects(QObject *window, QObject *report)
{
    QList<QObject *> all;
    if (const Component *c = Component::from(window))
        all += c->components();
    // The report's descendants are found recursively, and an object already taken from the
    // window's components is not added twice, so each object is visited once.
    if (report)
        for (QObject *o : report->findChildren<QObject *>())
            if (!all.contains(o))
                all.append(o);
    return all;
}

// Works on any object whose meta object has a property named ParentBand, whatever its class. The
// band itself is skipped, and only writable properties that currently hold this band are set to
// null. DeleteSelection calls it before deleting a band, so no element keeps a pointer to the
// deleted band.
void clearParentBandReferences(const QList<QObject *> &objects, const QObject *band)
{
    for (QObject *o : objects) {
        const int index = o->metaObject()->indexOfProperty("ParentBand");
        if (index < 0 || o == band)
            continue;
        const QMetaProperty property = o->metaObject()->property(index);
        if (property.isWritable() && property.read(o).value<QObject *>() == band)
            property.write(o, QVariant::fromValue<TKRCustomBand *>(nullptr));
    }
}

// Pairs a design base name with the message key whose translation ElementDescription shows for it.
struct Description
{
    const char *baseName;
    const char *key;
};

// Base names are compared without regard to case. A base name that is not listed is shown as it
// stands.
const Description descriptions[] = {
    {"Band", "Band"},
    {"ChildBand", "Childband"},
    {"SubDetail", "Subdetailband"},
    {"Group", "Groupband"},
    {"Label", "Label"},
    {"DBText", "Datafield"},
    {"Expr", "Expression"},
    {"SysData", "Systemfield"},
    {"Shape", "Shape"},
    {"Image", "Image"},
    {"DBImage", "Image datafield"},
    {"Memo", "Memo"},
    {"RichText", "Richtext"},
    {"DBRichText", "Richtext datafield"},
    {"TeeChart", "Chart"},
};

// A preview run from the designer processes events per record: bands and
// elements it is printing must not be destroyed under it.
bool running(const TDesignKorvelReport *report)
{
    // A null report counts as not running, so commands guarded by this test still run when no
    // report is bound.
    return report && report->InRun();
}

} // namespace

// LoadReportBytes both shows this text to the user and throws it when IsOlderDesignerFormat
// accepts the bytes.
const QString TKRepDesigner::OlderVersionMessage = QStringLiteral(
    "Loading reports from older KRDesign versions not supported with current KRDESIGN.INC settings.");

// Reads the first two bytes as a little-endian 16-bit mark and reports the format as older when
// the mark is 0x0406 or less. Fewer than two bytes never count as older. Bytes 0x06 0x04 give
// 0x0406 and are older; bytes 0x07 0x04 give 0x0407 and are not.
bool IsOlderDesignerFormat(const QByteArray &bytes)
{
    if (bytes.size() < 2)
        return false;
    // Each byte is cast to quint8 before the shift so that a negative char does not sign-extend
    // into the mark.
    const int mark = quint8(bytes.at(0)) | (quint8(bytes.at(1)) << 8);
    return mark <= 0x0406;
}

// The factory has no parent and the destructor deletes it. The speed buttons, the menu items and
// the database settings are children of this object and go with it.
TKRepDesigner::TKRepDesigner(Component *owner, QObject *parent)
    : TRuntimeComponentEditor(owner, parent), m_factory(new TKRDCtrlFactory(nullptr)),
      m_speedButtons(new TKRSpeedButtons(this)), m_menuItems(new TKRMenuItems(this)),
      m_sqlSettings(new TKRDatabaseSettings(this)), m_undo(this), m_bandNameColor(clSilver),
      m_componentFrameColor(clGrey), m_componentFrameStyle(int(Qt::DotLine))
{
    SetRuntimeMessages(DesignerMessageTable());
    m_bandNameFont = QFont(QStringLiteral("MS Sans Serif"));
    m_bandNameFont.setPixelSize(20);
    // 0 means normal selection mode; any other value is the insert code of the tool in use.
    m_insertMode = 0;

    m_undo.BeforeRestore = [this] {
        // The frame lives on a band the restore destroys.
        ClearSelection();
        // SuspendCleanup here and ResumeCleanup in AfterRestore must always bracket a restore.
        ElementSettings()->SuspendCleanup();
    };
    // The restore replaces bands and elements, so all of them are watched again, groups are
    // recounted and the bands are laid out anew.
    m_undo.AfterRestore = [this] {
        ElementSettings()->ResumeCleanup();
        ElementSettings()->WatchAll();
        RecountGroups();
        if (TDesignKorvelReport *report = KReport()) {
            report->ArrangeBands();
            report->update();
        }
    };

    // Every selection change (through the frame or the editor's own
    // commands) and every move reaches the command states.
    TRuntimeComponentEditor::OnSelectionChanged = [this](QWidget *element) {
        // The designer has its own OnSelectionChanged member that hides the base one. The base
        // hook forwards to the designer's handler first and then refreshes the command states.
        if (OnSelectionChanged)
            OnSelectionChanged(element);
        UpdateSelectionState();
    };
    Mover()->OnResize = [this] {
        // Every move or resize of the selection frame goes to the user's handler first and then to
        // the position display.
        if (OnResize)
            OnResize();
        ShowPositionInfo();
    };
    // Text or a picture copied anywhere makes Paste available at once.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
            // The hook is connected only when a GUI application exists, since a core-only
            // application has no clipboard. It uses the same test as UpdateSelectionState, so
            // buttons and menu stay in agreement.
            const bool on = EditingEnabled() && CanPaste();
            m_speedButtons->SetEnabled(QStringLiteral("Paste"), on);
            m_menuItems->SetEnabled(QStringLiteral("Paste"), on);
        });
    // Default chooser for the element menu: it builds a menu from the entries with the runtime
    // messages, parents it to the report window and returns the chosen code. The chooser can be
    // replaced to pick a code without showing a menu.
    ChooseFromElementMenu = [this](const QList<ElementMenuEntry> &entries, const QPoint &global) {
        std::unique_ptr<QMenu> menu = BuildElementMenu(entries, RuntimeMessages(),
                                                       qobject_cast<QWidget *>(ReportWindow()));
        const int code = ExecElementMenu(*menu, global);
        return code;
    };
}

TKRepDesigner::~TKRepDesigner()
{
    // All three hooks capture this, so they are cleared before any further teardown runs.
    OnSelectionChanged = nullptr;
    TRuntimeComponentEditor::OnSelectionChanged = nullptr;
    Mover()->OnResize = nullptr;
    // The report keeps the designer as its owner only when the owner still names this designer;
    // otherwise another designer owns it and is left alone.
    if (m_designReport && m_designReport->DesignOwner() == this)
        m_designReport->SetDesignOwner(nullptr);
    delete m_factory;
}

// --- the report ---------------------------------------------------------------------------------

TDesignKorvelReport *TKRepDesigner::KReport() const
{
    // The report is the editor's parent control; a parent control of any other type gives null.
    return qobject_cast<TDesignKorvelReport *>(ParentControl());
}

// Releases the previous report only when it still names this designer as owner. Undo is cleared
// because the snapshots describe the report that was bound before. A null report detaches the
// designer.
void TKRepDesigner::SetKReport(TDesignKorvelReport *report)
{
    if (m_designReport && m_designReport != report && m_designReport->DesignOwner() == this)
        m_designReport->SetDesignOwner(nullptr);
    SetParentControl(report);
    m_designReport = report;
    if (report)
        report->SetDesignOwner(this);
    ClearUndo();
}

QObject *TKRepDesigner::KReportObject() const
{
    return KReport();
}

void TKRepDesigner::SetKReportObject(QObject *report)
{
    // A QObject that is not a design report detaches the designer, because the cast gives null.
    SetKReport(qobject_cast<TDesignKorvelReport *>(report));
}

// --- settings -----------------------------------------------------------------------------------

void TKRepDesigner::SetAddCursor(Qt::CursorShape shape)
{
    m_addCursor = shape;
    ApplyCursors();
}

void TKRepDesigner::SetAvailableDatasetNames(const QStringList &names)
{
    // Blank entries are dropped here so lists taken from dialogs or properties never offer an
    // empty name.
    m_availableDatasetNames = withoutBlankLines(names);
}

void TKRepDesigner::SetAvailableDatabaseNames(const QStringList &names)
{
    m_availableDatabaseNames = withoutBlankLines(names);
}

void TKRepDesigner::SetAvailableTableNames(const QStringList &names)
{
    m_availableTableNames = withoutBlankLines(names);
}

// Each of the display settings below repaints the bands at once, so the change is visible without
// another edit.
void TKRepDesigner::SetBandNameFont(const QFont &font)
{
    m_bandNameFont = font;
    RepaintBands();
}

void TKRepDesigner::SetBandNameColor(int colour)
{
    m_bandNameColor = colour;
    RepaintBands();
}

void TKRepDesigner::SetShowBandNames(bool on)
{
    m_showBandNames = on;
    RepaintBands();
}

void TKRepDesigner::SetShowComponentFrames(bool on)
{
    m_showComponentFrames = on;
    RepaintBands();
}

void TKRepDesigner::SetComponentFrameColor(int colour)
{
    m_componentFrameColor = colour;
    RepaintBands();
}

// Qt's pen styles run from SolidLine (1) to DashDotDotLine (5). Any value outside that range
// becomes DotLine: 0, which is Qt::NoPen, and 7, which is past the last line style, both give
// dotted frames.
void TKRepDesigner::SetComponentFrameStyle(int style)
{
    // Only the pen styles a line can be drawn with; anything else is dotted.
    m_componentFrameStyle = style >= int(Qt::SolidLine) && style <= int(Qt::DashDotDotLine) ? style : int(Qt::DotLine);
    RepaintBands();
}

void TKRepDesigner::SetShowScriptIndicator(bool on)
{
    m_showScriptIndicator = on;
    RepaintBands();
}

// Only the menu item's down state follows the setting; nothing is repainted.
void TKRepDesigner::SetShowDatafieldListbox(bool on)
{
    m_showDatafieldListbox = on;
    m_menuItems->SetDown(QStringLiteral("ShowDatafields"), on);
}

// Each band is repainted on its own before the report, because band names, frames and script marks
// are drawn on the bands. Without a report nothing happens.
void TKRepDesigner::RepaintBands()
{
    TDesignKorvelReport *report = KReport();
    if (!report)
        return;
    for (TKRCustomBand *band : report->findChildren<TKRCustomBand *>())
        band->update();
    report->update();
}

// Copies each flag and list of the dialog into the matching setting. The handlers are replaced
// outright, so a handler the dialog leaves empty clears the designer's one. The final
// UpdateSelectionState shows a changed undo setting in the Undo and Redo commands.
void TKRepDesigner::ApplyDialogSettings(const TReportDesignerDialog &dialog)
{
    using D = TReportDesignerDialog;
    const D::UserSettingsFlags user = dialog.UserSettings;
    const D::EditorSettingsFlags editor = dialog.EditorSettings;
    SetAllowSQLEdit(user.testFlag(D::AllowSQLEdit));
    SetAllowNewCalcFields(user.testFlag(D::AllowNewCalcFields));
    SetAllowBlockEdit(user.testFlag(D::AllowBlockEdit));
    SetScriptEditByUser(user.testFlag(D::AllowScriptEdit));
    SetUndoEnabled(editor.testFlag(D::UndoEnabled));
    SetSaveBackupFiles(editor.testFlag(D::SaveBackupFiles));
    SetAutoEditAfterInsert(editor.testFlag(D::AutoEditAfterInsert));
    SetShowDatafieldListbox(editor.testFlag(D::ShowDatafieldListbox));
    SetDatafieldsSorted(editor.testFlag(D::DatafieldsSorted));
    SetShowScriptIndicator(editor.testFlag(D::ShowScriptIndicator));
    SetFieldDisplayLabels(dialog.FieldDisplayLabels);
    SetIndexDisplayLabels(dialog.IndexDisplayLabels);
    SetDatasetDisplayLabels(dialog.DatasetDisplayLabels);
    SetAvailableDatasetNames(dialog.AvailableDatasetNames);
    SetAvailableDatabaseNames(dialog.AvailableDatabaseNames);
    SetAvailableTableNames(dialog.AvailableTableNames);
    SetDefaultSaveDir(dialog.DefaultSaveDir);
    SetDefaultOpenDir(dialog.DefaultOpenDir);
    SetReportFileExtension(dialog.DefaultFileExtension());
    SetDefaultFileFilter(dialog.DefaultFileFilter);
    SetSaveLoadPrinterSetup(dialog.SaveLoadPrinterSetup);
    OnShowDatafield = dialog.OnShowDatafield;
    OnNewReport = dialog.OnNewReport;
    OnSaveReport = dialog.OnSaveReport;
    AfterReportComponentCreated = dialog.AfterReportComponentCreated;
    UpdateSelectionState();
}

QString TKRepDesigner::Message(const QString &key) const
{
    // The key is looked up in the designer's runtime message table through DesignerMessage.
    return DesignerMessage(RuntimeMessages(), key);
}

// --- insert mode --------------------------------------------------------------------------------

void TKRepDesigner::ApplyCursors()
{
    // While an insert code is active the add cursor is shown everywhere; in selection mode the
    // arrow is shown.
    const Qt::CursorShape shape = m_insertMode != 0 ? m_addCursor : Qt::ArrowCursor;
    SetCursor(shape);
    TDesignKorvelReport *report = KReport();
    if (!report)
        return;
    report->setCursor(shape);
    // Only widgets placed directly on the report or on a band get the cursor. The selection frame
    // and its decorations are skipped and keep their own cursors.
    for (QWidget *w : report->findChildren<QWidget *>()) {
        if (w == Mover() || TRuntimeComponentMover::IsDecoration(w))
            continue;
        QWidget *parent = w->parentWidget();
        if (parent == report || isBand(parent))
            w->setCursor(shape);
    }
}

void TKRepDesigner::SetInsertMode(int code)
{
    // Returning on an unchanged code keeps OnDesignStateChanged from firing twice for one tool.
    if (code == m_insertMode)
        return;
    m_insertMode = code;
    if (OnDesignStateChanged)
        OnDesignStateChanged(this, code);
    ApplyCursors();
    // Going back to selection mode also ends a Shift-held tool and pushes the NormalDesign button
    // down.
    if (code == 0) {
        m_keepInsertMode = false;
        m_speedButtons->SetDown(QStringLiteral("NormalDesign"), true);
    }
    // Mouse events are forwarded only while a tool is active, so that a click inserts instead of
    // selecting.
    SetForwardMouseEvents(code != 0);
}

void TKRepDesigner::SelectTool(int code, bool shiftHeld)
{
    // SetInsertMode runs first because on code 0 it clears m_keepInsertMode. The flag is then set
    // only for a non-zero code chosen with Shift. Only a known code pushes its own button down.
    SetInsertMode(code);
    m_keepInsertMode = code != 0 && shiftHeld;
    if (std::optional<TKRInsertCode> known = InsertCodeOf(code))
        m_speedButtons->SetDown(QString::fromLatin1(known->slot), true);
}

std::function<bool(const QString &)> TKRepDesigner::ReservedNames() const
{
    const TDesignKorvelReport *report = KReport();
    // Without a report the script is empty, so no name is reserved.
    return NamesWithScripts(report ? report->Script() : QStringList());
}

// --- insertion ----------------------------------------------------------------------------------

void TKRepDesigner::InsertAt(QWidget *target, int x, int y)
{
    TDesignKorvelReport *report = KReport();
    const int code = m_insertMode;
    Component *window = Component::from(ReportWindow());
    // Nothing happens when editing is off, no tool is active, or there is no report or window.
    if (!EditingEnabled() || code == 0 || !report || !window)
        return;
    const std::optional<TKRInsertCode> known = InsertCodeOf(code);
    // The bar-code codes are known but are not built in. They insert only when an additional kind
    // is registered for them; otherwise the check below leaves the report untouched.
    const bool builtIn = known && known->kind != TKRInsertKind::DBBarcode && known->kind != TKRInsertKind::Barcode;
    // Nothing to make: the report stays untouched, not even an undo step.
    if (!builtIn && !TKRAdditionalElementKinds::instance().Find(code))
        return;

    TKRInsertRequest request;
    request.window = window;
    request.report = report;
    request.reserved = ReservedNames();
    // A band ignores the click target and point. An element goes into InsertTarget, and the click
    // point is mapped into its coordinates: a click at (10, 5) on a label placed at (40, 20) on a
    // band yields the band as target and (50, 25) as point.
    if (!IsBandInsertCode(code)) {
        QWidget *clicked = target ? target : report;
        QWidget *into = InsertTarget(clicked, report);
        request.target = into;
        request.point = clicked == into ? QPoint(x, y) : clicked->mapTo(into, QPoint(x, y));
        if (NeedsDataset(code)) {
            request.dataSet = DatasetForInsert(DataSets(), qobject_cast<QWidget *>(ReportWindow()), ChooseDataset);
            // A cancelled or empty dataset choice ends the insertion before the report is marked
            // modified.
            if (!request.dataSet) {
                FinishInsertion();
                return;
            }
        }
    }

    // From here on the report counts as modified even when creation then yields nothing.
    MarkModified(true);
    ClearSelection();
    QWidget *created = InsertByCode(*m_factory, code, request);
    if (!created) {
        FinishInsertion();
        return;
    }
    // A new band is laid out at once so it takes its place among the others.
    if (IsBandInsertCode(code))
        report->ArrangeBands();
    AfterCreated(created);
    // m_editingAfterInsert makes EditProperties take no undo step of its own, so the insertion and
    // its first edit undo as one step. The guard tracks whether the dialog deleted the element.
    if (m_autoEditAfterInsert) {
        m_editingAfterInsert = true;
        QPointer<QWidget> guard(created);
        const bool changed = EditProperties(created);
        m_editingAfterInsert = false;
        if (!changed) {
            // Cancelled: the element goes again and the report is as it was.
            delete guard.data();
            report->ArrangeBands();
            report->update();
            FinishInsertion();
            return;
        }
        created = guard;
    }
    // The new element is selected and the frame takes focus, so the next keys act on the new
    // element.
    if (created) {
        SetSelection(true, created);
        Mover()->setFocus();
    }
    FinishInsertion();
}

void TKRepDesigner::AfterCreated(QWidget *created)
{
    if (!created)
        return;
    // The cursor follows the current insert mode, which is still set here because FinishInsertion
    // runs only after this call.
    created->setCursor(m_insertMode != 0 ? m_addCursor : Qt::ArrowCursor);
    if (AfterReportComponentCreated)
        AfterReportComponentCreated(created);
}

void TKRepDesigner::FinishInsertion()
{
    // A tool chosen with Shift stays active for the next click; otherwise the designer returns to
    // selection mode.
    if (m_keepInsertMode)
        ApplyCursors();
    else
        SetInsertMode(0);
    UpdateSelectionState();
}

// --- deletion -----------------------------------------------------------------------------------

void TKRepDesigner::DeleteSelection()
{
    // Nothing happens while editing is off, with an empty selection, or while a preview run is
    // printing.
    if (!EditingEnabled() || SelectionCount() == 0 || running(KReport()))
        return;
    // Guarded pointers, because deleting a band also destroys the selected elements on it and a
    // handler may delete elements itself.
    QList<QPointer<QWidget>> selection;
    for (QWidget *w : SelectionList())
        selection.append(w);
    QWidget *first = selection.first();
    // Bands are confirmed only when no OnDeleteElement handler decides and the first selected
    // element is a band. A single band that is blocked from deletion returns silently, and
    // cancelling the prompt leaves everything unchanged.
    if (!OnDeleteElement && isBand(first)) {
        if (selection.size() == 1 && ElementSettings()->Flag(first, TElementSettings::BlockDelete))
            return;
        const QString key = selection.size() == 1 ? QStringLiteral("Verwijder band")
                                                  : QStringLiteral("Verwijder geselecteerde banden");
        if (userPrompt().askOkCancel(qobject_cast<QWidget *>(ReportWindow()), ConfirmTitle, Message(key)) !=
            UserPrompt::Answer::Ok)
            return;
    }
    // The report is marked modified once, before the first delete.
    MarkModified(true);
    // The frame is a child of the band about to go.
    ClearSelection();
    for (const QPointer<QWidget> &element : selection) {
        // Elements blocked from deletion are skipped one by one, while the rest of the selection
        // is still deleted. The handler may veto an element or delete it itself, and in either
        // case the loop moves on.
        if (!element || ElementSettings()->Flag(element, TElementSettings::BlockDelete))
            continue;
        if (OnDeleteElement) {
            bool allow = true;
            OnDeleteElement(this, element, allow);
            if (!allow || !element)
                continue;
        }
        // References to the band are cleared while the band still exists, so they can still be
        // compared with it.
        if (isBand(element))
            clearParentBandReferences(referringObjects(ReportWindow(), KReport()), element);
        delete element.data();
    }
    // The bands are laid out only once, after all deletes.
    if (TDesignKorvelReport *report = KReport()) {
        report->ArrangeBands();
        report->update();
    }
    UpdateSelectionState();
}

// --- clipboard ----------------------------------------------------------------------------------

void TKRepDesigner::CopyToClipboard()
{
    // The handler may veto the copy and sees the whole selection at once. Decorations of the
    // designer are left out of the text.
    if (SelectionCount() == 0)
        return;
    const QList<QWidget *> selection = SelectionList();
    bool allow = true;
    if (OnBeforeCopyToClipboard)
        OnBeforeCopyToClipboard(selection, allow);
    if (!allow)
        return;
    QList<QObject *> elements;
    for (QWidget *w : selection)
        elements.append(w);
    QByteArray text;
    {
        // The suspend object holds element-settings cleanup off until the end of this block, after
        // serialising.
        const TElementSettingsSuspend suspend(ElementSettings());
        text = ElementsToText(elements, [this](const QObject *o) { return IsDesignDecoration(o); });
    }
    // Empty text leaves the clipboard as it was.
    if (text.isEmpty())
        return;
    PutTextOnClipboard(text);
    m_speedButtons->SetEnabled(QStringLiteral("Paste"), true);
    m_menuItems->SetEnabled(QStringLiteral("Paste"), true);
}

void TKRepDesigner::CutToClipboard()
{
    // The veto is asked once, here. The handler is then moved out so that CopyToClipboard does not
    // ask again, and it is restored before deleting. If DeleteSelection's band prompt is then
    // cancelled, the copy stays on the clipboard and the report is unchanged.
    if (!EditingEnabled() || SelectionCount() == 0 || running(KReport()))
        return;
    bool allow = true;
    if (OnBeforeCopyToClipboard)
        OnBeforeCopyToClipboard(SelectionList(), allow);
    // What was refused for the clipboard is not deleted either: it would
    // be gone without a copy.
    if (!allow)
        return;
    const auto handler = std::move(OnBeforeCopyToClipboard);
    OnBeforeCopyToClipboard = nullptr;
    CopyToClipboard();
    OnBeforeCopyToClipboard = handler;
    DeleteSelection();
}

QWidget *TKRepDesigner::PasteTarget() const
{
    // The first selected element, otherwise the report itself.
    if (QWidget *first = Selected(0))
        return first;
    return KReport();
}

bool TKRepDesigner::CanPaste() const
{
    return ClipboardCanPaste();
}

void TKRepDesigner::PasteFromClipboard()
{
    TDesignKorvelReport *report = KReport();
    if (!EditingEnabled() || !report || !ClipboardCanPaste())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    // Decided from the clipboard before pasting. Pasted components keep their settings, while text
    // and pictures become new elements and go through AfterReportComponentCreated like inserted
    // ones.
    const bool componentText = !text.isEmpty() && IsComponentText(text.toUtf8());
    QWidget *target = PasteTarget();
    // Text and pictures change the report as much as components do.
    MarkModified(true);
    ClearSelection();
    const TPasteResult result = korvel::PasteFromClipboard(*this, *m_factory, target);
    QList<QWidget *> pasted;
    // Pasted elements that were destroyed during pasting are dropped.
    for (const QPointer<QWidget> &w : result.pasted)
        if (w)
            pasted.append(w);
    for (QWidget *w : pasted) {
        w->setCursor(Qt::ArrowCursor);
        if (!componentText && AfterReportComponentCreated)
            AfterReportComponentCreated(w);
    }
    // Pasted elements are watched, the bands are laid out, and only then is the survivors'
    // selection restored.
    ElementSettings()->WatchAll();
    report->ArrangeBands();
    report->update();
    for (QWidget *w : pasted)
        if (w)
            SelectElement(w);
    UpdateSelectionState();
}

// --- undo ---------------------------------------------------------------------------------------

void TKRepDesigner::TakeUndoSnapshot()
{
    // A property dialog that is open already holds the state before it.
    if (!UndoEnabled() || m_snapshotsSuspended > 0 || m_undo.HasPending() || !KReport())
        return;
    // The level limit is refreshed before every snapshot, so a changed UndoLevels takes effect on
    // the next step.
    m_undo.SetUndoLevels(UndoLevels());
    m_undo.TakeSnapshot();
}

void TKRepDesigner::ClearUndo()
{
    m_undo.Clear();
}

// Returns false when editing or undo is off, during a preview run, or when there is nothing to
// undo. A successful step leaves the report modified and refreshes the commands.
bool TKRepDesigner::Undo()
{
    if (!EditingEnabled() || !UndoEnabled() || running(KReport()))
        return false;
    if (!m_undo.Undo())
        return false;
    SetModified(true);
    UpdateSelectionState();
    return true;
}

bool TKRepDesigner::Redo()
{
    if (!EditingEnabled() || !UndoEnabled() || running(KReport()))
        return false;
    if (!m_undo.Redo())
        return false;
    SetModified(true);
    UpdateSelectionState();
    return true;
}

// Same conditions as Undo, so the Undo command is enabled exactly when Undo would act.
bool TKRepDesigner::CanUndo() const
{
    return EditingEnabled() && UndoEnabled() && m_undo.CanUndo();
}

bool TKRepDesigner::CanRedo() const
{
    return EditingEnabled() && UndoEnabled() && m_undo.CanRedo();
}

// --- properties and the context menu ------------------------------------------------------------

bool TKRepDesigner::EditProperties(QWidget *element)
{
    // A null element, or an element blocked from editing, returns false. The report itself is
    // never blocked.
    if (!element)
        return false;
    if (element != KReport() && ElementSettings()->Flag(element, TElementSettings::BlockEdit))
        return false;
    const QList<QWidget *> selection = SelectionList();
    // The state before the dialog is kept and becomes an undo step only
    // when the dialog reports a change. Right after an insertion the
    // insertion's own step covers the dialog too.
    const bool ownStep = UndoEnabled() && !m_editingAfterInsert && !m_undo.HasPending() && KReport();
    if (ownStep) {
        m_undo.SetUndoLevels(UndoLevels());
        m_undo.TakePending();
    }
    QPointer<QWidget> guard(element);
    bool changed = false;
    // With two or more elements selected and this element among them, the multi-element handler
    // edits them all. Otherwise the single handler edits this element. With no handler the result
    // is "unchanged".
    if (selection.size() >= 2 && selection.contains(element)) {
        if (EditSeveralProperties)
            changed = EditSeveralProperties(this, selection);
    } else if (OnEditProperties) {
        OnEditProperties(this, element, changed);
    }
    if (!changed) {
        if (ownStep)
            m_undo.DiscardPending();
        return false;
    }
    if (ownStep)
        m_undo.CommitPending();
    // While the counter is raised TakeUndoSnapshot does nothing, so a snapshot asked for during
    // MarkModified does not follow the step just committed.
    ++m_snapshotsSuspended;
    MarkModified(true);
    --m_snapshotsSuspended;
    if (guard)
        guard->update();
    // The dialog may have moved or resized the element, so the frame is refitted and repainted
    // with its parent.
    if (Mover()) {
        Mover()->Fit();
        Mover()->update();
        if (Mover()->parentWidget())
            Mover()->parentWidget()->update();
    }
    UpdateSelectionState();
    return true;
}

bool TKRepDesigner::EditSelectedProperties()
{
    return EditProperties(Selected(0));
}

bool TKRepDesigner::ScriptsOffered() const
{
    // Script entries are offered only when the loader has scripts enabled and the user may edit
    // them.
    return TRuntimeComponentLoader::ScriptsEnabled() && m_scriptEditByUser;
}

QList<ElementMenuEntry> TKRepDesigner::ElementMenuFor(QWidget *element) const
{
    // GroupID 0 means the element belongs to no group. A null element counts as ungrouped and not
    // a band.
    const bool inGroup = element && ElementSettings()->GroupID(element) != 0;
    const ElementMenuSituation situation =
        ElementMenuSituationFor(SelectionCount(), inGroup, isBand(element), ScriptsOffered());
    return ElementMenuEntries(situation, ElementEnabledStateOf(element));
}

void TKRepDesigner::ShowElementMenu(QWidget *element, int x, int y)
{
    if (!element || !EditingEnabled())
        return;
    const QList<ElementMenuEntry> entries = ElementMenuFor(element);
    // An element with no menu entries opens its properties directly.
    if (entries.isEmpty()) {
        // Nothing to choose from: the properties at once.
        ExecuteElementMenuCode(emProperties, element);
        return;
    }
    QPointer<QWidget> guard(element);
    const QPoint global = element->mapToGlobal(QPoint(x, y));
    // Without a chooser no code is picked. The guard stops a command for an element that went away
    // while the menu was open.
    const int code = ChooseFromElementMenu ? ChooseFromElementMenu(entries, global) : int(emNone);
    if (code == emNone || !guard)
        return;
    bool offered = false;
    // Only a code among the offered entries whose mark is not 'D' is run, so a code outside the
    // menu does nothing.
    for (const ElementMenuEntry &e : entries)
        offered = offered || (e.code == code && e.mark != 'D');
    if (offered)
        ExecuteElementMenuCode(code, guard);
}

void TKRepDesigner::ExecuteElementMenuCode(int code, QWidget *element)
{
    if (!element || !EditingEnabled())
        return;
    // Enabling and the ordering and grouping codes mark the report before acting. The range test
    // relies on emBringToFront through emUngroupAll being declared in sequence.
    if (code == emEnabled || (code >= emBringToFront && code <= emUngroupAll))
        MarkModified(true);
    // Same pending-step pattern as EditProperties: the state is kept before the dialog and becomes
    // an undo step only when the dialog reports a change. With no dialog the result is
    // "unchanged".
    const auto dialogStep = [this](const std::function<bool()> &dialog) {
        const bool ownStep = UndoEnabled() && !m_undo.HasPending() && KReport();
        if (ownStep)
            m_undo.TakePending();
        const bool changed = dialog && dialog();
        if (!changed) {
            if (ownStep)
                m_undo.DiscardPending();
            return;
        }
        if (ownStep)
            m_undo.CommitPending();
        ++m_snapshotsSuspended;
        MarkModified(true);
        --m_snapshotsSuspended;
        Refresh();
        UpdateSelectionState();
    };
    switch (code) {
    case emEnabled:
        ToggleEnabled(element);
        break;
    case emProperties:
        if (!ElementSettings()->Flag(element, TElementSettings::BlockEdit) || element == KReport()) {
            QPointer<QWidget> guard(element);
            // After the dialog the element is selected again, but only when at most one element
            // was selected and the element is not the report.
            if (EditProperties(element) && guard && SelectionCount() <= 1 && guard != KReport())
                SetSelection(true, guard);
        }
        break;
    case emOptions:
        if (EditElementOptions)
            dialogStep([this, element] { return EditElementOptions(this, element); });
        break;
    case emScripts:
        if (EditElementScript)
            dialogStep([this, element] { return EditElementScript(this, element); });
        break;
    case emBringToFront:
        BringToFront();
        Refresh();
        break;
    case emSendToBack:
        SendToBack();
        Refresh();
        break;
    case emGroup:
        GroupSelection();
        break;
    case emUngroup:
        UngroupElement(element);
        break;
    case emUngroupAll:
        UngroupSelection();
        break;
    default:
        break;
    }
    UpdateSelectionState();
}

// --- keys ---------------------------------------------------------------------------------------

bool TKRepDesigner::HandleKey(int key, Qt::KeyboardModifiers shift)
{
    // Only Shift, Ctrl and Alt are compared, and each shortcut needs its exact set: Ctrl+Shift+C
    // copies nothing, while Ctrl+Y and Ctrl+Shift+Z both redo. Ctrl+Insert copies and Shift+Insert
    // pastes.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
        // True means the key was consumed, even when the command itself did nothing, for instance
        // with an empty selection.
        DeleteSelection();
        return true;
    }
    if ((key == Qt::Key_C || key == Qt::Key_Insert) && ctrl) {
        CopyToClipboard();
        return true;
    }
    if (key == Qt::Key_X && ctrl) {
        CutToClipboard();
        return true;
    }
    if ((key == Qt::Key_V && ctrl) || (key == Qt::Key_Insert && mods == Qt::ShiftModifier)) {
        PasteFromClipboard();
        return true;
    }
    if (key == Qt::Key_Z && ctrl) {
        Undo();
        return true;
    }
    if ((key == Qt::Key_Y && ctrl) || (key == Qt::Key_Z && ctrlShift)) {
        Redo();
        return true;
    }
    return false;
}

// --- zoom and band display ----------------------------------------------------------------------

int TKRepDesigner::Zoom() const
{
    const TDesignKorvelReport *report = KReport();
    // Without a report the zoom reads as 100 percent.
    return report ? report->Zoom() : 100;
}

void TKRepDesigner::SetZoom(int percent)
{
    TDesignKorvelReport *report = KReport();
    // A value AcceptedZoom refuses changes nothing. After a change the frame is refitted to the
    // rescaled selection.
    const std::optional<int> zoom = AcceptedZoom(percent);
    if (!report || !zoom)
        return;
    report->SetZoom(*zoom);
    RefitMover();
}

// Each step is computed from the current zoom; Zoom100 goes straight to 100 percent.
void TKRepDesigner::ZoomIn() { SetZoom(ZoomedIn(Zoom())); }
void TKRepDesigner::ZoomOut() { SetZoom(ZoomedOut(Zoom())); }
void TKRepDesigner::Zoom100() { SetZoom(100); }

void TKRepDesigner::RefitMover()
{
    if (!Mover())
        return;
    // The frame is fitted and raised only when something is selected, but it is repainted either
    // way.
    if (SelectionCount() > 0) {
        Mover()->Fit();
        Mover()->raise();
    }
    Mover()->update();
}

void TKRepDesigner::RotateBands()
{
    TDesignKorvelReport *report = KReport();
    if (!report)
        return;
    // The counter only grows here. The band list is rebuilt before the layout so the new order is
    // the one that gets laid out.
    ++report->Run().rotateBands;
    report->RebuildBandList();
    report->ArrangeBands();
    RefitMover();
}

void TKRepDesigner::HideBands()
{
    TDesignKorvelReport *report = KReport();
    if (!report)
        return;
    // Toggles the flag and mirrors it on the HideBands menu item.
    report->Run().hideBands = !report->Run().hideBands;
    m_menuItems->SetDown(QStringLiteral("HideBands"), report->Run().hideBands);
    report->ArrangeBands();
    RefitMover();
}

bool TKRepDesigner::BandsHidden() const
{
    const TDesignKorvelReport *report = KReport();
    return report && report->Run().hideBands;
}

void TKRepDesigner::RestoreBands()
{
    TDesignKorvelReport *report = KReport();
    if (!report)
        return;
    // Resets both the rotation and the hiding; this is the same reset NewReport makes.
    report->Run().rotateBands = 0;
    report->Run().hideBands = false;
    m_menuItems->SetDown(QStringLiteral("HideBands"), false);
    report->RebuildBandList();
    report->ArrangeBands();
    RefitMover();
}

// --- printer, new, load -------------------------------------------------------------------------

bool TKRepDesigner::SelectPrinter()
{
    TDesignKorvelReport *report = KReport();
    if (!report)
        return false;
    // Outside a run the report has no page producer: a passing one carries
    // the dialog, the choices land in the report's own settings.
    std::unique_ptr<TKRPrinter> passing;
    TKRPrinter *printer = report->Printer();
    if (!printer) {
        passing = std::make_unique<TKRPrinter>();
        printer = passing.get();
    }
    // The tag is zeroed before PrintSetup, and a value of 1 afterwards reads as "not chosen". The
    // report's own tag is then put back: a tag of 7 becomes 0 during the dialog and 7 again after
    // it, whatever the answer.
    const int tag = report->Tag();
    report->SetTag(0);
    report->PrintSetup(*printer);
    const bool chosen = report->Tag() != 1;
    report->SetTag(tag);
    UpdateSelectionState();
    return chosen;
}

bool TKRepDesigner::ConfirmDiscard()
{
    // An unmodified report is discarded without asking.
    if (!Modified())
        return true;
    return userPrompt().askOkCancel(qobject_cast<QWidget *>(ReportWindow()), ConfirmTitle,
                                    Message(QStringLiteral("Rapport is nog niet opgeslagen"))) ==
           UserPrompt::Answer::Ok;
}

bool TKRepDesigner::NewReport()
{
    if (running(KReport()))
        return false;
    // The handler may veto the new report and may set NewReportDataset, which is cleared
    // beforehand so that a dataset from an earlier call is not reused.
    bool startNew = true;
    NewReportDataset = nullptr;
    if (OnNewReport)
        OnNewReport(qobject_cast<QWidget *>(ReportWindow()), this, 0, startNew);
    if (!startNew)
        return false;
    SetInsertMode(0);
    ClearSelection();
    {
        // The element-settings cleanup is suspended only while the report is cleared.
        const TElementSettingsSuspend suspend(ElementSettings());
        ClearReport();
    }
    if (TDesignKorvelReport *report = KReport()) {
        report->ResetDesign();
        report->Run().rotateBands = 0;
        report->Run().hideBands = false;
    }
    Addons()->Clear();
    // The dataset is prepared after the add-ons are cleared, so it survives the reset.
    if (TDataSet *dataSet = NewReportDataset.data())
        PrepareNewReportDataset(*dataSet);
    RecountGroups();
    // A new report starts without undo steps, unmodified and without a file name.
    ClearUndo();
    SetModified(false);
    SetFileName(QString());
    if (TDesignKorvelReport *report = KReport()) {
        report->ArrangeBands();
        report->update();
    }
    UpdateSelectionState();
    return true;
}

// The dataset an application hands to a new report must be usable by the
// wizard's fields and the report alike: it needs a name, a data source, and
// the captions the application gives its fields.
void TKRepDesigner::PrepareNewReportDataset(TDataSet &dataSet)
{
    QObject *holder = dataSet.parent();
    const Component *owner = dataSet.owner();
    // An unnamed dataset gets a unique name built from a message. A lookup that returns the key
    // itself counts as not found and falls back to the datasetup messages.
    if (dataSet.objectName().isEmpty()) {
        const QString key = QStringLiteral("DefaultTableName");
        QString base = korvel::RuntimeMessage(RuntimeMessages(), key);
        if (base == key)
            base = korvel::RuntimeMessage(DefaultDatasetupMessages(), key);
        dataSet.setObjectName(UniqueComponentName(owner, base));
    }
    // A new data source is made only when none of the holder's direct children already serves this
    // dataset. A dataset without a parent gets no source.
    bool hasSource = false;
    if (holder)
        for (TDataSource *source : holder->findChildren<TDataSource *>(Qt::FindDirectChildrenOnly))
            hasSource = hasSource || source->DataSet() == &dataSet;
    if (!hasSource && holder) {
        auto *source = new TDataSource(holder);
        source->setObjectName(UniqueComponentName(owner, QStringLiteral("DataSource")));
        source->SetDataSet(&dataSet);
    }
    ApplyFieldDisplayLabels(dataSet, FieldDisplayLabels());
}

void TKRepDesigner::LoadReportBytes(const QByteArray &bytes)
{
    // An older file is refused before anything changes, so the undo history and the report stay as
    // they were.
    if (IsOlderDesignerFormat(bytes)) {
        userPrompt().message(qobject_cast<QWidget *>(ReportWindow()), QStringLiteral("Fout"), OlderVersionMessage,
                             UserPrompt::Icon::Error);
        throw stream::Error(OlderVersionMessage);
    }
    TDesignKorvelReport *report = KReport();
    TKorvelRepPrinterSettings remembered;
    // When printer setups are not loaded with reports, the current printer settings are remembered
    // and put back over whatever the file brings, on success and on failure alike.
    const bool keepPrinter = report && !m_saveLoadPrinterSetup;
    if (keepPrinter)
        CopyPrinterSettings(*report->PrinterSettings(), remembered);
    SetInsertMode(0);
    // Whatever happens now, the snapshots belong to the report that goes.
    ClearUndo();
    try {
        const TElementSettingsSuspend suspend(ElementSettings());
        TRuntimeComponentEditor::LoadReportBytes(bytes);
    } catch (...) {
        if (keepPrinter && report)
            CopyPrinterSettings(remembered, *report->PrinterSettings());
        ElementSettings()->WatchAll();
        RecountGroups();
        throw;
    }
    if (keepPrinter && report)
        CopyPrinterSettings(remembered, *report->PrinterSettings());
    ElementSettings()->WatchAll();
    RecountGroups();
    SetModified(false);
    if (report) {
        report->ArrangeBands();
        report->update();
    }
    UpdateSelectionState();
    if (OnLoadReport)
        OnLoadReport(this);
}

// --- selection display --------------------------------------------------------------------------

QString TKRepDesigner::ElementDescription(const QObject *element) const
{
    if (!element)
        return QString();
    // A known base name yields its translated description, and any other base name is shown as it
    // stands.
    const QString base = DesignBaseName(element);
    for (const Description &d : descriptions)
        if (base.compare(QLatin1String(d.baseName), Qt::CaseInsensitive) == 0)
            return Message(QString::fromLatin1(d.key));
    return base;
}

void TKRepDesigner::UpdateSelectionState()
{
    const int count = SelectionCount();
    const bool editing = EditingEnabled();
    const auto both = [this](const QString &name, bool on) {
        m_speedButtons->SetEnabled(name, on);
        m_menuItems->SetEnabled(name, on);
    };
    // Copy needs only a selection, while every command that changes the report also needs editing
    // to be on.
    both(QStringLiteral("Cut"), editing && count > 0);
    both(QStringLiteral("Copy"), count > 0);
    both(QStringLiteral("Delete"), editing && count > 0);
    both(QStringLiteral("Paste"), editing && CanPaste());
    both(QStringLiteral("Undo"), CanUndo());
    both(QStringLiteral("Redo"), CanRedo());
    m_menuItems->SetVisible(QStringLiteral("Undo"), UndoEnabled());
    m_menuItems->SetVisible(QStringLiteral("Redo"), UndoEnabled());
    // Aligning needs at least two elements and equal spacing needs three; centring within the
    // parent and ordering work on one.
    for (const char *name : {"AlignLeft", "AlignRight", "AlignTop", "AlignBottom", "CenterHorizontal",
                             "CenterVertical"})
        both(QString::fromLatin1(name), editing && count >= 2);
    for (const char *name : {"EqualSpaceHorizontal", "EqualSpaceVertical"})
        both(QString::fromLatin1(name), editing && count >= 3);
    for (const char *name : {"ParentCenterHorizontal", "ParentCenterVertical", "BringToFront", "SendToBack"})
        both(QString::fromLatin1(name), editing && count >= 1);
    ShowPositionInfo();
}

void TKRepDesigner::ShowPositionInfo()
{
    QWidget *element = Selected(0);
    // The text is the description, a space and the object name, and it is empty without a
    // selection.
    QString text = element ? ElementDescription(element) + QLatin1Char(' ') + element->objectName() : QString();
    if (OnShowInfo)
        OnShowInfo(element, text);
    // The labels are set through their "text" property, so any widget with such a property can
    // serve as one.
    if (InfoXPosLabel)
        InfoXPosLabel->setProperty("text", element ? QString::number(element->x()) : QString());
    if (InfoYPosLabel)
        InfoYPosLabel->setProperty("text", element ? QString::number(element->y()) : QString());
    if (InfoPanel)
        InfoPanel->setProperty("text", text);
}

// --- command slots ------------------------------------------------------------------------------

void TKRepDesigner::ConnectSlots()
{
    // Each control is connected under a key of holder prefix and name, and the old connection
    // under that key is dropped first, so a second call reconnects instead of doubling the
    // connections.
    for (TKRCommandSlots *holder : {static_cast<TKRCommandSlots *>(m_speedButtons),
                                    static_cast<TKRCommandSlots *>(m_menuItems)}) {
        for (const QString &name : holder->Names()) {
            QObject *control = holder->Slot(name);
            if (!control)
                continue;
            const bool fromMenu = holder == m_menuItems;
            // Connected again after a second call, never twice.
            const QString key = (fromMenu ? QStringLiteral("menu:") : QStringLiteral("button:")) + name;
            disconnect(m_slotConnections.value(key));
            if (auto *action = qobject_cast<QAction *>(control)) {
                m_slotConnections.insert(key, connect(action, &QAction::triggered, this,
                                                      [this, name, fromMenu] { RunSlot(name, fromMenu); }));
            } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
                // The three font style buttons become checkable so that their down state can say
                // whether the style is being set or removed.
                if (name == QLatin1String("FontBold") || name == QLatin1String("FontItalic") ||
                    name == QLatin1String("FontUnderline"))
                    button->setCheckable(true);
                m_slotConnections.insert(key, connect(button, &QAbstractButton::clicked, this,
                                                      [this, name, fromMenu] { RunSlot(name, fromMenu); }));
                // A tool pressed with Shift keeps inserting: the press says so.
                button->removeEventFilter(this);
                button->installEventFilter(this);
            }
        }
    }
    // The font boxes: a name or size chosen (or typed and confirmed) goes to
    // the selection, or to the report without one.
    if (FontComboBox) {
        // An empty font box is filled with the system's font families; a box that already has
        // items keeps them.
        if (FontComboBox->count() == 0)
            FontComboBox->addItems(QFontDatabase::families());
        disconnect(m_slotConnections.value(QStringLiteral("box:FontName")));
        m_slotConnections.insert(QStringLiteral("box:FontName"),
                                 connect(FontComboBox.data(), &QComboBox::textActivated, this,
                                         [this](const QString &name) { SetFontName(name); }));
    }
    if (FontSizeComboBox) {
        disconnect(m_slotConnections.value(QStringLiteral("box:FontSize")));
        m_slotConnections.insert(QStringLiteral("box:FontSize"),
                                 connect(FontSizeComboBox.data(), &QComboBox::textActivated, this,
                                         [this](const QString &size) { SetFontSize(size); }));
    }
    UpdateSelectionState();
}

void TKRepDesigner::RunSlot(const QString &name, bool fromMenu)
{
    // Insert codes are taken only from tool buttons; a menu item with the same name falls through
    // to the commands. Shift counts when it was held at the press or is held now, and the recorded
    // press is then reset.
    for (const TKRInsertCode &code : InsertCodes())
        if (!fromMenu && name == QLatin1String(code.slot)) {
            SelectTool(code.code, m_toolPressedWithShift ||
                                      QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
            m_toolPressedWithShift = false;
            return;
        }
    const TKRCommandSlots *holder = fromMenu ? static_cast<TKRCommandSlots *>(m_menuItems)
                                             : static_cast<TKRCommandSlots *>(m_speedButtons);
    // A pushed style button gives 1 and a released one gives -1. The reference capture is valid
    // because the command runs before this function returns.
    const auto styleChange = [&] { return holder->IsDown(name) ? 1 : -1; };
    const QHash<QString, std::function<void()>> commands = {
        {QStringLiteral("Cut"), [this] { CutToClipboard(); }},
        {QStringLiteral("Copy"), [this] { CopyToClipboard(); }},
        {QStringLiteral("Paste"), [this] { PasteFromClipboard(); }},
        {QStringLiteral("Delete"), [this] { DeleteSelection(); }},
        {QStringLiteral("Undo"), [this] { Undo(); }},
        {QStringLiteral("Redo"), [this] { Redo(); }},
        {QStringLiteral("BringToFront"), [this] { MarkModified(true); BringToFront(); }},
        {QStringLiteral("SendToBack"), [this] { MarkModified(true); SendToBack(); }},
        {QStringLiteral("AlignLeft"), [this] { AlignLeft(); }},
        {QStringLiteral("AlignRight"), [this] { AlignRight(); }},
        {QStringLiteral("AlignTop"), [this] { AlignTop(); }},
        {QStringLiteral("AlignBottom"), [this] { AlignBottom(); }},
        {QStringLiteral("CenterHorizontal"), [this] { CenterHorizontal(); }},
        {QStringLiteral("CenterVertical"), [this] { CenterVertical(); }},
        {QStringLiteral("ParentCenterHorizontal"), [this] { ParentCenterHorizontal(); }},
        {QStringLiteral("ParentCenterVertical"), [this] { ParentCenterVertical(); }},
        {QStringLiteral("EqualSpaceHorizontal"), [this] { EqualSpaceHorizontal(); }},
        {QStringLiteral("EqualSpaceVertical"), [this] { EqualSpaceVertical(); }},
        {QStringLiteral("FontBold"), [&, this] { SetFontStyle(styleChange(), 0, 0); }},
        {QStringLiteral("FontUnderline"), [&, this] { SetFontStyle(0, styleChange(), 0); }},
        {QStringLiteral("FontItalic"), [&, this] { SetFontStyle(0, 0, styleChange()); }},
        {QStringLiteral("TextLeftAlign"), [this] { SetTextAlignment(0); }},
        {QStringLiteral("TextRightAlign"), [this] { SetTextAlignment(1); }},
        {QStringLiteral("TextCenter"), [this] { SetTextAlignment(2); }},
        {QStringLiteral("SelectPrinter"), [this] { SelectPrinter(); }},
        {QStringLiteral("ShowDatafields"), [this] { SetShowDatafieldListbox(!m_showDatafieldListbox); }},
        {QStringLiteral("Zoom100"), [this] { Zoom100(); }},
        {QStringLiteral("ZoomIn"), [this] { ZoomIn(); }},
        {QStringLiteral("ZoomOut"), [this] { ZoomOut(); }},
        {QStringLiteral("RotateBands"), [this] { RotateBands(); }},
        {QStringLiteral("HideBands"), [this] { HideBands(); }},
        {QStringLiteral("RestoreBands"), [this] { RestoreBands(); }},
    };
    // Names not in the table run nothing, but the states are still refreshed below.
    if (const auto command = commands.value(name))
        command();
    // The three text-alignment buttons behave as a radio group: the one clicked is down and the
    // other two are up.
    if (name == QLatin1String("TextLeftAlign") || name == QLatin1String("TextRightAlign") ||
        name == QLatin1String("TextCenter"))
        for (const char *other : {"TextLeftAlign", "TextRightAlign", "TextCenter"})
            m_speedButtons->SetDown(QString::fromLatin1(other), name == QLatin1String(other));
    UpdateSelectionState();
}

bool TKRepDesigner::eventFilter(QObject *watched, QEvent *event)
{
    // The press comes before the button's clicked signal, so RunSlot finds the Shift state
    // recorded here.
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QAbstractButton *>(watched))
        m_toolPressedWithShift = static_cast<QMouseEvent *>(event)->modifiers().testFlag(Qt::ShiftModifier);
    return TRuntimeComponentEditor::eventFilter(watched, event);
}

// --- design owner -------------------------------------------------------------------------------

QList<TDataSet *> TKRepDesigner::KnownDataSets() const
{
    // The datasets the designer works with are the ones it reports as known to the report.
    return DataSets();
}

} // namespace korvel
