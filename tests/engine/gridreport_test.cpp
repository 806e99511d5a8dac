/*
 * Tests that build a report from a data grid. The fixture queries at most RowCount rides, gives a
 * grid six 200-pixel titled columns with row height 20 and title height 22, and hands the report
 * and grid to the builder. Each test changes builder or grid options, calls BuildFromGrid, and
 * then finds the bands and elements it made on the form by name and class. Many tests also run the
 * report through the fixture to see which texts print on which page. A second build on the same
 * fixture needs clearReport first; otherwise the names already taken push the new ones to higher
 * numbers.
 */
#include "engine_support.h"

#include "platform/data/dbgrid.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"
#include "report/design/gridreport.h"
#include "report/elements/graphicelements.h"

#include <QPrinterInfo>

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// Rides in a grid of six columns, 200 pixels each: three fit across the band.
class GridReportTest : public ::testing::Test
{
protected:
    GridReportTest()
    {
        // LIMIT RowCount caps the dataset at eighty rows, which the spanning test counts on for
        // exactly two pages per batch.
        rides = f.query(QStringLiteral("Ritten"),
                        QStringLiteral("SELECT rit_id, rit_datum, rit_ophaalplaats, rit_bestemmingplaats, "
                                       "rit_personen, rit_km FROM ritten ORDER BY rit_id LIMIT %1")
                            .arg(RowCount));
        grid = new TDBGrid(f.form(), f.form());
        grid->setObjectName(QStringLiteral("DBGrid1"));
        grid->SetDataSource(f.source(rides));
        const QStringList fields{QStringLiteral("rit_id"), QStringLiteral("rit_datum"),
                                 QStringLiteral("rit_ophaalplaats"), QStringLiteral("rit_bestemmingplaats"),
                                 QStringLiteral("rit_personen"), QStringLiteral("rit_km")};
        // Titles[i] heads fields[i]; the tests find the printed headings by these strings.
        for (int i = 0; i < fields.size(); ++i)
            grid->AddColumn(fields[i], 200, Titles[i]);
        // The builder copies these heights, giving a detail band of 20 and a column header of 22,
        // as the first test checks.
        grid->SetDefaultRowHeight(20);
        grid->SetTitleRowHeight(22);
        // BuildFromGrid needs both of these set; BuildsNothingWithoutReportGridOrDataset shows it
        // returns false and adds nothing when either is absent.
        builder.SetKorvelRep(f.report);
        builder.SetDBGrid(grid);
    }

    // Removes every band and element, for a second build.
    void clearReport()
    {
        // Deleting a band also deletes the Qt child elements on it, so pointers are held in
        // QPointer: one whose object is already gone reads as null, and deleting null does
        // nothing.
        QList<QPointer<QObject>> built;
        for (QObject *c : f.form()->components())
            if (qobject_cast<TKRCustomBand *>(c) || qobject_cast<TKRPrintable *>(c))
                built << c;
        for (const QPointer<QObject> &c : built)
            delete c.data();
    }

    // The bands of the report by name.
    TKRCustomBand *bandNamed(const QString &name) const
    {
        // Null when no component has the name or it is not a band, which the tests use to assert
        // that a band was not made.
        return qobject_cast<TKRCustomBand *>(f.form()->findComponent(name));
    }
    // A snapshot of every component name on the form, compared before and after a call to show
    // nothing was added or left behind.
    QStringList componentNames() const
    {
        QStringList names;
        for (QObject *c : f.form()->components())
            names << c->objectName();
        return names;
    }
    // Only the band's direct children, in child order; className needs its namespace, as in
    // korvel::TKRDBText, because inherits() matches the meta-object class name.
    QStringList namesOn(QWidget *band, const char *className) const
    {
        QStringList names;
        for (QObject *c : band->children())
            if (c->inherits(className))
                names << c->objectName();
        return names;
    }

    // Eighty detail rows of 20 fill more than one page, so the repeating column header and the
    // page counts can be checked.
    static constexpr int RowCount = 80;
    // Headings in field order; the first three form FirstBatch and the last three SecondBatch.
    inline static const QStringList Titles{QStringLiteral("Rit"),  QStringLiteral("Datum"), QStringLiteral("Van"),
                                           QStringLiteral("Naar"), QStringLiteral("Pers."), QStringLiteral("Km")};
    EngineFixture f;
    TADOQuery *rides = nullptr;
    TDBGrid *grid = nullptr;
    TKRGridReport builder;
};

