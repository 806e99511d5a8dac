/*
 * Checks a file writer that keeps its data away from the target until commit, then replaces the
 * target in one step, leaving the old file whenever the write is dropped, discarded, refused or
 * runs out of disk space. The tests also cover refusals of unsuitable targets with their Dutch
 * error messages, symbolic links that stay links, removal of temporary files left by processes
 * that have ended, a group of files that is replaced only as a whole, and an unnamed scratch file.
 * Each fixture test works in its own temporary directory, so folder listings show exactly what the
 * writer left.
 */
#include <gtest/gtest.h>

#include "platform/safefile.h"
#include "support/smalldisk.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

class SafeFileTest : public ::testing::Test
{
protected:
    // Builds a path inside the fixture's temporary directory, which is removed again when the test
    // ends.
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SafeFileTest, CommitReplacesTheTargetInOneStepAndLeavesNothingElse)
{
    const QString target = test::writeFile(dir, QStringLiteral("uit.csv"), "vorige");
    // Owner read and write plus group read are set so that the check after commit can tell whether
    // the new file took them over.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    SafeFile file(target);
    ASSERT_TRUE(file.open()) << file.errorString().toStdString();
    // Larger than the gathering buffer, so both write paths are taken.
    const QByteArray big(600 * 1024, 'x');
    ASSERT_TRUE(file.write("kop\n", 4));
    ASSERT_TRUE(file.write(big));
    EXPECT_EQ(fileContents(target), QByteArray("vorige")) << "untouched before commit";
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(fileContents(target), QByteArray("kop\n") + big);
    // Only the target may remain: no temporary file is left beside it.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("uit.csv")});
    // Group read and owner write must be set and other read must not, as before the commit.
    EXPECT_EQ(QFile::permissions(target) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOwner),
              QFileDevice::ReadGroup | QFileDevice::WriteOwner)
        << "the replaced file keeps its permissions";
}

TEST_F(SafeFileTest, DroppedOrDiscardedWritesLeaveThePreviousFile)
{
    const QString target = test::writeFile(dir, QStringLiteral("uit.txt"), "vorige");
    {
        SafeFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write(QByteArray(400 * 1024, 'n')));
    }
    EXPECT_EQ(fileContents(target), QByteArray("vorige"));
    {
        SafeFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("nieuw"));
        ASSERT_TRUE(file.finish());
        // discard after finish still drops the new data: finish alone does not replace the target.
        file.discard();
    }
    EXPECT_EQ(fileContents(target), QByteArray("vorige"));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("uit.txt")});
}

