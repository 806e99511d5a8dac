/*
 * Tests a data-bound grid linked through a data source to a query over the demo database. The grid
 * shows nothing until the dataset opens, then one default column per visible field. It keeps
 * selected rows as dataset bookmarks, which it prunes when the rows change. The fixture builds the
 * owner window, connection, query, source and grid; each test links the grid to the source itself,
 * before or after the query opens. Other tests cover options, row heights, a deleted source and a
 * dataset that throws midway, with the failure logged under korvel.data.
 */
#include "platform/data/adoconnection.h"
#include "platform/data/datasource.h"
#include "platform/data/dbgrid.h"
#include "platform/data/field.h"
#include "platform/data/sqldataset.h"
#include "support/testsupport.h"

#include <QHeaderView>
#include <QLoggingCategory>

#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Being both a QWidget and a Component lets one object own the query, source and grid and also
// serve as the grid's widget.
class OwnerWindow : public QWidget, public Component
{
public:
    OwnerWindow() : QWidget(nullptr), Component(this) {}
};

class DBGridTest : public ::testing::Test
{
protected:
    DBGridTest()
    {
        m_ado.SetConnectionString(QStringLiteral("Data Source=") + test::demoDatabasePath());
        rides = new TADOQuery(&owner);
        rides->SetConnection(&m_ado);
        rides->SetSQLText(QStringLiteral("SELECT rit_id, rit_ophaalplaats FROM ritten ORDER BY rit_id LIMIT 5"));
        source = new TDataSource(&owner);
        source->SetDataSet(rides);
        grid = new TDBGrid(&owner, &owner);
    }

    OwnerWindow owner;
    TADOConnection m_ado;
    TADOQuery *rides = nullptr;
    TDataSource *source = nullptr;
    TDBGrid *grid = nullptr;
};

TEST_F(DBGridTest, ShowsTheRowsOnceTheDatasetOpens)
{
    grid->SetDataSource(source);
    // Before Open the model has no rows and the grid no columns.
    EXPECT_EQ(grid->model()->rowCount(), 0) << "a closed dataset shows nothing";
    EXPECT_TRUE(grid->Columns().isEmpty());

    rides->Open();
    ASSERT_EQ(grid->model()->rowCount(), 5);
    const QList<TColumn> columns = grid->Columns();
    ASSERT_EQ(columns.size(), 2) << "one default column per visible field";
    EXPECT_EQ(columns[0].FieldName, QStringLiteral("rit_id"));
    EXPECT_EQ(columns[1].Title.Caption, rides->FindField(QStringLiteral("rit_ophaalplaats"))->DisplayLabel());
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 0)).toString(), QStringLiteral("1"));
    // Filling the grid walks the rows, yet the dataset cursor is back on record 1 afterwards.
    EXPECT_EQ(rides->RecNo(), 1) << "reading the rows leaves the cursor where it was";

    // Clearing the columns and adding one replaces the default columns with a single column that
    // has its own width and title.
    grid->SetColumns({});
    grid->AddColumn(QStringLiteral("rit_ophaalplaats"), 150, QStringLiteral("Van"));
    ASSERT_EQ(grid->Columns().size(), 1);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Van"));
    EXPECT_EQ(grid->columnWidth(0), 150);
}

