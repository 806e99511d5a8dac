/*
 * Checks the RTF export filter by reading back the file it writes, line by line. Each test feeds a
 * filter through runExport, sometimes with a fake report that supplies page geometry and text
 * colour. It then compares the header control words, the paragraph and tab-stop lines, the page
 * breaks and, last, what a word processor reads from a converted copy.
 */
#include "export_support.h"

#include "output/export/rtffilter.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Splits at CRLF, the line ending the filter writes, and drops the empty piece a final CRLF
// leaves; a file that cannot be read gives an empty list.
QStringList fileLines(const QString &path)
{
    QStringList lines = QString::fromLatin1(readAll(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST(RtfExport, HeaderDescribesTheReportPage)
{
    QTemporaryDir dir;
    FakeExportReport report;
    report.geometry = FakeExportReport::a4();
    TKRRTFExportFilter filter(dir.filePath(QStringLiteral("kop.rtf")));
    runExport(filter, {}, &report);
    const QStringList lines = fileLines(filter.FileName);
    ASSERT_GE(lines.size(), 12);
    // Sizes are in twips: the 2100 by 2970 page in 0.1 mm is 210 mm by 297 mm, and 210 × 1440 /
    // 25.4 rounds to 11906, 297 mm to 16838; each margin of 100, 10 mm, gives 567.
    EXPECT_EQ(lines.mid(0, 9), QStringList({"{\\rtf1", "\\ansi", "\\deff0", "\\deftab720",
                                             "\\paperh16838\\paperw11906\\psz9", "\\margl567", "\\margr567",
                                             "\\margt567", "\\margb567"}));
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("{\\fonttbl{\\f0\\f"))) << lines[9].toStdString();
    EXPECT_EQ(lines[10], QStringLiteral(
                             "{\\colortbl\\red0\\green0\\blue0;\\red128\\green0\\blue0;\\red0\\green128\\blue0;"
                             "\\red128\\green128\\blue0;\\red0\\green0\\blue128;\\red128\\green0\\blue128;"
                             "\\red0\\green128\\blue128;\\red128\\green128\\blue128;\\red192\\green192\\blue192;"
                             "\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;"
                             "\\red0\\green0\\blue255;\\red255\\green0\\blue255;\\red0\\green255\\blue255;"
                             "\\red192\\green192\\blue192;\\red128\\green128\\blue128;\\red255\\green255\\blue255;}"));
    EXPECT_EQ(lines[11], QStringLiteral("\\deflang1033"));
    EXPECT_EQ(lines.last(), QStringLiteral("\\pard\\plain\\fs1\\par }"));

    // Landscape, and no report at all.
    report.geometry.landscape = true;
    TKRRTFExportFilter landscape(dir.filePath(QStringLiteral("liggend.rtf")));
    runExport(landscape, {}, &report);
    EXPECT_TRUE(fileLines(landscape.FileName).value(9).startsWith(QStringLiteral("\\landscape{\\fonttbl")));
    TKRRTFExportFilter alone(dir.filePath(QStringLiteral("los.rtf")));
    runExport(alone, {});
    // Without a report there are no margins to convert, and each margin is written as 720 twips.
    EXPECT_EQ(fileLines(alone.FileName).mid(4, 4),
              QStringList({"\\margl720", "\\margr720", "\\margt720", "\\margb720"}));
}

TEST(RtfExport, ParagraphsTabStopsAndRuns)
{
    QTemporaryDir dir;
    FakeExportReport report;
    report.geometry = FakeExportReport::a4();
    report.textColour = QColor(255, 0, 0);
    TKRRTFExportFilter filter(dir.filePath(QStringLiteral("regels.rtf")));
    QFont bold(QStringLiteral("Arial"), 10);
    bold.setBold(true);
    // Both texts share y 300, so they form one paragraph even though the right-aligned one
    // (alignment 1) at x 500 is added first.
    runExport(filter, {{{500, 300, QStringLiteral("rechts"), 1}, {200, 300, QStringLiteral("{a}\\b"), 0, bold}}}, &report);
    const QStringList lines = fileLines(filter.FileName);
    const qsizetype at = lines.indexOf(QStringLiteral("\\deflang1033"));
    ASSERT_GE(at, 0);
    // Space above: (300 - 100) 0.1 mm in twips, less 50; tab stops at x less
    // the left margin, plus 20; runs in x order.
    EXPECT_EQ(lines.value(at + 1), QStringLiteral("\\pard\\plain\\sb1084\\tql\\tx587\\tqr\\tx2288"));
    const QString runs = lines.value(at + 2);
    // The opening tab in the first run's font and size, not the default's.
    EXPECT_TRUE(runs.contains(QRegularExpression(QStringLiteral("^\\{\\\\plain\\\\f\\d+\\\\fs20\\\\tab\\\\plain"))))
        << runs.toStdString();
    // The 10 pt font appears as \fs20 in half points, and the report's red is entry 9 of the
    // colour table, hence \cf9; braces and the backslash in the text are each escaped with a
    // backslash.
    EXPECT_TRUE(runs.contains(QStringLiteral("\\fs20\\b\\cf9  \\{a\\}\\\\b\\tab\\plain"))) << runs.toStdString();
    EXPECT_TRUE(runs.endsWith(QStringLiteral("\\fs20\\cf9  rechts{\\fs1\\par}}"))) << runs.toStdString();
}

TEST(RtfExport, EmptyPageWritesNoParagraphAndNoPageBreak)
{
    QTemporaryDir dir;
    TKRRTFExportFilter filter(dir.filePath(QStringLiteral("leeg.rtf")));
    // The break that ends page "een" is written when the next page ends; an
    // empty page adds nothing of its own.
    runExport(filter, {{}, {{100, 300, QStringLiteral("een")}}, {}, {{100, 300, QStringLiteral("twee")}}});
    const QStringList lines = fileLines(filter.FileName);
    EXPECT_EQ(lines.count(QStringLiteral("{\\page }")), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("\\tx")).size(), 2) << "two paragraphs of text";
    const qsizetype first = lines.indexOf(QRegularExpression(QStringLiteral(".* een\\{.*")));
    const qsizetype pageBreak = lines.indexOf(QStringLiteral("{\\page }"));
    const qsizetype second = lines.indexOf(QRegularExpression(QStringLiteral(".* twee\\{.*")));
    EXPECT_LT(first, pageBreak);
    EXPECT_LT(pageBreak, second);
}

