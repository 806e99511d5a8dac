/*
 * Tests of the main window built directly in the test process, each in its own temporary program
 * folder holding an executable file with known bytes. They check the initial layout, the settings
 * file kept in the program folder (round trip, element naming, corrupt, owner-only and unreadable
 * files), opening reports from the command line, the buttons, saving demo reports unchanged
 * through the designer, the startup timer's backup and update check, the database connection built
 * from a parameter file, and export filter registration. Window behaviour is observed through
 * hooks: a recording designer dialog swapped in by recordShowReport, the function members
 * chooseReportFile and checkForUpdate replaced by lambdas, and a recording user prompt installed
 * globally and reset to nullptr afterwards.
 */
#include "shell/formstorage.h"
#include "shell/hoofdscherm.h"
#include "output/export/exportsettings.h"
#include "platform/data/adoconnection.h"
#include "platform/data/field.h"
#include "platform/data/sqldataset.h"
#include "output/export/pdffilter.h"
#include "output/exportfilter.h"
#include "datasetup/datasetkinds.h"
#include "storage/krdloader.h"
#include "storage/reportdialog.h"
#include "designer/window/designerform.h"
#include "designer/engine/reportdesigner.h"
#include "engine/engine.h"
#include "report/design/classregistration.h"
#include "storage/fileparts.h"
#include "platform/userprompt.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace korvel;

