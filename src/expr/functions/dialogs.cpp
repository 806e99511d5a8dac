/*
 * Gives expressions three modal message boxes through the shared user prompt, each taking one
 * string argument and showing the same fixed caption, and registers them as OKBOX, OKCANCELBOX and
 * YESNOBOX.
 */
#include "expr/functions/support.h"

#include "platform/userprompt.h"

namespace korvel::fn {

namespace {

const QString &caption()
{
    // Built once on first use and returned by reference for every box.
    static const QString text = QStringLiteral("Informatie");
    return text;
}

KR_FUNCTION(FnOkBox)
{
    if (ArgCount() != 1 || Arg(0).kind != rkString)
        return fail();
    userPrompt().message(nullptr, caption(), Arg(0).string(), UserPrompt::Icon::Information);
    // OKBOX yields true whenever the message call returns.
    return TKREvValue::fromBoolean(true);
}

// The first button (Yes, OK) is true.
KR_FUNCTION(FnYesNoBox)
{
    if (ArgCount() != 1 || Arg(0).kind != rkString)
        return fail();
    const UserPrompt::Answer a = userPrompt().ask(nullptr, caption(), Arg(0).string(), false);
    // Any answer other than Yes gives false.
    return TKREvValue::fromBoolean(a == UserPrompt::Answer::Yes);
}

KR_FUNCTION(FnOkCancelBox)
{
    if (ArgCount() != 1 || Arg(0).kind != rkString)
        return fail();
    // Only an Ok answer gives true.
    return TKREvValue::fromBoolean(userPrompt().askOkCancel(nullptr, caption(), Arg(0).string()) == UserPrompt::Answer::Ok);
}

} // namespace

void AddDialogFunctions(ClassTable &t)
{
    t.insert(QStringLiteral("OKBOX"), KRFunctionClass<FnOkBox>);
    t.insert(QStringLiteral("OKCANCELBOX"), KRFunctionClass<FnOkCancelBox>);
    t.insert(QStringLiteral("YESNOBOX"), KRFunctionClass<FnYesNoBox>);
}

} // namespace korvel::fn
