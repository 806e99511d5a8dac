#include "expr/functions/support.h"

#include "platform/userprompt.h"

namespace korvel::fn {

namespace {

const QString &caption()
{
    static const QString text = QStringLiteral("Informatie");
    return text;
}

KR_FUNCTION(FnOkBox)
{
    if (ArgCount() != 1 || Arg(0).kind != rkString)
        return fail();
    userPrompt().message(nullptr, caption(), Arg(0).string(), UserPrompt::Icon::Information);
    return TKREvValue::fromBoolean(true);
}

// OK/Cancel and Yes/No both ask a two-way question; the first button is true.
KR_FUNCTION(FnQuestionBox)
{
    if (ArgCount() != 1 || Arg(0).kind != rkString)
        return fail();
    const UserPrompt::Answer a = userPrompt().ask(nullptr, caption(), Arg(0).string(), false);
    return TKREvValue::fromBoolean(a == UserPrompt::Answer::Yes || a == UserPrompt::Answer::Ok);
}

} // namespace

void AddDialogFunctions(ClassTable &t)
{
    t.insert(QStringLiteral("OKBOX"), KRFunctionClass<FnOkBox>);
    t.insert(QStringLiteral("OKCANCELBOX"), KRFunctionClass<FnQuestionBox>);
    t.insert(QStringLiteral("YESNOBOX"), KRFunctionClass<FnQuestionBox>);
}

} // namespace korvel::fn
