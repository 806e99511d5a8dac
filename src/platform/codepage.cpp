/*
 * Builds per Windows code page two tables: 256 entries from byte to UTF-16 unit, filled by asking
 * iconv for each byte, and 65536 entries from UTF-16 unit back to byte. get creates each code page
 * once under a mutex and caches it, including the numbers whose build failed. ansi keeps a shared
 * pointer to the code page used by toAnsi and fromAnsi. After building, encode and decode are
 * table look-ups per character.
 */
#include "platform/codepage.h"

#include <QChar>

#include <iconv.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace korvel {

namespace {

bool isWindowsCodePage(int number)
{
    // get() rejects any other number before iconv is asked for it.
    return number == 874 || (number >= 1250 && number <= 1258);
}

const CodePage *&ansiPage()
{
    static const CodePage *page = nullptr;
    return page;
}

} // namespace

CodePage::CodePage(int number)
    : m_number(number)
    , m_fromUnicode(new unsigned char[65536]())
{
}

bool CodePage::build()
{
    const QByteArray name = "CP" + QByteArray::number(m_number);
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == iconv_t(-1))
        return false;
    for (int b = 0; b < 256; ++b) {
        // Resets the converter for each byte, so state left by the previous byte does not carry
        // over into this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = char(b);
        char *inPtr = &in;
        size_t inLeft = 1;
        char outBuf[16];
        char *outPtr = outBuf;
        size_t outLeft = sizeof outBuf;
        size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Code pages with combining marks hold a base letter back until they
        // know nothing combines with it; flushing releases it.
        if (rc != size_t(-1) || errno == EINVAL)
            iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        const size_t produced = sizeof outBuf - outLeft;
        char16_t ch = char16_t(b);
        // Fewer than two output bytes means iconv produced no character, so the byte keeps its own
        // number as its code point.
        if (produced >= 2)
            ch = char16_t(uchar(outBuf[0]) | (uchar(outBuf[1]) << 8));
        m_toUnicode[b] = ch;
    }
    iconv_close(cd);
    // Lowest byte wins when two bytes decode to the same character.
    for (int b = 255; b >= 0; --b)
        m_fromUnicode[m_toUnicode[b]] = uchar(b);
    return true;
}

const CodePage *CodePage::get(int number)
{
    if (!isWindowsCodePage(number))
        return nullptr;
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CodePage>> pages;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = pages.find(number);
    if (it == pages.end()) {
        std::unique_ptr<CodePage> page(new CodePage(number));
        if (!page->build())
            page.reset();
        // A failed build is stored as null, so later calls for that number return nullptr without
        // running iconv again.
        it = pages.emplace(number, std::move(page)).first;
    }
    return it->second.get();
}

const CodePage &CodePage::ansi()
{
    const CodePage *&page = ansiPage();
    if (!page)
        page = get(1252);
    return *page;
}

bool CodePage::setAnsi(int number)
{
    const CodePage *page = get(number);
    if (!page)
        return false;
    ansiPage() = page;
    return true;
}

bool CodePage::canEncode(char16_t ch) const
{
    // Entry 0 means absent, so U+0000, whose byte is 0, needs this explicit test.
    return ch == 0 || m_fromUnicode[ch] != 0;
}

unsigned char CodePage::fromUnicode(char16_t ch) const
{
    if (canEncode(ch))
        return m_fromUnicode[ch];
    const QString decomposed = QChar(ch).decomposition();
    // Only the first unit of the decomposition is tried, and only when it is not a surrogate and
    // the code page has it under a nonzero byte.
    if (!decomposed.isEmpty() && !decomposed.at(0).isSurrogate() && canEncode(decomposed.at(0).unicode())
        && decomposed.at(0).unicode() != 0)
        return m_fromUnicode[decomposed.at(0).unicode()];
    return '?';
}

int CodePage::encode(QStringView text, char *out, int capacity) const
{
    int n = 0;
    // Stops at capacity, so a long text is cut off rather than overrunning out.
    for (qsizetype i = 0; i < text.size() && n < capacity; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // one character outside the code page: one replacement byte
            out[n++] = '?';
            continue;
        }
        out[n++] = char(fromUnicode(c.unicode()));
    }
    return n;
}

QByteArray CodePage::encode(QStringView text) const
{
    // Each UTF-16 unit yields at most one byte, so text.size() bytes suffice; a surrogate pair
    // yields one byte from two units, hence the truncate.
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(encode(text, out.data(), int(out.size())));
    return out;
}

QString CodePage::decode(QByteArrayView bytes) const
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    // One character per byte, so the result has exactly bytes.size() characters.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(m_toUnicode[uchar(bytes[i])]);
    return out;
}

QByteArray toAnsi(QStringView text)
{
    return CodePage::ansi().encode(text);
}

QString fromAnsi(QByteArrayView bytes)
{
    return CodePage::ansi().decode(bytes);
}

} // namespace korvel
