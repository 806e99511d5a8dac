/*
 * Evaluates compiled expression entries from a prefix-order queue. Each entry pulls its own
 * operands with Next and evaluates them recursively: an operator reads its left operand and then
 * its right, NOT reads one operand, and a library function reads arguments up to an end marker.
 * Binary operators first bring both operands to a common kind. They then dispatch on that kind to
 * integer, float, string or boolean arithmetic, and unsupported combinations become error values.
 * An embedded function evaluates its own evaluator's queue and refuses re-entry while it is busy.
 */
#include "expr/elements.h"

#include "expr/evaluator.h"
#include "expr/fieldvalue.h"

#include <cstring>

namespace korvel {

namespace {

const char16_t *operatorSign(TKREvElementOperator::Code code)
{
    // The array is indexed by Code, so its order must match the enum values 0 to 11. Reordering
    // either one mislabels operators in error messages.
    static const char16_t *const signs[] = {u"<", u"<=", u">", u">=", u"=", u"<>",
                                            u"+", u"-", u"OR", u"*", u"/", u"AND"};
    return signs[code];
}

TKREvValue unfitOperator(TKREvElementOperator::Code code, const char16_t *kindWord)
{
    return TKREvValue::error(
        FormatMessage(u"Operator %s is niet geschikt voor %s expressies", {operatorSign(code), kindWord}));
}

TKREvValue cannot(const char16_t *verb, const char16_t *kindWord)
{
    return TKREvValue::error(FormatMessage(u"Cannot %s %s expressions", {verb, kindWord}));
}

// <0, 0, >0 like a byte-wise comparison of the ANSI texts, shorter prefix first.
int compareText(const TKREvValue &a, const TKREvValue &b)
{
    const int n = std::min(a.length, b.length);
    // When either text is empty, n is 0 and the length difference alone decides. For example, 'AB'
    // against 'ABC' compares equal on the shared prefix and returns 2 - 3 = -1.
    const int c = n ? std::memcmp(a.text, b.text, size_t(n)) : 0;
    if (c != 0)
        return c;
    return int(a.length) - int(b.length);
}

template<typename T>
bool compare(TKREvElementOperator::Code code, T a, T b)
{
    switch (code) {
    case TKREvElementOperator::opLess: return a < b;
    case TKREvElementOperator::opLessEqual: return a <= b;
    case TKREvElementOperator::opGreater: return a > b;
    case TKREvElementOperator::opGreaterEqual: return a >= b;
    case TKREvElementOperator::opEqual: return a == b;
    // Only the six comparison codes reach this switch from the result functions, and opNotEqual is
    // handled by the default branch.
    default: return a != b;
    }
}

void convertOperands(TKREvValue &l, TKREvValue &r)
{
    // Errors and operands of the same kind pass through untouched. An integer paired with a float
    // is widened to float. Every other mix, such as an integer with a string or a boolean with an
    // integer, turns both operands into text, so 1 + 'A' concatenates the text of 1 with A.
    if (l.kind == rkError || r.kind == rkError || l.kind == r.kind)
        return;
    if (l.kind == rkInteger && r.kind == rkFloat) {
        l.setFloat(double(l.intValue));
        return;
    }
    if (l.kind == rkFloat && r.kind == rkInteger) {
        r.setFloat(double(r.intValue));
        return;
    }
    l.setString(ValueToText(l));
    r.setString(ValueToText(r));
}

TKREvValue integerResult(TKREvElementOperator::Code code, std::int32_t a, std::int32_t b)
{
    using Op = TKREvElementOperator;
    // Sums and products wrap at 32 bits; unsigned arithmetic makes that defined.
    const auto ua = std::uint32_t(a), ub = std::uint32_t(b);
    switch (code) {
    // For example, 2147483647 + 1 wraps to -2147483648 instead of overflowing.
    case Op::opPlus: return TKREvValue::fromInteger(std::int32_t(ua + ub));
    case Op::opMinus: return TKREvValue::fromInteger(std::int32_t(ua - ub));
    case Op::opMultiply: return TKREvValue::fromInteger(std::int32_t(ua * ub));
    case Op::opDivide:
        if (b == 0)
            return TKREvValue::error(u"Kan niet delen door 0");
        // Integer division always yields a float, so 7 / 2 gives 3.5 rather than 3.
        return TKREvValue::fromFloat(double(a) / double(b));
    case Op::opOr: return TKREvValue::fromInteger(a | b);
    case Op::opAnd: return TKREvValue::fromInteger(a & b);
    default: return TKREvValue::fromBoolean(compare(code, a, b));
    }
}

TKREvValue floatResult(TKREvElementOperator::Code code, double a, double b)
{
    using Op = TKREvElementOperator;
    switch (code) {
    case Op::opPlus: return TKREvValue::fromFloat(a + b);
    case Op::opMinus: return TKREvValue::fromFloat(a - b);
    case Op::opMultiply: return TKREvValue::fromFloat(a * b);
    case Op::opDivide:
        if (b == 0.0)
            return TKREvValue::error(u"Kan niet delen door 0");
        return TKREvValue::fromFloat(a / b);
    case Op::opOr:
    case Op::opAnd: return unfitOperator(code, u"nummer");
    default: return TKREvValue::fromBoolean(compare(code, a, b));
    }
}

TKREvValue stringResult(TKREvElementOperator::Code code, const TKREvValue &a, const TKREvValue &b)
{
    using Op = TKREvElementOperator;
    switch (code) {
    case Op::opPlus: {
        TKREvValue r = a;
        // Concatenation is capped at KREvMaxText bytes: room is the space left after a, and b is
        // cut to fit it. An a of length KREvMaxText - 5 keeps only the first 5 bytes of b.
        const int room = KREvMaxText - a.length;
        const int n = std::min<int>(room, b.length);
        if (n > 0)
            std::memcpy(r.text + a.length, b.text, size_t(n));
        r.length = std::uint8_t(a.length + n);
        return r;
    }
    case Op::opMinus: return cannot(u"aftrekken", u"string");
    case Op::opMultiply: return cannot(u"vermenigvuldigen", u"string");
    case Op::opDivide: return cannot(u"delen", u"string");
    case Op::opOr:
    case Op::opAnd: return unfitOperator(code, u"string");
    // Text ordering reuses the numeric compare on the sign from compareText against 0. For
    // example, 'abc' < 'abd' holds because memcmp returns a negative value.
    default: return TKREvValue::fromBoolean(compare(code, compareText(a, b), 0));
    }
}

TKREvValue booleanResult(TKREvElementOperator::Code code, bool a, bool b)
{
    using Op = TKREvElementOperator;
    switch (code) {
    case Op::opEqual: return TKREvValue::fromBoolean(a == b);
    case Op::opNotEqual: return TKREvValue::fromBoolean(a != b);
    case Op::opPlus: return cannot(u"optellen", u"boolean");
    case Op::opMinus: return cannot(u"aftrekken", u"boolean");
    case Op::opMultiply: return cannot(u"vermenigvuldigen", u"boolean");
    case Op::opDivide: return cannot(u"delen", u"boolean");
    case Op::opOr: return TKREvValue::fromBoolean(a || b);
    case Op::opAnd: return TKREvValue::fromBoolean(a && b);
    // Ordering operators such as < and >= are errors for booleans; only = and <> compare them.
    default: return unfitOperator(code, u"boolean");
    }
}

TKREvValue nextValue(TKRFiFo &queue)
{
    TKREvElement *e = queue.Next();
    // When the queue ends before an operand, the result is an empty error value and nothing null
    // is dereferenced.
    return e ? e->Evaluate(queue) : TKREvValue::error();
}

} // namespace

void TKRFiFo::Add(std::unique_ptr<TKREvElement> entry)
{
    m_entries.push_back(std::move(entry));
}

TKREvValue TKREvElement::Evaluate(TKRFiFo &)
{
    // Entries with no behaviour of their own, such as the argument end marker, evaluate to an
    // empty error.
    return TKREvValue::error();
}

TKREvValue TKREvElementOperator::Apply(Code code, TKREvValue &l, TKREvValue &r)
{
    convertOperands(l, r);
    // When both operands are errors, the left one's message is the one returned.
    if (l.kind == rkError)
        return l;
    if (r.kind == rkError)
        return r;
    switch (l.kind) {
    case rkInteger: return integerResult(code, l.intValue, r.intValue);
    case rkFloat: return floatResult(code, l.floatValue, r.floatValue);
    case rkString: return stringResult(code, l, r);
    case rkBoolean: return booleanResult(code, l.boolValue(), r.boolValue());
    default: return TKREvValue::error();
    }
}

TKREvValue TKREvElementOperator::Evaluate(TKRFiFo &queue)
{
    // Left must be read before right, because the queue holds the left operand's whole subtree
    // ahead of the right's.
    TKREvValue left = nextValue(queue);
    TKREvValue right = nextValue(queue);
    return Apply(m_code, left, right);
}

TKREvValue TKREvElementNot::Evaluate(TKRFiFo &queue)
{
    const TKREvValue v = nextValue(queue);
    if (v.kind == rkBoolean)
        return TKREvValue::fromBoolean(!v.boolValue());
    return TKREvValue::error(u"Foutief gebruik van NOT");
}

void TKREvElementString::setText(const QString &text)
{
    m_text = text;
    // m_text and m_value are always set together, so text() and Evaluate stay in step.
    m_value.setString(text);
}

TKREvValue TKREvElementDataField::Evaluate(TKRFiFo &)
{
    return FieldValue(m_dataSet, m_fieldIndex, m_field, m_kindOf, m_kind);
}

TKREvEmbeddedFunction::TKREvEmbeddedFunction(const QString &expression)
    : m_expression(expression)
    , m_evaluator(std::make_unique<TKREvaluator>())
{
}

TKREvEmbeddedFunction::~TKREvEmbeddedFunction() = default;

TKREvValue TKREvEmbeddedFunction::Evaluate(TKRFiFo &)
{
    // m_busy is set while the entry's evaluator runs. An expression that reaches itself, directly
    // or through other entries, gets this error instead of recursing without end.
    if (m_busy)
        return TKREvValue::error(u"Recursive calls not allowed");
    // Outside an activated environment the entry has not been compiled; that
    // is a value error like any other, not a reason to stop the report.
    if (!m_evaluator->Compiled())
        return TKREvValue::error(u"Evaluator not prepared");
    m_busy = true;
    // The guard clears m_busy on every exit, including an exception thrown from Evaluate, so the
    // entry stays usable afterwards.
    struct Clear { bool &flag; ~Clear() { flag = false; } } clear{m_busy};
    // The queue argument is ignored and the entry's own compiled queue is evaluated. A wrapper
    // therefore consumes nothing from the caller's queue.
    return m_evaluator->Evaluate();
}

void TKREvEmbeddedFunction::Reset()
{
    // An entry that is not compiled has no queue whose aggregates could be reset.
    if (m_evaluator->Compiled())
        m_evaluator->ResetAggregates();
}

TKREvValue TKREvElementFunction::Evaluate(TKRFiFo &queue)
{
    // Clearing before reading makes ArgCount reflect only this call. The second clear after
    // Compute drops the argument values while the vector keeps its capacity.
    m_args.clear();
    while (TKREvElement *e = queue.Next()) {
        // Each argument evaluation consumes its own subtree, so the next Next lands on the
        // following argument or on the end marker. A queue that runs out without a marker simply
        // stops.
        if (e->role() == Role::ArgumentEnd)
            break;
        m_args.emplace_back(e->Evaluate(queue));
    }
    // Accumulate runs only during the pass started by TKREvaluator::Accumulate. It runs after the
    // arguments are evaluated and before Compute.
    if (queue.Accumulating())
        Accumulate();
    TKREvValue result = Compute();
    m_args.clear();
    return result;
}

} // namespace korvel
