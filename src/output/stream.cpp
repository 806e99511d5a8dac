/*
 * Holds a byte stream in a QByteArray with its own position until a write would pass the memory
 * limit, then moveToFile copies the bytes into a QTemporaryFile and every later operation goes
 * through that file. openFile instead wraps an existing file that is only read. fileOf picks the
 * device for each call, and a null device means the bytes are still in memory. Each public method
 * takes the recursive mutex, so nested calls such as atEnd calling position and size, or
 * read(qint64) calling read(char*), lock again without blocking.
 */
#include "output/stream.h"

#include <QDir>
#include <QtEndian>
#include <cstring>

namespace korvel {

// The limit counts bytes held in memory: a write that would make memory hold more than this moves
// storage to a temporary file first.
TKRStream::TKRStream(qint64 memoryLimit) : m_limit(memoryLimit) {}

// QTemporaryFile removes its file; a loaded file is only closed.
TKRStream::~TKRStream() = default;

// A loaded stream never uses memory or a temporary file, and because m_readOnly is set, write()
// fails with its message while size and position come from the file.
std::unique_ptr<TKRStream> TKRStream::openFile(const QString &fileName, QString *error)
{
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Kan het bestand \"%1\" niet openen: %2").arg(fileName, file->errorString());
        return nullptr;
    }
    auto stream = std::make_unique<TKRStream>();
    stream->m_loaded = std::move(file);
    stream->m_readOnly = true;
    return stream;
}

// The temporary file wins over the loaded file, but both never exist together: openFile sets only
// m_loaded, and only a writable stream reaches moveToFile.
static QIODevice *fileOf(const std::unique_ptr<QTemporaryFile> &temp, const std::unique_ptr<QFile> &loaded)
{
    if (temp)
        return temp.get();
    return loaded.get();
}

qint64 TKRStream::size() const
{
    QMutexLocker guard(&m_lock);
    if (QIODevice *f = fileOf(m_temp, m_loaded))
        return f->size();
    return m_memory.size();
}

qint64 TKRStream::position() const
{
    QMutexLocker guard(&m_lock);
    if (QIODevice *f = fileOf(m_temp, m_loaded))
        return f->pos();
    return m_pos;
}

bool TKRStream::atEnd() const
{
    QMutexLocker guard(&m_lock);
    // Holding the lock across both calls keeps another thread from changing size or position
    // between them.
    return position() >= size();
}

bool TKRStream::seek(qint64 position)
{
    QMutexLocker guard(&m_lock);
    if (position < 0)
        return false;
    if (QIODevice *f = fileOf(m_temp, m_loaded))
        return f->seek(position);
    // In memory a position past the end is accepted; the next write fills the gap with zero bytes.
    m_pos = position;
    return true;
}

qint64 TKRStream::read(char *data, qint64 maxSize)
{
    QMutexLocker guard(&m_lock);
    if (maxSize <= 0)
        return 0;
    if (QIODevice *f = fileOf(m_temp, m_loaded))
        return qMax<qint64>(0, f->read(data, maxSize));
    // Example: 10 bytes held, position 8, maxSize 5 gives 2; a position at or past the end gives
    // 0.
    const qint64 n = qBound<qint64>(0, m_memory.size() - m_pos, maxSize);
    if (n > 0)
        std::memcpy(data, m_memory.constData() + m_pos, size_t(n));
    m_pos += n;
    return n;
}

bool TKRStream::readExact(char *data, qint64 size)
{
    // Succeeds only when every requested byte arrives; after a short read the position has still
    // moved past the bytes that were read.
    return read(data, size) == size;
}

QByteArray TKRStream::read(qint64 maxSize)
{
    QMutexLocker guard(&m_lock);
    // Sizes the buffer to what remains, so a large maxSize allocates no more than the stream
    // holds.
    const qint64 n = qBound<qint64>(0, this->size() - position(), maxSize);
    QByteArray bytes(n, Qt::Uninitialized);
    bytes.resize(read(bytes.data(), n));
    return bytes;
}

bool TKRStream::readInt32(qint32 &value)
{
    char b[4];
    if (!readExact(b, 4))
        return false;
    value = qFromLittleEndian<qint32>(b);
    return true;
}

bool TKRStream::write(const char *data, qint64 size)
{
    QMutexLocker guard(&m_lock);
    if (m_readOnly) {
        m_error = QStringLiteral("Het paginabestand kan alleen gelezen worden.");
        return false;
    }
    if (size <= 0)
        return true;
    // Checked before writing, so the moved bytes and the new ones both land in the file. Example
    // with the default limit 250000: 249998 bytes held, position at the end, a 4-byte write
    // reaches 250002 and moves first.
    if (!m_temp && qMax<qint64>(m_memory.size(), m_pos + size) > m_limit && !moveToFile())
        return false;
    if (m_temp) {
        if (m_temp->write(data, size) != size) {
            m_error = QStringLiteral("Kan niet schrijven naar het tijdelijke bestand \"%1\": %2")
                          .arg(m_temp->fileName(), m_temp->errorString());
            return false;
        }
        return true;
    }
    // Example: 10 bytes held, position 8, 5 bytes written: 2 overwrite bytes 8 and 9, 3 are
    // appended, and size and position become 13.
    if (m_pos > m_memory.size())
        m_memory.append(QByteArray(m_pos - m_memory.size(), '\0'));
    const qint64 overlap = qMin<qint64>(m_memory.size() - m_pos, size);
    std::memcpy(m_memory.data() + m_pos, data, size_t(overlap));
    m_memory.append(data + overlap, size - overlap);
    m_pos += size;
    return true;
}

bool TKRStream::writeInt32(qint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    return write(b, 4);
}

bool TKRStream::moveToFile()
{
    auto temp = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/KRPXXXXXX.tmp"));
    if (!temp->open()) {
        m_error = QStringLiteral("Kan geen tijdelijk bestand aanmaken in \"%1\": %2")
                      .arg(QDir::toNativeSeparators(QDir::tempPath()), temp->errorString());
        return false;
    }
    // Seeking to the memory position lets writing and reading continue where they were; on failure
    // the memory copy stays in use and temp is discarded.
    if (temp->write(m_memory) != m_memory.size() || !temp->seek(m_pos)) {
        m_error = QStringLiteral("Kan niet schrijven naar het tijdelijke bestand \"%1\": %2")
                      .arg(temp->fileName(), temp->errorString());
        return false;
    }
    m_temp = std::move(temp);
    // Frees the memory copy; from here on m_pos is not used because every operation goes through
    // the file.
    m_memory = QByteArray();
    return true;
}

bool TKRStream::isInFile() const
{
    QMutexLocker guard(&m_lock);
    return m_temp || m_loaded;
}

QString TKRStream::fileName() const
{
    QMutexLocker guard(&m_lock);
    if (m_temp)
        return m_temp->fileName();
    if (m_loaded)
        return m_loaded->fileName();
    return {};
}

QString TKRStream::errorString() const
{
    QMutexLocker guard(&m_lock);
    return m_error;
}

} // namespace korvel
