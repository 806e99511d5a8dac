// Long results: a query with more rows than the row window is read as the
// dataset is walked. Whatever the walk, the dataset must show what it shows
// when every row is read at open.

#include "platform/data/rowreading.h"
#include "platform/data/sqldataset.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

// With a row window of 8, most of these rows are fetched during the walk, not at open.
constexpr int kRows = 100;

class LongResultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_file = m_dir.filePath(QStringLiteral("ritten.db"));
        // The recursive query fills ids 1 to kRows; maand is (i - 1) / 7 in integer division, so
        // each maand holds seven ids and maand 13 holds ids 92 to 98.
        run({QStringLiteral("CREATE TABLE ritten (id INTEGER PRIMARY KEY, naam VARCHAR(20), maand INTEGER)"),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO ritten SELECT i, 'rit ' || i, (i - 1) / 7 FROM n").arg(kRows)});
        m_ado.SetConnectionString(QStringLiteral("Data Source=") + m_file);
        // No login prompt, so opening never waits for input.
        m_ado.SetLoginPrompt(false);
        // The window is saved so TearDown can put it back for later tests.
        m_window = rowreading::rowWindow();
        rowreading::setRowWindow(8);
    }

    void TearDown() override
    {
        rowreading::setRowWindow(m_window);
        // 0 lifts the row limit, which EndlessRowsStopWhileBeingCounted also relies on between its
        // two opens.
        rowreading::setRowLimit(0);
    }

    // Runs statements on a connection of its own, as another program would;
    // false when one fails (the database is locked).
    bool run(const QStringList &statements)
    {
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ander"));
            db.setDatabaseName(m_file);
            // A busy timeout of 0 makes a locked database fail at once, so run returns false
            // instead of waiting.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            ok = db.open();
            QSqlQuery q(db);
            for (const QString &s : statements)
                ok = ok && q.exec(s);
            q.finish();
            db.close();
        }
        // Query and database handle live in the inner block so they are gone before
        // removeDatabase, which Qt expects when a connection is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("ander"));
        return ok;
    }

    TADOQuery *query(const QString &sql)
    {
        // Queries belong to m_owner and are freed with the fixture; the object name prefixes their
        // error messages, as "Ritten: " in the endless test.
        auto *q = new TADOQuery(&m_owner);
        q->setObjectName(QStringLiteral("Ritten"));
        q->SetConnection(&m_ado);
        q->SetSQLText(sql);
        return q;
    }

    // A dataset read whole at open, to compare with.
    TADOQuery *wholeQuery(const QString &sql)
    {
        // Window 0 reads every row at open; it is set back to 8 right after Open so only this
        // query is read whole.
        rowreading::setRowWindow(0);
        TADOQuery *q = query(sql);
        q->Open();
        rowreading::setRowWindow(8);
        return q;
    }

    // Position, values, ends and RecordCount in one string, so one comparison catches any
    // difference; RecordCount must already be the full count while rows remain unread.
    static QString state(TDataSet *q)
    {
        return QStringLiteral("rec %1 id %2 naam %3 bof %4 eof %5 count %6")
            .arg(q->RecNo())
            .arg(q->FieldByName(QStringLiteral("id"))->AsInteger())
            .arg(q->FieldByName(QStringLiteral("naam"))->AsString())
            .arg(q->Bof())
            .arg(q->Eof())
            .arg(q->RecordCount());
    }

    QTemporaryDir m_dir;
    QString m_file;
    QObject m_owner;
    TADOConnection m_ado;
    int m_window = 0;
};

// Ordered by id, so record n has id n and naam "rit n".
const QString kAll = QStringLiteral("select id, naam, maand from ritten order by id");

TEST_F(LongResultTest, AnyWalkShowsWhatAWholeReadShows)
{
    TADOQuery *whole = wholeQuery(kAll);
    TADOQuery *walked = query(kAll);
    walked->Open();
    ASSERT_EQ(state(walked), state(whole));

    // Moves of every kind, mostly forward as a report walks, now and then
    // far back (a second pass, a bookmark, a record number).
    QRandomGenerator random(20261213);
    // Of 20 kinds: 10 Next, 3 Prior, First, Last, 3 MoveBy between -30 and 30, RecNo, and
    // Bookmark; the fixed seed repeats the same moves on every run.
    for (int step = 0; step < 2000; ++step) {
        const int kind = random.bounded(20);
        QString move;
        if (kind < 10) {
            move = QStringLiteral("Next");
            whole->Next();
            walked->Next();
        } else if (kind < 13) {
            move = QStringLiteral("Prior");
            whole->Prior();
            walked->Prior();
        } else if (kind == 13) {
            move = QStringLiteral("First");
            whole->First();
            walked->First();
        } else if (kind == 14) {
            move = QStringLiteral("Last");
            whole->Last();
            walked->Last();
        } else if (kind < 18) {
            const int by = int(random.bounded(61)) - 30;
            move = QStringLiteral("MoveBy %1").arg(by);
            // MoveBy returns how far it actually moved, so both queries must also agree on how a
            // move is cut short at either end.
            EXPECT_EQ(walked->MoveBy(by), whole->MoveBy(by)) << move.toStdString();
        } else if (kind == 18) {
            const int recNo = 1 + int(random.bounded(kRows));
            move = QStringLiteral("RecNo %1").arg(recNo);
            whole->SetRecNo(recNo);
            walked->SetRecNo(recNo);
        } else {
            const int mark = int(random.bounded(kRows));
            move = QStringLiteral("Bookmark %1").arg(mark);
            // Bookmarks here are row indexes 0 to 99 and must be valid even for rows not yet read.
            ASSERT_TRUE(walked->BookmarkValid(mark));
            whole->GotoBookmark(mark);
            walked->GotoBookmark(mark);
        }
        // ASSERT stops at the first divergence, where the step number and move are most useful.
        ASSERT_EQ(state(walked).toStdString(), state(whole).toStdString()) << "step " << step << ": " << move.toStdString();
    }
}

