// The demo reports exported as a user would export them, read back by
// programs we did not write.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>

#include "reports_support.h"
#include "support/testsupport.h"

#include "output/export/pdffilter.h"
#include "output/export/rtffilter.h"
#include "platform/pagemetafile.h"
#include "output/printer.h"
#include "platform/data/sqldataset.h"
#include "report/design/designreport.h"
#include "storage/reportwriter.h"

using namespace korvel;
using namespace korvel::test;

namespace {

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
        if (!owner.ADOTOSBDR->Active()) // the company list's dataset is the main window's
            owner.ADOTOSBDR->Open();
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
    const ProgramRun converted = runToEnd(QStringLiteral("soffice"),
                              {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                               QStringLiteral("--headless"), QStringLiteral("--norestore"),
                               QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                               dir.path(), rtf});
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    const QString pdf = dir.filePath(QStringLiteral("omzet.pdf"));
    const ProgramRun info = runToEnd(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.out);
    ASSERT_TRUE(m.hasMatch()) << info.out.toStdString() << info.err.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), pages);

    const QString text = runToEnd(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out;
    EXPECT_EQ(text.count(QStringLiteral("Totaal maand")), 6) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Totaal juli - december")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1").arg(pages)));
}

// Viewers place the texts of a PDF by its font widths: every word must come
// out as wide as the preview measures it at the size the document gives, so
// texts stay in their frames.
TEST_F(DemoExports, PdfWordsAreAsWideAsInThePreview)
{
    KORVEL_REQUIRE_PROGRAM("pdftotext", "poppler-utils");
    for (const QString &name : demoReportNames()) {
        SCOPED_TRACE(name.toStdString());
        ReportHost host(&owner);
        load(name, host);
        ASSERT_TRUE(host.report->GeneratePages());
        ASSERT_TRUE(host.report->Printer());
        // The width of every one-word text of page 1, in points.
        QHash<QString, double> preview;
        QSet<QString> inLongerTexts; // found as a word of those too: ambiguous
        {
            const std::unique_ptr<PageMetafile> page = host.report->Printer()->PageByNumber(1);
            ASSERT_TRUE(page);
            for (const MetafileText &t : page->textRecords())
                if (t.text.contains(QLatin1Char(' ')))
                    for (const QString &w : t.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        inLongerTexts.insert(w);
            for (const MetafileText &t : page->textRecords())
                if (!t.text.contains(QLatin1Char(' ')) && t.text.size() >= 4 && !inLongerTexts.contains(t.text)) {
                    // The document writes the size in whole points (9.75 as 10).
                    const double points = t.font.pointSizeF();
                    const double written = std::nearbyint(points);
                    preview.insert(t.text, t.bounds.width() * 72.0 / page->dpi() * written / points);
                }
        }
        const QString pdf = dir.filePath(QStringLiteral("demo.pdf"));
        TKRPDFDocumentFilter filter(pdf);
        ASSERT_TRUE(host.report->RunExport(&filter));
        const QString boxes = runToEnd(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                   QStringLiteral("1"), pdf, QStringLiteral("-")})
                                  .out;
        const QRegularExpression word(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]+)</word>"));
        double pdfTotal = 0, previewTotal = 0;
        int matched = 0;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString text = m.captured(3).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            if (!preview.contains(text))
                continue;
            const double width = m.captured(2).toDouble() - m.captured(1).toDouble();
            const double expected = preview.value(text);
            EXPECT_LT(width, expected + 1.0) << text.toStdString() << " runs past its frame";
            pdfTotal += width;
            previewTotal += expected;
            ++matched;
        }
        ASSERT_GE(matched, 1) << boxes.left(800).toStdString();
        EXPECT_NEAR(pdfTotal / previewTotal, 1.0, 0.01) << matched << " words";
    }
}
