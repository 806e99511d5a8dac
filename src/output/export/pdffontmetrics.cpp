/*
 * Builds the metrics a PDF font descriptor needs from a system font: flags, bounding box, ascent,
 * descent, italic angle and 256 character widths. The QFont overload asks for the font at 1024
 * pixels with outlines preferred and no font merging, then passes its raw font to the QRawFont
 * overload, which reads the OS/2, head and post tables directly. Character codes become Unicode
 * through the code page chosen for the charset. pdfEncodingText builds the matching /Differences
 * encoding from that same code page.
 */
#include "output/export/pdffontmetrics.h"

#include "output/export/pdfglyphlist.h"
#include "output/krerror.h"
#include "platform/codepage.h"

#include <QFont>
#include <QRawFont>
#include <QtEndian>
#include <cmath>

namespace korvel {

namespace {

int be16(const QByteArray &table, int offset)
{
    // A read past the table's end gives 0 instead of failing, so a short table yields zero fields.
    if (offset + 2 > table.size())
        return 0;
    return qFromBigEndian<qint16>(table.constData() + offset);
}

int ube16(const QByteArray &table, int offset)
{
    if (offset + 2 > table.size())
        return 0;
    return qFromBigEndian<quint16>(table.constData() + offset);
}

int flagsOfFamilyClass(int highByte)
{
    // Family classes not listed here get flags 34.
    switch (highByte) {
    case 0: return 4;
    case 8: return 32;
    case 10: return 40;
    case 12: return 4;
    default: return 34;
    }
}

char16_t characterOfCode(const CodePage *page, int code)
{
    // With no code page, each code stands for the Unicode character of the same number.
    if (page)
        return page->toUnicode(quint8(code));
    return char16_t(code);
}

} // namespace

int pdfCodePageOfCharset(int charset)
{
    // Charset numbers not listed, including 0, fall back to code page 1252.
    switch (charset) {
    case 128: return 932;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 850; // the OEM code page of a Western system
    default: return 1252;
    }
}

QString pdfEncodingText(int charset)
{
    const CodePage *page = CodePage::get(pdfCodePageOfCharset(charset));
    if (!page)
        return QStringLiteral(" <</Type/Encoding /BaseEncoding /WinAnsiEncoding>>");
    // The list starts at code 2 and names every code up to 255 in order; a character without a
    // glyph name is written as space.
    QString text = QStringLiteral(" <</Type/Encoding /Differences [ 2 ");
    for (int code = 2; code <= 255; ++code) {
        QString name = pdfGlyphName(page->toUnicode(quint8(code)));
        if (name.isEmpty())
            name = QStringLiteral("space");
        text += QLatin1Char('/') + name;
    }
    text += QStringLiteral("]>>");
    return text;
}

TTFontrec pdfFontMetrics(const QString &name, bool bold, bool italic, int charset, const QString &baseName)
{
    QFont font(name);
    font.setPixelSize(1024);
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoFontMerging));
    return pdfFontMetrics(QRawFont::fromFont(font), name, charset, baseName);
}

TTFontrec pdfFontMetrics(const QRawFont &raw, const QString &name, int charset, const QString &baseName)
{
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    const QByteArray head = raw.isValid() ? raw.fontTable("head") : QByteArray();
    // Byte 30 of OS/2 and bytes 18 to 43 of head are read below, so smaller tables are refused.
    if (os2.size() < 32 || head.size() < 54)
        throw EKRError(QStringLiteral("GetFontData error"));

    TTFontrec rec;
    rec.BaseName = baseName;
    rec.Flags = flagsOfFamilyClass(quint8(os2[30]));
    rec.FontBBox = {be16(head, 36), be16(head, 38), be16(head, 40), be16(head, 42)};

    // A zero units-per-em would divide by zero, so 2048 is assumed; at 2048, scale is 0.5 and an
    // ascender of 1854 becomes 927.
    const int unitsPerEm = ube16(head, 18) > 0 ? ube16(head, 18) : 2048;
    const double scale = 1024.0 / unitsPerEm;
    // A short OS/2 table lacks the typographic ascender and descender, so the raw font's metrics
    // at 1024 pixels are used, with the descent negated to lie below the baseline.
    if (os2.size() >= 72) {
        rec.Ascent = int(std::nearbyint(be16(os2, 68) * scale));
        rec.Descent = int(std::nearbyint(be16(os2, 70) * scale));
    } else {
        rec.Ascent = int(std::nearbyint(raw.ascent()));
        rec.Descent = -int(std::nearbyint(raw.descent()));
    }
    const QByteArray post = raw.fontTable("post");
    if (post.size() >= 8) {
        // The italic angle is a 16.16 fixed value at offset 4; -786432 gives -12.
        const qint32 fixed = qFromBigEndian<qint32>(post.constData() + 4);
        rec.ItalicAngle = int(std::nearbyint(fixed / 65536.0));
    }

    const CodePage *page = CodePage::get(pdfCodePageOfCharset(charset));
    if (!page)
        page = CodePage::get(1252);
    QString characters;
    for (int code = 0; code <= 255; ++code)
        characters += QChar(characterOfCode(page, code));
    // One glyph per character, so the advance of code n is element n.
    QList<quint32> glyphs(256, 0);
    for (int code = 0; code <= 255; ++code) {
        // Each character is looked up on its own, so a character with no glyph gets glyph 0 and
        // cannot shift later codes.
        const QList<quint32> one = raw.glyphIndexesForString(QString(characters[code]));
        glyphs[code] = one.isEmpty() ? 0 : one.first();
    }
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(
        glyphs, QRawFont::LayoutFlags(QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics));
    if (advances.size() != 256 || !(raw.pixelSize() > 0))
        throw EKRError(QStringLiteral("Font widths for \"%1\" not obtainable (%2)")
                           .arg(name, QStringLiteral("de tekenbreedtes zijn niet te lezen")));
    // A viewer places the glyphs of a font that is not embedded by these
    // widths, which PDF counts in thousandths of the em; widths at the
    // 1024-unit height would make every text 2.4 % longer than its frame.
    const double perEm = 1000.0 / raw.pixelSize();
    for (int code = 0; code <= 255; ++code)
        rec.Widths[code] = int(std::nearbyint(advances[code].x() * perEm));
    return rec;
}

} // namespace korvel
