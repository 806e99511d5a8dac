/*
 * Turns raw bytes into the streams a PDF inline image carries. pdfRgbBytes flattens a picture into
 * packed red, green and blue rows, and pdfLzwEncode compresses those into variable-width codes
 * that a BitWriter packs most significant bit first. pdfAscii85Encode then turns the compressed
 * bytes into printable base-85 text. The PDF filter calls them in that order, innermost first.
 */
#include "output/export/pdfencode.h"

#include <array>
#include <unordered_map>

namespace korvel {

namespace {

// Code 256 empties the reader's table and 257 ends the data, so the first string entry gets 258;
// 4096 entries are all that 12-bit codes can name.
constexpr int ClearCode = 256;
constexpr int EndCode = 257;
constexpr int FirstFreeCode = 258;
constexpr int TableSize = 4096;

// Packs codes of any width up to 12 bits into bytes, high bits first, appending them to the
// caller's array.
class BitWriter
{
public:
    explicit BitWriter(QByteArray &out) : m_out(out) {}
    void put(int code, int width)
    {
        // The new code goes in below the bits still waiting. Since fewer than 8 bits are ever left
        // over, the buffer holds at most 19 bits. For example, 3 waiting bits and a 9-bit code
        // make 12: one byte goes out and 4 bits stay.
        m_buffer = (m_buffer << width) | quint32(code);
        m_bits += width;
        while (m_bits >= 8) {
            m_bits -= 8;
            m_block.push_back(char((m_buffer >> m_bits) & 0xFF));
            // Bytes gather in a block that is appended every 8192 bytes, so the output grows in
            // large steps.
            if (m_block.size() >= 8192)
                flushBlock();
        }
        // Keeps only the bits not yet written, so the next shift carries no stale high bits.
        m_buffer &= (1u << m_bits) - 1;
    }
    void finish()
    {
        // A last partial byte is padded with zero bits on its right before the final block is
        // flushed.
        if (m_bits > 0)
            m_block.push_back(char((m_buffer << (8 - m_bits)) & 0xFF));
        m_bits = 0;
        flushBlock();
    }

private:
    void flushBlock()
    {
        m_out.append(m_block);
        m_block.clear();
    }
    QByteArray &m_out;
    QByteArray m_block;
    quint32 m_buffer = 0;
    int m_bits = 0;
};

} // namespace

QByteArray pdfLzwEncode(const QByteArray &data)
{
    QByteArray out;
    BitWriter bits(out);
    // A string of the table is (prefix code, next byte); the key packs both.
    std::unordered_map<quint32, int> table;
    table.reserve(TableSize * 2);
    int nextCode = FirstFreeCode;
    int width = 9;

    auto grow = [&] {
        ++nextCode;
        // The reader adds its entry one code later than the writer, and
        // widens when its next free code reaches 511, 1023 or 2047.
        if (nextCode == 512 || nextCode == 1024 || nextCode == 2048)
            ++width;
    };

    bits.put(ClearCode, width);
    if (data.isEmpty()) {
        bits.put(EndCode, width);
        bits.finish();
        return out;
    }

    // A single byte is its own code (0..255), so the first byte starts the string and the loop
    // begins at the second.
    int prefix = quint8(data[0]);
    for (qsizetype i = 1; i < data.size(); ++i) {
        const quint8 c = quint8(data[i]);
        // For example, prefix code 65 followed by byte 66 gives key 0x4142; prefixes up to 4095
        // fit above the byte.
        const quint32 key = (quint32(prefix) << 8) | c;
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        // The longest known string ends just before c. Its code goes out, and that string plus c
        // becomes the next table entry.
        bits.put(prefix, width);
        table.emplace(key, nextCode);
        grow();
        // Once code 4095 has been given away the table is full. A clear code, still at 12 bits,
        // sends both sides back to an empty table and 9-bit codes.
        if (nextCode == TableSize) {
            bits.put(ClearCode, width);
            table.clear();
            nextCode = FirstFreeCode;
            width = 9;
        }
        prefix = c;
    }
    // The string still pending is always written, because the data holds at least one byte here.
    bits.put(prefix, width);
    // The reader still adds an entry for this last code before it reads the
    // end code, so the width may have to grow once more.
    if (nextCode + 1 == 512 || nextCode + 1 == 1024 || nextCode + 1 == 2048)
        ++width;
    bits.put(EndCode, width);
    bits.finish();
    return out;
}

QByteArray pdfAscii85Encode(const QByteArray &data)
{
    QByteArray out;
    // Reserves five characters per four bytes, plus the line breaks and the end mark.
    out.reserve(data.size() * 5 / 4 + data.size() / 80 + 8);
    int groups = 0;
    const auto *p = reinterpret_cast<const quint8 *>(data.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; i += 4) {
        const int len = int(std::min<qsizetype>(4, n - i));
        quint32 value = 0;
        for (int k = 0; k < 4; ++k)
            value = (value << 8) | (k < len ? p[i + k] : 0);
        // Only a complete group of zeros may become "z"; a short zero group is still written as
        // digits.
        if (len == 4 && value == 0) {
            out.append('z');
        } else {
            char digits[5];
            for (int k = 4; k >= 0; --k) {
                // Digits are produced from the lowest upwards, each 0..84 shifted to the
                // characters '!'..'u'.
                digits[k] = char(value % 85 + 33);
                value /= 85;
            }
            out.append(digits, len + 1);
        }
        if (++groups == 41) {
            out.append("\r\n");
            groups = 0;
        }
    }
    out.append("~>");
    return out;
}

QByteArray pdfRgbBytes(const QImage &image)
{
    // Converting first makes every pixel exactly three bytes, whatever the source format, and
    // scan-line padding is skipped by copying only width * 3 bytes per row.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray out;
    out.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        out.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    return out;
}

} // namespace korvel
