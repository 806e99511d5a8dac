/*
 * Implements the aggregate functions SUM, AVERAGE, MAX, MIN and COUNT, plus COUNTER and RESETEXPR,
 * and registers them in the function class table. The aggregate classes mark themselves with
 * SetAggregate. They collect state in Accumulate, once per record, clear it in Reset, and report
 * in Compute. SUM and AVERAGE share a RunningSum. COUNTER is not an aggregate: it advances on
 * every Compute.
 */
#include "expr/functions/support.h"

#include "expr/reporthost.h"

#include <cstring>

namespace korvel::fn {

namespace {

// Running state of SUM and AVERAGE: integer and float totals are kept apart;
// the first value decides which one is reported.
class RunningSum
{
public:
    void reset()
    {
        has = false;
        running = TKREvValue::fromInteger(0);
        running.floatValue = 0.0;
    }

    // Called once per record with the argument values. Any argument count other than one turns the
    // running total into an error.
    void take(int count, const TKREvValue *x)
    {
        if (count != 1) {
            running.kind = rkError;
            return;
        }
        if (!has) {
            // The first value fixes the kind of the total. A value that is neither integer nor
            // float makes the total an error.
            has = true;
            running.intValue = 0;
            running.floatValue = 0.0;
            if (x->kind == rkInteger) {
                running.kind = rkInteger;
                running.intValue = x->intValue;
            } else if (x->kind == rkFloat) {
                running.kind = rkFloat;
                running.floatValue = x->floatValue;
            } else {
                running.setError();
            }
            return;
        }
        // The addition is done in unsigned arithmetic, so overflow wraps instead of being
        // undefined: 2147483647 + 1 gives -2147483648. A later string spoils the total; any other
        // kind is passed over.
        if (x->kind == rkInteger)
            running.intValue = std::int32_t(std::uint32_t(running.intValue) + std::uint32_t(x->intValue));
        else if (x->kind == rkFloat)
            running.floatValue += x->floatValue;
        else if (x->kind == rkString)
            running.setError();
    }

    TKREvValue result() const
    {
        // With no values taken yet, the sum is integer 0.
        if (!has)
            return TKREvValue::fromInteger(0);
        if (running.kind == rkInteger)
            return TKREvValue::fromInteger(running.intValue);
        if (running.kind == rkFloat)
            return TKREvValue::fromFloat(running.floatValue);
        return TKREvValue::error();
    }

