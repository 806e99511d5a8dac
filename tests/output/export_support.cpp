/*
 * Supports the export tests with a fake report that answers constants and page geometry, a driver
 * that feeds pages of positioned texts through any export filter, and demo rides read from the
 * SQLite demo database and laid out as report pages. Further helpers run external programs for
 * office conversion and Python decoding, and a fake element source is installed through the
 * document export hooks. Tests usually build pages with ridesReport from demoRides, pass them to
 * runExport, then read the result back with readAll or an external program.
 */
#include "export_support.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

namespace korvel::test {

// value is set only when the name is found; otherwise it is left as the caller had it.
bool FakeExportReport::exportConstant(const QString &name, int &value) const
{
    const auto it = constants.constFind(name);
    if (it == constants.cend())
        return false;
    value = it.value();
    return true;
}

// 210 by 297 mm with 10 mm margins, in the 0.1 mm units the text positions also use.
TKRExportPageGeometry FakeExportReport::a4()
{
    TKRExportPageGeometry g;
    g.paperWidth = 2100;
    g.paperLength = 2970;
    g.topMargin = g.bottomMargin = g.leftMargin = g.rightMargin = 100;
    g.paperSize = TKRPaperSize::A4;
    return g;
}

void runExport(TKRExportFilter &filter, const QList<ExportPage> &pages, QObject *owner, int paperWidth,
               int paperLength)
{
    filter.Owner = owner;
    filter.Start(paperWidth, paperLength, QFont(QStringLiteral("Arial"), 10));
    filter.EndPage();
    // Each page, even an empty one, gets its own NewPage and EndPage.
    for (const ExportPage &page : pages) {
        filter.NewPage();
        for (const ExportText &t : page) {
            filter.TextOut(t.font, QColor(Qt::white), t.x, t.y, t.alignment, t.text);
            filter.ExportBand(nullptr, 100, t.y, 0);
        }
        filter.EndPage();
    }
    filter.Finish();
}

QList<Ride> demoRides(int count, int offset)
{
    // A fresh name per call keeps calls, and tests running side by side, from sharing a
    // connection.
    const QString connection = QStringLiteral("export-test-%1").arg(QUuid::createUuid().toString());
    QList<Ride> rides;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(demoDatabasePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A database that will not open gives an empty list, which callers catch by checking the
        // size.
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT rit_id, rit_datum, rit_ophaalplaats, rit_bestemmingplaats, rit_km, "
                                     "rit_prijs_incl FROM ritten ORDER BY rit_id LIMIT ? OFFSET ?"));
            q.addBindValue(count);
            q.addBindValue(offset);
            q.exec();
            const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
            while (q.next()) {
                Ride r;
                r.id = q.value(0).toString();
                r.date = QDate::fromString(q.value(1).toString(), Qt::ISODate).toString(QStringLiteral("dd-MM-yyyy"));
                r.from = q.value(2).toString();
                r.to = q.value(3).toString();
                // Dutch formatting uses a decimal comma: 12.5 km gives "12,5", and a price of
                // 1234.5 gives "1.234,50"; priceValue keeps the unformatted number.
                r.km = dutch.toString(q.value(4).toDouble(), 'f', 1);
                r.priceValue = q.value(5).toDouble();
                r.price = dutch.toString(r.priceValue, 'f', 2);
                rides << r;
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rides;
}

QStringList rideColumns(const Ride &ride)
{
    return {ride.id, ride.date, ride.from, ride.to, ride.km, ride.price};
}

QList<ExportPage> ridesReport(const QList<Ride> &rides, int ridesPerPage)
{
    // Columns at these x positions (0.1 mm); km and price right-aligned at
    // their right edge, like numeric fields.
    static const double columnX[] = {100, 250, 500, 900, 1500, 1900};
    static const int columnAlign[] = {0, 0, 0, 0, 1, 1};
    static const char *const headers[] = {"Rit", "Datum", "Van", "Naar", "Km", "Prijs"};
    QFont bold(QStringLiteral("Arial"), 10);
    bold.setBold(true);

    QList<ExportPage> pages;
    // Rounds up and never goes below one: 30 rides at 10 give 3, 17 at 8 give 3, and no rides
    // still give one page with title, headers and page number.
    const int pageCount = qMax(1, int((rides.size() + ridesPerPage - 1) / ridesPerPage));
    for (int p = 0; p < pageCount; ++p) {
        ExportPage page;
        page << ExportText{100, 100, QStringLiteral("Rittenoverzicht"), 0, QFont(QStringLiteral("Arial"), 14)};
        for (int c = 0; c < 6; ++c)
            page << ExportText{columnX[c], 180, QString::fromLatin1(headers[c]), columnAlign[c], bold};
        // Rows start below the header row at 180 and step 45, so 8 rows end at y 545.
        double y = 230;
        for (int i = p * ridesPerPage; i < qMin<qsizetype>(rides.size(), (p + 1) * ridesPerPage); ++i) {
            const QStringList cells = rideColumns(rides.at(i));
            for (int c = 0; c < 6; ++c)
                page << ExportText{columnX[c], y, cells.at(c), columnAlign[c]};
            y += 45;
        }
        page << ExportText{1900, 2800, QStringLiteral("Pagina %1").arg(p + 1), 1};
        pages << page;
    }
    return pages;
}

ProcessResult runProgram(const QString &program, const QStringList &arguments, int timeoutMs, const QByteArray &input)
{
    ProcessResult result;
    QProcess process;
    process.start(program, arguments);
    // When the program cannot start, started stays false and the other fields stay empty.
    if (!expectStarted(process, program))
        return result;
    result.started = true;
    if (!input.isEmpty())
        process.write(input);
    // Closing stdin lets a program that reads its input see the end instead of waiting.
    process.closeWriteChannel();
    // On timeout the process is killed and given five more seconds to end.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A crash or a kill reports -1, so it never passes as exit code 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

ProcessResult officeConvert(const QStringList &files, const QString &format, const QString &outDir)
{
    // A profile of its own, so a conversion never waits for another office
    // instance (or a test running beside this one).
    QTemporaryDir profile;
    // The profile folder is deleted when this function returns, after the conversion has ended.
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                     QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                     QStringLiteral("--outdir"), outDir};
    args += files;
    return runProgram(QStringLiteral("soffice"), args, 240000);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString pythonDecode(const QString &path, const QString &codec)
{
    const ProcessResult r = runProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys; data = open(sys.argv[1], 'rb').read(); "
                        "sys.stdout.buffer.write(data.decode(sys.argv[2]).encode('utf-8'))"),
         path, codec});
    // Python decodes the file with the named codec and hands back UTF-8; on failure the error text
    // comes back inside a marker, so a comparison fails showing why.
    return r.exitCode == 0 ? QString::fromUtf8(r.out) : QStringLiteral("<decode failed: %1>").arg(QString::fromUtf8(r.err));
}

FakeElements::FakeElements()
{
    // The lambdas capture this, so the hooks hold only while this object lives.
    TKRDocumentExportHooks hooks;
    hooks.readGraphic = [this](QObject *o, TKRDocumentGraphic &g) {
        const auto it = m_graphics.constFind(o);
        if (it == m_graphics.cend())
            return false;
        g = *it;
        return true;
    };
    hooks.currentElementName = [this] { return elementName; };
    hooks.currentDetailNumber = [this] { return detailNumber; };
    setDocumentExportHooks(hooks);
}

FakeElements::~FakeElements()
{
    // Empty hooks leave nothing pointing at the destroyed object.
    setDocumentExportHooks({});
}

QObject *FakeElements::add(const TKRDocumentGraphic &graphic)
{
    // Parented to m_parent so it is deleted with this instance; its address is the key readGraphic
    // looks up.
    auto *o = new QObject(&m_parent);
    m_graphics.insert(o, graphic);
    return o;
}

} // namespace korvel::test
