/*
 * Main window: a fixed-size widget with four tab pages beside a painted picture, owning the
 * non-visual parts the rest of the program uses. Those parts are a database connection, the main
 * datasets, the report designer dialog, a loader, the export filters, an updater and a timer. The
 * constructor builds everything, then FormCreate makes the report folder and restores settings
 * from the XML file beside the program. The first show posts FormShow, which opens a report named
 * on the command line and then closes the window. Each close saves the settings through the
 * storage loaded at start; the destructor saves only when no close did. The connection string is
 * rebuilt from the parameter file before every connect.
 */
#include "shell/hoofdscherm.h"

#include "shell/exportcomponents.h"
#include "shell/formstorage.h"
#include "shell/parameterfile.h"
#include "liveupdate/appupdate.h"
#include "output/export/filtercomponents.h"
#include "platform/data/adoconnection.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/sqldataset.h"
#include "platform/data/maindatasets.h"
#include "datasetup/datasetkinds.h"
#include "storage/krdloader.h"
#include "storage/reportdialog.h"
#include "platform/userprompt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace korvel {

namespace {

// Fixed client size; the tab pages take what the picture leaves, 802 − 298 = 504 pixels.
constexpr int ClientWidth = 802;
constexpr int ClientHeight = 427;
constexpr int PictureWidth = 298;

// Pixel size, not point size, so text keeps its size against the fixed geometry.
QFont arial(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The artwork beside the pages: a night road with a taxi roof sign.
QPixmap sidePicture()
{
    // As tall as the client area, drawn once and scaled by its label.
    QPixmap pixmap(PictureWidth, ClientHeight);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, ClientHeight);
    sky.setColorAt(0, QColor(18, 32, 64));
    sky.setColorAt(1, QColor(44, 78, 128));
    p.fillRect(pixmap.rect(), sky);
    QPainterPath road;
    // Road narrows from the full width at the bottom to the band between 42% and 58% of the width
    // at 55% height; with width 298 that is x ≈ 125 to 173 at y ≈ 235.
    road.moveTo(PictureWidth * 0.42, ClientHeight * 0.55);
    road.lineTo(PictureWidth * 0.58, ClientHeight * 0.55);
    road.lineTo(PictureWidth, ClientHeight);
    road.lineTo(0, ClientHeight);
    road.closeSubpath();
    p.fillPath(road, QColor(40, 40, 46));
    p.setPen(QPen(QColor(240, 240, 240), 3, Qt::DashLine));
    p.drawLine(QPointF(PictureWidth / 2.0, ClientHeight * 0.56), QPointF(PictureWidth / 2.0, ClientHeight));
    // 140 × 52 sign centred horizontally, 70 pixels from the top.
    const QRectF sign(PictureWidth / 2.0 - 70, 70, 140, 52);
    p.setPen(QPen(QColor(20, 20, 20), 2));
    p.setBrush(QColor(250, 204, 21));
    p.drawRoundedRect(sign, 10, 10);
    p.setFont(arial(34, true));
    p.setPen(QColor(20, 20, 20));
    p.drawText(sign, Qt::AlignCenter, QStringLiteral("TAXI"));
    p.setFont(arial(18, true));
    p.setPen(Qt::white);
    // Title line below the sign, centred across the picture's width.
    p.drawText(QRectF(0, 150, PictureWidth, 30), Qt::AlignCenter, QStringLiteral("Korvel Rapporten"));
    return pixmap;
}

// Enter in the log moves focus like elsewhere instead of breaking the line.
class NoEnterFilter : public QObject
{
public:
    using QObject::QObject;
    // Return and Enter key presses are swallowed; every other key and event passes through.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            return key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        return false;
    }
};

// Child of page at a fixed position, with a 48-pixel icon above the caption.
QToolButton *bigButton(QWidget *page, const QString &caption, const QString &hint, const QRect &geometry,
                       QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(page);
    b->setText(caption);
    b->setToolTip(hint);
    b->setGeometry(geometry);
    b->setAutoRaise(true);
    b->setFont(arial(13, true));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(page->style()->standardIcon(icon));
    b->setIconSize(QSize(48, 48));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Created without a parent; the tab widget takes it over when it is added.
QWidget *whitePage()
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);
    return page;
}

} // namespace

