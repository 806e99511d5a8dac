/*
 * Stores dataset rows column by column in segments. append feeds values left to right, and each
 * segment holds one Part per column plus its own TextArena. A column's Kind decides which Part
 * vector holds its values. A column starts Empty and convertColumn widens it as values arrive:
 * Empty can become any kind, Integer becomes Float, and any other mismatch becomes Variant. Row
 * numbers are absolute: m_firstRow and m_segmentRows map a row to a segment and an index within
 * it, so releaseBefore can drop leading segments without renumbering.
 */
#include "platform/data/rowstore.h"

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {

// Texts of one segment live in byte blocks: Latin-1 texts one byte per
// character, others as UTF-16. A reference packs the block (15 bits), a
// wide flag (1 bit), the start (24 bits) and the length in characters
// (24 bits). Blocks grow from small to kMaxBlockBytes, so a dataset of a
// few rows stays small.
class TextArena
{
public:
    // The first block is 4 KiB and each later one doubles, up to 256 KiB; a single text larger
    // than the current step gets a block of exactly its own size.
    static constexpr size_t kFirstBlockBytes = size_t(1) << 12;
    static constexpr size_t kMaxBlockBytes = size_t(1) << 18;
    // Lengths use 24 bits, so a text may hold at most 16777215 characters.
    static constexpr quint64 kMaxLength = (quint64(1) << 24) - 1;

    bool fits(qsizetype length) const
    {
        // The block limit keeps the block index within its 15 bits; appendToColumn stores a text
        // that fails either test as a variant.
        return quint64(length) <= kMaxLength && m_blocks.size() < 32767;
    }

    quint64 add(const QString &s)
    {
        const size_t n = size_t(s.size());
        const char16_t *src = reinterpret_cast<const char16_t *>(s.utf16());
        // A text is stored narrow only if every UTF-16 unit is below 0x100; a single wider unit
        // makes the whole text two bytes per unit.
        bool latin1 = true;
        for (size_t i = 0; i < n; ++i)
            latin1 &= src[i] < 0x100;
        const size_t bytes = latin1 ? n : n * 2;
        // A new block starts when the text does not fit in the rest of the current one, and the
        // old block's leftover space stays unused. For example, after a 4096-byte block the next
        // one is 8192 bytes, unless the text is bigger.
        if (m_blocks.empty() || m_used + bytes > m_capacity) {
            const size_t grown = std::min(kMaxBlockBytes, std::max(kFirstBlockBytes, m_capacity * 2));
            m_capacity = std::max(grown, bytes);
            m_blocks.emplace_back(new char[m_capacity]);
            m_total += m_capacity;
            m_used = 0;
        }
        char *dst = m_blocks.back().get() + m_used;
        if (latin1) {
            for (size_t i = 0; i < n; ++i)
                dst[i] = char(src[i]);
        } else if (n) {
            std::memcpy(dst, src, bytes);
        }
        // The block index sits in bits 49 and up, the wide flag in bit 48, the start in bits 24–47
        // and the length in bits 0–23. For example, a narrow 5-character text at byte 10 of block
        // 0 is (10 << 24) | 5.
        const quint64 ref = (quint64(m_blocks.size() - 1) << 49) | (quint64(latin1 ? 0 : 1) << 48)
                            | (quint64(m_used) << 24) | quint64(n);
        m_used += bytes;
        return ref;
    }

    QString get(quint64 ref) const
    {
        const size_t block = size_t(ref >> 49);
        const bool wide = (ref >> 48) & 1;
        const size_t start = size_t((ref >> 24) & 0xFFFFFF);
        const qsizetype length = qsizetype(ref & 0xFFFFFF);
        const char *p = m_blocks[block].get() + start;
        if (!wide)
            return QString::fromLatin1(p, length);
        // A wide text is copied back unit for unit into an uninitialized string of the stored
        // length.
        QString s(length, Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(length) * 2);
        return s;
    }

    // Counts whole block capacities, whether used or not.
    size_t bytes() const { return m_total; }

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;
    size_t m_capacity = 0;
    size_t m_total = 0;
};

// One column's values within one segment; which vector holds them depends
// on the column's kind.
struct Part
{
    // Counts the values appended to this part, nulls included. Each index below count has a null
    // flag and a slot in the vector of the column's kind, except while the column is still Empty.
    size_t count = 0;
    std::vector<quint64> nulls;   // 64 flags per word
    std::vector<qint64> integers;
    std::vector<double> floats;
    std::vector<quint64> texts;
    std::vector<QVariant> variants;

    // Reads bit i % 64 of word i / 64; i must be below count.
    bool null(size_t i) const { return (nulls[i / 64] >> (i % 64)) & 1; }

    template <class T>
    static size_t heap(const std::vector<T> &v) { return v.capacity() * sizeof(T); }
    size_t bytes() const
    {
        return heap(nulls) + heap(integers) + heap(floats) + heap(texts) + heap(variants);
    }
};

} // namespace