// A text counts only when it matches one printed text as a whole.
bool hasAny(const PageTexts &page, const QStringList &texts)
{
    const QStringList printed = textsOf(page);
    for (const QString &t : texts)
        if (printed.contains(t))
            return true;
    return false;
}

// The headings of the columns that fit across the band and of those that do not, used to tell
// which batch a page shows.
const QStringList FirstBatch{QStringLiteral("Rit"), QStringLiteral("Datum"), QStringLiteral("Van")};
const QStringList SecondBatch{QStringLiteral("Naar"), QStringLiteral("Pers."), QStringLiteral("Km")};

TEST_F(GridReportTest, CopiesTheColumnsThatFitIntoADetailBand)
{
    // The report is cleared before the second pass so that its elements are numbered from 1 again,
    // which lets the same name checks apply to both passes.
    for (bool useExpr : {false, true}) {
        SCOPED_TRACE(useExpr ? "expressions" : "field texts");
        if (useExpr)
            clearReport();
        builder.SetUseExprForDatafields(useExpr);
        ASSERT_TRUE(builder.BuildFromGrid());

        TKRCustomBand *detail = bandNamed(QStringLiteral("DetailBand"));
        TKRCustomBand *header = bandNamed(QStringLiteral("ColumnHeader"));
        ASSERT_TRUE(detail && header);
        EXPECT_EQ(detail->BandType(), rbDetail);
        EXPECT_EQ(header->BandType(), rbColumnHeader);
        EXPECT_EQ(detail->height(), 20);
        EXPECT_EQ(header->height(), 22);
        // Without spanning, the report itself iterates the grid's dataset; the spanning test
        // expects null here instead.
        EXPECT_EQ(f.report->DataSet(), rides);
        EXPECT_FALSE(bandNamed(QStringLiteral("Title"))) << "no title asked for";
        if (useExpr)
            EXPECT_EQ(namesOn(detail, "korvel::TKRExpr"),
                      (QStringList{QStringLiteral("KRExpr1"), QStringLiteral("KRExpr2"), QStringLiteral("KRExpr3")}));
        else
            EXPECT_EQ(namesOn(detail, "korvel::TKRDBText"), (QStringList{QStringLiteral("KRDBText1"),
                                                                          QStringLiteral("KRDBText2"),
                                                                          QStringLiteral("KRDBText3")}));
        // Cells sit 3 pixels into their column and are 5 narrower.
        auto *second = qobject_cast<TKRCustomLabel *>(
            f.form()->findComponent(useExpr ? QStringLiteral("KRExpr2") : QStringLiteral("KRDBText2")));
        ASSERT_TRUE(second);
        // The second column starts at 200, so x is 200 + 3 = 203 and the width is 200 - 5 = 195.
        EXPECT_EQ(second->geometry(), QRect(203, 3, 195, second->height()));
        EXPECT_FALSE(second->AutoSize());
        EXPECT_TRUE(second->Transparent());

        // At least two pages are needed so the header can be seen on a page after the first.
        const QList<PageTexts> pages = f.run();
        ASSERT_GE(pages.size(), 2);
        EXPECT_TRUE(find(pages[0], QStringLiteral("Rit")) && find(pages[0], QStringLiteral("Van")));
        EXPECT_TRUE(find(pages[0], QStringLiteral("1")));
        EXPECT_TRUE(find(pages[1], QStringLiteral("Datum"))) << "the column header repeats on every page";
        for (const PageTexts &page : pages)
            EXPECT_FALSE(hasAny(page, SecondBatch)) << "the columns that do not fit are left out";
    }
}

