#pragma once

#include <QColor>
#include <QtGlobal>

namespace korvel {

// A colour as report files store it: a negative value names a system colour
// by its low byte (shown with the light desktop scheme every machine gets, so
// a report looks the same everywhere); any other value is red, green and blue
// in its three low bytes, red lowest.
QColor ColourFromStoredValue(qint32 value);

} // namespace korvel