THoofdscherm::THoofdscherm(const ShellEnvironment &environment, QWidget *parent)
    : QWidget(parent), Component(this), m_environment(environment)
{
    setObjectName(QStringLiteral("Hoofdscherm"));
    // Must run first: FormCreate and restoreSettings use the checkbox, the line edits and the
    // updater built here.
    buildWindow();
    FormCreate();
}

THoofdscherm::~THoofdscherm()
{
    setState(Destroying, true);
    // A window destroyed without a close request still keeps its settings.
    if (!m_settingsSaved)
        saveSettings();
}

void THoofdscherm::buildWindow()
{
    setFixedSize(ClientWidth, ClientHeight);
    setFont(arial(13));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    // Right-hand strip; the tab widget covers the rest from the left.
    picture->setGeometry(ClientWidth - PictureWidth, 0, PictureWidth, ClientHeight);
    picture->setScaledContents(true);
    picture->setPixmap(sidePicture());

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl1"));
    PageControl->setGeometry(0, 0, ClientWidth - PictureWidth, ClientHeight);
    // Tabs sit below the pages; insertion order gives indexes 0 to 3, and the first is shown.
    PageControl->setTabPosition(QTabWidget::South);
    PageControl->setTabShape(QTabWidget::Triangular);
    PageControl->addTab(buildShortcutsPage(), QStringLiteral("Snelkoppelingen"));
    PageControl->addTab(buildUpdatesPage(), QStringLiteral("Updates"));
    PageControl->addTab(buildLogPage(), QStringLiteral("Logboek"));
    PageControl->addTab(buildDatabasePage(), QStringLiteral("Database"));
    PageControl->setCurrentIndex(0);

    // The design-time string is replaced before every connect.
    ADO = new TADOConnection(this);
    ADO->setObjectName(QStringLiteral("ADO"));
    ADO->SetLoginPrompt(false);
    ADO->SetProvider(QStringLiteral("SQLNCLI.1"));
    ADO->SetConnectionString(QStringLiteral(
        "Provider=SQLNCLI.1;Password=wopta_8;Persist Security Info=True;User ID=sa;"
        "Initial Catalog=KORVEL_FFFFFFFFFF;Data Source=DISPATCHSERVER"));
    // ADOBeforeConnect throws when the parameter file has a problem, so the connect does not go
    // ahead with the old string.
    ADO->BeforeConnect = [this](QObject *) { ADOBeforeConnect(); };
    // Report tables and queries without a database name use this connection.
    TSession::SetDefaultConnection(ADO);
    const MainDatasets datasets = createMainDatasets(this, ADO);
    ADOTOSBDR = datasets.ADOTOSBDR;
    ADODatabases = datasets.ADODatabases;

    ReportDesignerDialog1 = new TReportDesignerDialog(this);
    ReportDesignerDialog1->setObjectName(QStringLiteral("ReportDesignerDialog1"));
    ReportDesignerDialog1->setDefaultFileExtension(QStringLiteral(".KR3"));
    ReportDesignerDialog1->DefaultFileFilter = QStringLiteral("Rapporten|*.KR3");
    ReportDesignerDialog1->UseCurrentDatasets = true;
    ReportDesignerDialog1->UseModalPreview = true;
    ReportDesignerDialog1->UseDataModules = true;
    ReportDesignerDialog1->SaveLoadPrinterSetup = true;
    ReportDesignerDialog1->ShowFilterBeforePrint = true;
    ReportDesignerDialog1->UsePrinterSettings = true;
    ReportDesignerDialog1->PreviewInitialState = TReportPrinterDialog::wsMaximized;
    ReportDesignerDialog1->UserSettings = TReportDesignerDialog::UserSettingsFlags(
        TReportDesignerDialog::AllowSQLEdit | TReportDesignerDialog::AllowDatasetEdit
        | TReportDesignerDialog::AllowNewCalcFields | TReportDesignerDialog::AllowBlockEdit
        | TReportDesignerDialog::AllowScriptEdit);
    ReportDesignerDialog1->EditorSettings = TReportDesignerDialog::EditorSettingsFlags(
        TReportDesignerDialog::UndoEnabled | TReportDesignerDialog::SaveBackupFiles
        | TReportDesignerDialog::AutoEditAfterInsert | TReportDesignerDialog::ShowDatafieldListbox
        | TReportDesignerDialog::DatafieldsSorted | TReportDesignerDialog::ShowScriptIndicator);
    // SQL text quotes values with single quotes and uses % as the wildcard.
    ReportDesignerDialog1->sqlSettings()->SetDelimiterType(TKRDatabaseSettings::delSingleQuotes);
    ReportDesignerDialog1->sqlSettings()->SetWildcard(QStringLiteral("%"));

    KRDLoader1 = new TKRDLoader(this, this);
    KRDLoader1->setObjectName(QStringLiteral("KRDLoader1"));
    // The loader runs no scripts, uses no data modules and does not load printer setup.
    KRDLoader1->SetScriptsEnabled(false);
    KRDLoader1->SetUseDatamodules(false);
    KRDLoader1->SetSaveLoadPrinterSetup(false);

    createExportFilters();

    KRDesignBDETableInterface1 = new TKRDesignBDETableInterface(this, this);
    KRDesignBDETableInterface1->setObjectName(QStringLiteral("KRDesignBDETableInterface1"));
    KRDesignBDETableInterface1->SetMenuTitle(QStringLiteral("Table"));
    KRDesignBDEQueryInterface1 = new TKRDesignBDEQueryInterface(this, this);
    KRDesignBDEQueryInterface1->setObjectName(QStringLiteral("KRDesignBDEQueryInterface1"));
    KRDesignBDEQueryInterface1->SetMenuTitle(QStringLiteral("Query"));

    JFCAppUpdate1 = new TJFCAppUpdate(this);
    JFCAppUpdate1->setObjectName(QStringLiteral("JFCAppUpdate1"));
    JFCAppUpdate1->applyMainWindowDefaults();
    JFCAppUpdate1->setExecutablePath(m_environment.executablePath);
    // Asked by the updater when it needs the version; empty when unconnected or unreadable.
    JFCAppUpdate1->databaseVersion = [this] { return databaseVersion(); };
    // Update checks go through this callable; both callers check that it is set.
    checkForUpdate = [this](bool silent) { JFCAppUpdate1->CheckForUpdate(silent); };

    General = new QTimer(this);
    General->setObjectName(QStringLiteral("General"));
    // 10 000 ms; GeneralTimer stops it on its first tick, so it fires once per start.
    General->setInterval(10000);
    connect(General, &QTimer::timeout, this, &THoofdscherm::GeneralTimer);
    General->start();

    // SpeedButton3Click asks this for a path; empty means nothing chosen.
    chooseReportFile = [this] { return openReportDialog(); };
}

