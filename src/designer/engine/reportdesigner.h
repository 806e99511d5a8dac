#pragma once

#include "designer/engine/commandslots.h"
#include "designer/engine/componenteditor.h"
#include "designer/engine/datasetselect.h"
#include "designer/engine/elementmenu.h"
#include "designer/engine/undostack.h"
#include "datasetup/databasesettings.h"
#include "report/design/designowner.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;

namespace korvel {

class TDataSet;
class TDesignKorvelReport;
class TKRDCtrlFactory;
class TReportDesignerDialog;

// The report designer engine: the component editor specialised for one
// designable report. It inserts bands and elements where the user clicks,
// deletes, copies, cuts and pastes through the clipboard, undoes and
// redoes, offers the element context menu, zooms and drives the band
// display, and tells its window what happened through its events.
class TKRepDesigner : public TRuntimeComponentEditor, public TKRDesignOwner
{
    Q_OBJECT
    Q_PROPERTY(QObject *KReport READ KReportObject WRITE SetKReportObject STORED false)
    Q_PROPERTY(int AddCursor READ AddCursorValue WRITE SetAddCursorValue)
    Q_PROPERTY(bool AllowBlockEdit READ AllowBlockEdit WRITE SetAllowBlockEdit)
    Q_PROPERTY(bool AllowNewCalcFields READ AllowNewCalcFields WRITE SetAllowNewCalcFields)
    Q_PROPERTY(bool AllowSQLEdit READ AllowSQLEdit WRITE SetAllowSQLEdit)
    Q_PROPERTY(bool AutoEditAfterInsert READ AutoEditAfterInsert WRITE SetAutoEditAfterInsert)
    Q_PROPERTY(QStringList AvailableDatasetNames READ AvailableDatasetNames WRITE SetAvailableDatasetNames)
    Q_PROPERTY(QStringList AvailableDatabaseNames READ AvailableDatabaseNames WRITE SetAvailableDatabaseNames)
    Q_PROPERTY(QStringList AvailableTableNames READ AvailableTableNames WRITE SetAvailableTableNames)
    Q_PROPERTY(QFont BandNameFont READ BandNameFont WRITE SetBandNameFont)
    Q_PROPERTY(int BandNameColor READ BandNameColor WRITE SetBandNameColor)
    Q_PROPERTY(int ComponentFrameColor READ ComponentFrameColor WRITE SetComponentFrameColor)
    Q_PROPERTY(int ComponentFrameStyle READ ComponentFrameStyle WRITE SetComponentFrameStyle)
    Q_PROPERTY(bool DatafieldsSorted READ DatafieldsSorted WRITE SetDatafieldsSorted)
    Q_PROPERTY(QStringList DatasetDisplayLabels READ DatasetDisplayLabels WRITE SetDatasetDisplayLabels)
    Q_PROPERTY(QStringList FieldDisplayLabels READ FieldDisplayLabels WRITE SetFieldDisplayLabels)
    Q_PROPERTY(QStringList IndexDisplayLabels READ IndexDisplayLabels WRITE SetIndexDisplayLabels)
    Q_PROPERTY(QString DefaultFileFilter READ DefaultFileFilter WRITE SetDefaultFileFilter)
    Q_PROPERTY(bool SaveLoadPrinterSetup READ SaveLoadPrinterSetup WRITE SetSaveLoadPrinterSetup)
    Q_PROPERTY(bool ScriptEditByUser READ ScriptEditByUser WRITE SetScriptEditByUser)
    Q_PROPERTY(bool ShowBandNames READ ShowBandNames WRITE SetShowBandNames)
    Q_PROPERTY(bool ShowComponentFrames READ ShowComponentFrames WRITE SetShowComponentFrames)
    Q_PROPERTY(bool ShowDatafieldListbox READ ShowDatafieldListbox WRITE SetShowDatafieldListbox)
    Q_PROPERTY(bool ShowScriptIndicator READ ShowScriptIndicator WRITE SetShowScriptIndicator)
    Q_PROPERTY(korvel::TKRDatabaseSettings *SQLSettings READ SQLSettings)

public:
    static const QString OlderVersionMessage;

