/*
 * Checks the report's unit system and page defaults: conversions between native lengths and
 * millimetres, inches, pixels and characters, the page a new report takes from the locale, the
 * paper table with its orientation swap, the ranges outside which setters keep the old value,
 * margin checking and the seven-length list a page saves. Going by the cases, lengths are held
 * natively in tenths of a millimetre, so 254 native is 25.4 mm and one inch. They are read back in
 * the report's current unit, so switching units or font size changes what is read, not what is
 * stored. Most tests build a fresh report through the fixture, so no page state passes between
 * them.
 */
#include "report/page.h"
#include "report/report.h"
#include "report/units.h"
#include "report_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace korvel;

namespace {

// One parametrised conversion: a native length and the value it must read as in the given unit,
// across the page when horizontal is set, else down it, at a zoom in percent.
struct ConversionCase
{
    TKRUnit unit;
    bool horizontal;
    double native;
    double expected;
    int zoom;
};

class UnitConversion : public testing::TestWithParam<ConversionCase> {};

// Each case is checked both ways from the same pair, so it is also a round trip; the font size is
// fixed at 10 points, the size the character expectations are computed for.
TEST_P(UnitConversion, ConvertsBothWays)
{
    const ConversionCase c = GetParam();
    TKRUnitScale scale;
    scale.units = c.unit;
    scale.zoom = c.zoom;
    scale.fontSize = 10;
    EXPECT_NEAR(NativeToUnits(c.native, scale, c.horizontal), c.expected, 1e-3);
    EXPECT_NEAR(UnitsToNative(c.expected, scale, c.horizontal), c.native, 1e-2);
}

// Worked: 254 native is 25.4 mm and 1 inch; pixels are 96 per inch scaled by zoom, so 254 gives 96
// at 100, 48 at 50 and 192 at 200. Characters across: 80 / 10 / 2.54 = 3.15, 254 / 3.15 = 80.6,
// divided by 10 gives 8.06; down uses 145.3 instead of 80 and gives about 4.44.
INSTANTIATE_TEST_SUITE_P(AllUnits, UnitConversion, testing::Values(
    ConversionCase{TKRUnit::MM, true, 254, 25.4, 100},
    ConversionCase{TKRUnit::MM, false, 2970, 297, 100},
    ConversionCase{TKRUnit::Inches, true, 254, 1, 100},
    ConversionCase{TKRUnit::Inches, false, 127, 0.5, 100},
    ConversionCase{TKRUnit::Pixels, true, 254, 96, 100},
    ConversionCase{TKRUnit::Pixels, false, 254, 48, 50},
    ConversionCase{TKRUnit::Pixels, true, 254, 192, 200},
    // 254 / (80 / 10 / 2.54) / 10 characters across, 254 / (145.3 / 10 / 2.54) / 10 down.
    ConversionCase{TKRUnit::Characters, true, 254, 254 / (80.0 / 10 / 2.54) / 10, 100},
    ConversionCase{TKRUnit::Characters, false, 254, 254 / (145.3 / 10 / 2.54) / 10, 100},
    ConversionCase{TKRUnit::Native, true, 123.4, 123.4, 100}));

// Pins the across figure on its own: one inch, 254 native, reads as 8.06 characters at a 10 point
// font.
TEST(UnitConversionCharacters, TenPointFontGivesEightCharactersPerInch)
{
    TKRUnitScale scale;
    scale.units = TKRUnit::Characters;
    scale.fontSize = 10;
    EXPECT_NEAR(NativeToUnits(254, scale, true), 8.06, 0.005);
}

// A font size of 0 must not make the character divisor zero; both directions have to return a
// finite number, whatever its value.
TEST(UnitConversionCharacters, FontWithoutSizeDoesNotDivideByZero)
{
    TKRUnitScale scale;
    scale.units = TKRUnit::Characters;
    scale.fontSize = 0;
    EXPECT_TRUE(std::isfinite(NativeToUnits(254, scale, true)));
    EXPECT_TRUE(std::isfinite(UnitsToNative(3, scale, false)));
}

// The column space is set natively through SetNative, so reading it in characters follows the
// current report font: 254 native reads 8.06 at 10 points and 16.13 at 20, since 80 / 20 / 2.54 =
// 1.57 and 254 / 1.57 / 10 = 16.13.
TEST(ReportUnits, CharactersFollowTheReportFont)
{
    test::ReportFixture f;
    f.report->SetUnits(TKRUnit::Characters);
    f.report->Font()->SetSize(10);
    f.report->Page()->SetNative(TKRPage::iColumnSpace, 254);
    EXPECT_NEAR(f.report->Page()->ColumnSpace(), 8.06, 0.005);
    f.report->Font()->SetSize(20);
    EXPECT_NEAR(f.report->Page()->ColumnSpace(), 16.13, 0.01);
}

// 12.3 is set while the report is in millimetres; cycling through every other unit and back must
// return exactly 12.3, so a unit switch changes only how the stored length is read.
TEST(ReportUnits, ChangingUnitsKeepsTheStoredLengths)
{
    test::ReportFixture f;
    f.report->Page()->SetLeftMargin(12.3);
    for (TKRUnit u : {TKRUnit::Inches, TKRUnit::Pixels, TKRUnit::Characters, TKRUnit::Native, TKRUnit::MM})
        f.report->SetUnits(u);
    EXPECT_DOUBLE_EQ(f.report->Page()->LeftMargin(), 12.3);
}

// The fixture's report is built under the default locale, taken here to be metric: millimetres, A4
// at 210 by 297, 10 mm on every side, one column and the ruler shown.
TEST(NewReport, MetricLocaleGivesA4WithTenMillimetreMargins)
{
    test::ReportFixture f;
    TKRPage *page = f.report->Page();
    EXPECT_EQ(f.report->Units(), TKRUnit::MM);
    EXPECT_DOUBLE_EQ(page->Width(), 210);
    EXPECT_DOUBLE_EQ(page->Length(), 297);
    for (double m : {page->TopMargin(), page->BottomMargin(), page->LeftMargin(), page->RightMargin()})
        EXPECT_DOUBLE_EQ(m, 10);
    EXPECT_EQ(page->Columns(), 1);
    EXPECT_TRUE(page->Ruler());
    // No printer on the build machine: the paper code cannot be asked, the
    // value becomes Default and the A4 dimensions stay.
    EXPECT_TRUE(page->PaperSize() == TKRPaperSize::Default || page->PaperSize() == TKRPaperSize::A4);
}

// The default locale is swapped only around the constructor and restored at once, so this report
// gets Letter in inches, 8.5 by 11 with half-inch margins, while later tests run under the saved
// locale.
TEST(NewReport, UsLocaleGivesLetterInInches)
{
    // A default-constructed QLocale is the current default, kept here to be restored.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test::OwnerForm form;
    auto *report = new TKorvelRep(&form, &form);
    QLocale::setDefault(saved);
    EXPECT_EQ(report->Units(), TKRUnit::Inches);
    EXPECT_NEAR(report->Page()->Width(), 8.5, 1e-9);
    EXPECT_NEAR(report->Page()->Length(), 11, 1e-9);
    EXPECT_NEAR(report->Page()->TopMargin(), 0.5, 1e-9);
    EXPECT_NEAR(report->Page()->RightMargin(), 0.5, 1e-9);
}

// Besides the three expressions registered by name, pins each constructor default; note
// PrintQuality starts at 0 although its declared default is 600, as
// PrintQualityDeclaresSixHundredAsDefault checks.
TEST(NewReport, StartsWithTheThreeNamedExpressionsAndDefaults)
{
    test::ReportFixture f;
    TKREvEnvironment *env = f.report->Functions();
    ASSERT_NE(env, nullptr);
    EXPECT_GE(env->IndexOf(QStringLiteral("PAGENUMBER")), 0);
    EXPECT_GE(env->IndexOf(QStringLiteral("COLUMNNUMBER")), 0);
    EXPECT_GE(env->IndexOf(QStringLiteral("REPORTTITLE")), 0);
    EXPECT_EQ(f.report->Options(), TKRReportOptions(TKREnums::FirstPageHeader | TKREnums::LastPageFooter));
    EXPECT_TRUE(f.report->ShowProgress());
    EXPECT_TRUE(f.report->PrintIfEmpty());
    EXPECT_EQ(f.report->BackgroundColor(), clWhite);
    EXPECT_EQ(f.report->Zoom(), 100);
    EXPECT_EQ(f.report->Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(f.report->Font()->Size(), 10);
    EXPECT_EQ(f.report->PrinterSettings()->Copies(), 1);
    EXPECT_EQ(f.report->PrinterSettings()->OutputBin(), TKRBin::Auto);
    EXPECT_EQ(f.report->PrinterSettings()->MemoryLimit(), 250000);
    EXPECT_EQ(f.report->PrinterSettings()->PrintQuality(), 0);
    EXPECT_EQ(f.report->PrinterSettings()->PrinterIndex(), -1);
    EXPECT_TRUE(f.report->Available());
}

// One row of the paper table with the dimensions expected once size and orientation are applied.
struct PaperCase
{
    TKRPaperSize size;
    TPrinterOrientation orientation;
    double width;  // mm
    double length; // mm
};

class PaperSizes : public testing::TestWithParam<PaperCase> {};

// Size first, then orientation: landscape swaps the table's width and length, while portrait keeps
// the table's order, so EnvB6 and A3ExtraTrans read wider than long.
TEST_P(PaperSizes, SetWidthAndLengthFromTheTable)
{
    const PaperCase c = GetParam();
    test::ReportFixture f;
    TKRPage *page = f.report->Page();
    page->SetPaperSize(c.size);
    page->SetOrientation(c.orientation);
    EXPECT_NEAR(page->Width(), c.width, 1e-9);
    EXPECT_NEAR(page->Length(), c.length, 1e-9);
    EXPECT_EQ(page->PaperSize(), c.size);
    // The report control follows the page at 96 pixels per inch.
    EXPECT_EQ(f.report->width(), int(std::nearbyint(c.width / 25.4 * 96)));
    // Worked for A4 portrait: 210 / 25.4 * 96 = 793.7, so 794 wide, and 297 / 25.4 * 96 = 1122.5,
    // so 1123 high.
    EXPECT_EQ(f.report->height(), int(std::nearbyint(c.length / 25.4 * 96)));
}

INSTANTIATE_TEST_SUITE_P(Table, PaperSizes, testing::Values(
    PaperCase{TKRPaperSize::A4, TPrinterOrientation::poPortrait, 210, 297},
    PaperCase{TKRPaperSize::A4, TPrinterOrientation::poLandscape, 297, 210},
    PaperCase{TKRPaperSize::Letter, TPrinterOrientation::poPortrait, 215.9, 279.4},
    PaperCase{TKRPaperSize::Letter, TPrinterOrientation::poLandscape, 279.4, 215.9},
    PaperCase{TKRPaperSize::A3, TPrinterOrientation::poLandscape, 420, 297},
    PaperCase{TKRPaperSize::Env10, TPrinterOrientation::poPortrait, 104.8, 241.3},
    PaperCase{TKRPaperSize::EnvB6, TPrinterOrientation::poPortrait, 176, 125},
    PaperCase{TKRPaperSize::A2, TPrinterOrientation::poLandscape, 594, 420},
    PaperCase{TKRPaperSize::A3ExtraTrans, TPrinterOrientation::poPortrait, 445, 322}));

// The swap also holds when orientation comes first: landscape, then A5 at 148 by 210, gives 210 by
// 148.
TEST(PaperSizes, OrientationBeforeSizeAlsoSwaps)
{
    test::ReportFixture f;
    f.report->Page()->SetOrientation(TPrinterOrientation::poLandscape);
    f.report->Page()->SetPaperSize(TKRPaperSize::A5);
    EXPECT_NEAR(f.report->Page()->Width(), 210, 1e-9);
    EXPECT_NEAR(f.report->Page()->Length(), 148, 1e-9);
}

// Default keeps whatever dimensions the previous size left, 148 wide from A5; Custom is the size
// that lets SetWidth and SetLength through.
TEST(PaperSizes, DefaultAndCustomKeepTheDimensions)
{
    test::ReportFixture f;
    TKRPage *page = f.report->Page();
    page->SetPaperSize(TKRPaperSize::A5);
    page->SetPaperSize(TKRPaperSize::Default);
    EXPECT_NEAR(page->Width(), 148, 1e-9);
    page->SetPaperSize(TKRPaperSize::Custom);
    page->SetWidth(100);
    page->SetLength(50);
    EXPECT_NEAR(page->Width(), 100, 1e-9);
    EXPECT_NEAR(page->Length(), 50, 1e-9);
    // Landscape on a custom paper stores the orientation only.
    page->SetOrientation(TPrinterOrientation::poLandscape);
    EXPECT_NEAR(page->Width(), 100, 1e-9);
}

// Each setter here drops a value outside its range and keeps the previous one rather than clamping
// it.
TEST(IgnoredSettings, AreLeftWithoutEffect)
{
    test::ReportFixture f;
    TKRPage *page = f.report->Page();
    page->SetPaperSize(TKRPaperSize::A4);

    // With a table size such as A4 chosen, width and length come from the table, so direct sets
    // are dropped.
    page->SetWidth(100);
    page->SetLength(100);
    EXPECT_NEAR(page->Width(), 210, 1e-9);
    EXPECT_NEAR(page->Length(), 297, 1e-9);

    // Fewer than one column is refused, so 1, the new report's value, stays after both 0 and -3.
    for (int columns : {0, -3}) {
        page->SetColumns(columns);
        EXPECT_EQ(page->Columns(), 1);
    }
    page->SetColumns(3);
    EXPECT_EQ(page->Columns(), 3);

    // Zoom accepts 1 to 300 inclusive; 0, negatives, 301 and above leave the previous 100 in
    // place, and the two edge values after the loop confirm both ends.
    for (int zoom : {0, -5, 301, 1000}) {
        f.report->SetZoom(zoom);
        EXPECT_EQ(f.report->Zoom(), 100) << zoom;
    }
    f.report->SetZoom(300);
    EXPECT_EQ(f.report->Zoom(), 300);
    f.report->SetZoom(1);
    EXPECT_EQ(f.report->Zoom(), 1);
}

// Zero and negative sizes both read as 500, while a positive size such as 640 reads back
// unchanged.
TEST(ReportProperties, PreviewSizeOfZeroOrLessReadsAs500)
{
    test::ReportFixture f;
    f.report->SetPreviewWidth(0);
    f.report->SetPreviewHeight(-20);
    EXPECT_EQ(f.report->PreviewWidth(), 500);
    EXPECT_EQ(f.report->PreviewHeight(), 500);
    f.report->SetPreviewWidth(640);
    EXPECT_EQ(f.report->PreviewWidth(), 640);
}

// Compares the default declared on each property's meta-object as text, not the runtime value,
// which for PrintQuality starts at 0.
TEST(ReportProperties, PrintQualityDeclaresSixHundredAsDefault)
{
    const QMetaObject *meta = &TKorvelRepPrinterSettings::staticMetaObject;
    EXPECT_EQ(declaredDefaultText(meta, "PrintQuality"), QStringLiteral("600"));
    EXPECT_EQ(declaredDefaultText(meta, "MemoryLimit"), QStringLiteral("250000"));
    EXPECT_EQ(declaredDefaultText(&TKorvelRep::staticMetaObject, "ShowProgress"), QStringLiteral("True"));
    EXPECT_EQ(declaredDefaultText(&TKRPage::staticMetaObject, "Ruler"), QStringLiteral("True"));
}

// The setters accept any values; only CheckMargins clears a pair whose sum exceeds the page. On
// A4, 150 + 100 = 250 > 210 clears left and right, 20 + 10 = 30 of 297 keeps top and bottom, then
// 200 + 100 = 300 > 297 clears them too.
TEST(MarginCheck, ImpossibleMarginsAreZeroedInPairs)
{
    test::ReportFixture f;
    TKRPage *page = f.report->Page();
    page->SetLeftMargin(150);
    page->SetRightMargin(100);
    page->SetTopMargin(20);
    page->CheckMargins();
    EXPECT_EQ(page->LeftMargin(), 0);
    EXPECT_EQ(page->RightMargin(), 0);
    EXPECT_EQ(page->TopMargin(), 20);
    EXPECT_EQ(page->BottomMargin(), 10);
    page->SetTopMargin(200);
    page->SetBottomMargin(100);
    page->CheckMargins();
    EXPECT_EQ(page->TopMargin(), 0);
    EXPECT_EQ(page->BottomMargin(), 0);
}

// The page saves its lengths as one defined property in native tenths of a millimetre: each 10 mm
// margin gives 100, length and width give 2970 and 2100, and the 5 mm column space gives 50.
TEST(PageValues, DefinedPropertyCarriesTheSevenLengthsInOrder)
{
    test::ReportFixture f;
    TKRPage *page = f.report->Page();
    page->SetColumnSpace(5);
    const QList<DefinedProperty> props = page->definedProperties();
    ASSERT_EQ(props.size(), 1);
    EXPECT_EQ(props[0].name, QStringLiteral("Values"));
    const QVariantList values = props[0].write().toList();
    ASSERT_EQ(values.size(), 7);
    // BottomMargin, Length, TopMargin, Width, LeftMargin, RightMargin, ColumnSpace.
    const double expected[7] = {100, 2970, 100, 2100, 100, 100, 50};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(values[i].toDouble(), expected[i], 1e-9) << i;

    // Reading uses the same order: 1000 becomes a 100 mm length, 800 an 80 mm width, 70 a 7 mm
    // left margin, and 50 a 5 mm bottom margin that the damaged list below must leave in place.
    props[0].read(QVariantList{50.0, 1000.0, 60.0, 800.0, 70.0, 80.0, 0.0});
    EXPECT_NEAR(page->Length(), 100, 1e-9);
    EXPECT_NEAR(page->Width(), 80, 1e-9);
    EXPECT_NEAR(page->LeftMargin(), 7, 1e-9);
    // A damaged list is skipped as a whole.
    props[0].read(QVariantList{1.0, QStringLiteral("x")});
    EXPECT_NEAR(page->BottomMargin(), 5, 1e-9);
}

} // namespace