void THoofdscherm::createExportFilters()
{
    // Each created filter is kept in its own member.
    const ExportComponents components = createExportComponents(this);
    KRTextFilter1 = components.text;
    KRCSVFilter1 = components.csv;
    KRPDFFilter1 = components.pdf;
    KRXMLSFilter1 = components.xml;
    KRHTMLFilter1 = components.html;
    KRExcelFilter1 = components.excel;
    KRRTFFilter1 = components.rtf;
    KRWMFFilter1 = components.wmf;
}

QWidget *THoofdscherm::buildShortcutsPage()
{
    QWidget *page = whitePage();
    // Stacked buttons at y 16, 136 and 304 on the shortcuts page.
    SpeedButton2 = bigButton(page, QStringLiteral("RAPPORT GENERATOR"), QStringLiteral("Rapport maken of wijzigen"),
                             QRect(32, 16, 433, 97), QStyle::SP_FileDialogDetailedView);
    SpeedButton3 = bigButton(page, QStringLiteral("OPENEN BESTAAND RAPPORT"),
                             QStringLiteral("Bestaand rapport openen"), QRect(32, 136, 433, 137),
                             QStyle::SP_DialogOpenButton);
    SpeedButton1 = bigButton(page, QStringLiteral("SLUITEN"), QStringLiteral("Software afsluiten"),
                             QRect(32, 304, 433, 82), QStyle::SP_DialogCloseButton);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    connect(SpeedButton1, &QToolButton::clicked, this, &THoofdscherm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &THoofdscherm::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &THoofdscherm::SpeedButton3Click);
    return page;
}

