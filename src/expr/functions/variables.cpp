/*
 * Expression functions over the named-variable store returned by Variables(): set, read, test and
 * delete by name, plus INPUTBOX, which asks the user for text and stores it. Reading a missing
 * variable is an error, while VAREXISTS and DELETEVAR report through a boolean. INPUTBOX keeps the
 * kind a variable already has when the answer parses as that kind.
 */
#include "expr/functions/support.h"

#include "expr/variablestore.h"
#include "platform/userprompt.h"

namespace korvel::fn {

namespace {

bool nameArg(int count, int wanted, const TKREvValue &name)
{
    // True only when there are exactly wanted arguments and the name is a string.
    return count == wanted && name.kind == rkString;
}

KR_FUNCTION(FnSetVar)
{
    if (ArgCount() != 2 || Arg(0).kind != rkString)
        return fail();
    return Variables().Set(Arg(0).string(), Arg(1));
}

KR_FUNCTION(FnGetVar)
{
    // The default value is passed only so that Arg(0) isn't read when no arguments were given; the
    // count check then rejects the call.
    if (!nameArg(ArgCount(), 1, ArgCount() ? Arg(0) : TKREvValue()))
        return fail();
    const TKREvValue *v = Variables().Find(Arg(0).string());
    return v ? *v : fail();
}

KR_FUNCTION(FnVarExists)
{
    if (!nameArg(ArgCount(), 1, ArgCount() ? Arg(0) : TKREvValue()))
        return fail();
    return TKREvValue::fromBoolean(Variables().Exists(Arg(0).string()));
}

KR_FUNCTION(FnDeleteVar)
{
    if (!nameArg(ArgCount(), 1, ArgCount() ? Arg(0) : TKREvValue()))
        return fail();
    return TKREvValue::fromBoolean(Variables().Delete(Arg(0).string()));
}

QString initialText(const TKREvValue *v)
{
    // When there is no variable, or its kind is not integer, float, string or boolean, the prompt
    // field starts empty.
    if (!v)
        return {};
    switch (v->kind) {
    case rkInteger: return QString::number(v->intValue);
    case rkFloat: return FloatToText(v->floatValue);
    case rkString: return v->string();
    case rkBoolean: return v->boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    default: return {};
    }
}

// The entered text, stored according to the kind the variable has.
TKREvValue storedAnswer(const TKREvValue &current, const QString &text)
{
    // An answer that doesn't parse as the variable's kind is stored as text, and the variable's
    // kind changes: an integer variable given " 12 " becomes 12, but given "abc" it becomes the
    // string "abc".
    switch (current.kind) {
    case rkInteger: {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        return ok ? TKREvValue::fromInteger(n) : TKREvValue::fromString(text);
    }
    case rkFloat: {
        double d = 0;
        return TextToFloat(text, d) ? TKREvValue::fromFloat(d) : TKREvValue::fromString(text);
    }
    case rkBoolean:
        // A boolean accepts TRUE or FALSE in any case, or 1 and 0.
        if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
            return TKREvValue::fromBoolean(true);
        if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
            return TKREvValue::fromBoolean(false);
        return TKREvValue::fromString(text);
    default:
        return TKREvValue::fromString(text);
    }
}

KR_FUNCTION(FnInputBox)
{
    if (ArgCount() != 3 || Arg(0).kind != rkString || Arg(1).kind != rkString || Arg(2).kind != rkString)
        return fail();
    const QString name = Arg(2).string();
    const std::optional<QString> answer =
        userPrompt().askText(nullptr, Arg(0).string(), Arg(1).string(), initialText(Variables().Find(name)));
    // Cancelling returns false and leaves the variable as it was.
    if (!answer)
        return TKREvValue::fromBoolean(false);
    // A new variable is created as an empty string first so that Find returns an entry; because
    // its kind is string, the answer is kept as text.
    if (!Variables().Exists(name))
        Variables().Set(name, TKREvValue::fromString(QString()));
    // The answer is cut to KREvMaxText characters before it is converted.
    const QString text = answer->left(KREvMaxText);
    Variables().Set(name, storedAnswer(*Variables().Find(name), text));
    return TKREvValue::fromBoolean(true);
}

} // namespace

void AddVariableFunctions(ClassTable &t)
{
    t.insert(QStringLiteral("SETVAR"), KRFunctionClass<FnSetVar>);
    t.insert(QStringLiteral("GETVAR"), KRFunctionClass<FnGetVar>);
    t.insert(QStringLiteral("VAREXISTS"), KRFunctionClass<FnVarExists>);
    t.insert(QStringLiteral("DELETEVAR"), KRFunctionClass<FnDeleteVar>);
    t.insert(QStringLiteral("INPUTBOX"), KRFunctionClass<FnInputBox>);
}

} // namespace korvel::fn
