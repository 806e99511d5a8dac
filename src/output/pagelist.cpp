/*
 * Stores rendered pages as a chain of records in a TKRStream and reads them back by number. Each
 * record holds the page number, the offset of the next record, the page bytes and then the
 * record's own start offset. When compression is on, the page bytes are prefixed by their plain
 * size. The 128-byte header holds two format marks, the page count, a creation stamp in fractional
 * days and the compression flag. addPage appends records and writes the header once, on the first
 * page; writeHeader rewrites it later with the final count. readHeader and firstDamagedRecord
 * check a loaded stream before readPage walks the chain from wherever the stream currently stands.
 */
#include "output/pagelist.h"

#include "output/compress.h"
#include "output/stream.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace korvel {

namespace {
// Day zero of the stored date format. It is a function-local static, so it is built on first use
// rather than during static initialisation.
const QDateTime &delphiEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}
} // namespace

TKRPageList::TKRPageList() = default;

TKRPageList::~TKRPageList()
{
    clear();
}

void TKRPageList::attach(TKRStream *stream, bool owned)
{
    QMutexLocker guard(&m_lock);
    clear();
    m_stream = stream;
    m_owned = owned;
}

void TKRPageList::clear()
{
    QMutexLocker guard(&m_lock);
    if (m_owned)
        delete m_stream;
    m_stream = nullptr;
    m_owned = false;
    m_count = 0;
}

int TKRPageList::pageCount() const
{
    QMutexLocker guard(&m_lock);
    return m_count;
}

bool TKRPageList::fail(const QString &message)
{
    m_error = message;
    return false;
}