QWidget *THoofdscherm::buildUpdatesPage()
{
    QWidget *page = whitePage();
    SpeedButton4 = bigButton(page, QStringLiteral("UPDATE CONTROLE"), QStringLiteral("Handmatig zoeken naar updates"),
                             QRect(32, 14, 441, 43), QStyle::SP_BrowserReload);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton4->setIconSize(QSize(24, 24));
    connect(SpeedButton4, &QToolButton::clicked, this, &THoofdscherm::SpeedButton4Click);

    auto *bevel = new QFrame(page);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::Panel);
    bevel->setFrameShadow(QFrame::Raised);
    bevel->setGeometry(32, 88, 441, 294);

    AutoCheck = new QCheckBox(QStringLiteral("Automatisch controleren op updates via Internet"), page);
    AutoCheck->setObjectName(QStringLiteral("AutoCheck"));
    AutoCheck->setGeometry(32, 216, 393, 25);
    // Default before restoreSettings, which overrides it only when a stored value parses.
    AutoCheck->setChecked(true);
    AutoCheck->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 12px; height: 12px; }"));
    return page;
}

QWidget *THoofdscherm::buildLogPage()
{
    QWidget *page = whitePage();
    Logboek = new QPlainTextEdit(page);
    Logboek->setObjectName(QStringLiteral("Logboek"));
    QFont calibri(QStringLiteral("Calibri"));
    calibri.setPixelSize(13);
    Logboek->setFont(calibri);
    Logboek->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Logboek->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Logboek->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The filter is parented to the log, so it is deleted with it.
    Logboek->installEventFilter(new NoEnterFilter(Logboek));
    // Leaves 4 pixels to the right and 30 below for the tab bar: 500 × 397.
    Logboek->setGeometry(0, 0, ClientWidth - PictureWidth - 4, ClientHeight - 30);
    return page;
}

QWidget *THoofdscherm::buildDatabasePage()
{
    QWidget *page = whitePage();
    // edit points at the member that receives the created line edit.
    struct Row { const char *label; const char *name; const char *text; const char *hint; QLineEdit **edit; };
    const Row rows[] = {
        {"SQL server", "P_SQLSERVER", "localhost", "Locatie SQL server (IP adres / DNS )", &P_SQLSERVER},
        {"Inlognaam", "P_INLOGNAAM", "sa", "Inlognaam", &P_INLOGNAAM},
        {"Paswoord", "P_PASWOORD", "", "Paswoord", &P_PASWOORD},
        {"Database", "P_DATABASE", "", "Databasenaam ", &P_DATABASE},
    };
    // Rows at y 24, 56, 88 and 120.
    int top = 24;
    for (const Row &row : rows) {
        auto *label = new QLabel(QString::fromUtf8(row.label), page);
        label->setGeometry(16, top + 3, 84, 17);
        auto *edit = new QLineEdit(QString::fromUtf8(row.text), page);
        edit->setObjectName(QString::fromUtf8(row.name));
        edit->setToolTip(QString::fromUtf8(row.hint));
        edit->setGeometry(104, top, 337, 23);
        *row.edit = edit;
        top += 32;
    }
    P_PASWOORD->setEchoMode(QLineEdit::Password);
    return page;
}

