#include "output/export/exporthost.h"

#include "platform/textmeasure.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <cmath>

namespace korvel {

TKRExportHost *exportHost(QObject *owner)
{
    // Every exported text asks, and the cross cast through a report's deep
    // class tree costs more than writing the text. One export asks about one
    // owner throughout, so its answer is kept; the guarded pointer forgets an
    // owner that is gone, so an object made later at that address is cast
    // afresh. A failed cast is not kept (an owner still being built).
    thread_local QPointer<QObject> lastOwner;
    thread_local TKRExportHost *lastHost = nullptr;
    if (owner && lastOwner.data() == owner)
        return lastHost;
    TKRExportHost *host = dynamic_cast<TKRExportHost *>(owner);
    if (host) {
        lastOwner = owner;
        lastHost = host;
    }
    return host;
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
