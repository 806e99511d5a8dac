/*
 * Tests the metafile export. A real TKRPrinter is filled with two drawn pages and handed to a
 * FakeExportReport, and TKRWMFExportFilter writes one file for each stored page. Plain Windows
 * metafiles are checked byte by byte against their header and then converted with wmf2svg.
 * Enhanced ones are checked by their header fields, converted to PDF through LibreOffice and read
 * back with pdftotext. The enhanced switch is process-wide, so the fixture turns it off after each
 * test.
 */
#include "export_support.h"

#include "output/export/exportsettings.h"
#include "output/export/gdimetafile.h"
#include "output/export/wmffilter.h"
#include "output/printer.h"
#include "platform/pagemetafile.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Two stored pages drawn the way report elements draw: texts anchored with
// alignment, frames, shapes, a picture and a clipped text.
void drawPages(TKRPrinter &printer, const QList<Ride> &rides)
{
    // BeginDocument and EndDocument bracket the pages; SetUp then expects two stored pages.
    printer.BeginDocument();
    for (int page = 0; page < 2; ++page) {
        printer.NewPage();
        QPainter &p = *printer.PageCanvas();
        p.setFont(QFont(QStringLiteral("Arial"), 14));
        // Positions pass through DeviceX and DeviceY to reach canvas coordinates; the rectangle,
        // ellipse and picture sizes below are given in device units directly.
        drawAlignedText(p, QPointF(printer.DeviceX(100), printer.DeviceY(100)), TextAlign::Left | TextAlign::Top,
                        QStringLiteral("Rittenoverzicht"));
        p.setFont(QFont(QStringLiteral("Arial"), 10));
        for (int i = 0; i < 5; ++i) {
            // Page 1 holds rides 0 to 4 and page 2 rides 5 to 9, the split the conversion tests
            // check.
            const Ride &ride = rides.at(page * 5 + i);
            const double y = printer.DeviceY(230 + 45 * i);
            drawAlignedText(p, QPointF(printer.DeviceX(100), y), TextAlign::Left | TextAlign::Top, ride.id);
            drawAlignedText(p, QPointF(printer.DeviceX(500), y), TextAlign::Left | TextAlign::Top, ride.from);
            // The price is anchored by its right edge at 1900, like a right-aligned column.
            drawAlignedText(p, QPointF(printer.DeviceX(1900), y), TextAlign::Right | TextAlign::Top, ride.price);
        }
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(printer.DeviceX(100), printer.DeviceY(210), printer.DeviceX(1900), printer.DeviceY(210));
        p.setBrush(QColor(200, 220, 255));
        p.drawRect(QRect(printer.DeviceX(100), printer.DeviceY(2700), 200, 40));
        p.setBrush(Qt::Dense4Pattern);
        p.drawEllipse(QRect(printer.DeviceX(1500), printer.DeviceY(2700), 60, 40));
        // A 16 x 8 image drawn into a 64 x 32 rectangle, so it is scaled by four; the libwmf test
        // looks for it as an image element.
        QImage logo(16, 8, QImage::Format_ARGB32);
        logo.fill(QColor(0, 128, 0));
        p.drawImage(QRect(printer.DeviceX(1700), printer.DeviceY(100), 64, 32), logo);
        // save and restore keep the clip on the footer text alone.
        p.save();
        p.setClipRect(QRect(printer.DeviceX(100), printer.DeviceY(2800), 300, 30));
        drawAlignedText(p, QPointF(printer.DeviceX(100), printer.DeviceY(2800)), TextAlign::Left | TextAlign::Top,
                        QStringLiteral("Pagina %1").arg(page + 1));
        p.restore();
    }
    printer.EndDocument();
}

class MetafileExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rides = demoRides(10);
        // The pages index rides up to 9, so all ten must exist.
        ASSERT_EQ(rides.size(), 10);
        drawPages(printer, rides);
        ASSERT_EQ(printer.PageCount(), 2);
        // The filter reaches the stored pages through the host's exportPageStore.
        report.pageStore = &printer;
    }
    void TearDown() override { TKRExportSettings::setEnhanced(false); }

    // Sets the enhanced switch before the filter is built, runs the export with the report as
    // owner and returns the file names the filter wrote. The pages come from the page store; no
    // test checks the single text passed here.
    QStringList exportPages(bool enhanced)
    {
        TKRExportSettings::setEnhanced(enhanced);
        TKRWMFExportFilter filter(dir.filePath(QStringLiteral("Lijst.wmf")));
        runExport(filter, {{{100, 100, QStringLiteral("genegeerd")}}}, &report);
        return filter.WrittenFiles();
    }

    QTemporaryDir dir;
    QList<Ride> rides;
    TKRPrinter printer;
    FakeExportReport report;
};

} // namespace

// The page number, padded to three digits, goes before the extension. A name without an extension
// gets .wmf or .emf, a dot in a directory name is not an extension, 1000 takes four digits, and
// only the last extension of a.b.wmf is replaced.
TEST(MetafileNames, PageNumberReplacesTheExtension)
{
    struct Case
    {
        QString target;
        int page;
        bool enhanced;
        QString expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("/tmp/Lijst.wmf"), 1, false, QStringLiteral("/tmp/Lijst001.wmf")},
        {QStringLiteral("/tmp/Lijst.wmf"), 12, true, QStringLiteral("/tmp/Lijst012.emf")},
        {QStringLiteral("/tmp/Lijst"), 2, false, QStringLiteral("/tmp/Lijst002.wmf")},
        {QStringLiteral("/tmp/map.v2/Lijst"), 3, false, QStringLiteral("/tmp/map.v2/Lijst003.wmf")},
        {QStringLiteral("/tmp/a.b.wmf"), 1000, false, QStringLiteral("/tmp/a.b1000.wmf")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TKRWMFExportFilter::PageFileName(c.target, c.page, c.enhanced), c.expected) << c.target.toStdString();
}