TEST(RtfExport, DemoRidesReadBackByAWordProcessor)
{
    KORVEL_REQUIRE_PROGRAM("soffice", "libreoffice-writer-nogui");
    QTemporaryDir dir;
    FakeExportReport report;
    report.geometry = FakeExportReport::a4();
    QList<Ride> rides = demoRides(16);
    ASSERT_EQ(rides.size(), 16);
    // An accented letter, braces and a backslash in one destination check that the escaping
    // survives the round trip through the word processor.
    rides[3].to = QStringLiteral("Café {Zuid} \\ Oost");
    TKRRTFExportFilter filter(dir.filePath(QStringLiteral("ritten.rtf")));
    runExport(filter, ridesReport(rides, 8), &report);

    const ProcessResult r = officeConvert({filter.FileName}, QStringLiteral("txt:Text (encoded):UTF8"), dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString text = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("ritten.txt"))));
    // A byte-order mark, if the converter writes one, would otherwise stick to the first title.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    ASSERT_FALSE(text.isEmpty()) << r.out.toStdString() << r.err.toStdString();
    QStringList paragraphs;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r?\n"))))
        if (!line.trimmed().isEmpty())
            paragraphs << line;
    // 16 rides at 8 per page give 2 pages, each with title, header row, 8 ride rows and page
    // number: 11 paragraphs.
    ASSERT_EQ(paragraphs.size(), 2 * 11) << text.toStdString();
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(paragraphs[page * 11].trimmed(), QStringLiteral("Rittenoverzicht"));
        for (int i = 0; i < 8; ++i) {
            // Cells are tab-separated; the empty piece from a leading tab is dropped and padding
            // trimmed before comparing with the ride's six values.
            QStringList cells = paragraphs[page * 11 + 2 + i].split(QLatin1Char('\t'), Qt::SkipEmptyParts);
            for (QString &c : cells)
                c = c.trimmed();
            EXPECT_EQ(cells, rideColumns(rides[page * 8 + i]));
        }
        EXPECT_EQ(paragraphs[page * 11 + 10].trimmed(), QStringLiteral("Pagina %1").arg(page + 1));
    }
}
