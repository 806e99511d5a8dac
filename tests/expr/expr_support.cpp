/*
 * Helpers shared by the expression tests: describe turns a value into a one-line kind-and-content
 * string, evaluate runs text through a fresh evaluator, and DutchTest sets Dutch formatting before
 * each test.
 */
#include "expr_support.h"

#include "expr/evaluator.h"
#include "platform/formatsettings.h"

namespace korvel::test {

QString describe(const TKREvValue &v)
{
    switch (v.kind) {
    case rkInteger: return QStringLiteral("I:") + QString::number(v.intValue);
    // Floats go through FloatToText, so the current format settings decide the decimal separator.
    case rkFloat: return QStringLiteral("F:") + FloatToText(v.floatValue);
    case rkString: return QStringLiteral("S:") + v.string();
    case rkBoolean: return v.boolValue() ? QStringLiteral("B:true") : QStringLiteral("B:false");
    case rkError: return QStringLiteral("E:") + v.message();
    }
    return QStringLiteral("?");
}

QString evaluate(const QString &text)
{
    TKREvaluator evaluator;
    return describe(evaluator.EvaluateOnce(text));
}

void DutchTest::SetUp()
{
    FormatSettings::setCurrent(FormatSettings::dutch());
}

} // namespace korvel::test