TEST_F(MetafileExport, OnePlaceableMetafilePerStoredPage)
{
    const QStringList files = exportPages(false);
    ASSERT_EQ(files, QStringList({dir.filePath(QStringLiteral("Lijst001.wmf")), dir.filePath(QStringLiteral("Lijst002.wmf"))}));
    for (const QString &file : files) {
        const QByteArray bytes = readAll(file);
        ASSERT_GT(bytes.size(), 22 + 18);
        // The first 32-bit word must be the fixed key value checked here.
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData()), 0x9AC6CDD7u);
        // The checksum is the XOR of the ten 16-bit words before offset 20 and is stored at offset
        // 20; the header in front of the metafile proper is 22 bytes long.
        quint16 checksum = 0;
        for (int i = 0; i < 10; ++i)
            checksum ^= qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 20), checksum);
        // The header's size (in 16-bit words) covers the rest of the file.
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 22 + 6) * 2, quint32(bytes.size() - 22));
        // The last six bytes must be the closing record.
        EXPECT_TRUE(bytes.endsWith(QByteArray("\x03\x00\x00\x00\x00\x00", 6))) << "end record";
    }
}

TEST_F(MetafileExport, WindowsMetafilesConvertWithLibwmf)
{
    // wmf2svg must be installed; the macro names the package that provides it.
    KORVEL_REQUIRE_PROGRAM("wmf2svg", "libwmf-bin");
    const QStringList files = exportPages(false);
    ASSERT_EQ(files.size(), 2);
    for (int page = 0; page < 2; ++page) {
        const QString svg = dir.filePath(QStringLiteral("page%1.svg").arg(page + 1));
        // Each page file is converted into its own SVG.
        const ProcessResult r = runProgram(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), svg, files[page]});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(QString::fromLocal8Bit(r.err).contains(QStringLiteral("error"), Qt::CaseInsensitive))
            << r.err.toStdString();
        const QString content = QString::fromUtf8(readAll(svg));
        EXPECT_TRUE(content.contains(QStringLiteral("Rittenoverzicht")));
        EXPECT_TRUE(content.contains(QStringLiteral("Pagina %1").arg(page + 1)));
        for (int i = 0; i < 5; ++i) {
            const Ride &ride = rides[page * 5 + i];
            // The id is searched between > and <, so it must match a whole text node and not a run
            // of digits inside another number or coordinate.
            EXPECT_TRUE(content.contains(QStringLiteral(">%1<").arg(ride.id))) << ride.id.toStdString();
            EXPECT_TRUE(content.contains(ride.price)) << ride.price.toStdString();
        }
        EXPECT_TRUE(content.contains(QStringLiteral("<image"))) << "the picture";
    }
}

TEST_F(MetafileExport, EnhancedMetafilesOpenInADrawingProgram)
{
    const QStringList files = exportPages(true);
    ASSERT_EQ(files, QStringList({dir.filePath(QStringLiteral("Lijst001.emf")), dir.filePath(QStringLiteral("Lijst002.emf"))}));
    for (const QString &file : files) {
        const QByteArray bytes = readAll(file);
        // Offset 0 must hold record type 1, offset 40 the signature, and offset 48 the total byte
        // count, which must equal the file size.
        ASSERT_GT(bytes.size(), 108);
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData()), 1u);
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), 0x464D4520u);
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 48), quint32(bytes.size()));
    }
    // The header checks above come before this requirement.
    KORVEL_REQUIRE_PROGRAM("soffice", "libreoffice-draw-nogui");
    // Both files are converted in one LibreOffice call; each PDF takes its source's base name,
    // Lijst001.pdf and Lijst002.pdf.
    const ProcessResult r = officeConvert(files, QStringLiteral("pdf"), dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (int page = 0; page < 2; ++page) {
        // The two-digit prefix "00" fits page numbers 1 to 9 only, which covers these two pages.
        const QString pdf = dir.filePath(QStringLiteral("Lijst00%1.pdf").arg(page + 1));
        // -layout keeps the text in its printed layout, and "-" sends it to stdout.
        const ProcessResult text = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // On failure the conversion's own output is printed as well, since a missing PDF comes
        // from that step.
        ASSERT_EQ(text.exitCode, 0) << r.out.toStdString() << r.err.toStdString() << text.err.toStdString();
        const QString content = QString::fromUtf8(text.out);
        EXPECT_TRUE(content.contains(QStringLiteral("Rittenoverzicht"))) << content.toStdString();
        EXPECT_TRUE(content.contains(QStringLiteral("Pagina %1").arg(page + 1)));
        for (int i = 0; i < 5; ++i) {
            const Ride &ride = rides[page * 5 + i];
            EXPECT_TRUE(content.contains(ride.from)) << ride.from.toStdString();
            EXPECT_TRUE(content.contains(ride.price)) << ride.price.toStdString();
        }
    }
}

TEST_F(MetafileExport, NoStoredPagesWritesNothing)
{
    // A page store with no pages at all.
    TKRPrinter empty;
    report.pageStore = &empty;
    EXPECT_TRUE(exportPages(false).isEmpty());
    // The directory must hold no file at all, not even an empty first page.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
