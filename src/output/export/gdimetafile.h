#pragma once

#include <QByteArray>
#include <QString>

namespace korvel {

class PageMetafile;

// Converts a stored page into a Windows metafile that other programs open:
// the placeable 16-bit format (.wmf) or the enhanced 32-bit format (.emf).
// The page is replayed through a recording device that emits the GDI records
// for pens, brushes, fonts, lines, shapes, texts, pictures and clip rectangles.
//
// Coordinates are twips (1440 a inch) where the page allows: a 16-bit
// metafile cannot address more than 32767 units, so larger pages use coarser
// units.
namespace GdiMetafile {

QByteArray toWmf(const PageMetafile &page);
QByteArray toEmf(const PageMetafile &page);

// Logical units per inch used for a page of that size (metafile pixels at dpi).
int unitsPerInch(const PageMetafile &page, bool enhanced);

} // namespace GdiMetafile

} // namespace korvel
