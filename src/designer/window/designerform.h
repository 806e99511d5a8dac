#pragma once

#include "platform/component.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QToolButton;
class QComboBox;
class QLineEdit;
class QFrame;

namespace korvel {

class TDatafieldListform;
class TDesignKorvelReport;
class TDesignerAfterLoad;
class TDesignerAutosave;
class TDesignerPropertyBar;
class TKRepDesigner;
class TkrdRulerPanel;
class TReportDesignerDialog;

// One tool button of the tool bar or the palette as the window builds it.
struct TDesignerButtonText
{
    const char *name;
    const char *hint;
    const char *slot; // the engine's slot; empty when the window handles it
    int insertCode;   // palette only; -1 elsewhere
};
const QList<TDesignerButtonText> &DesignerToolbarButtons();
const QList<TDesignerButtonText> &DesignerPaletteButtons();
// A recent file as its menu shows it: from 26 characters on, trailing
// folders give way to "..." until the rest is shorter.
QString ShortenedHistoryName(const QString &fileName);
// The window's message table (key=text lines), first line of a key counts.
QStringList DesignerWindowMessages();

// The designer window: menus, tool bar, property bar, element palette,
// ruler, the report in a scroll box and the status bar around one engine.
// File commands keep an untitled state of their own: Save of a report that
// was never loaded or saved asks for a name in the program's "Rapporten"
// folder instead of writing a file the user never chose.
class TReportDesignerForm : public QDialog, public Component
{
    Q_OBJECT

public:
    static const QString StoredCaption;

    explicit TReportDesignerForm(QWidget *parent = nullptr, const QString &programFolder = QString());
    ~TReportDesignerForm() override;

    TKRepDesigner *KRepDesigner1 = nullptr;
    TDesignKorvelReport *KorvelReport = nullptr;
    QMenuBar *MainMenu = nullptr;
    QFrame *ToolbarPanel = nullptr;
    QFrame *PropertyPanel = nullptr;
    QFrame *ElementPanel = nullptr;
    QFrame *StatusPanel = nullptr;
    QScrollArea *Scrollbox1 = nullptr;
    QScrollArea *ScrollBox2 = nullptr;
    QWidget *RulerPanel1 = nullptr;
    QLabel *TypeLabel = nullptr;
    QComboBox *AllComboBox = nullptr;
    QLineEdit *AllEdit = nullptr;
    QComboBox *FontComboBox = nullptr;
    QComboBox *FontSizeComboBox = nullptr;
    QLabel *Panel1 = nullptr;
    QLabel *XPosLabel = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *YPosLabel = nullptr;
    QComboBox *ElementsComboBox = nullptr;
    // The floating list of data fields and the steps after a report is read.
    TDatafieldListform *DatafieldListform = nullptr;
    TDesignerAfterLoad *AfterLoad = nullptr;

    // Set by the designer dialog when the first activation starts a new report.
    int Tag = 0;

    QString ProgramFolder() const { return m_programFolder; }
    // Empty while the report was never loaded or saved.
    QString CurrentFileName() const { return m_fileName; }
    void SetCurrentFileName(const QString &name);
    // Where an untitled report is offered to be saved.
    QString ReportsFolder() const;
    // The file's name (the stored caption while untitled), " *" while modified.
    void UpdateCaption();

    QToolButton *Button(const QString &name) const;
    QAction *MenuAction(const QString &objectName) const;

    // --- file commands; false when nothing changed or it failed
    bool NewReport();
    bool OpenReport(const QString &fileName = QString());
    bool SaveReport();
    bool SaveReportAs();
    void PreviewReport();
    void PrintReport();

    // The settings the designer dialog hands over.
    void ApplyDialogSettings(const TReportDesignerDialog &dialog);

    QString SettingsFile() const;
    void ReadSettings();
    void WriteSettings() const;
    QStringList RecentFiles() const { return m_recent; }

    // The palette goes to the top when the window (the screen, when
    // maximised) is too low for a column of its buttons.
    void ArrangePalette();
    void ArrangePalette(int windowHeight);
    bool PaletteAtTop() const { return m_paletteAtTop; }
    // The property bar at the top (below the tool bar) or at the bottom
    // (above the status bar).
    void PlacePropertyBar(bool top);
    bool PropertyBarAtTop() const { return m_propertyBarAtTop; }

    TkrdRulerPanel *Ruler() const { return m_ruler; }
    TDesignerPropertyBar *PropertyBar() const { return m_propertyBar; }
    TDesignerAutosave *Autosave() const { return m_autosave; }

    // Every element of the band of the selection (or the selected band).
    void SelectAllOfBand();
    // The report's printer, copies, duplex and orientation through the
    // print dialog; false when cancelled.
    bool SetupPrinter();
    // There is no help viewer: says so, naming the help file when one exists.
    void ShowHelp();
    QString HelpFile() const;
    QString LanguageFile() const { return m_languageFile; }
    // The window's texts from the language file's section "RepFormDB".
    void ApplyLanguage();
    // A copy the autosave left after a crash is offered back; true when
    // the user took it.
    bool OfferAutosavedCopy();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void BuildMenus();
    void BuildToolbar();
    void BuildPropertyBar();
    void BuildPalette();
    void BuildStatusBar();
    void BuildPropertyBarMenu();
    void BuildShortcuts();
    void ShowError(const QString &text);
    bool SaveUnder(const QString &fileName);
    bool AskForSaveName(QString &name);
    void Remember(const QString &name);
    void RebuildRecentMenu();
    bool ConfirmClose();

    QString m_programFolder;
    QString m_fileName;
    QStringList m_recent;
    QMenu *m_fileMenu = nullptr;
    QList<QAction *> m_recentActions;
    bool m_closing = false;
    bool m_paletteAtTop = false;
    QHBoxLayout *m_middle = nullptr;
    bool m_activated = false;
    bool m_propertyBarAtTop = true;
    TkrdRulerPanel *m_ruler = nullptr;
    TDesignerPropertyBar *m_propertyBar = nullptr;
    TDesignerAutosave *m_autosave = nullptr;
    QString m_languageFile;
    QString m_helpFile;
    QString m_untitledCaption = StoredCaption;
};

// Makes the report designer dialog open this window.
void InstallDesignerWindow();

} // namespace korvel
