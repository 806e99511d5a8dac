/*
 * Implements the date and time functions of the expression language and enters them under their
 * names in a class table. Each function checks its argument count and kinds, then parses date or
 * time text with the datetext helpers. It computes with Qt date types or with the day-number
 * helpers and turns the result back into text in the current format. Any mismatch ends in fail().
 * DATE and PRINTDATE share one class, and the five extractors share one template.
 */
#include "expr/functions/support.h"

#include "expr/datetext.h"
#include "expr/functions/daynumbers.h"
#include "platform/formatsettings.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace korvel::fn {

namespace {

// Only string values are parsed as dates; integers, floats and other kinds fail here without any
// conversion.
bool dateArg(const TKREvValue &v, QDate &date)
{
    return v.kind == rkString && TextToDate(v.string(), date);
}

KR_FUNCTION(FnTime)
{
    if (ArgCount() != 0)
        return fail();
    return TKREvValue::fromString(LongTimeText(QTime::currentTime()));
}

KR_FUNCTION(FnDate)
{
    if (ArgCount() != 0)
        return fail();
    return TKREvValue::fromString(ShortDateText(QDate::currentDate()));
}

KR_FUNCTION(FnReformatDate)
{
    // An empty first argument fails before any parsing; the second argument is the format text
    // handed to FormatDateTimeText.
    if (ArgCount() != 2 || Arg(0).kind != rkString || Arg(1).kind != rkString || Arg(0).length == 0)
        return fail();
    QDate date;
    QTime time;
    if (!TextToDateTime(Arg(0).string(), date, time))
        return fail();
    if (!date.isValid())
        date = QDate(1899, 12, 30); // a time alone is a time on day zero
    return TKREvValue::fromString(FormatDateTimeText(Arg(1).string(), date, time));
}

KR_FUNCTION(FnCalcDate)
{
    if (ArgCount() != 4 || Arg(1).kind != rkInteger || Arg(2).kind != rkInteger || Arg(3).kind != rkInteger)
        return fail();
    QDate date;
    if (!dateArg(Arg(0), date))
        return fail();
    // CalcDate yields nullopt when the start date or the result lies outside 1 January 1900 to 6
    // June 2079, and that becomes a failure here.
    const std::optional<QDate> result = CalcDate(date, Arg(1).intValue, Arg(2).intValue, Arg(3).intValue);
    if (!result)
        return fail();
    return TKREvValue::fromString(ShortDateText(*result));
}

KR_FUNCTION(FnCalcTime)
{
    if (ArgCount() != 4 || Arg(0).kind != rkString || Arg(1).kind != rkInteger || Arg(2).kind != rkInteger
        || Arg(3).kind != rkInteger)
        return fail();
    QTime time;
    if (!TextToTime(Arg(0).string(), time))
        return fail();
    // Whole days that overflow are dropped: 23:59:30 plus 45 seconds gives 00:00:15.
    return TKREvValue::fromString(LongTimeText(CalcTime(time, Arg(1).intValue, Arg(2).intValue, Arg(3).intValue)));
}

KR_FUNCTION(FnDateDiff)
{
    if (ArgCount() != 2 || Arg(0).kind != rkString || Arg(1).kind != rkString)
        return fail();
    QDate d1, d2;
    QTime t1, t2;
    if (!TextToDateTime(Arg(0).string(), d1, t1) || !TextToDateTime(Arg(1).string(), d2, t2))
        return fail();
    // A time alone counts from day zero, as a date-time value does.
    const QDate zero(1899, 12, 30);
    // Both ends use UTC, which has no daylight-saving shifts, so every day counts exactly 86400000
    // ms.
    const QDateTime a(d1.isValid() ? d1 : zero, t1, Qt::UTC);
    const QDateTime b(d2.isValid() ? d2 : zero, t2, Qt::UTC);
    // The result is in days with a fraction, and it is negative when the second value is earlier:
    // from noon on one day to midnight at the start of the next gives 0.5.
    return TKREvValue::fromFloat(double(a.msecsTo(b)) / 86400000.0);
}

// Part picks the field at compile time: 0 is the day, 1 the month, 2 the year, 3 the weekday, and
// any other value the ISO week; AddDateFunctions uses 0 to 4.
template<int Part>
class FnExtract final : public TKREvElementFunction
{
public:
    TKREvValue Compute() override
    {
        QDate date;
        if (ArgCount() != 1 || !dateArg(Arg(0), date))
            return fail();
        // For part 3, QDate numbers Monday 1 through Sunday 7, so Sunday becomes 7 % 7 + 1 = 1 and
        // Monday becomes 1 % 7 + 1 = 2.
        switch (Part) {
        case 0: return TKREvValue::fromInteger(date.day());
        case 1: return TKREvValue::fromInteger(date.month());
        case 2: return TKREvValue::fromInteger(date.year());
        case 3: return TKREvValue::fromInteger(date.dayOfWeek() % 7 + 1); // Sunday is 1
        default: return TKREvValue::fromInteger(date.weekNumber());    // ISO 8601
        }
    }
};

KR_FUNCTION(FnDayString)
{
    if (ArgCount() != 1 || Arg(0).kind != rkInteger || Arg(0).intValue < 1 || Arg(0).intValue > 7)
        return fail();
    const QStringList &names = FormatSettings::current().longDayNames; // Monday first
    // Day 1 is Sunday, so it maps to slot 6 of the Monday-first list, and day 2 maps to slot 0: (1
    // + 5) % 7 = 6 and (2 + 5) % 7 = 0.
    const int index = (Arg(0).intValue + 5) % 7;
    // A name list shorter than seven entries makes the lookup fail rather than index past its end.
    if (index >= names.size())
        return fail();
    return TKREvValue::fromString(names[index]);
}

KR_FUNCTION(FnMonthString)
{
    if (ArgCount() != 1 || Arg(0).kind != rkInteger || Arg(0).intValue < 1 || Arg(0).intValue > 12)
        return fail();
    const QStringList &names = FormatSettings::current().longMonthNames;
    // Month 1 is index 0; a list with fewer names than the month asked for fails.
    if (Arg(0).intValue > names.size())
        return fail();
    return TKREvValue::fromString(names[Arg(0).intValue - 1]);
}

} // namespace

