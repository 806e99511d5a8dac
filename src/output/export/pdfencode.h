#pragma once

#include <QByteArray>
#include <QImage>

namespace korvel {

// LZW as PDF's LZWDecode reads it with its default parameters: 9 to 12 bit
// codes written most significant bit first, a clear-table code first, the
// code width growing one code early, a fresh table once it is full and the
// end-of-data code at the end.
QByteArray pdfLzwEncode(const QByteArray &data);

// ASCII base-85 as PDF's ASCII85Decode reads it: "z" for a full group of
// zero bytes, a line break after every 41 groups, "~>" at the end.
QByteArray pdfAscii85Encode(const QByteArray &data);

// The image's pixels row by row from the top, three bytes (red, green, blue)
// per pixel.
QByteArray pdfRgbBytes(const QImage &image);

} // namespace korvel