TEST_F(SafeFileTest, RefusesTargetsThatCannotBeReplaced)
{
    QDir(dir.path()).mkdir(QStringLiteral("map"));
    const QString protectedFile = test::writeFile(dir, QStringLiteral("beschermd.csv"), "vorige");
    ASSERT_TRUE(protectFile(protectedFile));
    const QString fifo = path(QStringLiteral("pijp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case
    {
        QString target;
        QString reason;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("geen bestandsnaam")},
        {path(QStringLiteral("map")), QStringLiteral("er staat een map met die naam")},
        {path(QStringLiteral("map/")), QStringLiteral("er staat een map met die naam")},
        {path(QStringLiteral("weg/uit.csv")), QStringLiteral("de map bestaat niet")},
        {path(QString(256, QLatin1Char('a')) + QStringLiteral(".csv")), QStringLiteral("de bestandsnaam is te lang")},
        {protectedFile, QStringLiteral("geen toestemming")},
        {fifo, QStringLiteral("geen gewoon bestand")},
    };
    const QStringList before = folderEntries(dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        SafeFile file(c.target);
        EXPECT_FALSE(file.open());
        EXPECT_TRUE(file.errorString().contains(c.reason)) << file.errorString().toStdString();
        EXPECT_TRUE(file.errorString().startsWith(QStringLiteral("Het bestand \""))) << file.errorString().toStdString();
        // The refused writer stays unusable: write and commit fail instead of creating something.
        EXPECT_FALSE(file.write("x")) << "a write after a refused open fails too";
        EXPECT_FALSE(file.commit());
        QString error;
        // The one-call writeAll must refuse the same targets and say why.
        EXPECT_FALSE(SafeFile::writeAll(c.target, "x", &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // No refused target may leave a file or directory behind.
    EXPECT_EQ(folderEntries(dir.path()), before);
    EXPECT_EQ(fileContents(protectedFile), QByteArray("vorige"));
    unprotectFile(protectedFile);
}

TEST_F(SafeFileTest, ALinkStaysALinkAndItsFileIsReplaced)
{
    const QString real = test::writeFile(dir, QStringLiteral("echt.csv"), "vorige");
    const QString link = path(QStringLiteral("link.csv"));
    // Only the link is written to; its target file must receive the data and the link must remain
    // a link.
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(SafeFile::writeAll(link, "nieuw"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileContents(real), QByteArray("nieuw"));
}

TEST_F(SafeFileTest, LeftoversOfEndedProcessesAreRemovedOnTheNextOpen)
{
    // A process that has ended, and one that still runs (this test's parent).
    QProcess ended;
    ended.start(QStringLiteral("true"));
    // The process id is read before the process ends, so it names a process that has ended.
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    ASSERT_GT(deadPid, 0);
    // The file takes the name form of a leftover: a dot, "korvel", a process id, a counter and
    // ".tmp".
    const QString dead = test::writeFile(dir, QStringLiteral(".korvel-%1-3.tmp").arg(deadPid), "oud");
    const QString alive = test::writeFile(dir, QStringLiteral(".korvel-%1-3.tmp").arg(getppid()), "bezig");
    // This name has no process id in it, so it must be kept.
    const QString other = test::writeFile(dir, QStringLiteral(".korvel-notities.tmp"), "van de gebruiker");
    // Opening a writer in the same directory is what must remove the leftover of the ended
    // process.
    ASSERT_TRUE(SafeFile::writeAll(path(QStringLiteral("uit.txt")), "nieuw"));
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(alive));
    EXPECT_TRUE(QFile::exists(other));
}

TEST_F(SafeFileTest, GroupReplacesItsTargetsOnlyWhenAllAreWritten)
{
    const QString one = test::writeFile(dir, QStringLiteral("p001.wmf"), "oud1");
    const QString two = test::writeFile(dir, QStringLiteral("p002.wmf"), "oud2");
    // A directory with the third target's name makes the third add fail.
    QDir(dir.path()).mkdir(QStringLiteral("p003.wmf"));
    {
        SafeFileGroup group;
        ASSERT_TRUE(group.add(one, "nieuw1"));
        ASSERT_TRUE(group.add(two, "nieuw2"));
        EXPECT_FALSE(group.add(path(QStringLiteral("p003.wmf")), "nieuw3"));
        EXPECT_TRUE(group.errorString().contains(QStringLiteral("p003.wmf")));
        // After the failure the group holds no targets, and leaving the block must not replace the
        // first two files.
        EXPECT_TRUE(group.targets().isEmpty()) << "a failed member drops the whole group";
    }
    EXPECT_EQ(fileContents(one), QByteArray("oud1"));
    EXPECT_EQ(fileContents(two), QByteArray("oud2"));

    SafeFileGroup group;
    ASSERT_TRUE(group.add(one, "nieuw1"));
    ASSERT_TRUE(group.add(two, "nieuw2"));
    EXPECT_EQ(group.targets(), QStringList({one, two}));
    EXPECT_EQ(fileContents(one), QByteArray("oud1")) << "nothing replaced before commit";
    // Both files change only at commit, as the checks just before it show.
    ASSERT_TRUE(group.commit());
    EXPECT_EQ(fileContents(one), QByteArray("nieuw1"));
    EXPECT_EQ(fileContents(two), QByteArray("nieuw2"));
    // The listing shows no temporary files left, and the p003.wmf directory still there.
    EXPECT_EQ(folderEntries(dir.path()), QStringList({QStringLiteral("p001.wmf"), QStringLiteral("p002.wmf"), QStringLiteral("p003.wmf")}));
}

TEST(SafeFileFullDisk, AFullDiskKeepsThePreviousFileAndLeavesNoTemporaryFile)
{
    test::SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small disk needs root";
    const QString target = disk.filePath(QStringLiteral("uit.xls"));
    ASSERT_TRUE(SafeFile::writeAll(target, "vorige"));
    // The old contents are written before the disk is filled, so the full disk must not touch
    // them.
    disk.fill();
    struct Case
    {
        const char *name;
        qint64 size;
    };
    // One write that fits the gathering buffer (fails at commit), one that
    // goes straight to the disk (fails at write).
    for (const Case c : {Case{"klein", 1000}, Case{"groot", 1024 * 1024}}) {
        SCOPED_TRACE(c.name);
        SafeFile file(target);
        ASSERT_TRUE(file.open()) << file.errorString().toStdString();
        // The short circuit skips commit when write already fails, which is the path of the large
        // case.
        const bool written = file.write(QByteArray(c.size, 'n')) && file.commit();
        EXPECT_FALSE(written);
        EXPECT_TRUE(file.errorString().contains(QStringLiteral("de schijf is vol"))) << file.errorString().toStdString();
        EXPECT_EQ(fileContents(target), QByteArray("vorige"));
    }
    // Besides the target, only the helper's "vulsel" entry may exist: no temporary file is left.
    EXPECT_EQ(folderEntries(disk.path()), QStringList({QStringLiteral("uit.xls"), QStringLiteral("vulsel")}));
}

// Spilled data has no name in the temporary folder: nothing to leave behind.
TEST(ScratchFile, HoldsWhatIsWrittenAndHasNoName)
{
    const std::unique_ptr<QFile> scratch = openScratchFile();
    ASSERT_TRUE(scratch);
    // An empty file name shows that the scratch file has no entry in the file system.
    EXPECT_TRUE(scratch->fileName().isEmpty());
    const QByteArray block(300 * 1024, 'p');
    ASSERT_EQ(scratch->write(block), block.size());
    ASSERT_EQ(scratch->write("einde"), 5);
    EXPECT_EQ(scratch->size(), block.size() + 5);
    // Seeking back over the 300 KiB block reads the last five bytes, proving that everything
    // written is kept.
    ASSERT_TRUE(scratch->seek(block.size()));
    EXPECT_EQ(scratch->read(5), QByteArray("einde"));
}
