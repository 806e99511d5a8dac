#pragma once

#include <QString>
#include <array>

class QRawFont;

namespace korvel {

// The metrics of one referenced font as the PDF font object and its
// descriptor carry them: the widths in thousandths of the em, ascent and
// descent in units of a 1024-unit character height, the font box in the
// font's own units.
struct TTFontrec
{
    int FirstChar = 0;
    int LastChar = 255;
    std::array<int, 256> Widths{};
    int Ascent = 0;
    int Descent = 0;
    int Flags = 0;
    std::array<int, 4> FontBBox{};
    int ItalicAngle = 0;
    QString BaseName;
};

// Reads the metrics of the font the system gives for name, bold, italic.
// Codes 0 to 255 are taken in the code page of charset. Throws EKRError
// "GetFontData error" when the font has no TrueType tables to read.
TTFontrec pdfFontMetrics(const QString &name, bool bold, bool italic, int charset, const QString &baseName);
// The same for a font already loaded at a 1024-pixel character height.
TTFontrec pdfFontMetrics(const QRawFont &font, const QString &name, int charset, const QString &baseName);

// The Windows code page of a font character set number (1252 for the
// default and every unlisted set).
int pdfCodePageOfCharset(int charset);

// The /Encoding value of a font in charset: a /Differences array naming the
// glyph of every code from 2 to 255, or WinAnsi when the code page is unknown.
QString pdfEncodingText(int charset);

} // namespace korvel