namespace {

// Collects every path the window asks to show and reports success without opening anything.
class RecordingDialog : public TReportDesignerDialog
{
public:
    using TReportDesignerDialog::TReportDesignerDialog;
    QStringList shown;
    bool ShowReport(const QString &fileName) override
    {
        shown << fileName;
        return true;
    }
};

// A program folder of its own: a stand-in executable and nothing else.
struct ProgramFolder
{
    QTemporaryDir dir;
    QString exe;
    ProgramFolder()
    {
        // The executable's contents are known, so the backup copy can be compared byte for byte.
        exe = test::writeFile(dir, "korvel-rapport", "executable bytes v1");
    }
    ShellEnvironment environment(QStringList arguments = {}) const
    {
        // The version string ends up in the window title; the arguments are those that follow the
        // program name.
        return ShellEnvironment{exe, QStringLiteral("9.0.1.12"), arguments};
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};

RecordingDialog *recordShowReport(THoofdscherm &w)
{
    // The window's own dialog is deleted and the recording one takes its place with the window as
    // parent; this must happen before anything that shows a report.
    delete w.ReportDesignerDialog1;
    auto *d = new RecordingDialog(&w);
    w.ReportDesignerDialog1 = d;
    return d;
}

} // namespace

TEST(MainWindow, StartsWithTitlePagesAndFolders)
{
    ProgramFolder folder;
    THoofdscherm w(folder.environment());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velto Korvel Rapporten - v9.0.1.12"));
    EXPECT_EQ(w.size(), QSize(802, 427));
    // Four tabs, checked in order, with the first one selected at start.
    ASSERT_EQ(w.PageControl->count(), 4);
    const QStringList captions = {"Snelkoppelingen", "Updates", "Logboek", "Database"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.PageControl->tabText(i), captions[i]);
    EXPECT_EQ(w.PageControl->currentIndex(), 0);
    EXPECT_EQ(w.SpeedButton2->text(), QStringLiteral("RAPPORT GENERATOR"));
    EXPECT_EQ(w.SpeedButton3->toolTip(), QStringLiteral("Bestaand rapport openen"));
    EXPECT_EQ(w.SpeedButton1->geometry(), QRect(32, 304, 433, 82));
    // The constructor creates the report folder in the program folder, and the designer dialog
    // opens there.
    EXPECT_TRUE(QFileInfo(folder.path("RAPPORTEN")).isDir());
    EXPECT_EQ(w.ReportDesignerDialog1->DefaultOpenDir, w.reportFolder());
    EXPECT_EQ(w.ReportDesignerDialog1->DefaultFileExtension(), QStringLiteral(".KR3"));
    EXPECT_TRUE(w.ReportDesignerDialog1->UseModalPreview);
    EXPECT_TRUE(w.AutoCheck->isChecked());
    EXPECT_EQ(w.P_SQLSERVER->text(), QStringLiteral("localhost"));
    EXPECT_EQ(w.P_INLOGNAAM->text(), QStringLiteral("sa"));
    EXPECT_EQ(w.P_PASWOORD->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w.General->isActive());
    EXPECT_EQ(w.General->interval(), 10000);
    // Reports name the window's own datasets through its components.
    EXPECT_EQ(w.findComponent(QStringLiteral("ADOTOSBDR")), w.ADOTOSBDR);
    ASSERT_TRUE(w.KRDLoader1);
    EXPECT_FALSE(w.KRDLoader1->ScriptsEnabled());
    EXPECT_EQ(w.KRDesignBDEQueryInterface1->MenuTitle(), QStringLiteral("Query"));
    EXPECT_EQ(w.KRDesignBDETableInterface1->MenuTitle(), QStringLiteral("Table"));
    // String literals in SQL are delimited by single quotes, and % is the wildcard.
    EXPECT_EQ(w.ReportDesignerDialog1->sqlSettings()->DelimiterType(), TKRDatabaseSettings::delSingleQuotes);
    EXPECT_EQ(w.ReportDesignerDialog1->sqlSettings()->Wildcard(), QStringLiteral("%"));
}

TEST(MainWindow, WithoutVersionTheCaptionEndsInV)
{
    ProgramFolder folder;
    ShellEnvironment env = folder.environment();
    // An empty version still leaves the "v" at the end of the caption.
    env.version.clear();
    THoofdscherm w(env);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velto Korvel Rapporten - v"));
}

TEST(MainWindowSettings, RoundTripThroughTheSettingsFile)
{
    ProgramFolder folder;
    {
        THoofdscherm w(folder.environment());
        // Changes made before close are written to the settings file in the program folder on
        // close.
        w.AutoCheck->setChecked(false);
        w.P_SQLSERVER->setText("srv02");
        w.P_INLOGNAAM->setText("planner");
        w.P_PASWOORD->setText("p<a>ss&");
        w.P_DATABASE->setText("DISPATCH");
        w.close();
    }
    // Values are looked up by "Component.Property"; booleans are stored as upper-case words, and
    // XML special characters in the password must survive escaping.
    XmlFormStorage stored(folder.path("KorvelRapport.xml"), "Configuration", "Hoofdscherm");
    stored.load();
    ASSERT_TRUE(stored.loadedCleanly());
    EXPECT_EQ(stored.value("AutoCheck.Checked"), QStringLiteral("FALSE"));
    EXPECT_EQ(stored.value("P_PASWOORD.Text"), QStringLiteral("p<a>ss&"));

    THoofdscherm again(folder.environment());
    EXPECT_FALSE(again.AutoCheck->isChecked());
    EXPECT_EQ(again.P_SQLSERVER->text(), QStringLiteral("srv02"));
    EXPECT_EQ(again.P_INLOGNAAM->text(), QStringLiteral("planner"));
    EXPECT_EQ(again.P_PASWOORD->text(), QStringLiteral("p<a>ss&"));
    EXPECT_EQ(again.P_DATABASE->text(), QStringLiteral("DISPATCH"));
}

TEST(MainWindowSettings, ValueNamesAndBooleanWords)
{
    ProgramFolder folder;
    // Stored element names use an underscore for the dot; "n" stands for false and must be read,
    // and an unrelated section is present to check it is kept.
    test::writeFile(folder.dir, "KorvelRapport.xml",
                    "<?xml version=\"1.0\"?><Configuration><Hoofdscherm>"
                    "<AutoCheck_Checked>n</AutoCheck_Checked><P_DATABASE_Text>KORVEL</P_DATABASE_Text>"
                    "</Hoofdscherm><Andere><X>1</X></Andere></Configuration>");
    {
        THoofdscherm w(folder.environment());
        EXPECT_FALSE(w.AutoCheck->isChecked());
        EXPECT_EQ(w.P_DATABASE->text(), QStringLiteral("KORVEL"));
        EXPECT_EQ(w.P_SQLSERVER->text(), QStringLiteral("localhost")); // missing value keeps the default
    }
    // Elements the window does not know survive its save.
    XmlFormStorage stored(folder.path("KorvelRapport.xml"), "Configuration", "Andere");
    stored.load();
    EXPECT_EQ(stored.value("X"), QStringLiteral("1"));

    // Boolean words are read without regard to case; anything else gives no value, so the default
    // stays.
    const struct { const char *word; std::optional<bool> value; } words[] = {
        {"TRUE", true}, {"yes", true}, {"Y", true}, {"False", false}, {"NO", false}, {"n", false}, {"maybe", std::nullopt}};
    for (const auto &w : words)
        EXPECT_EQ(XmlFormStorage::parseBoolean(w.word), w.value) << w.word;
    EXPECT_EQ(XmlFormStorage::valueName("P_SQLSERVER.Text"), QStringLiteral("P_SQLSERVER_Text"));
}

TEST(MainWindowSettings, CorruptFileKeepsDefaultsAndIsRewrittenSanely)
{
    ProgramFolder folder;
    // Truncated XML that cannot be parsed.
    const QByteArray garbage("<Configuration><Hoofdscherm><AutoCheck_Checked>FALSE</Auto");
    test::writeFile(folder.dir, "KorvelRapport.xml", garbage);
    {
        THoofdscherm w(folder.environment());
        EXPECT_TRUE(w.AutoCheck->isChecked());
        EXPECT_EQ(w.P_SQLSERVER->text(), QStringLiteral("localhost"));
        w.P_DATABASE->setText("NIEUW");
        w.close();
    }
    XmlFormStorage stored(folder.path("KorvelRapport.xml"), "Configuration", "Hoofdscherm");
    stored.load();
    // After close the file is rewritten whole and parses again.
    EXPECT_TRUE(stored.loadedCleanly());
    EXPECT_EQ(stored.value("P_DATABASE.Text"), QStringLiteral("NIEUW"));
    // The unreadable original is kept aside, not silently lost.
    QFile aside(folder.path("KorvelRapport.xml.onleesbaar"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), garbage);
}

// The settings file holds the database password in plain text: only its
// owner may read it, also when an earlier version left it readable to all,
// and so may the copy of an unreadable one that is kept aside.
TEST(MainWindowSettings, FileIsReadableByItsOwnerOnly)
{
    // Qt sets both the Owner and the User flags for a file the current user owns, so both belong
    // to the expected set.
    constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    const struct { const char *name; QByteArray existing; } cases[] = {
        {"new", {}},
        {"readable to all", "<Configuration><Hoofdscherm><P_PASWOORD_Text>oud</P_PASWOORD_Text></Hoofdscherm></Configuration>"},
        {"unreadable", "<Configuration><Hoofdscherm><P_PASWOORD_Text>oud</P_PASW"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        const QString file = folder.path("KorvelRapport.xml");
        if (!c.existing.isEmpty()) {
            test::writeFile(folder.dir, "KorvelRapport.xml", c.existing);
            // Existing files start readable by group and others, so the save has to narrow their
            // permissions.
            QFile::setPermissions(file, OwnerOnly | QFile::ReadGroup | QFile::ReadOther);
        }
        {
            THoofdscherm w(folder.environment());
            w.P_PASWOORD->setText("geheim");
            w.close();
        }
        EXPECT_EQ(QFileInfo(file).permissions(), OwnerOnly);
        XmlFormStorage stored(file, "Configuration", "Hoofdscherm");
        stored.load();
        EXPECT_EQ(stored.value("P_PASWOORD.Text"), QStringLiteral("geheim"));
        // Only the unreadable case leaves a copy aside; when one exists it must be owner-only too.
        const QFileInfo aside(file + ".onleesbaar");
        if (aside.exists())
            EXPECT_EQ(aside.permissions(), OwnerOnly);
    }
}

TEST(MainWindowSettings, UnreadableFileKeepsDefaults)
{
    // A folder where the file should be cannot be read or replaced; a pipe
    // nobody writes to must not block the start (nor the close).
    const struct { const char *name; std::function<bool(const QString &)> make; } cases[] = {
        {"folder", [](const QString &path) { return QDir().mkdir(path); }},
        {"fifo", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
    };
    for (const auto &c : cases) {
        ProgramFolder folder;
        ASSERT_TRUE(c.make(folder.path("KorvelRapport.xml"))) << c.name;
        THoofdscherm w(folder.environment());
        EXPECT_TRUE(w.AutoCheck->isChecked()) << c.name;
        w.close(); // no crash, no wait
    }
}

TEST(MainWindowConnection, ParameterFileProblemsAreNamedAndAFolderAsDatabaseSaysSo)
{
    ProgramFolder folder;
    // A folder with a database-like name, used below as the server value.
    QDir(folder.dir.path()).mkdir("ritten.db");
    // The first case has no server element at all; the second names a folder as the server, and
    // each message must name that problem and not claim the database is missing.
    const struct { QByteArray parameters; const char *expected; } cases[] = {
        {QByteArray("garbage \x01\x02"), "noemt geen server"},
        {QStringLiteral("<P_SQLSERVER_Text>%1</P_SQLSERVER_Text>").arg(folder.path("ritten.db")).toUtf8(), "is een map"},
    };
    for (const auto &c : cases) {
        test::writeFile(folder.dir, "p_parameters.xml", c.parameters);
        THoofdscherm w(folder.environment());
        try {
            w.ADO->Open();
            ADD_FAILURE() << "connected with " << c.parameters.constData();
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.expected))) << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("bestaat niet"))) << e.Message().toStdString();
        }
    }
}