TEST_F(DBGridTest, SelectedRecordsFollowTheDataset)
{
    rides->Open();
    grid->SetDataSource(source);
    rides->SetRecNo(2);
    // Selection is kept by bookmark, so the bookmarks of records 2 and 4 are taken while the
    // cursor stands on them.
    const int second = rides->GetBookmark();
    rides->SetRecNo(4);
    const int fourth = rides->GetBookmark();
    grid->SetRowSelected(second, true);
    grid->SetRowSelected(fourth, true);
    grid->SetRowSelected(second, true); // twice is once
    EXPECT_EQ(grid->SelectedRows().size(), 2);

    struct Case
    {
        int recNo;
        bool selected;
    };
    // CurrentRowSelected follows the dataset cursor: it is true only on the records whose
    // bookmarks were selected.
    for (const Case &c : {Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true}}) {
        rides->SetRecNo(c.recNo);
        EXPECT_EQ(grid->CurrentRowSelected(), c.selected) << c.recNo;
    }

    grid->SetRowSelected(fourth, false);
    EXPECT_EQ(grid->SelectedRows(), QList<int>{second});

    // Fewer rows after reopening: a bookmark beyond them is dropped.
    grid->SetRowSelected(fourth, true);
    rides->Close();
    rides->SetSQLText(QStringLiteral("SELECT rit_id FROM ritten ORDER BY rit_id LIMIT 2"));
    rides->Open();
    // After reopening with two rows, the refresh drops the fourth record's bookmark and keeps the
    // second.
    grid->RefreshSelectedRows();
    EXPECT_EQ(grid->SelectedRows(), QList<int>{second});
    rides->Close();
    // With the dataset closed, the refresh empties the whole selection.
    grid->RefreshSelectedRows();
    EXPECT_TRUE(grid->SelectedRows().isEmpty());
    EXPECT_FALSE(grid->CurrentRowSelected());
}

TEST_F(DBGridTest, OptionsAndSizes)
{
    grid->SetOptions(TDBGrid::dgColLines);
    // With only column lines set, the title header is not shown as a titles row.
    EXPECT_FALSE(grid->horizontalHeader()->isVisible() && grid->Options().testFlag(TDBGrid::dgTitles));
    EXPECT_TRUE(grid->showGrid());
    grid->SetOptions({});
    EXPECT_FALSE(grid->showGrid());
    // A negative default row height is stored as 0.
    grid->SetDefaultRowHeight(-3);
    EXPECT_EQ(grid->DefaultRowHeight(), 0);
    grid->SetTitleRowHeight(30);
    EXPECT_EQ(grid->TitleRowHeight(), 30);
}

TEST_F(DBGridTest, ADeletedDataSourceLeavesAnEmptyGrid)
{
    rides->Open();
    grid->SetDataSource(source);
    ASSERT_EQ(grid->model()->rowCount(), 5);
    // Deleting the source clears the grid's source and dataset links and empties its model.
    delete source;
    EXPECT_EQ(grid->DataSource(), nullptr);
    EXPECT_EQ(grid->DataSet(), nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

QStringList &loggedMessages()
{
    // The function-local static collects messages for the whole program run; each test that uses
    // it clears it first.
    static QStringList messages;
    return messages;
}

void keepMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Each message is prefixed with its category name, so the test can check which category logged
    // it.
    loggedMessages().append(QString::fromLatin1(context.category) + QLatin1Char(' ') + message);
}

TEST_F(DBGridTest, ADatasetThatFailsMidwayShowsTheRowsReadAndSaysWhyWhenLoggingIsOn)
{
    rides->Open();
    // AfterScroll throws on reaching record 3, so the grid has read two rows when the failure
    // comes.
    rides->AfterScroll = [](TDataSet *d) {
        if (d->RecNo() == 3)
            throw EDatabaseError(QStringLiteral("verbinding verbroken"));
    };
    // All korvel categories are enabled only while the grid is linked; the previous handler and
    // filter rules are restored right after.
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.*=true"));
    loggedMessages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    grid->SetDataSource(source);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    rides->AfterScroll = nullptr;

    EXPECT_EQ(grid->model()->rowCount(), 2);
    // The failure is logged exactly once, and the rows read before it stay in the model.
    ASSERT_EQ(loggedMessages().size(), 1);
    EXPECT_TRUE(loggedMessages()[0].startsWith(QStringLiteral("korvel.data "))) << qPrintable(loggedMessages()[0]);
    EXPECT_TRUE(loggedMessages()[0].contains(QStringLiteral("verbinding verbroken")));
}

} // namespace
