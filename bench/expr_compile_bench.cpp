// Compiling long expression texts: flat chains of terms, chains that mix
// '+' and '-', and deep parentheses. The time per term must stay flat as the
// chain grows; texts past the length cap are refused at once.
//
// Run: build/bench/expr_compile_bench
#include "expr/evaluator.h"
#include "platform/formatsettings.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

using namespace korvel;

QString chain(int terms, const QString &op)
{
    QStringList parts;
    parts.reserve(terms);
    for (int i = 0; i < terms; ++i)
        parts << QString::number(i % 10);
    return parts.join(op);
}

void compileEach(benchmark::State &state, const QString &text)
{
    for (auto _ : state) {
        TKREvaluator e;
        e.Compile(text);
        benchmark::DoNotOptimize(e.Queue());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CompilePlusChain(benchmark::State &state)
{
    compileEach(state, chain(int(state.range(0)), QStringLiteral(" + ")));
}
BENCHMARK(BM_CompilePlusChain)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_CompileMinusChain(benchmark::State &state)
{
    compileEach(state, chain(int(state.range(0)), QStringLiteral(" - ")));
}
BENCHMARK(BM_CompileMinusChain)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_CompileDivideChain(benchmark::State &state)
{
    compileEach(state, chain(int(state.range(0)), QStringLiteral("/")));
}
BENCHMARK(BM_CompileDivideChain)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// 100,000 terms: past the length cap, refused before parsing.
void BM_CompileHundredThousandTerms(benchmark::State &state)
{
    compileEach(state, chain(int(state.range(0)), QStringLiteral(" + ")));
}
BENCHMARK(BM_CompileHundredThousandTerms)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CompileNestedParentheses(benchmark::State &state)
{
    const int depth = int(state.range(0));
    compileEach(state, QString(depth, QLatin1Char('(')) + QLatin1Char('1') + QString(depth, QLatin1Char(')')));
}
BENCHMARK(BM_CompileNestedParentheses)->Arg(1000)->Arg(10000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    FormatSettings::setCurrent(FormatSettings::dutch());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
