// Appending realistic pages to the page store, with and without compression.
// Reports pages per second, stored bytes per page, the compression ratio and
// the resident memory before and after, which must stay flat: beyond the
// memory limit the page stream lives in its temporary file.
//
//   build/bench/output_pagestore_bench --benchmark_counters_tabular=true
#include "output/printer.h"
#include "output/stream.h"
#include "platform/pagemetafile.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// Returns the value on the /proc/self/status line that starts with field, turned from kB into MB;
// for example, "VmRSS:   204800 kB" gives 200.0. It returns 0 if the file cannot be opened or the
// line is missing.
double residentMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// A ride list page: heading, column titles, 55 detail lines of six columns
// with a rule under each fifth line, a group box and a footer.
void drawRidePage(TKRPrinter &printer, int page)
{
    // Draws on the canvas of the page that NewPage just started; positions are given in the page's
    // own units and converted by DeviceX and DeviceY.
    QPainter &p = *printer.PageCanvas();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QPointF(printer.DeviceX(150), printer.DeviceY(200)), QStringLiteral("Ritoverzicht december 2026"));
    font.setPointSize(8);
    font.setBold(false);
    p.setFont(font);
    static const double columns[] = {150, 400, 700, 1100, 1500, 1850};
    static const char *titles[] = {"Rit", "Datum", "Chauffeur", "Van", "Naar", "Bedrag"};
    for (int c = 0; c < 6; ++c)
        p.drawText(QPointF(printer.DeviceX(columns[c]), printer.DeviceY(320)), QString::fromLatin1(titles[c]));
    p.drawLine(printer.DeviceX(150), printer.DeviceY(335), printer.DeviceX(1950), printer.DeviceY(335));
    for (int line = 0; line < 55; ++line) {
        const int ride = page * 55 + line;
        const double y = 380 + line * 42;
        const qreal base = printer.DeviceY(y);
        p.drawText(QPointF(printer.DeviceX(columns[0]), base), QString::number(100000 + ride));
        p.drawText(QPointF(printer.DeviceX(columns[1]), base),
                   QStringLiteral("%1-12-2026 %2:%3").arg(1 + ride % 28, 2, 10, QLatin1Char('0'))
                       .arg(ride % 24, 2, 10, QLatin1Char('0')).arg(ride % 60, 2, 10, QLatin1Char('0')));
        p.drawText(QPointF(printer.DeviceX(columns[2]), base), QStringLiteral("J. de Vries %1").arg(ride % 37));
        p.drawText(QPointF(printer.DeviceX(columns[3]), base), QStringLiteral("Stationsplein %1").arg(ride % 90));
        p.drawText(QPointF(printer.DeviceX(columns[4]), base), QStringLiteral("Schiphol Plaza %1").arg(ride % 7));
        drawAlignedText(p, QPointF(printer.DeviceX(1950), base), TextAlign::Right | TextAlign::Baseline,
                        QStringLiteral("€ %1,%2").arg(10 + ride % 90).arg(ride % 100, 2, 10, QLatin1Char('0')));
        if (line % 5 == 4)
            p.drawLine(printer.DeviceX(150), printer.DeviceY(y + 12), printer.DeviceX(1950), printer.DeviceY(y + 12));
    }
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRect(QPoint(printer.DeviceX(150), printer.DeviceY(2720)),
                     QPoint(printer.DeviceX(1950), printer.DeviceY(2800))));
    p.drawText(QPointF(printer.DeviceX(170), printer.DeviceY(2770)), QStringLiteral("Pagina %1").arg(page));
}

// Arguments are the page count and whether compression is on (any value other than 0).
void appendPages(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const bool compressed = state.range(1) != 0;
    double rssBefore = 0, rssAfter = 0, bytesPerPage = 0, plainPerPage = 0;
    for (auto _ : state) {
        // A fresh printer per iteration, so each run starts with an empty page stream.
        TKRPrinter printer;
        printer.setCompression(compressed);
        rssBefore = residentMegabytes("VmRSS:");
        printer.BeginDocument();
        for (int n = 1; n <= pages; ++n) {
            printer.NewPage();
            drawRidePage(printer, n);
        }
        printer.EndDocument();
        rssAfter = residentMegabytes("VmRSS:");
        state.PauseTiming();
        bytesPerPage = double(printer.pageList().stream()->size() - 128) / pages;
        qint64 plain = 0;
        // Samples up to 50 evenly spaced pages; with 2000 pages the step is 40, so pages 1, 41, …,
        // 1961 are read back uncompressed to estimate their plain size.
        const int samples = qMin(pages, 50);
        for (int i = 0; i < samples; ++i)
            plain += printer.PageByNumber(1 + i * (pages / samples))->toBytes().size() + 12;
        plainPerPage = double(plain) / samples;
        // The check fails if the stream never moved to its temporary file, because then the
        // flat-memory claim was not tested.
        if (!printer.pageList().stream()->isInFile())
            state.SkipWithError("the page stream never moved to its file");
        state.ResumeTiming();
    }
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["bytes_per_page"] = bytesPerPage;
    // A value below 1 means the stored pages are smaller than their plain form.
    state.counters["ratio"] = bytesPerPage / plainPerPage;
    state.counters["rss_before_MB"] = rssBefore;
    state.counters["rss_after_MB"] = rssAfter;
    // VmHWM is never reset here, so this is the process's peak since start, including earlier
    // argument sets.
    state.counters["peak_rss_MB"] = residentMegabytes("VmHWM:");
}

} // namespace

// All four combinations of 2,000 or 20,000 pages with and without compression, each run once.
BENCHMARK(appendPages)
    ->ArgNames({"pages", "compressed"})
    ->Args({2000, 0})
    ->Args({20000, 0})
    ->Args({2000, 1})
    ->Args({20000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    // The offscreen platform is always forced, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
