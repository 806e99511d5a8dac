#include "platform/storedcolour.h"

namespace korvel {

QColor ColourFromStoredValue(qint32 value)
{
    if (value < 0) {
        switch (value & 0xFF) {
        case 5:  return QColor(255, 255, 255);   // window
        case 8:  return QColor(0, 0, 0);         // window text
        case 15: return QColor(240, 240, 240);   // button face
        case 16: return QColor(160, 160, 160);   // button shadow
        case 18: return QColor(0, 0, 0);         // button text
        case 20: return QColor(255, 255, 255);   // button highlight
        case 13: return QColor(0, 120, 215);     // highlight
        case 14: return QColor(255, 255, 255);   // highlight text
        default: return QColor(192, 192, 192);
        }
    }
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace korvel
