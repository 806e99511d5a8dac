/*
 * Tests the report designer dialog as a program uses it: opening a report file in a viewing
 * window, previewing it, passing the dialog's settings on to the report and its loader, and
 * releasing the window again. Previews are not shown; a replacement preview interface counts them.
 * viewingWindows() counts the TReportPrintForm top-level widgets to show that each window was
 * released. The fixture writes demo reports into a temporary folder, which is also the dialog's
 * settings folder. Further tests cover failed loads, the design settings file, legacy property
 * names in a stored layout, and the hook for the registered designer window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "reports_support.h"
#include "support/testsupport.h"

#include "expr/library.h"
#include "platform/data/sqldataset.h"
#include "output/previewinterface.h"
#include "output/printer.h"
#include "report/design/designreport.h"
#include "storage/krdloader.h"
#include "storage/reportwriter.h"
#include "storage/reportdialog.h"
#include "storage/reportprintform.h"
#include "storage/stream/componentstream.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Counts previews instead of showing them.
struct PreviewCounter
{
    // These are static because the interface objects come from a factory and have no link to the
    // counter instance. The constructor resets both for each test.
    static inline int shown = 0;
    static inline int pages = 0;
    class Interface : public TKRPreviewInterface
    {
    public:
        void show(TKRPrinter &printer) override { record(printer); }
        void showModal(TKRPrinter &printer) override { record(printer); }
        static void record(TKRPrinter &printer)
        {
            ++shown;
            // Only the page count of the latest preview is kept.
            pages = printer.PageCount();
        }
    };
    PreviewCounter()
    {
        shown = 0;
        pages = 0;
        // While this counter lives, every preview interface created is an Interface. The
        // destructor sets an empty factory again so later tests do not count into these statics.
        TKRPreviewInterface::setInterfaceClass([] { return std::make_unique<Interface>(); });
    }
    ~PreviewCounter() { TKRPreviewInterface::setInterfaceClass({}); }
};

int viewingWindows()
{
    int n = 0;
    // Only top-level widgets are counted, so the check covers viewing windows that stand on their
    // own.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TReportPrintForm *>(w))
            ++n;
    return n;
}

class ReportDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareReportClasses(); }
    ReportDialog()
    {
        // The dialog is built on the owner window. With UseCurrentDatasets, its loader takes that
        // owner as dataset owner, which SettingsReachReportAndLoader checks.
        dialog = new TReportDesignerDialog(&owner);
        dialog->UseCurrentDatasets = true;
        dialog->UseModalPreview = true;
        // Settings are read from the temporary folder, so each test decides whether a settings
        // file exists.
        dialog->SettingsFolder = dir.path();
    }
    QString demoFile(const QString &name)
    {
        // Builds the named demo report, writes it into the temporary folder and returns the file's
        // path.
        return writeFile(dir, name, demoReportBytes(name, owner));
    }

    DutchSession session;
    MainWindowStandIn owner;
    QTemporaryDir dir;
    PreviewCounter previews;
    TReportDesignerDialog *dialog;
};

} // namespace

TEST_F(ReportDialog, ShowReportPreviewsAndReleasesTheWindow)
{
    // The dataset the report names belongs to the owner and starts closed. This makes the later
    // check show that ShowReport opened it.
    ASSERT_FALSE(owner.ADOTOSBDR->Active());
    EXPECT_TRUE(dialog->ShowReport(demoFile(QStringLiteral("Bedrijven.KR3"))));
    EXPECT_EQ(PreviewCounter::shown, 1);
    EXPECT_GE(PreviewCounter::pages, 1);
    EXPECT_TRUE(owner.ADOTOSBDR->Active()) << "the owner's dataset the report names is opened";
    // With a modal preview and no preview control attached, the window is already released when
    // ShowReport returns.
    EXPECT_FALSE(dialog->ReportWindow());
    EXPECT_EQ(viewingWindows(), 0);
}

// Every way a file can fail to load ends in false, no message and no window.
TEST_F(ReportDialog, UnloadableFilesGiveFalseAndNoWindow)
{
    const QByteArray good = demoReportBytes(QStringLiteral("Omzet.KR3"), owner);
    // A folder with a report file's name is one of the inputs that must fail to load.
    QDir(dir.path()).mkdir(QStringLiteral("map.KR3"));
    struct Case { const char *what; QString path; };
    // The truncated case keeps the first half of a valid file. The older-format case puts two
    // bytes in front of a valid file, and the loader refuses such files.
    const Case cases[] = {
        {"missing", dir.filePath(QStringLiteral("bestaat-niet.KR3"))},
        {"a folder", dir.filePath(QStringLiteral("map.KR3"))},
        {"empty", writeFile(dir, QStringLiteral("leeg.KR3"), QByteArray())},
        {"truncated", writeFile(dir, QStringLiteral("afgebroken.KR3"), good.left(good.size() / 2))},
        {"garbage", writeFile(dir, QStringLiteral("rommel.KR3"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16))},
        {"binary marker only", writeFile(dir, QStringLiteral("binair.KR3"), QByteArray("\xff\x0a\x00", 3))},
        {"older format", writeFile(dir, QStringLiteral("oud.KR2"), QByteArray("\x06\x04", 2) + good)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(dialog->ShowReport(c.path));
        // The failure is reported only through LastLoadError. The check on session.prompt after
        // the loop shows that no message was shown.
        EXPECT_FALSE(dialog->LastLoadError().isEmpty());
        EXPECT_EQ(viewingWindows(), 0);
    }
    EXPECT_EQ(PreviewCounter::shown, 0);
    EXPECT_TRUE(session.prompt.shown.isEmpty());
}

TEST_F(ReportDialog, UnreadableFileGivesFalse)
{
    // The superuser can read a file that has no permissions, so the test would not fail the load
    // there.
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    const QString path = demoFile(QStringLiteral("Omzet.KR3"));
    // An empty permission set removes read access for everyone, the owner included.
    QFile::setPermissions(path, QFileDevice::Permissions());
    EXPECT_FALSE(dialog->ShowReport(path));
    EXPECT_EQ(viewingWindows(), 0);
}

TEST_F(ReportDialog, SettingsReachReportAndLoader)
{
    QStringList events;
    // The hooks record events in the order they fire. The expected list shows that the form is
    // created before the report is loaded and that the loader object is named KRDLoader1.
    dialog->AfterReportFormCreated = [&](QWidget *window, QObject *loader) {
        events << QStringLiteral("created:%1:%2").arg(window->objectName(), loader->objectName());
    };
    dialog->AfterReportLoaded = [&](QWidget *window, QObject *loader) {
        // section('/', -1) keeps only the part after the last slash, so ".../Omzet.KR3" gives
        // "Omzet.KR3".
        events << QStringLiteral("loaded:%1").arg(static_cast<TKRDLoader *>(loader)->FileName().section('/', -1));
    };
    dialog->PrepareAutomatically = false;
    dialog->PrintIfEmpty = false;
    dialog->ScriptsEnabled = false;
    dialog->labelSettings()->SetFirstLabel(4);
    // The report is expected to come back with a width of 500 for this 0. The height of 640 is
    // passed on as given.
    dialog->setPreviewWidth(0);
    dialog->setPreviewHeight(640);
    dialog->PreviewInitialState = TReportPrinterDialog::wsNormal;
    ASSERT_TRUE(dialog->OpenReportWindow(demoFile(QStringLiteral("Omzet.KR3"))));
    TDesignKorvelReport *report = dialog->ReportWindow()->Report();
    TKRDLoader *loader = dialog->Loader();
    EXPECT_FALSE(report->PrintIfEmpty());
    EXPECT_EQ(report->LabelSettings()->FirstLabel(), 4);
    EXPECT_EQ(report->PreviewWidth(), 500);
    EXPECT_EQ(report->PreviewHeight(), 640);
    EXPECT_EQ(report->PreviewInitialState(), TWindowState::wsMaximized);
    EXPECT_FALSE(loader->ScriptsEnabled());
    EXPECT_EQ(loader->DatasetOwner(), &owner);
    EXPECT_EQ(report->DesignOwner(), loader);
    EXPECT_EQ(events, QStringList({"created:ReportPrintForm:KRDLoader1", "loaded:Omzet.KR3"}));
    // The window is released so that the next OpenReportWindow starts from a fresh load.
    dialog->ReleaseWindow();

    dialog->UseCurrentDatasets = false;
    ASSERT_TRUE(dialog->OpenReportWindow(demoFile(QStringLiteral("Omzet.KR3"))));
    // Without UseCurrentDatasets, the loader gets no dataset owner at all.
    EXPECT_EQ(dialog->Loader()->DatasetOwner(), nullptr);
}

TEST_F(ReportDialog, PageCountExistsOnlyWithPrepareAutomatically)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        dialog->PrepareAutomatically = on;
        ASSERT_TRUE(dialog->OpenReportWindow(demoFile(QStringLiteral("Omzet.KR3"))));
        // PAGECOUNT is looked up in the function library. It is expected to exist only while
        // PrepareAutomatically is on. The window is released each round so the next setting
        // applies to a fresh load.
        EXPECT_EQ(FunctionLibrary().Find(QStringLiteral("PAGECOUNT")) != nullptr, on);
        dialog->ReleaseWindow();
    }
}

// The file's printer settings give way to the dialog's when it says so,
// and to the ones before loading when files may not change them.
TEST_F(ReportDialog, PrinterSettingsOfTheFile)
{
    ReportHost host(&owner);
    buildDemoReport(QStringLiteral("Omzet.KR3"), host);
    // The file saved here asks for 2 copies, so the copy count in each case shows whose setting
    // won.
    host.report->PrinterSettings()->SetCopies(2);
    const QString path = writeFile(dir, QStringLiteral("Twee.KR3"), host.writer->SaveReportBytes());

    struct Case { bool usePrinterSettings; bool saveLoadPrinterSetup; int copies; };
    // With UsePrinterSettings, the dialog's settings give 1 copy. Otherwise the file's 2 copies
    // apply when SaveLoadPrinterSetup allows it. With both off, the settings from before loading
    // give 1.
    const Case cases[] = {{true, true, 1}, {false, true, 2}, {false, false, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.usePrinterSettings);
        SCOPED_TRACE(c.saveLoadPrinterSetup);
        dialog->UsePrinterSettings = c.usePrinterSettings;
        dialog->SaveLoadPrinterSetup = c.saveLoadPrinterSetup;
        ASSERT_TRUE(dialog->OpenReportWindow(path));
        EXPECT_EQ(dialog->ReportWindow()->Report()->PrinterSettings()->Copies(), c.copies);
        dialog->ReleaseWindow();
    }
}

TEST_F(ReportDialog, DesignSettingsFileIsReadWhenPresent)
{
    // CustomPaperWidth is written with a decimal comma and must be read as 1000.5.
    // CustomPaperLength cannot be read as a number, and that must not stop the other keys from
    // applying.
    writeFile(dir, QStringLiteral("KRDESIGN.INI"),
              "[General]\r\nLanguagefile=nederlands.lng\r\n[Printer]\r\nPrinterCopies=3\r\nPaperSize=69\r\n"
              "CustomPaperWidth=1000,5\r\nCustomPaperLength=abc\r\nPageOrientation=1\r\n");
    TReportPrintForm form(dir.path());
    EXPECT_EQ(form.KorvelReport->PrinterSettings()->Copies(), 3);
    EXPECT_EQ(form.KorvelReport->Page()->PaperSize(), TKRPaperSize::Custom);
    EXPECT_DOUBLE_EQ(form.KorvelReport->Page()->Width(), 1000.5);
    EXPECT_EQ(form.KorvelReport->Page()->Orientation(), TPrinterOrientation::poLandscape);
    // The language file name is resolved against the settings folder.
    EXPECT_EQ(form.LanguageFile(), QDir(dir.path()).filePath(QStringLiteral("nederlands.lng")));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Korvel rapportgenerator - Naamloos"));

    // When the settings folder does not exist, the default of one copy stays.
    TReportPrintForm plain(QStringLiteral("/bestaat/niet"));
    EXPECT_EQ(plain.KorvelReport->PrinterSettings()->Copies(), 1);
}

TEST_F(ReportDialog, ScriptReportNumbersLinesAndHidesTheFooterOnOddPages)
{
    ASSERT_TRUE(dialog->OpenReportWindow(demoFile(QStringLiteral("Script.KR3"))));
    TDesignKorvelReport *report = dialog->ReportWindow()->Report();
    ASSERT_TRUE(report->GeneratePages());
    ASSERT_TRUE(report->LastRunError().isEmpty()) << report->LastRunError().toStdString();
    TKRPrinter *printer = report->Printer();
    ASSERT_GE(printer->PageCount(), 2);
    for (int n = 1; n <= printer->PageCount(); ++n) {
        SCOPED_TRACE(n);
        QStringList texts;
        for (const MetafileText &t : printer->PageByNumber(n)->textRecords())
            texts << t.text;
        // The footer text "Even pagina n" must appear exactly on the even pages: on page 2, for
        // example, but not on page 1 or 3.
        EXPECT_EQ(texts.contains(QStringLiteral("Even pagina %1").arg(n)), n % 2 == 0);
        if (n == 1) {
            // Page 1 carries the script's line numbers 1 and 2, which shows that the variable goes
            // up once for each printed detail.
            EXPECT_TRUE(texts.contains(QStringLiteral("1")));
            EXPECT_TRUE(texts.contains(QStringLiteral("2")));
        }
    }
}

TEST_F(ReportDialog, DefaultFileExtensionAssignment)
{
    struct Case { QString assigned; QString expected; };
    // A leading "*" is dropped and a dot is added in front. An empty assignment is expected to
    // give ".KR4", the value set just before it. A long extension is cut to ten characters, dot
    // included. A value that already starts with a dot keeps its case.
    const Case cases[] = {{"*.KR2", ".KR2"}, {"KR4", ".KR4"}, {"", ".KR4"}, {"*.abcdefghijklmn", ".abcdefghi"},
                          {".kr3", ".kr3"}};
    for (const Case &c : cases) {
        dialog->setDefaultFileExtension(c.assigned);
        EXPECT_EQ(dialog->DefaultFileExtension(), c.expected) << c.assigned.toStdString();
    }
}

TEST_F(ReportDialog, LegacyPropertyNamesInAStoredLayout)
{
    // A stored layout that uses older property names. Each one must be read without a skip message
    // and mapped onto the current flag sets.
    const QByteArray layout = "object ReportDesignerDialog1: TReportDesignerDialog\r\n"
                              "  DefaultDatabaseName = 'DBDEMOS'\r\n"
                              "  DefaultAdoConnection = 'ADO'\r\n"
                              "  UserSettings = [AllowSQLEdit]\r\n"
                              "  EditorSettings = []\r\n"
                              "  QueriesOnlyInExpert = True\r\n"
                              "  AllowBlockEdit = False\r\n"
                              "  UndoEnabled = True\r\n"
                              "  SaveImagesInReportFile = True\r\n"
                              "  DefaultDatabaseOnly = False\r\n"
                              "end\r\n";
    TReportDesignerDialog read;
    QStringList skipped;
    stream::ReadOptions options;
    options.onSkipped = [&](const QString &m) { skipped << m; };
    // readComponent moves pos past the text it has read.
    qsizetype pos = 0;
    stream::readComponent(layout, &pos, &read, options);
    EXPECT_TRUE(skipped.isEmpty()) << skipped.join('\n').toStdString();
    // AllowSQLEdit from UserSettings and QueriesOnlyInExpert = True combine into UserSettings.
    // UndoEnabled = True is the only editor flag that results, since AllowBlockEdit = False adds
    // none.
    EXPECT_EQ(read.UserSettings, TReportDesignerDialog::UserSettingsFlags(TReportDesignerDialog::AllowSQLEdit
                                                                          | TReportDesignerDialog::QueriesOnlyInExpert));
    EXPECT_EQ(read.EditorSettings, TReportDesignerDialog::EditorSettingsFlags(TReportDesignerDialog::UndoEnabled));
    // The legacy names are never written.
    EXPECT_FALSE(stream::writeComponent(&read).contains("DefaultDatabaseName"));
}

// With a preview control attached the pages go there and the window stays
// until the next request.
TEST_F(ReportDialog, PreviewControlKeepsTheWindowAlive)
{
    TKRPreview control;
    // With a preview control attached, the pages go to the control and not to the preview
    // interface, so the counter stays at 0.
    dialog->KRPreview = &control;
    ASSERT_TRUE(dialog->ShowReport(demoFile(QStringLiteral("Adresetiketten.KR3"))));
    EXPECT_EQ(PreviewCounter::shown, 0);
    ASSERT_TRUE(dialog->ReportWindow());
    ASSERT_TRUE(control.Printer());
    EXPECT_GE(control.Printer()->PageCount(), 1);
    dialog->ReleaseWindow();
    // Releasing the window also takes the printer away from the control.
    EXPECT_FALSE(control.Printer());
    EXPECT_EQ(viewingWindows(), 0);
}

TEST_F(ReportDialog, EditReportOpensTheRegisteredDesignerWindow)
{
    // Without a designer window nothing opens.
    TReportDesignerDialog::SetDesignerWindow({});
    // The result is 1 here, and it stays 1 below even though the registered function returns 0.
    EXPECT_EQ(dialog->EditReport(QStringLiteral("Naamloos.kr3"), true), 1);
    EXPECT_EQ(viewingWindows(), 0);

    struct Call { TReportDesignerDialog *dialog; QString name; bool startNew; };
    QList<Call> calls;
    TReportDesignerDialog::SetDesignerWindow([&](TReportDesignerDialog &d, const QString &name, bool startNew) {
        calls.append({&d, name, startNew});
        return 0;
    });
    EXPECT_EQ(dialog->EditReport(QStringLiteral("Naamloos.kr3"), true), 1);
    EXPECT_EQ(dialog->EditReport(QStringLiteral("/r/Omzet.KR3"), false), 1);
    // The designer hook is set for the whole class, so it is cleared before any assertion could
    // end the test early with the hook still set.
    TReportDesignerDialog::SetDesignerWindow({});
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].dialog, dialog);
    EXPECT_EQ(calls[0].name, QStringLiteral("Naamloos.kr3"));
    EXPECT_TRUE(calls[0].startNew);
    EXPECT_EQ(calls[1].name, QStringLiteral("/r/Omzet.KR3"));
    EXPECT_FALSE(calls[1].startNew);
    EXPECT_EQ(viewingWindows(), 0);
}
