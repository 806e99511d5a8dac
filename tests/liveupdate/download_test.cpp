/*
 * Tests of the LiveUpdate download step. A newer version is published, and the local test HTTP
 * server serves, withholds, cuts, stalls or redirects the setup file. CheckForUpdate downloads the
 * file into the temporary downloads folder and checks its digest. On success it starts the updater
 * with the quoted path and terminates the program. This fixture records every progress signal and
 * the status text, and calls an optional per-progress hook. The update fixture records prompts,
 * started programs and terminations. Failed or cancelled downloads must leave no file behind.
 */
#include "updatefixture_support.h"

#include "liveupdate/downloadbox.h"
#include "liveupdate/filedigest.h"
#include "liveupdate/notifybox.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <zlib.h>

using namespace korvel;
using korvel::test::TestHttpServer;

namespace {

// Prompt texts the tests expect after a successful start, a digest mismatch and a cancelled
// download.
const QString kStarting = QStringLiteral("Velto Korvel® LiveUpdate gaat nu starten");
const QString kDamaged = QStringLiteral("De download is beschadigd.");
const QString kCancelled = QStringLiteral("De software update werd afgebroken.");

// 300000 deterministic bytes whose values cycle through 0 to 250, so every run serves and checks
// the same payload.
QByteArray setupBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes.append(char(i * 7 % 251));
    return bytes;
}

// The digest as uppercase hexadecimal.
QString hex(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex().toUpper());
}

// The zlib CRC-32 as eight uppercase hexadecimal digits, zero-padded so that a small value such as
// 0x1A still gives 0000001A.
QString crc(const QByteArray &bytes)
{
    const uLong c = crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()));
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// Returns an empty array when the file is missing, so a comparison with the payload fails cleanly.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Download : public korvel::test::UpdateFixture
{
protected:
    // Every download box gets its progressed signal recorded: the pair of received and total
    // bytes, the status label at that moment, and then the test's own hook if one is set.
    void SetUp() override
    {
        UpdateFixture::SetUp();
        clickDownload = true;
        payload = setupBytes();
        update.downloadBoxCreated = [this](TJFCAppUpdateDownloadBox &box) {
            QObject::connect(&box, &TJFCAppUpdateDownloadBox::progressed, &box,
                             [this, &box](qint64 received, qint64 size) {
                                 progress.append({received, size});
                                 statusWhileLoading = box.StatusLabel->text();
                                 if (onProgress)
                                     onProgress(box, received);
                             });
        };
    }

    // Publishes a newer version whose setup is served at /files/<name>.
    void offer(const QList<std::pair<QString, QString>> &digests, const QString &name = "KorvelSetup-9.0.2.exe")
    {
        // The published keys always start with version 9.0.2 and the download address; digests are
        // appended after them.
        QList<std::pair<QString, QString>> keys{{"Version", "9.0.2"},
                                                {"DownloadFileURL", server.url("/files/" + name)}};
        keys += digests;
        publish(keys);
    }
    QString target(const QString &name = "KorvelSetup-9.0.2.exe") const
    {
        return tempDownloads() + QLatin1Char('/') + name;
    }
    QString quotedTarget(const QString &name = "KorvelSetup-9.0.2.exe") const
    {
        // The form in which the updater receives the target: wrapped in single quotes, with native
        // separators.
        return QLatin1Char('\'') + QDir::toNativeSeparators(target(name)) + QLatin1Char('\'');
    }

    QByteArray payload;
    QList<std::pair<qint64, qint64>> progress;
    QString statusWhileLoading;
    std::function<void(TJFCAppUpdateDownloadBox &, qint64)> onProgress;
};

} // namespace

TEST_F(Download, VerifiedDownloadIsHandedToTheUpdater)
{
    server.serve("/files/KorvelSetup-9.0.2.exe", payload);
    offer({{"SHA1Hash", hex(payload, QCryptographicHash::Sha1)}});
    ASSERT_FALSE(QFileInfo::exists(tempDownloads())); // created on demand

    EXPECT_TRUE(update.CheckForUpdate(false));

    EXPECT_EQ(readAll(target()), payload);
    // The server must see exactly a HEAD and then a GET for the setup file.
    EXPECT_EQ(server.methodsFor("/files/KorvelSetup-9.0.2.exe"), (QList<QByteArray>{"HEAD", "GET"}));
    EXPECT_EQ(shownTexts(), QStringList{kStarting});
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].first, exeDir.filePath("KorvelUpdater"));
    EXPECT_EQ(started[0].second, QStringList{quotedTarget()});
    EXPECT_EQ(terminated, 1);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), std::make_pair(qint64(payload.size()), qint64(payload.size())));
    EXPECT_EQ(statusWhileLoading, "Download bestand");
}

