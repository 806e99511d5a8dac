#pragma once

#include "liveupdate/appupdate.h"

#include <QString>

namespace korvel {

// The digest of a file's contents as the update description writes it:
// CRC-32 as 8, MD5 as 32, SHA-1 as 40 upper-case hexadecimal digits.
// Empty when the file cannot be read or type is None.
QString fileDigest(const QString &path, TJFCAppUpdate::THashType type);

} // namespace korvel
