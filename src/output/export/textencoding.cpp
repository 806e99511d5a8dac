/*
 * Turns text into the bytes of an export file in one of six encodings. encodeText picks the
 * converter for the encoding. encodeLines puts CR LF after each line, removes NUL characters and
 * puts the byte-order mark in front. encodeLinesPart does the same without the mark, so that a
 * file can be built run by run where encodesInParts allows it. markupSafeText drops what XML
 * cannot hold.
 */
#include "output/export/textencoding.h"

#include "platform/codepage.h"

#include <QStringList>
#include <QtEndian>
#include <iconv.h>

namespace korvel {

namespace {

QByteArray utf16(const QString &text, bool bigEndian)
{
    // One 16-bit unit per QChar, so a surrogate pair becomes two units in the chosen byte order.
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *p = out.data();
    for (QChar c : text) {
        const quint16 unit = c.unicode();
        if (bigEndian)
            qToBigEndian(unit, p);
        else
            qToLittleEndian(unit, p);
        p += 2;
    }
    return out;
}

QByteArray ascii(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // Each UTF-16 unit beyond ASCII, each half of a surrogate pair included, becomes '?'.
    for (QChar c : text)
        out.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    return out;
}

// Qt has no UTF-7 codec; glibc's iconv has one.
QByteArray utf7(const QString &text)
{
    if (text.isEmpty())
        return {};
    iconv_t cd = iconv_open("UTF-7", "UTF-16LE");
    if (cd == iconv_t(-1))
        return ascii(text);
    QByteArray in = utf16(text, false);
    // Room for three output bytes per input byte, six per character, plus 16 for closing a base64
    // run.
    QByteArray out(in.size() * 3 + 16, Qt::Uninitialized);
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
    // Flush the shift state so a base64 run is closed properly.
    ok = ok && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
    iconv_close(cd);
    // When no converter can be opened or the conversion fails, the ASCII form is returned instead.
    if (!ok)
        return ascii(text);
    out.truncate(outPtr - out.data());
    return out;
}

} // namespace

QByteArray byteOrderMark(TKRTextEncoding encoding)
{
    switch (encoding) {
    case TKRTextEncoding::UTF8Encoding:
        return QByteArray("\xEF\xBB\xBF", 3);
    case TKRTextEncoding::UnicodeEncoding:
        return QByteArray("\xFF\xFE", 2);
    case TKRTextEncoding::BigEndianUnicodeEncoding:
        return QByteArray("\xFE\xFF", 2);
    default:
        return {};
    }
}

QByteArray encodeText(const QString &text, TKRTextEncoding encoding)
{
    switch (encoding) {
    case TKRTextEncoding::ASCIIEncoding:
        return ascii(text);
    case TKRTextEncoding::BigEndianUnicodeEncoding:
        return utf16(text, true);
    case TKRTextEncoding::DefaultEncoding:
        return toAnsi(text);
    case TKRTextEncoding::UnicodeEncoding:
        return utf16(text, false);
    case TKRTextEncoding::UTF7Encoding:
        return utf7(text);
    case TKRTextEncoding::UTF8Encoding:
        return text.toUtf8();
    }
    // Reached only for a value outside the enum.
    return ascii(text);
}

QByteArray encodeLines(const QStringList &lines, TKRTextEncoding encoding)
{
    QString all;
    for (const QString &line : lines) {
        all += line;
        all += QLatin1String("\r\n");
    }
    // Readers take a text with NUL for binary, or cut it off there.
    all.remove(QChar(u'\0'));
    // UTF-7 is stateful, so the whole text is encoded in one go.
    return byteOrderMark(encoding) + encodeText(all, encoding);
}

bool encodesInParts(TKRTextEncoding encoding)
{
    return encoding != TKRTextEncoding::UTF7Encoding;
}

QByteArray encodeLinesPart(const QStringList &lines, TKRTextEncoding encoding)
{
    QString all;
    for (const QString &line : lines) {
        all += line;
        all += QLatin1String("\r\n");
    }
    all.remove(QChar(u'\0'));
    return encodeText(all, encoding);
}

QString markupSafeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        // A high surrogate is kept only together with the low surrogate right after it: "A",
        // U+D800, "B" gives "AB". A lone low surrogate fails the test below.
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                out += text.at(i);
                out += text.at(++i);
            }
            continue;
        }
        const bool allowed = (u >= 0x20 && !QChar::isLowSurrogate(u) && u != 0xFFFE && u != 0xFFFF) || u == '\t'
                             || u == '\n' || u == '\r';
        if (allowed)
            out += text.at(i);
    }
    return out;
}

} // namespace korvel
