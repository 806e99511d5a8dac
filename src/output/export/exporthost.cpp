#include "output/export/exporthost.h"

#include "platform/textmeasure.h"

#include <QFont>
#include <QObject>
#include <cmath>

namespace korvel {

TKRExportHost *exportHost(QObject *owner)
{
    return dynamic_cast<TKRExportHost *>(owner);
}

int exportFontPoints(const QFont &font)
{
    if (font.pointSizeF() > 0)
        return int(std::nearbyint(font.pointSizeF()));
    if (font.pixelSize() > 0)
        return int(std::nearbyint(font.pixelSize() * 72.0 / TextMeasure::Dpi));
    return 10;
}

double exportCharacterSize(const QFont &font)
{
    // The report font's height of 13 pixels is 9.75 points, which every
    // export writes as 10: the grid must be cut from the same size, or the
    // columns drift away from where the texts' positions put them.
    return qMax(1, exportFontPoints(font)) * 3.5277777777777777778;
}

} // namespace korvel