TEST_F(Download, EachDigestKindIsVerified)
{
    server.serve("/files/KorvelSetup-9.0.2.exe", payload);
    const QString sha1 = hex(payload, QCryptographicHash::Sha1);
    const QString md5 = hex(payload, QCryptographicHash::Md5);
    const QString crc32Hex = crc(payload);
    const QString wrong = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
    using H = TJFCAppUpdate::THashType;
    struct Case {
        const char *name;
        H type;
        QList<std::pair<QString, QString>> digests;
        bool accepted;
    };
    // With no hash type chosen, the strongest digest given decides, SHA1 over MD5 over CRC32. So a
    // right CRC32 beside a wrong SHA1 is refused, and a wrong CRC32 beside a right MD5 is
    // accepted. A chosen type checks only that digest and fails when it is absent. Letter case in
    // the hex does not matter, and no digest at all counts as damaged.
    const Case cases[] = {
        {"sha1", H::None, {{"SHA1Hash", sha1}}, true},
        {"md5", H::None, {{"MD5Hash", md5}}, true},
        {"crc32", H::None, {{"CRC32Hash", crc32Hex}}, true},
        {"lower-case sha1", H::None, {{"SHA1Hash", sha1.toLower()}}, true},
        {"strongest wins", H::None, {{"CRC32Hash", crc32Hex}, {"SHA1Hash", wrong}}, false},
        {"strongest wins 2", H::None, {{"CRC32Hash", "00000000"}, {"MD5Hash", md5}}, true},
        {"sha1 mismatch", H::None, {{"SHA1Hash", wrong}}, false},
        {"none given", H::None, {}, false},
        {"asked crc32", H::CRC32, {{"CRC32Hash", crc32Hex}, {"SHA1Hash", wrong}}, true},
        {"asked md5, only sha1", H::MD5, {{"SHA1Hash", sha1}}, false},
        {"asked sha1", H::SHA1, {{"SHA1Hash", sha1}}, true},
    };
    // Each case clears the prompts, the started programs and the previous file, so the checks see
    // only its own outcome.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        update.setHashType(c.type);
        offer(c.digests);
        prompt.shown.clear();
        started.clear();
        QFile::remove(target());

        EXPECT_TRUE(update.CheckForUpdate(true));
        EXPECT_EQ(started.size(), c.accepted ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(target()), c.accepted);
        EXPECT_EQ(shownTexts(), QStringList{c.accepted ? kStarting : kDamaged});
    }
}

TEST_F(Download, ServerWithoutContentLengthStillDownloads)
{
    server.serve("/files/KorvelSetup-9.0.2.exe", payload, /*sendLength=*/false);
    offer({{"MD5Hash", hex(payload, QCryptographicHash::Md5)}});
    QString finalTransfer;
    int barMaximumWhileLoading = -1;
    onProgress = [&](TJFCAppUpdateDownloadBox &box, qint64) { barMaximumWhileLoading = box.ProgressBar->maximum(); };
    // The fixture's hook is captured by value and called first, so progress is still recorded
    // beside this extra connection.
    update.downloadBoxCreated = [&, inner = update.downloadBoxCreated](TJFCAppUpdateDownloadBox &box) {
        inner(box);
        QObject::connect(&box, &TJFCAppUpdateDownloadBox::progressed, &box,
                         [&] { finalTransfer = box.TransferLabel->text(); });
    };

    EXPECT_TRUE(update.CheckForUpdate(true));

    EXPECT_EQ(readAll(target()), payload);
    EXPECT_EQ(started.size(), 1);
    ASSERT_FALSE(progress.isEmpty());
    // 300000 / 1024 = 292.97, which the transfer text shows as 292 KB.
    EXPECT_EQ(progress.first().second, 0);    // no total known
    EXPECT_EQ(barMaximumWhileLoading, 0);     // a busy bar
    EXPECT_EQ(finalTransfer, "292 KB");       // bytes only while the total is unknown
}

