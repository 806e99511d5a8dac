#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace korvel {

// Our reader and writer of the rich text format, for the subset report
// texts use: paragraphs with alignment, bold, italic, underline, font face
// and size, text colour, tabs, line breaks, 8-bit and Unicode characters.
// Other destinations (pictures, style sheets, document info) are skipped.
// Plain text that is not rich text is taken as it is.
void ReadRtf(const QByteArray &rtf, QTextDocument &document);
QByteArray WriteRtf(const QTextDocument &document);

} // namespace korvel
