/*
 * Tests how report files are read and written. On the reading side it covers the four text parts
 * of a saved file, how a loader in a viewing window gives the window ownership of the bands and
 * fixes up references, data module naming, older class names and formats, binary parts, damaged
 * input, add-ons, user data, name clashes, SQL expressions and prompted parameters. The saving
 * tests cover backups, failed writes that must leave the previous file and its backup alone,
 * folder errors, file choosers and the stream position. Viewer stands for the viewing window, with
 * its own report and a TKRDLoader tied to a dataset owner. ReportHost is the designer side, which
 * builds and saves. A last test checks byte replacement that ignores letter case.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "platform/userprompt.h"
#include "reports_support.h"
#include "support/testsupport.h"

#include "datasetup/runtimedatamodule.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/params.h"
#include "platform/data/sqldataset.h"
#include "output/printer.h"
#include "report/design/designbands.h"
#include "report/design/designreport.h"
#include "storage/componentloader.h"
#include "storage/fileparts.h"
#include "storage/krdloader.h"
#include "storage/reportwriter.h"
#include "storage/stream/componentstream.h"

using namespace korvel;
using namespace korvel::test;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parts of a file, as text, one after the other.
QList<QByteArray> partsOf(const QByteArray &file)
{
    QList<QByteArray> parts;
    qsizetype pos = 0;
    // Reads one part at a time until only whitespace remains, so line breaks after the last part
    // add no empty part. readPartText moves pos past each part.
    while (pos < file.size() && !file.mid(pos).trimmed().isEmpty())
        parts << stream::readPartText(file, &pos);
    return parts;
}

class ReportFile : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareReportClasses(); }
    DutchSession session;
    MainWindowStandIn owner;

    // Each call rebuilds the bytes of the Omzet demo report from scratch.
    QByteArray omzet() { return demoReportBytes(QStringLiteral("Omzet.KR3"), owner); }
};

// A reader in a window of its own, as the viewing window holds one.
struct Viewer : OwnerWindow
{
    explicit Viewer(QObject *datasetOwner, const QString &name = QStringLiteral("ReportPrintForm"))
        : OwnerWindow(name)
    {
        // The report and the loader are created with this window as owner, as in the viewing
        // window.
        report = new TDesignKorvelReport(this, this);
        report->setObjectName(QStringLiteral("KorvelReport"));
        report->SetShowProgress(false);
        loader = new TKRDLoader(this, this);
        // The loader fills this report and resolves dataset references against datasetOwner, which
        // may be null.
        loader->SetReport(report);
        loader->SetDatasetOwner(datasetOwner);
    }
    ~Viewer() override
    {
        // The window is flagged as destroying before the loader is deleted explicitly. The report
        // is not deleted here.
        setState(Destroying, true);
        delete loader;
    }
    TDesignKorvelReport *report;
    TKRDLoader *loader;
};

} // namespace

TEST_F(ReportFile, PartsAreWrittenInOrderAsText)
{
    const QList<QByteArray> parts = partsOf(omzet());
    // The parts are the header, the data module, the report and the add-ons, in that order.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_TRUE(parts[0].startsWith("object Header: TComponentFileHeader"));
    EXPECT_TRUE(parts[0].contains("ReportTitle = 'Omzet per maand en chauffeur'"));
    EXPECT_TRUE(parts[0].contains("UserData = {"));
    EXPECT_TRUE(parts[1].startsWith("object RuntimeDatamodule: TRuntimeDatamodule"));
    EXPECT_TRUE(parts[2].startsWith("object KorvelReport: TDesignKorvelReport"));
    // The report names its dataset through the data module's name. DataModuleNamingOnRepeatedLoads
    // checks that this reference follows a renamed module.
    EXPECT_TRUE(parts[2].contains("DataSet = RuntimeDatamodule.Omzet"));
    EXPECT_TRUE(parts[3].startsWith("object TPropertyAddons"));
}

TEST_F(ReportFile, ViewerOwnsBandsAndKeepsTheirReferences)
{
    Viewer viewer(&owner);
    viewer.loader->LoadReportBytes(omzet());
    auto *month = viewer.findChild<TKRDesignGroup *>(QStringLiteral("Maand"));
    ASSERT_TRUE(month);
    // Loaded bands are owned by the window, not by the report or the loader.
    EXPECT_EQ(Component::from(month)->owner(), &viewer);
    ASSERT_TRUE(month->FooterBand());
    EXPECT_EQ(month->FooterBand()->objectName(), QStringLiteral("Maandtotaal"));
    ASSERT_TRUE(viewer.report->DataSet());
    EXPECT_EQ(viewer.report->DataSet()->objectName(), QStringLiteral("Omzet"));
    // The dataset lives in the loader's data module.
    EXPECT_EQ(Component::from(viewer.report->DataSet())->owner(), Component::from(viewer.loader->Datamodule()));
    EXPECT_TRUE(viewer.report->DataSet()->Active()) << "the loader opens the datasets";
}

// The data module's name while reading and afterwards, with and without
// another data module of that name in the program.
TEST_F(ReportFile, DataModuleNamingOnRepeatedLoads)
{
    struct Case { bool otherExists; QString whileReading; QString after; };
    // With no other module of that name, the module keeps the name RuntimeDatamodule. With another
    // RuntimeDatamodule alive, it is read as RuntimeDatamodule_1 and renamed RuntimeDatamodule1
    // afterwards. A second load into the same viewer must give the same names again.
    const Case cases[] = {
        {false, QStringLiteral("RuntimeDatamodule"), QStringLiteral("RuntimeDatamodule")},
        {true, QStringLiteral("RuntimeDatamodule_1"), QStringLiteral("RuntimeDatamodule1")},
    };
    const QByteArray file = omzet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.otherExists);
        // The other module lives for one case only; unique_ptr deletes it when the iteration ends.
        std::unique_ptr<TRuntimeDatamodule> other;
        if (c.otherExists) {
            other = std::make_unique<TRuntimeDatamodule>();
            other->setObjectName(QStringLiteral("RuntimeDatamodule"));
        }
        Viewer viewer(&owner);
        for (int load = 1; load <= 2; ++load) {
            SCOPED_TRACE(load);
            QString seen;
            // Captures the name at the moment the module is loaded, before any renaming that
            // follows the read.
            viewer.loader->OnDatamoduleLoaded = [&](TRuntimeDatamodule *dm) { seen = dm->objectName(); };
            ASSERT_NO_THROW(viewer.loader->LoadReportBytes(file));
            EXPECT_EQ(seen, c.whileReading);
            EXPECT_EQ(viewer.loader->Datamodule()->objectName(), c.after);
            // A second load replaces the module instead of adding a second one.
            EXPECT_EQ(viewer.loader->Datamodules().size(), 1);
            // The report's references followed the data module's name.
            ASSERT_TRUE(viewer.report->DataSet());
            EXPECT_EQ(Component::from(viewer.report->DataSet())->owner(), Component::from(viewer.loader->Datamodule()));
        }
    }
}

TEST_F(ReportFile, DatabaseOwnerReferenceSurvivesAnotherOwnerName)
{
    const QByteArray file = demoReportBytes(QStringLiteral("Bedrijven.KR3"), owner);
    // The saved file names the dataset's owner as DatabaseOwner and not by the main window's name,
    // so renaming the owner keeps the reference working.
    EXPECT_TRUE(file.contains("DataSet = DatabaseOwner.ADOTOSBDR"));
    EXPECT_FALSE(file.contains("Hoofdscherm."));

    owner.setObjectName(QStringLiteral("AnderHoofdscherm"));
    Viewer viewer(&owner);
    viewer.loader->LoadReportBytes(file);
    EXPECT_EQ(viewer.report->DataSet(), owner.ADOTOSBDR);
    owner.setObjectName(QStringLiteral("Hoofdscherm"));
}

TEST_F(ReportFile, OlderQueryClassNameLoadsAsQuery)
{
    QByteArray file = omzet();
    // TKRDWQuery is the older class name for queries and must load as TQuery.
    file.replace(": TQuery", ": TKRDWQuery");
    ASSERT_TRUE(file.contains("TKRDWQuery"));
    Viewer viewer(&owner);
    viewer.loader->LoadReportBytes(file);
    ASSERT_EQ(viewer.loader->DataSets().size(), 1);
    EXPECT_TRUE(qobject_cast<TQuery *>(viewer.loader->DataSets().first()));
}

TEST_F(ReportFile, OlderFormatIsRefusedWithItsMessage)
{
    Viewer viewer(&owner);
    // Two bytes in front of a valid file mark the older format. The load must throw with the Dutch
    // message and leave the report without a dataset.
    QByteArray older("\x06\x04", 2);
    older += omzet();
    try {
        viewer.loader->LoadReportBytes(older);
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
                  QStringLiteral("Geen ondertseuning voor het laden van rapporten in een vorig formaat."));
    }
    EXPECT_FALSE(viewer.report->DataSet());
}

TEST_F(ReportFile, BinaryPartsReadLikeTextParts)
{
    const QByteArray text = omzet();
    QByteArray binary;
    for (const QByteArray &part : partsOf(text))
        binary += stream::textToBinary(part);
    ASSERT_EQ(quint8(binary.at(0)), 255);

    ReportHost host(&owner, QStringLiteral("BinairVenster"));
    ASSERT_NO_THROW(host.writer->LoadReportBytes(binary));
    // Saving writes text again, byte for byte what the text file held.
    EXPECT_EQ(host.writer->SaveReportBytes(), text);
}

TEST_F(ReportFile, FileWithoutAddonPartLoads)
{
    const QList<QByteArray> parts = partsOf(omzet());
    Viewer viewer(&owner);
    // Only the first three parts, joined by CRLF, are loaded, so the add-on part is optional.
    ASSERT_NO_THROW(viewer.loader->LoadReportBytes(parts[0] + "\r\n" + parts[1] + "\r\n" + parts[2]));
    EXPECT_TRUE(viewer.loader->Addons()->Addons().isEmpty());
    EXPECT_TRUE(viewer.findChild<TKRDesignGroup *>(QStringLiteral("Maand")));
}

TEST_F(ReportFile, BrokenDataPartCostsOnlyTheDatasets)
{
    QList<QByteArray> parts = partsOf(omzet());
    // The unknown class is only in the data part. The bands still load and the data module keeps
    // its usual name, but with no dataset the report's DataSet is empty.
    parts[1].replace(": TQuery", ": TOnbekendeKlasse");
    Viewer viewer(&owner);
    ASSERT_NO_THROW(viewer.loader->LoadReportBytes(parts.join("\r\n")));
    EXPECT_TRUE(viewer.findChild<TKRDesignGroup *>(QStringLiteral("Maand")));
    EXPECT_FALSE(viewer.report->DataSet());
    EXPECT_EQ(viewer.loader->Datamodule()->objectName(), QStringLiteral("RuntimeDatamodule"));
}

TEST_F(ReportFile, UnknownElementClassFailsTheLoad)
{
    QByteArray file = omzet();
    // An unknown class among the report's elements, unlike one in the data part, makes the load
    // throw.
    file.replace(": TKRDesignExpr", ": TOnbekendElement");
    Viewer viewer(&owner);
    EXPECT_THROW(viewer.loader->LoadReportBytes(file), std::exception);
}

// Add-ons name the window they were saved from; they find their element in
// whichever window reads them, and add-ons of elements that are gone go.
TEST_F(ReportFile, AddonsFollowTheirElementsIntoAnotherWindow)
{
    ReportHost host(&owner, QStringLiteral("ReportDesignForm"));
    buildDemoReport(QStringLiteral("Omzet.KR3"), host);
    QObject *title = host.findChild<QObject *>(QStringLiteral("Titeltekst"));
    ASSERT_TRUE(title);
    // Add-on values are stored for each element under a key. The newline in "2\n3" is saved as the
    // escape \~n, as the check on the file shows.
    host.writer->Addons()->AddonFor(title)->SetValue(QStringLiteral("BlockMove"), QStringLiteral("1"));
    TPropertyAddon *lost = host.writer->Addons()->AddonFor(host.findChild<QObject *>(QStringLiteral("KopKm")));
    lost->SetValue(QStringLiteral("GroupID"), QStringLiteral("2\n3"));
    QByteArray file = host.writer->SaveReportBytes();
    // An add-on refers to its element as window name dot element name. Here the window is
    // ReportDesignForm, while the Viewer is named ReportPrintForm.
    EXPECT_TRUE(file.contains("Component = ReportDesignForm.Titeltekst"));
    EXPECT_TRUE(file.contains("'GroupID=2\\~n3'"));
    // Renaming KopKm in the file leaves its add-on pointing at an element that no longer exists,
    // so that add-on must be dropped on load.
    file.replace("object KopKm: TKRDesignLabel", "object KopKmWeg: TKRDesignLabel");

    Viewer viewer(&owner);
    viewer.loader->LoadReportBytes(file);
    const QList<TPropertyAddon *> addons = viewer.loader->Addons()->Addons();
    ASSERT_EQ(addons.size(), 1);
    EXPECT_EQ(addons[0]->AddonComponent(), viewer.findChild<QObject *>(QStringLiteral("Titeltekst")));
    // Value lookup ignores the key's case: the value was stored as BlockMove and is read back as
    // blockmove.
    EXPECT_EQ(addons[0]->Value(QStringLiteral("blockmove")), QStringLiteral("1"));
}

TEST_F(ReportFile, HeaderUserDataReachesTheHandler)
{
    ReportHost host(&owner);
    buildDemoReport(QStringLiteral("Omzet.KR3"), host);
    // Eleven bytes, two of them control bytes, so the check shows the user data arrives unchanged
    // and not only as printable text.
    host.writer->OnSaveUserData = [](QByteArray &data) { data = QByteArray("\x01\x02gebruiker", 11); };
    const QByteArray file = host.writer->SaveReportBytes();

    Viewer viewer(&owner);
    QByteArray received;
    viewer.loader->OnLoadUserData = [&](const QByteArray &data) { received = data; };
    viewer.loader->LoadReportBytes(file);
    EXPECT_EQ(received, QByteArray("\x01\x02gebruiker", 11));
    EXPECT_EQ(viewer.loader->Header()->ReportTitle(), QStringLiteral("Omzet per maand en chauffeur"));
}

// A child whose name the window already uses gets the next free number.
TEST_F(ReportFile, ClashingElementNamesAreNumbered)
{
    Viewer viewer(&owner);
    // The window already uses the name Detail2 before anything is loaded.
    auto *clash = new TKRDesignBand(&viewer, &viewer);
    clash->setObjectName(QStringLiteral("Detail2"));
    QByteArray file = omzet();
    viewer.loader->LoadReportBytes(file);
    // "Detail" is free, so it stays; a name the window already uses is renumbered.
    EXPECT_TRUE(viewer.report->findChild<QObject *>(QStringLiteral("Detail")));
    // The second load asks for Detail2 again. The loaded band becomes Detail1, and Detail2 still
    // finds the element created before loading.
    file.replace("object Detail: TKRDesignBand", "object Detail2: TKRDesignBand");
    viewer.loader->LoadReportBytes(file);
    EXPECT_TRUE(viewer.report->findChild<QObject *>(QStringLiteral("Detail1")));
    EXPECT_EQ(viewer.findChild<QObject *>(QStringLiteral("Detail2")), clash);
}

namespace {

// A report over one query of the rides, saved by the designer's writer.
QByteArray ridesReport(MainWindowStandIn &owner, const QString &sql,
                       const std::function<void(TQuery *, TRuntimeDatamodule *)> &prepare = {})
{
    ReportHost host(&owner);
    // Builds a report on a single query, Ritten, with the given SQL. The optional hook can adjust
    // the query and the data module before saving, and the detail band has one field on rit_id.
    TQuery *rides = host.query(QStringLiteral("Ritten"), sql);
    if (prepare)
        prepare(rides, host.writer->Datamodule());
    host.report->SetDataSet(rides);
    host.field(host.band(rbDetail, QStringLiteral("Detail"), 50), QStringLiteral("Rit"), rides,
               QStringLiteral("rit_id"), 0, 0, 300);
    return host.writer->SaveReportBytes();
}

} // namespace

TEST_F(ReportFile, SqlExpressionsAreExpandedAndTheirMasterTextKept)
{
    // %%1+2%% holds an expression. On load it is evaluated, so the query runs with rit_id <= 3 and
    // returns 3 rows, while the data module keeps the text with the expression.
    const QByteArray file = ridesReport(owner, QStringLiteral("SELECT rit_id FROM ritten\nWHERE rit_id <= %%1+2%%"));
    Viewer viewer(&owner);
    viewer.loader->LoadReportBytes(file);
    auto *rides = qobject_cast<TQuery *>(viewer.loader->DataSets().value(0));
    ASSERT_TRUE(rides);
    EXPECT_EQ(rides->SQL().join(' ').simplified(), QStringLiteral("SELECT rit_id FROM ritten WHERE rit_id <= 3"));
    EXPECT_EQ(viewer.loader->Datamodule()->ExpressionSQLText(QStringLiteral("Ritten")),
              QStringLiteral("SELECT rit_id FROM ritten\nWHERE rit_id <= %%1+2%%"));
    EXPECT_TRUE(rides->Active());
    EXPECT_EQ(rides->RecordCount(), 3);
}

// A prompted parameter is asked before the run; cancelling stops it.
TEST_F(ReportFile, PromptedParameterIsAskedBeforeTheRun)
{
    const QByteArray file = ridesReport(owner, QStringLiteral("SELECT rit_id FROM ritten WHERE rit_id <= :tot"),
                                        [](TQuery *q, TRuntimeDatamodule *dm) {
                                            // The parameter's type and default are set before it
                                            // is marked as prompted in the data module.
                                            q->Params()->ParamByName(QStringLiteral("tot"))->SetDataType(TDataEnums::ftInteger);
                                            q->Params()->ParamByName(QStringLiteral("tot"))->SetAsInteger(1);
                                            dm->SetParamPrompted(QStringLiteral("Ritten"), QStringLiteral("tot"), true);
                                        });
    Viewer viewer(&owner);
    viewer.loader->LoadReportBytes(file);
    // The prompt answers 5, so the run asks for rides up to 5 and the query returns 5 rows.
    session.prompt.texts = {QStringLiteral("5")};
    ASSERT_TRUE(viewer.report->GeneratePages());
    EXPECT_EQ(viewer.loader->DataSets().value(0)->RecordCount(), 5);

    // A std::nullopt answer means the prompt was cancelled. The run must then be marked as
    // cancelled and produce no pages.
    session.prompt.texts = {std::nullopt};
    viewer.report->GeneratePages();
    EXPECT_TRUE(viewer.report->Run().cancelled);
    // The printer may be null after a cancelled run, so a missing printer counts as 0 pages.
    EXPECT_EQ(viewer.report->Printer() ? viewer.report->Printer()->PageCount() : 0, 0);
}

// Damaged files end in an error or a partial report, never in a crash, and
// the loader stays usable for the next file.
TEST_F(ReportFile, DamagedFilesNeverCrashTheLoader)
{
    const QByteArray file = omzet();
    Viewer viewer(&owner);
    int failures = 0;
    auto attempt = [&](const QByteArray &bytes) {
        try {
            viewer.loader->LoadReportBytes(bytes);
        } catch (const std::exception &) {
            ++failures;
        }
    };
    // Tries cuts every 97 bytes, starting with the empty file.
    for (qsizetype cut = 0; cut < file.size(); cut += 97)
        attempt(file.left(cut));
    for (qsizetype at = 5; at < file.size(); at += 211) {
        QByteArray flipped = file;
        // Each copy has one byte changed by XOR with 0x5a, at every 211th position from position 5
        // on.
        flipped[at] = char(flipped.at(at) ^ 0x5a);
        attempt(flipped);
    }
    // At least one damaged file must be refused, so the error paths were reached.
    EXPECT_GT(failures, 0);
    // The same loader must still read the intact file afterwards.
    ASSERT_NO_THROW(viewer.loader->LoadReportBytes(file));
    EXPECT_TRUE(viewer.findChild<TKRDesignGroup *>(QStringLiteral("Maand")));
}

// ------------------------------------------------------------ saving

class SavingReports : public ReportFile
{
protected:
    QTemporaryDir dir;
};

TEST_F(SavingReports, BackupKeepsThePreviousVersionAndRotates)
{
    ReportHost host(&owner);
    buildDemoReport(QStringLiteral("Omzet.KR3"), host);
    host.writer->SetSaveBackupFiles(true);
    const QString target = dir.filePath(QStringLiteral("Omzet.KR3"));
    // The backup takes the report's name with the extension BAK.
    const QString backup = dir.filePath(QStringLiteral("Omzet.BAK"));

    ASSERT_TRUE(host.writer->SaveReport(target));
    // The first save finds no file to back up.
    EXPECT_FALSE(QFile::exists(backup)) << "nothing to back up the first time";
    const QByteArray first = readAll(target);

    host.report->SetReportTitle(QStringLiteral("Tweede versie"));
    ASSERT_TRUE(host.writer->SaveReport(target));
    // Each save moves the previous content into the .BAK file, so only one earlier version is
    // kept.
    EXPECT_EQ(readAll(backup), first);
    const QByteArray second = readAll(target);
    EXPECT_TRUE(second.contains("Tweede versie"));

    host.report->SetReportTitle(QStringLiteral("Derde versie"));
    ASSERT_TRUE(host.writer->SaveReport(target));
    EXPECT_EQ(readAll(backup), second);
    EXPECT_EQ(host.writer->FileName(), target);
    // Only the report and its backup remain, so the save left no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left behind";
}

TEST_F(SavingReports, WithoutBackupsNoBakFileAppears)
{
    ReportHost host(&owner);
    buildDemoReport(QStringLiteral("Omzet.KR3"), host);
    const QString target = dir.filePath(QStringLiteral("Omzet.KR3"));
    ASSERT_TRUE(host.writer->SaveReport(target));
    ASSERT_TRUE(host.writer->SaveReport(target));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Omzet.BAK"))));
}

namespace {
// A writer whose report part fails half way.
class FailingWriter : public TKRReportWriter
{
public:
    using TKRReportWriter::TKRReportWriter;
    void WriteReport(QIODevice &device) override
    {
        // Writes part of a report and then fails, as when the disk is full.
        device.write("object KorvelReport: TDesignKorvelReport\r\n  Ha");
        throw stream::Error(QStringLiteral("schijf vol"));
    }
};
} // namespace

TEST_F(SavingReports, FailedWriteLeavesThePreviousFileAndBackupIntact)
{
    ReportHost host(&owner);
    buildDemoReport(QStringLiteral("Omzet.KR3"), host);
    host.writer->SetSaveBackupFiles(true);
    const QString target = dir.filePath(QStringLiteral("Omzet.KR3"));
    ASSERT_TRUE(host.writer->SaveReport(target));
    ASSERT_TRUE(host.writer->SaveReport(target));
    const QByteArray previous = readAll(target);
    const QByteArray previousBackup = readAll(dir.filePath(QStringLiteral("Omzet.BAK")));

    // A second writer on the same window, with the host's report as its parent control.
    FailingWriter failing(&host, &host);
    failing.SetParentControl(host.report);
    failing.SetSaveBackupFiles(true);
    EXPECT_FALSE(failing.SaveReport(target));
    EXPECT_FALSE(failing.LastSaveError().isEmpty());
    EXPECT_EQ(readAll(target), previous);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Omzet.BAK"))), previousBackup);
    // Still only the target and the backup: the failed save left no partial file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    // The window still owns its bands after the failed write.
    EXPECT_EQ(Component::from(host.findChild<QObject *>(QStringLiteral("Maand")))->owner(), &host);
}

TEST_F(SavingReports, UnwritableFolderFailsAndKeepsTheFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    ReportHost host(&owner);
    buildDemoReport(QStringLiteral("Omzet.KR3"), host);
    const QString target = dir.filePath(QStringLiteral("Omzet.KR3"));
    ASSERT_TRUE(host.writer->SaveReport(target));
    const QByteArray previous = readAll(target);
    // The folder gets read and execute rights but no write right, so no file can be created in it.
    // The write right is given back before the checks, so the temporary folder can still be
    // removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    host.report->SetReportTitle(QStringLiteral("Nieuw"));
    EXPECT_FALSE(host.writer->SaveReport(target));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readAll(target), previous);
}

TEST_F(SavingReports, MissingFolderFails)
{
    ReportHost host(&owner);
    buildDemoReport(QStringLiteral("Omzet.KR3"), host);
    EXPECT_FALSE(host.writer->SaveReport(dir.filePath(QStringLiteral("bestaat-niet/Omzet.KR3"))));
    // After a failed save the writer's file name stays empty.
    EXPECT_TRUE(host.writer->FileName().isEmpty());
}

TEST_F(SavingReports, FileChoosersAskTheProgramsPrompt)
{
    RecordingPrompt prompt;
    // Every file chooser goes through this recording prompt until it is unset at the end.
    setUserPrompt(&prompt);
    ReportHost host(&owner);
    buildDemoReport(QStringLiteral("Omzet.KR3"), host);
    host.writer->SetDefaultSaveDir(dir.path());
    host.writer->SetDefaultOpenDir(dir.path());
    const QString target = dir.filePath(QStringLiteral("Gekozen.KR3"));

    // Each queued answer serves one chooser. When the list is empty, the next chooser counts as
    // cancelled.
    prompt.files = {target};
    EXPECT_TRUE(host.writer->SaveReportAs());
    EXPECT_TRUE(QFile::exists(target));
    // Cancelled: nothing written, nothing opened.
    EXPECT_FALSE(host.writer->SaveReport());
    EXPECT_FALSE(host.writer->OpenReport());
    prompt.files = {target};
    EXPECT_TRUE(host.writer->OpenReport());

    ASSERT_EQ(prompt.fileRequests.size(), 4);
    const UserPrompt::FileRequest &saveAs = prompt.fileRequests.at(0);
    EXPECT_EQ(saveAs.mode, UserPrompt::FileMode::Save);
    EXPECT_EQ(saveAs.defaultSuffix, QStringLiteral("KR3"));
    EXPECT_EQ(saveAs.filter, QStringLiteral("Rapporten (*.KR3)"));
    EXPECT_EQ(prompt.fileRequests.at(3).mode, UserPrompt::FileMode::Open);
    EXPECT_EQ(prompt.fileRequests.at(3).folder, dir.path());
    setUserPrompt(nullptr);
}

TEST_F(SavingReports, StreamIsLeftAtTheStart)
{
    ReportHost host(&owner);
    buildDemoReport(QStringLiteral("Omzet.KR3"), host);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(host.writer->SaveReportStream(buffer));
    // The buffer is rewound to 0 after saving, so it can be read straight away.
    EXPECT_EQ(buffer.pos(), 0);
    EXPECT_TRUE(buffer.readAll().startsWith("object Header"));
}

TEST(TextHooks, ReplaceIgnoresLetterCase)
{
    struct Case { QByteArray text, from, to, expected; };
    // Matching ignores case in both the text and the search pattern. The replacement is inserted
    // as given and every match is replaced. When the text is shorter than the pattern, or nothing
    // matches, the text stays unchanged.
    const Case cases[] = {
        {"  DataSet = databaseowner.ADOTOSBDR", " = DatabaseOwner.", " = Hoofdscherm.", "  DataSet = Hoofdscherm.ADOTOSBDR"},
        {"object Q: tkrdwquery\r\nobject R: TKRDWQuery", ": TKRDWQuery", ": TQuery", "object Q: TQuery\r\nobject R: TQuery"},
        {"Ritten.x RITTEN.y", "Ritten.", "Ritten_1.", "Ritten_1.x Ritten_1.y"},
        {"geen treffer", "xyz", "abc", "geen treffer"},
        {"ab", "abc", "x", "ab"},
    };
    for (const Case &c : cases) {
        QByteArray text = c.text;
        replaceIgnoringCase(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text.constData();
    }
}
