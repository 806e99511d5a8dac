#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFile;

namespace korvel {

// Writes one file so that a reader only ever finds the previous file or the
// complete new one, never a half-written target: the bytes go to a temporary
// file in the target's folder and commit() puts it in the target's place in
// one step (a rename). Until then the target is untouched; a SafeFile dropped
// without commit() removes its temporary file.
//
// The temporary file has no name while it is written (where the file system
// allows), so a killed process leaves nothing behind. Where a name is needed
// it is ".korvel-<process id>-<n>.tmp"; the next SafeFile opened in that
// folder removes such files of processes that no longer run.
//
// Every failure gives false and a Dutch errorString() naming the file and
// the reason.
class SafeFile
{
public:
    explicit SafeFile(const QString &target);
    ~SafeFile();
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    // The file name as given.
    QString target() const;

    // Refuses what cannot be replaced (a folder, an existing file the user
    // may not write, a name the file system cannot hold) before any byte is
    // written.
    bool open();
    bool isOpen() const;
    // After open(): nobody but the owner may read or write the new file (it
    // holds a password), from its first byte on.
    bool restrictToOwner();
    bool write(const QByteArray &bytes);
    bool write(const char *data, qint64 size);
    // Writes the rest to disk and closes the temporary file, leaving the
    // target untouched; for callers that prepare many files and commit them
    // together.
    bool finish();
    // finish(), then the temporary file takes the target's place.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

    // "Het bestand … kan niet worden geschreven: <reason>".
    QString errorString() const;
    // The reason alone, for callers that word their own sentence.
    QString errorReason() const;

    // open, write, commit in one call.
    static bool writeAll(const QString &target, const QByteArray &bytes, QString *errorString = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Several files that replace their targets together at the end: each is
// written out completely first, then all are renamed into place. A failure
// before commit() leaves every target as it was.
class SafeFileGroup
{
public:
    SafeFileGroup();
    ~SafeFileGroup();

    bool add(const QString &target, const QByteArray &bytes);
    bool commit();
    void discard();

    QStringList targets() const;
    QString errorString() const { return m_error; }

private:
    std::vector<std::unique_ptr<SafeFile>> m_files;
    QString m_error;
};

// A file for data too large to keep in memory, in the folder for temporary
// files, open for reading and writing. It has no name where the file system
// allows, so it is gone when closed and also when the process is killed.
// Null when no file can be made.
std::unique_ptr<QFile> openScratchFile();

} // namespace korvel
