/*
 * Chooses free names for new or pasted designer components. A name counts as taken when the window
 * reports it as not free or the reserved callback claims it. UniqueDesignName strips trailing
 * digits and counts up from 1. DesignBaseName takes the base from the element's class name.
 */
#include "designer/engine/uniquenames.h"

#include "platform/component.h"

#include <QObject>

namespace korvel {

namespace {

bool taken(const Component *window, const QString &name, const std::function<bool(const QString &)> &reserved)
{
    if (window && !window->isNameFree(name))
        return true;
    return reserved && reserved(name);
}

} // namespace

QString UniqueDesignName(const Component *window, const QString &base, bool keepBase,
                         const std::function<bool(const QString &)> &reserved)
{
    if (keepBase && !base.isEmpty() && !taken(window, base, reserved))
        return base;
    QString stem = base;
    // For example, "Label12" gives the stem "Label", and the names tried are "Label1", "Label2"
    // and so on. An all-digit base gives an empty stem, so the names tried are "1", "2" and so on.
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    for (qint64 n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!taken(window, name, reserved))
            return name;
    }
}

QString DesignBaseName(const QObject *element)
{
    // Every designable class is named "TKRDesign" + its kind.
    constexpr int prefixLength = 9;
    if (!element)
        return QString();
    // Any namespace qualifier is removed first, then the first nine characters.
    return QString::fromLatin1(element->metaObject()->className()).section(QLatin1String("::"), -1).mid(prefixLength);
}

} // namespace korvel
