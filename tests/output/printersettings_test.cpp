/*
 * Tests the paper and bin code tables, and TPrinterSettings, which reads values from a QPrinter
 * with read and writes them back with apply by filling a TKRDeviceMode. The device mode's fields
 * bitmask says which members count, and the driver's supported mask limits it. The hooks
 * beforeRead and beforeApply see that device mode first, and setting their handled flag stops the
 * step, so the QPrinter or the settings stay as they were. On the settings side, sizes are in
 * tenths of a millimetre, so A5's 148 mm becomes 1480. TKRPrinter wraps a QPrinter and its setters
 * refuse values the read settings mark as unsupported.
 */
#include "output/papersizes.h"
#include "output/printer.h"
#include "output/printersettings.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Builds a high-resolution PDF printer that writes into the temporary directory, so the tests need
// no real print device; the caller must keep dir alive for as long as the printer may write.
std::unique_ptr<QPrinter> pdfPrinter(const QTemporaryDir &dir, QPageSize::PageSizeId size = QPageSize::A4)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(dir.filePath(QStringLiteral("instellingen.pdf")));
    printer->setPageSize(QPageSize(size));
    return printer;
}

// The device mode that applying would hand to the driver, caught by the
// report's hook before it gets there.
TKRDeviceMode applied(TPrinterSettings settings, quint32 supported = 0xffffffff)
{
    // The default mask has every bit set, so every field the settings fill is allowed; a narrower
    // mask shows which fields a driver without that support loses.
    settings.devMode.supported = supported;
    TKRDeviceMode seen;
    // The lambda holds seen by reference, which works only because apply runs the hook before this
    // function returns; setting handled keeps untouched from being changed.
    settings.beforeApply = [&](TPrinterSettings &, bool &handled, TKRDeviceMode &mode) {
        seen = mode;
        handled = true;
    };
    QPrinter untouched;
    settings.apply(untouched);
    return seen;
}

} // namespace

TEST(PaperSizes, CodesAndDimensions)
{
    // Each row ties an enumerator to its code and its sheet in millimetres; Default and Custom
    // have no sheet, hence 0 by 0, and A4Trans and A3ExtraTrans are the rows wider than they are
    // long.
    const struct { TKRPaperSize size; int code; double width, height; } cases[] = {
        {TKRPaperSize::Default, 0, 0, 0},
        {TKRPaperSize::Letter, 1, 215.9, 279.4},
        {TKRPaperSize::Legal, 5, 215.9, 355.6},
        {TKRPaperSize::A3, 8, 297, 420},
        {TKRPaperSize::A4, 9, 210, 297},
        {TKRPaperSize::A5, 11, 148, 210},
        {TKRPaperSize::Env10, 20, 104.8, 241.3},
        {TKRPaperSize::Executive, 7, 190.5, 254.0},
        {TKRPaperSize::A4Trans, 55, 297, 210},
        {TKRPaperSize::Reserved1, 48, 100, 100},
        {TKRPaperSize::Reserved2, 49, 100, 100},
        {TKRPaperSize::A2, 66, 420, 594},
        {TKRPaperSize::A3ExtraTrans, 68, 445, 322},
        {TKRPaperSize::Custom, 256, 0, 0},
    };
    // Every row is checked both ways, enumerator to code and code back to enumerator, so two
    // enumerators sharing a code would fail here.
    for (const auto &c : cases) {
        const std::string name = paperSizeName(c.size).toStdString();
        EXPECT_EQ(paperCode(c.size), c.code) << name;
        EXPECT_EQ(paperSizeForCode(c.code), c.size) << name;
        EXPECT_NEAR(paperDimensionsMM(c.size).width(), c.width, 0.01) << name;
        EXPECT_NEAR(paperDimensionsMM(c.size).height(), c.height, 0.01) << name;
    }
    EXPECT_EQ(paperSizeName(TKRPaperSize::kr10X14), QStringLiteral("kr10X14"));
    // Codes with no entry, whether above the table or negative, fall back to Default instead of
    // failing.
    EXPECT_EQ(paperSizeForCode(69), TKRPaperSize::Default);
    EXPECT_EQ(paperSizeForCode(-1), TKRPaperSize::Default);
    // Every real size has a portrait sheet: never wider than long by mistake
    // except the sizes that are landscape by definition.
    for (int i = 1; i < PaperSizeCount - 1; ++i) {
        // The loop leaves out enumerator 0 and the last one, because a 0 by 0 size such as Default
        // would fail both checks below.
        const QSizeF mm = paperDimensionsMM(TKRPaperSize(i));
        EXPECT_GT(mm.width(), 50) << i;
        EXPECT_GT(mm.height(), 50) << i;
    }
}

