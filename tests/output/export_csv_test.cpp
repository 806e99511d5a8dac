/*
 * Exports reports through the comma-separated filter and reads the files back with Python's strict
 * CSV reader. The checks cover page layout, quoting, how nearby texts merge into one column, the
 * separator setting, reusing one filter, empty reports and an unwritable target. The fixture sets
 * the shared export settings to UTF-8 and comma before each test, and restores ASCII and comma
 * afterwards, because those settings outlive any single filter.
 */
#include "export_support.h"

#include "output/export/csvfilter.h"
#include "output/export/exportsettings.h"
#include "output/krerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Python's csv module in strict mode: a stray quote is an error there, not a
// guess. Returns the rows, or fails the test.
QList<QStringList> strictCsvRows(const QString &path, const QString &encoding, QChar separator = QLatin1Char(','))
{
    // The file path, the encoding name and the separator reach the script as argv 1 to 3. The
    // script prints the rows as JSON.
    const ProcessResult r = runProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                        "    rows = list(csv.reader(f, delimiter=sys.argv[3], strict=True))\n"
                        "print(json.dumps(rows))\n"),
         path, encoding, QString(separator)});
    // A non-asserting check lets a failed run still return. Its empty output parses to no rows, so
    // the caller's row-count check fails as well.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(r.out).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

class CsvExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // UTF-8 makes the writer put a byte order mark first, which is why every reader below
        // opens the file as utf-8-sig.
        TKRExportSettings::setTextEncoding(TKRTextEncoding::UTF8Encoding);
        TKRExportSettings::setSeparator(QLatin1Char(','));
    }
    void TearDown() override
    {
        // Restores the starting values so later tests in the same process see ASCII and comma.
        TKRExportSettings::setTextEncoding(TKRTextEncoding::ASCIIEncoding);
        TKRExportSettings::setSeparator(QLatin1Char(','));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(CsvExport, DemoRidesReadBackByStrictReaderOverThreePages)
{
    // Thirty rides at ten per page give the three pages checked below.
    const QList<Ride> rides = demoRides(30);
    ASSERT_EQ(rides.size(), 30);
    TKRCommaSeparatedFilter filter(path(QStringLiteral("ritten.csv")));
    runExport(filter, ridesReport(rides, 10));

    const QList<QStringList> rows = strictCsvRows(filter.FileName, QStringLiteral("utf-8-sig"));
    // Per page: title, headers, ten rides, footer.
    ASSERT_EQ(rows.size(), 3 * 13);
    for (int page = 0; page < 3; ++page) {
        // Each page has 13 rows: 1 title, 1 header and 10 rides, plus 1 footer.
        const int base = page * 13;
        EXPECT_EQ(rows[base].value(0), QStringLiteral("Rittenoverzicht"));
        EXPECT_EQ(rows[base + 1], QStringList({"Rit", "Datum", "Van", "Naar", "Km", "Prijs"}));
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(rows[base + 2 + i], rideColumns(rides[page * 10 + i])) << "page " << page << " ride " << i;
        // The footer's page number sits in its sixth cell and counts from 1.
        EXPECT_EQ(rows[base + 12].value(5), QStringLiteral("Pagina %1").arg(page + 1));
    }
}

TEST_F(CsvExport, QuoteInsideCellSurvivesAStrictReader)
{
    TKRCommaSeparatedFilter filter(path(QStringLiteral("quote.csv")));
    runExport(filter, {{{100, 100, QStringLiteral("Taxi \"De Snelle\" BV")},
                        {500, 100, QStringLiteral("\"")},
                        {900, 100, QStringLiteral("a,b")}}});

    // After the byte order mark, each inner quote is doubled and the cell is wrapped in quotes. A
    // lone quote therefore becomes four quotes, "a,b" is quoted because it contains the separator,
    // and the line ends in CRLF.
    EXPECT_EQ(readAll(filter.FileName), QByteArray("\xEF\xBB\xBF\"Taxi \"\"De Snelle\"\" BV\",\"\"\"\",\"a,b\"\r\n"));
    const QList<QStringList> rows = strictCsvRows(filter.FileName, QStringLiteral("utf-8-sig"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], QStringList({"Taxi \"De Snelle\" BV", "\"", "a,b"}));
}

TEST_F(CsvExport, TextsLessThanFourTenthsApartShareAColumnAndTheFirstWins)
{
    TKRCommaSeparatedFilter filter(path(QStringLiteral("near.csv")));
    // x 100 and 100.3 are 0.3 apart, so eerste and tweede share a column and only eerste is kept.
    // The text at y 200 forms a second row.
    runExport(filter, {{{100, 100, QStringLiteral("eerste")},
                        {100.3, 100, QStringLiteral("tweede")},
                        {500, 100, QStringLiteral("derde")},
                        {503, 200, QStringLiteral("vierde")}}});
    const QList<QStringList> rows = strictCsvRows(filter.FileName, QStringLiteral("utf-8-sig"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringList({"eerste", "derde"}));
    // Nothing sits under eerste on the second row, so its first cell is empty, and vierde lands in
    // derde's column.
    EXPECT_EQ(rows[1], QStringList({"", "vierde"}));
}

TEST_F(CsvExport, SeparatorAndTextsAtPositionZero)
{
    TKRExportSettings::setSeparator(QLatin1Char(';'));
    TKRCommaSeparatedFilter filter(path(QStringLiteral("semi.csv")));
    // A text at x 0 has no column and is left out.
    runExport(filter, {{{0, 100, QStringLiteral("weg")}, {100, 100, QStringLiteral("a")}, {300, 100, QStringLiteral("b")}}});
    // The reader must be told ';', or each line would read as a single cell.
    const QList<QStringList> rows = strictCsvRows(filter.FileName, QStringLiteral("utf-8-sig"), QLatin1Char(';'));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_FALSE(rows[0].contains(QStringLiteral("weg")));
    EXPECT_EQ(rows[0].value(0), QStringLiteral("a"));
    EXPECT_TRUE(rows[0].contains(QStringLiteral("b")));
}

TEST_F(CsvExport, SecondRunWithTheSameFilterWritesOnlyItsOwnLines)
{
    TKRCommaSeparatedFilter filter(path(QStringLiteral("twee.csv")));
    runExport(filter, {{{100, 100, QStringLiteral("eerste")}}});
    // The second run replaces the file and carries no rows over from the first.
    runExport(filter, {{{100, 100, QStringLiteral("tweede")}}});
    const QList<QStringList> rows = strictCsvRows(filter.FileName, QStringLiteral("utf-8-sig"));
    EXPECT_EQ(rows, QList<QStringList>({{"tweede"}}));
}

TEST_F(CsvExport, EmptyReportWritesAnEmptyDocument)
{
    // ASCII is used so an empty report means a truly empty file. Under the fixture's UTF-8 a byte
    // order mark comes first, as the quote test shows.
    TKRExportSettings::setTextEncoding(TKRTextEncoding::ASCIIEncoding);
    TKRCommaSeparatedFilter filter(path(QStringLiteral("leeg.csv")));
    // One page with no texts at all.
    runExport(filter, {{}});
    EXPECT_TRUE(QFileInfo::exists(filter.FileName));
    EXPECT_TRUE(readAll(filter.FileName).isEmpty());
}

TEST_F(CsvExport, UnwritableTargetThrowsAtStart)
{
    // The folder does not exist inside the temporary directory, so the file cannot be opened.
    TKRCommaSeparatedFilter filter(path(QStringLiteral("geen/map/lijst.csv")));
    try {
        // Start itself must throw, before any page is sent.
        filter.Start(2100, 2970, QFont());
        FAIL() << "no error";
    } catch (const EKRError &e) {
        // The error message has to name the file that failed.
        EXPECT_TRUE(e.message().contains(QStringLiteral("lijst.csv"))) << e.message().toStdString();
    }
}