struct CommandLineCase
{
    // Used as the test name suffix.
    const char *name;
    // The single command-line argument given to the window.
    const char *argument;
    // Whether the window should hand the argument to the dialog and hide itself.
    bool opens;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, OpensReportPathsAndClosesAfterwards)
{
    ProgramFolder folder;
    const CommandLineCase &c = GetParam();
    THoofdscherm w(folder.environment({QString::fromUtf8(c.argument)}));
    RecordingDialog *dialog = recordShowReport(w);
    w.show();
    // FormShow is called directly after show, so the command-line handling runs at once and
    // synchronously.
    w.FormShow();
    if (c.opens) {
        // The window hides itself after showing the report.
        EXPECT_EQ(dialog->shown, QStringList{QString::fromUtf8(c.argument)}); // passed as given
        EXPECT_FALSE(w.isVisible());
    } else {
        EXPECT_TRUE(dialog->shown.isEmpty());
        EXPECT_TRUE(w.isVisible());
    }
}

// The cases show that a .KR3 or .KR2 part anywhere in the path opens it regardless of case, even
// in a backup name or a folder name, while other extensions and an empty argument leave the window
// open.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(CommandLineCase{"upperKr3", "/data/RITTEN.KR3", true},
                      CommandLineCase{"lowerKr3", "/data/ritten.kr3", true},
                      CommandLineCase{"olderKr2", "/data/oud.Kr2", true},
                      CommandLineCase{"substringBackup", "/data/ritten.KR3.bak", true},
                      CommandLineCase{"substringFolder", "/data/oud.kr2map/lijst.txt", true},
                      CommandLineCase{"noMatch", "/data/ritten.pdf", false},
                      CommandLineCase{"empty", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MainWindowButtons, OpenAsksForAFileAndCancelDoesNothing)
{
    ProgramFolder folder;
    THoofdscherm w(folder.environment());
    RecordingDialog *dialog = recordShowReport(w);
    // An empty string means the file dialog was cancelled.
    w.chooseReportFile = [] { return QString(); };
    w.SpeedButton3Click();
    EXPECT_TRUE(dialog->shown.isEmpty());
    w.chooseReportFile = [] { return QStringLiteral("/r/FACTUUR.KR3"); };
    // The second attempt goes through the button's click to show it is connected to the same
    // handler.
    w.SpeedButton3->click();
    EXPECT_EQ(dialog->shown, QStringList{"/r/FACTUUR.KR3"});
}

