#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace korvel {

// Reading and writing dates the way the locale (FormatSettings) writes them.
// Reading is lenient like users expect of a date field: one- or two-digit
// days and months, two- or four-digit years, an optional time after the date.

// A date with an optional time ("31-01-2023", "31-01-2023 10:00", "1-2-23"),
// or a time alone (then the date is invalid and only the time counts).
bool TextToDateTime(const QString &text, QDate &date, QTime &time);
bool TextToDate(const QString &text, QDate &date);
// "10:00", "10:00:00", "10:00:00.250", with AM/PM; a date in front is skipped.
bool TextToTime(const QString &text, QTime &time);

QString ShortDateText(const QDate &date);
QString LongTimeText(const QTime &time);

// Formats with the classic letters: d dd ddd dddd ddddd dddddd, m mm mmm mmmm
// (minutes after h), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm, a/p,
// ampm, / and :, and quoted text.
QString FormatDateTimeText(const QString &format, const QDate &date, const QTime &time);

} // namespace korvel
