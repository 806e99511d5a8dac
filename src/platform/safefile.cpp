/*
 * Replaces a file in one step: SafeFile::Private resolves the target, opens a temporary file in
 * the same folder, buffers writes, syncs and names the temporary file, and rename() puts it in the
 * target's place. open(), write(), finish() and commit() must be called in that order, and the
 * first failure is kept in Private::error as a Dutch reason. SafeFileGroup finishes every file
 * before renaming any of them. Named temporary files left behind by processes that have ended are
 * removed the first time each folder is opened in a process. openScratchFile() uses the same
 * unnamed-file approach for read-write scratch data.
 */
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

// Larger writes go straight through; smaller ones are gathered so that a
// writer emitting a record at a time does not make a system call per record.
constexpr qsizetype BufferSize = 256 * 1024;

// Turns an errno into the Dutch reason that errorString() shows; any code not listed here falls
// back to strerror() in the local encoding.
QString reasonOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("de schijf is vol");
    case EACCES:
    case EPERM: return QStringLiteral("geen toestemming om hier te schrijven");
    case EROFS: return QStringLiteral("de schijf is alleen-lezen");
    case ENAMETOOLONG: return QStringLiteral("de bestandsnaam is te lang");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("de map bestaat niet");
    case EISDIR: return QStringLiteral("er staat een map met die naam");
    case EFBIG: return QStringLiteral("het bestand wordt te groot");
    case EIO: return QStringLiteral("leesfout of schrijffout van de schijf");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("het bestand is in gebruik");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Must stay in step with the pattern in removeLeftovers(); for example, process 4711 and number 3
// give ".korvel-4711-3.tmp".
QString leftoverName(qint64 pid, quint64 n)
{
    return QStringLiteral(".korvel-%1-%2.tmp").arg(pid).arg(n);
}

// Shared by every thread, and atomic, so two SafeFiles in one process never pick the same number;
// the process id in the name keeps processes apart.
quint64 nextNumber()
{
    static std::atomic<quint64> counter{0};
    return counter++;
}

// Temporary files of a writer that was killed between naming its file and
// renaming it; only those of processes that no longer run, so a writer busy
// in the same folder keeps its own.
void removeLeftovers(const QString &folder)
{
    // Each folder is scanned only once per process. The mutex guards only the set, and the folder
    // is marked before the scan, so a second caller returns at once while the scan runs outside
    // the lock.
    static QMutex mutex;
    static QSet<QString> done;
    {
        QMutexLocker lock(&mutex);
        if (done.contains(folder))
            return;
        done.insert(folder);
    }
    static const QRegularExpression pattern(QStringLiteral("^\\.korvel-(\\d+)-\\d+\\.tmp$"));
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".korvel-*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = m.captured(1).toLongLong(&ok);
        // Skips names whose pid cannot fit a pid_t and names of this process, whose temporary
        // files may belong to a SafeFile that is still writing.
        if (!ok || pid <= 0 || pid > INT_MAX || pid == getpid())
            continue;
        // Signal 0 only checks that the process exists. Only ESRCH counts as gone; EPERM means the
        // process runs under another user, so its file is kept.
        if (::kill(pid_t(pid), 0) == -1 && errno == ESRCH)
            ::unlink(QFile::encodeName(dir.filePath(name)).constData());
    }
}

