/*
 * Checks that the main window opens a report file and hands the generated pages to a preview, or
 * explains why it cannot. The file can be picked through the open button or named on the command
 * line. RecordingPreview is installed as the preview factory, so each show or showModal call
 * appends a Shown entry to g_shown instead of opening a window. The fixture builds a temporary
 * program folder with an executable file, a copy of the demo database, a parameter file naming it
 * and the company report under RAPPORTEN, and it clears g_shown first. Failure tests put a
 * RecordingPrompt in place with setUserPrompt and read back the messages it collected.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "engine/engine.h"
#include "output/previewinterface.h"
#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "platform/userprompt.h"
#include "report/design/classregistration.h"
#include "report/design/designreport.h"
#include "shell/hoofdscherm.h"
#include "storage/fileparts.h"
#include "storage/reportdialog.h"
#include "storage/reportprintform.h"
#include "support/testsupport.h"

using namespace korvel;

namespace {

// What the preview was asked to show, instead of showing it.
struct Shown
{
    bool modal = false;
    // Stays wsNormal when no TReportPrintForm is a top-level widget at the time of the call.
    TWindowState state = TWindowState::wsNormal;
    QStringList texts;
};
// Shared by every test in this file; the fixture constructor empties it, and the failure loop
// empties it again before each run.
QList<Shown> g_shown;

class RecordingPreview : public TKRPreviewInterface
{
public:
    void show(TKRPrinter &printer) override { record(printer, false); }
    void showModal(TKRPrinter &printer) override { record(printer, true); }

private:
    // Takes the initial state from the report of each top-level print form, so with several forms
    // the last one listed wins. It then gathers the text records of pages 1 to PageCount
    // inclusive, in page order.
    static void record(TKRPrinter &printer, bool modal)
    {
        Shown s;
        s.modal = modal;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TReportPrintForm *>(w))
                s.state = form->Report()->PreviewInitialState();
        for (int n = 1; n <= printer.PageCount(); ++n)
            for (const MetafileText &t : printer.PageByNumber(n)->textRecords())
                s.texts << t.text;
        g_shown << s;
    }
};

// A program folder with the demo database, its parameter file and one report.
class OpenReport : public ::testing::Test
{
protected:
    OpenReport()
    {
        InstallReportEngine();
        RegisterReportClasses();
        RegisterStorageClasses();
        g_shown.clear();
        // Each request for a preview gets a fresh RecordingPreview; the destructor puts back an
        // empty factory so tests elsewhere do not record into g_shown.
        TKRPreviewInterface::setInterfaceClass([] { return std::make_unique<RecordingPreview>(); });
        // The file only has to exist: its folder is the program folder that the relative-path test
        // relies on to find RAPPORTEN/bedrijven.kr3.
        exe = test::writeFile(dir, "korvel-rapport", "executable");
        const QString db = test::copyDemoDatabase(dir);
        // Points the server tag at the database copy made above.
        test::writeFile(dir, "p_parameters.xml",
                        QStringLiteral("<P_SQLSERVER_Text>%1</P_SQLSERVER_Text><P_DATABASE_Text>KORVEL</P_DATABASE_Text>")
                            .arg(db).toUtf8());
        QDir(dir.path()).mkdir("RAPPORTEN");
        // cleanPath collapses the ../.. of the fixture path before the file is opened.
        QFile source(QDir::cleanPath(test::fixturePath("../../demo/reports/Bedrijven.KR3")));
        source.open(QIODevice::ReadOnly);
        report = test::writeFile(dir, "RAPPORTEN/bedrijven.kr3", source.readAll());
    }
    ~OpenReport() override { TKRPreviewInterface::setInterfaceClass({}); }
    ShellEnvironment environment(QStringList arguments = {}) const
    {
        // arguments defaults to empty, as when the program starts without a report.
        return ShellEnvironment{exe, QStringLiteral("9.0.1.12"), arguments};
    }

    QTemporaryDir dir;
    QString exe;
    QString report;
};

} // namespace

TEST_F(OpenReport, OpenButtonPreviewsTheFileModallyAndMaximised)
{
    THoofdscherm w(environment());
    // Replaces the file dialog, so the open button goes straight to the fixture's report.
    w.chooseReportFile = [&] { return report; };
    w.SpeedButton3Click();
    ASSERT_EQ(g_shown.size(), 1);
    EXPECT_TRUE(g_shown[0].modal);
    EXPECT_EQ(g_shown[0].state, TWindowState::wsMaximized);
    // The company list comes from the main window's own dataset.
    EXPECT_TRUE(g_shown[0].texts.contains(QStringLiteral("Bedrijvenlijst Korvel Taxi")));
    EXPECT_TRUE(g_shown[0].texts.contains(QStringLiteral("Ommen"))) << g_shown[0].texts.join(" | ").toStdString();
    // No designer window is left open after a preview.
    EXPECT_FALSE(w.ReportDesignerDialog1->ReportWindow());
}

TEST_F(OpenReport, CommandLineReportIsShownAndThenTheProgramCloses)
{
    // Passing the report path as the only argument makes FormShow open and preview it, after which
    // the window is hidden again.
    THoofdscherm w(environment({report}));
    w.show();
    w.FormShow();
    ASSERT_EQ(g_shown.size(), 1);
    EXPECT_TRUE(g_shown[0].modal);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(OpenReport, RelativeCommandLineReportIsFoundInTheProgramFolder)
{
    // The path is relative and is expected to resolve against the folder holding exe.
    THoofdscherm w(environment({QStringLiteral("RAPPORTEN/bedrijven.kr3")}));
    w.FormShow();
    ASSERT_EQ(g_shown.size(), 1);
    EXPECT_TRUE(g_shown[0].texts.contains(QStringLiteral("Bedrijvenlijst Korvel Taxi")));
}

// A report that cannot be opened is never silent: the loader's reason is
// shown and logged, and a command line that named it ends with exit code 3.
TEST_F(OpenReport, ReportThatCannotBeOpenedIsExplainedAndLogged)
{
    RecordingPrompt prompt;
    setUserPrompt(&prompt);
    // Cut off in the middle of its first object, so reading fails part way through.
    const QString broken = test::writeFile(dir, "RAPPORTEN/kapot.KR3", "object Header: TComponentFileHeader\r\n  Rep");
    const QString missing = dir.filePath("RAPPORTEN/weg.KR3");
    // contains with an empty reason always holds, so for the first two cases only the length check
    // below proves that a reason is present.
    const struct { const char *name; QString path; bool databaseGone; const char *reason; } cases[] = {
        {"damaged report", broken, false, ""},
        {"missing report", missing, false, ""},
        {"missing database", report, true, "bestaat niet"},
    };
    for (const auto &c : cases) {
        // Each of the three cases runs twice, through the button and through the command line,
        // giving six windows in all.
        for (const bool commandLine : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (commandLine ? " on the command line" : " from the button"));
            prompt.shown.clear();
            g_shown.clear();
            // weg.db is never created, so the report file is fine but its database is missing. The
            // parameter file is rewritten on each run with only the server tag.
            const QString target = dir.filePath(c.databaseGone ? "weg.db" : "demo-copy.db");
            test::writeFile(dir, "p_parameters.xml",
                            QStringLiteral("<P_SQLSERVER_Text>%1</P_SQLSERVER_Text>").arg(target).toUtf8());
            THoofdscherm w(environment(commandLine ? QStringList{c.path} : QStringList{}));
            w.show();
            if (commandLine) {
                w.FormShow();
            } else {
                w.chooseReportFile = [&] { return c.path; };
                w.SpeedButton3Click();
            }
            EXPECT_TRUE(g_shown.isEmpty());
            ASSERT_EQ(prompt.shown.size(), 1);
            const QString message = prompt.shown[0].text;
            EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Error);
            EXPECT_TRUE(message.startsWith(QStringLiteral("Het rapport \"%1\" kan niet worden geopend: ")
                                               .arg(QDir::toNativeSeparators(c.path))))
                << message.toStdString();
            // The fixed text around the path is 40 characters, 13 before it and 27 after. A
            // message longer than path plus 40 must therefore carry the loader's reason after the
            // colon.
            EXPECT_GT(message.size(), QDir::toNativeSeparators(c.path).size() + 40) << "with the loader's reason";
            EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << message.toStdString();
            EXPECT_TRUE(w.Logboek->toPlainText().contains(message));
            // Only a command-line failure sets exit code 3 and hides the window; from the button
            // the program stays open with exit code 0.
            EXPECT_EQ(w.ExitCode(), commandLine ? 3 : 0);
            EXPECT_EQ(w.isVisible(), !commandLine);
        }
    }
    // Clears the prompt pointer before prompt goes out of scope.
    setUserPrompt(nullptr);
}

// A group that cannot be decided stops the run; the preview is not shown
// and the reason comes once the run has ended.
TEST_F(OpenReport, GroupThatFailsStopsThePreviewWithAMessage)
{
    RecordingPrompt prompt;
    setUserPrompt(&prompt);
    QFile source(QDir::cleanPath(test::fixturePath("../../demo/reports/Omzet.KR3")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // Points the Maand group at a field Omzet does not have, so working out the group fails while
    // pages are generated.
    bytes.replace("Expression = 'Omzet.maand'", "Expression = 'Omzet.geen_veld'");
    const QString omzet = test::writeFile(dir, "RAPPORTEN/omzet.KR3", bytes);
    THoofdscherm w(environment());
    w.chooseReportFile = [&] { return omzet; };
    w.SpeedButton3Click();
    EXPECT_TRUE(g_shown.isEmpty());
    ASSERT_EQ(prompt.shown.size(), 1);
    // The whole text is fixed: the group name, the expression as written, then the evaluator's
    // error in quotes. There is exactly one prompt and no preview.
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("De groep \"Maand\" met expressie \"Omzet.geen_veld\" geeft een fout: "
                                                   "\"Onbekende functie : OMZET.GEEN_VELD\"; het rapport is gestopt."));
    EXPECT_FALSE(w.ReportDesignerDialog1->ReportWindow());
    setUserPrompt(nullptr);
}