QString THoofdscherm::executableFolder() const
{
    // absolutePath has no trailing slash except for the root, so the check avoids a doubled slash;
    // "/opt/app/prog" gives "/opt/app/".
    const QString folder = QFileInfo(m_environment.executablePath).absolutePath();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Report folder, backups, settings and parameters all sit beside the executable.
QString THoofdscherm::reportFolder() const { return executableFolder() + QStringLiteral("RAPPORTEN"); }
QString THoofdscherm::backupFolder() const { return executableFolder() + QStringLiteral("Backups"); }
QString THoofdscherm::settingsFileName() const { return executableFolder() + QStringLiteral("KorvelRapport.xml"); }
QString THoofdscherm::parameterFileName() const { return executableFolder() + QStringLiteral("p_parameters.xml"); }

void THoofdscherm::FormCreate()
{
    QDir().mkdir(reportFolder()); // one level; a failure is not fatal
    setWindowTitle(QStringLiteral("Velto Korvel Rapporten - v") + m_environment.version);
    JFCAppUpdate1->setVersion(m_environment.version);
    ReportDesignerDialog1->DefaultSaveDir = reportFolder();
    ReportDesignerDialog1->DefaultOpenDir = reportFolder();
    // Last, so stored values override the defaults set while building.
    restoreSettings();
}

void THoofdscherm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show posts FormShow.
    if (m_shown)
        return;
    m_shown = true;
    // Let the window paint before a command-line preview takes over.
    QTimer::singleShot(0, this, &THoofdscherm::FormShow);
}

void THoofdscherm::FormShow()
{
    // The window is first shown once: a second call (the posted one, while a
    // report runs) must not open the report again.
    if (m_commandLineDone)
        return;
    // Set before opening, so a re-entrant call returns at once.
    m_commandLineDone = true;
    if (m_environment.arguments.isEmpty())
        return;
    const QString argument = m_environment.arguments.first();
    if (argument.isEmpty())
        return;
    const QString upper = argument.toUpper();
    // Any argument containing .KR3 or .KR2 in any letter case is taken, for example "maand.kr3".
    if (!upper.contains(QLatin1String(".KR3")) && !upper.contains(QLatin1String(".KR2")))
        return;
    // A relative path that is not found from the working folder is taken
    // from the program folder, where RAPPORTEN lives.
    QString path = argument;
    if (QFileInfo(path).isRelative() && !QFileInfo::exists(path)
        && QFileInfo::exists(executableFolder() + path))
        path = executableFolder() + path;
    // A failed open leaves exit code 3; the window closes whether the open worked or not.
    if (!showReportOrExplain(path))
        m_exitCode = 3;
    close();
}

void THoofdscherm::SpeedButton1Click()
{
    close();
}

void THoofdscherm::SpeedButton2Click()
{
    // Opens the designer on a new, unnamed report.
    ReportDesignerDialog1->EditReport(QStringLiteral("Naamloos.kr3"), true);
}

void THoofdscherm::SpeedButton3Click()
{
    const QString path = chooseReportFile ? chooseReportFile() : QString();
    if (!path.isEmpty())
        showReportOrExplain(path);
}

bool THoofdscherm::showReportOrExplain(const QString &path)
{
    // With no load error reported, the failure is taken to mean a report is already on screen.
    if (ReportDesignerDialog1->ShowReport(path))
        return true;
    QString reason = ReportDesignerDialog1->LastLoadError().trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("er wordt al een rapport getoond.");
    // The message goes to the log and to a dialog, with the path in native separators.
    const QString text = QStringLiteral("Het rapport \"%1\" kan niet worden geopend: %2").arg(QDir::toNativeSeparators(path), reason);
    Log(text);
    userPrompt().message(this, QStringLiteral("Openen van een rapport"), text, UserPrompt::Icon::Error);
    return false;
}

void THoofdscherm::Log(const QString &text)
{
    // Day-month-year and 24-hour time, then two spaces and the text.
    Logboek->appendPlainText(QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) + QStringLiteral("  ")
                             + text);
}

void THoofdscherm::SpeedButton4Click()
{
    // A manual check also refreshes the backup first.
    makeBackupCopy();
    if (checkForUpdate)
        checkForUpdate(false);
}

void THoofdscherm::GeneralTimer()
{
    General->stop();
    makeBackupCopy();
    if (AutoCheck->isChecked() && checkForUpdate)
        checkForUpdate(true);
}