TEST_F(Download, TransferTextsAndBarWithAKnownSize)
{
    server.serve("/files/KorvelSetup-9.0.2.exe", payload);
    offer({{"SHA1Hash", hex(payload, QCryptographicHash::Sha1)}});
    QString transfer, file;
    int bar = -1, barMax = -1;
    bool cancelEnabled = false;
    update.downloadBoxCreated = [&](TJFCAppUpdateDownloadBox &box) {
        EXPECT_EQ(box.windowTitle(), "Download nieuwe versie");
        EXPECT_EQ(box.SpeedLabel->text(), "0 KB/sec");
        EXPECT_EQ(box.ElapsedLabel->text(), "00:00:00");
        QObject::connect(&box, &TJFCAppUpdateDownloadBox::progressed, &box, [&] {
            transfer = box.TransferLabel->text();
            file = box.FileNameLabel->text();
            bar = box.ProgressBar->value();
            barMax = box.ProgressBar->maximum();
            cancelEnabled = box.CancelButton->isEnabled();
        });
    };
    EXPECT_TRUE(update.CheckForUpdate(true));
    // With a known length, the transfer text gives both sizes and the percentage, and the bar's
    // value and maximum count bytes.
    EXPECT_EQ(transfer, "292 KB of 292 KB (100%)");
    EXPECT_EQ(file, "KorvelSetup-9.0.2.exe");
    EXPECT_EQ(bar, payload.size());
    EXPECT_EQ(barMax, payload.size());
    EXPECT_TRUE(cancelEnabled);
}

TEST_F(Download, FailedDownloadSaysSoAndLeavesNothing)
{
    offer({{"SHA1Hash", hex(payload, QCryptographicHash::Sha1)}}); // /files/... is not served: 404
    EXPECT_TRUE(update.CheckForUpdate(false));
    EXPECT_EQ(shownTexts(), QStringList{"De download is mislukt.\nMislukt: 404 Not Found"});
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(terminated, 0);
}

TEST_F(Download, ConnectionLostHalfWayIsAFailure)
{
    TestHttpServer::Response cut;
    cut.body = payload;
    // Announcing 5000 bytes more than are sent makes the connection end early; the partial file
    // must be deleted.
    cut.announcedLength = payload.size() + 5000;
    server.route("/files/KorvelSetup-9.0.2.exe", cut);
    offer({{"SHA1Hash", hex(payload, QCryptographicHash::Sha1)}}); // would even match the partial file
    EXPECT_TRUE(update.CheckForUpdate(true));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].text.startsWith("De download is mislukt.\nMislukt: ")) << prompt.shown[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(Download, RedirectedDownload)
{
    // A single redirect hop to another path on the same server is followed.
    server.redirect("/files/KorvelSetup-9.0.2.exe", server.url("/mirror/KorvelSetup-9.0.2.exe"));
    server.serve("/mirror/KorvelSetup-9.0.2.exe", payload);
    offer({{"SHA1Hash", hex(payload, QCryptographicHash::Sha1)}});
    EXPECT_TRUE(update.CheckForUpdate(true));
    EXPECT_EQ(readAll(target()), payload); // saved under the name the description gave
    EXPECT_EQ(started.size(), 1);
}

TEST_F(Download, CancelStopsTheTransferAndDeletesTheFile)
{
    TestHttpServer::Response slow;
    slow.body = payload;
    slow.stallAfter = 1000; // then the server goes quiet
    server.route("/files/KorvelSetup-9.0.2.exe", slow);
    offer({{"SHA1Hash", hex(payload, QCryptographicHash::Sha1)}});
    bool asked = false;
    onProgress = [&](TJFCAppUpdateDownloadBox &box, qint64 received) {
        if (received > 0 && !asked) {
            asked = true;
            // The cancel click is posted to the event loop instead of being made inside the
            // progress handler. With the transfer stalled after 1000 bytes, the confirmation and
            // the cancelled message are the only two prompts.
            QTimer::singleShot(0, &box, [&box] { box.CancelClick(); });
        }
    };

    EXPECT_TRUE(update.CheckForUpdate(true));

    EXPECT_TRUE(asked);
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[0].text, "Deze software update afbreken?");
    EXPECT_EQ(prompt.shown[1].text, kCancelled);
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(terminated, 0);
}

TEST_F(Download, CancelAnsweredNoKeepsDownloading)
{
    server.serve("/files/KorvelSetup-9.0.2.exe", payload);
    offer({{"SHA1Hash", hex(payload, QCryptographicHash::Sha1)}});
    // Answering No to the confirmation lets the transfer run to the end and the updater start.
    prompt.answers = {UserPrompt::Answer::No};
    bool asked = false;
    onProgress = [&](TJFCAppUpdateDownloadBox &box, qint64 received) {
        if (received > 0 && !asked) {
            asked = true;
            box.CancelClick(); // answered No
        }
    };
    EXPECT_TRUE(update.CheckForUpdate(true));
    EXPECT_EQ(shownTexts(), (QStringList{"Deze software update afbreken?", kStarting}));
    EXPECT_EQ(started.size(), 1);
}