    explicit TKRepDesigner(Component *owner = nullptr, QObject *parent = nullptr);
    ~TKRepDesigner() override;

    // --- the report
    TDesignKorvelReport *KReport() const;
    // Also makes this engine the report's design owner.
    void SetKReport(TDesignKorvelReport *report);
    QObject *KReportObject() const;
    void SetKReportObject(QObject *report);

    // --- settings
    Qt::CursorShape AddCursor() const { return m_addCursor; }
    void SetAddCursor(Qt::CursorShape shape);
    int AddCursorValue() const { return int(m_addCursor); }
    void SetAddCursorValue(int shape) { SetAddCursor(Qt::CursorShape(shape)); }
    bool AllowBlockEdit() const { return m_allowBlockEdit; }
    void SetAllowBlockEdit(bool on) { m_allowBlockEdit = on; }
    bool AllowNewCalcFields() const { return m_allowNewCalcFields; }
    void SetAllowNewCalcFields(bool on) { m_allowNewCalcFields = on; }
    bool AllowSQLEdit() const { return m_allowSQLEdit; }
    void SetAllowSQLEdit(bool on) { m_allowSQLEdit = on; }
    bool AutoEditAfterInsert() const { return m_autoEditAfterInsert; }
    void SetAutoEditAfterInsert(bool on) { m_autoEditAfterInsert = on; }
    // Blank lines are dropped on assignment.
    QStringList AvailableDatasetNames() const { return m_availableDatasetNames; }
    void SetAvailableDatasetNames(const QStringList &names);
    QStringList AvailableDatabaseNames() const { return m_availableDatabaseNames; }
    void SetAvailableDatabaseNames(const QStringList &names);
    QStringList AvailableTableNames() const { return m_availableTableNames; }
    void SetAvailableTableNames(const QStringList &names);
    QFont BandNameFont() const override { return m_bandNameFont; }
    void SetBandNameFont(const QFont &font);
    int BandNameColor() const override { return m_bandNameColor; }
    void SetBandNameColor(int colour);
    int ComponentFrameColor() const override { return m_componentFrameColor; }
    void SetComponentFrameColor(int colour);
    int ComponentFrameStyle() const override { return m_componentFrameStyle; }
    void SetComponentFrameStyle(int style);
    bool DatafieldsSorted() const { return m_datafieldsSorted; }
    void SetDatafieldsSorted(bool on) { m_datafieldsSorted = on; }
    QStringList DatasetDisplayLabels() const { return m_datasetDisplayLabels; }
    void SetDatasetDisplayLabels(const QStringList &lines) { m_datasetDisplayLabels = lines; }
    QStringList FieldDisplayLabels() const { return m_fieldDisplayLabels; }
    void SetFieldDisplayLabels(const QStringList &lines) { m_fieldDisplayLabels = lines; }
    QStringList IndexDisplayLabels() const { return m_indexDisplayLabels; }
    void SetIndexDisplayLabels(const QStringList &lines) { m_indexDisplayLabels = lines; }
    QString DefaultFileFilter() const { return m_defaultFileFilter; }
    void SetDefaultFileFilter(const QString &filter) { m_defaultFileFilter = filter; }
    bool SaveLoadPrinterSetup() const { return m_saveLoadPrinterSetup; }
    void SetSaveLoadPrinterSetup(bool on) { m_saveLoadPrinterSetup = on; }
    bool ScriptEditByUser() const { return m_scriptEditByUser; }
    void SetScriptEditByUser(bool on) { m_scriptEditByUser = on; }
    bool ShowBandNames() const override { return m_showBandNames; }
    void SetShowBandNames(bool on);
    bool ShowComponentFrames() const override { return m_showComponentFrames; }
    void SetShowComponentFrames(bool on);
    bool ShowDatafieldListbox() const { return m_showDatafieldListbox; }
    void SetShowDatafieldListbox(bool on);
    bool ShowScriptIndicator() const { return m_showScriptIndicator; }
    void SetShowScriptIndicator(bool on);
    TKRDatabaseSettings *SQLSettings() const { return m_sqlSettings; }
    TKRDCtrlFactory *Factory() const { return m_factory; }
    TKRSpeedButtons *SpeedButtons() const { return m_speedButtons; }
    TKRMenuItems *MenuItems() const { return m_menuItems; }
    TDesignUndoStack &UndoStack() { return m_undo; }

