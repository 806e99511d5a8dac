/*
 * Provides IF, TRUE, FALSE and TYPEOF for expressions and registers them. Wrong argument counts or
 * kinds produce error values, either through wrongArguments or with a fixed message.
 */
#include "expr/functions/support.h"

namespace korvel::fn {

namespace {

KR_FUNCTION(FnIf)
{
    if (ArgCount() != 3 || Arg(0).kind != rkBoolean)
        return wrongArguments(u"IF");
    // The chosen argument is returned as it is, so the result may be of any kind and the two
    // branches need not match.
    return Arg(0).boolValue() ? Arg(1) : Arg(2);
}

KR_FUNCTION(FnTrue)
{
    if (ArgCount() != 0)
        return TKREvValue::error(u"Te veel argumenten");
    return TKREvValue::fromBoolean(true);
}

KR_FUNCTION(FnFalse)
{
    if (ArgCount() != 0)
        return TKREvValue::error(u"Te veel argumenten");
    return TKREvValue::fromBoolean(false);
}

KR_FUNCTION(FnTypeOf)
{
    if (ArgCount() != 1)
        return wrongArguments(u"TypeOf");
    // The table is indexed by kind, so its order must follow the kind values from 0 up to rkError.
    static const char16_t *const names[] = {u"INTEGER", u"FLOAT", u"STRING", u"BOOLEAN", u"ERROR"};
    const int kind = Arg(0).kind;
    if (kind > rkError)
        return TKREvValue::error(u"Onbekend type");
    return TKREvValue::fromString(names[kind]);
}

} // namespace

void AddLogicFunctions(ClassTable &t)
{
    t.insert(QStringLiteral("IF"), KRFunctionClass<FnIf>);
    t.insert(QStringLiteral("TRUE"), KRFunctionClass<FnTrue>);
    t.insert(QStringLiteral("FALSE"), KRFunctionClass<FnFalse>);
    t.insert(QStringLiteral("TYPEOF"), KRFunctionClass<FnTypeOf>);
}

} // namespace korvel::fn
