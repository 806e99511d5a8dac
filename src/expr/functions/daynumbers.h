#pragma once

#include <QDate>
#include <QTime>

#include <optional>

namespace korvel::fn {

// Day numbers of CALCDATE: 16 bits counted from 1 January 1900 (day 0),
// with 1900 taken as a common year; 6 June 2079 is 65535. The encoding takes
// any day of the month, so 31 February runs on into March.
int EncodeDayNumber(int day, int month, int year);
void DecodeDayNumber(int number, int &day, int &month, int &year);

// DT plus D days, M months and Y years; nullopt outside the day-number range.
std::optional<QDate> CalcDate(const QDate &date, int days, int months, int years);
// T plus H hours, M minutes and S seconds on a 24-hour clock.
QTime CalcTime(const QTime &time, int hours, int minutes, int seconds);

} // namespace korvel::fn
