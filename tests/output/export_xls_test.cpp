/*
 * Tests the spreadsheet export filter in four ways: how it recognises numbers, the exact bytes of
 * a tiny sheet, how rows continue across pages through a report constant, and a full rides report
 * read back through LibreOffice as CSV. Number recognition follows the current format settings.
 * The fixture therefore installs the Dutch settings before each test and puts back the previous
 * ones after it.
 */
#include "export_support.h"

#include "output/export/exportsettings.h"
#include "output/export/xlsfilter.h"
#include "platform/formatsettings.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

class XlsExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved so TearDown restores whatever settings the process had.
        previous = FormatSettings::current();
        FormatSettings::setCurrent(FormatSettings::dutch());
    }
    void TearDown() override { FormatSettings::setCurrent(previous); }
    FormatSettings previous;
    QTemporaryDir dir;
};

// A 16-bit value as two bytes, low byte first, the byte order of every record field in the
// expected sheet.
QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); }

} // namespace

TEST_F(XlsExport, CellTextsReadAsNumbersInTheUsersFormat)
{
    struct Case
    {
        const char *text;
        bool number;
        double value;
    };
    // Dutch format: a comma for decimals and dots for groups. "1,2,3" has two decimal commas,
    // "12:30" and "01-07-2026" are not numbers, "E5" lacks the digits before the exponent and "5E"
    // the exponent digits, surrounding spaces are allowed, and a currency sign makes the text
    // non-numeric.
    const QList<Case> cases = {
        {"1.234,50", true, 1234.5}, {"12-3", false, 0},      {"-5", true, -5},         {"+7,25", true, 7.25},
        {"3,5E2", true, 350},       {" 42 ", true, 42},      {"1,2,3", false, 0},      {"€ 5,00", false, 0},
        {"12:30", false, 0},        {"01-07-2026", false, 0}, {"1.000.000", true, 1e6}, {",5", true, 0.5},
        {"", false, 0},             {"E5", false, 0},        {"5E", false, 0},         {"abc", false, 0},
    };
    for (const Case &c : cases) {
        double value = 0;
        EXPECT_EQ(TKRXLSFilter::ParseNumber(QString::fromUtf8(c.text), &value), c.number) << c.text;
        // The value is checked only when the text parses.
        if (c.number)
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST_F(XlsExport, RecordsOfASmallSheet)
{
    TKRXLSFilter filter(dir.filePath(QStringLiteral("klein.xls")));
    // Both texts sit at y 100, so they share row 0; x 100 and x 500 give columns 0 and 1.
    runExport(filter, {{{100, 100, QStringLiteral("1.234,50")}, {500, 100, QStringLiteral("12-3")}}});
    const QByteArray bytes = readAll(filter.FileName);

    // Each record is a 16-bit record number, a 16-bit body length and then the body.
    QByteArray expected;
    expected += le16(0x0809) + le16(6) + le16(0) + le16(0x10) + le16(0);
    // Last row: the lines on a page, 2970 / 35.28 rounded.
    expected += le16(0x0200) + le16(10) + le16(0) + le16(84) + le16(0) + le16(0) + le16(0);
    // "1.234,50" parses, so its cell at row 0, column 0 ends in the 8 raw bytes of the double
    // 1234.5.
    const double number = 1234.5;
    expected += le16(0x0003) + le16(15) + le16(0) + le16(0) + QByteArray(3, '\0')
                + QByteArray(reinterpret_cast<const char *>(&number), 8);
    // "12-3" stays text: row 0, column 1, then a length byte of 4 and the characters.
    expected += le16(0x0004) + le16(12) + le16(0) + le16(1) + QByteArray(3, '\0') + QByteArray("\x04" "12-3", 5);
    expected += le16(0x000A) + le16(0);
    // Compared as spaced hex, so a failure shows which byte differs.
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST_F(XlsExport, RowsFollowOnAcrossPagesThroughTheReportConstant)
{
    FakeExportReport report;
    TKRXLSFilter filter(dir.filePath(QStringLiteral("rij.xls")));
    // With Owner set, the filter reads and writes the row constant on the report.
    filter.Owner = &report;
    filter.Start(2100, 2970, QFont(QStringLiteral("Arial"), 10));
    // The -1 default tells a missing constant apart from a 0.
    EXPECT_EQ(report.constants.value(TKRXLSFilter::GlobalRowConstant, -1), 0) << "added at open";
    filter.EndPage();
    EXPECT_EQ(report.constants.value(TKRXLSFilter::GlobalRowConstant), 0);
    for (int page = 0; page < 2; ++page) {
        filter.NewPage();
        // Four texts 50 apart on each page, one per row.
        for (int line = 0; line < 4; ++line)
            filter.TextOut(QFont(), Qt::white, 100, 100 + line * 50, 0, QStringLiteral("r%1").arg(line));
        filter.EndPage();
        // The constant counts the rows used so far: 4 after page 1, 8 after page 2.
        EXPECT_EQ(report.constants.value(TKRXLSFilter::GlobalRowConstant), 4 * (page + 1));
    }
    filter.Finish();
    // The progress shows for the first page only, the later pages continue.
    EXPECT_EQ(report.captions, QStringList({TKRXLSFilter::ProgressCaption}));
    // Four texts on the first page, 25 % each.
    EXPECT_EQ(report.progress, QList<int>({25, 50, 75, 100}));

    // Rows 0..3 hold page 1 and rows 4..7 page 2: read the row numbers back.
    const QByteArray bytes = readAll(filter.FileName);
    QList<int> rows;
    // Walks the records by their length fields; records numbered 0x0004, like the one holding 12-3
    // above, are text cells whose body starts with the row.
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        const quint16 number = quint8(bytes[at]) | quint8(bytes[at + 1]) << 8;
        const quint16 length = quint8(bytes[at + 2]) | quint8(bytes[at + 3]) << 8;
        if (number == 0x0004)
            rows << (quint8(bytes[at + 4]) | quint8(bytes[at + 5]) << 8);
        at += 4 + length;
    }
    EXPECT_EQ(rows, QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(XlsExport, DemoRidesOpenInASpreadsheetProgram)
{
    KORVEL_REQUIRE_PROGRAM("soffice", "libreoffice-calc-nogui");
    // 20 rides at 10 a page make two pages.
    QList<Ride> rides = demoRides(20);
    ASSERT_EQ(rides.size(), 20);
    // A price with thousands separator, a text that only looks like a sum,
    // and characters of the code page.
    rides[0].price = QStringLiteral("1.234,50");
    rides[0].priceValue = 1234.5;
    rides[1].from = QStringLiteral("12-3");
    rides[2].to = QStringLiteral("Café 't Hoekje");
    TKRXLSFilter filter(dir.filePath(QStringLiteral("ritten.xls")));
    runExport(filter, ridesReport(rides, 10));

    // The text after "csv:" is passed on as LibreOffice's CSV filter options; the result is
    // ritten.csv in dir.
    const ProcessResult r = officeConvert({filter.FileName}, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                          dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString csv = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("ritten.csv"))));
    ASSERT_FALSE(csv.isEmpty()) << r.out.toStdString() << r.err.toStdString();
    QStringList rows = csv.split(QLatin1Char('\n'));
    // Page 1 starts at row 0: title, headers, rides.
    EXPECT_TRUE(rows.value(0).startsWith(QStringLiteral("Rittenoverzicht")));
    EXPECT_EQ(rows.value(1), QStringLiteral("Rit,Datum,Van,Naar,Km,Prijs"));
    for (int page = 0; page < 2; ++page) {
        for (int i = 0; i < 10; ++i) {
            const Ride &ride = rides[page * 10 + i];
            // Each page takes 13 rows: title, headers, ten rides and footer, so the rides of page
            // 2 start at row 15.
            const QStringList cells = rows.value(page * 13 + 2 + i).split(QLatin1Char(','));
            ASSERT_EQ(cells.size(), 6) << rows.value(page * 13 + 2 + i).toStdString();
            // Ids are compared as integers because the cell became a number.
            EXPECT_EQ(cells[0].toInt(), ride.id.toInt()) << "number cell";
            EXPECT_EQ(cells[1], ride.date) << "a date stays text";
            EXPECT_EQ(cells[2], ride.from);
            EXPECT_EQ(cells[3], ride.to);
            // The price must come back as its value, 1234.5 for the first ride.
            EXPECT_DOUBLE_EQ(cells[5].toDouble(), ride.priceValue) << cells[5].toStdString();
        }
    }
}
