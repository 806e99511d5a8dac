#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engine/engine.h"
#include "output/previewinterface.h"
#include "output/printer.h"
#include "platform/pagemetafile.h"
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
    TWindowState state = TWindowState::wsNormal;
    QStringList texts;
};
QList<Shown> g_shown;

class RecordingPreview : public TKRPreviewInterface
{
public:
    void show(TKRPrinter &printer) override { record(printer, false); }
    void showModal(TKRPrinter &printer) override { record(printer, true); }

private:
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
        TKRPreviewInterface::setInterfaceClass([] { return std::make_unique<RecordingPreview>(); });
        exe = test::writeFile(dir, "korvel-rapport", "executable");
        const QString db = test::copyDemoDatabase(dir);
        test::writeFile(dir, "p_parameters.xml",
                        QStringLiteral("<P_SQLSERVER_Text>%1</P_SQLSERVER_Text><P_DATABASE_Text>KORVEL</P_DATABASE_Text>")
                            .arg(db).toUtf8());
        QDir(dir.path()).mkdir("RAPPORTEN");
        QFile source(QDir::cleanPath(test::fixturePath("../../demo/reports/Bedrijven.KR3")));
        source.open(QIODevice::ReadOnly);
        report = test::writeFile(dir, "RAPPORTEN/bedrijven.kr3", source.readAll());
    }
    ~OpenReport() override { TKRPreviewInterface::setInterfaceClass({}); }
    ShellEnvironment environment(QStringList arguments = {}) const
    {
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
    w.chooseReportFile = [&] { return report; };
    w.SpeedButton3Click();
    ASSERT_EQ(g_shown.size(), 1);
    EXPECT_TRUE(g_shown[0].modal);
    EXPECT_EQ(g_shown[0].state, TWindowState::wsMaximized);
    // The company list comes from the main window's own dataset.
    EXPECT_TRUE(g_shown[0].texts.contains(QStringLiteral("Bedrijvenlijst Korvel Taxi")));
    EXPECT_TRUE(g_shown[0].texts.contains(QStringLiteral("Ommen"))) << g_shown[0].texts.join(" | ").toStdString();
    EXPECT_FALSE(w.ReportDesignerDialog1->ReportWindow());
}

TEST_F(OpenReport, CommandLineReportIsShownAndThenTheProgramCloses)
{
    THoofdscherm w(environment({report}));
    w.show();
    w.FormShow();
    ASSERT_EQ(g_shown.size(), 1);
    EXPECT_TRUE(g_shown[0].modal);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(OpenReport, RelativeCommandLineReportIsFoundInTheProgramFolder)
{
    THoofdscherm w(environment({QStringLiteral("RAPPORTEN/bedrijven.kr3")}));
    w.FormShow();
    ASSERT_EQ(g_shown.size(), 1);
    EXPECT_TRUE(g_shown[0].texts.contains(QStringLiteral("Bedrijvenlijst Korvel Taxi")));
}

TEST_F(OpenReport, BrokenCommandLineReportShowsNothingAndStillCloses)
{
    const QString broken = test::writeFile(dir, "RAPPORTEN/kapot.KR3", "object Header: TComponentFileHeader\r\n  Rep");
    THoofdscherm w(environment({broken}));
    w.show();
    w.FormShow();
    EXPECT_TRUE(g_shown.isEmpty());
    EXPECT_FALSE(w.isVisible());
}
