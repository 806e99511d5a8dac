/*
 * Expression functions that ask the active report host about the run in progress: page and detail
 * counters, group state, element properties and pixel conversion. Each Compute fetches
 * ReportHost() and returns the message-less error value when the host is absent, the arguments
 * don't match or the host has no answer. AddReportFunctions binds the upper-case names to these
 * classes.
 */
#include "expr/functions/support.h"

#include "expr/reporthost.h"

#include <QMetaProperty>
#include <QObject>

namespace korvel::fn {

namespace {

// An empty optional means the host can't answer, and that becomes the error value.
TKREvValue integerOrFail(const std::optional<int> &v)
{
    return v ? TKREvValue::fromInteger(*v) : fail();
}

// One class per host question: the template argument is a TKRReportHost member returning
// optional<int>, so PAGENUMBER, DETAILNO and the other counters share this Compute and differ only
// in which member it calls.
template<std::optional<int> (TKRReportHost::*Question)()>
class FnReportNumber final : public TKREvElementFunction
{
public:
    TKREvValue Compute() override
    {
        TKRReportHost *host = ReportHost();
        if (ArgCount() != 0 || !host)
            return fail();
        return integerOrFail((host->*Question)());
    }
};

// There is no argument check, and the call still succeeds without a host; the empty ANSI string
// gives the expression a value.
KR_FUNCTION(FnNewPage)
{
    if (TKRReportHost *host = ReportHost())
        host->NewPage();
    return TKREvValue::fromAnsi({});
}

KR_FUNCTION(FnGroupPrinted)
{
    TKRReportHost *host = ReportHost();
    if (ArgCount() != 1 || Arg(0).kind != rkString || !host)
        return fail();
    const std::optional<bool> printed = host->GroupPrinted(Arg(0).string());
    return printed ? TKREvValue::fromBoolean(*printed) : fail();
}

KR_FUNCTION(FnPagePrints)
{
    TKRReportHost *host = ReportHost();
    if (ArgCount() != 1 || Arg(0).kind != rkString || !host)
        return fail();
    // A name that matches no element gives a null pointer and so an error.
    QObject *element = host->FindElement(Arg(0).string());
    if (!element)
        return fail();
    // A missing property yields an invalid QVariant, whose toInt leaves ok false, so an element
    // without PagePrints gives an error rather than 0.
    const QVariant v = element->property("PagePrints");
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? TKREvValue::fromInteger(n) : fail();
}

KR_FUNCTION(FnPixels)
{
    TKRReportHost *host = ReportHost();
    if (ArgCount() != 1 || !Arg(0).isNumber() || !host)
        return fail();
    return integerOrFail(host->Pixels(Arg(0).asDouble()));
}

} // namespace

void AddReportFunctions(ClassTable &t)
{
    t.insert(QStringLiteral("PAGENUMBER"), KRFunctionClass<FnReportNumber<&TKRReportHost::PageNumber>>);
    t.insert(QStringLiteral("PAGECOUNT"), KRFunctionClass<FnReportNumber<&TKRReportHost::PageCount>>);
    t.insert(QStringLiteral("DETAILCOUNT"), KRFunctionClass<FnReportNumber<&TKRReportHost::DetailCount>>);
    t.insert(QStringLiteral("DETAILNO"), KRFunctionClass<FnReportNumber<&TKRReportHost::DetailNo>>);
    t.insert(QStringLiteral("COLUMNNO"), KRFunctionClass<FnReportNumber<&TKRReportHost::ColumnNo>>);
    t.insert(QStringLiteral("VERTPRINTPOS"), KRFunctionClass<FnReportNumber<&TKRReportHost::VertPrintPos>>);
    t.insert(QStringLiteral("NEWPAGE"), KRFunctionClass<FnNewPage>);
    t.insert(QStringLiteral("GROUPPRINTED"), KRFunctionClass<FnGroupPrinted>);
    t.insert(QStringLiteral("PAGEPRINTS"), KRFunctionClass<FnPagePrints>);
    t.insert(QStringLiteral("PIXELS"), KRFunctionClass<FnPixels>);
}

} // namespace korvel::fn
