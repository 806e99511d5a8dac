#pragma once

#include "platform/formatsettings.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace korvel {

// Number and date formatting with the classic format strings of the
// program's report files, in the given (or current) format settings.

// Float format: "0" digit, "#" optional digit, "." decimal point, ","
// thousands, "E+00"/"e-00" exponent, '…' and "…" literals, up to three
// sections "positive;negative;zero". An empty format gives the general
// format (up to 15 significant digits).
QString formatFloat(const QString &format, double value,
                    const FormatSettings &fs = FormatSettings::current());

// Date-time format: d dd ddd dddd ddddd dddddd, m mm mmm mmmm, yy yyyy,
// h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, / and : separators,
// '…' "…" literals. "m" right after h or hh means minutes. An empty format
// means "c" (short date, and the long time when it is not midnight).
QString formatDateTime(const QString &format, const QDateTime &value,
                       const FormatSettings &fs = FormatSettings::current());

// The general text of a float: shortest form with up to precision
// significant digits, the settings' decimal separator, exponent when needed.
QString floatToText(double value, int precision = 15,
                    const FormatSettings &fs = FormatSettings::current());
// Fixed number of decimals with thousands separators ("1.234,50").
QString floatToNumberText(double value, int decimals,
                          const FormatSettings &fs = FormatSettings::current());
// Currency text: "€ 1.234,50", negative "€ -1.234,50".
QString floatToCurrencyText(double value, int decimals,
                            const FormatSettings &fs = FormatSettings::current());

// Reads a date-time as databases hand it over: QDateTime/QDate/QTime
// variants, ISO texts "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.zzz]]", with "T",
// times "HH:mm[:ss]". Returns an invalid QDateTime when it cannot.
QDateTime dateTimeFromVariant(const QVariant &value);

} // namespace korvel