TEST_F(GridReportTest, SpanningPagesGivesEachBatchOfColumnsItsOwnSubDetail)
{
    // With spanning, each batch of columns that fits the band becomes a sub-detail over the rides
    // dataset, so the report itself gets no dataset.
    builder.SetSpanPagesHorizontally(true);
    ASSERT_TRUE(builder.BuildFromGrid());

    EXPECT_EQ(f.report->DataSet(), nullptr);
    auto *first = qobject_cast<TKRSubDetail *>(bandNamed(QStringLiteral("SubdetailBand")));
    auto *second = qobject_cast<TKRSubDetail *>(bandNamed(QStringLiteral("SubdetailBand1")));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->DataSet(), rides);
    // The first batch starts on the current page and has no header band; the second one's header
    // is the zero-height NewPageBand, whose ForceNewPage starts it on a fresh page.
    EXPECT_EQ(first->HeaderBand(), nullptr);
    TKRCustomBand *newPage = bandNamed(QStringLiteral("NewPageBand"));
    ASSERT_TRUE(newPage);
    EXPECT_EQ(second->HeaderBand(), newPage);
    EXPECT_TRUE(newPage->ForceNewPage());
    EXPECT_EQ(newPage->BandType(), rbGroupHeader);
    EXPECT_EQ(newPage->height(), 0);
    // Each batch gets its own column header group with an empty expression, reprinted on new pages
    // and tied to its sub-detail through Master.
    for (const auto &[name, master] : {std::pair{QStringLiteral("ColumnHeader"), first},
                                       std::pair{QStringLiteral("ColumnHeader1"), second}}) {
        auto *titles = qobject_cast<TKRGroup *>(bandNamed(name));
        ASSERT_TRUE(titles) << name.toStdString();
        EXPECT_EQ(titles->Master(), master);
        EXPECT_TRUE(titles->ReprintOnNewPage());
        EXPECT_TRUE(titles->Expression().isEmpty());
    }
    EXPECT_FALSE(bandNamed(QStringLiteral("SubdetailBand2"))) << "six columns make two batches";

    // Eighty rows take two pages per batch; the second batch starts a page.
    const QList<PageTexts> pages = f.run();
    // Pages 0 and 1 belong to the first batch and pages 2 and 3 to the second; for p = 2, Naar,
    // Pers. and Km must print and none of Rit, Datum and Van.
    ASSERT_EQ(pages.size(), 4);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p + 1);
        const bool firstBatch = p < 2;
        for (const QString &t : FirstBatch)
            EXPECT_EQ(bool(find(pages[p], t)), firstBatch) << t.toStdString();
        for (const QString &t : SecondBatch)
            EXPECT_EQ(bool(find(pages[p], t)), !firstBatch) << t.toStdString();
    }
}

