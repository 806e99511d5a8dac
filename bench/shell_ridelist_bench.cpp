// The ride list (bench/Rittenlijst.KR3: page header, a month group with
// COUNT/SUM footer, eight fields per row, summary) exported by the program
// itself, the way a batch job runs it: korvel-rapport --export FORMAT.
//
//   shell_ridelist_bench                 10,000 and 100,000 rows
//   shell_ridelist_bench 1000000         the given row counts instead
//   shell_ridelist_bench --formats pdf,krp 100000
//   shell_ridelist_bench --keep 100000    leaves the folders (program, database,
//                                         outputs) for a profiler, and names them
//
// Every case runs in a child process of its own, so each peak resident size
// is that case's alone (wait4 hands back the child's rusage: CPU time and
// peak). Next to the exports runs the floor: a bare QSqlQuery walk of the
// same rows reading all nine columns, in a child as well. The table gives
// wall and CPU (user+sys) seconds, rows/s, pages/s, peak MiB and wall time
// and CPU time as multiples of the floor's; a busy machine stretches wall
// time, CPU time less so. "start" is the program starting and stopping without a report.

#include "ridelist_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

extern char **environ;

namespace {

struct Measured
{
    bool ok = false;
    double wall = 0, cpu = 0, peakMiB = 0;
    QString out;
};

// Runs program with arguments as a child, its output into outFile.
Measured runChild(const QString &program, const QStringList &arguments, const QString &outFile)
{
    QList<QByteArray> storage;
    storage << QFile::encodeName(program);
    for (const QString &a : arguments)
        storage << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = QFile::encodeName(outFile);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    Measured m;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return m;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return m;
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m.peakMiB = double(usage.ru_maxrss) / 1024.0;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile f(outFile);
    if (f.open(QIODevice::ReadOnly))
        m.out = QString::fromLocal8Bit(f.readAll());
    return m;
}

// The floor, in the child: every row and column read once.
int walk(const QString &database)
{
    qint64 rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("walk"));
        db.setDatabaseName(database);
        if (!db.open())
            return 1;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT id, datum, maand, chauffeur, klant, van, naar, km, prijs FROM ritlijst ORDER BY id")))
            return 1;
        qint64 sink = 0;
        while (q.next()) {
            ++rows;
            for (int c = 0; c < 9; ++c)
                sink += q.value(c).toString().size();
        }
        std::printf("%lld rows %lld chars\n", (long long) rows, (long long) sink);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("walk"));
    return rows > 0 ? 0 : 1;
}

void printRow(const char *what, int rows, int pages, const Measured &m, const Measured *floor)
{
    if (!m.ok) {
        std::printf("%-7s %9d  failed: %s\n", what, rows, qPrintable(m.out.trimmed()));
        return;
    }
    const double perSecond = m.wall > 0 ? rows / m.wall : 0;
    const bool withFloor = floor && floor->ok && floor->wall > 0 && floor->cpu > 0;
    std::printf("%-7s %9d %7d %8.3f %8.3f %10.0f %9.0f %8.1f %7.1fx %7.1fx %8.2f\n", what, rows, pages, m.wall, m.cpu,
                perSecond, pages > 0 && m.wall > 0 ? pages / m.wall : 0.0, m.peakMiB,
                withFloor ? m.wall / floor->wall : 0.0, withFloor ? m.cpu / floor->cpu : 0.0,
                rows > 0 ? m.wall * 1e6 / rows : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--walk") {
        QCoreApplication app(argc, argv);
        return walk(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    QList<int> counts;
    bool keep = false;
    QStringList formats = {QStringLiteral("krp"), QStringLiteral("pdf"), QStringLiteral("csv"), QStringLiteral("txt")};
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--formats") && i + 1 < args.size())
            formats = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (args[i] == QLatin1String("--keep"))
            keep = true;
        else if (args[i].toInt() > 0)
            counts << args[i].toInt();
        else {
            std::fprintf(stderr, "usage: %s [--formats krp,pdf,csv,txt] [--keep] [rows...]\n", argv[0]);
            return 2;
        }
    }
    if (counts.isEmpty())
        counts = {10000, 100000};

    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("ridelist-XXXXXX")));
    dir.setAutoRemove(!keep);
    const QString self = QCoreApplication::applicationFilePath();
    // The program reads its parameter file beside itself: each row count
    // gets a folder with a copy of the program and a database of its own.
    const QString original = QStringLiteral(KORVEL_PROGRAM);
    const QString report = QStringLiteral(KORVEL_BENCH_DIR "/Rittenlijst.KR3");

    std::printf("%-7s %9s %7s %8s %8s %10s %9s %8s %8s %8s %8s\n", "case", "rows", "pages", "wall_s", "cpu_s", "rows/s",
                "pages/s", "peak_MiB", "wall/fl", "cpu/fl", "us/row");
    for (const int rows : counts) {
        const QString folder = dir.filePath(QStringLiteral("rows%1").arg(rows));
        QDir().mkpath(folder);
        const QString database = QDir(folder).filePath(QStringLiteral("ritten.db"));
        const QString made = korvel::ridelist::makeRideDatabase(database, rows);
        if (!made.isEmpty()) {
            std::fprintf(stderr, "database: %s\n", qPrintable(made));
            return 1;
        }
        QFile parameters(QDir(folder).filePath(QStringLiteral("p_parameters.xml")));
        if (!parameters.open(QIODevice::WriteOnly) || parameters.write(korvel::ridelist::parameterFile(database)) < 0)
            return 1;
        parameters.close();
        const QString program = QDir(folder).filePath(QStringLiteral("korvel-rapport"));
        if (!QFile::copy(original, program)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(original));
            return 1;
        }
        const QString log = QDir(folder).filePath(QStringLiteral("uit.log"));

        const Measured floor = runChild(self, {QStringLiteral("--walk"), database}, log);
        printRow("floor", rows, 0, floor, nullptr);
        printRow("start", 0, 0, runChild(program, {QStringLiteral("--list-formats")}, log), nullptr);
        int pages = 0;
        for (const QString &format : formats) {
            const QString out = QDir(folder).filePath(QStringLiteral("ritten.") + format);
            const Measured m = runChild(program, {QStringLiteral("--export"), format, report, out}, log);
            const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("\\((\\d+) pagina")).match(m.out);
            if (count.hasMatch())
                pages = count.captured(1).toInt();
            printRow(qPrintable(format), rows, pages, m, &floor);
            if (!keep)
                QFile::remove(out);
        }
        if (keep) {
            std::printf("kept: %s\n", qPrintable(folder));
            continue;
        }
        QFile::remove(program);
        QFile::remove(database);
    }
    return 0;
}
