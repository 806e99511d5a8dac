#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QFile;

namespace korvel {

class TJFCAppUpdateNotifyBox;
class UpdateHttpClient;
class TJFCAppUpdateDownloadBox;

// What the update description on the server announces (the section named
// after the program). Absent keys are empty.
struct UpdateDescription
{
    QString DownloadFileURL;
    QString ReadmeFileURL;
    QString UpdatePageURL;
    QString Version;
    QString SQLVersion;
    QString CRC32Hash;
    QString MD5Hash;
    QString SHA1Hash;

    static UpdateDescription fromIni(const QByteArray &bytes, const QString &section);
};

// Keeps the program up to date: asks the update server whether a newer
// version exists, refuses it when the database is too old, shows the read-me,
// downloads and verifies the setup and hands it to the updater beside the
// executable, after which the program ends.
class TJFCAppUpdate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString UpdateFileURL READ UpdateFileURL WRITE setUpdateFileURL)
    Q_PROPERTY(QString UpdatePageURL READ UpdatePageURL WRITE setUpdatePageURL)
    Q_PROPERTY(QString Version READ Version WRITE setVersion)
    Q_PROPERTY(QString SQLVersion READ SQLVersion WRITE setSQLVersion)
    Q_PROPERTY(QString ProxyAddress READ ProxyAddress WRITE setProxyAddress)
    Q_PROPERTY(QString ProxyPort READ ProxyPort WRITE setProxyPort)
    Q_PROPERTY(TFileSizeUnit FileSizeUnit READ FileSizeUnit WRITE setFileSizeUnit)
    Q_PROPERTY(THashType HashType READ HashType WRITE setHashType)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(QFont FontReadme READ FontReadme WRITE setFontReadme)

public:
    enum TFileSizeUnit { Auto, Bytes, KiloBytes, MegaBytes, GigaBytes };
    Q_ENUM(TFileSizeUnit)
    // None verifies with the strongest digest the description gives; a
    // download is never handed over unverified.
    enum THashType { None, CRC32, MD5, SHA1 };
    Q_ENUM(THashType)

    // Where the main window looks for updates unless its settings say otherwise.
    static QString defaultUpdateFileURL();
    static QString defaultUpdatePageURL();

    explicit TJFCAppUpdate(QObject *owner = nullptr);
    ~TJFCAppUpdate() override;

    // The settings the main window gives its update component.
    void applyMainWindowDefaults();

    // True when a newer version was found (installed or not); false when none
    // was found or a request failed. Silent shows nothing unless an update exists.
    bool CheckForUpdate(bool Silent);

    QString UpdateFileURL() const { return m_updateFileURL; }
    void setUpdateFileURL(const QString &v) { m_updateFileURL = v; }
    QString UpdatePageURL() const { return m_updatePageURL; }
    void setUpdatePageURL(const QString &v) { m_updatePageURL = v; }
    QString Version() const { return m_version; }
    void setVersion(const QString &v) { m_version = v; }
    QString SQLVersion() const { return m_sqlVersion; }
    void setSQLVersion(const QString &v) { m_sqlVersion = v; }
    QString ProxyAddress() const { return m_proxyAddress; }
    void setProxyAddress(const QString &v) { m_proxyAddress = v; }
    QString ProxyPort() const { return m_proxyPort; }
    void setProxyPort(const QString &v) { m_proxyPort = v; }
    TFileSizeUnit FileSizeUnit() const { return m_fileSizeUnit; }
    void setFileSizeUnit(TFileSizeUnit v) { m_fileSizeUnit = v; }
    THashType HashType() const { return m_hashType; }
    void setHashType(THashType v) { m_hashType = v; }
    QFont Font() const { return m_font; }
    void setFont(const QFont &v) { m_font = v; }
    QFont FontReadme() const { return m_fontReadme; }
    void setFontReadme(const QFont &v) { m_fontReadme = v; }

    // The running executable: its name names the description's section, its
    // folder holds TempDownloads and the updater. Defaults to this process.
    QString executablePath() const { return m_executablePath; }
    void setExecutablePath(const QString &path);
    QString sectionName() const { return m_sectionName; }
    void setSectionName(const QString &name) { m_sectionName = name; }
    QString executableFolder() const; // with trailing separator
    QString updaterPath() const;

    // What the last check read from the server.
    const UpdateDescription &description() const { return m_description; }

    // Read at the start of every check when set: the database version of the
    // program's connection (empty when it is closed or cannot be read); it
    // replaces SQLVersion.
    std::function<QString()> databaseVersion;

    // Seams the program fills with the real thing and tests replace.
    // Runs the notification window modally; default exec().
    std::function<void(TJFCAppUpdateNotifyBox &)> runNotifyBox;
    // Called when the download window exists, before the transfer starts.
    std::function<void(TJFCAppUpdateDownloadBox &)> downloadBoxCreated;
    // Opens a web page; default the desktop's browser.
    std::function<void(const QUrl &)> openUrl;
    // Starts the updater; false when it could not be started.
    std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
    // Ends the program after a successful hand-over; default closes every
    // window (so settings are written) and leaves the event loop.
    std::function<void()> terminateApplication;

    // The download button's handler: download, verify, hand over.
    void downloadAndInstall(TJFCAppUpdateNotifyBox &notifyBox);

private:
    bool fetchInto(UpdateHttpClient &http, const QString &url, TJFCAppUpdateNotifyBox &box,
                   QByteArray *contents);
    void tellNoNewVersion(bool failed, const QString &failure);
    QString prepareDownloadTarget(TJFCAppUpdateDownloadBox &box);
    QString transferInto(TJFCAppUpdateDownloadBox &box, const QUrl &url, QFile &file);
    static void showError(TJFCAppUpdateDownloadBox &box, const QString &text);
    bool verifyDownload(const QString &path, TJFCAppUpdateDownloadBox &box);
    void handOver(const QString &path);

    QString m_updateFileURL;
    QString m_updatePageURL;
    QString m_version;
    QString m_sqlVersion;
    QString m_proxyAddress;
    QString m_proxyPort = QStringLiteral("80");
    TFileSizeUnit m_fileSizeUnit = Auto;
    THashType m_hashType = None;
    QFont m_font;
    QFont m_fontReadme;
    QString m_executablePath;
    QString m_sectionName;
    UpdateDescription m_description;
    bool m_checking = false;
};

// A byte count as the download window shows it, with the system's thousands
// separator: "1.024 B", "1 KB", "2 GB".
QString FormatSize(qint64 bytes, TJFCAppUpdate::TFileSizeUnit unit);

// The section name of the update description for a program started as
// executablePath with arguments (those of the DLL host name the real program).
QString updateSectionName(const QString &executablePath, const QStringList &arguments);

} // namespace korvel
