/*
 * Runs the built program as a separate process to check that its headless export never harms a
 * file. An output naming one of its inputs is refused with exit 2, an unwritable output or a full
 * disk fails with exit 5, and a report error gives exit 4; in each case the earlier file and the
 * folder listing must stay as they were. A killed export must leave either the old file or the
 * whole new one. Each test gets its own ProgramFolder with copies of the program, its data and the
 * demo reports, plus a scratch folder, and the Formats table maps each export format to the file
 * it actually writes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include "support/smalldisk.h"
#include "support/testsupport.h"

#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Read from KORVEL_BIN_DIR; SetUp shows this value when the copied program is not ready.
QString builtProgramFolder()
{
    return qEnvironmentVariable("KORVEL_BIN_DIR");
}

QString demoReportsFolder()
{
    return QDir::cleanPath(test::fixturePath(QStringLiteral("../../demo/reports")));
}

// The program in a folder of its own, with its parameter file, a private copy
// of the demo database and the demo reports: a test that aims an output at an
// input cannot harm the shared build.
class ProgramFolder
{
public:
    // Copies are made file by file without checking each result; ready() tells whether the program
    // and database arrived.
    ProgramFolder()
    {
        const QDir built(builtProgramFolder());
        for (const char *name : {"korvel-rapport", "p_parameters.xml", "korvel_demo.db"})
            QFile::copy(built.filePath(QLatin1String(name)), filePath(QLatin1String(name)));
        QDir(m_dir.path()).mkdir(QStringLiteral("RAPPORTEN"));
        for (const QString &report : QDir(demoReportsFolder()).entryList({QStringLiteral("*.KR3")}))
            QFile::copy(QDir(demoReportsFolder()).filePath(report), filePath(QStringLiteral("RAPPORTEN/") + report));
    }
    // The copied program must be executable and the database present; the parameter file and the
    // reports are not checked.
    bool ready() const { return QFileInfo(program()).isExecutable() && QFileInfo::exists(database()); }
    QString program() const { return filePath(QStringLiteral("korvel-rapport")); }
    QString database() const { return filePath(QStringLiteral("korvel_demo.db")); }
    QString report(const QString &name) const { return filePath(QStringLiteral("RAPPORTEN/") + name); }
    QString filePath(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    QStringList exportArguments(const QString &format, const QString &report, const QString &output) const
    {
        return {QStringLiteral("--export"), format, report, output};
    }

    // Runs the program to completion with the trimmed environment below.
    ProgramRun run(const QStringList &arguments) const { return runToEnd(program(), arguments, environment()); }

    static QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program chooses offscreen itself
        return env;
    }

private:
    // QTemporaryDir removes itself with its contents by default, so each test's private copy goes
    // with the ProgramFolder.
    QTemporaryDir m_dir;
};

struct Format
{
    const char *name;
    // The file the export writes for an output name; the metafile export
    // writes pages beside it, the picture export pages inside it.
    QString (*written)(const QString &output);
};

QString itself(const QString &output) { return output; }
// For uit.wmf the first page is uit001.wmf in the same folder.
QString firstMetafilePage(const QString &output)
{
    return QFileInfo(output).dir().filePath(QFileInfo(output).completeBaseName() + QStringLiteral("001.wmf"));
}
// Here the output is a folder and its pages are named after the report, not the output, hence
// Bedrijven-001.png for Bedrijven.KR3.
QString firstPicture(const QString &output) { return QDir(output).filePath(QStringLiteral("Bedrijven-001.png")); }

// Ten formats; each loop over this table runs its checks once per format.
const Format Formats[] = {
    {"pdf", itself}, {"csv", itself}, {"txt", itself}, {"xls", itself}, {"rtf", itself},
    {"htm", itself}, {"krx", itself}, {"wmf", firstMetafilePage}, {"krp", itself}, {"png", firstPicture},
};

class HeadlessSafeWrite : public ::testing::Test
{
protected:
    // Fails the test rather than skipping it when the build folder gave no runnable program.
    void SetUp() override
    {
        if (!folder.ready())
            GTEST_FAIL() << "build korvel-rapport first: " << builtProgramFolder().toStdString();
    }
    ProgramFolder folder;
    QTemporaryDir dir;
};

} // namespace

// Each output is an input under some name: the report, a symlink and a hard link to it, the
// database, the parameter file, a settings file, the program, and the database reached through
// RAPPORTEN/... Every run must exit 2, name what would be destroyed and leave the bytes unchanged;
// a final ordinary export shows the database still works.
TEST_F(HeadlessSafeWrite, AnOutputThatIsAnInputIsRefusedAndTheInputKept)
{
    const QString report = folder.report(QStringLiteral("Bedrijven.KR3"));
    const QString reportLink = dir.filePath(QStringLiteral("link.KR3"));
    ASSERT_TRUE(QFile::link(report, reportLink));
    const QString hardLink = dir.filePath(QStringLiteral("tweede-naam.KR3"));
    ASSERT_EQ(::link(QFile::encodeName(report).constData(), QFile::encodeName(hardLink).constData()), 0);
    test::writeFile(dir, QStringLiteral("leeg"), QByteArray());
    // A settings file beside the program, made from the parameter file, so that aiming an export
    // at it can be tested.
    const QString settings = folder.filePath(QStringLiteral("KorvelRapport.xml"));
    QFile::copy(folder.filePath(QStringLiteral("p_parameters.xml")), settings);
    struct Case
    {
        QString format;
        QString output;
        QString names; // what the message says would be destroyed
    };
    const Case cases[] = {
        {QStringLiteral("pdf"), report, QStringLiteral("het rapport")},
        {QStringLiteral("csv"), reportLink, QStringLiteral("het rapport")},
        {QStringLiteral("krp"), hardLink, QStringLiteral("het rapport")},
        {QStringLiteral("csv"), folder.database(), QStringLiteral("de database")},
        {QStringLiteral("xls"), folder.filePath(QStringLiteral("p_parameters.xml")), QStringLiteral("het parameterbestand")},
        {QStringLiteral("txt"), settings, QStringLiteral("het instellingenbestand")},
        {QStringLiteral("rtf"), folder.program(), QStringLiteral("het programma")},
        {QStringLiteral("csv"), folder.filePath(QStringLiteral("RAPPORTEN/../korvel_demo.db")), QStringLiteral("de database")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.format + QLatin1Char(' ') + c.output).toStdString());
        const QByteArray before = fileContents(c.output);
        const ProgramRun r = folder.run(folder.exportArguments(c.format, report, c.output));
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.names + QStringLiteral(" \""))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("zou dat bestand vernietigen"))) << r.err.toStdString();
        EXPECT_EQ(fileContents(c.output), before);
    }
    // The database is still one.
    const ProgramRun r = folder.run(folder.exportArguments(QStringLiteral("csv"), report, dir.filePath(QStringLiteral("b.csv"))));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// Exit 5 with a Dutch message, never an abort, and the previous file kept.
TEST_F(HeadlessSafeWrite, AnOutputThatCannotBeWrittenFailsCleanlyForEveryFormat)
{
    const QString report = folder.report(QStringLiteral("Bedrijven.KR3"));
    struct Case
    {
        const char *name;
        QString message;
    };
    // Three ways a write fails: a folder already holds the name, a 300-character name beyond the
    // usual 255-byte limit, and a protected earlier file holding vorige.
    const Case cases[] = {
        {"map", QStringLiteral("er staat een map met die naam")},
        {"lange naam", QStringLiteral("de bestandsnaam is te lang")},
        {"beschermd bestand", QStringLiteral("geen toestemming")},
    };
    for (const Format &format : Formats) {
        for (const Case &c : cases) {
            const QString kind = QLatin1String(c.name);
            SCOPED_TRACE(std::string(format.name) + " " + c.name);
            QTemporaryDir out;
            QString output = out.filePath(QStringLiteral("uit.") + QLatin1String(format.name));
            // The picture export writes into a folder, so its output folder is made before every
            // case.
            if (QLatin1String(format.name) == QLatin1String("png"))
                QDir().mkdir(output);
            // For the other formats the folder stands at the output path itself.
            if (kind == QLatin1String("map")) {
                // For the picture export a folder named as its first page.
                ASSERT_TRUE(QDir().mkpath(format.written(output)));
            } else if (kind == QLatin1String("lange naam")) {
                if (QLatin1String(format.name) == QLatin1String("png"))
                    continue; // its page names are its own
                output = out.filePath(QString(300, QLatin1Char('n')) + QLatin1Char('.') + QLatin1String(format.name));
            } else {
                // The earlier file is written, then protected so the export meets a file it may
                // not replace; it is unprotected at the end so the temporary folder can be
                // removed.
                QFile previous(format.written(output));
                ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
                previous.write("vorige");
                previous.close();
                ASSERT_TRUE(protectFile(format.written(output)));
            }
            const QStringList before = folderEntries(out.path());
            const ProgramRun r = folder.run(folder.exportArguments(QLatin1String(format.name), report, output));
            EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
            // An unchanged listing means no temporary or partial file was left behind.
            EXPECT_EQ(folderEntries(out.path()), before);
            if (kind == QLatin1String("beschermd bestand")) {
                EXPECT_EQ(fileContents(format.written(output)), QByteArray("vorige"));
                unprotectFile(format.written(output));
            }
        }
    }
}

TEST_F(HeadlessSafeWrite, AFullDiskFailsCleanlyAndKeepsThePreviousOutputOfEveryFormat)
{
    // Mounting needs root, so the test is skipped without it; the disk is filled only after the
    // earlier outputs are written, so they fit but a new export does not.
    test::SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small disk needs root";
    const QString report = folder.report(QStringLiteral("Bedrijven.KR3"));
    // uit.png is the picture export's folder; its earlier page goes inside as Bedrijven-001.png.
    QDir(disk.path()).mkdir(QStringLiteral("uit.png"));
    for (const Format &format : Formats) {
        // The QFile closes when it leaves scope at the end of each iteration, flushing vorige
        // before the disk is filled.
        QFile previous(format.written(disk.filePath(QStringLiteral("uit.") + QLatin1String(format.name))));
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("vorige");
    }
    disk.fill();
    const QStringList before = folderEntries(disk.path());
    for (const Format &format : Formats) {
        SCOPED_TRACE(format.name);
        const QString output = disk.filePath(QStringLiteral("uit.") + QLatin1String(format.name));
        const ProgramRun r = folder.run(folder.exportArguments(QLatin1String(format.name), report, output));
        EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("de schijf is vol"))) << r.err.toStdString();
        EXPECT_EQ(fileContents(format.written(output)), QByteArray("vorige"));
        EXPECT_EQ(folderEntries(disk.path()), before);
        // The picture folder must still hold only its one earlier page after every run.
        EXPECT_EQ(folderEntries(disk.filePath(QStringLiteral("uit.png"))), QStringList{QStringLiteral("Bedrijven-001.png")});
    }
}

// A report that fails part-way through: the earlier output is what stays.
TEST_F(HeadlessSafeWrite, AReportErrorKeepsThePreviousOutput)
{
    // The page footer's script is broken: the run stops at the first page's
    // foot, after the export has begun.
    QByteArray script = fileContents(folder.report(QStringLiteral("Script.KR3")));
    // Replacing this condition with ELSE leaves an ELSE with no IF, the script error that stops
    // the run; the ASSERT confirms the text was there to replace.
    const QByteArray condition = "'IF (DIV(PAGENUMBER, 2) * 2 <> PAGENUMBER)'";
    ASSERT_TRUE(script.contains(condition));
    script.replace(condition, "'ELSE'");
    const QString broken = folder.filePath(QStringLiteral("fout.KR3"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.close();
    for (const Format &format : Formats) {
        SCOPED_TRACE(format.name);
        QTemporaryDir out;
        const QString output = out.filePath(QStringLiteral("uit.") + QLatin1String(format.name));
        if (QLatin1String(format.name) == QLatin1String("png"))
            QDir().mkdir(output);
        // The earlier output under the name the broken report would write: only the picture page
        // name holds Bedrijven, so for png it becomes uit.png/fout-001.png and every other format
        // keeps its name.
        const QString previous = QString(format.written(output)).replace(QStringLiteral("Bedrijven"), QStringLiteral("fout"));
        test::writeFile(out, QDir(out.path()).relativeFilePath(previous), "vorige");
        const QStringList before = folderEntries(out.path());
        const ProgramRun r = folder.run(folder.exportArguments(QLatin1String(format.name), broken, output));
        // A report that fails while running must end with exit 4, not 5.
        EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
        EXPECT_EQ(fileContents(previous), QByteArray("vorige"));
        EXPECT_EQ(folderEntries(out.path()), before);
    }
}

// Killed at any moment, an export leaves the previous output or the complete
// new one: never a truncated file, never a temporary file (once the next run
// has cleaned up what a kill between naming and renaming may leave).
TEST_F(HeadlessSafeWrite, AKilledExportLeavesThePreviousOrTheCompleteOutput)
{
    // Every ride of the demo database, so that an export takes long enough
    // to be killed inside.
    QByteArray script = fileContents(folder.report(QStringLiteral("Script.KR3")));
    // Without the limit the report covers every ride; the ASSERT confirms the text was there to
    // remove.
    ASSERT_TRUE(script.contains(" LIMIT 150"));
    script.replace(" LIMIT 150", "");
    const QString report = folder.filePath(QStringLiteral("alle-ritten.KR3"));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.close();

    // Twenty kills in all, spread over the formats that write as they go and
    // those that write at the end.
    for (const char *format : {"xls", "rtf", "csv", "txt"}) {
        SCOPED_TRACE(format);
        const QString output = dir.filePath(QStringLiteral("ritten.") + QLatin1String(format));
        const QStringList arguments = folder.exportArguments(QLatin1String(format), report, output);
        QElapsedTimer clock;
        clock.start();
        // A full, unkilled run gives the reference bytes and the time within which the kills are
        // aimed.
        const ProgramRun full = folder.run(arguments);
        ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
        const qint64 duration = clock.elapsed();
        const QByteArray complete = fileContents(output);
        ASSERT_GT(complete.size(), 100000);

        for (int attempt = 0; attempt < 5; ++attempt) {
            // Puts vorige back as the earlier output before each kill.
            test::writeFile(dir, QFileInfo(output).fileName(), "vorige");
            QProcess p;
            p.setProcessEnvironment(ProgramFolder::environment());
            p.start(folder.program(), arguments);
            ASSERT_TRUE(p.waitForStarted());
            // Mostly late, where the writing is.
            QThread::msleep(QRandomGenerator::global()->bounded(duration / 4, duration + 1));
            p.kill();
            p.waitForFinished();
            const QByteArray left = fileContents(output);
            // Anything else, such as a partial file, fails the attempt.
            EXPECT_TRUE(left == "vorige" || left == complete) << "attempt " << attempt << ": " << left.size() << " bytes";
            // Names starting with .korvel- may remain after a kill; any other extra name counts as
            // a leftover.
            for (const QString &name : folderEntries(dir.path()))
                EXPECT_TRUE(name == QFileInfo(output).fileName() || name.startsWith(QStringLiteral(".korvel-")))
                    << name.toStdString();
        }
        // The next complete run has to clear those .korvel- leftovers: afterwards the folder holds
        // only the output, with the full bytes.
        const ProgramRun last = folder.run(arguments);
        ASSERT_EQ(last.exitCode, 0) << last.err.toStdString();
        EXPECT_EQ(fileContents(output), complete);
        EXPECT_EQ(folderEntries(dir.path()), QStringList{QFileInfo(output).fileName()});
        // Removed so the next format starts from an empty folder.
        QFile::remove(output);
    }
}