// With the main window's designer settings a demo report opened in the
// designer and saved unchanged keeps every byte.
TEST(MainWindowDesigner, DemoReportsOpenedAndSavedUnchangedKeepEveryByte)
{
    // Engine, report classes and storage classes are registered before any report is opened in the
    // designer.
    InstallReportEngine();
    RegisterReportClasses();
    RegisterStorageClasses();
    ProgramFolder folder;
    // The prompt records messages instead of showing them; the last one is added to the failure
    // output when opening fails.
    RecordingPrompt prompt;
    setUserPrompt(&prompt);
    THoofdscherm w(folder.environment());
    for (const char *name : {"Bedrijven.KR3", "Omzet.KR3", "Chauffeursoverzicht.KR3", "Adresetiketten.KR3",
                             "Script.KR3"}) {
        const QString source = QDir::cleanPath(test::fixturePath(QStringLiteral("../../demo/reports/")
                                                                 + QString::fromLatin1(name)));
        QFile in(source);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << name;
        const QByteArray original = in.readAll();
        const QString file = test::writeFile(folder.dir, QString::fromLatin1(name), original);
        // A new designer form for each report, rooted in the program folder and given the main
        // window's dialog settings.
        TReportDesignerForm form(&w, folder.dir.path());
        form.ApplyDialogSettings(*w.ReportDesignerDialog1);
        ASSERT_TRUE(form.OpenReport(file)) << name << (prompt.shown.isEmpty() ? "" : prompt.shown.last().text.toStdString());
        ASSERT_TRUE(form.SaveReport()) << name;
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << name;
        // The viewer's loader holds the data module name every report file
        // uses, so the designer's module is numbered; the file keeps the
        // name it had.
        const QByteArray saved = out.readAll();
        // Finds the first byte that differs, so the failure output shows the text from 60 bytes
        // before it onward.
        int at = 0;
        while (at < saved.size() && at < original.size() && saved[at] == original[at])
            ++at;
        EXPECT_EQ(saved == original, true) << name << " differs at byte " << at << ":\n"
                                          << original.mid(qMax(0, at - 60), 160).toStdString() << "\n-- saved --\n"
                                          << saved.mid(qMax(0, at - 60), 160).toStdString();
        // Clearing the modified flag lets the form be destroyed without asking to save.
        form.KRepDesigner1->SetModified(false);
    }
    setUserPrompt(nullptr);
}

