/*
 * Converts calendar dates to and from 16-bit day numbers and does date and time arithmetic on top
 * of them. CalcDate moves months and years on the calendar first, then encodes the day, adds the
 * days as a plain number and decodes back, so a day past the end of a short month rolls forward.
 * CalcTime normalises seconds, minutes and hours with floor division.
 */
#include "expr/functions/daynumbers.h"

#include <cstdint>

namespace korvel::fn {

namespace {

// Rounds the quotient toward minus infinity rather than toward zero: floorDiv(-1, 60) is -1, where
// plain division gives 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

constexpr int MaxDayNumber = 65535;

} // namespace

// The general formula counts each year from March, so January and February 1900 fall before its
// base and are counted directly: 1 January is 0 and 28 February is 58.
int EncodeDayNumber(int d, int m, int y)
{
    if (y == 1900 && m == 1)
        return d - 1;
    if (y == 1900 && m == 2)
        return d + 30;
    if (m > 2) {
        m -= 3;
    } else {
        m += 9;
        y -= 1;
    }
    y -= 1900;
    // Example for 31 February 2000: m is 11 and y is 99, so 337 + 36159 + 31 + 58 = 36585, which
    // decodes to 2 March 2000.
    return (m * 153 + 2) / 5 + (y * 1461) / 4 + d + 58;
}

void DecodeDayNumber(int n, int &d, int &m, int &y)
{
    // Numbers above 58 invert the March-based formula; 59 decodes to 1 March 1900 and 65535 to 6
    // June 2079.
    if (n > 58) {
        const int c = n * 4 - 233;
        y = c / 1461;
        const int t = (c % 1461) / 4 * 5 + 2;
        m = t / 153;
        d = (t % 153) / 5 + 1;
        y += 1900;
        if (m > 9) {
            m -= 9;
            y += 1;
        } else {
            m += 3;
        }
    } else if (n > 30) {
        d = n - 30;
        m = 2;
        y = 1900;
    } else {
        d = n + 1;
        m = 1;
        y = 1900;
    }
}

std::optional<QDate> CalcDate(const QDate &date, int days, int months, int years)
{
    if (!date.isValid() || date < QDate(1900, 1, 1) || date > QDate(2079, 6, 6))
        return std::nullopt;
    // Months are added as a zero-based count so floorDiv can carry whole years: January 2000 minus
    // one month gives -1, a year carry of -1 and month 12 of 1999.
    const std::int64_t zeroBasedMonth = std::int64_t(date.month() - 1) + months;
    const std::int64_t year = date.year() + floorDiv(zeroBasedMonth, 12) + years;
    const int month = int(zeroBasedMonth - floorDiv(zeroBasedMonth, 12) * 12) + 1;
    if (year < 1900 || year > 2079)
        return std::nullopt;
    // The start day is kept even if the new month is shorter, and the 64-bit sum keeps large day
    // offsets from overflowing before the range check.
    const std::int64_t number = std::int64_t(EncodeDayNumber(date.day(), month, int(year))) + days;
    if (number < 0 || number > MaxDayNumber)
        return std::nullopt;
    int d, m, y;
    DecodeDayNumber(int(number), d, m, y);
    return QDate(y, m, d);
}

QTime CalcTime(const QTime &time, int hours, int minutes, int seconds)
{
    // The sums are 64-bit, so adding an int argument to a clock field cannot overflow;
    // milliseconds pass through unchanged.
    std::int64_t s = std::int64_t(time.second()) + seconds;
    std::int64_t m = std::int64_t(time.minute()) + minutes;
    std::int64_t h = std::int64_t(time.hour()) + hours;
    m += floorDiv(s, 60);
    s -= floorDiv(s, 60) * 60;
    h += floorDiv(m, 60);
    m -= floorDiv(m, 60) * 60;
    // Hours wrap onto 0..23, also for negative totals: 00:00:00 minus one second ends as 23:59:59.
    h -= floorDiv(h, 24) * 24;
    return QTime(int(h), int(m), int(s), time.msec());
}

} // namespace korvel::fn
