#pragma once

#include <QByteArray>
#include <QFile>
#include <QRecursiveMutex>
#include <QString>
#include <QTemporaryFile>
#include <memory>

namespace korvel {

// The page stream's storage: memory first, and a temporary file named KRP...
// in the system's temporary folder once a write takes it past the memory
// limit, so a long report does not exhaust memory. A stream opened on an
// existing file only reads it. Every operation holds the stream's lock, so a
// viewer reading a page never interleaves its seeks with the generator's.
class TKRStream
{
public:
    static constexpr qint64 DefaultMemoryLimit = 250000;

    explicit TKRStream(qint64 memoryLimit = DefaultMemoryLimit);
    ~TKRStream();
    TKRStream(const TKRStream &) = delete;
    TKRStream &operator=(const TKRStream &) = delete;

    // nullptr with a Dutch message in *error when the file cannot be read.
    static std::unique_ptr<TKRStream> openFile(const QString &fileName, QString *error = nullptr);

    qint64 size() const;
    qint64 position() const;
    bool atEnd() const;
    bool seek(qint64 position);

    // Bytes read; fewer at the end of the stream.
    qint64 read(char *data, qint64 maxSize);
    bool readExact(char *data, qint64 size);
    QByteArray read(qint64 maxSize);
    bool readInt32(qint32 &value);
    // Fails on a read-only stream and when the temporary file cannot be
    // created or written; errorString() says why.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    bool writeInt32(qint32 value);

    qint64 memoryLimit() const { return m_limit; }
    bool isInFile() const;
    bool isReadOnly() const { return m_readOnly; }
    // The temporary or loaded file; empty while in memory.
    QString fileName() const;
    QString errorString() const;

    // Held by callers that need several operations in a row.
    QRecursiveMutex &lock() const { return m_lock; }

private:
    bool moveToFile();

    mutable QRecursiveMutex m_lock;
    qint64 m_limit;
    QByteArray m_memory;
    qint64 m_pos = 0;
    std::unique_ptr<QTemporaryFile> m_temp;
    std::unique_ptr<QFile> m_loaded;
    bool m_readOnly = false;
    QString m_error;
};

} // namespace korvel