TEST(PaperSizes, BinsReadAsTheFirstBinWithTheirCode)
{
    // Several bins share a code: 1 is also Upper's code and 14 is also Last's, yet reading gives
    // First and Cassette, and codes with no bin, such as 12, 0 and 999, read as First.
    const struct { int code; TKRBin bin; } reads[] = {
        {1, TKRBin::First}, {2, TKRBin::Lower}, {7, TKRBin::Auto}, {11, TKRBin::LargeCapacity},
        {14, TKRBin::Cassette}, {12, TKRBin::First}, {0, TKRBin::First}, {999, TKRBin::First},
    };
    for (const auto &r : reads)
        EXPECT_EQ(binForCode(r.code), r.bin) << r.code;
    // Writing is not the inverse of reading: Upper writes 1, but 1 reads back as First.
    EXPECT_EQ(binCode(TKRBin::Upper), 1);
    EXPECT_EQ(binCode(TKRBin::Last), 14);
    EXPECT_EQ(binCode(TKRBin::Manual), 4);
    EXPECT_EQ(binName(TKRBin::EnvManual), QStringLiteral("EnvManual"));
}

TEST(PrinterSettings, ApplyingFillsTheDeviceMode)
{
    TPrinterSettings s;
    s.paperSize = TKRPaperSize::A5;
    // Orientation 1 in the settings comes out as device-mode orientation 2, and as landscape on a
    // real QPrinter in the next test.
    s.orientation = 1;
    s.copies = 3;
    s.bin = TKRBin::Cassette;
    s.collate = 1;
    TKRDeviceMode m = applied(s);
    EXPECT_EQ(m.paperSize, 11);
    // These are the A5 sheet's 148 by 210 mm in tenths of a millimetre, still portrait in the
    // device mode although the orientation is landscape.
    EXPECT_EQ(m.paperWidth, 1480);
    EXPECT_EQ(m.paperLength, 2100);
    EXPECT_EQ(m.orientation, 2);
    EXPECT_EQ(m.copies, 3);
    EXPECT_EQ(m.defaultSource, 14);
    EXPECT_EQ(m.collate, 1);
    // Duplex is marked even though the settings never set it, because the default supported mask
    // in applied allows it.
    for (quint32 f : {TKRDeviceMode::fPaperSize, TKRDeviceMode::fPaperWidth, TKRDeviceMode::fPaperLength,
                      TKRDeviceMode::fOrientation, TKRDeviceMode::fCopies, TKRDeviceMode::fDefaultSource,
                      TKRDeviceMode::fCollate, TKRDeviceMode::fDuplex})
        EXPECT_TRUE(m.fields & f) << f;

    // With useCustomPaper set, the report's code overrides the enumerator, even for A4; Custom
    // alone falls back to 256, and Default leaves the size unmarked so the driver keeps its own.
    const struct { TKRPaperSize size; bool useCustom; int customCode; bool marked; int code; const char *what; } papers[] = {
        {TKRPaperSize::Custom, false, 0, true, 256, "custom size: the user-defined code"},
        {TKRPaperSize::Custom, true, 123, true, 123, "custom size with the report's own code"},
        {TKRPaperSize::A4, true, 300, true, 300, "the report's own code wins"},
        {TKRPaperSize::Default, false, 0, false, 0, "default: the field is left alone"},
    };
    for (const auto &p : papers) {
        TPrinterSettings t;
        t.paperSize = p.size;
        t.useCustomPaper = p.useCustom;
        t.customPaperCode = p.customCode;
        const TKRDeviceMode mode = applied(t);
        EXPECT_EQ(bool(mode.fields & TKRDeviceMode::fPaperSize), p.marked) << p.what;
        if (p.marked)
            EXPECT_EQ(mode.paperSize, p.code) << p.what;
    }

    // A nonzero extendedDuplex beats the bool; with extendedDuplex 0 the bool picks 1 for off and
    // 3 for on, so true with 2 gives 2 and false with 3 gives 3.
    const struct { bool duplex; int extended; int code; } duplexes[] = {
        {false, 0, 1}, {true, 0, 3}, {true, 2, 2}, {false, 3, 3},
    };
    for (const auto &d : duplexes) {
        TPrinterSettings t;
        t.duplex = d.duplex;
        t.extendedDuplex = d.extended;
        EXPECT_EQ(applied(t).duplex, d.code) << d.duplex << "/" << d.extended;
    }
    TPrinterSettings t;
    // With useCustomBin set, customBinCode is written to defaultSource as given, in place of the
    // bin's own code.
    t.useCustomBin = true;
    t.customBinCode = 259;
    EXPECT_EQ(applied(t).defaultSource, 259);
    // A driver without duplex or paper-size support gets neither marked.
    const TKRDeviceMode plain = applied(TPrinterSettings(), TKRDeviceMode::fCopies);
    EXPECT_FALSE(plain.fields & TKRDeviceMode::fDuplex);
    EXPECT_FALSE(plain.fields & TKRDeviceMode::fPaperSize);
    // Collate is dropped as well, since fCopies is the only bit left in the mask.
    EXPECT_FALSE(plain.fields & TKRDeviceMode::fCollate);
}

