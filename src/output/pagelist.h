#pragma once

#include "platform/pagemetafile.h"

#include <QDateTime>
#include <QRecursiveMutex>
#include <QString>
#include <memory>

namespace korvel {

class TKRStream;

// The stored pages of a run in the page stream format, which is also the
// format of saved reports (.KRP): a 128-byte header and one record per page
// with the offsets of the next record and of itself, so a viewer can step
// forwards and backwards one record at a time.
class TKRPageList
{
public:
    static constexpr int HeaderSize = 128;
    static constexpr quint16 FormatMark = 3;
    static constexpr quint16 SecondFormatMark = 50;
    static constexpr char Filler = 0x48;

    TKRPageList();
    ~TKRPageList();
    TKRPageList(const TKRPageList &) = delete;
    TKRPageList &operator=(const TKRPageList &) = delete;

    // The list uses stream from now on; owned decides who frees it.
    void attach(TKRStream *stream, bool owned);
    // Frees an owned stream (and with it a temporary file) and forgets it.
    void clear();
    TKRStream *stream() const { return m_stream; }

    int pageCount() const;
    bool compression() const { return m_compression; }
    void setCompression(bool on) { m_compression = on; }

    // Appends page as the next page; false (see errorString) when the stream
    // cannot be written.
    bool addPage(const PageMetafile &page);
    // nullptr when n is outside 1..pageCount or the record cannot be read;
    // a damaged record also sets errorString() to "Pagina N is beschadigd.".
    std::unique_ptr<PageMetafile> readPage(int n);
    // Walks every page record of a loaded stream: each must carry its own
    // number, point to the next and end with its own offset. The number of
    // the first damaged record, or 0 when all are sound.
    int firstDamagedRecord();
    // Writes the full header with the current page count and a new time.
    bool writeHeader();
    // Reads the header of an attached stream opened on a file.
    bool readHeader();

    QDateTime creationTime() const { return m_created; }
    QString errorString() const { return m_error; }

    static double toDelphiDate(const QDateTime &time);
    static QDateTime fromDelphiDate(double days);

private:
    bool findPage(int n, qint64 &recordStart);
    bool fail(const QString &message);

    mutable QRecursiveMutex m_lock;
    TKRStream *m_stream = nullptr;
    bool m_owned = false;
    int m_count = 0;
    bool m_compression = false;
    QDateTime m_created;
    QString m_error;
};

} // namespace korvel