struct TRowStore::Segment
{
    // A row that is only half appended already has values in the parts but is not counted here
    // until its last column is in.
    int rows = 0;   // complete rows
    std::vector<Part> parts;
    TextArena arena;
};

TRowStore::TRowStore() = default;
TRowStore::TRowStore(TRowStore &&) noexcept = default;
TRowStore &TRowStore::operator=(TRowStore &&) noexcept = default;
TRowStore::~TRowStore() = default;

// ULongLong is not listed, so such values are stored as variants along with every other type not
// named here.
TRowStore::Kind TRowStore::kindOf(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::UInt:
        return Kind::Integer;
    case QMetaType::Double:
        return Kind::Float;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Variant;
    }
}

void TRowStore::clear()
{
    m_kinds.clear();
    // restart keeps m_kinds, so clear empties them first to forget what the columns learnt.
    restart();
}

void TRowStore::setColumnCount(int columns, int segmentRows)
{
    clear();
    m_kinds.assign(size_t(std::max(0, columns)), Kind::Empty);
    // A value below 1 becomes one row per segment, so the segment arithmetic never divides by
    // zero.
    m_segmentRows = std::max(1, segmentRows);
}

void TRowStore::restart()
{
    m_segments.clear();
    m_firstRow = 0;
    m_rows = 0;
    m_next = 0;
}

void TRowStore::releaseBefore(int row)
{
    // The last segment stays while a row is half appended to it.
    while (!m_segments.empty() && m_firstRow + m_segmentRows <= row
           && (m_segments.size() > 1 || m_next == 0)) {
        m_segments.pop_front();
        m_firstRow += m_segmentRows;
    }
}

const TRowStore::Segment &TRowStore::segmentOf(int row) const
{
    // The row must be held; the index counts from the first held segment.
    return *m_segments[size_t((row - m_firstRow) / m_segmentRows)];
}

namespace {

// kind is the Kind as an int in the enum's order: 1 Integer, 2 Float, 3 Text, 4 Variant; Empty
// gives null.
QVariant partValue(const Part &p, int kind, size_t i, const TextArena &arena)
{
    if (p.null(i))
        return {};
    switch (kind) {
    case 1: return QVariant(p.integers[i]);
    case 2: return QVariant(p.floats[i]);
    case 3: return QVariant(arena.get(p.texts[i]));
    case 4: return p.variants[i];
    default: return {};
    }
}

} // namespace

QVariant TRowStore::value(int row, int column) const
{
    const Segment &s = segmentOf(row);
    // For example, row 20000 with firstRow 16384 and 8192-row segments is index 3616 of the first
    // held segment.
    return partValue(s.parts[size_t(column)], int(m_kinds[size_t(column)]), size_t((row - m_firstRow) % m_segmentRows),
                     s.arena);
}

bool TRowStore::isNull(int row, int column) const
{
    return segmentOf(row).parts[size_t(column)].null(size_t((row - m_firstRow) % m_segmentRows));
}

