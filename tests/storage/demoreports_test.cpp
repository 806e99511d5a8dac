/*
 * Checks the demo reports that the test helpers build. Each committed file under demo/reports must
 * match the builder's bytes line for line, survive a load and save unchanged, generate at least
 * one page, and show its key texts in reading order. The parameterised suite runs once for each
 * name from demoReportNames(), and each test is named after the file's base name. A test that is
 * skipped unless KORVEL_WRITE_DEMO_REPORTS names a folder writes fresh files there, which is how
 * the committed copies are refreshed. Every fixture holds its own DutchSession and
 * MainWindowStandIn for the length of one test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "reports_support.h"
#include "support/testsupport.h"

#include "output/printer.h"
#include "platform/data/sqldataset.h"
#include "platform/pagemetafile.h"
#include "report/design/designreport.h"
#include "storage/componentloader.h"
#include "storage/reportwriter.h"

using namespace korvel;
using namespace korvel::test;

namespace {

QString committedReportsFolder()
{
    // tests/fixtures sits beside demo/ in the source tree.
    return QDir::cleanPath(fixturePath(QStringLiteral("../../demo/reports")));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DemoReports : public ::testing::TestWithParam<QString>
{
protected:
    // Registers the report classes once for the suite, before any fixture is built. The plain TEST
    // below has no fixture, so it calls this itself.
    static void SetUpTestSuite() { prepareReportClasses(); }
    DutchSession session;
    MainWindowStandIn owner;
};

} // namespace

// KORVEL_WRITE_DEMO_REPORTS=<folder> writes the demo reports there (to
// refresh demo/reports after the builder changed).
TEST(DemoReportFiles, WrittenOnRequest)
{
    const QByteArray folder = qgetenv("KORVEL_WRITE_DEMO_REPORTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVEL_WRITE_DEMO_REPORTS not set";
    prepareReportClasses();
    DutchSession session;
    MainWindowStandIn owner;
    // mkpath creates any missing parent folders and also succeeds when the folder already exists.
    QDir().mkpath(QString::fromLocal8Bit(folder));
    for (const QString &name : demoReportNames()) {
        const QByteArray bytes = demoReportBytes(name, owner);
        // An empty build stops the loop before it can write an empty file over a committed one.
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        QFile f(QDir(QString::fromLocal8Bit(folder)).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
}

// The committed files are exactly what the builder and our saver produce.
TEST_P(DemoReports, CommittedFileMatchesTheBuilder)
{
    const QByteArray built = demoReportBytes(GetParam(), owner);
    ASSERT_FALSE(built.isEmpty());
    // Splitting both sides into lines lets a failure name the first line that differs instead of
    // dumping two whole files.
    const QList<QByteArray> expected = readAll(QDir(committedReportsFolder()).filePath(GetParam())).split('\n');
    const QList<QByteArray> actual = built.split('\n');
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        // value(i) gives an empty line past the end of either list. So an extra or a missing line
        // at the end still counts as a difference.
        const QByteArray e = expected.value(i), a = actual.value(i);
        ASSERT_EQ(e.toStdString(), a.toStdString())
            << "first difference on line " << i + 1 << "; rebuild with KORVEL_WRITE_DEMO_REPORTS="
            << committedReportsFolder().toStdString();
    }
}

// Loading a saved report and saving it again changes no byte, and nothing
// in it was skipped on reading.
TEST_P(DemoReports, SaveLoadSaveKeepsEveryByte)
{
    const QByteArray first = demoReportBytes(GetParam(), owner);
    ASSERT_FALSE(first.isEmpty());

    // A host under another window name reads the bytes, so the round trip goes across windows and
    // not only within the one that built them.
    ReportHost other(&owner, QStringLiteral("AnderVenster"));
    QStringList skipped;
    // Collects every message the loader reports. An empty list afterwards means nothing in the
    // file was skipped while reading.
    other.writer->Loader()->OnError = [&](const QString &message) { skipped << message; };
    ASSERT_NO_THROW(other.writer->LoadReportBytes(first));
    EXPECT_TRUE(skipped.isEmpty()) << skipped.join('\n').toStdString();
    EXPECT_EQ(other.writer->SaveReportBytes(), first);
}

// Each demo report runs against the demo database and produces pages.
TEST_P(DemoReports, GeneratesPages)
{
    ReportHost host(&owner);
    ASSERT_NO_THROW(host.writer->LoadReportBytes(demoReportBytes(GetParam(), owner)));
    // Every dataset the file declared is opened before the run, because pages are generated from
    // open data.
    for (TDataSet *ds : host.writer->DataSets())
        ds->Open();
    ASSERT_TRUE(host.report->GeneratePages());
    ASSERT_TRUE(host.report->Printer());
    EXPECT_GE(host.report->Printer()->PageCount(), 1);
    EXPECT_TRUE(host.report->LastRunError().isEmpty()) << host.report->LastRunError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllDemoReports, DemoReports, ::testing::ValuesIn(demoReportNames()),
                         [](const ::testing::TestParamInfo<QString> &info) {
                             // The test name is the file name up to its first dot, so "Omzet.KR3"
                             // gives "Omzet". Parameter names in gtest may hold only letters,
                             // digits and underscores.
                             return info.param.section('.', 0, 0).toStdString();
                         });

namespace {

// Every text of every page, in page order and, within a page, top to bottom
// and left to right.
QStringList pageTexts(TDesignKorvelReport *report)
{
    QStringList texts;
    for (int n = 1; n <= report->Printer()->PageCount(); ++n) {
        QList<MetafileText> records = report->Printer()->PageByNumber(n)->textRecords();
        // Records whose tops differ by more than 3 units are ordered by top. Closer ones count as
        // the same line and are ordered by left edge. For tops 100 and 102 at lefts 50 and 10, the
        // record at left 10 comes first. stable_sort keeps the printer's own order for ties.
        std::stable_sort(records.begin(), records.end(), [](const MetafileText &a, const MetafileText &b) {
            return std::abs(a.bounds.top() - b.bounds.top()) > 3 ? a.bounds.top() < b.bounds.top()
                                                                 : a.bounds.left() < b.bounds.left();
        });
        for (const MetafileText &t : records)
            texts << t.text;
    }
    return texts;
}

} // namespace

// What each demo report shows off is on its pages, in the order a reader
// meets it.
TEST_F(DemoReports, ShowcaseTextsInReadingOrder)
{
    const struct
    {
        const char *report;
        QStringList inOrder;
    } cases[] = {
        {"Chauffeursoverzicht.KR3",
         {"Ritoverzicht per chauffeur, 1 - 7 december 2026", "Kees Dijkstra", "Telefoon: 06-12345682", "Datum", "Prijs",
          "17:40", "Fatima El Amrani", "Bert ter Horst", "Dirk Kampman", "Ruud van Ommen", "Sanne Oosterhof", "Jan Slot",
          "Henk Wolters", "Ritten deze week: 152", "12.640,29"}},
        {"Omzet.KR3",
         {"juli 2026", "Kees Dijkstra", "Bert ter Horst", "Ruud van Ommen", "Henk Wolters", "Totaal maand",
          "oktober 2026", "oktober 2026", "december 2026", "Totaal juli - december", "4.000", "122.393,0", "333.140,71"}},
        {"Adresetiketten.KR3", {"K. de Boer", "C. Vos", "Bouwbedrijf Nijhuis B.V.", "Julianastraat 16", "Molenweg 14"}},
        {"Bedrijven.KR3", {"Bedrijf", "Adres", "Plaats", "Telefoon", "Taxi Centrale Vechtdal B.V.", "Aantal bedrijven: 2"}},
        {"Script.KR3",
         {"Ritten genummerd door het script",
          "Het rapportscript telt in Detail.BeforePrint een variabele op: SETVAR('REGEL', GETVAR('REGEL') + 1).", "Nr",
          "1", "Even pagina 2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        ReportHost host(&owner);
        ASSERT_NO_THROW(host.writer->LoadReportBytes(demoReportBytes(QString::fromLatin1(c.report), owner)));
        for (TDataSet *ds : host.writer->DataSets())
            ds->Open();
        // It may already be open from an earlier case in this loop.
        if (!owner.ADOTOSBDR->Active()) // the company list's dataset is the main window's
            owner.ADOTOSBDR->Open();
        ASSERT_TRUE(host.report->GeneratePages());
        const QStringList texts = pageTexts(host.report);
        // Each expected text is searched for from just past the previous match, so the list checks
        // order as well as presence. A text listed twice, such as "oktober 2026", needs two
        // separate occurrences.
        qsizetype at = 0;
        for (const QString &expected : c.inOrder) {
            const qsizetype found = texts.indexOf(expected, at);
            ASSERT_GE(found, at) << "\"" << expected.toStdString() << "\" not after position " << at << ": "
                                 << texts.mid(at, 30).join(" | ").toStdString();
            at = found + 1;
        }
        // "17:40" is expected above, so finding "17:40:00" would mean the ride times were printed
        // with seconds.
        EXPECT_FALSE(texts.contains(QStringLiteral("17:40:00"))) << "times without seconds";
    }
}