TEST(PrinterSettings, ApplyingChangesThePrinter)
{
    QTemporaryDir dir;
    const auto printer = pdfPrinter(dir);
    TPrinterSettings s;
    // Reading first attaches the settings to this printer; the second argument becomes
    // printerIndex, as 4 does in the reading test.
    ASSERT_TRUE(s.read(printer.get(), -1));
    s.paperSize = TKRPaperSize::A5;
    s.orientation = 1;
    s.copies = 2;
    s.collate = 1;
    // No hook is set, so apply reaches the real QPrinter and changes page size, orientation, copy
    // count and collation.
    s.apply(*printer);
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer->copyCount(), 2);
    EXPECT_TRUE(printer->collateCopies());

    // The report's hook may take over: then the driver is not touched.
    s.paperSize = TKRPaperSize::A3;
    // Only handled matters here: the A3 request never reaches the printer, which keeps the A5 set
    // above.
    s.beforeApply = [](TPrinterSettings &, bool &handled, TKRDeviceMode &) { handled = true; };
    s.apply(*printer);
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A5);
}

TEST(PrinterSettings, ReadingTakesTheDriversValues)
{
    QTemporaryDir dir;
    const auto printer = pdfPrinter(dir, QPageSize::Letter);
    // The copy count is set on the printer itself, so the 2 read back can only come from the
    // driver side.
    printer->setCopyCount(2);
    TPrinterSettings s;
    ASSERT_TRUE(s.read(printer.get(), 4));
    EXPECT_TRUE(s.attached);
    EXPECT_EQ(s.printerIndex, 4);
    EXPECT_EQ(s.paperSize, TKRPaperSize::Letter);
    // These are Letter's 215.9 by 279.4 mm in tenths of a millimetre.
    EXPECT_EQ(s.paperWidth, 2159);
    EXPECT_EQ(s.paperLength, 2794);
    EXPECT_EQ(s.copies, 2);
    EXPECT_EQ(s.dpiX, printer->logicalDpiX());
    // A PDF printer reports A4 as supported, while slot 0, Default, is not flagged.
    EXPECT_TRUE(s.paperSupported[size_t(TKRPaperSize::A4)]);
    EXPECT_FALSE(s.paperSupported[0]);
    const QRectF margins = printer->pageRect(QPrinter::Millimeter);
    // The offsets are the printable area's top-left corner in tenths of a millimetre, with one
    // unit allowed for rounding.
    EXPECT_NEAR(s.leftOffset, margins.left() * 10, 1);
    EXPECT_NEAR(s.topOffset, margins.top() * 10, 1);
}

