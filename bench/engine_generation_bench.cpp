// Generates a rides report into the page store: page header and footer, a
// date group with header and footer totals, a detail band of eight fields and
// a summary. Reports records and pages per second and the peak resident
// memory of each run, so growth with the row count shows up.
#include "engine/engine.h"
#include "engine_bench_support.h"
#include "expr/evaluator.h"
#include "output/printer.h"
#include "platform/data/adoconnection.h"
#include "platform/data/field.h"
#include "platform/data/sqldataset.h"
#include "report/band.h"
#include "report/controller.h"
#include "report/elements/customlabel.h"
#include "report/group.h"
#include "report/report.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace korvel {
namespace {

// Combines a widget and a Component in one object, so a single Form can be both the owner and the
// parent for the query, the report and every element built in BM_GenerateRides, which keeps them
// alive for the whole benchmark.
class Form : public QWidget, public Component
{
public:
    Form() : QWidget(nullptr), Component(this) {}
};

// A label that prints the display text of one named field of a dataset, looking the field up once
// per run instead of once per record.
class Field : public TKRCustomLabel
{
public:
    Field(Component *owner, QWidget *parent, TDataSet *ds, const QString &name)
        : TKRCustomLabel(owner, parent), m_ds(ds), m_name(name) {}
    void BeginElementRun(TCustomKorvelRep *report) override
    {
        TKRCustomLabel::BeginElementRun(report);
        // If FindField finds no field of that name, m_field stays null and PreparePrintText prints
        // an empty string instead of failing.
        m_field = m_ds->FindField(m_name);
    }
    void PreparePrintText() override { SetPrintText(m_field ? m_field->DisplayText() : QString()); }

private:
    TDataSet *m_ds;
    QString m_name;
    TField *m_field = nullptr;
};

// A label that computes an expression with its own evaluator, adds to its aggregates on accumulate
// notifications and, when reset is set, starts them again after each print, which turns a running
// SUM into a per-group subtotal.
class Total : public TKRCustomLabel
{
public:
    Total(Component *owner, QWidget *parent, const QString &expression, bool reset)
        : TKRCustomLabel(owner, parent), m_expression(expression), m_reset(reset) {}
    void BeginElementRun(TCustomKorvelRep *report) override
    {
        TKRCustomLabel::BeginElementRun(report);
        // Data sets and the function environment are given to the evaluator before Compile, and
        // the aggregates are zeroed last, so a second GeneratePages does not carry totals over
        // from the first.
        m_ev.SetDataSets(&report->Run().dataSets);
        m_ev.SetEnvironment(report->Functions());
        m_ev.Compile(m_expression);
        report->MainController()->RegisterExpression(this);
        m_ev.ResetAggregates();
    }
    void EndElementRun() override
    {
        // Pairs with the Compile in BeginElementRun; the evaluator is released before the base
        // class ends its run.
        m_ev.Release();
        TKRCustomLabel::EndElementRun();
    }
    void BandNotification(int op) override
    {
        // Only NotifyAccumulate feeds the evaluator; every other band notification is ignored.
        if (op == NotifyAccumulate)
            m_ev.Accumulate();
    }
    void PreparePrintText() override
    {
        const TKREvValue v = m_ev.Evaluate();
        // Floats get two decimals (1234.5 prints as "1234.50"), integers print plain, and any
        // other kind, such as the page footer's text, goes through string().
        SetPrintText(v.kind == rkFloat ? QString::number(v.floatValue, 'f', 2)
                                       : v.kind == rkInteger ? QString::number(v.intValue) : v.string());
    }
    void PrintAt(double x, double y) override
    {
        TKRCustomLabel::PrintAt(x, y);
        // With reset true, as in the group footer, the next date group starts its sums at zero;
        // the page footer and summary pass false, so the summary sums every ride.
        if (m_reset)
            m_ev.ResetAggregates();
    }

private:
    QString m_expression;
    bool m_reset;
    TKREvaluator m_ev;
};

void BM_GenerateRides(benchmark::State &state)
{
    const int rows = int(state.range(0));
    InstallReportEngine();
    RideDatabase db(rows);
    Form form;
    TADOQuery rides(&form);
    // This object name is the prefix the group and totals use in texts such as Ritten.rit_datum.
    rides.setObjectName(QStringLiteral("Ritten"));
    rides.SetConnection(&db.ado);
    // rit_datum is derived from i / 120, so ordering by rit_id also orders by date. With 10,000
    // rows, day 0 holds rows 1 to 119 and each later day holds 120 rows, which gives 84 date
    // groups.
    rides.SetSQLText(QStringLiteral("select * from veel order by rit_id"));
    rides.Open();

    auto *report = new TKorvelRep(&form, &form);
    report->SetShowProgress(false);
    report->Page()->SetPaperSize(TKRPaperSize::A4);
    report->SetDataSet(&rides);
    auto band = [&](TKRBandType type, double h) {
        TKRBand *b = report->CreateBand(type);
        b->Size()->SetNative(TKRBandSize::iHeight, h);
        return b;
    };
    // Every element sits at the top of its band with a height of 45; only its left edge and width
    // vary.
    auto place = [](TKRPrintable *e, double left, double width) {
        e->Size()->SetNative(TKRPrintableSize::iLeft, left);
        e->Size()->SetNative(TKRPrintableSize::iTop, 0);
        e->Size()->SetNative(TKRPrintableSize::iWidth, width);
        e->Size()->SetNative(TKRPrintableSize::iHeight, 45);
        e->show();
    };
    auto label = [&](TKRCustomBand *b, const QString &text, double left) {
        auto *l = new TKRLabel(&form, b);
        l->SetCaption(text);
        place(l, left, 400);
    };
    auto field = [&](TKRCustomBand *b, const char *name, double left) {
        auto *f = new Field(&form, b, &rides, QString::fromLatin1(name));
        f->SetAutoSize(false);
        place(f, left, 220);
    };
    auto total = [&](TKRCustomBand *b, const char *expression, double left, bool reset) {
        auto *t = new Total(&form, b, QString::fromLatin1(expression), reset);
        t->SetAutoSize(false);
        place(t, left, 300);
    };

    label(band(rbPageHeader, 60), QStringLiteral("Rittenoverzicht"), 0);
    total(band(rbPageFooter, 60), "'Pagina ' + PAGENUMBER", 0, false);
    auto *day = new TKRGroup(&form, report);
    day->setObjectName(QStringLiteral("Dag"));
    day->SetExpression(QStringLiteral("Ritten.rit_datum"));
    day->Size()->SetNative(TKRBandSize::iHeight, 50);
    day->show();
    field(day, "rit_datum", 0);
    TKRBand *detail = band(rbDetail, 45);
    const char *fields[] = {"rit_id", "rit_datum", "rit_tijd", "rit_ophaalplaats", "rit_bestemmingplaats",
                            "rit_personen", "rit_km", "rit_prijs_excl"};
    // The eight detail fields start 235 apart, at 0, 235 and so on up to 1645, and each is 220
    // wide, so neighbouring fields never overlap.
    for (int i = 0; i < 8; ++i)
        field(detail, fields[i], i * 235);
    TKRBand *footer = band(rbGroupFooter, 50);
    // Attaching the footer band to the group is what prints the two subtotals at each change of
    // date.
    day->SetFooterBand(footer);
    total(footer, "SUM(Ritten.rit_prijs_excl)", 0, true);
    total(footer, "SUM(Ritten.rit_km)", 400, true);
    total(band(rbSummary, 50), "SUM(Ritten.rit_prijs_excl)", 0, false);

    int pages = 0;
    long peak = 0;
    for (auto _ : state) {
        // Writing "5" to clear_refs sets VmHWM back to the current resident size, so the peak read
        // afterwards belongs to this run alone.
        resetPeak();
        report->GeneratePages();
        pages = report->Printer()->PageCount();
        peak = std::max(peak, peakKiB());
        state.PauseTiming();
        // Replacing the printer happens with timing paused, so only the page generation is
        // measured.
        report->ReplacePrinter(nullptr);
        state.ResumeTiming();
    }
    // Treated as a rate, rows × iterations divided by the run time gives records per second.
    state.counters["records/s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages/s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages"] = pages;
    // VmHWM is in KiB, so dividing by 1024 gives MiB.
    state.counters["peak_MiB"] = double(peak) / 1024.0;
}

// Each row count runs exactly once, because a single run of 100,000 rows already takes long enough
// to measure.
BENCHMARK(BM_GenerateRides)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace korvel

int main(int argc, char **argv)
{
    // An offscreen platform is set only when none is given, so widgets can be created without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
