// Opening and walking 1,000,000 rows: the data layer against a bare
// QSqlQuery loop over the same SQLite file, in the same run.
//
//   build-data/bench/platform_dataset_bench
//
// rows/s is items_per_second; the layer also reports the heap held by the
// open dataset per row (bytes_per_row).

#include "platform/data/sqldataset.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace korvel;

namespace {

constexpr int kRows = 1000000;
// Both benchmarks run the same statement, so they read the same four columns.
const QString kSql = QStringLiteral("select id, naam, bedrag, datum from rijen");

// Held on the heap until the end of main, so the temporary directory and its database outlive
// every benchmark.
QTemporaryDir *g_dir = nullptr;
QString g_file;

void buildDatabase()
{
    g_dir = new QTemporaryDir;
    g_file = g_dir->filePath(QStringLiteral("bench.db"));
    {
        // The connection and query live in an inner scope, so both are gone before removeDatabase
        // drops the named connection, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
        db.setDatabaseName(g_file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE rijen (id INTEGER PRIMARY KEY, naam VARCHAR(40), bedrag FLOAT, datum DATE)"));
        // For row i, naam is 'klant ' followed by i % 977, bedrag is (i % 10000) / 100.0 and datum
        // is i % 365 days after the first of January; row 12345 gets 23.45 and klant 625.
        q.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO rijen SELECT i, 'klant ' || (i % 977), (i % 10000) / 100.0, "
            "date('2026-01-01', '+' || (i % 365) || ' days') FROM n").arg(kRows));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
}

// glibc's mallinfo2: bytes in use in the malloc arenas plus bytes held in mmapped blocks.
size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_BareQSqlQuery(benchmark::State &state)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    db.setDatabaseName(g_file);
    db.open();
    for (auto _ : state) {
        QSqlQuery q(db);
        // Forward-only stops the driver from keeping rows it has already passed.
        q.setForwardOnly(true);
        q.exec(kSql);
        qint64 rows = 0;
        while (q.next()) {
            for (int c = 0; c < 4; ++c) {
                QVariant v = q.value(c);
                benchmark::DoNotOptimize(v);
            }
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    db.close();
    // The handle is emptied before removeDatabase, so no copy of the "bare" connection remains.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

void BM_DataLayer(benchmark::State &state)
{
    TADOConnection ado;
    ado.SetConnectionString(QStringLiteral("Data Source=") + g_file);
    ado.Open();
    double bytesPerRow = 0;
    for (auto _ : state) {
        TADOQuery q;
        q.SetConnection(&ado);
        q.SetSQLText(kSql);
        // Heap growth across Open divided by kRows; for example, 80,000,000 bytes gives 80 bytes
        // per row.
        const size_t before = heapInUse();
        q.Open();
        bytesPerRow = double(heapInUse() - before) / kRows;
        const QList<TField *> &fields = q.Fields();
        qint64 rows = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            for (TField *f : fields) {
                QVariant v = f->Value();
                benchmark::DoNotOptimize(v);
            }
            ++rows;
        }
        // Checks both the rows actually walked and the count the dataset reports.
        if (rows != kRows || q.RecordCount() != kRows)
            state.SkipWithError("wrong row count");
        q.Close();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["bytes_per_row"] = bytesPerRow;
}

// Each benchmark keeps running for at least two seconds, so a million-row pass is repeated enough
// times to measure.
BENCHMARK(BM_BareQSqlQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DataLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The database is built before the benchmarks run, so its build time is not measured.
    buildDatabase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
