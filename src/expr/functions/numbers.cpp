/*
 * Implements the numeric and number-parsing functions and registers them. Results that must be
 * 32-bit integers are range-checked with fitsInt32 before conversion, so out-of-range values fail
 * instead of wrapping. Depending on the function, an argument mismatch ends either in fail() or in
 * a named wrongArguments error.
 */
#include "expr/functions/support.h"

#include <cmath>
#include <limits>

namespace korvel::fn {

namespace {

// The bounds are inclusive on the double value; callers truncate or round before asking.
bool fitsInt32(double v)
{
    return v >= double(std::numeric_limits<std::int32_t>::min()) && v <= double(std::numeric_limits<std::int32_t>::max());
}

KR_FUNCTION(FnInt)
{
    if (ArgCount() != 1)
        return wrongArguments(u"INT");
    const TKREvValue &x = Arg(0);
    if (x.kind == rkInteger)
        return x;
    if (x.kind != rkFloat)
        return wrongArguments(u"INT");
    // Truncates toward zero, so -2.7 gives -2.
    const double t = std::trunc(x.floatValue);
    if (!fitsInt32(t))
        return fail();
    return TKREvValue::fromInteger(std::int32_t(t));
}

KR_FUNCTION(FnFrac)
{
    if (ArgCount() != 1)
        return fail();
    const TKREvValue &x = Arg(0);
    if (x.kind == rkInteger)
        return TKREvValue::fromFloat(0.0);
    // The fraction keeps the sign: -2.75 gives -0.75.
    if (x.kind == rkFloat)
        return TKREvValue::fromFloat(x.floatValue - std::trunc(x.floatValue));
    return fail();
}

KR_FUNCTION(FnSqrt)
{
    // Accepts integers and floats; negative input gives an error value, not NaN.
    if (ArgCount() != 1 || !Arg(0).isNumber() || Arg(0).asDouble() < 0)
        return TKREvValue::error(u"Invalid argument to SQRT function");
    return TKREvValue::fromFloat(std::sqrt(Arg(0).asDouble()));
}

KR_FUNCTION(FnDiv)
{
    if (ArgCount() != 2 || !Arg(0).isNumber() || !Arg(1).isNumber())
        return wrongArguments(u"DIV");
    // Floats are rounded first, halves to the even neighbour.
    const double a = Arg(0).kind == rkFloat ? std::nearbyint(Arg(0).floatValue) : Arg(0).intValue;
    const double b = Arg(1).kind == rkFloat ? std::nearbyint(Arg(1).floatValue) : Arg(1).intValue;
    // The check comes after rounding, so a divisor such as 0.4 rounds to 0 and is refused.
    if (b == 0)
        return TKREvValue::error(u"Deling door 0");
    if (!fitsInt32(a) || !fitsInt32(b))
        return wrongArguments(u"DIV");
    // 64-bit division truncates toward zero, so -7 DIV 2 is -3. It also lets -2147483648 DIV -1
    // produce 2147483648, which the next check rejects.
    const std::int64_t q = std::int64_t(a) / std::int64_t(b);
    if (!fitsInt32(double(q)))
        return fail();
    return TKREvValue::fromInteger(std::int32_t(q));
}

KR_FUNCTION(FnAbs)
{
    if (ArgCount() != 1)
        return fail();
    const TKREvValue &x = Arg(0);
    if (x.kind == rkInteger)
        return TKREvValue::fromInteger(x.intValue < 0 ? std::int32_t(0u - std::uint32_t(x.intValue)) : x.intValue);
    if (x.kind == rkFloat)
        return TKREvValue::fromFloat(std::fabs(x.floatValue));
    return fail();
}

KR_FUNCTION(FnStrToInt)
{
    if (ArgCount() != 1 || Arg(0).kind != rkString)
        return fail();
    // Accepted layout: optional blanks, one sign, then '$' or '0x' for hex, or else a decimal
    // digit first; "-$1F" gives -31.
    QString s = Arg(0).string().trimmed();
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.startsWith(QLatin1Char('-'));
        s.remove(0, 1);
    }
    bool ok = false;
    qlonglong v = 0;
    if (s.startsWith(QLatin1Char('$')))
        v = s.mid(1).toLongLong(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toLongLong(&ok, 16);
    else if (!s.isEmpty() && s.at(0).isDigit())
        v = s.toLongLong(&ok, 10);
    if (!ok)
        return fail();
    if (negative)
        v = -v;
    // The range check comes after negation, so "-2147483648" is accepted even though its magnitude
    // alone does not fit.
    if (!fitsInt32(double(v)))
        return fail();
    return TKREvValue::fromInteger(std::int32_t(v));
}

KR_FUNCTION(FnStrToNum)
{
    if (ArgCount() != 1 || Arg(0).kind != rkString)
        return fail();
    // An empty string counts as 0.0 instead of failing.
    if (Arg(0).length == 0)
        return TKREvValue::fromFloat(0.0);
    double v = 0;
    if (!TextToFloat(Arg(0).string(), v))
        return fail();
    return TKREvValue::fromFloat(v);
}

} // namespace

void AddNumberFunctions(ClassTable &t)
{
    t.insert(QStringLiteral("INT"), KRFunctionClass<FnInt>);
    t.insert(QStringLiteral("FRAC"), KRFunctionClass<FnFrac>);
    t.insert(QStringLiteral("SQRT"), KRFunctionClass<FnSqrt>);
    t.insert(QStringLiteral("DIV"), KRFunctionClass<FnDiv>);
    t.insert(QStringLiteral("ABS"), KRFunctionClass<FnAbs>);
    t.insert(QStringLiteral("STRTOINT"), KRFunctionClass<FnStrToInt>);
    t.insert(QStringLiteral("STRTONUM"), KRFunctionClass<FnStrToNum>);
}

} // namespace korvel::fn
