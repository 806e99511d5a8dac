// What the wizard generates: list, single form and mailing-label reports,
// and the label formats behind the label pages.

#include "wizard_support.h"

#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>

using namespace korvel;
using korvel::test::WizardTest;

namespace {

// Uses the creator's own conversion from native units to pixels, so expected sizes match what
// generation computes.
double px(double native)
{
    return TKorvelreportCreator::PixelsOfNative(native);
}

} // namespace

class Generation : public WizardTest
{
protected:
    // Three plaatsen fields in a list; tests change members of a copy.
    TKRWizardChoices List()
    {
        TKRWizardChoices c;
        c.type = TKRWizardReportType::List;
        c.dataSet = plaatsen;
        c.fields = {QStringLiteral("plt_id"), QStringLiteral("plt_naam"), QStringLiteral("plt_postcode")};
        return c;
    }
    // A new creator for each call, generating into the designer's report.
    void Generate(const TKRWizardChoices &c)
    {
        TKRDReportCreator creator(host->designer);
        creator.Generate(c);
    }
    // A field's slot in pixels: ten per display character plus a 5 pixel gap, so the text box
    // itself is 5 narrower.
    int FieldWidth(const QString &name) const { return plaatsen->FindField(name)->DisplayWidth() * 10 + 5; }
};