TEST_F(GridReportTest, TitleBandAndGridOptions)
{
    builder.SetReportTitle(QStringLiteral("Ritoverzicht"));
    builder.SetReportTitleDate(true);
    // Clearing dgTitles leaves out the column header band and clearing dgRowLines leaves the
    // detail without row lines, while column lines stay.
    grid->SetOptions(grid->Options() & ~TDBGrid::TDBGridOptions(TDBGrid::dgTitles | TDBGrid::dgRowLines));
    ASSERT_TRUE(builder.BuildFromGrid());

    TKRCustomBand *title = bandNamed(QStringLiteral("Title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->BandType(), rbTitle);
    // The title band is 50 high and the date element sits 80 from its right edge.
    EXPECT_EQ(title->height(), 50);
    auto *label = qobject_cast<TKRLabel *>(f.form()->findComponent(QStringLiteral("KRLabel1")));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->parentWidget(), title);
    EXPECT_EQ(label->Caption(), QStringLiteral("Ritoverzicht"));
    EXPECT_EQ(label->Font()->Size(), 20);
    auto *date = qobject_cast<TKRSysData *>(f.form()->findComponent(QStringLiteral("KRSysData1")));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->Data(), krsDate);
    EXPECT_EQ(date->x(), title->width() - 80);
    EXPECT_FALSE(bandNamed(QStringLiteral("ColumnHeader"))) << "a grid without titles";

    // Column lines: a gray frame on the left and a gray line after each cell;
    // no row lines.
    TKRCustomBand *detail = bandNamed(QStringLiteral("DetailBand"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->Frame()->Color(), 0x808080);
    EXPECT_TRUE(detail->Frame()->DrawLeft());
    QList<int> vertical;
    for (QObject *c : detail->children())
        if (auto *shape = qobject_cast<TKRShape *>(c)) {
            EXPECT_EQ(shape->Shape(), krsVertLine);
            EXPECT_EQ(shape->Pen()->Color(), 0x808080);
            vertical << shape->x();
        }
    // One line at the right edge of each copied column, at 1×200, 2×200 and 3×200; only three
    // columns fit, so there are three lines.
    EXPECT_EQ(vertical, (QList<int>{200, 400, 600}));

    const QList<PageTexts> pages = f.run();
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(find(pages[0], QStringLiteral("Ritoverzicht")));
    // Without a column header the headings never print, though the title text does.
    EXPECT_FALSE(hasAny(pages[0], FirstBatch));
}

TEST_F(GridReportTest, BuildsNothingWithoutReportGridOrDataset)
{
    // A data source made with no dataset, for the last case.
    auto *emptySource = f.source(nullptr);
    auto *unsourced = new TDBGrid(f.form(), f.form());
    auto *noDataSet = new TDBGrid(f.form(), f.form());
    noDataSet->SetDataSource(emptySource);
    struct Case
    {
        const char *what;
        TKorvelRep *report;
        TDBGrid *grid;
    };
    // Each case takes away one requirement; the builder keeps whatever report and grid were set in
    // the previous iteration until they are overwritten here.
    for (const Case &c : {Case{"no report", nullptr, grid}, Case{"no grid", f.report, nullptr},
                          Case{"grid without data source", f.report, unsourced},
                          Case{"data source without dataset", f.report, noDataSet}}) {
        const QStringList before = componentNames();
        builder.SetKorvelRep(c.report);
        builder.SetDBGrid(c.grid);
        EXPECT_FALSE(builder.BuildFromGrid()) << c.what;
        // An unchanged name list shows a failed build leaves no bands or elements behind.
        EXPECT_EQ(componentNames(), before) << c.what;
    }
}

TEST_F(GridReportTest, NamesTakeTheSmallestFreeNumber)
{
    // These names are taken, so the build skips them: DetailBand becomes DetailBand1, and the
    // texts take 2, 4 and 5, the smallest numbers still free, in order.
    for (const QString &name : {QStringLiteral("KRDBText1"), QStringLiteral("KRDBText3"),
                                QStringLiteral("DetailBand")}) {
        auto *existing = new TKRLabel(f.form());
        existing->setObjectName(name);
    }
    ASSERT_TRUE(builder.BuildFromGrid());
    TKRCustomBand *detail = bandNamed(QStringLiteral("DetailBand1"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(namesOn(detail, "korvel::TKRDBText"),
              (QStringList{QStringLiteral("KRDBText2"), QStringLiteral("KRDBText4"), QStringLiteral("KRDBText5")}));
    // ColumnHeader was free, so it keeps its plain name.
    EXPECT_TRUE(bandNamed(QStringLiteral("ColumnHeader")));
}

TEST_F(GridReportTest, AColumnWiderThanTheBandEnds)
{
    // Only the first three columns remain, and the middle one is made 2000 pixels wide, more than
    // the band holds.
    QList<TColumn> columns = grid->Columns().mid(0, 3);
    columns[1].Width = 2000;
    grid->SetColumns(columns);

    builder.SetSpanPagesHorizontally(false);
    // Without spanning, copying stops at the column that does not fit, so only the first cell is
    // made.
    ASSERT_TRUE(builder.BuildFromGrid());
    EXPECT_EQ(namesOn(bandNamed(QStringLiteral("DetailBand")), "korvel::TKRDBText"),
              QStringList{QStringLiteral("KRDBText1")});

    clearReport();
    builder.SetSpanPagesHorizontally(true);
    ASSERT_TRUE(builder.BuildFromGrid());
    // One batch per column: the wide one alone, cut to the band.
    TKRCustomBand *wide = bandNamed(QStringLiteral("SubdetailBand1"));
    ASSERT_TRUE(wide && bandNamed(QStringLiteral("SubdetailBand2")));
    // Three columns give SubdetailBand, SubdetailBand1 and SubdetailBand2, and no fourth.
    EXPECT_FALSE(bandNamed(QStringLiteral("SubdetailBand3")));
    const QStringList cells = namesOn(wide, "korvel::TKRDBText");
    ASSERT_EQ(cells.size(), 1);
    auto *cell = qobject_cast<TKRDBText *>(f.form()->findComponent(cells[0]));
    EXPECT_EQ(cell->DataField(), QStringLiteral("rit_datum"));
    // The cell is clipped to end inside the band instead of running out to 2000 pixels.
    EXPECT_LE(cell->x() + cell->width(), wide->width());
    const QList<PageTexts> pages = f.run();
    // This only checks that a report with a clipped cell still runs to pages.
    EXPECT_FALSE(pages.isEmpty());
}

TEST_F(GridReportTest, SelectedRecordsOnly)
{
    QList<int> chosen;
    for (int recNo : {3, 7}) {
        // The bookmarks of records 3 and 7 are marked selected in the grid; with
        // SelectedRecordsOnly the run should print just those rows, on one page.
        rides->SetRecNo(recNo);
        chosen << rides->GetBookmark();
        grid->SetRowSelected(chosen.last(), true);
    }
    builder.SetSelectedRecordsOnly(true);
    ASSERT_TRUE(builder.BuildFromGrid());

    const QList<PageTexts> pages = f.run();
    ASSERT_EQ(pages.size(), 1);
    QStringList ids;
    const PageTexts &page = pages[0];
    for (const PrintedText &t : page)
        if (!Titles.contains(t.text) && t.x < 200 * 254.0 / 96.0 + 100) // the first column
            ids << t.text;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("3"), QStringLiteral("7")}));
}