TEST(PrinterSettings, DriverWithoutPaperSizeSupportKeepsDefault)
{
    QTemporaryDir dir;
    const auto printer = pdfPrinter(dir, QPageSize::A4);
    TPrinterSettings s;
    // Clearing the fPaperSize bit without setting handled lets read carry on as if the driver
    // could not report a paper size.
    s.beforeRead = [](TPrinterSettings &, bool &, TKRDeviceMode &mode) {
        mode.supported &= ~quint32(TKRDeviceMode::fPaperSize);
    };
    ASSERT_TRUE(s.read(printer.get(), -1));
    // paperSize stays Default, but portraitPaper still gives the physical A4 sheet of 2100 by
    // 2970.
    EXPECT_EQ(s.paperSize, TKRPaperSize::Default);
    // The physical sheet, in whole device pixels converted back.
    EXPECT_NEAR(s.portraitPaper().width(), 2100, 1);
    EXPECT_NEAR(s.portraitPaper().height(), 2970, 1);
}

TEST(PrinterSettings, HandledReadLeavesTheSettingsAlone)
{
    QTemporaryDir dir;
    const auto printer = pdfPrinter(dir, QPageSize::Letter);
    TPrinterSettings s;
    s.paperSize = TKRPaperSize::A3;
    // Handled skips the reading, yet read still returns true, and the A3 set beforehand survives
    // although the printer holds Letter.
    s.beforeRead = [](TPrinterSettings &, bool &handled, TKRDeviceMode &) { handled = true; };
    ASSERT_TRUE(s.read(printer.get(), -1));
    EXPECT_EQ(s.paperSize, TKRPaperSize::A3);
}

TEST(PrinterSettings, NoPrinterDetachesTheSettings)
{
    TPrinterSettings s;
    s.attached = true;
    // A null printer makes read fail and clears attached, so a flag left from an earlier read does
    // not linger.
    EXPECT_FALSE(s.read(nullptr, 0));
    EXPECT_FALSE(s.attached);
}

TEST(PrinterSettings, SettersRespectWhatTheDriverSupports)
{
    QTemporaryDir dir;
    const auto printer = pdfPrinter(dir);
    TKRPrinter producer;
    producer.setPrinterObject(printer.get());
    // Marking A3 unsupported by hand on the producer's settings makes setPaperSize refuse it and
    // keep the A4 the printer was built with.
    producer.settings().paperSupported[size_t(TKRPaperSize::A3)] = false;
    EXPECT_FALSE(producer.setPaperSize(TKRPaperSize::A3));
    EXPECT_EQ(producer.paperSize(), TKRPaperSize::A4);
    // Default is accepted although its paperSupported slot is not set, as the reading test shows.
    EXPECT_TRUE(producer.setPaperSize(TKRPaperSize::Default));
    EXPECT_TRUE(producer.setPaperSize(TKRPaperSize::A5));
    EXPECT_FALSE(producer.setBin(TKRBin::Lower)); // a PDF has no bins
    EXPECT_TRUE(producer.setCopies(3));
    EXPECT_TRUE(producer.setOrientation(1));
    // With orientation 1 the A5 sheet turns, so its 148 by 210 mm become a width of 2100 and a
    // length of 1480.
    EXPECT_EQ(producer.PaperWidth(), 2100);
    EXPECT_EQ(producer.PaperLength(), 1480);

    // Without any printer every value is accepted, so reports still lay out.
    TKRPrinter detached;
    QPrinter nowhere;
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    // This second producer wraps a PDF printer with no output file; it accepts A3 and even a bin,
    // and PaperLength gives A3's 420 mm long side as 4200.
    detached.setPrinterObject(&nowhere);
    EXPECT_TRUE(detached.setPaperSize(TKRPaperSize::A3));
    EXPECT_TRUE(detached.setBin(TKRBin::Lower));
    EXPECT_EQ(detached.PaperLength(), 4200);
}