// Gives every held value of a column the new kind: earlier all-null values
// get slots, integers become floats once a float shows (SQLite keeps 19.0
// in a NUMERIC column as the integer 19), and a column that mixes kinds
// keeps variants from then on (rare: SQLite columns may mix kinds).
void TRowStore::convertColumn(int column, Kind to)
{
    const Kind from = m_kinds[size_t(column)];
    for (auto &segment : m_segments) {
        Part &p = segment->parts[size_t(column)];
        const size_t n = p.count;
        // An Empty column held only nulls, so every counted value gets a zero or null slot; the
        // null flags already mark them.
        if (from == Kind::Empty) {
            switch (to) {
            case Kind::Integer: p.integers.assign(n, 0); break;
            case Kind::Float: p.floats.assign(n, 0); break;
            case Kind::Text: p.texts.assign(n, 0); break;
            case Kind::Variant: p.variants.assign(n, QVariant()); break;
            case Kind::Empty: break;
            }
        } else if (from == Kind::Integer && to == Kind::Float) {
            // Integers become doubles in a new vector, and the integer vector is freed.
            p.floats.assign(p.integers.begin(), p.integers.end());
            p.integers = {};
        } else if (to == Kind::Variant) {
            // Any other change to Variant rebuilds each value through partValue, so nulls stay
            // null variants and texts are read back from the arena.
            std::vector<QVariant> all;
            all.reserve(n);
            for (size_t i = 0; i < n; ++i)
                all.push_back(partValue(p, int(from), i, segment->arena));
            p.variants = std::move(all);
            p.integers = {};
            p.floats = {};
            p.texts = {};
        }
    }
    // The kind applies to the column across all segments, which is why every held segment is
    // converted.
    m_kinds[size_t(column)] = to;
}

void TRowStore::append(const QVariant &value)
{
    if (m_kinds.empty())
        return;
    // A new segment starts only at a row's first value and only when the last segment is full, so
    // a row never spans two segments.
    if (m_next == 0 && (m_segments.empty() || m_segments.back()->rows == m_segmentRows)) {
        auto segment = std::make_unique<Segment>();
        segment->parts.resize(m_kinds.size());
        m_segments.push_back(std::move(segment));
    }
    appendToColumn(m_next, value);
    if (++m_next == int(m_kinds.size())) {
        m_next = 0;
        ++m_segments.back()->rows;
        ++m_rows;
    }
}

void TRowStore::appendToColumn(int column, const QVariant &v)
{
    Segment &segment = *m_segments.back();
    Part &p = segment.parts[size_t(column)];
    const size_t i = p.count;
    const bool isNull = v.isNull();
    // A new flag word is started every 64 values.
    if (i % 64 == 0)
        p.nulls.push_back(0);
    if (isNull)
        p.nulls[i / 64] |= quint64(1) << (i % 64);

    Kind kind = m_kinds[size_t(column)];
    // A null keeps the column's current kind and only takes a slot.
    Kind k = isNull ? kind : kindOf(v);
    const QString *text = k == Kind::Text ? static_cast<const QString *>(v.constData()) : nullptr;
    // A text too long for the arena, or an arena with no block index left, is treated as a
    // variant, which widens the column to Variant.
    if (text && !segment.arena.fits(text->size()))
        k = Kind::Variant;
    if (kind == Kind::Empty && k != Kind::Empty) {
        convertColumn(column, k);
    } else if (kind == Kind::Integer && k == Kind::Float) {
        convertColumn(column, Kind::Float);
    } else if (kind == Kind::Float && k == Kind::Integer) {
        // A Float column stores later integers as doubles, so 19 after 19.5 is kept as 19.0.
        p.floats.push_back(v.toDouble());
        ++p.count;
        return;
    } else if (k != kind && kind != Kind::Variant && k != Kind::Empty) {
        // Any other mismatch, such as a text after integers, makes the column Variant for good.
        convertColumn(column, Kind::Variant);
    }
    kind = m_kinds[size_t(column)];
    // An Empty column gets no vector slot for a null; convertColumn later fills one for each
    // counted value.
    const bool slotOnly = isNull || kind == Kind::Empty;
    switch (kind) {
    case Kind::Integer: p.integers.push_back(slotOnly ? 0 : v.toLongLong()); break;
    case Kind::Float: p.floats.push_back(slotOnly ? 0 : v.toDouble()); break;
    case Kind::Text: p.texts.push_back(slotOnly ? 0 : segment.arena.add(text ? *text : v.toString())); break;
    case Kind::Variant: p.variants.push_back(slotOnly ? QVariant() : v); break;
    case Kind::Empty: break;
    }
    ++p.count;
}

size_t TRowStore::bytesUsed() const
{
    // Only held segments are counted, so released ones drop out of the total.
    size_t total = 0;
    for (const auto &segment : m_segments) {
        total += segment->arena.bytes();
        for (const Part &p : segment->parts)
            total += p.bytes();
    }
    return total;
}

} // namespace korvel