TEST_F(GridReportTest, TheDesignBuilderCreatesDesignableClasses)
{
    // The plain report is replaced by a design report owned by the form, and it is stored in the
    // fixture so that the fixture's helpers and run use it.
    delete f.report;
    auto *report = new TDesignKorvelReport(f.form(), f.form());
    report->setObjectName(QStringLiteral("Rapport"));
    f.report = report;
    TKRDesignGridReport design;
    design.SetKorvelRep(report);
    design.SetDBGrid(grid);
    design.SetReportTitle(QStringLiteral("Ritten"));
    design.SetReportTitleDate(true);
    design.SetSpanPagesHorizontally(true);
    ASSERT_TRUE(design.BuildFromGrid());

    QSet<QString> classes;
    for (QObject *c : f.form()->components())
        if (qobject_cast<TKRCustomBand *>(c) || qobject_cast<TKRPrintable *>(c))
            classes << QString::fromLatin1(c->metaObject()->className());
    // Every band and element the design builder made is of a design class; no plain class appears
    // in the set.
    EXPECT_EQ(classes, (QSet<QString>{QStringLiteral("korvel::TKRDesignBand"), QStringLiteral("korvel::TKRDesignGroup"),
                                      QStringLiteral("korvel::TKRDesignSubdetail"),
                                      QStringLiteral("korvel::TKRDesignLabel"), QStringLiteral("korvel::TKRDesignSysdata"),
                                      QStringLiteral("korvel::TKRDesignDBText"), QStringLiteral("korvel::TKRDesignShape")}));
    EXPECT_EQ(bandNamed(QStringLiteral("NewPageBand"))->height(), 50) << "as high as the title band";
}

// Printing without a printer fails, but the build around it still happens
// and is cleaned away; a test machine with printers would print, so it skips.
TEST_F(GridReportTest, PrintBuildsRunsAndCleansUp)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    // These settings are passed on to a report the builder makes itself; the second half checks
    // the form style, and that a width of 0 still yields PreviewWidth 500.
    builder.SetPreviewWidth(0);
    builder.SetPrevFormStyle(TFormStyle::fsStayOnTop);

    // On a given report: what the build added is removed again.
    const QStringList before = componentNames();
    int calls = 0;
    // The hook runs once, after the build and while its bands are still on the form, since
    // DetailBand is found inside it.
    builder.AfterReportFormCreated = [&](QWidget *, TKorvelRep *report, bool doCancel) {
        ++calls;
        EXPECT_EQ(report, f.report);
        EXPECT_FALSE(doCancel);
        EXPECT_TRUE(bandNamed(QStringLiteral("DetailBand")));
    };
    // Print returns false with no printer, yet it still calls the hook, removes what it built and
    // keeps the given report as the builder's report.
    EXPECT_FALSE(builder.Print(f.report));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(componentNames(), before);
    EXPECT_EQ(builder.KorvelRep(), f.report);

    // Without one: a window of its own with a report named KorvelReport.
    QPointer<QWidget> window;
    // With no report set, Print makes a window and a report of its own, bound to the rides
    // dataset, and deletes the window afterwards; the QPointer then reads as null.
    builder.SetKorvelRep(nullptr);
    builder.AfterReportFormCreated = [&](QWidget *form, TKorvelRep *report, bool) {
        window = form;
        EXPECT_NE(report, f.report);
        EXPECT_EQ(report->objectName(), QStringLiteral("KorvelReport"));
        EXPECT_EQ(report->PreviewWidth(), 500);
        EXPECT_EQ(report->PrevFormStyle(), TFormStyle::fsStayOnTop);
        EXPECT_EQ(report->DataSet(), rides);
    };
    EXPECT_FALSE(builder.Print());
    EXPECT_TRUE(window.isNull()) << "the window is freed afterwards";
    EXPECT_EQ(builder.KorvelRep(), nullptr);
    EXPECT_EQ(componentNames(), before);
}

} // namespace
} // namespace korvel::test
