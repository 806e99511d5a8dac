#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace korvel {

// The shell's only way to reports: opens a report file and shows its
// preview. Carries the settings the shell wants applied to every report.
class TReportPrinterDialog : public QObject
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
    Q_PROPERTY(int PreviewWidth READ PreviewWidth WRITE setPreviewWidth)
    Q_PROPERTY(int PreviewHeight READ PreviewHeight WRITE setPreviewHeight)
    Q_PROPERTY(QString SessionName MEMBER SessionName)
    Q_PROPERTY(QString Version READ Version WRITE setVersion)

public:
    enum WindowState { wsNormal, wsMinimized, wsMaximized };
    Q_ENUM(WindowState)

    explicit TReportPrinterDialog(QObject *owner = nullptr);

    bool PrepareAutomatically = false;
    bool PrintIfEmpty = true;
    bool UseDataModules = false;
    bool UseCurrentDatasets = false;
    bool SaveLoadPrinterSetup = false;
    bool ShowFilterBeforePrint = false;
    bool ScriptsEnabled = true;
    bool UsePrinterSettings = false;
    bool UseModalPreview = false;
    WindowState PreviewInitialState = wsMaximized;
    QString SessionName;

    // Zero or less reads as 500, the size a preview window opens with.
    int PreviewWidth() const { return m_previewWidth > 0 ? m_previewWidth : 500; }
    int PreviewHeight() const { return m_previewHeight > 0 ? m_previewHeight : 500; }
    void setPreviewWidth(int w) { m_previewWidth = w; }
    void setPreviewHeight(int h) { m_previewHeight = h; }
    QString Version() const { return QStringLiteral("1.59.0"); }
    void setVersion(const QString &) {}

    // Loads the report file and shows its preview; true when it was loaded.
    // Report loading is not built yet, so no file loads.
    virtual bool ShowReport(const QString &fileName);

private:
    int m_previewWidth = 0;
    int m_previewHeight = 0;
};

class TReportDesignerDialog : public TReportPrinterDialog
{
    Q_OBJECT
    Q_PROPERTY(UserSettingsFlags UserSettings READ userSettings WRITE setUserSettings)
    Q_PROPERTY(EditorSettingsFlags EditorSettings READ editorSettings WRITE setEditorSettings)
    Q_PROPERTY(QString DefaultFileExtension READ DefaultFileExtension WRITE setDefaultFileExtension)
    Q_PROPERTY(QString DefaultFileFilter MEMBER DefaultFileFilter)
    Q_PROPERTY(QString DefaultOpenDir MEMBER DefaultOpenDir)
    Q_PROPERTY(QString DefaultSaveDir MEMBER DefaultSaveDir)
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

    UserSettingsFlags userSettings() const { return UserSettings; }
    void setUserSettings(UserSettingsFlags s) { UserSettings = s; }
    EditorSettingsFlags editorSettings() const { return EditorSettings; }
    void setEditorSettings(EditorSettingsFlags s) { EditorSettings = s; }

    QString DefaultFileExtension() const { return m_defaultFileExtension; }
    // Empty is ignored; a leading "*" goes (the rest is cut to 10
    // characters); a missing dot is put in front.
    void setDefaultFileExtension(const QString &extension);

    // Opens the designer on the named report; always 1. The designer
    // window is not built yet, so nothing opens.
    int EditReport(const QString &name, bool startNew);

private:
    QString m_defaultFileExtension = QStringLiteral(".KR3");
};

} // namespace korvel

Q_DECLARE_OPERATORS_FOR_FLAGS(korvel::TReportDesignerDialog::UserSettingsFlags)
Q_DECLARE_OPERATORS_FOR_FLAGS(korvel::TReportDesignerDialog::EditorSettingsFlags)
