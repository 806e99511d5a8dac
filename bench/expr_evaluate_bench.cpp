// Evaluation speed of a compiled expression over dataset fields, and proof
// that evaluating numeric expressions does not touch the heap.
//
// Run: build/bench/expr_evaluate_bench (KORVEL_DEMO_DB may name the database).
#include "expr/evaluator.h"
#include "platform/data/adoconnection.h"
#include "platform/data/sqldataset.h"
#include "platform/formatsettings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts every call to the replaced operator new anywhere in the process; the benchmarks compare
// its value before and after their loops.
std::atomic<long long> allocations{0};

} // namespace

// A replacement for the global operator new. It counts the call, asks malloc for at least one byte
// so a zero-size request still gets a distinct pointer, and throws bad_alloc when malloc fails.
void *operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The array form forwards to the scalar one, so array allocations are counted too.
void *operator new[](std::size_t size) { return operator new(size); }
// Memory comes from malloc, so every delete form, sized or not, frees it with free and ignores the
// size.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace korvel;

// Ten operators over three fields and a SUM aggregate.
const char *const expression =
    "(rit_km * 2.5 + rit_personen * 3 - 1) / 2 + rit_km * rit_personen - 4 + SUM(rit_km) * 0.5";

// Opens the demo database and reads three ride columns. The list holds this query as the only
// dataset that the evaluators see.
struct Rides
{
    TADOConnection ado;
    TADOQuery query;
    TKRDataSetList list;

    Rides()
    {
        const QString db = qEnvironmentVariable("KORVEL_DEMO_DB", QStringLiteral(KORVEL_DEMO_DB_DEFAULT));
        ado.SetConnectionString(QStringLiteral("Data Source=") + db);
        query.setObjectName(QStringLiteral("Ritten"));
        query.SetConnection(&ado);
        query.SetSQLText(QStringLiteral("select rit_id, rit_km, rit_personen from ritten"));
        query.Open();
        list << &query;
    }
};

// A function-local static, built on the first call, so all three benchmarks share one open query.
Rides &rides()
{
    static Rides r;
    return r;
}

void BM_EvaluateCompiled(benchmark::State &state)
{
    Rides &r = rides();
    r.query.First();
    TKREvaluator e;
    e.SetDataSets(&r.list);
    e.Compile(QString::fromLatin1(expression));
    // One Accumulate first gives SUM a value, so the check that the result is a float sees a real
    // result.
    e.Accumulate();
    if (e.Evaluate().kind != rkFloat)
        state.SkipWithError("the expression does not give a float");
    // The count is read after setup, so allocations made by Compile and the first evaluation are
    // left out.
    const long long before = allocations.load();
    long long evaluations = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.Evaluate());
        ++evaluations;
    }
    const long long allocated = allocations.load() - before;
    state.counters["evaluations_per_s"] = benchmark::Counter(double(evaluations), benchmark::Counter::kIsRate);
    // If there are no evaluations, the counter reports 0 instead of dividing by zero.
    state.counters["allocations_per_evaluation"] = evaluations ? double(allocated) / double(evaluations) : 0.0;
}
BENCHMARK(BM_EvaluateCompiled)->Iterations(1000000)->Unit(benchmark::kNanosecond);

// Accumulating reads every field and updates the SUM on each step.
void BM_AccumulateCompiled(benchmark::State &state)
{
    Rides &r = rides();
    // The cursor stays on the first record, so each step reads the same row again.
    r.query.First();
    TKREvaluator e;
    e.SetDataSets(&r.list);
    e.Compile(QString::fromLatin1(expression));
    const long long before = allocations.load();
    long long steps = 0;
    for (auto _ : state) {
        e.Accumulate();
        ++steps;
    }
    const long long allocated = allocations.load() - before;
    state.counters["accumulations_per_s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
    state.counters["allocations_per_accumulation"] = steps ? double(allocated) / double(steps) : 0.0;
}
BENCHMARK(BM_AccumulateCompiled)->Iterations(1000000)->Unit(benchmark::kNanosecond);

// For comparison: what a record step of the dataset costs next to it.
void BM_EvaluatePerRecord(benchmark::State &state)
{
    Rides &r = rides();
    TKREvaluator e;
    e.SetDataSets(&r.list);
    e.Compile(QString::fromLatin1(expression));
    r.query.First();
    for (auto _ : state) {
        // At Eof the walk starts over from the first record, so the million iterations run
        // whatever the table's row count.
        if (r.query.Eof())
            r.query.First();
        e.Accumulate();
        benchmark::DoNotOptimize(e.Evaluate());
        r.query.Next();
    }
}
BENCHMARK(BM_EvaluatePerRecord)->Iterations(1000000)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    // The Dutch format settings are set before any benchmark compiles or evaluates an expression.
    QCoreApplication app(argc, argv);
    korvel::FormatSettings::setCurrent(korvel::FormatSettings::dutch());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
