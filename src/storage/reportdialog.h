#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "datasetup/databasesettings.h"
#include "datasetup/queryparameters.h"
#include "platform/component.h"
#include "report/design/designreport.h"
#include "preview/preview.h"
#include "report/printersettings.h"

namespace korvel {

class TDataSet;
class TKRDLoader;
class TLabelSettings;
class TReportPrintForm;

// The printer settings a report dialog applies to reports, with the
// printer's calibration in millimetres.
class TKRDPrinterSettings : public TKorvelRepPrinterSettings
{
    Q_OBJECT
    Q_PROPERTY(double PrintOffsetVerticalMM READ PrintOffsetVerticalMM WRITE SetPrintOffsetVerticalMM)
    Q_PROPERTY(double PrintOffsetHorizontalMM READ PrintOffsetHorizontalMM WRITE SetPrintOffsetHorizontalMM)

public:
    explicit TKRDPrinterSettings(QObject *parent = nullptr) : TKorvelRepPrinterSettings(parent) {}
    double PrintOffsetVerticalMM() const { return m_vertical; }
    void SetPrintOffsetVerticalMM(double mm) { m_vertical = mm; }
    double PrintOffsetHorizontalMM() const { return m_horizontal; }
    void SetPrintOffsetHorizontalMM(double mm) { m_horizontal = mm; }

private:
    double m_vertical = 0;
    double m_horizontal = 0;
};

// The shell's only way to reports: opens a report file in a hidden viewing
// window and shows its preview. Carries the settings the shell wants
// applied to every report and copies them in each time it makes a window.
class TReportPrinterDialog : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(bool PrepareAutomatically MEMBER PrepareAutomatically)
    Q_PROPERTY(bool PrintIfEmpty MEMBER PrintIfEmpty)
    Q_PROPERTY(bool UseDataModules MEMBER UseDataModules)
    Q_PROPERTY(bool UseCurrentDatasets MEMBER UseCurrentDatasets)
    Q_PROPERTY(bool SaveLoadPrinterSetup MEMBER SaveLoadPrinterSetup)
    Q_PROPERTY(bool ShowFilterBeforePrint MEMBER ShowFilterBeforePrint)
    Q_PROPERTY(bool ScriptsEnabled MEMBER ScriptsEnabled)
    Q_PROPERTY(bool UsePrinterSettings MEMBER UsePrinterSettings)
    Q_PROPERTY(bool UseModalPreview MEMBER UseModalPreview)
    Q_PROPERTY(korvel::TKRDPrinterSettings *PrinterSettings READ printerSettings)
    Q_PROPERTY(korvel::TLabelSettings *LabelSettings READ labelSettings)
    Q_PROPERTY(korvel::TKREnums::TFormStyle PrevFormStyle MEMBER PrevFormStyle)
    Q_PROPERTY(WindowState PreviewInitialState MEMBER PreviewInitialState)
    Q_PROPERTY(int PreviewWidth READ PreviewWidth WRITE setPreviewWidth)
    Q_PROPERTY(int PreviewHeight READ PreviewHeight WRITE setPreviewHeight)
    Q_PROPERTY(QString SessionName MEMBER SessionName)
    Q_PROPERTY(QString Version READ Version WRITE setVersion)

public:
    enum WindowState { wsNormal, wsMinimized, wsMaximized };
    Q_ENUM(WindowState)

    using TReportFormEvent = std::function<void(QWidget *window, QObject *loader)>;

    explicit TReportPrinterDialog(QObject *owner = nullptr);
    ~TReportPrinterDialog() override;

    bool PrepareAutomatically = false;
    bool PrintIfEmpty = true;
    bool UseDataModules = false;
    bool UseCurrentDatasets = false;
    bool SaveLoadPrinterSetup = false;
    bool ShowFilterBeforePrint = false;
    bool ScriptsEnabled = true;
    bool UsePrinterSettings = false;
    bool UseModalPreview = false;
    TFormStyle PrevFormStyle = TFormStyle::fsNormal;
    WindowState PreviewInitialState = wsMaximized;
    QString SessionName;
    // When set, previews go into this control instead of a preview window.
    QPointer<TKRPreview> KRPreview;
    // Where the viewing window looks for KRDESIGN.INI; the executable's
    // folder unless set.
    QString SettingsFolder;