TEST_F(LongResultTest, SearchesFiltersAndLookupsSeeEveryRow)
{
    TADOQuery *q = query(kAll);
    q->Open();
    // Record 60 lies beyond the first windows, so rows before and after it are read in different
    // ways.
    q->SetRecNo(60);
    EXPECT_TRUE(q->Locate(QStringLiteral("naam"), {QStringLiteral("rit 3")}));
    // Locate searches from the first record, not from the current one.
    EXPECT_EQ(q->RecNo(), 3);
    q->SetRecNo(60);
    EXPECT_FALSE(q->Locate(QStringLiteral("naam"), {QStringLiteral("geen rit")}));
    // A failed Locate leaves the position where it was.
    EXPECT_EQ(state(q), QStringLiteral("rec 60 id 60 naam rit 60 bof 0 eof 0 count 100"));
    // Lookup finds rows on either side of the current one without moving it.
    EXPECT_EQ(q->Lookup(QStringLiteral("id"), {97}, QStringLiteral("naam")).toString(), QStringLiteral("rit 97"));
    EXPECT_EQ(q->Lookup(QStringLiteral("id"), {2}, QStringLiteral("naam")).toString(), QStringLiteral("rit 2"));

    // maand 13 holds ids 92 to 98, all near the end of the result.
    q->SetFilter(QStringLiteral("maand = 13"));
    q->SetFiltered(true);
    QStringList names;
    for (q->First(); !q->Eof(); q->Next())
        names << q->FieldByName(QStringLiteral("naam"))->AsString();
    EXPECT_EQ(names, QStringList({QStringLiteral("rit 92"), QStringLiteral("rit 93"), QStringLiteral("rit 94"),
                                  QStringLiteral("rit 95"), QStringLiteral("rit 96"), QStringLiteral("rit 97"),
                                  QStringLiteral("rit 98")}));
}

TEST_F(LongResultTest, UntypedColumnsAreSettledOverEveryRow)
{
    // The longest text and the number beyond 32 bits lie far past the rows
    // read at open.
    const QString sql = QStringLiteral(
        "select id, case when id = 95 then 'een veel langere tekst' else 'kort' end as t,"
        " case when id = 90 then 5000000000 else id end as n from ritten order by id");
    TADOQuery *whole = wholeQuery(sql);
    TADOQuery *walked = query(sql);
    walked->Open();
    for (const QString &name : {QStringLiteral("t"), QStringLiteral("n")}) {
        TField *a = whole->FieldByName(name);
        TField *b = walked->FieldByName(name);
        // The column types and sizes of the walked query must match the whole read, though the
        // deciding rows lie past the first window.
        EXPECT_EQ(b->DataType(), a->DataType()) << name.toStdString();
        EXPECT_EQ(b->Size(), a->Size()) << name.toStdString();
    }
    // 22 is the length of 'een veel langere tekst'.
    EXPECT_EQ(walked->FieldByName(QStringLiteral("t"))->Size(), 22);
    // 5000000000 does not fit in 32 bits, so the column becomes ftLargeint.
    EXPECT_EQ(walked->FieldByName(QStringLiteral("n"))->DataType(), ftLargeint);
}

TEST_F(LongResultTest, RowsDeletedWhileOpenEndTheResultEarly)
{
    TADOQuery *q = query(kAll);
    q->Open();
    ASSERT_EQ(q->RecordCount(), kRows);
    // Nothing is locked while the result stands open unwalked.
    ASSERT_TRUE(run({QStringLiteral("DELETE FROM ritten WHERE id > 50")}));
    int walked = 0;
    for (q->First(); !q->Eof(); q->Next())
        ++walked;
    // The walk ends at the last remaining row, and RecordCount drops from 100 to 50 to match.
    EXPECT_EQ(walked, 50);
    EXPECT_EQ(q->RecordCount(), 50);
    EXPECT_EQ(q->FieldByName(QStringLiteral("id"))->AsInteger(), 50);
    q->Last();
    EXPECT_EQ(q->FieldByName(QStringLiteral("id"))->AsInteger(), 50);
}

TEST_F(LongResultTest, EndlessRowsStopWhileBeingCounted)
{
    // The recursion has no bound, so the rows never end on their own.
    const QString endless = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n) select i from n");
    auto openError = [&] {
        // The unique_ptr frees the query when the lambda returns; freeing a QObject also takes it
        // off its parent's children.
        std::unique_ptr<TADOQuery> q(query(endless));
        try {
            q->Open();
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QString();
    };
    // With a limit of 5000, counting at open stops with an error once the rows pass it.
    rowreading::setRowLimit(5000);
    QString message = openError();
    EXPECT_TRUE(message.startsWith(QLatin1String("Ritten: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("meer dan 5000 rijen"))) << message.toStdString();
    rowreading::setRowLimit(0);

    int asked = 0;
    {
        // The cancel callback is polled while rows are read and answers true on its third call;
        // the scope ends with the block, so later reads are not cancelled.
        const rowreading::CancelScope stop([&asked] { return ++asked >= 3; });
        message = openError();
    }
    EXPECT_TRUE(message.contains(QLatin1String("afgebroken"))) << message.toStdString();
}

} // namespace
