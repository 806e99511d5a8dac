/*
 * Tests the designer window's bars and services: the ruler, the property bar, keyboard shortcuts,
 * menus, language files, help, printer setup and autosave. Each test starts from the fixture's
 * small report and drives the window through its widgets, menu actions or engine calls. Undo is
 * checked by comparing SaveReportBytes before and after. Questions and file choices go to a
 * RecordingPrompt that logs them and hands out prepared answers. Dialogs, colour picking and
 * printer setup are answered by hooks the test installs, and each hook is reset to empty
 * afterwards so later tests get the normal behaviour back.
 */
#include "engine_support.h"
#include "support/testsupport.h"

#include "designer/dialogs/dialogtoolkit.h"
#include "designer/engine/reportdesigner.h"
#include "designer/surface/componentmover.h"
#include "designer/window/autosave.h"
#include "designer/window/designerform.h"
#include "designer/window/propertybar.h"
#include "designer/window/rulers.h"
#include "output/printer.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/inifile.h"
#include "platform/userprompt.h"
#include "preview/printdialog.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"
#include "report/graphics.h"
#include "report/page.h"
#include "report/printersettings.h"
#include "report/printsetup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace korvel {
namespace {

// A designer window on a program folder of its own with a small report: a
// detail band "Detail" with a label "Kop" 40 pixels from the band's left
// and an expression "Som", every question answered by the test.
struct BarsFixture : ::testing::Test
{
    // The program folder. The form reads KRDESIGN.INI and language files from it, and the autosave
    // copies land in its "Backups" subfolder.
    QTemporaryDir folder;
    // Logs file requests and shown messages, and answers from its `files` and `answers` queues.
    RecordingPrompt prompt;
    std::unique_ptr<TReportDesignerForm> form;
    TKRDesignBand *band = nullptr;
    TKRDesignLabel *label = nullptr;
    TKRDesignExpr *expr = nullptr;