    TKRDPrinterSettings *printerSettings() const { return m_printerSettings; }
    TLabelSettings *labelSettings() const { return m_labelSettings; }
    // Zero or less reads as 500, the size a preview window opens with.
    int PreviewWidth() const { return m_previewWidth > 0 ? m_previewWidth : 500; }
    int PreviewHeight() const { return m_previewHeight > 0 ? m_previewHeight : 500; }
    void setPreviewWidth(int w) { m_previewWidth = w; }
    void setPreviewHeight(int h) { m_previewHeight = h; }
    QString Version() const { return QStringLiteral("1.59.0"); }
    void setVersion(const QString &) {}

    // --- events, copied to the report or the loader when assigned
    TCustomKorvelRep::TKRReportBeforePrintEvent BeforePrint;
    TCustomKorvelRep::TKRReportNotifyEvent OnStartPage;
    TCustomKorvelRep::TKRReportNotifyEvent OnEndPage;
    TCustomKorvelRep::TNotifyEvent AfterPrint;
    TCustomKorvelRep::TNotifyEvent AfterPreview;
    TCustomKorvelRep::TKRNeedDataEvent OnNeedData;
    std::function<void(TDataSet *dataSet)> BeforeOpenDataset;
    std::function<void(TDataSet *dataSet)> OnCalcFields;
    TDesignKorvelReport::TKRBeforeExecuteScriptEvent BeforeExecuteScript;
    std::function<void(QObject *band, bool &printBand)> BandBeforePrint;
    std::function<void(QObject *image, QImage &picture)> DBImageBeforePrint;
    std::function<void(QObject *sender)> OnLoadReport;
    TKRGetQueryParamsEvent BeforeGetQueryParams;
    TReportFormEvent AfterReportFormCreated;
    TReportFormEvent AfterReportLoaded;

    // Loads the report file and shows its preview; true when it was loaded.
    // A file that cannot be loaded gives false without any message, and so
    // does a request made while another report is still being shown.
    virtual bool ShowReport(const QString &fileName);
    // The load step of ShowReport from bytes (a stream or a blob field).
    bool ShowReportBytes(const QByteArray &bytes);

    // Steps 1 and 2 of ShowReport: a fresh viewing window with the report
    // loaded and the settings applied. False (and no window) when the file
    // could not be loaded; LastLoadError() then says why.
    bool OpenReportWindow(const QString &fileName);
    bool OpenReportWindowBytes(const QByteArray &bytes);
    TReportPrintForm *ReportWindow() const;
    TKRDLoader *Loader() const;
    // Frees the viewing window (and the preview's pages when attached).
    void ReleaseWindow();
    QString LastLoadError() const { return m_lastLoadError; }

    // The settings copied into report, loader and window (steps 1-4).
    void ApplySettings(TDesignKorvelReport *report, TKRDLoader *loader);

    QList<DefinedProperty> definedProperties() override;

protected:
    // The dataset owner for grid reports.
    QPointer<QObject> m_alternativeDatasetOwner;
    QPointer<QWidget> m_window;

private:
    bool OpenReportWindowWith(const std::function<void(TKRDLoader &)> &load);
    void Preview(TDesignKorvelReport *report);
    bool ShowWith(const std::function<bool()> &open);

    TKRDPrinterSettings *m_printerSettings;
    TLabelSettings *m_labelSettings;
    int m_previewWidth = 0;
    int m_previewHeight = 0;
    QString m_lastLoadError;
    bool m_destroying = false;
    // Set while ShowReport runs: the run processes events, and a second
    // request arriving then must not free the window being generated.
    bool m_showing = false;
    bool m_opening = false;
};

