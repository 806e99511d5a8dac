#include "export_support.h"

#include "output/export/abstractexportfilter.h"
#include "output/export/positions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

struct GridCase
{
    const char *name;
    QList<double> positions;
    QList<int> numbers; // of each position looked up with the tolerance
};

} // namespace

TEST(ExportPositions, NumbersFollowPositionAndTolerance)
{
    const QList<GridCase> cases = {
        {"left to right whatever the order added", {300, 100, 200}, {3, 1, 2}},
        {"same whole number is one entry", {100, 100.3, 200}, {1, 1, 2}},
        {"3 apart: own entry but the first one's number", {100, 103, 200}, {1, 1, 3}},
        {"4 apart is a column of its own", {100, 104}, {1, 2}},
        {"position 0 is never numbered", {0, 100}, {0, 2}},
        {"negative positions are not numbered either", {-50, 100, 200}, {0, 1, 3}},
    };
    for (const GridCase &c : cases) {
        TKRPositions grid;
        for (double p : c.positions)
            grid.Add(p);
        grid.Renumber();
        QList<int> got;
        for (double p : c.positions)
            got << grid.NumberOf(p, TKRAbstractExportFilter::PositionTolerance);
        EXPECT_EQ(got, c.numbers) << c.name;
    }
}

namespace {

// Keeps what a page looked like once its grid was numbered.
class GridProbe : public TKRAbstractExportFilter
{
public:
    using TKRAbstractExportFilter::TKRAbstractExportFilter;
    QStringList cells; // "line,column=text" for every cell of the page
    int lines = 0;
    int columns = 0;

protected:
    void ProcessPage() override
    {
        TKRAbstractExportFilter::ProcessPage();
        lines = LineCount();
        columns = ColumnCount();
        cells.clear();
        for (int l = 1; l <= lines; ++l)
            for (int c = 1; c <= columns; ++c)
                cells << QStringLiteral("%1,%2=%3").arg(l).arg(c).arg(Cell(l, c));
    }
};

} // namespace

TEST(ExportPositions, PageGridGivesLinesColumnsAndFirstEntryPerCell)
{
    QTemporaryDir dir;
    GridProbe filter(dir.filePath(QStringLiteral("grid.out")));
    filter.Start(2100, 2970, QFont(QStringLiteral("Arial"), 10));
    filter.NewPage();
    filter.TextOut(QFont(), Qt::white, 500, 300, 0, QStringLiteral("b1"));
    filter.TextOut(QFont(), Qt::white, 100, 300, 0, QStringLiteral("a1"));
    filter.TextOut(QFont(), Qt::white, 101, 300.2, 0, QStringLiteral("verborgen"));
    filter.TextOut(QFont(), Qt::white, 100, 700, 0, QStringLiteral("a2"));
    filter.TextOut(QFont(), Qt::white, 0, 700, 0, QStringLiteral("nul"));
    filter.EndPage();
    filter.Finish();

    // 101 rounds apart from 100, so it is a grid entry of its own (column 2)
    // that no text claims; the text at 0 leaves one numbering round over,
    // which goes to the last entry chosen: b1 ends in column 4.
    EXPECT_EQ(filter.lines, 2);
    EXPECT_EQ(filter.columns, 4);
    EXPECT_EQ(filter.cells, QStringList({"1,1=a1", "1,2=", "1,3=", "1,4=b1", "2,1=a2", "2,2=", "2,3=", "2,4="}));
}
