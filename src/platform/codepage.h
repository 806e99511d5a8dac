#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>

namespace korvel {

// One of the 8-bit Windows code pages (874, 1250 to 1258). The byte tables are
// built once from iconv, so converting afterwards is a table look-up per
// character and allocates nothing when the caller supplies the buffer.
//
// Characters the code page lacks are written as their base letter when they
// decompose to one it has (ā becomes a), and as '?' otherwise; bytes the code
// page leaves undefined read back as the Unicode character of the same number,
// so no byte is ever lost on a round trip.
class CodePage
{
public:
    // nullptr for a number that is not an 8-bit Windows code page or that
    // iconv cannot convert.
    static const CodePage *get(int number);
    // The code page strings of expression values and exports are kept in:
    // Windows-1252 unless setAnsi chose another.
    static const CodePage &ansi();
    // False (and no change) for a code page get() does not know.
    static bool setAnsi(int number);

    int number() const { return m_number; }

    char16_t toUnicode(unsigned char byte) const { return m_toUnicode[byte]; }
    unsigned char fromUnicode(char16_t ch) const;
    bool canEncode(char16_t ch) const;

    QByteArray encode(QStringView text) const;
    // Writes at most capacity bytes to out and returns how many were written.
    int encode(QStringView text, char *out, int capacity) const;
    QString decode(QByteArrayView bytes) const;

private:
    explicit CodePage(int number);
    bool build();

    int m_number;
    std::array<char16_t, 256> m_toUnicode{};
    // Index by UTF-16 code unit; 0 means "not in this code page" except for U+0000.
    std::unique_ptr<unsigned char[]> m_fromUnicode;
};

// Shorthands for the ANSI code page.
QByteArray toAnsi(QStringView text);
QString fromAnsi(QByteArrayView bytes);

} // namespace korvel
