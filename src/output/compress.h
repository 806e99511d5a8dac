#pragma once

#include <QByteArray>
#include <array>
#include <optional>

namespace korvel {

// Adaptive splay-tree prefix coder of the page stream. Page bytes go in one
// at a time; bits are packed from the least significant bit up. Encoder and
// decoder splay the same way after each byte, so their trees stay equal. The
// coded bytes carry no end marker: the reader must know the byte count.
class TKRCompress
{
public:
    enum Direction { Compress, Decompress };

    // Encoder appending to out; the destructor flushes a partial last byte.
    explicit TKRCompress(QByteArray *out);
    // Decoder reading size bytes at data (not copied).
    TKRCompress(const char *data, qsizetype size);
    ~TKRCompress();
    TKRCompress(const TKRCompress &) = delete;
    TKRCompress &operator=(const TKRCompress &) = delete;

    Direction direction() const { return m_direction; }

    void put(quint8 byte);
    // Writes the partial last byte now; later puts start a fresh byte.
    void flush();

    // False when the coded bytes run out or do not describe a byte.
    bool get(quint8 &byte);
    qsizetype bytesConsumed() const { return m_inPos; }

    static QByteArray encode(const QByteArray &plain);
    // nullopt when coded does not hold count bytes.
    static std::optional<QByteArray> decode(const QByteArray &coded, qsizetype count);
    static std::optional<QByteArray> decode(const char *coded, qsizetype size, qsizetype count);

private:
    void reset();
    void splay(int byte);

    std::array<quint8, 513> m_parent{};
    std::array<quint16, 256> m_left{};
    std::array<quint16, 256> m_right{};
    Direction m_direction;
    QByteArray *m_out = nullptr;
    const char *m_in = nullptr;
    qsizetype m_inSize = 0;
    qsizetype m_inPos = 0;
    int m_bitPos = 0;      // bits placed in (or taken from) the current byte
    quint8 m_current = 0;  // output byte being filled / last input byte
};

} // namespace korvel
