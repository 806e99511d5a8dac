#pragma once

#include <QObject>
#include <QString>

namespace korvel {

class TKRCustomBand;
class TRuntimeComponentEditor;

// Replaces band by a new band of className ("TKRDesignBand",
// "TKRDesignLoopband", "TKRDesignStringsband") that keeps everything the
// report will print with: every published setting both classes have (frame,
// font, colour, height, print conditions, page range, link band ...), the
// designer settings (Block switches, group), the elements in their stacking
// order, the place in the component list (which is run order) and the name
// (so the script still finds it). References of other components to the old
// band point to the new one before the old band goes. Returns the new band;
// nullptr (and nothing changed) for an unknown class.
TKRCustomBand *ReplaceBand(TRuntimeComponentEditor &engine, TKRCustomBand *band, const QString &className);

// Copies every readable, writable, stored property that both objects have,
// and the contents of sub-objects (frame, font, sizes) they share.
void CopyPublishedProperties(QObject *from, QObject *to);

} // namespace korvel
