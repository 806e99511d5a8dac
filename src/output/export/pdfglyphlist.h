#pragma once

#include <QList>
#include <QString>

namespace korvel {

struct PdfGlyphListEntry
{
    char32_t character = 0;
    QString name;
};

// The glyph name a PDF viewer knows for the character: the first name the
// Adobe Glyph List gives it, or empty when the list has none.
QString pdfGlyphName(char32_t character);

// Every single-character entry of the list, in the list's own order.
const QList<PdfGlyphListEntry> &pdfGlyphList();

} // namespace korvel
