// The demo reports exported as a user would export them, read back by
// programs we did not write.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "reports_support.h"
#include "support/testsupport.h"

#include "output/export/rtffilter.h"
#include "output/printer.h"
#include "report/design/designreport.h"
#include "storage/reportwriter.h"

using namespace korvel;
using namespace korvel::test;

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    ProgramRun r;
    if (!p.waitForStarted() || !p.waitForFinished(240000))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class DemoExports : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareReportClasses(); }
    DutchSession session;
    MainWindowStandIn owner;
    QTemporaryDir dir;

    // The named demo report loaded into host with its datasets open.
    void load(const QString &name, ReportHost &host)
    {
        host.writer->LoadReportBytes(demoReportBytes(name, owner));
        for (TDataSet *ds : host.writer->DataSets())
            ds->Open();
    }
};

} // namespace

// A word processor lays the RTF out on as many pages as the report has, with
// every total line on them.
TEST_F(DemoExports, OmzetRtfKeepsItsPagesInAWordProcessor)
{
    KORVEL_REQUIRE_PROGRAM("soffice", "libreoffice-writer-nogui");
    KORVEL_REQUIRE_PROGRAM("pdfinfo", "poppler-utils");
    ReportHost host(&owner);
    load(QStringLiteral("Omzet.KR3"), host);
    ASSERT_TRUE(host.report->GeneratePages());
    ASSERT_TRUE(host.report->Printer());
    const int pages = host.report->Printer()->PageCount();
    ASSERT_GE(pages, 2);

    const QString rtf = dir.filePath(QStringLiteral("omzet.rtf"));
    TKRRTFExportFilter filter(rtf);
    ASSERT_TRUE(host.report->RunExport(&filter));

    QTemporaryDir profile;
    const ProgramRun converted = run(QStringLiteral("soffice"),
                              {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                               QStringLiteral("--headless"), QStringLiteral("--norestore"),
                               QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                               dir.path(), rtf});
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    const QString pdf = dir.filePath(QStringLiteral("omzet.pdf"));
    const ProgramRun info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.out);
    ASSERT_TRUE(m.hasMatch()) << info.out.toStdString() << info.err.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), pages);

    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out;
    EXPECT_EQ(text.count(QStringLiteral("Totaal maand")), 6) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Totaal juli - december")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1").arg(pages)));
}
