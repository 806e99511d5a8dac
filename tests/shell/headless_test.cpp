#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "support/testsupport.h"

using namespace korvel;

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

QString program()
{
    return QDir(qEnvironmentVariable("KORVEL_BIN_DIR")).filePath(QStringLiteral("korvel-rapport"));
}

QString demoReport(const QString &name)
{
    return QDir::cleanPath(test::fixturePath(QStringLiteral("../../demo/reports/") + name));
}

ProgramRun run(const QStringList &arguments, const QString &workingDirectory = QString())
{
    QProcess p;
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program chooses offscreen itself
    p.setProcessEnvironment(env);
    p.start(program(), arguments);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    korvel::test::expectStarted(p, QStringLiteral("pdftotext"));
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Headless : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFile::exists(program()))
            GTEST_FAIL() << "build korvel-rapport first: " << program().toStdString();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Headless, ListsTheRegisteredFormats)
{
    const ProgramRun r = run({QStringLiteral("--list-formats")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char *format : {"krp", "png", "pdf", "csv", "txt", "xls", "rtf", "htm"})
        EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("^%1\\t").arg(format), QRegularExpression::MultilineOption)))
            << format;
}

TEST_F(Headless, PngWritesOnePicturePerPage)
{
    const QString folder = dir.filePath(QStringLiteral("omzet"));
    const ProgramRun r = run({QStringLiteral("--export"), QStringLiteral("png"), demoReport(QStringLiteral("Omzet.KR3")), folder});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList pictures = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_GE(pictures.size(), 2);
    EXPECT_EQ(pictures.first(), QStringLiteral("Omzet-001.png"));
    const QImage first(QDir(folder).filePath(pictures.first()));
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(first.height(), first.width()) << "A4 portrait";
    // Not a blank sheet: some pixels are dark.
    int dark = 0;
    for (int y = 0; y < first.height(); y += 4)
        for (int x = 0; x < first.width(); x += 4)
            dark += qGray(first.pixel(x, y)) < 100;
    EXPECT_GT(dark, 100);
}

TEST_F(Headless, KrpReadsBackThroughThePageStore)
{
    const QString out = dir.filePath(QStringLiteral("chauffeurs.KRP"));
    const ProgramRun r = run({QStringLiteral("--export"), QStringLiteral("KRP"), demoReport(QStringLiteral("Chauffeursoverzicht.KR3")), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    TKRPrinter pages;
    ASSERT_TRUE(pages.LoadFromFile(out));
    ASSERT_GE(pages.PageCount(), 1);
    QStringList texts;
    for (int n = 1; n <= pages.PageCount(); ++n)
        for (const MetafileText &t : pages.PageByNumber(n)->textRecords())
            texts << t.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Henk Wolters")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Ritoverzicht per chauffeur, 1 - 7 december 2026")));
}

// As scripts/run is used: the report named relative to the program folder.
TEST_F(Headless, RelativeReportIsFoundInTheProgramFolder)
{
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
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Omzet per maand en chauffeur"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Totaal maand")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sanne Oosterhof")));

    const QString csv = dir.filePath(QStringLiteral("bedrijven.csv"));
    r = run({QStringLiteral("--export"), QStringLiteral("csv"), demoReport(QStringLiteral("Bedrijven.KR3")), csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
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
    for (const char *old : {"omzet001.wmf", "omzet002.wmf", "omzet003.wmf"})
        test::writeFile(dir, QString::fromLatin1(old), QByteArray("oud"));
    const ProgramRun r = run({QStringLiteral("--export"), QStringLiteral("wmf"), demoReport(QStringLiteral("Omzet.KR3")), target});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char *page : {"omzet001.wmf", "omzet002.wmf"})
        EXPECT_GT(QFileInfo(dir.filePath(QString::fromLatin1(page))).size(), 100) << page;
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("omzet003.wmf"))));
    EXPECT_TRUE(r.out.contains(QStringLiteral("omzet001.wmf"))) << r.out.toStdString();
}

// Every failure: a non-zero exit code and a Dutch message on stderr.
TEST_F(Headless, BadRequestsFailWithADutchMessage)
{
    const QString garbage = test::writeFile(dir, QStringLiteral("rommel.KR3"), QByteArray("geen rapport\r\n"));
    const QString report = demoReport(QStringLiteral("Omzet.KR3"));
    QFile scriptFile(demoReport(QStringLiteral("Script.KR3")));
    scriptFile.open(QIODevice::ReadOnly);
    QByteArray brokenScript = scriptFile.readAll();
    brokenScript.replace("'IF (DIV(PAGENUMBER, 2) * 2 <> PAGENUMBER)'", "'ELSE'");
    const QString scriptError = test::writeFile(dir, QStringLiteral("fout.KR3"), brokenScript);
    struct Case { QStringList args; QString message; };
    const Case cases[] = {
        {{"--export", "pdf", report}, "Verkeerd aantal argumenten"},
        {{"--export", "docx", report, dir.filePath("x.docx")}, "Onbekend formaat \"docx\""},
        {{"--export", "pdf", dir.filePath("weg.KR3"), dir.filePath("x.pdf")}, "bestaat niet"},
        {{"--export", "pdf", garbage, dir.filePath("x.pdf")}, "kan niet worden geladen"},
        {{"--export", "pdf", report, dir.filePath("geen/map/x.pdf")}, "bestaat niet"},
        {{"--list-formats", "extra"}, "Gebruik:"},
        {{"--export", "pdf", scriptError, dir.filePath("x.pdf")}, "Script error on line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramRun r = run(c.args);
        EXPECT_GT(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
}
