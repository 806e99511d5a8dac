/*
 * Checks a web server for a newer program version and installs it through a separate updater
 * program. CheckForUpdate downloads an INI-style update description, reads the section named after
 * the running executable, optionally fetches a read-me and compares versions. When the version is
 * newer and the database version suffices, it shows a notify box whose download button calls
 * downloadAndInstall. That path saves the file in TempDownloads beside the executable, verifies
 * its digest, starts the updater and then ends the application. Showing boxes, opening links,
 * starting programs and terminating all go through replaceable std::function members.
 */
#include "liveupdate/appupdate.h"

#include "liveupdate/downloadbox.h"
#include "liveupdate/filedigest.h"
#include "liveupdate/httpclient.h"
#include "liveupdate/notifybox.h"
#include "liveupdate/versioncompare.h"
#include "platform/formatsettings.h"
#include "platform/inifile.h"
#include "platform/userprompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>

namespace korvel {

namespace {

constexpr qint64 KB = 1024;
constexpr qint64 MB = 1024 * KB;
constexpr qint64 GB = 1024 * MB;

// "#,###" with the user's thousands separator.
QString grouped(qint64 n)
{
    // Inserts the separator every three digits from the right: 1234567 gives "1.234.567" when the
    // separator is '.'.
    QString digits = QString::number(n);
    const QChar sep = FormatSettings::current().thousandSeparator;
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, sep);
    return digits;
}

// Any positive amount below one unit shows as 1 of that unit; larger amounts show whole units
// rounded down, so in KB 1500 bytes gives "1 KB" and 3000 gives "2 KB".
QString inUnit(qint64 bytes, qint64 unitSize, const char *unitName)
{
    const QString name = QString::fromLatin1(unitName);
    if (bytes <= 0)
        return QStringLiteral("0 ") + name;
    if (bytes < unitSize)
        return QStringLiteral("1 ") + name;
    return grouped(bytes / unitSize) + QLatin1Char(' ') + name;
}

// A read-me is plain text as someone saved it: UTF-8 or UTF-16 with a byte
// order mark, UTF-8 without one, or else the Windows code page.
QString decodeText(const QByteArray &bytes)
{
    // encodingForData detects a byte order mark. Without one, the bytes are tried as UTF-8, and on
    // any decoding error they are read again as windows-1252, or as Latin-1 when that codec is
    // unavailable.
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    return cp1252.isValid() ? QString(cp1252.decode(bytes)) : QString::fromLatin1(bytes);
}

QString dialogTitle()
{
    // A fixed title is used when the application sets no display name.
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Korvel Rapport Verkenner") : name;
}

// The file the download is saved as: the last part of the address's path.
// Anything that could leave TempDownloads or is not a file name is refused.
QString downloadFileName(const QUrl &url)
{
    // An empty result makes prepareDownloadTarget refuse the download.
    const QString name = url.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    return name;
}

// Sets the flag for its own lifetime and clears it on every return path of the enclosing scope.
class ReentryGuard
{
public:
    explicit ReentryGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~ReentryGuard() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

QString FormatSize(qint64 bytes, TJFCAppUpdate::TFileSizeUnit unit)
{
    switch (unit) {
    case TJFCAppUpdate::Bytes:
        return bytes <= 0 ? QStringLiteral("0 B") : grouped(bytes) + QStringLiteral(" B");
    case TJFCAppUpdate::KiloBytes: return inUnit(bytes, KB, "KB");
    case TJFCAppUpdate::MegaBytes: return inUnit(bytes, MB, "MB");
    case TJFCAppUpdate::GigaBytes: return inUnit(bytes, GB, "GB");
    case TJFCAppUpdate::Auto: break;
    }
    // Auto picks the largest unit that the size strictly exceeds. Exactly 1048576 bytes is not
    // above one MB and shows as 1024 KB (grouped); 1024 bytes shows in bytes and 1025 shows as 1
    // KB.
    if (bytes > GB)
        return grouped(bytes / GB) + QStringLiteral(" GB");
    if (bytes > MB)
        return grouped(bytes / MB) + QStringLiteral(" MB");
    if (bytes < 1025)
        return bytes <= 0 ? QStringLiteral("0 B") : grouped(bytes) + QStringLiteral(" B");
    return grouped(bytes / KB) + QStringLiteral(" KB");
}

// The section name is the program's file name without its extension, so ".../Report.exe" gives
// "Report".
QString updateSectionName(const QString &executablePath, const QStringList &arguments)
{
    QString name = QFileInfo(executablePath).fileName();
    if (name.compare(QLatin1String("rundll32.exe"), Qt::CaseInsensitive) == 0 && arguments.size() > 1) {
        // The DLL host runs "library.dll,Entry": the library names the program.
        name = arguments.at(1).section(QLatin1Char(','), 0, 0);
        // Strips the folder part, whichever path separator it uses.
        name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    }
    // Everything from the first dot on is dropped, so "a.b.exe" gives "a".
    return name.section(QLatin1Char('.'), 0, 0);
}

UpdateDescription UpdateDescription::fromIni(const QByteArray &bytes, const QString &section)
{
    const IniFile ini = IniFile::fromBytes(bytes);
    UpdateDescription d;
    d.DownloadFileURL = ini.value(section, QStringLiteral("DownloadFileURL"));
    d.ReadmeFileURL = ini.value(section, QStringLiteral("ReadmeFileURL"));
    d.UpdatePageURL = ini.value(section, QStringLiteral("UpdatePageURL"));
    d.Version = ini.value(section, QStringLiteral("Version"));
    d.SQLVersion = ini.value(section, QStringLiteral("SQLVersion"));
    d.CRC32Hash = ini.value(section, QStringLiteral("CRC32Hash"));
    d.MD5Hash = ini.value(section, QStringLiteral("MD5Hash"));
    d.SHA1Hash = ini.value(section, QStringLiteral("SHA1Hash"));
    return d;
}

QString TJFCAppUpdate::defaultUpdateFileURL()
{
    return QStringLiteral("https://www.korvel.nl/liveupdate/rapporten/Updates.txt");
}

QString TJFCAppUpdate::defaultUpdatePageURL()
{
    return QStringLiteral("https://www.korvel.nl/");
}

TJFCAppUpdate::TJFCAppUpdate(QObject *owner)
    : QObject(owner)
{
    m_font = QFont(QStringLiteral("Segoe UI"), 9);
    m_fontReadme = QFont(QStringLiteral("Calibri"), 9);
    // This also derives the update section name from the path and the process arguments.
    setExecutablePath(QCoreApplication::applicationFilePath());

    // Default actions. Each can be replaced to change how the notify box is shown, how links open,
    // how the updater starts and how the application ends.
    runNotifyBox = [](TJFCAppUpdateNotifyBox &box) { box.exec(); };
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    startProgram = [](const QString &program, const QStringList &arguments) {
        // The updater starts detached, with its own folder as working directory, so it outlives
        // this process.
        return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
    };
    terminateApplication = [] {
        // Queued, so the download handler and the modal windows unwind first;
        // closing the windows lets the main window write its settings.
        QMetaObject::invokeMethod(
            qApp,
            [] {
                QApplication::closeAllWindows();
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    };
}

TJFCAppUpdate::~TJFCAppUpdate() = default;

void TJFCAppUpdate::applyMainWindowDefaults()
{
    // Resets the unit, proxy port, URLs and fonts; the proxy address and the hash type are left as
    // they are.
    m_fileSizeUnit = Auto;
    m_proxyPort = QStringLiteral("80");
    m_updateFileURL = defaultUpdateFileURL();
    m_updatePageURL = defaultUpdatePageURL();
    m_font = QFont(QStringLiteral("Segoe UI"));
    m_font.setPixelSize(12);
    m_fontReadme = QFont(QStringLiteral("Arial"));
    m_fontReadme.setPixelSize(12);
}

void TJFCAppUpdate::setExecutablePath(const QString &path)
{
    m_executablePath = path;
    m_sectionName = updateSectionName(path, QCoreApplication::arguments());
}

QString TJFCAppUpdate::executableFolder() const
{
    // Always ends in '/' so that file names can be appended directly.
    QString folder = QFileInfo(m_executablePath).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString TJFCAppUpdate::updaterPath() const
{
#ifdef Q_OS_WIN
    return executableFolder() + QStringLiteral("KorvelUpdater.exe");
#else
    return executableFolder() + QStringLiteral("KorvelUpdater");
#endif
}

// Downloads url into a temporary file and reads it back. On failure it adds the reason to box and
// returns false, leaving *contents untouched; the file is removed when it goes out of scope.
bool TJFCAppUpdate::fetchInto(UpdateHttpClient &http, const QString &url, TJFCAppUpdateNotifyBox &box,
                              QByteArray *contents)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/AUXXXXXX"));
    HttpResult result;
    if (!file.open()) {
        // A temporary file that cannot be opened is reported like a failed request.
        result.errorText = QStringLiteral("geen tijdelijk bestand: ") + file.errorString();
    } else {
        result = http.get(QUrl(url), &file);
        file.flush();
    }
    if (!result.ok) {
        box.addLine(result.failureLine());
        return false;
    }
    // Rewinds first, because writing the download left the position at the end.
    file.seek(0);
    *contents = file.readAll();
    return true;
}

bool TJFCAppUpdate::CheckForUpdate(bool Silent)
{
    // The start-up check can fire while a manual check waits in its window.
    if (m_checking)
        return false;
    ReentryGuard guard(m_checking);

    // When the callback is set, the database version is read again on every check.
    if (databaseVersion)
        m_sqlVersion = databaseVersion().trimmed();

    bool result = true;
    bool descriptionFailed = false;
    TJFCAppUpdateNotifyBox box;
    box.setFonts(m_font, m_fontReadme);
    // Cleared so that a failed fetch never leaves the previous check's description in place.
    m_description = UpdateDescription();

    UpdateHttpClient http;
    http.setProxy(m_proxyAddress, m_proxyPort);

    // Without a description URL the result stays true and the description stays empty.
    if (!m_updateFileURL.isEmpty()) {
        QByteArray bytes;
        if (fetchInto(http, m_updateFileURL, box, &bytes))
            m_description = UpdateDescription::fromIni(bytes, m_sectionName);
        else
            descriptionFailed = true;
        result = !descriptionFailed;
    }
    // The configured page is only a fallback for a description that names none.
    if (m_description.UpdatePageURL.isEmpty())
        m_description.UpdatePageURL = m_updatePageURL;

    // A failed read-me fetch lowers the result but does not stop the check; its failure line still
    // goes into the box.
    if (!m_description.ReadmeFileURL.isEmpty()) {
        QByteArray bytes;
        if (fetchInto(http, m_description.ReadmeFileURL, box, &bytes))
            box.setReadme(decodeText(bytes));
        else
            result = false;
    }

    box.DownloadButton->setEnabled(!m_description.DownloadFileURL.isEmpty());
    box.InfoButton->setEnabled(!m_description.UpdatePageURL.isEmpty());
    // box lives until this call returns, so the reference held by the download handler stays valid
    // while runNotifyBox runs.
    box.onDownload = [this, &box] { downloadAndInstall(box); };
    box.onInfo = [this] { openUrl(QUrl(m_description.UpdatePageURL)); };

    if (compareVersions(m_version, m_description.Version) < 0) {
        // A newer version makes the result true even when the read-me fetch failed.
        result = true;
        // If the database is older than the update requires, only a warning is shown and the
        // notify box never appears.
        if (compareVersions(m_sqlVersion, m_description.SQLVersion) < 0) {
            userPrompt().message(nullptr, QStringLiteral("SQL scripts controle is mislukt"),
                                 QStringLiteral("U kunt de beschikbare update momenteel niet installeren.\n\n"
                                                "Velto Korvel  beschikt niet over de juiste database versie en u "
                                                "moet vooraf de SQL scripts uitvoeren.\n\n"
                                                "Noodzakelijke versie SQL scripts: ")
                                     + m_description.SQLVersion,
                                 UserPrompt::Icon::Warning);
        } else {
            runNotifyBox(box);
        }
    } else {
        // With no newer version the result is false, and the user is told only when the check is
        // not Silent.
        result = false;
        if (!Silent)
            tellNoNewVersion(descriptionFailed, box.readme().trimmed());
    }
    return result;
}

void TJFCAppUpdate::tellNoNewVersion(bool failed, const QString &failure)
{
    if (failed) {
        // Saying there is no new version would be a guess: the server never answered.
        userPrompt().message(nullptr, dialogTitle(),
                             QStringLiteral("De controle op een nieuwe versie is mislukt.\n") + failure,
                             UserPrompt::Icon::Warning);
        return;
    }
    const QString none = QStringLiteral("Er is geen nieuwe versie beschikbaar.");
    // The website is offered only when the description gave no Version but some page URL is known,
    // possibly the configured fallback; otherwise the user is only informed.
    if (!m_description.Version.isEmpty() || m_description.UpdatePageURL.isEmpty()) {
        userPrompt().message(nullptr, dialogTitle(), none, UserPrompt::Icon::Information);
        return;
    }
    if (userPrompt().ask(nullptr, dialogTitle(), none + QStringLiteral("\nWenst u de website te openen?"), false)
        == UserPrompt::Answer::Yes) {
        openUrl(QUrl(m_description.UpdatePageURL));
    }
}

void TJFCAppUpdate::downloadAndInstall(TJFCAppUpdateNotifyBox &notifyBox)
{
    TJFCAppUpdateDownloadBox box;
    box.setFont(notifyBox.font());
    box.setFileSizeUnit(m_fileSizeUnit);
    // The notify box is closed before the download window does its work.
    notifyBox.close();

    // An empty target means the error has already been shown.
    const QString target = prepareDownloadTarget(box);
    if (target.isEmpty())
        return;
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        showError(box, QStringLiteral("Het bestand %1 kan niet worden aangemaakt: %2")
                           .arg(QDir::toNativeSeparators(target), file.errorString()));
        return;
    }

    const QString failure = transferInto(box, QUrl(m_description.DownloadFileURL), file);
    // A Cancel button that is disabled after the transfer is taken to mean the user cancelled,
    // which then suppresses the error message.
    const bool cancelled = !box.CancelButton->isEnabled();
    if (!cancelled)
        box.CancelButton->setEnabled(false);
    box.Timer->stop();
    file.close();

    bool ok = failure.isEmpty() && !cancelled;
    if (!failure.isEmpty() && !cancelled)
        showError(box, QStringLiteral("De download is mislukt.\n") + failure);
    // The digest is checked only after the file has been closed and only when the transfer
    // succeeded.
    if (ok)
        ok = verifyDownload(target, box);
    // A verified file goes to the updater; after any failure or cancel the partial or unverified
    // file is deleted.
    if (ok)
        handOver(target);
    else
        QFile::remove(target);
}

QString TJFCAppUpdate::prepareDownloadTarget(TJFCAppUpdateDownloadBox &box)
{
    const QString name = downloadFileName(QUrl(m_description.DownloadFileURL));
    if (name.isEmpty()) {
        showError(box, QStringLiteral("Het downloadadres \"%1\" noemt geen bestand.").arg(m_description.DownloadFileURL));
        return {};
    }
    // Downloads go to TempDownloads beside the executable, which is created when missing.
    const QString folder = executableFolder() + QStringLiteral("TempDownloads");
    if (!QDir().mkpath(folder)) {
        showError(box, QStringLiteral("De map %1 kan niet worden aangemaakt.").arg(QDir::toNativeSeparators(folder)));
        return {};
    }
    box.setFileName(name);
    return folder + QLatin1Char('/') + name;
}

QString TJFCAppUpdate::transferInto(TJFCAppUpdateDownloadBox &box, const QUrl &url, QFile &file)
{
    box.Http->setProxy(m_proxyAddress, m_proxyPort);
    box.setReceived(0);
    // The optional hook sees the configured box before any request is made.
    if (downloadBoxCreated)
        downloadBoxCreated(box);

    box.setStatus(QStringLiteral("Zoek naar bestandsinformatie"));
    // A HEAD request supplies the expected size; 0 means the size is unknown.
    const HttpResult sizeQuery = box.Http->head(url);
    box.setSize(sizeQuery.ok && sizeQuery.contentLength > 0 ? sizeQuery.contentLength : 0);
    box.CancelButton->setEnabled(true);
    box.setStatus(m_proxyAddress.isEmpty()
                      ? QStringLiteral("Download bestand")
                      : QStringLiteral("Download bestand via proxy server (%1:%2)").arg(m_proxyAddress, m_proxyPort));

    // Without a size from the server the file is still fetched; the bar then
    // runs without a total until the body tells its length or ends.
    box.startTransfer();
    box.show();
    // Progress callback: a total reported by the transfer fills in a size that the HEAD request
    // did not give.
    const HttpResult transfer = box.Http->get(url, &file, [&box](qint64 received, qint64 total) {
        if (box.size() <= 0 && total > 0)
            box.setSize(total);
        box.setReceived(received);
    });
    // Flushed so that file.size() counts every byte received.
    file.flush();
    const qint64 fileSize = file.size();
    box.showComplete(fileSize);

    QString failure;
    // A user abort is not a failure here. A successful transfer whose file size differs from a
    // known Content-Length counts as incomplete; a negative contentLength skips that check.
    if (!transfer.ok && !transfer.aborted)
        failure = transfer.failureLine();
    else if (transfer.ok && transfer.contentLength >= 0 && fileSize != transfer.contentLength)
        failure = QStringLiteral("Mislukt: onvolledige download");
    if (!failure.isEmpty())
        box.setStatus(failure);
    return failure;
}

void TJFCAppUpdate::showError(TJFCAppUpdateDownloadBox &box, const QString &text)
{
    userPrompt().message(&box, box.windowTitle(), text, UserPrompt::Icon::Error);
}

bool TJFCAppUpdate::verifyDownload(const QString &path, TJFCAppUpdateDownloadBox &box)
{
    // A configured hash type is used as it is, so when the description lacks that digest the check
    // fails.
    THashType type = m_hashType;
    QString expected;
    if (type == None) {
        // Nothing is started unverified: take the strongest digest on offer.
        if (!m_description.SHA1Hash.trimmed().isEmpty())
            type = SHA1;
        else if (!m_description.MD5Hash.trimmed().isEmpty())
            type = MD5;
        else if (!m_description.CRC32Hash.trimmed().isEmpty())
            type = CRC32;
    }
    switch (type) {
    case SHA1: expected = m_description.SHA1Hash; break;
    case MD5: expected = m_description.MD5Hash; break;
    case CRC32: expected = m_description.CRC32Hash; break;
    case None: break;
    }
    // Blanks around the published digest are ignored.
    expected = expected.trimmed();
    const QString actual = fileDigest(path, type);
    // Hexadecimal digits mean the same in either case; a lower-case digest is no damage.
    if (type == None || expected.isEmpty() || actual.isEmpty()
        || actual.compare(expected, Qt::CaseInsensitive) != 0) {
        // The download is rejected when no digest type applies, when either digest is empty, or
        // when they differ.
        showError(box, QStringLiteral("De download is beschadigd."));
        return false;
    }
    return true;
}

void TJFCAppUpdate::handOver(const QString &path)
{
    userPrompt().message(nullptr, dialogTitle(), QStringLiteral("Velto Korvel® LiveUpdate gaat nu starten"),
                         UserPrompt::Icon::Information);
    const QString updater = updaterPath();
    // The path is passed as one argument in native separators, wrapped in single quotes.
    const QString argument = QLatin1Char('\'') + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())
                             + QLatin1Char('\'');
    // A missing startProgram counts as a failed start.
    if (!startProgram || !startProgram(updater, {argument})) {
        // Ending the program now would leave the user with neither the old
        // program nor the new one; the verified download stays for a retry.
        userPrompt().message(nullptr, dialogTitle(),
                             QStringLiteral("Het updateprogramma %1 kan niet worden gestart.")
                                 .arg(QDir::toNativeSeparators(updater)),
                             UserPrompt::Icon::Error);
        return;
    }
    // The application is asked to end only after the updater has started.
    if (terminateApplication)
        terminateApplication();
}

} // namespace korvel