    // Property bar and status bar controls; cleared when they go.
    QPointer<QWidget> EditorCombobox;
    QPointer<QWidget> EditorEditControl;
    QPointer<QWidget> EditorTypeLabel;
    QPointer<QComboBox> FontComboBox;
    QPointer<QComboBox> FontSizeComboBox;
    QPointer<QWidget> InfoPanel;
    QPointer<QWidget> InfoXPosLabel;
    QPointer<QWidget> InfoYPosLabel;
    QPointer<QWidget> InfoPosLabelDivider;

    // The user and editor settings and the lists and events the designer
    // dialog hands to the engine when it opens the designer.
    void ApplyDialogSettings(const TReportDesignerDialog &dialog);

    // --- events
    // After every change of the selection, however it came about. It stands
    // in for the editor's event of the same name, which the designer keeps
    // for itself so that the command states follow every change.
    std::function<void(QWidget *element)> OnSelectionChanged;
    std::function<void(TKRepDesigner *designer, QObject *element, bool &changed)> OnEditProperties;
    std::function<void(TKRepDesigner *designer, int insertCode)> OnDesignStateChanged;
    std::function<void(TKRepDesigner *designer, QObject *element, bool &allow)> OnDeleteElement;
    std::function<void(QObject *element, QString &text)> OnShowInfo;
    std::function<void(const QList<QWidget *> &selection, bool &allow)> OnBeforeCopyToClipboard;
    std::function<void(QObject *field, QString &caption)> OnShowDatafield;
    std::function<void(QObject *component)> AfterReportComponentCreated;
    std::function<void(QWidget *window, QObject *designer, int reserved, bool &startNew)> OnNewReport;
    // The main dataset an OnNewReport handler supplies for the new report
    // (the wizard then skips its dataset page); cleared before each call.
    QPointer<TDataSet> NewReportDataset;
    std::function<void(QObject *sender)> OnLoadReport;
    std::function<void(QObject *sender)> OnSaveReport;

    // --- hooks the window (and tests) fill
    // The common dialog for two or more selected elements; true when it
    // changed something. Without it nothing is edited.
    std::function<bool(TKRepDesigner *designer, const QList<QWidget *> &elements)> EditSeveralProperties;
    // The element options dialog (context menu code 2) and the script
    // editor (code 3); true when they changed something.
    std::function<bool(TKRepDesigner *designer, QWidget *element)> EditElementOptions;
    std::function<bool(TKRepDesigner *designer, QWidget *element)> EditElementScript;
    // Shows the element menu at a screen point and returns the chosen
    // code, emNone when dismissed; the real modal menu by default.
    std::function<int(const QList<ElementMenuEntry> &entries, const QPoint &global)> ChooseFromElementMenu;
    // Which of several datasets a new data-field element is bound to; the
    // "Selectie" dialog by default.
    TDatasetChooser ChooseDataset;

    // After the window filled the slots: every control gets its command
    // (a tool button with Shift held keeps the insert mode).
    void ConnectSlots();

    // --- insert mode
    int InsertMode() const { return m_insertMode; }
    void SetInsertMode(int code);
    // Set by the window when the tool button was pressed with Shift: the
    // insert mode stays after an insertion.
    bool KeepInsertMode() const { return m_keepInsertMode; }
    void SetKeepInsertMode(bool on) { m_keepInsertMode = on; }
    // A tool button pressed: its code, Shift keeping the mode.
    void SelectTool(int code, bool shiftHeld);

    // --- commands
    void InsertAt(QWidget *target, int x, int y) override;
    void DeleteSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    bool CanPaste() const;
    // Only while editing is enabled and UndoEnabled is on; false when there
    // was nothing to undo (redo).
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    void TakeUndoSnapshot() override;