TEST(MainWindowButtons, RapportGeneratorOpensTheDesignerMaximisedOnAnUntitledReport)
{
    ProgramFolder folder;
    RecordingPrompt prompt;
    setUserPrompt(&prompt);
    // Installs the designer window that the button uses; the last lines reset it and the prompt so
    // later tests start clean.
    InstallDesignerWindow();
    THoofdscherm w(folder.environment());
    w.show();
    QString caption;
    bool maximised = false, untitled = false, modal = false;
    // The designer runs modally, so mouseClick returns only once it has closed; a zero-delay timer
    // fires inside that modal loop, records the form's state and closes it, and if no designer
    // form is active the flags stay false and the checks fail.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TReportDesignerForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        caption = form->windowTitle();
        maximised = form->windowState() & Qt::WindowMaximized;
        untitled = form->CurrentFileName().isEmpty();
        modal = form->isModal();
        form->close();
    });
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(caption, QStringLiteral("Velto Korvel® Rapportgenerator - Naamloos"));
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(untitled);
    EXPECT_TRUE(modal);
    // Back in the main window, nothing of the designer left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.findChildren<TReportDesignerForm *>().isEmpty());
    TReportDesignerDialog::SetDesignerWindow({});
    setUserPrompt(nullptr);
}

struct TimerCase
{
    const char *name;
    bool autoCheck;
    // The silent flag of each call to checkForUpdate, one entry per call.
    QList<bool> expectedChecks;
};

class StartupTimer : public ::testing::TestWithParam<TimerCase> {};

TEST_P(StartupTimer, MakesTheBackupAndChecksOnlyWhenAllowed)
{
    ProgramFolder folder;
    THoofdscherm w(folder.environment());
    QList<bool> checks;
    w.checkForUpdate = [&](bool silent) { checks << silent; };
    w.AutoCheck->setChecked(GetParam().autoCheck);
    // The timer handler is called directly; it must stop the timer, copy the executable into
    // Backups, and call checkForUpdate silently only when AutoCheck is on.
    w.GeneralTimer();
    EXPECT_FALSE(w.General->isActive());
    QFile copy(folder.path("Backups/korvel-rapport"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("executable bytes v1"));
    EXPECT_EQ(checks, GetParam().expectedChecks);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupTimer,
                         ::testing::Values(TimerCase{"autoCheckOn", true, {true}},
                                           TimerCase{"autoCheckOff", false, {}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MainWindowButtons, UpdateButtonReplacesTheBackupAndChecksLoudly)
{
    ProgramFolder folder;
    THoofdscherm w(folder.environment());
    QList<bool> checks;
    w.checkForUpdate = [&](bool silent) { checks << silent; };
    // The executable's contents change between two clicks, so the second click has to overwrite
    // the backup, and each click checks with silent false.
    w.SpeedButton4Click();
    test::writeFile(folder.dir, "korvel-rapport", "executable bytes v2");
    w.SpeedButton4Click();
    QFile copy(folder.path("Backups/korvel-rapport"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("executable bytes v2"));
    EXPECT_EQ(checks, (QList<bool>{false, false}));
}

TEST(MainWindowConnection, BuildsTheStringFromTheParameterFileBeforeEveryConnect)
{
    ProgramFolder folder;
    THoofdscherm w(folder.environment());
    w.P_DATABASE->setText("NIET_GEBRUIKT"); // the Database page never reaches the connection
    // Without a parameter file there is nothing to connect to: the message says so.
    try {
        // Without p_parameters.xml the connect step throws EDatabaseError naming that file.
        w.ADOBeforeConnect();
        ADD_FAILURE() << "a missing parameter file went unnoticed";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("p_parameters.xml ontbreekt"))) << e.Message().toStdString();
    }
    test::writeFile(folder.dir, "p_parameters.xml",
                    "<P_SQLSERVER_Text>srv</P_SQLSERVER_Text><P_DATABASE_Text>DISPATCH</P_DATABASE_Text>");
    w.ADOBeforeConnect();
    // The string is built from the parameter file only; user and password missing there stay
    // empty.
    EXPECT_EQ(w.connectionString(),
              QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=;"
                             "Initial Catalog=DISPATCH;Data Source=srv"));
}

TEST(MainWindow, MissingFoldersAreCreatedOrIgnored)
{
    QTemporaryDir dir;
    // The executable's folder is gone: the report folder cannot be made
    // (one level only) and there is nothing to copy.
    ShellEnvironment env{dir.filePath("weg/bin/korvel-rapport"), "9.0.1.12", {}};
    THoofdscherm w(env);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("weg/bin/RAPPORTEN")));
    // The timer handler must run without error even though there is no executable to copy.
    w.GeneralTimer();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("weg/bin/Backups/korvel-rapport")));
}

