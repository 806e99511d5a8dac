// Exports a rides report to PDF through RunExport, next to generating the
// same report into the page store: page header and footer, a date group with
// footer totals, a detail band of eight fields and a summary, with the
// report's own field and expression elements. Reports pages per second, the
// file size and the peak resident memory of each run.
#include "engine/engine.h"
#include "engine_bench_support.h"
#include "output/export/pdffilter.h"
#include "output/exportfilter.h"
#include "output/printer.h"
#include "platform/data/adoconnection.h"
#include "platform/data/sqldataset.h"
#include "report/band.h"
#include "report/elements/customlabel.h"
#include "report/elements/textelements.h"
#include "report/group.h"
#include "report/report.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace korvel {
namespace {

// Combines a widget and a Component in one object, so a single Form is both the owner and the
// parent of the query, the report and its elements.
class Form : public QWidget, public Component
{
public:
    Form() : QWidget(nullptr), Component(this) {}
};

// The rides report on form, reading rides.
TKorvelRep *buildReport(Form &form, TADOQuery &rides)
{
    auto *report = new TKorvelRep(&form, &form);
    report->SetShowProgress(false);
    report->Page()->SetPaperSize(TKRPaperSize::A4);
    report->SetDataSet(&rides);
    auto band = [&](TKRBandType type, double h) {
        TKRBand *b = report->CreateBand(type);
        b->Size()->SetNative(TKRBandSize::iHeight, h);
        return b;
    };
    auto place = [](TKRPrintable *e, double left, double width) {
        e->Size()->SetNative(TKRPrintableSize::iLeft, left);
        e->Size()->SetNative(TKRPrintableSize::iTop, 0);
        e->Size()->SetNative(TKRPrintableSize::iWidth, width);
        e->Size()->SetNative(TKRPrintableSize::iHeight, 45);
        e->show();
    };
    auto field = [&](TKRCustomBand *b, const char *name, double left) {
        // Unlike the generation benchmark's own label, this is the report's own data-bound text
        // element, tied to rides and a field name.
        auto *f = new TKRDBText(&form, b);
        f->SetDataSet(&rides);
        f->SetDataField(QString::fromLatin1(name));
        f->SetAutoSize(false);
        place(f, left, 220);
    };
    auto expression = [&](TKRCustomBand *b, const char *text, double left, bool reset) {
        auto *e = new TKRExpr(&form, b);
        e->SetExpression(QString::fromLatin1(text));
        // Reset after print gives the group footer per-date subtotals; the page footer and summary
        // pass false.
        e->SetResetAfterPrint(reset);
        e->SetAutoSize(false);
        place(e, left, 300);
        return e;
    };

    auto *title = new TKRLabel(&form, band(rbPageHeader, 60));
    // The caption holds non-ASCII letters, so the PDF run also puts the text encoding set in Setup
    // to work.
    title->SetCaption(QStringLiteral("Rittenoverzicht café België"));
    place(title, 0, 600);
    expression(band(rbPageFooter, 60), "'Pagina ' + PAGENUMBER", 0, false);
    auto *day = new TKRGroup(&form, report);
    day->setObjectName(QStringLiteral("Dag"));
    day->SetExpression(QStringLiteral("Ritten.rit_datum"));
    day->Size()->SetNative(TKRBandSize::iHeight, 50);
    day->show();
    field(day, "rit_datum", 0);
    TKRBand *detail = band(rbDetail, 45);
    const char *fields[] = {"rit_id", "rit_datum", "rit_tijd", "rit_ophaalplaats", "rit_bestemmingplaats",
                            "rit_personen", "rit_km", "rit_prijs_excl"};
    for (int i = 0; i < 8; ++i)
        field(detail, fields[i], i * 235);
    TKRBand *footer = band(rbGroupFooter, 50);
    day->SetFooterBand(footer);
    expression(footer, "SUM(Ritten.rit_prijs_excl)", 0, true);
    expression(footer, "SUM(Ritten.rit_km)", 400, true);
    expression(band(rbSummary, 50), "SUM(Ritten.rit_prijs_excl)", 0, false)->SetMaster(report);
    return report;
}

// Members are built in declaration order: db first, so its connection exists before rides
// connects, and form before rides, which is constructed with form as its parent.
struct Setup
{
    explicit Setup(int rows) : db(rows), rides(&form)
    {
        // The engine is installed inside the constructor body, after every member has been built
        // but before buildReport creates any report objects.
        InstallReportEngine();
        rides.setObjectName(QStringLiteral("Ritten"));
        rides.SetConnection(&db.ado);
        rides.SetSQLText(QStringLiteral("select * from veel order by rit_id"));
        rides.Open();
        report = buildReport(form, rides);
        pdf.SetTextEncoding(TKRTextEncoding::DefaultEncoding);
    }
    RideDatabase db;
    Form form;
    TADOQuery rides;
    TKorvelRep *report = nullptr;
    TKRPDFFilter pdf; // registers the format, as the main window does
};

// Exports the same report to PDF once per iteration and reports pages, file size and peak memory.
void BM_ExportRidesToPdf(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Setup setup(rows);
    // The filter is found by its "PDF" extension; if no entry is registered, the benchmark stops
    // with an error instead of timing nothing.
    const TKRExportFilterLibraryEntry *entry = TKRExportFilterLibrary::instance().FindByExtension(QStringLiteral("PDF"));
    if (!entry) {
        state.SkipWithError("no PDF filter registered");
        return;
    }
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("ritten.pdf"));
    // The page count comes from a run into the page store beforehand.
    setup.report->GeneratePages();
    const int pages = setup.report->Printer()->PageCount();
    // The page count is read before the printer is replaced, because that count is needed for the
    // pages/s rate of the export.
    setup.report->ReplacePrinter(nullptr);
    long peak = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        resetPeak();
        // Each iteration builds a fresh filter aimed at the same file, and unique_ptr destroys it
        // when the iteration ends.
        std::unique_ptr<TKRExportFilter> filter = TKRExportFilterLibrary::create(*entry->FilterClass, file);
        setup.report->RunExport(filter.get());
        peak = std::max(peak, peakKiB());
        state.PauseTiming();
        // The file size is read and the file deleted with timing paused, so the next run writes a
        // new file and the cleanup is not timed.
        bytes = QFileInfo(file).size();
        QFile::remove(file);
        state.ResumeTiming();
    }
    state.counters["records/s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages/s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages"] = pages;
    state.counters["file_MiB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = double(peak) / 1024.0;
}

// Runs the same report as the export benchmark, but into the page store, so the two sets of
// figures can be compared side by side.
void BM_GenerateRidesIntoPageStore(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Setup setup(rows);
    int pages = 0;
    long peak = 0;
    for (auto _ : state) {
        resetPeak();
        setup.report->GeneratePages();
        pages = setup.report->Printer()->PageCount();
        peak = std::max(peak, peakKiB());
        state.PauseTiming();
        setup.report->ReplacePrinter(nullptr);
        state.ResumeTiming();
    }
    state.counters["records/s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages/s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages"] = pages;
    state.counters["peak_MiB"] = double(peak) / 1024.0;
}

BENCHMARK(BM_GenerateRidesIntoPageStore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportRidesToPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace korvel

int main(int argc, char **argv)
{
    // An offscreen platform is set only when none is given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
