#include "platform/data/rowstore.h"

#include <cstring>

namespace korvel {

namespace {

// A growable array whose elements never move: fixed-size blocks.
template <class T>
class BlockVector
{
public:
    static constexpr int kShift = 14;
    static constexpr size_t kBlock = size_t(1) << kShift;

    void push_back(const T &v)
    {
        if (m_size % kBlock == 0)
            m_blocks.emplace_back(new T[kBlock]);
        m_blocks.back()[m_size % kBlock] = v;
        ++m_size;
    }
    const T &operator[](size_t i) const { return m_blocks[i >> kShift][i & (kBlock - 1)]; }
    T &operator[](size_t i) { return m_blocks[i >> kShift][i & (kBlock - 1)]; }
    size_t size() const { return m_size; }
    size_t bytes() const { return m_blocks.size() * kBlock * sizeof(T); }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    size_t m_size = 0;
};

// Texts live in large byte blocks: Latin-1 texts one byte per character,
// others as UTF-16. A reference packs the block (15 bits), a wide flag
// (1 bit), the start (24 bits) and the length in characters (24 bits).
class TextArena
{
public:
    static constexpr size_t kBlockBytes = size_t(1) << 23;
    static constexpr quint64 kMaxLength = (quint64(1) << 24) - 1;

    bool fits(qsizetype length) const
    {
        return quint64(length) <= kMaxLength && m_blocks.size() < 32767;
    }

    quint64 add(const QString &s)
    {
        const size_t n = size_t(s.size());
        const char16_t *src = reinterpret_cast<const char16_t *>(s.utf16());
        bool latin1 = true;
        for (size_t i = 0; i < n; ++i)
            latin1 &= src[i] < 0x100;
        const size_t bytes = latin1 ? n : n * 2;
        if (m_blocks.empty() || m_used + bytes > m_capacity) {
            m_capacity = std::max(kBlockBytes, bytes);
            m_blocks.emplace_back(new char[m_capacity]);
            m_used = 0;
        }
        char *dst = m_blocks.back().get() + m_used;
        if (latin1) {
            for (size_t i = 0; i < n; ++i)
                dst[i] = char(src[i]);
        } else if (n) {
            std::memcpy(dst, src, bytes);
        }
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
        QString s(length, Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(length) * 2);
        return s;
    }

    size_t bytes() const
    {
        if (m_blocks.empty())
            return 0;
        // every block but the last is full-sized or holds one long text
        return (m_blocks.size() - 1) * kBlockBytes + m_capacity;
    }

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;
    size_t m_capacity = 0;
};

enum class Kind { Empty, Integer, Float, Text, Variant };

Kind kindOf(const QVariant &v)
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

} // namespace

struct TRowStore::Column
{
    Kind kind = Kind::Empty;
    size_t count = 0;                 // values stored
    BlockVector<quint64> bits;        // null flags, 64 per word
    BlockVector<qint64> integers;
    BlockVector<double> floats;
    BlockVector<quint64> texts;
    TextArena arena;
    BlockVector<QVariant> variants;

    void setNull(size_t i, bool null)
    {
        while (bits.size() <= i / 64)
            bits.push_back(0);
        if (null)
            bits[i / 64] |= quint64(1) << (i % 64);
    }
    bool null(size_t i) const { return (bits[i / 64] >> (i % 64)) & 1; }

    QVariant get(size_t i) const
    {
        if (null(i))
            return {};
        switch (kind) {
        case Kind::Integer: return QVariant(integers[i]);
        case Kind::Float: return QVariant(floats[i]);
        case Kind::Text: return QVariant(arena.get(texts[i]));
        case Kind::Variant: return variants[i];
        case Kind::Empty: return {};
        }
        return {};
    }

    // A value of another kind than the column holds: keep everything as
    // variants from now on (rare: SQLite columns may mix kinds).
    void widen()
    {
        BlockVector<QVariant> all;
        for (size_t i = 0; i < count; ++i)
            all.push_back(null(i) ? QVariant() : get(i));
        variants = std::move(all);
        integers = {};
        floats = {};
        texts = {};
        arena = {};
        kind = Kind::Variant;
    }

    void append(const QVariant &v)
    {
        const size_t i = count;
        const bool isNull = v.isNull();
        setNull(i, isNull);
        Kind k = isNull ? kind : kindOf(v);
        const QString *text = k == Kind::Text ? static_cast<const QString *>(v.constData()) : nullptr;
        if (text && !arena.fits(text->size()))
            k = Kind::Variant;
        if (kind == Kind::Empty && k != Kind::Empty) {
            // earlier values were all null: give them slots of the new kind
            kind = k;
            for (size_t j = 0; j < i; ++j)
                pushDefault();
        } else if (kind == Kind::Integer && k == Kind::Float) {
            // SQLite keeps 19.0 in a NUMERIC column as the integer 19: a
            // column of numbers becomes a column of floats
            BlockVector<double> all;
            for (size_t j = 0; j < i; ++j)
                all.push_back(double(integers[j]));
            floats = std::move(all);
            integers = {};
            kind = Kind::Float;
        } else if (kind == Kind::Float && k == Kind::Integer) {
            floats.push_back(v.toDouble());
            ++count;
            return;
        } else if (k != kind && kind != Kind::Variant && k != Kind::Empty) {
            widen();
        }
        if (isNull || kind == Kind::Empty) {
            pushDefault();
        } else {
            switch (kind) {
            case Kind::Integer: integers.push_back(v.toLongLong()); break;
            case Kind::Float: floats.push_back(v.toDouble()); break;
            case Kind::Text: texts.push_back(arena.add(text ? *text : v.toString())); break;
            case Kind::Variant: variants.push_back(v); break;
            case Kind::Empty: break;
            }
        }
        ++count;
    }

    void pushDefault()
    {
        switch (kind) {
        case Kind::Integer: integers.push_back(0); break;
        case Kind::Float: floats.push_back(0); break;
        case Kind::Text: texts.push_back(0); break;
        case Kind::Variant: variants.push_back(QVariant()); break;
        case Kind::Empty: break;
        }
    }

    size_t bytes() const
    {
        return bits.bytes() + integers.bytes() + floats.bytes() + texts.bytes() + arena.bytes() + variants.bytes();
    }
};

TRowStore::TRowStore() = default;
TRowStore::TRowStore(TRowStore &&) noexcept = default;
TRowStore &TRowStore::operator=(TRowStore &&) noexcept = default;
TRowStore::~TRowStore() = default;

void TRowStore::clear()
{
    m_columns.clear();
    m_next = 0;
    m_cells = 0;
}

void TRowStore::setColumnCount(int columns)
{
    clear();
    for (int i = 0; i < columns; ++i)
        m_columns.push_back(std::make_unique<Column>());
}

void TRowStore::append(const QVariant &value)
{
    if (m_columns.empty())
        return;
    m_columns[m_next]->append(value);
    m_next = (m_next + 1) % int(m_columns.size());
    ++m_cells;
}

int TRowStore::rowCount() const
{
    return m_columns.empty() ? 0 : int(m_cells / qint64(m_columns.size()));
}

QVariant TRowStore::value(int row, int column) const
{
    return m_columns[column]->get(size_t(row));
}

bool TRowStore::isNull(int row, int column) const
{
    return m_columns[column]->null(size_t(row));
}

size_t TRowStore::bytesUsed() const
{
    size_t total = 0;
    for (const auto &c : m_columns)
        total += c->bytes();
    return total;
}

} // namespace korvel
