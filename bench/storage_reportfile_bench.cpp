// Loading and saving the largest demo report, 1,000 times each.
// Run: build/bench/storage_reportfile_bench [path of a .KR3 file]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "datasetup/runtimedatamodule.h"
#include "platform/classregistry.h"
#include "platform/component.h"
#include "platform/data/bdedatasets.h"
#include "report/design/classregistration.h"
#include "report/design/designreport.h"
#include "storage/fileparts.h"
#include "storage/reportwriter.h"

using namespace korvel;

namespace {

// Set in main after benchmark::Initialize has taken out the flags it knows, from the first
// remaining argument or else the largest demo report; both benchmarks read the file again through
// reportBytes.
QString g_reportPath;

// The window that holds the report while it is read and written.
class Window : public QWidget, public Component
{
public:
    // The window is its own Component, and it is passed as owner and parent to both the report and
    // the writer, so they are created inside one form like a stored layout expects.
    Window() : Component(this)
    {
        setObjectName(QStringLiteral("ReportDesignForm"));
        report = new TDesignKorvelReport(this, this);
        report->setObjectName(QStringLiteral("KorvelReport"));
        writer = new TKRReportWriter(this, this);
        writer->SetParentControl(report);
    }
    ~Window() override
    {
        // Marks the component as being destroyed before the writer is deleted by hand, ahead of
        // the QWidget teardown.
        setState(Destroying, true);
        delete writer;
    }
    TDesignKorvelReport *report;
    TKRReportWriter *writer;
};

// An empty array means the file could not be opened or was empty; either way both benchmarks skip
// with an error instead of timing nothing.
QByteArray reportBytes()
{
    QFile f(g_reportPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void LoadReport(benchmark::State &state)
{
    const QByteArray bytes = reportBytes();
    if (bytes.isEmpty()) {
        state.SkipWithError("report file not found");
        return;
    }
    // One window serves every iteration, so each timed load reads the same bytes into the report
    // that the previous load filled.
    Window window;
    for (auto _ : state)
        window.writer->LoadReportBytes(bytes);
    // kIsRate divides the iteration count by elapsed time, giving reports per second; the byte
    // count gives input bytes per second.
    state.counters["reports/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

void SaveReport(benchmark::State &state)
{
    const QByteArray bytes = reportBytes();
    if (bytes.isEmpty()) {
        state.SkipWithError("report file not found");
        return;
    }
    Window window;
    // Loaded once outside the timed loop, so the loop times saving alone.
    window.writer->LoadReportBytes(bytes);
    qsizetype written = 0;
    for (auto _ : state) {
        const QByteArray out = window.writer->SaveReportBytes();
        written = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    // Only the size of the last save is compared with the file, so a save of equal length but
    // different bytes still passes.
    if (written != bytes.size())
        state.SkipWithError("the saved report differs in size from the file");
    state.counters["reports/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A fixed 1,000 iterations replaces the library's own choice of count.
BENCHMARK(LoadReport)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveReport)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The largest .KR3 of the program's report folder beside the demo database.
QString largestDemoReport()
{
    // QDir::Size sorts the largest file first; with no .KR3 in RAPPORTEN the path is empty and
    // both benchmarks skip.
    const QDir folder(QFileInfo(QStringLiteral(KORVEL_DEMO_DB_DEFAULT)).dir().filePath(QStringLiteral("RAPPORTEN")));
    const QStringList files = folder.entryList({QStringLiteral("*.KR3")}, QDir::Files, QDir::Size);
    return files.isEmpty() ? QString() : folder.filePath(files.first());
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication exists so the widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The class registrations come before any benchmark so loading can create report, storage and
    // dataset objects by their stored class names.
    RegisterReportClasses();
    RegisterStorageClasses();
    ClassRegistry::instance().registerClass<TQuery>(QStringLiteral("TQuery"));
    ClassRegistry::instance().registerClass<TTable>(QStringLiteral("TTable"));
    benchmark::Initialize(&argc, argv);
    g_reportPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : largestDemoReport();
    std::fprintf(stderr, "report: %s\n", qPrintable(g_reportPath));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