void AddDateFunctions(ClassTable &t)
{
    t.insert(QStringLiteral("TIME"), KRFunctionClass<FnTime>);
    t.insert(QStringLiteral("DATE"), KRFunctionClass<FnDate>);
    // PRINTDATE shares FnDate, so both return the date at the moment of evaluation.
    t.insert(QStringLiteral("PRINTDATE"), KRFunctionClass<FnDate>);
    t.insert(QStringLiteral("REFORMATDATE"), KRFunctionClass<FnReformatDate>);
    t.insert(QStringLiteral("CALCDATE"), KRFunctionClass<FnCalcDate>);
    t.insert(QStringLiteral("CALCTIME"), KRFunctionClass<FnCalcTime>);
    t.insert(QStringLiteral("DATEDIFF"), KRFunctionClass<FnDateDiff>);
    t.insert(QStringLiteral("EXTRACTDAY"), KRFunctionClass<FnExtract<0>>);
    t.insert(QStringLiteral("EXTRACTMONTH"), KRFunctionClass<FnExtract<1>>);
    t.insert(QStringLiteral("EXTRACTYEAR"), KRFunctionClass<FnExtract<2>>);
    t.insert(QStringLiteral("DAYOFWEEK"), KRFunctionClass<FnExtract<3>>);
    t.insert(QStringLiteral("WEEKOFYEAR"), KRFunctionClass<FnExtract<4>>);
    t.insert(QStringLiteral("DAYSTRING"), KRFunctionClass<FnDayString>);
    t.insert(QStringLiteral("MONTHSTRING"), KRFunctionClass<FnMonthString>);
}

} // namespace korvel::fn
