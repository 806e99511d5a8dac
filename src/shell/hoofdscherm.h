#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/component.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class QToolButton;

namespace korvel {

class TJFCAppUpdate;
class TKRTextFilter;
class TKRCSVFilter;
class TKRPDFFilter;
class TKRXMLSFilter;
class TKRHTMLFilter;
class TKRExcelFilter;
class TKRRTFFilter;
class TKRWMFFilter;
class TADOConnection;
class TADOQuery;
class TReportDesignerDialog;
class TKRDLoader;
class TKRDesignBDETableInterface;
class TKRDesignBDEQueryInterface;
class XmlFormStorage;

// What the main window learns about the running program. The program entry
// fills it from the process; tests point it at a folder of their own.
struct ShellEnvironment
{
    QString executablePath; // full path of the running executable
    QString version;        // four numbers joined by "."; empty when unknown
    QStringList arguments;  // command line without the program itself
};

// The main window: starts the designer, opens report files for preview,
// checks for updates, and owns the program's long-lived components (the
// datasets reports may name as "DatabaseOwner." among them).
class THoofdscherm : public QWidget, public Component
{
    Q_OBJECT

public:
    explicit THoofdscherm(const ShellEnvironment &environment, QWidget *parent = nullptr);
    ~THoofdscherm() override;

    // Handlers, named as the window binds them.
    void FormShow();
    void SpeedButton1Click(); // "SLUITEN"
    void SpeedButton2Click(); // "RAPPORT GENERATOR"
    void SpeedButton3Click(); // "OPENEN BESTAAND RAPPORT"
    void SpeedButton4Click(); // "UPDATE CONTROLE"
    void GeneralTimer();
    void ADOBeforeConnect();
    QString ReadXMLTag(const QStringList &lines, const QString &tag) const;

    // Folders and files beside the executable.
    QString executableFolder() const; // with trailing separator
    QString reportFolder() const;
    QString backupFolder() const;
    QString settingsFileName() const;
    QString parameterFileName() const;

    // The connection string built by the last ADOBeforeConnect.
    QString connectionString() const;

    // The open dialog; returns the chosen path or an empty text on cancel.
    std::function<QString()> chooseReportFile;
    // JFCAppUpdate1.CheckForUpdate(Silent); tests replace it.
    std::function<void(bool silent)> checkForUpdate;

    // What the process should exit with: 3 once a report named on the command
    // line could not be opened, otherwise 0.
    int ExitCode() const { return m_exitCode; }
    // Adds a line, with date and time, to the Logboek page.
    void Log(const QString &text);

    // dat_versie of the newest DatabaseInstellingen row while the program's
    // connection is open; empty when closed or unreadable.
    QString databaseVersion() const;

    TADOConnection *ADO = nullptr;
    TADOQuery *ADOTOSBDR = nullptr;
    TADOQuery *ADODatabases = nullptr;
    TReportDesignerDialog *ReportDesignerDialog1 = nullptr;
    // Not called by the window; its data module keeps the name
    // "RuntimeDatamodule" taken, as the viewing windows expect.
    TKRDLoader *KRDLoader1 = nullptr;
    TKRDesignBDETableInterface *KRDesignBDETableInterface1 = nullptr;
    TKRDesignBDEQueryInterface *KRDesignBDEQueryInterface1 = nullptr;
    TJFCAppUpdate *JFCAppUpdate1 = nullptr;
    // Each export component offers its format while it exists.
    TKRTextFilter *KRTextFilter1 = nullptr;
    TKRCSVFilter *KRCSVFilter1 = nullptr;
    TKRPDFFilter *KRPDFFilter1 = nullptr;
    TKRXMLSFilter *KRXMLSFilter1 = nullptr;
    TKRHTMLFilter *KRHTMLFilter1 = nullptr;
    TKRExcelFilter *KRExcelFilter1 = nullptr;
    TKRRTFFilter *KRRTFFilter1 = nullptr;
    TKRWMFFilter *KRWMFFilter1 = nullptr;
    QTimer *General = nullptr;
    QTabWidget *PageControl = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QCheckBox *AutoCheck = nullptr;
    QPlainTextEdit *Logboek = nullptr;
    QLineEdit *P_SQLSERVER = nullptr;
    QLineEdit *P_INLOGNAAM = nullptr;
    QLineEdit *P_PASWOORD = nullptr;
    QLineEdit *P_DATABASE = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void buildWindow();
    QWidget *buildShortcutsPage();
    QWidget *buildUpdatesPage();
    QWidget *buildLogPage();
    QWidget *buildDatabasePage();
    void createExportFilters();
    void makeBackupCopy();
    void restoreSettings();
    void saveSettings();
    QString openReportDialog();
    // ShowReport with the loader's reason told and logged when it fails.
    bool showReportOrExplain(const QString &path);

    ShellEnvironment m_environment;
    std::unique_ptr<XmlFormStorage> m_storage;
    bool m_shown = false;
    bool m_commandLineDone = false;
    bool m_settingsSaved = false;
    int m_exitCode = 0;
};

} // namespace korvel