double TKRPageList::toDelphiDate(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    // Whole days since the epoch plus the fraction of the local day. Noon on 1900-01-01 gives 2 +
    // 43200000/86400000 = 2.5.
    return double(delphiEpoch().date().daysTo(local.date())) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime TKRPageList::fromDelphiDate(double days)
{
    // The negated test also rejects NaN, because every comparison with NaN is false. Rejected
    // stamps give an invalid QDateTime.
    if (!(days > -700000 && days < 3000000))
        return {};
    // floor, not truncation, keeps the fraction positive. For example, -0.25 becomes day -1 plus
    // 0.75 of a day, which is 18:00 on 1899-12-29.
    const qint64 whole = qint64(std::floor(days));
    const qint64 msecs = qint64(std::nearbyint((days - double(whole)) * 86400000.0));
    return QDateTime(delphiEpoch().date().addDays(whole), QTime(0, 0)).addMSecs(msecs);
}

bool TKRPageList::writeHeader()
{
    QMutexLocker guard(&m_lock);
    if (!m_stream)
        return fail(QStringLiteral("Er is geen paginastroom."));
    m_created = QDateTime::currentDateTime();
    char h[HeaderSize];
    // Bytes that are never filled stay zero: 4..7, 12..15, 24, 126 and 127.
    std::memset(h, 0, sizeof h);
    qToLittleEndian<quint16>(FormatMark, h);
    qToLittleEndian<quint16>(SecondFormatMark, h + 2);
    qToLittleEndian<qint32>(m_count, h + 8);
    const double stamp = toDelphiDate(m_created);
    quint64 bits;
    // The double's bit pattern is copied into an integer and stored little-endian, so the stamp
    // has the same byte order on any host.
    std::memcpy(&bits, &stamp, 8);
    qToLittleEndian<quint64>(bits, h + 16);
    h[25] = m_compression ? 1 : 0;
    std::memset(h + 26, Filler, 100);
    // Holding the stream's lock keeps this seek-write-seek sequence from being interleaved with
    // another page read that moves the position.
    QMutexLocker streamGuard(&m_stream->lock());
    const qint64 back = m_stream->position();
    if (!m_stream->seek(0) || !m_stream->write(h, HeaderSize))
        return fail(m_stream->errorString());
    // Leaves the stream where it was, unless that was inside the header.
    m_stream->seek(qMax<qint64>(back, HeaderSize));
    return true;
}

bool TKRPageList::readHeader()
{
    QMutexLocker guard(&m_lock);
    // The count is reset first, so any failed read leaves the list with no pages.
    m_count = 0;
    if (!m_stream)
        return fail(QStringLiteral("Er is geen paginastroom."));
    char h[HeaderSize];
    if (!m_stream->seek(0) || !m_stream->readExact(h, HeaderSize))
        return fail(QStringLiteral("Het bestand is geen opgeslagen rapport: het is te kort."));
    if (qFromLittleEndian<quint16>(h) != FormatMark || qFromLittleEndian<quint16>(h + 2) != SecondFormatMark)
        return fail(QStringLiteral("Het bestand is geen opgeslagen rapport."));
    const qint32 count = qFromLittleEndian<qint32>(h + 8);
    // Each page record takes at least 12 bytes; a larger count is damage.
    if (count < 0 || qint64(count) * 12 > m_stream->size() - HeaderSize)
        return fail(QStringLiteral("Het opgeslagen rapport is beschadigd: ongeldig aantal pagina's."));
    double stamp;
    const quint64 bits = qFromLittleEndian<quint64>(h + 16);
    std::memcpy(&stamp, &bits, 8);
    m_created = fromDelphiDate(stamp);
    // Only the byte value 1 turns compression on; every other value reads as uncompressed.
    m_compression = h[25] == 1;
    m_count = count;
    return true;
}

bool TKRPageList::addPage(const PageMetafile &page)
{
    QMutexLocker guard(&m_lock);
    if (!m_stream)
        return fail(QStringLiteral("Er is geen paginastroom."));
    QMutexLocker streamGuard(&m_stream->lock());
    // The count is raised before the header write, so the first header already records one page.
    // Each failure path lowers it again. writeHeader takes m_lock again, which the recursive mutex
    // allows.
    ++m_count;
    if (m_count == 1 && !writeHeader()) {
        --m_count;
        return false;
    }
    const QByteArray content = page.toBytes();
    QByteArray coded;
    if (m_compression) {
        // A compressed body is the plain length as a 32-bit little-endian value, followed by what
        // TKRCompress produces into coded.
        coded.reserve(content.size() / 2 + 4);
        char count[4];
        qToLittleEndian<qint32>(qint32(content.size()), count);
        coded.append(count, 4);
        TKRCompress coder(&coded);
        for (char c : content)
            coder.put(quint8(c));
    }
    const QByteArray &body = m_compression ? coded : content;
    TKRStream &s = *m_stream;
    // A record is always placed at the end of the stream, whatever the current position is.
    const qint64 start = s.size();
    // A record is number, next offset, body and own offset. A 100-byte body at start 128 gives end
    // 128 + 4 + 4 + 100 + 4 = 240, which is also where the following record begins.
    const qint64 end = start + 4 + 4 + body.size() + 4;
    // Offsets are stored as signed 32-bit values, so a record ending past that range could not be
    // pointed to.
    if (end > std::numeric_limits<qint32>::max()) {
        --m_count;
        return fail(QStringLiteral("Het rapport is te groot voor het paginabestand (meer dan 2 GB)."));
    }
    // The next-record offset is known before writing, so the record goes out
    // in one pass instead of a placeholder patched afterwards.
    const bool ok = s.seek(start) && s.writeInt32(m_count) && s.writeInt32(qint32(end)) && s.write(body)
                    && s.writeInt32(qint32(start));
    if (!ok) {
        --m_count;
        return fail(s.errorString());
    }
    return true;
}

// Leaves the stream on the first byte of record n; the caller holds the locks. Page 1 always
// starts right after the header. Any other page starts from the current position, which the other
// methods keep on a record start, or from the last record when the position is at the end.
bool TKRPageList::findPage(int n, qint64 &recordStart)
{
    TKRStream &s = *m_stream;
    const qint64 size = s.size();
    // A position can only be a record when it lies past the header with room for the 12 fixed
    // bytes.
    auto valid = [size](qint64 at) { return at >= HeaderSize && at + 12 <= size; };
    qint64 pos = HeaderSize;
    if (n != 1) {
        pos = s.position();
        if (pos >= size) {
            qint32 last;
            // The last 4 bytes of the stream are the final record's own offset.
            if (!s.seek(size - 4) || !s.readInt32(last))
                return false;
            pos = last;
        }
    }
    // Each hop moves one record; a damaged chain must not loop forever.
    for (int hops = 0; hops <= m_count + 1; ++hops) {
        qint32 m;
        if (!valid(pos) || !s.seek(pos) || !s.readInt32(m))
            return false;
        if (m == n) {
            recordStart = pos;
            return s.seek(pos);
        }
        qint32 next;
        // Moving forward, the next-record field is read. Moving backward, the 4 bytes before this
        // record are the previous record's self offset, which is its start. Requiring next > pos
        // or next < pos makes each hop move in one direction.
        if (m < n) {
            if (!s.readInt32(next) || next <= pos)
                return false;
        } else {
            if (!s.seek(pos - 4) || !s.readInt32(next) || next >= pos)
                return false;
        }
        pos = next;
    }
    return false;
}

int TKRPageList::firstDamagedRecord()
{
    QMutexLocker guard(&m_lock);
    // With no stream there is nothing sound, so the first record counts as damaged.
    if (!m_stream)
        return 1;
    QMutexLocker streamGuard(&m_stream->lock());
    TKRStream &s = *m_stream;
    const qint64 size = s.size();
    qint64 pos = HeaderSize;
    for (int n = 1; n <= m_count; ++n) {
        qint32 number, next, self;
        // A record is sound when it has room for 12 bytes and carries number n. Its next offset
        // must lie between its fixed fields and the stream end, and the 4 bytes before that offset
        // must equal its start.
        if (pos + 12 > size || !s.seek(pos) || !s.readInt32(number) || !s.readInt32(next) || number != n
            || next < pos + 12 || next > size || !s.seek(next - 4) || !s.readInt32(self) || self != pos) {
            s.seek(HeaderSize);
            return n;
        }
        if (m_compression) {
            qint32 plainSize;
            // A compressed record also needs its 4-byte plain length, which makes 16 bytes the
            // minimum. That length must not be negative.
            if (next - pos < 16 || !s.seek(pos + 8) || !s.readInt32(plainSize) || plainSize < 0) {
                s.seek(HeaderSize);
                return n;
            }
        }
        pos = next;
    }
    // Page lookups start from where the stream stands: leave it on a record.
    s.seek(HeaderSize);
    return 0;
}

std::unique_ptr<PageMetafile> TKRPageList::readPage(int n)
{
    QMutexLocker guard(&m_lock);
    // Pages are numbered 1..m_count. A page counted by the producer but not yet added is outside
    // this range.
    if (!m_stream || n < 1 || n > m_count)
        return nullptr;
    QMutexLocker streamGuard(&m_stream->lock());
    TKRStream &s = *m_stream;
    // The next lookup starts from where the stream stands: after a damaged
    // record that is no record start, so go back to the first one.
    auto damaged = [this, n, &s]() -> std::unique_ptr<PageMetafile> {
        m_error = QStringLiteral("Pagina %1 is beschadigd.").arg(n);
        s.seek(HeaderSize);
        return nullptr;
    };
    qint64 start;
    if (!findPage(n, start))
        return damaged();
    qint32 number, next;
    if (!s.readInt32(number) || !s.readInt32(next) || next < start + 12 || next > s.size())
        return damaged();
    // The body lies between the 8 leading bytes and the 4-byte trailer. A record at 128 with next
    // 240 has 240 - 4 - 136 = 100 bytes.
    const qint64 contentSize = next - 4 - (start + 8);
    std::unique_ptr<PageMetafile> page;
    if (m_compression) {
        qint32 plainSize;
        // The stored plain length is handed to decode along with the coded bytes. A short read or
        // an empty decode result counts as damage.
        if (contentSize < 4 || !s.readInt32(plainSize))
            return damaged();
        const QByteArray coded = s.read(contentSize - 4);
        if (coded.size() != contentSize - 4)
            return damaged();
        const std::optional<QByteArray> plain = TKRCompress::decode(coded, plainSize);
        if (!plain)
            return damaged();
        page = PageMetafile::fromBytes(*plain);
    } else {
        const QByteArray content = s.read(contentSize);
        if (content.size() != contentSize)
            return damaged();
        page = PageMetafile::fromBytes(content);
    }
    // The record ends with its own offset: anything else means the record's
    // length, and so its content, is not what was written.
    qint32 self;
    if (!page || !s.readInt32(self) || self != start)
        return damaged();
    return page;
}

} // namespace korvel