void THoofdscherm::makeBackupCopy()
{
    QDir().mkpath(backupFolder());
    const QString target = backupFolder() + QLatin1Char('/') + QFileInfo(m_environment.executablePath).fileName();
    // Replace the earlier copy only once the new one is complete.
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover partial copy is removed first; a failed copy
    // leaves the earlier backup in place.
    QFile::remove(partial);
    if (!QFile::copy(m_environment.executablePath, partial))
        return;
    // QFile::rename will not replace an existing file, so the old copy goes only once the new one
    // is complete.
    QFile::remove(target);
    QFile::rename(partial, target);
}

QString THoofdscherm::ReadXMLTag(const QStringList &lines, const QString &tag) const
{
    return korvel::ReadXMLTag(lines, tag);
}

void THoofdscherm::ADOBeforeConnect()
{
    // Read on every connect, so parameter file edits take effect at the next connect.
    const QStringList lines = loadTextLines(parameterFileName());
    const QString problem = parameterFileProblem(parameterFileName(), lines);
    if (!problem.isEmpty())
        throw EDatabaseError(problem);
    ADO->SetConnectionString(connectionStringFromParameters(lines));
}

QString THoofdscherm::databaseVersion() const
{
    // Does not connect by itself; unconnected gives an empty version.
    if (!ADO->Connected())
        return QString();
    try {
        // The dataset is opened only when it was closed, and closed again afterwards.
        const bool wasOpen = ADODatabases->Active();
        if (!wasOpen)
            ADODatabases->Open();
        QString version;
        if (!ADODatabases->IsEmpty()) {
            // The last row's dat_versie is taken as the version; an empty table gives an empty
            // string.
            ADODatabases->Last();
            version = ADODatabases->FieldByName(QStringLiteral("dat_versie"))->AsString().trimmed();
        }
        if (!wasOpen)
            ADODatabases->Close();
        return version;
    } catch (const std::exception &) {
        // An older database without the table cannot prove its version.
        return QString();
    }
}

QString THoofdscherm::connectionString() const
{
    return ADO->ConnectionString();
}

QString THoofdscherm::openReportDialog()
{
    // Starts in the report folder and accepts only an existing file.
    QFileDialog dialog(this, QStringLiteral("Openen van een rapport"), reportFolder());
    dialog.setDefaultSuffix(QStringLiteral("KR3"));
    dialog.setNameFilters({QStringLiteral("Korvel rapporten (*.KR3 *.kr3)"),
                           QStringLiteral("Velto LX rapporten (*.KR2 *.kr2)")});
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

namespace {
// "Name.Property": the part before the dot is the object name of the line edit that holds the
// value.
const char *const EditValues[] = {"P_DATABASE.Text", "P_INLOGNAAM.Text", "P_PASWOORD.Text", "P_SQLSERVER.Text"};
}

void THoofdscherm::restoreSettings()
{
    // Kept as a member so saveSettings writes into the same loaded document, under the root
    // "Configuration" and a form element named after this window.
    m_storage = std::make_unique<XmlFormStorage>(settingsFileName(), QStringLiteral("Configuration"), objectName());
    m_storage->load();
    // Only a stored word that parses as a boolean overrides the default.
    if (const auto checked = m_storage->booleanValue(QStringLiteral("AutoCheck.Checked")))
        AutoCheck->setChecked(*checked);
    for (const char *path : EditValues) {
        const QString p = QString::fromLatin1(path);
        if (const auto text = m_storage->value(p))
            findChild<QLineEdit *>(p.section(QLatin1Char('.'), 0, 0))->setText(*text);
    }
}

void THoofdscherm::saveSettings()
{
    // Set first, so the destructor does not save a second time.
    m_settingsSaved = true;
    m_storage->setBoolean(QStringLiteral("AutoCheck.Checked"), AutoCheck->isChecked());
    for (const char *path : EditValues) {
        const QString p = QString::fromLatin1(path);
        m_storage->setValue(p, findChild<QLineEdit *>(p.section(QLatin1Char('.'), 0, 0))->text());
    }
    m_storage->save();
}

void THoofdscherm::closeEvent(QCloseEvent *event)
{
    // Saves on every close request.
    saveSettings();
    QWidget::closeEvent(event);
}

} // namespace korvel
