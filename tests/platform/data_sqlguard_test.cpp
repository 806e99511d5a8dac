// Report queries only read: the keyword guard judges every statement of the
// text, and on SQLite the engine itself refuses anything else while the
// statement is prepared.

#include "platform/data/sqldataset.h"
#include "platform/data/rowreading.h"
#include "platform/data/sqlguard.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace korvel;

namespace {

TEST(SqlGuard, JudgesEveryStatementByPosition)
{
    struct Case { const char *sql; const char *verb; } cases[] = {
        {"select * from klanten", ""},
        {"  (select 1)", ""},
        {"select 1;", ""},
        {"-- kop\n/* uitleg */ select 1", ""},
        {"with t as (select 'a b' as x) select replace(x, ' ', '-') from t", ""},
        {"with recursive n(i) as (select 1 union all select i + 1 from n where i < 5) select i from n", ""},
        {"select 'delete from ritten' as tekst", ""},
        {"select [update] from \"insert\"", ""},
        {"pragma table_info(klanten)", ""},
        {"pragma main.index_list('klanten')", ""},
        {"pragma user_version", ""},
        {"explain query plan select 1", ""},
        {";ATTACH '/tmp/x.db' AS x", "ATTACH"},
        {"/* */ ; -- \n detach x", "DETACH"},
        {"select 1; delete from ritten", "DELETE"},
        {"SELECT 1;\nINSERT INTO ritten DEFAULT VALUES", "INSERT"},
        {"pragma user_version = 7", "PRAGMA"},
        {"pragma main.journal_mode(off)", "PRAGMA"},
        {"vacuum into '/tmp/kopie.db'", "VACUUM"},
        {"with t as (select 1) delete from ritten", "DELETE"},
        {"with t as (select 1) replace into ritten(rit_id) select 1", "REPLACE"},
        {"explain delete from ritten", "DELETE"},
        {"select * into nieuw from ritten", "SELECT INTO"},
        {"((update ritten set rit_km = 0))", "UPDATE"},
        {"begin; commit", "BEGIN"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sqlguard::firstWritingStatement(QString::fromUtf8(c.sql)), QString::fromUtf8(c.verb)) << c.sql;
}

class ReportQueryTest : public ::testing::Test
{
protected:
    // Each test works on its own copy of the demo database in a temporary directory, so the
    // writing tests cannot change the shared file.
    void SetUp() override
    {
        m_file = test::copyDemoDatabase(m_dir);
        m_ado.SetConnectionString(QStringLiteral("Data Source=") + m_file);
        // The connection names the copied file as its Data Source, with the login prompt turned
        // off.
        m_ado.SetLoginPrompt(false);
    }

    // The message of opening sql, empty when it opened.
    QString openError(const QString &sql)
    {
        TADOQuery q;
        // The object name is used as the prefix of the error messages, which the tests check as
        // "Ritten: ".
        q.setObjectName(QStringLiteral("Ritten"));
        q.SetConnection(&m_ado);
        q.SetSQLText(sql);
        try {
            q.Open();
        } catch (const EDatabaseError &e) {
            // Any EDatabaseError from Open becomes the returned text; other exceptions are not
            // caught here.
            return e.Message();
        }
        return {};
    }

    int rideCount()
    {
        // Counts the rows over a separate QSQLITE connection named "controle", so the count goes
        // through neither m_ado nor the guard. -1 means the query failed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("controle"));
        int n = -1;
        {
            db.setDatabaseName(m_file);
            db.open();
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from ritten")) && q.next())
                n = q.value(0).toInt();
            // The inner block destroys the QSqlQuery before the handle is dropped and
            // removeDatabase is called. Qt expects no query or handle to be using a connection
            // when it is removed.
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("controle"));
        return n;
    }

    QTemporaryDir m_dir;
    QString m_file;
    TADOConnection m_ado;
};

TEST_F(ReportQueryTest, WritingStatementsAreRefusedWithADutchMessage)
{
    // The attach target lies in the test directory; that it is still missing afterwards shows
    // neither ATTACH nor VACUUM INTO ran.
    const QString attached = m_dir.filePath(QStringLiteral("aangehaakt.db"));
    const int before = rideCount();
    const QString cases[] = {
        QStringLiteral(";ATTACH '%1' AS x").arg(attached),
        QStringLiteral("select 1; delete from ritten"),
        QStringLiteral("pragma user_version = 3"),
        QStringLiteral("vacuum into '%1'").arg(attached),
        QStringLiteral("with t as (select 1) delete from ritten"),
    };
    for (const QString &sql : cases) {
        const QString message = openError(sql);
        EXPECT_TRUE(message.startsWith(QLatin1String("Ritten: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("gegevens wijzigt"))) << message.toStdString();
        // Messages carry the dataset prefix and the Dutch wording about changing data, never
        // SQLite's "not an error" text.
        EXPECT_FALSE(message.contains(QLatin1String("not an error"))) << message.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(attached));
    // An equal row count before and after shows the delete cases changed nothing.
    EXPECT_EQ(rideCount(), before);
}

TEST_F(ReportQueryTest, ReadingQueriesRunAndTheEngineRefusesTheRest)
{
    EXPECT_EQ(openError(QStringLiteral("with t as (select 'a b' as x) select replace(x, ' ', '-') as y from t")), QString());
    EXPECT_EQ(openError(QStringLiteral("select count(*) from ritten;")), QString());
    EXPECT_EQ(openError(QStringLiteral("pragma table_info(ritten)")), QString());

    // Raw pointers and extensions are nothing a report may ask for.
    for (const QString &sql : {QStringLiteral("select fts3_tokenizer('simple')"),
                               QStringLiteral("select load_extension('/tmp/nergens.so')")}) {
        const QString message = openError(sql);
        // Only that some message with the dataset prefix comes is checked, not its wording.
        EXPECT_FALSE(message.isEmpty()) << sql.toStdString();
        EXPECT_TRUE(message.startsWith(QLatin1String("Ritten: "))) << message.toStdString();
    }

    // Two reading statements: SQLite runs one at a time, said in Dutch.
    const QString two = openError(QStringLiteral("select 1; select 2"));
    // Two reading statements get past the guard but still fail, with a Dutch message about more
    // than one statement.
    EXPECT_TRUE(two.contains(QStringLiteral("meer dan één opdracht"))) << two.toStdString();
}

// The engine's own refusal, without the keyword guard in front of it.
TEST_F(ReportQueryTest, TheEngineRefusesEverythingButReadingWhilePreparing)
{
    m_ado.Open();
    QSqlDatabase db = m_ado.Database();
    // For the QSQLITE driver, handle() returns a QVariant holding the sqlite3 pointer; its data is
    // read here as an untyped pointer for the scope.
    void *handle = *static_cast<void *const *>(db.driver()->handle().constData());
    // An empty refused text means preparing must succeed with nothing refused. Otherwise it is the
    // name the scope must report, and "*" accepts a refusal under any name.
    const struct { const char *sql; const char *refused; } cases[] = {
        {"select count(*) from ritten", ""},
        {"pragma table_info(ritten)", ""},
        {"attach 'elders.db' as x", "ATTACH"},
        {"delete from ritten", "DELETE"},
        {"insert into ritten(rit_id) values (-1)", "INSERT"},
        {"pragma user_version = 9", "PRAGMA"},
        {"select fts3_tokenizer('simple')", "fts3_tokenizer"},
        {"create table x(a)", "*"},
    };
    for (const auto &c : cases) {
        QSqlQuery q(db);
        // The scope lives for one loop pass, so each prepare runs under it and it ends before the
        // next query is built.
        const sqlguard::ReadOnlyScope scope(handle);
        const bool prepared = q.prepare(QString::fromUtf8(c.sql));
        if (*c.refused == 0) {
            EXPECT_TRUE(prepared) << c.sql;
            EXPECT_EQ(scope.refused(), QString()) << c.sql;
        } else if (scope.refused().isEmpty()) {
            // fts3 may be missing from the library: then there is nothing to refuse.
            EXPECT_FALSE(prepared) << c.sql;
        } else {
            EXPECT_FALSE(prepared) << c.sql;
            if (*c.refused != '*')
                EXPECT_EQ(scope.refused(), QString::fromUtf8(c.refused)) << c.sql;
        }
    }
    // Outside the scope the connection writes again (ExecSQL).
    QSqlQuery q(db);
    // With every scope gone, the same handle can create a table again.
    EXPECT_TRUE(q.exec(QStringLiteral("create table vrij(a)")));
}

TEST_F(ReportQueryTest, ExecSqlStillWrites)
{
    TADOQuery q;
    q.setObjectName(QStringLiteral("Schrijf"));
    q.SetConnection(&m_ado);
    q.SetSQLText(QStringLiteral("delete from ritten where rit_id = (select min(rit_id) from ritten)"));
    const int before = rideCount();
    // ExecSQL returns the number of affected rows: one, the row with the lowest rit_id.
    EXPECT_EQ(q.ExecSQL(), 1);
    m_ado.Close();
    EXPECT_EQ(rideCount(), before - 1);
}

// A query that returns rows without end stops with a message naming the
// dataset: by the row limit, by the run's cancel check, or when memory runs
// out; nothing crashes.
const QString endless = QStringLiteral(
    "with recursive n(i) as (select 1 union all select i + 1 from n) select i, printf('%0100d', i) as t from n");

TEST_F(ReportQueryTest, EndlessRowsStopAtTheLimitOrWhenCancelled)
{
    // With a 5000-row limit the endless query is stopped, and its message names the limit.
    rowreading::setRowLimit(5000);
    QString message = openError(endless);
    EXPECT_TRUE(message.startsWith(QLatin1String("Ritten: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("meer dan 5000 rijen"))) << message.toStdString();
    // Exactly the limit is still fine.
    EXPECT_EQ(openError(QStringLiteral("select rit_id from ritten limit 3")), QString());
    // A limit of 0 lets the next endless run go on until the cancel check stops it.
    rowreading::setRowLimit(0);

    int asked = 0;
    {
        // The check counts its calls and asks to stop on the third. asked ending at exactly 3
        // shows reading stops at the first true answer and calls it no more.
        const rowreading::CancelScope stop([&asked] { return ++asked >= 3; });
        message = openError(endless);
    }
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(message.startsWith(QLatin1String("Ritten: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("afgebroken"))) << message.toStdString();
    // Once the CancelScope is destroyed, cancelRequested is false again.
    EXPECT_FALSE(rowreading::cancelRequested());
}

class MemoryLimitTest : public ReportQueryTest
{
protected:
    // Opens the endless query with room for a few hundred megabytes more
    // than the process has now; exits 0 when the message is the Dutch one.
    [[noreturn]] void openEndlessWithLittleMemory()
    {
        // Reads the first field of /proc/self/statm, the program size in pages. If the file cannot
        // be read, pages stays 0 and the limit is only the extra 300 MiB.
        long pages = 0;
        if (FILE *f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(f);
        }
        // Pages are taken as 4096 bytes: 50000 pages give 204800000 bytes, about 195 MiB, plus 300
        // MiB makes a limit of about 495 MiB.
        const rlim_t room = rlim_t(pages) * 4096 + rlim_t(300) * 1024 * 1024;
        rlimit limit;
        limit.rlim_cur = room;
        limit.rlim_max = room;
        // Soft and hard limits are both set, so the process cannot raise the address-space limit
        // again.
        setrlimit(RLIMIT_AS, &limit);
        const QString message = openError(endless);
        // The message goes to stderr, where EXPECT_EXIT looks for "geheugen".
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        std::exit(message.startsWith(QLatin1String("Ritten: ")) && message.contains(QLatin1String("geheugen")) ? 0 : 1);
    }
};

TEST_F(MemoryLimitTest, RunningOutOfMemoryWhileReadingRowsIsADutchMessage)
{
    // The threadsafe style starts the child by running the test binary again instead of only
    // forking. The memory limit is set inside that child and never reaches the rest of the run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes only when the child exits with 0 and its stderr contains "geheugen".
    EXPECT_EXIT(openEndlessWithLittleMemory(), ::testing::ExitedWithCode(0), "geheugen");
}

} // namespace
