/*
 * Drives the plain-text export filter end to end and reads the file back, partly through Python
 * for decoding. Each test runs a TKRAsciiExportFilter, either through runExport or by calling
 * Start, EndPage, NewPage, TextOut, EndPage and Finish by hand in the engine's order. Positions
 * are given in 0.1 mm and placed on the character grid that Cell and columnX describe. The text
 * encoding is a process-wide setting, so the fixture sets it back to ASCII after every test, and a
 * test that needs another encoding sets it itself.
 */
#include "export_support.h"

#include "output/export/asciifilter.h"
#include "output/export/exportsettings.h"

#include "support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

class TextExport : public ::testing::Test
{
protected:
    // The encoding setter is static, so without this reset a UTF-8 or UTF-16 setting from one test
    // would carry into the next test in the same process.
    void TearDown() override { TKRExportSettings::setTextEncoding(TKRTextEncoding::ASCIIEncoding); }
    QTemporaryDir dir;
};

// Arial 10: a character cell of 35.28 (0.1 mm); columns are 1.7 times
// denser than cells.
constexpr double Cell = 10 * 3.5277777777777777778;
// Turns a column number into an x position in 0.1 mm on the filter's column grid, so cases can
// name columns instead of raw positions; fractional columns are allowed.
double columnX(double column) { return column * Cell / TKRAsciiExportFilter::ColumnFactor; }

} // namespace

TEST_F(TextExport, ThreePageReportGivesTheNonEmptyLinesOfAllPagesInOrder)
{
    // UTF-8 makes the file start with its three-byte byte order mark, which the utf-8-sig codec
    // below strips again.
    TKRExportSettings::setTextEncoding(TKRTextEncoding::UTF8Encoding);
    const QList<Ride> rides = demoRides(24);
    TKRAsciiExportFilter filter(dir.filePath(QStringLiteral("ritten.txt")));
    // 24 rides at 8 a page give exactly three pages.
    runExport(filter, ridesReport(rides, 8));

    const QByteArray bytes = readAll(filter.FileName);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains('\f')) << "no page breaks between pages";
    QStringList lines = pythonDecode(filter.FileName, QStringLiteral("utf-8-sig")).split(QStringLiteral("\r\n"));
    // Splitting on CR LF leaves an empty last element only if the final line is terminated as
    // well.
    ASSERT_EQ(lines.takeLast(), QString()) << "every line ends in CR LF";
    // Per page: title, headers, eight rides, footer; blank grid lines dropped.
    ASSERT_EQ(lines.size(), 3 * 11);
    // -1 means no reference length yet; the first ride line sets it and every later one must
    // match.
    int rideLength = -1;
    for (int page = 0; page < 3; ++page) {
        const int base = page * 11;
        EXPECT_EQ(lines[base].trimmed(), QStringLiteral("Rittenoverzicht"));
        EXPECT_TRUE(lines[base + 1].trimmed().startsWith(QStringLiteral("Rit"))) << lines[base + 1].toStdString();
        for (int i = 0; i < 8; ++i) {
            const Ride &ride = rides[page * 8 + i];
            const QString &line = lines[base + 2 + i];
            qsizetype at = 0;
            // Each cell is searched from just past the previous match, so a missing cell or one
            // out of column order fails.
            for (const QString &cell : rideColumns(ride)) {
                const qsizetype found = line.indexOf(cell, at);
                ASSERT_GE(found, at) << cell.toStdString() << " in " << line.toStdString();
                at = found + cell.size();
            }
            // The price is right-aligned: every ride line ends in the same column.
            if (rideLength < 0)
                rideLength = int(line.size());
            EXPECT_EQ(line.size(), rideLength) << line.toStdString();
        }
        EXPECT_EQ(lines[base + 10].trimmed(), QStringLiteral("Pagina %1").arg(page + 1));
    }
}

