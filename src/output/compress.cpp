#include "output/compress.h"

namespace korvel {

namespace {
constexpr int Root = 0;
constexpr int FirstLeaf = 256;
} // namespace

TKRCompress::TKRCompress(QByteArray *out) : m_direction(Compress), m_out(out)
{
    reset();
}

TKRCompress::TKRCompress(const char *data, qsizetype size) : m_direction(Decompress), m_in(data), m_inSize(size)
{
    reset();
}

TKRCompress::~TKRCompress()
{
    if (m_direction == Compress)
        flush();
}

void TKRCompress::reset()
{
    for (int i = 0; i < 256; ++i) {
        m_left[i] = quint16(2 * i + 1);
        m_right[i] = quint16(2 * i + 2);
    }
    for (int i = 1; i <= 512; ++i)
        m_parent[i] = quint8((i - 1) / 2);
}

// Semi-splaying: each step swaps the node's sibling-of-parent with the node,
// moving frequent bytes towards the root two levels at a time.
void TKRCompress::splay(int byte)
{
    int a = FirstLeaf + byte;
    while (a != Root) {
        const int c = m_parent[a];
        if (c == Root)
            break;
        const int d = m_parent[c];
        int e;
        if (m_left[d] == c) {
            e = m_right[d];
            m_right[d] = quint16(a);
        } else {
            e = m_left[d];
            m_left[d] = quint16(a);
        }
        if (m_left[c] == a)
            m_left[c] = quint16(e);
        else
            m_right[c] = quint16(e);
        m_parent[a] = quint8(d);
        m_parent[e] = quint8(c);
        a = d;
    }
}

void TKRCompress::put(quint8 byte)
{
    // The path is found leaf to root but sent root to leaf.
    bool bits[520];
    int depth = 0;
    for (int node = FirstLeaf + byte; node != Root;) {
        const int parent = m_parent[node];
        bits[depth++] = m_right[parent] == node;
        node = parent;
    }
    while (depth > 0) {
        if (bits[--depth])
            m_current |= quint8(1u << m_bitPos);
        if (++m_bitPos == 8) {
            m_out->append(char(m_current));
            m_current = 0;
            m_bitPos = 0;
        }
    }
    splay(byte);
}

void TKRCompress::flush()
{
    if (m_direction != Compress || m_bitPos == 0)
        return;
    m_out->append(char(m_current));
    m_current = 0;
    m_bitPos = 0;
}

bool TKRCompress::get(quint8 &byte)
{
    int node = Root;
    while (node < FirstLeaf) {
        if (m_bitPos == 0) {
            if (m_inPos >= m_inSize)
                return false;
            m_current = quint8(m_in[m_inPos++]);
        }
        const bool right = m_current & (1u << m_bitPos);
        m_bitPos = (m_bitPos + 1) % 8;
        node = right ? m_right[node] : m_left[node];
    }
    if (node >= FirstLeaf + 256)
        return false; // the leaf that stands for no byte is never coded
    byte = quint8(node - FirstLeaf);
    splay(byte);
    return true;
}

QByteArray TKRCompress::encode(const QByteArray &plain)
{
    QByteArray out;
    out.reserve(plain.size());
    {
        TKRCompress coder(&out);
        for (char c : plain)
            coder.put(quint8(c));
    }
    return out;
}

std::optional<QByteArray> TKRCompress::decode(const char *coded, qsizetype size, qsizetype count)
{
    if (count < 0)
        return std::nullopt;
    QByteArray out;
    // A coded byte holds at most eight plain bytes' worth of one-bit paths,
    // so a count beyond that cannot be right; it must not size a buffer.
    if (count > size * 8)
        return std::nullopt;
    out.resize(count);
    TKRCompress coder(coded, size);
    for (qsizetype i = 0; i < count; ++i) {
        quint8 b;
        if (!coder.get(b))
            return std::nullopt;
        out[i] = char(b);
    }
    return out;
}

std::optional<QByteArray> TKRCompress::decode(const QByteArray &coded, qsizetype count)
{
    return decode(coded.constData(), coded.size(), count);
}

} // namespace korvel
