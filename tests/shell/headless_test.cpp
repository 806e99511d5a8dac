/*
 * Runs the built report program as a separate process in its command-line export mode and checks
 * the files, exit codes and messages it produces. A fixture gives each test a fresh temporary
 * directory and fails it at once when the executable has not been built. Helpers build the
 * executable path from an environment variable, resolve demo reports beside the fixtures, start
 * the program with its own platform choice, and pull text out of PDFs with pdftotext. The tests
 * cover the format list, per-format output (PNG pages, page-store file, PDF, CSV, metafile pages,
 * text), failure codes with Dutch messages, help and version output, and Dutch formatting without
 * a locale. One test builds a SQLite file and rewritten report copies to compare grouping on
 * differently declared columns.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "support/testsupport.h"

using namespace korvel;
using korvel::test::ProgramRun;

namespace {

// The executable is looked up by file name inside the folder that the build-folder environment
// variable names.
QString program()
{
    return QDir(qEnvironmentVariable("KORVEL_BIN_DIR")).filePath(QStringLiteral("korvel-rapport"));
}

// Demo reports live outside the fixture folder; cleanPath folds the ".." steps so the program
// gets, and failure output shows, a plain path.
QString demoReport(const QString &name)
{
    return QDir::cleanPath(test::fixturePath(QStringLiteral("../../demo/reports/") + name));
}

// Each call starts a new process that inherits the test's environment; the working directory only
// matters for tests that pass relative report or output paths.
ProgramRun run(const QStringList &arguments, const QString &workingDirectory = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program chooses offscreen itself
    return test::runToEnd(program(), arguments, env, workingDirectory);
}

// pdftotext with "-layout" keeps column placement and "-" sends the text to stdout; after 30
// seconds the wait gives up and whatever output has arrived is returned.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    korvel::test::expectStarted(p, QStringLiteral("pdftotext"));
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The temporary directory is created per test and removed with the fixture, so outputs of
// different tests never meet.
class Headless : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A missing build then shows as one clear failure instead of a string of wrong exit codes.
        if (!QFile::exists(program()))
            GTEST_FAIL() << "build korvel-rapport first: " << program().toStdString();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Headless, ListsTheRegisteredFormats)
{
    // Each listed format is expected on its own line, the name followed by a tab.
    const ProgramRun r = run({QStringLiteral("--list-formats")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // MultilineOption lets ^ match after every newline, so a name counts only at a line start and
    // not inside another format's description.
    for (const char *format : {"krp", "png", "pdf", "csv", "txt", "xls", "rtf", "htm"})
        EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("^%1\\t").arg(format), QRegularExpression::MultilineOption)))
            << format;
}

TEST_F(Headless, PngWritesOnePicturePerPage)
{
    // For PNG the output argument names a folder that does not exist yet; the pages are written
    // inside it.
    const QString folder = dir.filePath(QStringLiteral("omzet"));
    const ProgramRun r = run({QStringLiteral("--export"), QStringLiteral("png"), demoReport(QStringLiteral("Omzet.KR3")), folder});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList pictures = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    // entryList sorts by name, so the first entry is page one, named after the report with a dash
    // and a three-digit page number.
    ASSERT_GE(pictures.size(), 2);
    EXPECT_EQ(pictures.first(), QStringLiteral("Omzet-001.png"));
    const QImage first(QDir(folder).filePath(pictures.first()));
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(first.height(), first.width()) << "A4 portrait";
    // Not a blank sheet: some pixels are dark.
    int dark = 0;
    // Samples every fourth pixel in both directions, one pixel in sixteen, to keep the loop cheap;
    // a gray value under 100 counts as dark, and more than 100 dark samples rules out an empty
    // page.
    for (int y = 0; y < first.height(); y += 4)
        for (int x = 0; x < first.width(); x += 4)
            dark += qGray(first.pixel(x, y)) < 100;
    EXPECT_GT(dark, 100);
}

TEST_F(Headless, KrpReadsBackThroughThePageStore)
{
    const QString out = dir.filePath(QStringLiteral("chauffeurs.KRP"));
    // The format is given as "KRP" while the list prints "krp", so format names must match
    // regardless of case.
    const ProgramRun r = run({QStringLiteral("--export"), QStringLiteral("KRP"), demoReport(QStringLiteral("Chauffeursoverzicht.KR3")), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The file is read back through the printer's page store; pages are numbered from 1 to
    // PageCount inclusive.
    TKRPrinter pages;
    ASSERT_TRUE(pages.LoadFromFile(out));
    ASSERT_GE(pages.PageCount(), 1);
    QStringList texts;
    // Text records from every page are gathered so the checks do not depend on which page holds a
    // line.
    for (int n = 1; n <= pages.PageCount(); ++n)
        for (const MetafileText &t : pages.PageByNumber(n)->textRecords())
            texts << t.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Henk Wolters")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Ritoverzicht per chauffeur, 1 - 7 december 2026")));
}

// As scripts/run is used: the report named relative to the program folder.
TEST_F(Headless, RelativeReportIsFoundInTheProgramFolder)
{
    // Both the report and the output are relative; the working directory is the temporary folder,
    // where the output is expected, while the report must be resolved against the program's
    // folder.
    const ProgramRun r = run({QStringLiteral("--export"), QStringLiteral("krp"), QStringLiteral("RAPPORTEN/Script.KR3"),
                              QStringLiteral("script.krp")},
                             dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("script.krp"))));
}

TEST_F(Headless, PdfAndCsvCarryTheReportsData)
{
    const QString pdf = dir.filePath(QStringLiteral("omzet.pdf"));
    ProgramRun r = run({QStringLiteral("--export"), QStringLiteral("pdf"), demoReport(QStringLiteral("Omzet.KR3")), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The PDF is checked through its extracted text; failures show the first 400 characters.
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Omzet per maand en chauffeur"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Totaal maand")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sanne Oosterhof")));

    const QString csv = dir.filePath(QStringLiteral("bedrijven.csv"));
    r = run({QStringLiteral("--export"), QStringLiteral("csv"), demoReport(QStringLiteral("Bedrijven.KR3")), csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The CSV is read as Latin-1, one byte per character.
    const QString content = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(content.contains(QStringLiteral("Bedrijvenlijst Korvel Taxi"))) << content.left(400).toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("Aantal bedrijven: 2")));
    EXPECT_TRUE(content.contains(QStringLiteral("Ommen")));
}

// Metafiles come one per page beside the given name; pages of an earlier,
// longer export do not linger as if they belonged to this one.
TEST_F(Headless, MetafilesArePagesBesideTheGivenName)
{
    const QString target = dir.filePath(QStringLiteral("omzet.wmf"));
    // Three old page files with a few bytes each are written first; the export must overwrite the
    // pages it makes and remove the rest.
    for (const char *old : {"omzet001.wmf", "omzet002.wmf", "omzet003.wmf"})
        test::writeFile(dir, QString::fromLatin1(old), QByteArray("oud"));
    const ProgramRun r = run({QStringLiteral("--export"), QStringLiteral("wmf"), demoReport(QStringLiteral("Omzet.KR3")), target});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Metafile pages are named from the output's base name plus a three-digit number with no
    // separator; both must be real pages of more than 100 bytes, not the 3-byte leftovers.
    for (const char *page : {"omzet001.wmf", "omzet002.wmf"})
        EXPECT_GT(QFileInfo(dir.filePath(QString::fromLatin1(page))).size(), 100) << page;
    // The third page file must be gone, because this export makes only two pages.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("omzet003.wmf"))));
    // The success message on stdout names the first page file.
    EXPECT_TRUE(r.out.contains(QStringLiteral("omzet001.wmf"))) << r.out.toStdString();
}

namespace {

// A file that cannot be opened reads as an empty array.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demo report Omzet, reading its monthly totals from a SQLite file of the
// kind a user makes with CREATE TABLE … AS SELECT (string columns declared
// TEXT without a length), or from a copy whose columns are declared with
// lengths as in the demo database.
struct OmzetCopies
{
    // Path of the report copy that reads from the table built by CREATE TABLE … AS SELECT, whose
    // text columns are declared TEXT.
    QString onText;
    // Path of the report copy that reads from the table with VARCHAR lengths and the same rows.
    QString onDeclaredLengths;
};

OmzetCopies omzetOnTextColumns(const QTemporaryDir &dir)
{
    // The database file goes into the test's temporary directory, next to the two report copies
    // written below.
    const QString database = dir.filePath(QStringLiteral("omzet.db"));
    {
        // A named connection leaves the default connection alone; the inner block destroys the
        // database handle and query before removeDatabase, as Qt requires for a connection to be
        // removed cleanly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("omzet"));
        db.setDatabaseName(database);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // Attaching the demo database lets one statement read its tables and write the new table
        // into this file.
        EXPECT_TRUE(q.exec(QStringLiteral("ATTACH DATABASE '%1' AS demo").arg(test::demoDatabasePath())));
        // CAST AS TEXT gives the three string columns the declared type TEXT; rows are grouped per
        // month and per chauffeur id.
        EXPECT_TRUE(q.exec(QStringLiteral(
            "CREATE TABLE omzet AS SELECT CAST(strftime('%Y-%m', r.rit_datum) AS TEXT) AS maand,"
            " CAST(strftime('%m-%Y', r.rit_datum) AS TEXT) AS maandnaam,"
            " CAST(c.chf_voornaam || ' ' || c.chf_achternaam AS TEXT) AS chauffeur,"
            " COUNT(*) AS ritten, SUM(r.rit_km) AS km, SUM(r.rit_prijs_incl) AS omzet"
            " FROM demo.ritten r JOIN demo.chauffeurs c ON c.chf_id = r.rit_chauffeur GROUP BY 1, c.chf_id")))
            << q.lastError().text().toStdString();
        // Same column names as the first table, but with declared lengths and numeric types, so
        // only the declared types differ.
        EXPECT_TRUE(q.exec(QStringLiteral(
            "CREATE TABLE omzet_lengte (maand VARCHAR(7), maandnaam VARCHAR(7), chauffeur VARCHAR(60),"
            " ritten INTEGER, km FLOAT, omzet FLOAT)")));
        // Copies the rows unchanged, so both report copies see the same data.
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO omzet_lengte SELECT * FROM omzet")));
        // Confirms the declared type really is TEXT, the condition this test is about.
        q.exec(QStringLiteral("SELECT type FROM pragma_table_info('omzet') WHERE name = 'maand'"));
        EXPECT_TRUE(q.next() && q.value(0).toString() == QLatin1String("TEXT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("omzet"));

    const QByteArray report = readAll(demoReport(QStringLiteral("Omzet.KR3")));
    // The SQL block runs from the SQL.Strings line up to the next "  end"; EXPECT is used here
    // because gtest's ASSERT cannot be used in a function that returns a value.
    const qsizetype start = report.indexOf("    SQL.Strings = (");
    const qsizetype end = report.indexOf("  end", start);
    EXPECT_TRUE(start > 0 && end > start);
    // Builds one report copy per table and returns its path, e.g. Omzet_omzet_lengte.KR3 for the
    // second table.
    const auto onTable = [&](const char *table) {
        QByteArray copy = report;
        // Replaces the whole SQL block with a DatabaseName line pointing at the new file and a
        // one-line query; CRLF endings match the report file, and ordering by month and chauffeur
        // gives both copies the same row order.
        copy.replace(start, end - start,
                     "    DatabaseName = '" + database.toUtf8() + "'\r\n"
                     "    SQL.Strings = (\r\n"
                     "      'SELECT * FROM " + QByteArray(table) + " ORDER BY maand, chauffeur')\r\n");
        return test::writeFile(dir, QStringLiteral("Omzet_%1.KR3").arg(QLatin1String(table)), copy);
    };
    return {onTable("omzet"), onTable("omzet_lengte")};
}

} // namespace

TEST_F(Headless, TextColumnsGroupAsTheDemoDatabaseDoes)
{
    const OmzetCopies copies = omzetOnTextColumns(dir);
    const QString ownOut = dir.filePath(QStringLiteral("tekst.txt"));
    const QString demoOut = dir.filePath(QStringLiteral("lengte.txt"));
    // Both copies are exported to text with the same program; only their tables' declared column
    // types differ.
    ProgramRun r = run({QStringLiteral("--export"), QStringLiteral("txt"), copies.onText, ownOut});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = run({QStringLiteral("--export"), QStringLiteral("txt"), copies.onDeclaredLengths, demoOut});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = QString::fromLatin1(readAll(ownOut));
    // Six month totals are expected, one per distinct month; failures show the first 2000
    // characters.
    EXPECT_EQ(text.count(QStringLiteral("Totaal maand")), 6) << text.left(2000).toStdString();
    // Byte-for-byte equal output shows that TEXT columns group exactly as columns with declared
    // lengths do.
    EXPECT_EQ(readAll(ownOut), readAll(demoOut));
}

// Every failure: a non-zero exit code and a Dutch message on stderr.
TEST_F(Headless, BadRequestsFailWithADutchMessage)
{
    // The garbage file serves twice: as a report that cannot be loaded, and as a path component
    // that blocks creating the output folder beneath it.
    const QString garbage = test::writeFile(dir, QStringLiteral("rommel.KR3"), QByteArray("geen rapport\r\n"));
    const QString report = demoReport(QStringLiteral("Omzet.KR3"));
    QFile scriptFile(demoReport(QStringLiteral("Script.KR3")));
    scriptFile.open(QIODevice::ReadOnly);
    QByteArray brokenScript = scriptFile.readAll();
    // Replacing the page-number condition with a bare ELSE breaks the script, which must surface
    // as a script error.
    brokenScript.replace("'IF (DIV(PAGENUMBER, 2) * 2 <> PAGENUMBER)'", "'ELSE'");
    const QString scriptError = test::writeFile(dir, QStringLiteral("fout.KR3"), brokenScript);
    QByteArray brokenGroup = readAll(report);
    // Pointing the group at a field the dataset lacks must name the group and its expression in
    // the error.
    brokenGroup.replace("Expression = 'Omzet.maand'", "Expression = 'Omzet.geen_veld'");
    const QString groupError = test::writeFile(dir, QStringLiteral("groep.KR3"), brokenGroup);
    struct Case { QStringList args; int exitCode; QString message; };
    // Exit codes as checked here: 2 for wrong usage, unknown format or extra arguments, 3 for a
    // report that is missing or cannot be loaded, 4 for script or group errors, 5 for an output
    // that cannot be made.
    const Case cases[] = {
        {{"--export", "pdf", report}, 2, "Verkeerd aantal argumenten"},
        {{"--export", "docx", report, dir.filePath("x.docx")}, 2, "Onbekend formaat \"docx\""},
        {{"--export", "pdf", dir.filePath("weg.KR3"), dir.filePath("x.pdf")}, 3, "bestaat niet"},
        {{"--export", "pdf", garbage, dir.filePath("x.pdf")}, 3, "kan niet worden geladen"},
        {{"--export", "pdf", report, garbage + "/map/x.pdf"}, 5, "kan niet worden gemaakt"},
        {{"--list-formats", "extra"}, 2, "Gebruik:"},
        {{"--export", "pdf", scriptError, dir.filePath("x.pdf")}, 4, "Script error on line"},
        {{"--export", "pdf", groupError, dir.filePath("x.pdf")}, 4,
         "De groep \"Maand\" met expressie \"Omzet.geen_veld\" geeft een fout"},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE adds the arguments to every failure inside the loop.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    // No failing run may leave x.pdf behind, not even those that fail after the report has loaded.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
}

// Every single-file export makes its missing folder, as the PNG export does.
TEST_F(Headless, MissingOutputFolderIsMade)
{
    const QString report = demoReport(QStringLiteral("Bedrijven.KR3"));
    for (const char *format : {"pdf", "csv", "krp"}) {
        SCOPED_TRACE(format);
        // Two missing folder levels, e.g. nieuw/pdf/bedrijven.pdf for the pdf case.
        const QString out = dir.filePath(QStringLiteral("nieuw/%1/bedrijven.%1").arg(QLatin1String(format)));
        const ProgramRun r = run({QStringLiteral("--export"), QString::fromLatin1(format), report, out});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_GT(QFileInfo(out).size(), 0);
    }
}

// Metafile pages left by an earlier export in the folder are not what a
// later export of another format wrote.
TEST_F(Headless, SuccessMessageNamesTheFileOfThisFormat)
{
    const QString report = demoReport(QStringLiteral("Omzet.KR3"));
    // The metafile export leaves omzet001.wmf in the folder that the later exports write to.
    ProgramRun r = run({QStringLiteral("--export"), QStringLiteral("wmf"), report, dir.filePath(QStringLiteral("omzet.wmf"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("omzet001.wmf"))));
    for (const char *format : {"xls", "csv", "txt"}) {
        SCOPED_TRACE(format);
        const QString out = dir.filePath(QStringLiteral("omzet.%1").arg(QLatin1String(format)));
        r = run({QStringLiteral("--export"), QString::fromLatin1(format), report, out});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // trimmed drops the trailing newline; the message must be exactly "Geschreven: " plus the
        // output path as given, not a page file found nearby.
        EXPECT_EQ(r.out.trimmed(), QStringLiteral("Geschreven: ") + out);
    }
}

// Help and version need no window and no display; an unknown option is
// refused with the usage instead of starting the main window.
TEST_F(Headless, HelpVersionAndUnknownOptions)
{
    // Each case gives the arguments, the exit code, whether its texts appear on stdout (help,
    // version) or on stderr (refusals), and the substrings to find.
    const struct { QStringList args; int exitCode; bool onStdout; QStringList texts; } cases[] = {
        {{"--help"}, 0, true, {"Gebruik:", "--export FORMAAT RAPPORT UITVOER", "  pdf   ", "  png   ", "Afsluitcodes:", "  4  "}},
        {{"-h"}, 0, true, {"Gebruik:", "  xls   "}},
        {{"--version"}, 0, true, {"Korvel Rapport Verkenner "}},
        {{"--onzin"}, 2, false, {"Onbekende optie \"--onzin\".", "Gebruik:"}},
        {{"-x", "RAPPORTEN/Omzet.KR3"}, 2, false, {"Onbekende optie \"-x\".", "Gebruik:"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        const QString &shown = c.onStdout ? r.out : r.err;
        for (const QString &text : c.texts)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString() << "\n" << shown.toStdString();
        // Help written to stdout must not also print the usage to stderr.
        if (c.onStdout)
            EXPECT_FALSE(r.err.contains(QStringLiteral("Gebruik:")));
    }
    // The version output is one line only: the name, a space, four dot-separated numbers and a
    // newline.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Korvel Rapport Verkenner \\d+\\.\\d+\\.\\d+\\.\\d+\\n$"))
                    .match(run({QStringLiteral("--version")}).out)
                    .hasMatch());
}

// The test environment has no locale (LC_ALL=C.UTF-8): the program prints
// Dutch dates and numbers, as on a fresh machine.
TEST_F(Headless, WithoutALocaleDatesAndNumbersAreDutch)
{
    const QString out = dir.filePath(QStringLiteral("omzet.txt"));
    const ProgramRun r = run({QStringLiteral("--export"), QStringLiteral("txt"), demoReport(QStringLiteral("Omzet.KR3")), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = QString::fromLatin1(readAll(out));
    // A printing date of the form dd-mm-yyyy.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Afgedrukt op \\d\\d-\\d\\d-\\d{4}")))) << text.toStdString();
    // A dot groups thousands and a comma separates decimals; the reverse form below would mean the
    // C locale's formatting leaked through.
    EXPECT_TRUE(text.contains(QStringLiteral("5.196,20"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("5,196.20")));
}
