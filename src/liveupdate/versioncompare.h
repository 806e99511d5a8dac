#pragma once

#include <QString>

namespace korvel {

// Compares two dotted version texts part by part, each part as a number, so
// 9.0.1.12 is newer than 9.0.1.9. Missing parts count as 0 (9.0 equals
// 9.0.0.0), an empty text is the lowest version. A part that does not start
// with a digit, or text after a part's digits, is compared as text after the
// number. Negative when a < b, 0 when equal, positive when a > b.
int compareVersions(const QString &a, const QString &b);

} // namespace korvel
