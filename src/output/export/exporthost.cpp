#include "output/export/exporthost.h"

#include <QFont>
#include <QObject>
#include <cmath>

namespace korvel {

TKRExportHost *exportHost(QObject *owner)
{
    return dynamic_cast<TKRExportHost *>(owner);
}

double exportCharacterSize(const QFont &font)
{
    double points = std::abs(font.pointSizeF());
    if (font.pointSizeF() <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 72.0 / 96.0;
    // A cell of size 0 would put every text on line "infinity".
    if (!(points > 0))
        points = 10;
    return points * 3.5277777777777777778;
}

} // namespace korvel