TEST(MainWindowConnection, OpensTheDemoDatabaseAndReadsItsVersion)
{
    ProgramFolder folder;
    // The path of a copy of the demo database serves as the server value in the parameter file.
    const QString db = test::copyDemoDatabase(folder.dir);
    test::writeFile(folder.dir, "p_parameters.xml",
                    QStringLiteral("<P_SQLSERVER_Text>%1</P_SQLSERVER_Text><P_DATABASE_Text>KORVEL</P_DATABASE_Text>")
                        .arg(db).toUtf8());
    THoofdscherm w(folder.environment());
    EXPECT_EQ(w.databaseVersion(), QString()); // closed connection proves nothing
    w.ADO->Open();
    ASSERT_TRUE(w.ADO->Connected());
    EXPECT_EQ(w.databaseVersion(), QStringLiteral("9.0.1"));
    EXPECT_FALSE(w.ADODatabases->Active()); // left as it was found

    w.ADOTOSBDR->Open();
    // The demo database holds two companies, the first in Ommen.
    EXPECT_EQ(w.ADOTOSBDR->RecordCount(), 2);
    EXPECT_EQ(w.ADOTOSBDR->FieldByName("bdr_stad")->AsString(), QStringLiteral("Ommen"));
}

TEST(MainWindowConnection, UnreachableDatabaseGivesADutchErrorWithoutThePassword)
{
    ProgramFolder folder;
    test::writeFile(folder.dir, "p_parameters.xml",
                    "<P_SQLSERVER_Text>geen-server.invalid</P_SQLSERVER_Text><P_PASWOORD_Text>Geheim123</P_PASWOORD_Text>"
                    "<P_DATABASE_Text>KORVEL</P_DATABASE_Text>");
    THoofdscherm w(folder.environment());
    try {
        w.ADO->Open();
        FAIL() << "connected to nothing";
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_FALSE(text.contains("Geheim123")) << e.what();
        EXPECT_TRUE(text.contains("KORVEL")) << e.what();
    }
    EXPECT_EQ(w.databaseVersion(), QString());
}

TEST(MainWindowExports, OffersEveryFormatWhileItLives)
{
    ProgramFolder folder;
    QStringList extensions;
    {
        THoofdscherm w(folder.environment());
        // Filters are read while the window lives, and their extensions are upper-cased for
        // comparison.
        for (const auto &entry : TKRExportFilterLibrary::instance().entries())
            extensions << entry.Extension.toUpper();
        EXPECT_EQ(TKRExportSettings::textEncoding(), TKRTextEncoding::DefaultEncoding);
        EXPECT_EQ(w.KRPDFFilter1->TextEncoding(), TKRTextEncoding::DefaultEncoding);
    }
    // The HTML filter may register as HTM or as HTML.
    for (const char *ext : {"TXT", "CSV", "PDF", "KRX", "HTM", "XLS", "RTF", "WMF"})
        EXPECT_TRUE(extensions.contains(QString::fromLatin1(ext)) || (QByteArray(ext) == "HTM" && extensions.contains("HTML")))
            << ext << " in " << extensions.join(',').toStdString();
    // Once the window is gone, the filter library holds no entries.
    EXPECT_TRUE(TKRExportFilterLibrary::instance().entries().isEmpty());
}
