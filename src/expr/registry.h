#pragma once

#include <QString>

#include <optional>

namespace korvel {

// READREGISTRY's key store: QSettings in its native format. A key path
// "Software\Org\App\Group\..." (the "Software" part optional) opens the
// settings of organisation Org and application App and the group below; the
// roots HKEY_CURRENT_USER (and any path that names no root) are the user's
// settings, the other HKEY_ roots the system's.
//
// nullopt when the key does not exist (it is never created); an empty text
// when the key exists but the value does not.
std::optional<QString> RegistryValue(const QString &root, const QString &key, const QString &valueName);

} // namespace korvel
