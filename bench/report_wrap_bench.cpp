// Wrapping a field value of a megabyte with the real text measurement the
// elements use: one unbroken word, and ordinary words. The time must grow
// with the text, not with its square; cut at an element's height, a
// megabyte takes milliseconds.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/report_wrap_bench
#include "platform/textmeasure.h"
#include "report/elements/customlabel.h"
#include "report/report.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>

namespace {

using namespace korvel;

TKRWrapOptions elementOptions()
{
    TKRWrapOptions o;
    o.width = 300; // about 8 cm at 96 dpi
    // Measured as the elements measure: one set of metrics for the whole wrap.
    const QFontMetricsF metrics = TextMeasure::metrics(QFont(QStringLiteral("Arial"), 10));
    o.textWidth = [metrics](const QString &s) { return int(std::nearbyint(metrics.horizontalAdvance(s))) + 1; };
    return o;
}

void wrapEach(benchmark::State &state, const QString &text)
{
    const TKRWrapOptions o = elementOptions();
    for (auto _ : state)
        benchmark::DoNotOptimize(WrapTextLines({text}, o));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_WrapUnbrokenWord(benchmark::State &state)
{
    wrapEach(state, QString(state.range(0), QLatin1Char('W')));
}
BENCHMARK(BM_WrapUnbrokenWord)->Arg(10000)->Arg(100000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_WrapWords(benchmark::State &state)
{
    wrapEach(state, QStringLiteral("rit naar Amsterdam-Zuid ").repeated(state.range(0) / 24));
}
BENCHMARK(BM_WrapWords)->Arg(10000)->Arg(100000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Words of a few hundred characters: each is cut, the rest dropped.
void BM_WrapLongWords(benchmark::State &state)
{
    wrapEach(state, (QString(400, QLatin1Char('x')) + QLatin1Char(' ')).repeated(state.range(0) / 401));
}
BENCHMARK(BM_WrapLongWords)->Arg(100000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// What an element without AutoStretch does while printing: wrap only the
// lines its height shows.
void BM_WrapMegabyteCutAtHeight(benchmark::State &state)
{
    TKRWrapOptions o = elementOptions();
    o.maxLines = 5;
    const QString text = QStringLiteral("rit naar Amsterdam-Zuid ").repeated((1 << 20) / 24);
    for (auto _ : state)
        benchmark::DoNotOptimize(WrapTextLines({text}, o));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_WrapMegabyteCutAtHeight)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