    // The prompt is installed before the form is built, so any question the constructor asks
    // already goes to the test.
    void SetUp() override
    {
        test::prepareEngineClasses();
        setUserPrompt(&prompt);
        // "Rapporten" gives the save and recovery tests a place for report files inside the
        // temporary folder.
        QDir(folder.path()).mkdir(QStringLiteral("Rapporten"));
        form = std::make_unique<TReportDesignerForm>(nullptr, folder.path());
        Populate();
    }
    void TearDown() override
    {
        // Clearing the modified flag before destruction leaves the form no unsaved changes to act
        // on while it is torn down.
        if (form)
            form->KRepDesigner1->SetModified(false);
        form.reset();
        // The global prompt is dropped only after the form is gone, so the form never reaches a
        // dangling pointer.
        setUserPrompt(nullptr);
    }
    void Populate()
    {
        // Owned by the form and placed on the report, so deleting the form deletes the band with
        // it.
        band = new TKRDesignBand(form.get(), form->KorvelReport);
        band->setObjectName(QStringLiteral("Detail"));
        band->SetBandType(rbDetail);
        band->show();
        band->SetHeight(80);
        label = new TKRDesignLabel(form.get(), band);
        label->setObjectName(QStringLiteral("Kop"));
        // Auto size is switched off before the bounds are set; the position and status-text tests
        // rely on the 40/10 position and the 100×20 size.
        label->SetAutoSize(false);
        label->SetCaption(QStringLiteral("Kop"));
        label->SetBounds(40, 10, 100, 20);
        label->show();
        expr = new TKRDesignExpr(form.get(), band);
        expr->setObjectName(QStringLiteral("Som"));
        expr->SetExpression(QStringLiteral("1+1"));
        expr->SetBounds(200, 10, 100, 20);
        expr->show();
        // Lays out the band positions once the band and its elements exist.
        form->KorvelReport->ArrangeBands();
    }
    TKRepDesigner *engine() const { return form->KRepDesigner1; }
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    // Focus, key, wheel and scrolling tests need a real, active window. A fixed 900×650
    // non-maximized size keeps the scroll ranges the same on every run.
    void showActive()
    {
        form->setWindowState(Qt::WindowNoState);
        form->resize(900, 650);
        form->show();
        // ASSERT in a void helper only returns from the helper; the calling test still goes on
        // after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
};

// Returns an empty array when the file cannot be opened, so comparing against an absent file
// compares against empty.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --- rulers ---------------------------------------------------------------------------------------

// The columns of the ruler's grab that carry a tick: black in the bottom
// row for millimetres and inches, silver dots in the lowest rows for
// characters (the numbers stay above them).
std::set<int> TickColumns(const QImage &image, bool dotted)
{
    // Each column is recorded at most once: the scan breaks at the first matching pixel from the
    // top of its row range.
    std::set<int> columns;
    const int h = image.height();
    for (int x = 0; x < image.width(); ++x) {
        // At the 15-pixel ruler height, dotted scans rows 10 to 14 and the other units scan only
        // row 14.
        for (int y = dotted ? h - 5 : h - 1; y < h; ++y) {
            const QRgb c = image.pixel(x, y);
            // Character ticks must be exactly RGB 192,192,192. Other ticks count when their grey
            // value is below 80, so anti-aliased digit edges in the upper rows never reach the
            // test.
            const bool hit = dotted ? (qRed(c) == 192 && qGreen(c) == 192 && qBlue(c) == 192) : qGray(c) < 80;
            if (hit) {
                columns.insert(x);
                break;
            }
        }
    }
    return columns;
}

// The positions written out from the ruler's definition at 96 pixels per
// inch, rounding halves to even.
std::set<int> ExpectedColumns(TKRUnit units, int zoom, int width)
{
    std::set<int> columns;
    // std::nearbyint under the default rounding mode rounds 0.5 to even, matching the ruler's own
    // rounding.
    const auto round = [](double v) { return int(std::nearbyint(v)); };
    if (units == TKRUnit::MM) {
        // Millimetres per pixel at this zoom. At 100 % c is about 0.2646, so 1 mm lands at
        // round(3.78) = 4 and 5 mm at round(18.9) = 19.
        const double c = 25.4 / 96 * 100.0 / zoom;
        // Every millimetre gets a tick at zoom 50 and above; below 50 only every fifth one does.
        for (int i = 1; i <= round(width * c); ++i)
            if (i % 5 == 0 || zoom >= 50)
                columns.insert(round(i / c));
    } else if (units == TKRUnit::Inches) {
        // The bound counts quarter inches across the width. A quarter sits at 24 × zoom / 100
        // pixels, so one inch at 30 % is round(28.8) = 29.
        for (int i = 1; i <= round(double(width) / 96 / zoom * 400); ++i)
            if (i % 4 == 0 || zoom >= 50)
                columns.insert(round(i * 96 / 4.0 * zoom / 100.0));
    } else if (units == TKRUnit::Characters) {
        // With a = 80/8/2.54, a tick falls every a × 96 / 2.54 = 148.8 pixels: 149, 298 (297.6),
        // and so on. Zoom plays no part.
        const double a = 80.0 / 8.0 / 2.54;
        for (int i = 1; i <= round(double(width) / 96 * 25.4 / a / 10); ++i)
            columns.insert(round(a * i * 96 / 2.54));
    }
    // The loop bounds are rounded and may overshoot the grab, so positions at or past the width
    // are dropped.
    std::erase_if(columns, [width](int x) { return x >= width; });
    return columns;
}

TEST_F(BarsFixture, RulerTicksStandWhereTheUnitsAndZoomPutThem)
{
    const struct { TKRUnit units; const char *name; } units[] = {
        {TKRUnit::MM, "mm"}, {TKRUnit::Inches, "inch"}, {TKRUnit::Characters, "chars"}};
    // Each unit is tried at 100 % and 50 %, where fine ticks are drawn, and at 40 % and 30 %,
    // where they are not.
    for (const auto &u : units) {
        for (int zoom : {100, 50, 40, 30}) {
            form->KorvelReport->SetUnits(u.units);
            engine()->SetZoom(zoom);
            ASSERT_EQ(form->KorvelReport->Zoom(), zoom);
            const QImage image = form->Ruler()->grab().toImage();
            // TickColumns' row ranges assume this 15-pixel height.
            ASSERT_EQ(image.height(), 15);
            ASSERT_GE(image.width(), 2400);
            EXPECT_EQ(TickColumns(image, u.units == TKRUnit::Characters),
                      ExpectedColumns(u.units, zoom, image.width()))
                << u.name << " at " << zoom << " %";
        }
    }
}

TEST_F(BarsFixture, RulerAnchorsAndFineTicksByZoom)
{
    // Worked out by hand at 96 pixels per inch.
    const struct { TKRUnit units; int zoom; QList<int> present; QList<int> absent; } cases[] = {
        {TKRUnit::MM, 100, {4, 8, 11, 19, 38, 76}, {}},          // 1, 2, 3, 5, 10, 20 mm
        {TKRUnit::MM, 50, {2, 4, 6, 9, 19}, {}},                 // millimetres still drawn at 50 %
        {TKRUnit::MM, 40, {8, 15}, {2, 3, 5}},                   // only 5 and 10 mm remain at 40 %
        {TKRUnit::Inches, 100, {24, 48, 72, 96, 192}, {}},       // quarters and whole inches
        {TKRUnit::Inches, 30, {29, 58}, {7, 14, 22}},            // whole inches only below 50 %
        {TKRUnit::Characters, 100, {149, 298}, {}},              // every ten characters, zoom ignored
        {TKRUnit::Characters, 30, {149, 298}, {45}},
    };
    // Each case sets units and zoom, then checks single columns. Absent columns prove the fine
    // ticks vanish below 50 %; at 40 %, 1 mm would sit near 2.
    for (const auto &c : cases) {
        form->KorvelReport->SetUnits(c.units);
        engine()->SetZoom(c.zoom);
        const std::set<int> columns = TickColumns(form->Ruler()->grab().toImage(), c.units == TKRUnit::Characters);
        for (int x : c.present)
            EXPECT_TRUE(columns.count(x)) << int(c.units) << " " << c.zoom << " missing " << x;
        for (int x : c.absent)
            EXPECT_FALSE(columns.count(x)) << int(c.units) << " " << c.zoom << " unexpected " << x;
    }
    // Pixel units draw no ticks at all, and RulerTicks gives none for Native.
    form->KorvelReport->SetUnits(TKRUnit::Pixels);
    EXPECT_TRUE(TickColumns(form->Ruler()->grab().toImage(), false).empty());
    EXPECT_TRUE(RulerTicks(TKRUnit::Native, 100, 2400, 15, 96).isEmpty());
}

TEST_F(BarsFixture, UnitsChosenInTheOptionsReachTheRulerAndThePositions)
{
    // Stands in for running the options dialog modally. It expects the first unit entry, switches
    // to index 1 and accepts. If the combo box cannot be found it rejects, so the report stays
    // unchanged.
    SetDialogRunner([](QDialog *dialog) {
        auto *units = dialog->findChild<QComboBox *>(QStringLiteral("UnitsComboBox"));
        EXPECT_NE(units, nullptr);
        if (!units)
            return int(QDialog::Rejected);
        EXPECT_EQ(units->currentIndex(), 0);
        units->setCurrentIndex(1); // inches
        return int(QDialog::Accepted);
    });
    // Cleared first, so the Modified check afterwards can only pass because of the options change.
    engine()->SetModified(false);
    const QByteArray before = engine()->SaveReportBytes();
    form->MenuAction(QStringLiteral("Options2"))->trigger();
    SetDialogRunner({});
    EXPECT_EQ(form->KorvelReport->Units(), TKRUnit::Inches);
    EXPECT_TRUE(engine()->Modified());
    const std::set<int> columns = TickColumns(form->Ruler()->grab().toImage(), false);
    // At 100 % the first quarter inch sits at 24 pixels and the first whole inch at 96.
    EXPECT_TRUE(columns.count(24) && columns.count(96));
    engine()->SelectElement(label);
    // 40 pixels at 96 per inch is 0.4167 inch, shown with two decimals as 0.42.
    EXPECT_EQ(form->XPosLabel->text(), QStringLiteral("40 (0.42 Inches)"));
    ASSERT_TRUE(engine()->Undo());
    // Equal bytes after one Undo show that the unit change was recorded as a single undo step.
    EXPECT_EQ(engine()->SaveReportBytes(), before);
}

TEST_F(BarsFixture, RulerFollowsTheReportsHorizontalScrolling)
{
    showActive();
    // At 200 % the report is wider than the 900-pixel window, so the horizontal bar reaches past
    // 300.
    engine()->SetZoom(200);
    QTest::qWait(50);
    QScrollBar *report = form->Scrollbox1->horizontalScrollBar();
    ASSERT_GT(report->maximum(), 300);
    report->setValue(300);
    // The second scroll box holds the ruler, and it follows the report's scroll position at once.
    EXPECT_EQ(form->ScrollBox2->horizontalScrollBar()->value(), 300);
    // Also after a selection change, whatever moved the ruler meanwhile.
    form->ScrollBox2->horizontalScrollBar()->setValue(0);
    engine()->SelectElement(label);
    EXPECT_EQ(form->ScrollBox2->horizontalScrollBar()->value(), report->value());
}

// --- property bar ---------------------------------------------------------------------------------

TEST_F(BarsFixture, PositionLabelsShowPixelsAndReportUnits)
{
    // At 25.4/96 mm per pixel, 40 px is 10.583 mm and 10 px is 2.646 mm. In inches, 10/96 is
    // 0.104. Pixel units show the bare number.
    const struct { TKRUnit units; const char *x, *y; } cases[] = {
        {TKRUnit::MM, "40 (10.58 mm)", "10 (2.65 mm)"},
        {TKRUnit::Inches, "40 (0.42 Inches)", "10 (0.10 Inches)"},
        {TKRUnit::Pixels, "40", "10"},
    };
    for (const auto &c : cases) {
        form->KorvelReport->SetUnits(c.units);
        engine()->ClearSelection();
        engine()->SelectElement(label);
        EXPECT_EQ(form->XPosLabel->text(), QString::fromUtf8(c.x)) << int(c.units);
        EXPECT_EQ(form->YPosLabel->text(), QString::fromUtf8(c.y)) << int(c.units);
        EXPECT_FALSE(form->Label1->isHidden());
    }
    // A band shows no position; nor do several elements.
    engine()->SetSelection(true, band);
    EXPECT_TRUE(form->XPosLabel->text().isEmpty());
    EXPECT_TRUE(form->Label1->isHidden());
    engine()->SetSelection(true, label);
    engine()->SetSelection(false, expr);
    EXPECT_TRUE(form->YPosLabel->text().isEmpty());
    EXPECT_TRUE(form->Label1->isHidden());
    // The status text describes the element.
    engine()->SetSelection(true, expr);
    // The status panel names the kind, name and expression, followed by the pixel position.
    EXPECT_EQ(form->Panel1->text(), QStringLiteral("Expression Som : 1+1  [Position: 200/10]"));
}

TEST_F(BarsFixture, TypeCaptionTextBoxAndChoiceListFollowTheSelection)
{
    struct Case
    {
        const char *name;
        std::function<void()> select;
        const char *type;
        bool edit;
        bool choice;
        const char *text;
    };
    // A mixed selection shows no kind, no text box and no choice list.
    const Case cases[] = {
        {"nothing", [&] { engine()->ClearSelection(); }, "Report", false, false, ""},
        {"label", [&] { engine()->SetSelection(true, label); }, "Label", true, false, "Kop"},
        {"expression", [&] { engine()->SetSelection(true, expr); }, "Expressie", true, false, "1+1"},
        {"band", [&] { engine()->SetSelection(true, band); }, "Band", false, true, "Detail"},
        {"label and expression",
         [&] {
             engine()->SetSelection(true, label);
             engine()->SetSelection(false, expr);
         },
         "", false, false, ""},
    };
    for (const Case &c : cases) {
        c.select();
        EXPECT_EQ(form->TypeLabel->text(), QString::fromUtf8(c.type)) << c.name;
        EXPECT_EQ(!form->AllEdit->isHidden(), c.edit) << c.name;
        EXPECT_EQ(!form->AllComboBox->isHidden(), c.choice) << c.name;
        if (c.edit)
            EXPECT_EQ(form->AllEdit->text(), QString::fromUtf8(c.text)) << c.name;
        if (c.choice)
            EXPECT_EQ(form->AllComboBox->currentText(), QString::fromUtf8(c.text)) << c.name;
    }
    engine()->SetSelection(true, band);
    QStringList kinds;
    for (int i = 0; i < form->AllComboBox->count(); ++i)
        kinds << form->AllComboBox->itemText(i);
    // The list order fixes the indices used below: 7 is "Titel" and 8 is "Loop Band".
    EXPECT_EQ(kinds, (QStringList{"Kolom Koptekst", "Detail", "Groep Voettekst", "Groep Koptekst", "Pagina Koptekst",
                                  "Pagina Voettekst", "Samenvatting", "Titel", "Loop Band", "Strings Band"}));
}

TEST_F(BarsFixture, ABlockedElementsTextCannotBeTyped)
{
    // The flag blocks only the label: selecting the expression enables the box again.
    engine()->ElementSettings()->SetFlag(label, TElementSettings::BlockChange, true);
    engine()->SetSelection(true, label);
    EXPECT_FALSE(form->AllEdit->isEnabled());
    engine()->SetSelection(true, expr);
    EXPECT_TRUE(form->AllEdit->isEnabled());
}

TEST_F(BarsFixture, TypingACaptionIsOneUndoStep)
{
    showActive();
    engine()->SetSelection(true, label);
    const QByteArray before = engine()->SaveReportBytes();
    const int steps = engine()->UndoStack().UndoCount();
    form->AllEdit->setFocus();
    form->AllEdit->end(false);
    // Each keystroke reaches the caption at once, yet Return closes the typing as one undo step.
    QTest::keyClicks(form->AllEdit, QStringLiteral("tekst"));
    EXPECT_EQ(label->Caption(), QStringLiteral("Koptekst"));
    EXPECT_TRUE(engine()->Modified());
    QTest::keyClick(form->AllEdit, Qt::Key_Return);
    EXPECT_EQ(engine()->UndoStack().UndoCount(), steps + 1);
    ASSERT_TRUE(engine()->Undo());
    EXPECT_EQ(engine()->SaveReportBytes(), before);
    ASSERT_TRUE(engine()->Redo());
    // Redo may rebuild the elements, so the label is looked up by name instead of using the old
    // pointer.
    auto *again = form->KorvelReport->findChild<TKRDesignLabel *>(QStringLiteral("Kop"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Caption(), QStringLiteral("Koptekst"));
}

TEST_F(BarsFixture, TypingEndsWhenAnotherCommandStarts)
{
    // A press on a tool button ends the typing step first, so that the
    // command has its own step and Undo takes back only the command.
    showActive();
    engine()->SetSelection(true, label);
    form->AllEdit->setFocus();
    form->AllEdit->end(false);
    QTest::keyClicks(form->AllEdit, QStringLiteral("XY"));
    // Saved before the button press. Undo returning exactly here proves the typed text was
    // committed as its own step before the bold command ran.
    const QByteArray typed = engine()->SaveReportBytes();
    QTest::mouseClick(form->Button(QStringLiteral("BoldSpeedButton")), Qt::LeftButton);
    ASSERT_TRUE(label->Font()->Style().testFlag(TKREnums::fsBold));
    ASSERT_TRUE(engine()->Undo());
    EXPECT_EQ(engine()->SaveReportBytes(), typed);
}

TEST_F(BarsFixture, FontSizeBoxTakesOnlyWholeNumbers)
{
    showActive();
    engine()->SetSelection(true, label);
    const int size = label->Font()->Size();
    const int steps = engine()->UndoStack().UndoCount();
    // Cleared, so any accepted entry would show up as a modified report.
    engine()->SetModified(false);
    // A decimal, a number with a letter, and an empty box are all refused: size, undo count and
    // modified flag stay as they were.
    for (const char *typed : {"10.5", "12a", ""}) {
        form->FontSizeComboBox->setFocus();
        form->FontSizeComboBox->lineEdit()->selectAll();
        QTest::keyClicks(form->FontSizeComboBox->lineEdit(), QString::fromLatin1(typed));
        QTest::keyClick(form->FontSizeComboBox->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(label->Font()->Size(), size) << typed;
        EXPECT_EQ(engine()->UndoStack().UndoCount(), steps) << typed;
        EXPECT_FALSE(engine()->Modified()) << typed;
    }
    form->FontSizeComboBox->setFocus();
    form->FontSizeComboBox->lineEdit()->selectAll();
    QTest::keyClicks(form->FontSizeComboBox->lineEdit(), QStringLiteral("14"));
    QTest::keyClick(form->FontSizeComboBox->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(label->Font()->Size(), 14);
    // The boxes show the font of the selection.
    engine()->SetSelection(true, expr);
    EXPECT_EQ(form->FontSizeComboBox->currentText(), QString::number(expr->Font()->Size()));
}

TEST_F(BarsFixture, ChoosingLoopBandKeepsTheBandsSettingsAndElements)
{
    // A height other than the fixture's 80 shows that the band's settings carry over to the new
    // band.
    band->SetHeight(95);
    engine()->SetSelection(true, band);
    // Index 8 is "Loop Band" in the band kind list checked above.
    form->AllComboBox->activated(8);
    auto *loop = form->KorvelReport->findChild<TKRDesignLoopband *>(QStringLiteral("Detail"));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Height(), 95);
    EXPECT_NE(loop->findChild<TKRDesignLabel *>(QStringLiteral("Kop")), nullptr);
    EXPECT_NE(loop->findChild<TKRDesignExpr *>(QStringLiteral("Som")), nullptr);
    EXPECT_EQ(engine()->Selected(0), loop);
    EXPECT_EQ(form->AllComboBox->currentText(), QStringLiteral("Loop Band"));
    EXPECT_TRUE(engine()->Modified());
    // And Undo gives the plain band back.
    ASSERT_TRUE(engine()->Undo());
    EXPECT_NE(form->KorvelReport->findChild<TKRDesignBand *>(QStringLiteral("Detail")), nullptr);
    EXPECT_EQ(form->KorvelReport->findChild<TKRDesignLoopband *>(QStringLiteral("Detail")), nullptr);
}

TEST_F(BarsFixture, ChoosingABandTypeOrShapeOrSystemField)
{
    engine()->SetSelection(true, band);
    form->AllComboBox->activated(7); // "Titel"
    EXPECT_EQ(band->BandType(), rbTitle);

    auto *shape = new TKRDesignShape(form.get(), band);
    shape->setObjectName(QStringLiteral("Vorm1"));
    shape->SetShape(TKREnums::krsRoundRect);
    auto *sys = new TKRDesignSysdata(form.get(), band);
    sys->setObjectName(QStringLiteral("Datum1"));
    engine()->SetSelection(true, shape);
    EXPECT_EQ(form->TypeLabel->text(), QStringLiteral("Vorm"));
    EXPECT_EQ(form->AllComboBox->currentText(), QStringLiteral("Rechthoek"));
    // With a rounded rectangle already chosen, "Rechthoek" leaves it rounded. Going through the
    // circle and back yields a plain rectangle.
    form->AllComboBox->activated(2); // "Rechthoek" keeps the rounded corners
    EXPECT_EQ(shape->Shape(), TKREnums::krsRoundRect);
    form->AllComboBox->activated(0);
    EXPECT_EQ(shape->Shape(), TKREnums::krsCircle);
    form->AllComboBox->activated(2);
    EXPECT_EQ(shape->Shape(), TKREnums::krsRectangle);

    engine()->SetSelection(true, sys);
    form->AllComboBox->activated(5); // "Pagina Nummer"
    EXPECT_EQ(sys->Data(), TKREnums::krsPageNumber);
}

// Rows given by the test; no database involved.
class MemoryDataSet : public TDataSet
{
public:
    using TDataSet::TDataSet;
    TFieldDefs columns;

protected:
    // Hands the result the test's column definitions and a row table with the same column count;
    // no rows are added.
    void InternalExecute(TResult &result, bool) override
    {
        result.columns = columns;
        result.rows.setColumnCount(columns.size());
    }
};

TEST_F(BarsFixture, DataFieldChoiceListOffersTheBoundDatasetsFields)
{
    auto *dataset = new MemoryDataSet(form.get());
    dataset->setObjectName(QStringLiteral("Klanten"));
    // Each column is defined by field name, field type and a size of 20.
    dataset->columns = {{QStringLiteral("naam"), ftString, 20}, {QStringLiteral("plaats"), ftString, 20}};
    dataset->Open();
    // Display labels differ from the field names: the choice list and the status text show the
    // labels, while DataField keeps the field name.
    dataset->FindField(QStringLiteral("naam"))->SetDisplayLabel(QStringLiteral("Naam"));
    dataset->FindField(QStringLiteral("plaats"))->SetDisplayLabel(QStringLiteral("Woonplaats"));
    auto *field = new TKRDesignDBText(form.get(), band);
    field->setObjectName(QStringLiteral("Veld1"));
    field->SetDataSet(dataset);
    field->SetDataField(QStringLiteral("naam"));
    field->SetBounds(40, 40, 100, 20);
    field->show();
    engine()->SetSelection(true, field);
    EXPECT_EQ(form->TypeLabel->text(), QStringLiteral("Data Veld"));
    EXPECT_TRUE(form->AllEdit->isHidden());
    ASSERT_FALSE(form->AllComboBox->isHidden());
    ASSERT_EQ(form->AllComboBox->count(), 2);
    EXPECT_EQ(form->AllComboBox->currentText(), QStringLiteral("Naam"));
    EXPECT_EQ(form->Panel1->text(), QStringLiteral("Datafield Veld1 (Field:Naam, Database:Klanten)  [Position: 40/40]"));
    const QByteArray before = engine()->SaveReportBytes();
    // Index 1 is "Woonplaats". The element stores the field name "plaats", and its caption takes
    // the display label.
    form->AllComboBox->activated(1);
    EXPECT_EQ(field->DataField(), QStringLiteral("plaats"));
    EXPECT_EQ(field->property("Caption").toString(), QStringLiteral("Woonplaats"));
    EXPECT_TRUE(engine()->Modified());
    ASSERT_TRUE(engine()->Undo());
    EXPECT_EQ(engine()->SaveReportBytes(), before);
}

TEST_F(BarsFixture, ElementChooserListsAndSelects)
{
    auto *chooser = qobject_cast<TElementsComboBox *>(form->ElementsComboBox);
    ASSERT_NE(chooser, nullptr);
    // The names are sorted and include the report itself.
    EXPECT_EQ(form->PropertyBar()->ElementNames(), (QStringList{"Detail", "Kop", "KorvelReport", "Som"}));
    engine()->SetSelection(true, label);
    EXPECT_EQ(form->ElementsComboBox->currentText(), QStringLiteral("Kop"));
    form->ElementsComboBox->textActivated(QStringLiteral("Som"));
    ASSERT_EQ(engine()->SelectionCount(), 1);
    EXPECT_EQ(engine()->Selected(0), expr);
    // Choosing the report's own name clears the selection and empties the box.
    form->ElementsComboBox->textActivated(QStringLiteral("KorvelReport"));
    EXPECT_EQ(engine()->SelectionCount(), 0);
    EXPECT_TRUE(form->ElementsComboBox->currentText().isEmpty());
}

// --- keys -----------------------------------------------------------------------------------------

TEST_F(BarsFixture, EditingKeysInTheTextBoxEditTheText)
{
    showActive();
    engine()->SetSelection(true, label);
    form->AllEdit->setFocus();
    ASSERT_TRUE(form->AllEdit->hasFocus());
    // Counted before the keys are pressed, so a paste or select-all that reached the report would
    // change the count.
    const int elements = int(band->findChildren<TKRPrintable *>().size());
    form->AllEdit->home(false);
    // With the cursor at the start, Delete removes the "K" of "Kop".
    QTest::keyClick(form->AllEdit, Qt::Key_Delete);
    EXPECT_EQ(form->AllEdit->text(), QStringLiteral("op"));
    QApplication::clipboard()->setText(QStringLiteral("XYZ"));
    QTest::keyClick(form->AllEdit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->AllEdit->text(), QStringLiteral("XYZop"));
    // Ctrl+Z undoes the paste inside the text box, not a report step.
    QTest::keyClick(form->AllEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->AllEdit->text(), QStringLiteral("op"));
    QTest::keyClick(form->AllEdit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form->AllEdit->selectedText(), QStringLiteral("op"));
    // The report kept its elements and its selection.
    EXPECT_EQ(int(band->findChildren<TKRPrintable *>().size()), elements);
    EXPECT_EQ(engine()->SelectionCount(), 1);
    EXPECT_EQ(label->Caption(), QStringLiteral("op"));
}

TEST_F(BarsFixture, EditingKeysOnTheSurfaceEditTheReport)
{
    showActive();
    engine()->SetSelection(true, label);
    QWidget *surface = engine()->Mover();
    surface->setFocus();
    ASSERT_TRUE(surface->hasFocus());
    // Ctrl+A: every element of the selection's band.
    QTest::keyClick(surface, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(engine()->SelectionCount(), 2);
    engine()->SetSelection(true, label);
    engine()->SetFontSize(20);
    const QByteArray afterFirst = engine()->SaveReportBytes();
    // Two font size changes give two undo steps; one Ctrl+Z on the surface must go back only to
    // the first.
    engine()->SetFontSize(30);
    engine()->Mover()->setFocus();
    QTest::keyClick(engine()->Mover(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(engine()->SaveReportBytes(), afterFirst); // exactly one step back
    // The frame went with the old elements: the surface keeps the focus.
    QTest::qWait(20);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Redo, then undo again, must land on the first state. Ctrl+Shift+Z then redoes to 30.
    QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(engine()->SaveReportBytes(), afterFirst);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // Looked up by name, because undo and redo may replace the label object.
    auto *kop = form->KorvelReport->findChild<TKRDesignLabel *>(QStringLiteral("Kop"));
    ASSERT_NE(kop, nullptr);
    EXPECT_EQ(kop->Font()->Size(), 30);
}

TEST_F(BarsFixture, FileShortcutsWorkFromEveryFocus)
{
    showActive();
    engine()->SetSelection(true, label);
    const struct { QWidget *focus; const char *name; } places[] = {
        {form->AllEdit, "text box"}, {engine()->Mover(), "surface"}};
    for (const auto &place : places) {
        place.focus->setFocus();
        // Requests are cleared on each round, so the counts of 1 and 2 below refer to this focus
        // only.
        prompt.fileRequests.clear();
        // An empty file answer cancels the save dialog. Save is asked for because the report has
        // no file yet.
        prompt.files = {std::optional<QString>()};
        QTest::keyClick(place.focus, Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(prompt.fileRequests.size(), 1) << place.name;
        EXPECT_EQ(prompt.fileRequests[0].mode, UserPrompt::FileMode::Save) << place.name;
        prompt.files = {std::optional<QString>()};
        // The modified flag is cleared before Ctrl+O, and No is queued in case opening asks to
        // save first.
        prompt.answers = {UserPrompt::Answer::No};
        engine()->SetModified(false);
        QTest::keyClick(place.focus, Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(prompt.fileRequests.size(), 2) << place.name;
        EXPECT_EQ(prompt.fileRequests[1].mode, UserPrompt::FileMode::Open) << place.name;
    }
    // The menus show the keys.
    EXPECT_EQ(form->MenuAction(QStringLiteral("SaveMI"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(form->MenuAction(QStringLiteral("PasteMI"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    engine()->SetModified(false);
    // A new report over the shown window starts the report wizard: leave it.
    QStringList dialogs;
    // Logs the class of every dialog opened and rejects it, so the wizard ends at once.
    SetDialogRunner([&dialogs](QDialog *dialog) {
        dialogs << dialog->metaObject()->className();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(form->AllEdit, Qt::Key_N, Qt::ControlModifier);
    SetDialogRunner({});
    EXPECT_EQ(dialogs.size(), 1);
    // Even with the wizard left, the new report replaced the old one: the label is gone.
    EXPECT_EQ(form->KorvelReport->findChild<TKRDesignLabel *>(QStringLiteral("Kop")), nullptr);
}

TEST_F(BarsFixture, WheelScrollsAndCtrlWheelZooms)
{
    showActive();
    QWidget *viewport = form->Scrollbox1->viewport();
    // Sends a wheel event with the given vertical angle delta and no pixel delta. Minus 120 is one
    // notch downwards.
    const auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        const QPointF at(50, 50);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    QScrollBar *bar = form->Scrollbox1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(0);
    wheel(-120, Qt::NoModifier);
    // One notch down without a modifier scrolls 38 pixels.
    EXPECT_EQ(bar->value(), 38);
    // Ctrl+wheel zooms in steps: up from 100 to 200, back to 100, down to 50, and two notches down
    // from 50 to 12.
    const struct { int delta; int zoom; } steps[] = {{120, 200}, {-120, 100}, {-120, 50}, {-240, 12}};
    for (const auto &s : steps) {
        wheel(s.delta, Qt::ControlModifier);
        EXPECT_EQ(engine()->Zoom(), s.zoom) << s.delta;
    }
}

// --- menus, language, help, printer ---------------------------------------------------------------

TEST_F(BarsFixture, PropertyBarPopupMovesAndHidesTheBar)
{
    auto *popup = form->findChild<QMenu *>(QStringLiteral("PropertyPanelPopupMenu"));
    ASSERT_NE(popup, nullptr);
    QStringList items;
    for (QAction *a : popup->actions())
        items << (a->isSeparator() ? QStringLiteral("—") : a->text());
    EXPECT_EQ(items, (QStringList{"Bovenaan", "Onderaan", "—", "Zichtbaar"}));
    auto *outer = static_cast<QVBoxLayout *>(form->layout());
    form->MenuAction(QStringLiteral("PropMenuBottom"))->trigger();
    // At the bottom the property panel sits right above the status panel in the window's layout.
    EXPECT_EQ(outer->indexOf(form->PropertyPanel) + 1, outer->indexOf(form->StatusPanel));
    EXPECT_FALSE(form->PropertyBarAtTop());
    EXPECT_TRUE(form->MenuAction(QStringLiteral("PropMenuBottom"))->isChecked());
    EXPECT_FALSE(form->MenuAction(QStringLiteral("PropMenuTop"))->isChecked());
    form->MenuAction(QStringLiteral("PropMenuTop"))->trigger();
    // At the top, at least one other item lies between the property panel and the status panel.
    EXPECT_LT(outer->indexOf(form->PropertyPanel), outer->indexOf(form->StatusPanel) - 1);
    EXPECT_TRUE(form->PropertyBarAtTop());
    // Visible1 and Fonttoolbar1 both control the panel's visibility. Triggering either one shows
    // or hides it, and leaves both check marks in step.
    form->MenuAction(QStringLiteral("Visible1"))->trigger();
    EXPECT_TRUE(form->PropertyPanel->isHidden());
    EXPECT_FALSE(form->MenuAction(QStringLiteral("Fonttoolbar1"))->isChecked());
    form->MenuAction(QStringLiteral("Fonttoolbar1"))->trigger();
    EXPECT_FALSE(form->PropertyPanel->isHidden());
    EXPECT_TRUE(form->MenuAction(QStringLiteral("Visible1"))->isChecked());
}

TEST_F(BarsFixture, TextsComeFromTheLanguageFileWhenOneIsNamed)
{
    // Sections carry a form name. Keys have the form "Object.Property", and the form's own caption
    // uses the form name as object.
    test::writeFile(folder, QStringLiteral("Engels.lng"),
                    QByteArray("[OptionsForm]\nOptionsForm.Caption=Options\n"
                               "[RepFormDB]\n"
                               "RepFormDB.Caption=Report designer - Untitled\n"
                               "NewSpeedButton.Hint=Make a new report\n"
                               "FileMenu.Caption=&File\n"
                               "NewMI.Caption=&New...\n"
                               "TypeLabel.Hint=Element type\n"));
    IniFile ini;
    // The language file is named in KRDESIGN.INI under General/Languagefile, relative to the
    // program folder.
    ini.setPath(path("KRDESIGN.INI"));
    ini.setValue(QStringLiteral("General"), QStringLiteral("Languagefile"), QStringLiteral("Engels.lng"));
    ASSERT_TRUE(ini.save());
    // A second window on the same folder reads the ini at construction, so the fixture's form
    // keeps the built-in texts.
    TReportDesignerForm english(nullptr, folder.path());
    EXPECT_EQ(english.windowTitle(), QStringLiteral("Report designer - Untitled"));
    EXPECT_EQ(english.Button(QStringLiteral("NewSpeedButton"))->toolTip(), QStringLiteral("Make a new report"));
    EXPECT_EQ(english.MenuAction(QStringLiteral("NewMI"))->text(), QStringLiteral("&New..."));
    EXPECT_EQ(english.findChild<QMenu *>(QStringLiteral("FileMenu"))->title(), QStringLiteral("&File"));
    EXPECT_EQ(english.TypeLabel->toolTip(), QStringLiteral("Element type"));
    // What the file does not name keeps the Dutch text.
    EXPECT_EQ(english.Button(QStringLiteral("LoadSpeedButton"))->toolTip(), QStringLiteral("Open bestaand rapport"));
    EXPECT_EQ(english.MenuAction(QStringLiteral("LoadMI"))->text(), QStringLiteral("&Openen..."));
    // The window hands the file on to its dialogs.
    QString dialogCaption;
    // Records the title of the options dialog, which should come from the file's OptionsForm
    // section.
    SetDialogRunner([&dialogCaption](QDialog *dialog) {
        dialogCaption = dialog->windowTitle();
        return int(QDialog::Rejected);
    });
    english.MenuAction(QStringLiteral("Options2"))->trigger();
    SetDialogRunner({});
    EXPECT_EQ(dialogCaption, QStringLiteral("Options"));
    // Without a language file the built-in texts stay.
    EXPECT_EQ(form->Button(QStringLiteral("NewSpeedButton"))->toolTip(), QStringLiteral("Maak een nieuw rapport"));
    EXPECT_EQ(form->windowTitle(), TReportDesignerForm::StoredCaption);
}

TEST_F(BarsFixture, HelpSaysThereIsNoViewer)
{
    const struct { const char *file; const char *contains; } cases[] = {
        {nullptr, "geen helpbestand"},
        {"KRDUSER.HLP", "KRDUSER.HLP"},
    };
    // Without a help file the message says there is none. With KRDUSER.HLP present it names the
    // file. Both say the help is not shown.
    for (const auto &c : cases) {
        if (c.file)
            test::writeFile(folder, QString::fromLatin1(c.file), QByteArray("?"));
        prompt.shown.clear();
        form->ShowHelp();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].text.contains(QString::fromLatin1(c.contains))) << prompt.shown[0].text.toStdString();
        EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("niet getoond")));
    }
    showActive();
    prompt.shown.clear();
    // F1 goes through the active window and shows exactly one message.
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_EQ(prompt.shown.size(), 1);
}

TEST_F(BarsFixture, PrinterSetupIsOneUndoableChange)
{
    int shown = 0;
    bool confirm = false;
    // Stands in for the printer setup dialog. The device arrives with one copy; the hook sets
    // three copies and landscape. Returning nullopt means cancelled, so these device changes must
    // not reach the report.
    SetPrintSetupHook([&](QPrinter &device, int, int, QWidget *) -> std::optional<TKRPrintSetupChoice> {
        ++shown;
        EXPECT_EQ(device.copyCount(), 1);
        device.setCopyCount(3);
        device.setPageOrientation(QPageLayout::Landscape);
        if (!confirm)
            return std::nullopt;
        return TKRPrintSetupChoice{};
    });
    const QByteArray before = engine()->SaveReportBytes();
    engine()->SetModified(false);
    form->MenuAction(QStringLiteral("PrinterSetupMI"))->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(form->KorvelReport->PrinterSettings()->Copies(), 1);
    EXPECT_FALSE(engine()->Modified());
    // A cancelled setup leaves the copies at 1, the report unmodified and the undo stack empty.
    EXPECT_FALSE(engine()->UndoStack().CanUndo()) << "a cancelled setup leaves no step";
    confirm = true;
    form->MenuAction(QStringLiteral("PrinterSetupMI"))->trigger();
    SetPrintSetupHook({});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(form->KorvelReport->PrinterSettings()->Copies(), 3);
    EXPECT_EQ(form->KorvelReport->Page()->Orientation(), TKREnums::poLandscape);
    EXPECT_TRUE(engine()->Modified());
    // Copies and orientation together make one undo step.
    ASSERT_TRUE(engine()->Undo());
    EXPECT_EQ(engine()->SaveReportBytes(), before);
}

TEST_F(BarsFixture, FontColourButtonAsksForAColourAndFrameButtonOpensTheFrameDialog)
{
    std::optional<QColor> answer;
    int asked = 0;
    // Stands in for the colour dialog; returning nullopt counts as cancelled.
    SetColorPicker([&](QWidget *, const QColor &) {
        ++asked;
        return answer;
    });
    engine()->SetSelection(true, label);
    const TColor before = label->Font()->Color();
    const QByteArray bytes = engine()->SaveReportBytes();
    engine()->SetModified(false);
    form->Button(QStringLiteral("FontColorSpeedbutton"))->click();
    EXPECT_EQ(asked, 1);
    // A cancelled pick leaves the colour unchanged and the report unmodified.
    EXPECT_EQ(label->Font()->Color(), before);
    EXPECT_FALSE(engine()->Modified());
    answer = QColor(Qt::red);
    form->Button(QStringLiteral("FontColorSpeedbutton"))->click();
    EXPECT_EQ(label->Font()->Color(), FromQColor(QColor(Qt::red)));
    EXPECT_TRUE(engine()->Modified());
    ASSERT_TRUE(engine()->Undo());
    EXPECT_EQ(engine()->SaveReportBytes(), bytes);
    SetColorPicker({});

    QStringList dialogs;
    SetDialogRunner([&](QDialog *dialog) {
        // Records class and object name of the dialog the frame button opens, then rejects it.
        dialogs << dialog->metaObject()->className() + QStringLiteral(":") + dialog->objectName();
        return int(QDialog::Rejected);
    });
    engine()->SetModified(false);
    form->Button(QStringLiteral("FrameSpeedButton"))->click();
    SetDialogRunner({});
    ASSERT_EQ(dialogs.size(), 1);
    // Rejecting the frame dialog changes nothing.
    EXPECT_FALSE(engine()->Modified());
}

TEST_F(BarsFixture, TheSelectionScrollsIntoViewOnlyWhenNothingOfItShows)
{
    auto *low = new TKRDesignBand(form.get(), form->KorvelReport);
    low->setObjectName(QStringLiteral("Laag"));
    low->SetBandType(rbSummary);
    low->show();
    // A 900-pixel summary band with a label at 850 puts that label well below the first screen.
    low->SetHeight(900);
    auto *far = new TKRDesignLabel(form.get(), low);
    far->setObjectName(QStringLiteral("Ver"));
    far->SetAutoSize(false);
    far->SetBounds(40, 850, 100, 20);
    far->show();
    form->KorvelReport->ArrangeBands();
    showActive();
    auto *box = qobject_cast<TkrdScrollbox *>(form->Scrollbox1);
    ASSERT_NE(box, nullptr);
    QScrollBar *bar = box->verticalScrollBar();
    bar->setValue(0);
    // ScrollIntoView returns true only when it moved the view.
    EXPECT_FALSE(box->ScrollIntoView(label)); // in view: nothing moves
    EXPECT_TRUE(box->ScrollIntoView(far));
    const QRect shown(far->mapTo(box->viewport(), QPoint(0, 0)), far->size());
    EXPECT_TRUE(box->viewport()->rect().contains(shown));
    // Ten pixels of the label still show at the top: the view stays.
    const int top = label->mapTo(form->KorvelReport, QPoint(0, 0)).y();
    // The label is 20 pixels tall, so scrolling 10 past its top leaves 10 pixels showing. At 15
    // only 5 remain, and the view scrolls.
    bar->setValue(top + 10);
    EXPECT_FALSE(box->ScrollIntoView(label));
    EXPECT_EQ(bar->value(), top + 10);
    // Five pixels are too few: it scrolls.
    bar->setValue(top + 15);
    EXPECT_TRUE(box->ScrollIntoView(label));
    // Selecting gives the frame the focus, which brings the element in view.
    bar->setValue(0);
    engine()->SetSelection(true, far);
    // The wait lets the frame take the focus; the scrolling follows from that.
    QTest::qWait(20);
    EXPECT_GT(bar->value(), 0);
}

TEST_F(BarsFixture, EveryToolButtonHasAGlyphAndKeepsItsHint)
{
    // Covers the toolbar and palette buttons alike: each needs an icon and its listed hint as
    // tooltip.
    QList<TDesignerButtonText> all = DesignerToolbarButtons();
    all += DesignerPaletteButtons();
    for (const TDesignerButtonText &b : all) {
        QToolButton *button = form->Button(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_FALSE(button->icon().isNull()) << b.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint)) << b.name;
    }
}

// --- autosave -------------------------------------------------------------------------------------

TEST_F(BarsFixture, AutosaveWritesACopyWhileModifiedAndNeverOverTheUsersFile)
{
    // The path answers the save-as file request, so the report gets a file of its own.
    prompt.files = {path("Rapporten/Eigen.KR3")};
    ASSERT_TRUE(form->SaveReportAs());
    const QByteArray users = readAll(path("Rapporten/Eigen.KR3"));
    TDesignerAutosave *autosave = form->Autosave();
    EXPECT_TRUE(autosave->Timer()->isActive());
    autosave->SetInterval(20);
    EXPECT_EQ(autosave->Interval(), 20);
    // A tick with nothing unsaved returns true and writes no copy.
    EXPECT_TRUE(autosave->Tick());
    EXPECT_FALSE(QFile::exists(autosave->BackupFile())); // nothing unsaved yet

    engine()->SetSelection(true, label);
    engine()->SetFontSize(22);
    ASSERT_TRUE(engine()->Modified());
    // After the edit, the 20-unit interval lets the timer fire within this wait.
    QTest::qWait(100); // the timer fires
    ASSERT_TRUE(QFile::exists(autosave->BackupFile()));
    EXPECT_EQ(QFileInfo(autosave->BackupFile()).absolutePath(), path("Backups"));
    // The copy goes to the Backups folder; the saved report file keeps its bytes.
    EXPECT_EQ(readAll(path("Rapporten/Eigen.KR3")), users);

    TReportDesignerForm reader(nullptr, path("Rapporten"));
    // A separate form reads the copy and shows that it holds the unsaved font size of 22.
    ASSERT_TRUE(reader.KRepDesigner1->TKRReportWriter::OpenReport(autosave->BackupFile()));
    auto *copy = reader.KorvelReport->findChild<TKRDesignLabel *>(QStringLiteral("Kop"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Font()->Size(), 22);

    // Saving removes it.
    ASSERT_TRUE(form->SaveReport());
    EXPECT_FALSE(QFile::exists(autosave->BackupFile()));
}

// One recovery run: the answer given to the offer, and whether the report should come back.
struct RecoveryCase
{
    const char *name;
    UserPrompt::Answer answer;
    bool restored;
};

TEST_F(BarsFixture, ACopyLeftByACrashIsOfferedBack)
{
    const RecoveryCase cases[] = {{"ja", UserPrompt::Answer::Yes, true}, {"nee", UserPrompt::Answer::No, false}};
    for (const RecoveryCase &c : cases) {
        // Each case replaces the fixture's form and rebuilds the sample report, so both start
        // alike.
        form = std::make_unique<TReportDesignerForm>(nullptr, folder.path());
        Populate();
        engine()->MarkModified(true);
        // Marking modified lets the tick write a copy straight away.
        ASSERT_TRUE(form->Autosave()->Tick());
        const QString backup = form->Autosave()->BackupFile();
        const QByteArray crashed = engine()->SaveReportBytes();
        // Destroying without close() leaves the copy behind, as a crash would.
        form.reset(); // a crash: no close
        ASSERT_TRUE(QFile::exists(backup)) << c.name;

        prompt.shown.clear();
        prompt.answers = {c.answer};
        form = std::make_unique<TReportDesignerForm>(nullptr, folder.path());
        // The offer comes after the window is shown, hence the wait before the prompt is checked.
        form->show();
        QTest::qWait(50);
        ASSERT_EQ(prompt.shown.size(), 1) << c.name;
        EXPECT_TRUE(prompt.shown[0].text.startsWith(QStringLiteral("Er is een automatisch bewaarde kopie gevonden")))
            << prompt.shown[0].text.toStdString();
        EXPECT_EQ(form->KorvelReport->findChild<TKRDesignLabel *>(QStringLiteral("Kop")) != nullptr, c.restored)
            << c.name;
        // A restored copy comes back marked modified and keeps its file until the report is saved
        // or closed. Declining deletes the copy.
        EXPECT_EQ(engine()->Modified(), c.restored) << c.name;
        EXPECT_EQ(QFile::exists(backup), c.restored) << c.name;
        if (c.restored) {
            EXPECT_EQ(engine()->SaveReportBytes(), crashed);
            EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" *")));
            // A normal close (answered No to saving) leaves nothing to recover.
            prompt.answers = {UserPrompt::Answer::No};
            form->close();
            EXPECT_FALSE(QFile::exists(backup));
        }
        // Hidden, because the next case replaces this form.
        form->hide();
    }
}

TEST_F(BarsFixture, ACopyOlderThanTheSavedReportIsNotOffered)
{
    prompt.files = {path("Rapporten/Later.KR3")};
    ASSERT_TRUE(form->SaveReportAs());
    engine()->MarkModified(true);
    ASSERT_TRUE(form->Autosave()->Tick());
    const QString backup = form->Autosave()->BackupFile();
    form.reset();
    // The report was saved after the copy was written (by another session).
    QFile report(path("Rapporten/Later.KR3"));
    ASSERT_TRUE(report.open(QIODevice::ReadWrite));
    // The report's modification time is set a minute ahead, so it is newer than the copy.
    report.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    report.close();
    prompt.shown.clear();
    form = std::make_unique<TReportDesignerForm>(nullptr, folder.path());
    // A copy older than the report is not offered: no question appears, and the copy is deleted.
    EXPECT_FALSE(form->OfferAutosavedCopy());
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_FALSE(QFile::exists(backup));
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

// Pictures of the window with a label selected, for a person to look at:
// KORVEL_SHOTS names the folder; without it nothing is taken.
TEST_F(BarsFixture, ScreenshotsWithASelectionWhenAFolderIsNamed)
{
    // Without KORVEL_SHOTS the test is skipped, so normal runs take no pictures.
    const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "KORVEL_SHOTS not set";
    QDir().mkpath(shots);
    const QString report = path(QStringLiteral("Omzet.KR3"));
    // Uses a copy of the demo report in the temporary folder, made owner-writable, so the demo
    // file itself is never touched.
    ASSERT_TRUE(QFile::copy(test::engineDemoReportPath(QStringLiteral("Omzet.KR3")), report));
    QFile::setPermissions(report, QFile::ReadOwner | QFile::WriteOwner);
    // Queues Yes for one question that opening the report may ask.
    prompt.answers = {UserPrompt::Answer::Yes};
    ASSERT_TRUE(form->OpenReport(report));
    form->setWindowState(Qt::WindowMaximized);
    form->show();
    form->ArrangePalette();
    QTest::qWait(300);
    // The element is selected only if the demo report has one by that name; otherwise the picture
    // shows no selection.
    if (auto *kop = form->KorvelReport->findChild<QWidget *>(QStringLiteral("Kop1")))
        engine()->SelectElement(kop);
    QTest::qWait(300);
    // The screen size goes into the file names, so pictures from different screens don't overwrite
    // each other.
    const QString size = QStringLiteral("%1x%2").arg(form->screen()->geometry().width()).arg(
        form->screen()->geometry().height());
    EXPECT_TRUE(form->grab().save(QDir(shots).filePath(QStringLiteral("designer-bars-%1.png").arg(size))));
    form->ArrangePalette(700); // the palette at the top
    QTest::qWait(200);
    EXPECT_TRUE(form->grab().save(QDir(shots).filePath(QStringLiteral("designer-bars-top-%1.png").arg(size))));
}

} // namespace
} // namespace korvel