class TReportDesignerDialog : public TReportPrinterDialog
{
    Q_OBJECT
    Q_PROPERTY(UserSettingsFlags UserSettings READ userSettings WRITE setUserSettings)
    Q_PROPERTY(EditorSettingsFlags EditorSettings READ editorSettings WRITE setEditorSettings)
    Q_PROPERTY(korvel::TKRDatabaseSettings *SQLSettings READ sqlSettings)
    Q_PROPERTY(QString DefaultFileExtension READ DefaultFileExtension WRITE setDefaultFileExtension)
    Q_PROPERTY(QString DefaultFileFilter MEMBER DefaultFileFilter)
    Q_PROPERTY(QString DefaultOpenDir MEMBER DefaultOpenDir)
    Q_PROPERTY(QString DefaultSaveDir MEMBER DefaultSaveDir)
    Q_PROPERTY(QStringList FieldDisplayLabels MEMBER FieldDisplayLabels)
    Q_PROPERTY(QStringList IndexDisplayLabels MEMBER IndexDisplayLabels)
    Q_PROPERTY(QStringList DatasetDisplayLabels MEMBER DatasetDisplayLabels)
    Q_PROPERTY(QStringList AvailableDatasetNames MEMBER AvailableDatasetNames)
    Q_PROPERTY(QStringList AvailableDatabaseNames MEMBER AvailableDatabaseNames)
    Q_PROPERTY(QStringList AvailableTableNames MEMBER AvailableTableNames)
    Q_PROPERTY(QString HelpFile MEMBER HelpFile)
    Q_PROPERTY(bool NewReportGridSpanPages MEMBER NewReportGridSpanPages)

public:
    enum UserSetting {
        AllowSQLEdit = 0x01,
        AllowDatasetEdit = 0x02,
        QueriesOnlyInExpert = 0x04,
        QueriesOnlyInDBSetup = 0x08,
        AllowNewCalcFields = 0x10,
        AllowBlockEdit = 0x20,
        AllowScriptEdit = 0x40,
    };
    Q_DECLARE_FLAGS(UserSettingsFlags, UserSetting)
    Q_FLAG(UserSettingsFlags)

    enum EditorSetting {
        UndoEnabled = 0x01,
        SaveBackupFiles = 0x02,
        AutoEditAfterInsert = 0x04,
        ShowDatafieldListbox = 0x08,
        DatafieldsSorted = 0x10,
        ShowScriptIndicator = 0x20,
    };
    Q_DECLARE_FLAGS(EditorSettingsFlags, EditorSetting)
    Q_FLAG(EditorSettingsFlags)

    explicit TReportDesignerDialog(QObject *owner = nullptr);

    UserSettingsFlags UserSettings = UserSettingsFlags(AllowSQLEdit | AllowDatasetEdit | AllowBlockEdit | AllowScriptEdit);
    EditorSettingsFlags EditorSettings =
        EditorSettingsFlags(AutoEditAfterInsert | ShowDatafieldListbox | DatafieldsSorted | ShowScriptIndicator);
    QString DefaultFileFilter = QStringLiteral("Rapporten|*.KR3");
    QString DefaultOpenDir;
    QString DefaultSaveDir;
    QString HelpFile;
    bool NewReportGridSpanPages = false;
    QStringList FieldDisplayLabels, IndexDisplayLabels, DatasetDisplayLabels;
    QStringList AvailableDatasetNames, AvailableDatabaseNames, AvailableTableNames;
    // When set, a new report is built as a copy of this grid.
    QPointer<QWidget> NewReportGrid;

    std::function<void(QObject *component)> AfterReportComponentCreated;
    std::function<void(QObject *field, QString &caption)> OnShowDatafield;
    std::function<void(QWidget *window, QObject *designer, int reserved, bool &startNew)> OnNewReport;
    std::function<void(QObject *sender)> OnSaveReport;

    UserSettingsFlags userSettings() const { return UserSettings; }
    void setUserSettings(UserSettingsFlags s) { UserSettings = s; }
    EditorSettingsFlags editorSettings() const { return EditorSettings; }
    void setEditorSettings(EditorSettingsFlags s) { EditorSettings = s; }
    TKRDatabaseSettings *sqlSettings() const { return m_sqlSettings; }

    QString DefaultFileExtension() const { return m_defaultFileExtension; }
    // Empty is ignored; a leading "*" goes (the rest is cut to 10
    // characters); a missing dot is put in front.
    void setDefaultFileExtension(const QString &extension);

    // Opens the designer window on the named report and returns when it
    // closes; always 1. Without a registered designer window nothing opens.
    int EditReport(const QString &name, bool startNew);

    // The designer layer registers its window here at start-up, so that this
    // layer never depends on it; an empty function unregisters.
    using TDesignerWindow = std::function<int(TReportDesignerDialog &dialog, const QString &name, bool startNew)>;
    static void SetDesignerWindow(TDesignerWindow window);
    static bool HasDesignerWindow();

    QList<DefinedProperty> definedProperties() override;

private:
    QString m_defaultFileExtension = QStringLiteral(".KR3");
    TKRDatabaseSettings *m_sqlSettings;
};

} // namespace korvel

Q_DECLARE_OPERATORS_FOR_FLAGS(korvel::TReportDesignerDialog::UserSettingsFlags)
Q_DECLARE_OPERATORS_FOR_FLAGS(korvel::TReportDesignerDialog::EditorSettingsFlags)