TEST_F(Download, ProxyIsUsedAndNamedInTheStatus)
{
    // The test server doubles as the proxy: it receives absolute addresses.
    server.serve("/files/KorvelSetup-9.0.2.exe", payload);
    // The address uses the reserved .invalid domain, so the file can arrive only through the
    // proxy. The first request's target is the absolute update-list address, the form sent to a
    // proxy.
    publish({{"Version", "9.0.2"},
             {"DownloadFileURL", "http://updates.invalid/files/KorvelSetup-9.0.2.exe"},
             {"SHA1Hash", hex(payload, QCryptographicHash::Sha1)}});
    update.setProxyAddress("127.0.0.1");
    update.setProxyPort(QString::number(server.port()));
    update.setUpdateFileURL("http://updates.invalid/liveupdate/rapporten/Updates.txt");

    EXPECT_TRUE(update.CheckForUpdate(true));

    EXPECT_EQ(readAll(target()), payload);
    EXPECT_EQ(statusWhileLoading, QString("Download bestand via proxy server (127.0.0.1:%1)").arg(server.port()));
    ASSERT_FALSE(server.requests.isEmpty());
    EXPECT_EQ(server.requests.first().target, "http://updates.invalid/liveupdate/rapporten/Updates.txt");
}

TEST_F(Download, AddressWithoutAFileNameIsRefused)
{
    // An address ending in a folder, in '..' or in its percent-encoded form names no file and is
    // refused. The check after the loop makes sure nothing was written beside the program.
    for (const char *url : {"/files/", "/files/..", "/files/%2E%2E"}) {
        SCOPED_TRACE(url);
        publish({{"Version", "9.0.2"}, {"DownloadFileURL", server.url(QString::fromUtf8(url))}, {"SHA1Hash", "AA"}});
        prompt.shown.clear();
        EXPECT_TRUE(update.CheckForUpdate(true));
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].text.contains("noemt geen bestand")) << prompt.shown[0].text.toStdString();
        EXPECT_TRUE(started.isEmpty());
    }
    EXPECT_TRUE(QDir(exeDir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Download, ReplacesAnOlderDownloadOfTheSameName)
{
    // A one-megabyte file of the same name must be replaced whole, not appended to or left longer
    // than the payload.
    ASSERT_TRUE(QDir().mkpath(tempDownloads()));
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(1000000, 'o'));
    old.close();
    server.serve("/files/KorvelSetup-9.0.2.exe", payload);
    offer({{"SHA1Hash", hex(payload, QCryptographicHash::Sha1)}});
    EXPECT_TRUE(update.CheckForUpdate(true));
    EXPECT_EQ(readAll(target()), payload);
}

TEST_F(Download, RealUpdaterReceivesTheQuotedPath)
{
    // A stand-in updater that records its argument, started the real way.
    const QString record = exeDir.filePath("updater-argument.txt");
    // The script writes to a temporary file and then renames it, so the waiting test never reads a
    // half-written argument.
    const QString script = test::writeFile(exeDir, "KorvelUpdater",
                                           "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/updater-argument.tmp\"\n"
                                           "mv \"$(dirname \"$0\")/updater-argument.tmp\" \"$(dirname \"$0\")/updater-argument.txt\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The program's own way of starting it, recorded on the way.
    update.startProgram = [real = TJFCAppUpdate().startProgram, this](const QString &p, const QStringList &a) {
        started.append({p, a});
        return real(p, a);
    };

    server.serve("/files/KorvelSetup-9.0.2.exe", payload);
    offer({{"SHA1Hash", hex(payload, QCryptographicHash::Sha1)}});
    EXPECT_TRUE(update.CheckForUpdate(true));
    EXPECT_EQ(terminated, 1);

    // The updater runs as a separate process, so the test waits up to ten seconds for its file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000));
    EXPECT_EQ(QString::fromUtf8(readAll(record)), quotedTarget());
}

TEST_F(Download, MissingUpdaterKeepsTheProgramRunning)
{
    // With the real starter and no updater in the program folder, a failure prompt follows the
    // starting message. The program keeps running, and the verified file stays.
    update.startProgram = TJFCAppUpdate().startProgram;
    server.serve("/files/KorvelSetup-9.0.2.exe", payload);
    offer({{"SHA1Hash", hex(payload, QCryptographicHash::Sha1)}});
    EXPECT_TRUE(update.CheckForUpdate(true));
    EXPECT_EQ(terminated, 0);
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[0].text, kStarting);
    EXPECT_TRUE(prompt.shown[1].text.startsWith("Het updateprogramma")) << prompt.shown[1].text.toStdString();
    EXPECT_EQ(readAll(target()), payload); // verified, kept for another try
}