TEST_F(Generation, ListWithTenPointFields)
{
    // The underscore checks that the caption turns it into a space.
    plaatsen->FindField(QStringLiteral("plt_naam"))->SetDisplayLabel(QStringLiteral("Plaats_naam"));
    Generate(List());
    EXPECT_EQ(Report()->DataSet(), plaatsen);

    TKRCustomBand *detail = Band(QStringLiteral("Detailband"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->BandType(), TKRBandType::rbDetail);
    EXPECT_EQ(BandHeightPx(detail), 19);
    const QList<TKRDBText *> texts = On<TKRDBText>(detail);
    ASSERT_EQ(texts.size(), 3);
    // Fields start at x 3 and sit side by side: each box is DisplayWidth × 10 wide, and the next
    // starts 5 pixels after it.
    int x = 3;
    for (TKRDBText *t : texts) {
        const QString field = t->property("DataField").toString();
        SCOPED_TRACE(field.toStdString());
        EXPECT_EQ(t->DataSet(), plaatsen);
        EXPECT_FALSE(t->AutoSize());
        // A 10 point font gives a 17 pixel box, 10 + 7, at top 1 in a 19 pixel band, round(17 ×
        // 1.1).
        EXPECT_EQ(Box(t), QRect(x, 1, FieldWidth(field) - 5, 17));
        EXPECT_EQ(t->Font()->Size(), 10);
        EXPECT_TRUE(t->objectName().startsWith(QLatin1String("KRDBText")));
        x += FieldWidth(field);
    }

    TKRCustomBand *header = Band(QStringLiteral("Columnheader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->BandType(), TKRBandType::rbColumnHeader);
    EXPECT_EQ(BandHeightPx(header), 54);
    const QList<TKRLabel *> captions = On<TKRLabel>(header);
    ASSERT_EQ(captions.size(), 3);
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        shown << captions[i]->Caption();
        // Captions sit at y 28 in the 54 pixel column header, straight above their field and as
        // wide as it.
        EXPECT_EQ(Box(captions[i]).topLeft(), QPoint(Box(texts[i]).left(), 28));
        EXPECT_EQ(Box(captions[i]).width(), Box(texts[i]).width());
    }
    // Underscores in field names and display labels become spaces.
    EXPECT_EQ(shown, QStringList({QStringLiteral("plt id"), QStringLiteral("Plaats naam"),
                                  QStringLiteral("plt postcode")}));

    ASSERT_NE(Band(QStringLiteral("Pageheader")), nullptr);
    EXPECT_EQ(BandHeightPx(Band(QStringLiteral("Pageheader"))), 54);
    TKRCustomBand *title = Band(QStringLiteral("Titleband"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(BandHeightPx(title), 50);
    const QList<TKRLabel *> titleLabels = On<TKRLabel>(title);
    ASSERT_EQ(titleLabels.size(), 1);
    EXPECT_EQ(titleLabels[0]->Caption(), QStringLiteral("Report"));
    EXPECT_EQ(Box(titleLabels[0]).topLeft(), QPoint(5, 5));
    EXPECT_EQ(titleLabels[0]->Font()->Size(), 18);
    // Page footer and summary are off by default.
    EXPECT_EQ(Band(QStringLiteral("Pagefooter")), nullptr);
    EXPECT_EQ(Band(QStringLiteral("Summary")), nullptr);
}

TEST_F(Generation, BandChoicesOfTheList)
{
    struct Case
    {
        bool title, pageHeader, pageFooter, summary;
        QStringList bands;
    };
    // Column header and detail come in every case; names are sorted, so the order of creation does
    // not matter.
    const Case cases[] = {
        {false, false, false, false, {"Columnheader", "Detailband"}},
        {true, false, true, false, {"Columnheader", "Detailband", "Pagefooter", "Titleband"}},
        {false, true, false, true, {"Columnheader", "Detailband", "Pageheader", "Summary"}},
    };
    for (const Case &c : cases) {
        TKRWizardChoices choices = List();
        choices.title = c.title;
        choices.pageHeader = c.pageHeader;
        choices.pageFooter = c.pageFooter;
        choices.summary = c.summary;
        Generate(choices);
        QStringList names;
        for (TKRCustomBand *b : Report()->findChildren<TKRCustomBand *>())
            names << b->objectName();
        names.sort();
        EXPECT_EQ(names, c.bands);
        // Page footer and summary, when made, are 50 pixels high, like the title band.
        for (const QString &n : {QStringLiteral("Pagefooter"), QStringLiteral("Summary")})
            if (Band(n))
                EXPECT_EQ(BandHeightPx(Band(n)), 50) << n.toStdString();
    }
}

TEST_F(Generation, LineOptionsOfTheList)
{
    struct Line
    {
        TKRShapeType shape;
        QRect box;
    };
    // Band width in pixels: the page width less 200 native units.
    const int bw = int(std::lround(px(Report()->Page()->Native(TKRPage::iWidth) - 200))); // 10 mm margins
    // second and third are the left edges of the second and third fields; a vertical line fills
    // the 5 pixel gap before each.
    const int second = 3 + FieldWidth(QStringLiteral("plt_id"));
    const int third = second + FieldWidth(QStringLiteral("plt_naam"));
    struct Case
    {
        const char *name;
        bool horizontal, vertical, column;
        QList<Line> detail, header;
    };
    // Horizontal lines are 3 high at the band's bottom (16 in the 19 pixel detail, 51 in the 54
    // pixel header). Column lines are 5 wide at both band edges, and vertical lines go only
    // between fields, two for three. Upright lines are 20 high, from -1 in the detail and from 18
    // in the header.
    const Case cases[] = {
        {"none", false, false, false, {}, {}},
        {"horizontal", true, false, false,
         {{TKRShapeType::krsHorLine, QRect(0, 16, bw, 3)}}, {{TKRShapeType::krsHorLine, QRect(0, 51, bw, 3)}}},
        {"column lines", false, false, true,
         {{TKRShapeType::krsVertLine, QRect(0, -1, 5, 20)}, {TKRShapeType::krsVertLine, QRect(bw - 5, -1, 5, 20)}},
         {{TKRShapeType::krsVertLine, QRect(0, 18, 5, 20)}, {TKRShapeType::krsVertLine, QRect(bw - 5, 18, 5, 20)}}},
        {"vertical", false, true, false,
         {{TKRShapeType::krsVertLine, QRect(second - 5, -1, 5, 20)},
          {TKRShapeType::krsVertLine, QRect(third - 5, -1, 5, 20)}},
         {{TKRShapeType::krsVertLine, QRect(second - 5, 18, 5, 20)},
          {TKRShapeType::krsVertLine, QRect(third - 5, 18, 5, 20)}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TKRWizardChoices choices = List();
        choices.horizontalLines = c.horizontal;
        choices.verticalLines = c.vertical;
        choices.columnLines = c.column;
        Generate(choices);
        // Shapes must match in order, each by type and box.
        auto compare = [](const QList<TKRShape *> &shapes, const QList<Line> &expected) {
            ASSERT_EQ(shapes.size(), expected.size());
            for (int i = 0; i < shapes.size(); ++i) {
                EXPECT_EQ(shapes[i]->Shape(), expected[i].shape) << i;
                EXPECT_EQ(Box(shapes[i]), expected[i].box) << i;
            }
        };
        compare(On<TKRShape>(Band(QStringLiteral("Detailband"))), c.detail);
        compare(On<TKRShape>(Band(QStringLiteral("Columnheader"))), c.header);
    }
}

TEST(ListColumns, ManyFieldsNarrowInRoundsOfTenPercent)
{
    // Fifty fields of display width 10 each start at 10 × 10 + 5 = 105 pixels.
    const QList<int> fifty(50, 10);
    struct Case
    {
        int bandWidth;
        int width; // of every field afterwards
    };
    // 105, 94, 85, 76, 68, 61, 55, 50, 45, 40, 36, 32, 29, 26, 23, 21, 19, 17, 15
    const Case cases[] = {{50 * 105, 105}, {50 * 105 - 1, 94}, {50 * 94, 94}, {50 * 94 - 1, 85},
                          {50 * 50, 50},   {50 * 45, 45},     {50 * 45 - 1, 40}, {718, 15}};
    // A width holds only while fifty times it fits the band: 5250 keeps 105, and one pixel less
    // costs a round, to 94. 718 is below 50 × 15, yet the width stops at 15.
    for (const Case &c : cases) {
        const QList<int> widths = ListColumnWidths(fifty, 10, c.bandWidth);
        ASSERT_EQ(widths.size(), 50);
        EXPECT_EQ(widths, QList<int>(50, c.width)) << "band " << c.bandWidth;
    }
    // Fields already at the smallest width are left; the others still narrow.
    QList<int> mixed{1, 1, 20};
    // Widths start at 15, 15 and 205; the 15s are already the smallest. 205 narrows round by round
    // to 64, where 15 + 15 + 64 = 94 fits in 100 and the width before it, 71, would need 101.
    EXPECT_EQ(ListColumnWidths(mixed, 10, 100), QList<int>({15, 15, 64}));
    // 250 fields are given and only 200 widths are returned.
    EXPECT_EQ(ListColumnWidths(QList<int>(250, 1), 10, 100).size(), 200) << "at most 200 fields";
}

TEST_F(Generation, SingleFormOnOneTitleBand)
{
    TKRWizardChoices c = List();
    c.type = TKRWizardReportType::Single;
    c.reportTitle = QStringLiteral("Plaatsen");
    // The underscore checks that the caption shows "Post code".
    plaatsen->FindField(QStringLiteral("plt_postcode"))->SetDisplayLabel(QStringLiteral("Post_code"));
    Generate(c);
    // The values are bound to plaatsen, but the report's own dataset stays unset.
    EXPECT_EQ(Report()->DataSet(), nullptr);
    const QList<TKRCustomBand *> bands = Report()->findChildren<TKRCustomBand *>();
    ASSERT_EQ(bands.size(), 1);
    TKRCustomBand *title = bands.first();
    EXPECT_EQ(title->objectName(), QStringLiteral("Titleband"));
    EXPECT_EQ(title->BandType(), TKRBandType::rbTitle);
    const TKRPage *page = Report()->Page();
    // The only band, the title, fills the page's printable length: the length less the top and
    // bottom margins, in pixels.
    EXPECT_EQ(BandHeightPx(title), int(std::lround(px(page->Native(TKRPage::iLength) - page->Native(TKRPage::iTopMargin) -
                                                       page->Native(TKRPage::iBottomMargin)))));
    const QList<TKRLabel *> labels = On<TKRLabel>(title);
    const QList<TKRDBText *> values = On<TKRDBText>(title);
    // One title label plus one caption per field, so labels[i + 1] belongs to values[i].
    ASSERT_EQ(labels.size(), 4);
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(labels[0]->Caption(), QStringLiteral("Plaatsen"));
    EXPECT_EQ(Box(labels[0]).topLeft(), QPoint(5, 5));
    EXPECT_EQ(labels[3]->Caption(), QStringLiteral("Post code"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(values[i]->DataSet(), plaatsen);
        EXPECT_EQ(Box(values[i]).top(), Box(labels[i + 1]).top()) << "one field per row";
        EXPECT_EQ(Box(values[i]).left(), Box(values[0]).left()) << "a common column";
        EXPECT_GT(Box(values[i]).left(), Box(labels[i + 1]).left() + 5);
        if (i > 0)
            EXPECT_EQ(Box(labels[i + 1]).top() - Box(labels[i]).top(), 27) << "twice 10 points + 7";
    }
}

TEST_F(Generation, MailingLabelsWithoutDatasetPrintASheetOfLoopLabels)
{
    const std::optional<TKRLabelFormat> format = ParseLabelFormat(QStringLiteral("L7160;1,51;0,72;6,35;3,81;3;7;3,81;6,6;A4"));
    ASSERT_TRUE(format);
    TKRWizardChoices c;
    c.type = TKRWizardReportType::Labels;
    c.labels = LabelPageOf(*format);
    // Replaces the row spacing read from the format.
    c.labels.rowSpacing = 2; // as if typed on the label page
    c.paperName = paperSizeName(TKRPaperSize::A4);
    Generate(c);

    TKRCustomBand *band = Band(QStringLiteral("LabelBand"));
    ASSERT_NE(band, nullptr);
    auto *loop = qobject_cast<TKRLoopBand *>(band);
    ASSERT_NE(loop, nullptr);
    // The loop band prints once per label, 21 here, and the label settings count the same.
    EXPECT_EQ(loop->PrintCount(), 21);
    EXPECT_EQ(Report()->LabelSettings()->LabelCount(), 21);
    EXPECT_EQ(Report()->LabelSettings()->FirstLabel(), 1);
    // The loop band is as high as one label, 381 native units.
    EXPECT_DOUBLE_EQ(band->Size()->Native(TKRBandSize::iHeight), 381);
    TKRCustomBand *space = Band(QStringLiteral("RowSpace"));
    ASSERT_NE(space, nullptr);
    auto *child = qobject_cast<TKRChildBand *>(space);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->ParentBand(), band);
    // The 2 mm typed above become 20 native units, ten per millimetre, in the child band after
    // each label.
    EXPECT_DOUBLE_EQ(space->Size()->Native(TKRBandSize::iHeight), 20);
    EXPECT_EQ(Report()->DataSet(), nullptr);

    const TKRPage *page = Report()->Page();
    EXPECT_EQ(page->PaperSize(), TKRPaperSize::A4);
    EXPECT_EQ(page->Columns(), 3);
    // 1,51 and 0,72 in the format line become top 151 and left 72; the right margin of 7,3 mm and
    // column spacing of 2,5 mm that the format test computes for this line become 73 and 25.
    EXPECT_NEAR(page->Native(TKRPage::iColumnSpace), 25, 1e-6);
    EXPECT_NEAR(page->Native(TKRPage::iLeftMargin), 72, 1e-6);
    EXPECT_NEAR(page->Native(TKRPage::iTopMargin), 151, 1e-6);
    EXPECT_NEAR(page->Native(TKRPage::iRightMargin), 73, 1e-6);
    EXPECT_NEAR(page->Native(TKRPage::iBottomMargin), 152 - 30, 1e-6) << "3 mm less than the sheet's";
}

TEST_F(Generation, MailingLabelsWithDatasetUseADetailBandOfTheLabelHeight)
{
    TKRWizardChoices c = List();
    c.type = TKRWizardReportType::Labels;
    c.labels = LabelPageOf(*ParseLabelFormat(QStringLiteral("3422;0,85;0;7;3,5;3;8;3,5;7;A4")));
    Generate(c);
    // With a dataset the labels print from the detail band, not from a loop band.
    EXPECT_EQ(Band(QStringLiteral("LabelBand")), nullptr);
    EXPECT_EQ(Band(QStringLiteral("RowSpace")), nullptr) << "labels that touch need no row space";
    TKRCustomBand *detail = Band(QStringLiteral("Detailband"));
    ASSERT_NE(detail, nullptr);
    // The detail band is one label high, 350 native units.
    EXPECT_DOUBLE_EQ(detail->Size()->Native(TKRBandSize::iHeight), 350);
    EXPECT_EQ(On<TKRDBText>(detail).size(), 3);
    EXPECT_EQ(Report()->DataSet(), plaatsen);
    EXPECT_EQ(Report()->Page()->Columns(), 3);
}

TEST(LabelFormats, PitchZeroMeansTouchingLabelsAndMarginsThatFitThePage)
{
    struct Case
    {
        const char *line;
        double right, bottom, columnSpacing, rowSpacing; // mm
    };
    // Each row gives the right and bottom margins and the spacings that LabelPageOf must compute,
    // in millimetres.
    const Case cases[] = {
        // 3 x 70 mm from the left edge fill the 210 mm exactly.
        {"4474;0,05;0;7;3,7;3;8;0;0;A4", 0, 0.5, 0, 0},
        {"L7160;1,51;0,72;6,35;3,81;3;7;3,81;6,6;A4", 7.3, 15.2, 2.5, 0},
        {"L7167;0,4;0,52;19,96;28,91;1;1;0;0;A4", 5.2, 3.9, 0, 0},
        // Landscape A4 and a custom paper.
        {"BREED;1;1;19;2,5;1;7;2,7;0;A4Q", 97, 13, 0, 2},
        {"K;0,5;0,5;4;2;2;2;2,5;4,5;P", 58, 50, 5, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<TKRLabelFormat> f = ParseLabelFormat(QString::fromLatin1(c.line));
        ASSERT_TRUE(f);
        const TKRLabelPage p = LabelPageOf(*f);
        EXPECT_NEAR(p.right, c.right, 1e-6);
        EXPECT_NEAR(p.bottom, c.bottom, 1e-6);
        EXPECT_NEAR(p.columnSpacing, c.columnSpacing, 1e-6);
        EXPECT_NEAR(p.rowSpacing, c.rowSpacing, 1e-6);
    }
}

TEST(LabelFormats, ListEntriesCutTheLengthsToTwoDecimals)
{
    const QChar dutch = QLatin1Char(',');
    const QChar c = QLatin1Char('.');
    struct Case
    {
        const char *line;
        QChar separator;
        const char *shown;
    };
    // A caption is the name with underscores as spaces, followed by two lengths cut, not rounded,
    // to two decimals (6,359 to 6,35, 3,999 to 3,99) in the given decimal separator; a line that
    // does not read shows only the name.
    const Case cases[] = {
        {"L7160;1,51;0,72;6,35;3,81;3;7;3,81;6,6;A4", dutch, "L7160 (6,35 x 3,81)"},
        {"X;0;0;6,359;3,999;1;1;0;0;A4", dutch, "X (6,35 x 3,99)"},
        {"4360;0,45;0;7;3,6;3;8;3,6;7;A4", dutch, "4360 (7 x 3,6)"},
        {"4360;0,45;0;7;3,6;3;8;3,6;7;A4", c, "4360 (7 x 3.6)"},
        {"L7167_volle_pagina;0,4;0,52;19,96;28,91;1;1;0;0;A4", dutch, "L7167 volle pagina (19,96 x 28,91)"},
        {"KAPOT_1;een;0;6;3;3;7;3;6;A4", dutch, "KAPOT 1"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(LabelFormatCaption(QString::fromLatin1(k.line), k.separator), QString::fromLatin1(k.shown)) << k.line;
}

TEST(LabelFormats, ReadAsWindows1252WithMakersAndTheirFormats)
{
    QFile file(korvel::test::fixturePath(QStringLiteral("wizards/labelformats-cp1252.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are decoded as Windows-1252, so the accented maker name reads correctly.
    const QList<TKRLabelMaker> makers = ParseLabelMakers(file.readAll());
    ASSERT_EQ(makers.size(), 1);
    EXPECT_EQ(makers[0].name, QStringLiteral("Étiquettes Dupré"));
    ASSERT_EQ(makers[0].lines.size(), 3);
    EXPECT_TRUE(ParseLabelFormat(makers[0].lines[0]));
    EXPECT_FALSE(ParseLabelFormat(makers[0].lines[1])) << "a word where a length belongs";
    const std::optional<TKRLabelFormat> wide = ParseLabelFormat(makers[0].lines[2]);
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->landscape);
    EXPECT_EQ(wide->paper, TKRPaperSize::A4);
}

TEST(LabelFormats, TheProgramsOwnFormatsAllReadAndFitTheirPaper)
{
    const QList<TKRLabelMaker> makers = BuiltInLabelMakers();
    ASSERT_GE(makers.size(), 3);
    int formats = 0;
    for (const TKRLabelMaker &m : makers)
        for (const QString &line : m.lines) {
            SCOPED_TRACE((m.name + QStringLiteral(": ") + line).toStdString());
            const std::optional<TKRLabelFormat> f = ParseLabelFormat(line);
            ASSERT_TRUE(f);
            const TKRLabelPage p = LabelPageOf(*f);
            // The small negative tolerance allows for floating point error in margins computed
            // from lengths.
            EXPECT_GE(p.right, -1e-6);
            EXPECT_GE(p.bottom, -1e-6);
            EXPECT_GE(p.columnSpacing, -1e-6);
            EXPECT_GE(p.rowSpacing, -1e-6);
            ++formats;
        }
    EXPECT_GT(formats, 0);
}

TEST_F(WizardTest, ChoosingAFormatFillsThePaperAndLabelFieldsButAnUnreadableOneLeavesThem)
{
    QFile file(korvel::test::fixturePath(QStringLiteral("wizards/labelformats-cp1252.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto wizard = Wizard();
    // Row 0 of the maker list is Custom, which has no formats, so the fixture's maker is row 1.
    wizard->SetMakers(ParseLabelMakers(file.readAll()));
    wizard->ChooseMaker(1);
    ASSERT_EQ(wizard->FormatList()->count(), 3);
    EXPECT_EQ(wizard->FormatList()->item(0)->text(), QStringLiteral("E-21 (6,35 x 3,81)"));
    wizard->ChooseFormat(0);
    // Texts are in millimetres with a decimal comma.
    const QStringList filled = {wizard->PaperEdit(QStringLiteral("Top"))->text(),
                                wizard->PaperEdit(QStringLiteral("Left"))->text(),
                                wizard->PaperEdit(QStringLiteral("Right"))->text(),
                                wizard->PaperEdit(QStringLiteral("Bottom"))->text(),
                                wizard->LabelEdit(QStringLiteral("Width"))->text(),
                                wizard->LabelEdit(QStringLiteral("Height"))->text(),
                                wizard->LabelEdit(QStringLiteral("Columns"))->text(),
                                wizard->LabelEdit(QStringLiteral("Rows"))->text(),
                                wizard->LabelEdit(QStringLiteral("ColumnSpacing"))->text(),
                                wizard->LabelEdit(QStringLiteral("RowSpacing"))->text()};
    EXPECT_EQ(filled, QStringList({"15,1", "7,2", "7,3", "15,2", "63,5", "38,1", "3", "7", "2,5", "0"}));
    // Format 1 does not read, so choosing it leaves the fields as format 0 filled them.
    wizard->ChooseFormat(1);
    EXPECT_EQ(wizard->PaperEdit(QStringLiteral("Top"))->text(), QStringLiteral("15,1"));
    EXPECT_EQ(wizard->LabelEdit(QStringLiteral("Columns"))->text(), QStringLiteral("3"));
    wizard->ChooseMaker(0);
    EXPECT_FALSE(wizard->FormatList()->isVisibleTo(wizard.get())) << "Custom has no formats";
    wizard->reject();
}

TEST_F(Generation, FormAndColumnsLayTheFieldsOutInTheDetailBand)
{
    for (const TKRWizardReportType type : {TKRWizardReportType::Form, TKRWizardReportType::Columns}) {
        SCOPED_TRACE(type == TKRWizardReportType::Form ? "form" : "columns");
        TKRWizardChoices c = List();
        c.type = type;
        // No page header, and a horizontal line between rows.
        c.pageHeader = false;
        c.horizontalLines = true;
        Generate(c);
        EXPECT_EQ(Report()->DataSet(), plaatsen);
        TKRCustomBand *detail = Band(QStringLiteral("Detailband"));
        ASSERT_NE(detail, nullptr);
        // A page for each record in the form style only.
        EXPECT_EQ(detail->ForceNewPage(), type == TKRWizardReportType::Form);
        const QList<TKRDBText *> values = On<TKRDBText>(detail);
        ASSERT_EQ(values.size(), 3);
        EXPECT_EQ(On<TKRLabel>(detail).size(), 3);
        EXPECT_EQ(On<TKRShape>(detail).size(), 2) << "a line between each two rows";
        // The band must be tall enough to hold the last value.
        EXPECT_GE(BandHeightPx(detail), Box(values.last()).bottom());
        EXPECT_NE(Band(QStringLiteral("Titleband")), nullptr);
        EXPECT_EQ(Band(QStringLiteral("Pageheader")), nullptr);
    }
}

TEST_F(Generation, OptionsPageSetsOrientationColumnsAndReadableSpacing)
{
    struct Case
    {
        bool landscape;
        int columns;
        const char *spacing;
        double columnSpace; // in the report's unit (mm); unreadable keeps the last
    };
    // Order matters: "x" does not read, so the second case keeps the 4 set by the first.
    const Case cases[] = {{true, 2, "4", 4}, {false, 3, "x", 4}, {false, 1, "2,5", 2.5}};
    for (const Case &k : cases) {
        TKRWizardChoices c = List();
        c.landscape = k.landscape;
        c.columns = k.columns;
        c.columnSpacing = QString::fromLatin1(k.spacing);
        Generate(c);
        const TKRPage *page = Report()->Page();
        EXPECT_EQ(page->Orientation() == TPrinterOrientation::poLandscape, k.landscape);
        EXPECT_EQ(page->Columns(), k.columns);
        // Value is in the report's unit, millimetres.
        EXPECT_NEAR(page->Value(TKRPage::iColumnSpace), k.columnSpace, 1e-9) << k.spacing;
    }
}

TEST_F(WizardTest, FontsChosenOnTheFontPageSizeTheGeneratedList)
{
    // Gives 12 points for an offered 10 point font and 10 points for any other size.
    SetFontPicker([](QWidget *, const QFont &font) -> std::optional<QFont> {
        QFont chosen = font;
        chosen.setPointSize(font.pointSize() == 10 ? 12 : 10);
        return chosen;
    });
    auto wizard = Wizard();
    wizard->TypeButton(TKRWizardReportType::List)->setChecked(true);
    wizard->Next();
    wizard->DatasetList()->setCurrentRow(1);
    wizard->Next();
    wizard->UseFields({QStringLiteral("plt_naam")});
    // Walks to the fonts page with plt_naam as the only used field.
    while (wizard->CurrentPage() != wpFontsAndLines)
        wizard->Next();
    // The data font button goes through the picker, so 10 points become 12; the sample shows the
    // font's name.
    wizard->DataFontButton()->click();
    EXPECT_EQ(wizard->DataFontSample()->font().pointSize(), 12);
    EXPECT_EQ(wizard->DataFontSample()->text(), QStringLiteral("Arial"));
    // Next from the fonts page reaches the finish page, which generates the report.
    wizard->Next();
    // Clears the picker so later tests get the default one.
    SetFontPicker({});
    TKRCustomBand *detail = Band(QStringLiteral("Detailband"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(BandHeightPx(detail), 21) << "round((12 + 7) * 1.1)";
    ASSERT_EQ(On<TKRDBText>(detail).size(), 1);
    // 12 + 7 = 19 pixels, just as a 10 point font gives 17.
    EXPECT_EQ(Box(On<TKRDBText>(detail).first()).height(), 19);
    EXPECT_EQ(BandHeightPx(Band(QStringLiteral("Columnheader"))), 54) << "the header font stayed 10 points";
    wizard->reject();
}
