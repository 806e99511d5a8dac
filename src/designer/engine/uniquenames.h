#pragma once

#include <QString>

#include <functional>

class QObject;

namespace korvel {

class Component;

// A name for a new or pasted component of the window: the base without its
// trailing digits, followed by 1, 2, 3 ... until no component of the window
// bears it (ignoring case). With keepBase the base itself is taken when free.
// reserved names more that are taken although no component bears them (the
// script sections of deleted elements, so that a new element does not
// inherit a script it was never given).
QString UniqueDesignName(const Component *window, const QString &base, bool keepBase = false,
                         const std::function<bool(const QString &)> &reserved = {});

// The name base of an element: its class name without the "TKRDesign"
// prefix (a TKRDesignLabel gives "Label").
QString DesignBaseName(const QObject *element);

} // namespace korvel
