#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

#include "platform/userprompt.h"
#include "storage/runtimeloader.h"

namespace korvel {

class TComponentSaver;

// The writing side of a report reader; the designer engine inherits it.
// Writes the four parts of a report file and saves files so that a failed
// save never costs the report that was there.
class TKRReportWriter : public TRuntimeComponentLoader
{
    Q_OBJECT
    Q_PROPERTY(bool SaveBackupFiles READ SaveBackupFiles WRITE SetSaveBackupFiles)
    Q_PROPERTY(QString BackupFileExtension READ BackupFileExtension WRITE SetBackupFileExtension)
    Q_PROPERTY(QString ReportFileExtension READ ReportFileExtension WRITE SetReportFileExtension)
    Q_PROPERTY(QString DefaultOpenDir READ DefaultOpenDir WRITE SetDefaultOpenDir)
    Q_PROPERTY(QString DefaultSaveDir READ DefaultSaveDir WRITE SetDefaultSaveDir)

public:
    explicit TKRReportWriter(Component *owner = nullptr, QObject *parent = nullptr);

    bool SaveBackupFiles() const { return m_saveBackupFiles; }
    void SetSaveBackupFiles(bool on) { m_saveBackupFiles = on; }
    QString BackupFileExtension() const { return m_backupExtension; }
    void SetBackupFileExtension(const QString &extension) { m_backupExtension = extension; }
    QString ReportFileExtension() const { return m_reportExtension; }
    void SetReportFileExtension(const QString &extension) { m_reportExtension = extension; }
    QString DefaultOpenDir() const { return m_defaultOpenDir; }
    void SetDefaultOpenDir(const QString &dir) { m_defaultOpenDir = dir; }
    QString DefaultSaveDir() const { return m_defaultSaveDir; }
    void SetDefaultSaveDir(const QString &dir) { m_defaultSaveDir = dir; }

    TComponentSaver *Saver() const { return m_saver; }

    // Fills the header's user data before it is written.
    std::function<void(QByteArray &userData)> OnSaveUserData;
    // The file choosers, replaceable by the designer window: (initial folder,
    // suggested name) -> chosen path or empty on cancel. By default they ask
    // the program's prompt (userPrompt().chooseFile), which tests answer.
    std::function<QString(const QString &folder)> ChooseOpenFile;
    std::function<QString(const QString &folder, const QString &suggested)> ChooseSaveFile;

    // --- writing the parts; each throws on failure
    virtual void WriteHeader(QIODevice &device);
    virtual void WriteDataModule(QIODevice &device);
    // The report part and then the add-on part.
    virtual void WriteReport(QIODevice &device);

    // All four parts; false when writing failed. The device is left at 0.
    bool SaveReportStream(QIODevice &device);
    // The file's bytes, or an empty array when writing failed.
    QByteArray SaveReportBytes();
    // Empty name: asks for one. With SaveBackupFiles the existing file is
    // kept as name.BAK. The new file replaces the old one only once it is
    // completely written; true when written.
    bool SaveReport(const QString &fileName = QString());
    // Asks for a name, suggesting the current one, and saves.
    bool SaveReportAs();
    bool SaveReportBlob(TField *field);
    // Empty name: asks for a file. False when cancelled or when loading failed.
    virtual bool OpenReport(const QString &fileName = QString());

    // Why the last SaveReport failed (Dutch), empty after success.
    QString LastSaveError() const { return m_lastSaveError; }

protected:
    void ApplyWritingTextHook(QByteArray &text) const;
    // Components of the window that are not part of the report (the
    // designer's selection frame).
    virtual bool IsDesignDecoration(const QObject *component) const { return false; }

private:
    // The default file choosers ask the program's prompt, never a dialog of
    // their own, so tests and the designer answer them.
    QString chooseReportFile(UserPrompt::FileMode mode, const QString &folder, const QString &suggested) const;
    void HandWindowToReport();
    void HandReportBackToWindow();
    void AppendPart(QIODevice &device, const QObject *root);

    TComponentSaver *m_saver;
    bool m_saveBackupFiles = false;
    QString m_backupExtension = QStringLiteral(".BAK");
    QString m_reportExtension = QStringLiteral(".KR3");
    QString m_defaultOpenDir;
    QString m_defaultSaveDir;
    QString m_lastSaveError;
    // Set while a whole file is written (not an undo snapshot of the
    // report part, which is read back by this very loader).
    bool m_writingFile = false;
};

} // namespace korvel