TEST_F(TextExport, TextsLandOnTheCharacterGrid)
{
    struct Case
    {
        const char *name;
        ExportPage page;
        QStringList lines;
    };
    // y values are whole multiples of Cell, so each text falls exactly on a grid line.
    const double line3 = 3 * Cell;
    // Worked cases: right-aligned "abc" ends at column 10 and so starts at column 7, and centred
    // "abcd" starts at 10 - 4 / 2 = 8; the right-aligned text at column 2 would start at -4 and is
    // moved to column 0.
    const QList<Case> cases = {
        {"left at column 10", {{columnX(10), line3, QStringLiteral("abc")}}, {QStringLiteral("          abc")}},
        {"right-aligned ends at its column", {{columnX(10), line3, QStringLiteral("abc"), 1}}, {QStringLiteral("       abc")}},
        {"centred around its column", {{columnX(10), line3, QStringLiteral("abcd"), 2}}, {QStringLiteral("        abcd")}},
        {"a later text overwrites", {{columnX(0) + 1, line3, QStringLiteral("abcdef")}, {columnX(2), line3, QStringLiteral("XY")}},
         {QStringLiteral("abXYef")}},
        {"a longer text extends the line", {{columnX(1), line3, QStringLiteral("ab")}, {columnX(2), line3, QStringLiteral("XYZ")}},
         {QStringLiteral(" aXYZ")}},
        {"right-aligned beyond the margin starts at 0", {{columnX(2), line3, QStringLiteral("abcdef"), 1}},
         {QStringLiteral("abcdef")}},
        {"lines sorted by y, not by order", {{columnX(0), 5 * Cell, QStringLiteral("later")}, {columnX(0), line3, QStringLiteral("eerder")}},
         {QStringLiteral("eerder"), QStringLiteral("later")}},
        {"far beyond the paper is dropped", {{1e12, line3, QStringLiteral("weg")}, {columnX(1), line3, QStringLiteral("x")}},
         {QStringLiteral(" x")}},
        {"beyond line 200 is dropped", {{columnX(0), 201 * Cell, QStringLiteral("weg")}, {columnX(0), 200 * Cell, QStringLiteral("blijft")}},
         {QStringLiteral("blijft")}},
    };
    for (const Case &c : cases) {
        // Every case reuses one file name, so each new filter replaces the previous file; it is
        // read as Latin-1 because this test sets no encoding and relies on the ASCII setting the
        // fixture restores.
        TKRAsciiExportFilter filter(dir.filePath(QStringLiteral("grid.txt")));
        // Paper long enough that the line count does not cut line 200.
        runExport(filter, {c.page}, nullptr, 2100, 8000);
        // Read back from the file: the pages go there as they finish.
        QStringList lines = QString::fromLatin1(readAll(filter.FileName)).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString()) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST_F(TextExport, EveryEncodingSettingReadsBack)
{
    struct Case
    {
        TKRTextEncoding encoding;
        QByteArray bom;
        const char *codec; // Python's name for it
        QString expected;
    };
    // ASCII has no accented letter, euro sign or sharp s, so that case expects a '?' for each of
    // the three.
    const QString text = QStringLiteral("Café € ß +1");
    const QList<Case> cases = {
        {TKRTextEncoding::ASCIIEncoding, {}, "ascii", QStringLiteral("Caf? ? ? +1")},
        {TKRTextEncoding::DefaultEncoding, {}, "cp1252", text},
        {TKRTextEncoding::UTF7Encoding, {}, "utf-7", text},
        {TKRTextEncoding::UTF8Encoding, QByteArray("\xEF\xBB\xBF"), "utf-8", text},
        {TKRTextEncoding::UnicodeEncoding, QByteArray("\xFF\xFE"), "utf-16-le", text},
        {TKRTextEncoding::BigEndianUnicodeEncoding, QByteArray("\xFE\xFF"), "utf-16-be", text},
    };
    for (const Case &c : cases) {
        TKRExportSettings::setTextEncoding(c.encoding);
        // Each encoding writes its own file, named by the enum value.
        const QString name = dir.filePath(QStringLiteral("enc-%1.txt").arg(int(c.encoding)));
        TKRAsciiExportFilter filter(name);
        runExport(filter, {{{columnX(0) + 1, 3 * Cell, text}}});
        QByteArray bytes = readAll(name);
        ASSERT_FALSE(bytes.isEmpty()) << c.codec;
        EXPECT_EQ(bytes.left(c.bom.size()), c.bom) << c.codec;
        // An encoding without a byte order mark must not start with the UTF-8 one either.
        if (c.bom.isEmpty())
            EXPECT_NE(bytes.at(0), '\xEF') << c.codec;
        const QString body = dir.filePath(QStringLiteral("body.bin"));
        // The body goes to a separate file without the byte order mark, so Python decodes it with
        // the plain codec and must return the text followed by CR LF.
        writeFile(dir, QStringLiteral("body.bin"), bytes.mid(c.bom.size()));
        EXPECT_EQ(pythonDecode(body, QString::fromLatin1(c.codec)), c.expected + QStringLiteral("\r\n")) << c.codec;
    }
}

// The report font of Height -13 is 9.75 points, which every export writes as
// 10: the grid is cut from that same whole-point size, so a text 70 mm from
// the paper's edge lands in column 34 (at 9.75 points it drifted to 35).
TEST_F(TextExport, TheCharacterCellComesFromTheWholePointSize)
{
    auto points = [](double size) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(size);
        return f;
    };
    QFont pixels(QStringLiteral("Arial"));
    pixels.setPixelSize(13);
    const struct
    {
        const char *name;
        QFont reportFont;
        QString line;
    } cases[] = {
        {"10 points", points(10), QString(34, QLatin1Char(' ')) + QStringLiteral("Adres")},
        {"9.75 points, the report's Height -13", points(9.75), QString(34, QLatin1Char(' ')) + QStringLiteral("Adres")},
        {"13 pixels", pixels, QString(34, QLatin1Char(' ')) + QStringLiteral("Adres")},
        {"12 points", points(12), QString(28, QLatin1Char(' ')) + QStringLiteral("Adres")},
    };
    for (const auto &c : cases) {
        TKRAsciiExportFilter filter(dir.filePath(QStringLiteral("cel.txt")));
        filter.Start(2100, 2970, c.reportFont);
        filter.EndPage();
        filter.NewPage();
        // Worked numbers using the comment's factor of 1.7: the 10-point cell of 35.28 gives
        // columns of 20.75, and 700 / 20.75 = 33.7 rounds to column 34; at 12 points the column is
        // 24.9 wide, 700 / 24.9 = 28.1, so column 28. y 300 is below the first line, yet the
        // expected file holds one line.
        filter.TextOut(c.reportFont, QColor(Qt::white), 700, 300, 0, QStringLiteral("Adres"));
        filter.EndPage();
        filter.Finish();
        EXPECT_EQ(QString::fromLatin1(readAll(filter.FileName)), c.line + QStringLiteral("\r\n")) << c.name;
    }
}