// Returns 0 or an errno. It loops over partial writes and retries EINTR, and it reports a
// zero-byte write as ENOSPC so the loop cannot spin forever.
int writeFully(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace

struct SafeFile::Private
{
    QString target;      // as given, for messages
    QByteArray path;     // where the new file goes (a link's destination)
    QByteArray folder;
    QByteArray tempPath; // empty while the temporary file has no name
    QByteArray buffer;
    int fd = -1;
    bool anonymous = false;
    bool committed = false;
    // -1 when the target does not exist yet; otherwise the target's permission bits, which open()
    // copies onto the new file.
    int existingMode = -1;
    QString error; // the reason

    bool fail(int errorNumber) { return failWith(reasonOf(errorNumber)); }
    bool failWith(const QString &reason)
    {
        error = reason;
        return false;
    }

    bool resolve();
    bool createTemporary();
    bool nameTemporary();
    bool flushBuffer();
    void closeHandle()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// A dangling link has no canonical path, so its stored destination is used; rename() then replaces
// the destination and the link stays in place.
bool SafeFile::Private::resolve()
{
    if (target.isEmpty())
        return failWith(QStringLiteral("geen bestandsnaam"));
    QFileInfo info(target);
    // A link stays a link: the file it points to is the one replaced.
    if (info.isSymLink())
        info = QFileInfo(info.exists() ? info.canonicalFilePath() : info.symLinkTarget());
    // A target such as "folder/" has an empty file name.
    if (info.fileName().isEmpty())
        return fail(EISDIR);
    // NAME_MAX counts bytes, so the name is measured in its encoded form.
    if (QFile::encodeName(info.fileName()).size() > NAME_MAX)
        return fail(ENAMETOOLONG);
    if (info.isDir())
        return fail(EISDIR);
    if (!QFileInfo(info.absolutePath()).isDir())
        return fail(ENOENT);
    path = QFile::encodeName(info.absoluteFilePath());
    folder = QFile::encodeName(info.absolutePath());
    struct stat st;
    existingMode = -1;
    // When stat() fails the target is treated as new, and existingMode stays -1.
    if (::stat(path.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return failWith(QStringLiteral("het is geen gewoon bestand"));
        // A rename would replace a write-protected file all the same; its
        // protection says the user wants it kept.
        if (::access(path.constData(), W_OK) != 0)
            return fail(errno);
        existingMode = int(st.st_mode & 07777);
    }
    return true;
}

bool SafeFile::Private::createTemporary()
{
    // O_TMPFILE creates a file with no name in the folder; its mode is 0666 minus the umask.
    fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        anonymous = true;
        return true;
    }
    // These errno values mean the folder's file system has no unnamed files; any other error ends
    // open().
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return fail(errno);
    // A file system without unnamed files: a named one the next run can
    // recognise as left over.
    anonymous = false;
    // O_EXCL never reuses an existing name. On EEXIST the counter has already moved on, so the
    // next attempt tries a new name, up to 100 tries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = folder + '/' + QFile::encodeName(leftoverName(getpid(), nextNumber()));
        fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempPath = name;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

// An unnamed file gets a name only now, at the end, so that the window in
// which a kill leaves it behind is as short as a rename.
bool SafeFile::Private::nameTemporary()
{
    if (!anonymous || !tempPath.isEmpty())
        return true;
    // The file is linked through /proc/self/fd. When that call gives ENOENT, linkat with
    // AT_EMPTY_PATH on the descriptor is tried instead.
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = folder + '/' + QFile::encodeName(leftoverName(getpid(), nextNumber()));
        int rc = ::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
        if (rc != 0 && errno == ENOENT)
            rc = ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH);
        if (rc == 0) {
            tempPath = name;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

// The buffer is emptied even when the write fails, so its bytes are not written a second time.
bool SafeFile::Private::flushBuffer()
{
    if (buffer.isEmpty())
        return true;
    const int rc = writeFully(fd, buffer.constData(), buffer.size());
    buffer.clear();
    return rc == 0 || fail(rc);
}

SafeFile::SafeFile(const QString &target) : d(std::make_unique<Private>())
{
    d->target = target;
}

SafeFile::~SafeFile()
{
    if (!d->committed)
        discard();
}

QString SafeFile::target() const { return d->target; }

bool SafeFile::open()
{
    // Discards any earlier temporary file first, so open() may be called again on the same
    // SafeFile.
    discard();
    d->error.clear();
    d->committed = false;
    if (!d->resolve())
        return false;
    removeLeftovers(QFile::decodeName(d->folder));
    if (!d->createTemporary())
        return false;
    if (d->existingMode >= 0)
        ::fchmod(d->fd, mode_t(d->existingMode));
    return true;
}

bool SafeFile::isOpen() const { return d->fd >= 0; }

bool SafeFile::restrictToOwner()
{
    // Fails when no file is open. The bits apply to the temporary file, which rename() later moves
    // into the target's place.
    return d->fd >= 0 && ::fchmod(d->fd, S_IRUSR | S_IWUSR) == 0;
}

bool SafeFile::write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }

bool SafeFile::write(const char *data, qint64 size)
{
    // Keeps an earlier reason instead of overwriting it with "not open".
    if (d->fd < 0)
        return d->error.isEmpty() ? d->failWith(QStringLiteral("het bestand is niet geopend")) : false;
    // Example: 200 KiB already buffered plus a 100 KiB write exceeds 256 KiB, so the buffer is
    // flushed and the 100 KiB is written directly.
    if (d->buffer.size() + size <= BufferSize) {
        d->buffer.append(data, size);
        return true;
    }
    if (!d->flushBuffer())
        return false;
    const int rc = writeFully(d->fd, data, size);
    return rc == 0 || d->fail(rc);
}

bool SafeFile::finish()
{
    if (d->fd < 0)
        return !d->tempPath.isEmpty() || (d->error.isEmpty() ? d->failWith(QStringLiteral("het bestand is niet geopend")) : false);
    if (!d->flushBuffer())
        return false;
    // The data is on disk before the name points at it, so a crash of the
    // machine cannot leave the new name on an empty file.
    if (::fdatasync(d->fd) != 0 && errno != EINVAL)
        return d->fail(errno);
    if (!d->nameTemporary())
        return false;
    // The handle is closed only after naming; closing an unnamed file would lose its data.
    d->closeHandle();
    return true;
}

bool SafeFile::commit()
{
    if (d->committed)
        return true;
    if (!finish())
        return false;
    // On failure the temporary file is removed, but the rename's errno is saved first so discard()
    // cannot change it.
    if (::rename(d->tempPath.constData(), d->path.constData()) != 0) {
        const int error = errno;
        discard();
        return d->fail(error);
    }
    // Cleared so that a later discard() does not unlink the name now held by the target.
    d->tempPath.clear();
    d->committed = true;
    return true;
}

void SafeFile::discard()
{
    d->closeHandle();
    if (!d->tempPath.isEmpty())
        ::unlink(d->tempPath.constData());
    d->tempPath.clear();
    d->buffer.clear();
    d->anonymous = false;
}

QString SafeFile::errorString() const
{
    if (d->error.isEmpty())
        return QString();
    return QStringLiteral("Het bestand \"%1\" kan niet worden geschreven: %2")
        .arg(QDir::toNativeSeparators(d->target), d->error);
}

QString SafeFile::errorReason() const { return d->error; }

bool SafeFile::writeAll(const QString &target, const QByteArray &bytes, QString *errorString)
{
    SafeFile file(target);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && errorString)
        *errorString = file.errorString();
    return ok;
}

// --- SafeFileGroup ------------------------------------------------------------------------

SafeFileGroup::SafeFileGroup() = default;
SafeFileGroup::~SafeFileGroup() = default;

bool SafeFileGroup::add(const QString &target, const QByteArray &bytes)
{
    auto file = std::make_unique<SafeFile>(target);
    // finish() rather than commit(): every file is complete on disk before any target is touched.
    if (!file->open() || !file->write(bytes) || !file->finish()) {
        m_error = file->errorString();
        discard();
        return false;
    }
    m_files.push_back(std::move(file));
    return true;
}

bool SafeFileGroup::commit()
{
    // Renames run in order. If one fails, discard() removes the files not yet renamed, while
    // targets already renamed stay replaced.
    for (const auto &file : m_files) {
        if (!file->commit()) {
            m_error = file->errorString();
            discard();
            return false;
        }
    }
    m_files.clear();
    return true;
}

void SafeFileGroup::discard()
{
    // Destroying each SafeFile unlinks its temporary file unless it was committed.
    m_files.clear();
}

QStringList SafeFileGroup::targets() const
{
    QStringList names;
    for (const auto &file : m_files)
        names << file->target();
    return names;
}

// --- scratch files ------------------------------------------------------------------------

std::unique_ptr<QFile> openScratchFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    // An unnamed file in the temporary folder, readable and writable by the owner only.
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        auto file = std::make_unique<QFile>();
        // The QFile takes over the descriptor; if it cannot open, the descriptor is closed here
        // and a named file is tried instead.
        if (file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
            return file;
        ::close(fd);
    }
    auto named = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/korvel-XXXXXX"));
    if (named->open())
        return named;
    return nullptr;
}

} // namespace korvel