    bool EditProperties(QWidget *element) override;
    bool EditSelectedProperties();
    void ShowElementMenu(QWidget *element, int x, int y) override;
    // The context menu's command, as if chosen for element.
    void ExecuteElementMenuCode(int code, QWidget *element);
    // The entries the menu for element would show.
    QList<ElementMenuEntry> ElementMenuFor(QWidget *element) const;
    bool HandleKey(int key, Qt::KeyboardModifiers shift) override;

    int Zoom() const;
    void SetZoom(int percent);
    void ZoomIn();
    void ZoomOut();
    void Zoom100();

    void RotateBands();
    void HideBands();
    bool BandsHidden() const;
    void RestoreBands();

    // The report's printer setup; false when cancelled or impossible.
    bool SelectPrinter();
    // True when nothing is unsaved or the user chose to go on without saving.
    bool ConfirmDiscard();
    // An empty report; false when OnNewReport declined.
    bool NewReport();
    // Names the dataset OnNewReport supplied when it has no name, gives it
    // a data source when it has none, and its fields their display labels.
    void PrepareNewReportDataset(TDataSet &dataSet);
    // Loading (also through OpenReport): the designer's printer settings
    // stay unless SaveLoadPrinterSetup, files of the older format are
    // refused with a message, the undo steps and group counter start anew.
    void LoadReportBytes(const QByteArray &bytes) override;

    // Minimal until the property bar exists: command states and the
    // description raised through OnShowInfo.
    void UpdateSelectionState();
    void ShowPositionInfo();
    // The description of an element for the property bar's type caption.
    QString ElementDescription(const QObject *element) const;
    // The text of a RuntimeMessages key with the designer's fallbacks.
    QString Message(const QString &key) const;

    // --- TKRDesignOwner
    QList<TDataSet *> KnownDataSets() const override;
    bool ScriptsEnabled() const override { return TRuntimeComponentLoader::ScriptsEnabled(); }
    bool ShowScriptMarkers() const override { return m_showScriptIndicator; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyCursors();
    void AfterCreated(QWidget *created);
    void FinishInsertion();
    void RepaintBands();
    void RunSlot(const QString &name, bool fromMenu);
    void ClearUndo();
    QWidget *PasteTarget() const;
    // The selection frame back around the selection after a zoom or a load.
    void RefitMover();
    std::function<bool(const QString &)> ReservedNames() const;
    bool ScriptsOffered() const;

    TKRDCtrlFactory *m_factory;
    TKRSpeedButtons *m_speedButtons;
    TKRMenuItems *m_menuItems;
    TKRDatabaseSettings *m_sqlSettings;
    TDesignUndoStack m_undo;
    QPointer<TDesignKorvelReport> m_designReport;

    int m_insertMode = -1;
    bool m_keepInsertMode = false;
    bool m_toolPressedWithShift = false;
    QHash<QString, QMetaObject::Connection> m_slotConnections;
    // Snapshots are not taken while a property dialog (whose state before
    // was already kept) marks the report changed.
    int m_snapshotsSuspended = 0;
    bool m_editingAfterInsert = false;

    Qt::CursorShape m_addCursor = Qt::ArrowCursor;
    bool m_allowBlockEdit = false;
    bool m_allowNewCalcFields = false;
    bool m_allowSQLEdit = true;
    bool m_autoEditAfterInsert = true;
    QStringList m_availableDatasetNames;
    QStringList m_availableDatabaseNames;
    QStringList m_availableTableNames;
    QFont m_bandNameFont;
    int m_bandNameColor;
    int m_componentFrameColor;
    int m_componentFrameStyle;
    bool m_datafieldsSorted = false;
    QStringList m_datasetDisplayLabels;
    QStringList m_fieldDisplayLabels;
    QStringList m_indexDisplayLabels;
    QString m_defaultFileFilter;
    bool m_saveLoadPrinterSetup = false;
    bool m_scriptEditByUser = false;
    bool m_showBandNames = true;
    bool m_showComponentFrames = false;
    bool m_showDatafieldListbox = true;
    bool m_showScriptIndicator = false;
};

// True when bytes begin with a 16-bit mark of the older designer format
// (0x0406 or lower), which this designer does not read.
bool IsOlderDesignerFormat(const QByteArray &bytes);

} // namespace korvel