    bool has = false;
    TKREvValue running = TKREvValue::fromInteger(0);
};

class FnSum final : public TKREvElementFunction
{
public:
    FnSum() { SetAggregate(); }
    void Reset() override { m_sum.reset(); }
    void Accumulate() override { m_sum.take(ArgCount(), ArgCount() ? &Arg(0) : nullptr); }
    TKREvValue Compute() override { return m_sum.result(); }

private:
    RunningSum m_sum;
};

class FnAverage final : public TKREvElementFunction
{
public:
    FnAverage() { SetAggregate(); }
    void Reset() override
    {
        m_sum.reset();
        m_count = 0;
        m_average = TKREvValue::fromFloat(0.0);
    }
    void Accumulate() override
    {
        // The count rises on every call, before the division, so it is never zero. For example,
        // values 3 and 4 give a total of 7 over a count of 2, an average of 3.5.
        m_sum.take(ArgCount(), ArgCount() ? &Arg(0) : nullptr);
        ++m_count;
        const TKREvValue total = m_sum.result();
        // A total that is not a number, or an error before any value, makes the average an error.
        if (m_sum.has && total.isNumber())
            m_average = TKREvValue::fromFloat(total.asDouble() / m_count);
        else if (m_sum.has || m_sum.running.kind == rkError)
            m_average = TKREvValue::error();
    }
    TKREvValue Compute() override { return m_average; }

private:
    RunningSum m_sum;
    int m_count = 0;
    TKREvValue m_average = TKREvValue::fromInteger(0);
};

// MAX and MIN: the first value is taken whole; later ones compete in its kind.
template<bool Highest>
class FnExtreme final : public TKREvElementFunction
{
public:
    FnExtreme() { SetAggregate(); }
    void Reset() override { m_has = false; }
    void Accumulate() override
    {
        // A wrong argument count marks the running value as an error.
        if (ArgCount() != 1) {
            m_running.kind = rkError;
            return;
        }
        const TKREvValue &x = Arg(0);
        if (!m_has) {
            m_has = true;
            m_running = x;
            return;
        }
        // Values of a kind different from the first one are skipped. On a tie the order is 0, so
        // the earlier value is kept.
        int order = 0; // x against the running value
        switch (m_running.kind) {
        case rkInteger:
        case rkFloat:
            if (!x.isNumber())
                return;
            order = x.asDouble() < m_running.asDouble() ? -1 : x.asDouble() > m_running.asDouble() ? 1 : 0;
            break;
        case rkString: {
            if (x.kind != rkString)
                return;
            const int n = std::min(x.length, m_running.length);
            // Strings compare byte by byte, and on a common prefix the shorter string is lower.
            // For example, "AB" against "ABC" compares 2 equal bytes, then gives 2 - 3 = -1.
            order = n ? std::memcmp(x.text, m_running.text, size_t(n)) : 0;
            if (order == 0)
                order = int(x.length) - int(m_running.length);
            break;
        }
        case rkBoolean:
            if (x.kind != rkBoolean)
                return;
            // Among Booleans, true ranks above false.
            order = int(x.boolValue()) - int(m_running.boolValue());
            break;
        default:
            return; // a running error stays an error
        }
        if (Highest ? order > 0 : order < 0)
            m_running = x;
    }
    // With nothing accumulated, the result is integer 0.
    TKREvValue Compute() override { return m_has ? m_running : TKREvValue::fromInteger(0); }

private:
    bool m_has = false;
    TKREvValue m_running = TKREvValue::fromInteger(0);
};

class FnCount final : public TKREvElementFunction
{
public:
    FnCount() { SetAggregate(); }
    void Reset() override { m_count = 0; }
    // Counts Accumulate calls, whatever the arguments are. Wrong arguments are reported only by
    // Compute.
    void Accumulate() override { ++m_count; }
    TKREvValue Compute() override
    {
        if (ArgCount() != 0)
            return TKREvValue::error(u"COUNT - Te veel argumenten");
        return TKREvValue::fromInteger(m_count);
    }

private:
    std::int32_t m_count = 0;
};

class FnCounter final : public TKREvElementFunction
{
public:
    void Reset() override { m_count = 0; }
    // Numbers the evaluations 1, 2, 3 and so on. Reset starts the count again from 1.
    TKREvValue Compute() override { return TKREvValue::fromInteger(++m_count); }

private:
    std::int32_t m_count = 0;
};

KR_FUNCTION(FnResetExpr)
{
    // Asks the report host to reset the expression named by the single string argument. Otherwise,
    // or without a host, nothing happens. Either way the result is an empty text.
    if (ArgCount() == 1 && Arg(0).kind == rkString)
        if (TKRReportHost *host = ReportHost())
            host->ResetExpression(Arg(0).string());
    return TKREvValue::fromAnsi({});
}

} // namespace

// Registers each function class under its upper-case name.
void AddAggregateFunctions(ClassTable &t)
{
    t.insert(QStringLiteral("SUM"), KRFunctionClass<FnSum>);
    t.insert(QStringLiteral("AVERAGE"), KRFunctionClass<FnAverage>);
    t.insert(QStringLiteral("MAX"), KRFunctionClass<FnExtreme<true>>);
    t.insert(QStringLiteral("MIN"), KRFunctionClass<FnExtreme<false>>);
    t.insert(QStringLiteral("COUNT"), KRFunctionClass<FnCount>);
    t.insert(QStringLiteral("COUNTER"), KRFunctionClass<FnCounter>);
    t.insert(QStringLiteral("RESETEXPR"), KRFunctionClass<FnResetExpr>);
}

} // namespace korvel::fn
