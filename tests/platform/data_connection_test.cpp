// The program's connection: how ADO strings become Qt SQL connections, and
// what the user sees when connecting fails.

#include "platform/data/adoconnection.h"
#include "platform/data/sqldataset.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Runs f and returns the message of the EDatabaseError it throws; if nothing is thrown it records
// a failure and returns an empty string, and other exception types pass through.
QString expectError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    ADD_FAILURE() << "no EDatabaseError raised";
    return {};
}

QString valueFor(const QList<QPair<QString, QString>> &pairs, const QString &key)
{
    for (const auto &p : pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second;
    return QStringLiteral("<none>");
}

} // namespace

TEST(ConnectionString, ValuesWithSeparatorsSurviveTheUnquotedBuilder)
{
    // The shell builds the string without quoting, so a ';' in a password
    // reaches us raw.
    struct Case { const char *text; const char *key; const char *value; } cases[] = {
        {"Provider=SQLOLEDB.1;Password=ab;cd;Persist Security Info=True;User ID=sa", "Password", "ab;cd"},
        {"Provider=SQLOLEDB.1;Password=a=b;User ID=sa", "Password", "a=b"},
        {"Provider=SQLOLEDB.1;Password=x;y=z;User ID=sa", "Password", "x;y=z"},
        {"Provider=SQLOLEDB.1;Password=ends;;User ID=sa", "Password", "ends;"},
        {"Provider=SQLOLEDB.1;Password=;User ID=sa", "Password", ""},
        {"Password=\"quoted;value\";User ID=sa", "Password", "quoted;value"},
        {"Password='it''s';User ID=sa", "Password", "it's"},
        {"provider=SQLNCLI11;data source=srv;initial catalog=DB", "Data Source", "srv"},
        {"Provider=SQLOLEDB.1;Data Source=host", "Data Source", "host"},
    };
    // In these cases the segments cd and y=z and an empty segment end up inside the password;
    // quotes, single or double, keep separators, and a doubled single quote inside gives one.
    for (const Case &c : cases) {
        const auto pairs = parseConnectionString(QString::fromUtf8(c.text));
        EXPECT_EQ(valueFor(pairs, QString::fromLatin1(c.key)), QString::fromUtf8(c.value)) << c.text;
        // For password rows that go on to a User ID, that key must still parse as sa, showing the
        // password did not swallow it.
        if (QByteArray(c.key) == "Password" && QByteArray(c.text).contains("User ID"))
            EXPECT_EQ(valueFor(pairs, QStringLiteral("User ID")), QStringLiteral("sa")) << c.text;
    }
}

TEST(ConnectionPlan, SqlServerGoesThroughFreeTdsOdbc)
{
    // Data Source splits at the comma into SERVER and PORT, a tcp: prefix is dropped, and an
    // instance name after a backslash stays in SERVER.
    struct Case { const char *source; const char *server; const char *port; } cases[] = {
        {"dispatch01", "SERVER=dispatch01", nullptr},
        {"10.0.0.5,1444", "SERVER=10.0.0.5", "PORT=1444"},
        {"dispatch01\\SQLEXPRESS", "SERVER=dispatch01\\SQLEXPRESS", nullptr},
        {"tcp:dispatch01,1433", "SERVER=dispatch01", "PORT=1433"},
    };
    for (const Case &c : cases) {
        // Every case uses the same credentials; Initial Catalog, User ID and Password become
        // DATABASE, UID and PWD in the ODBC string.
        const TConnectionPlan plan = planConnection(
            QStringLiteral("Provider=SQLOLEDB.1;Password=geheim;Persist Security Info=True;User ID=sa;"
                           "Initial Catalog=KORVEL_01;Data Source=") + QString::fromUtf8(c.source));
        EXPECT_TRUE(plan.error.isEmpty()) << c.source << plan.error.toStdString();
        EXPECT_EQ(plan.qtDriver, QStringLiteral("QODBC"));
        // Splitting on ';' works here only because none of these values contains a ';'.
        const QStringList parts = plan.databaseName.split(QLatin1Char(';'));
        EXPECT_TRUE(parts.contains(QStringLiteral("DRIVER={FreeTDS}"))) << plan.databaseName.toStdString();
        EXPECT_TRUE(parts.contains(QString::fromUtf8(c.server))) << plan.databaseName.toStdString();
        if (c.port)
            EXPECT_TRUE(parts.contains(QString::fromUtf8(c.port))) << plan.databaseName.toStdString();
        else
            EXPECT_FALSE(plan.databaseName.contains(QLatin1String("PORT="))) << plan.databaseName.toStdString();
        EXPECT_TRUE(parts.contains(QStringLiteral("DATABASE=KORVEL_01")));
        EXPECT_TRUE(parts.contains(QStringLiteral("UID=sa")));
        EXPECT_TRUE(parts.contains(QStringLiteral("PWD=geheim")));
        // sqlite stays false for a server connection.
        EXPECT_FALSE(plan.sqlite);
    }
}

TEST(ConnectionPlan, OdbcValuesThatWouldSplitTheStringAreBraced)
{
    const TConnectionPlan plan = planConnection(
        QStringLiteral("Provider=SQLOLEDB.1;Password=ab;c}d;Persist Security Info=True;User ID=sa;"
                       "Initial Catalog=DB;Data Source=host"));
    // The password holds ';' and '}', so it is wrapped in braces with the '}' doubled, turning
    // ab;c}d into {ab;c}}d}, while plan.password keeps the raw text.
    EXPECT_TRUE(plan.databaseName.contains(QStringLiteral("PWD={ab;c}}d}"))) << plan.databaseName.toStdString();
    EXPECT_EQ(plan.password, QStringLiteral("ab;c}d"));
}

TEST(ConnectionPlan, SqliteFilesAndOtherProviders)
{
    QTemporaryDir dir;
    // An empty file is enough, because the plan only needs the file to exist.
    const QString file = test::writeFile(dir, QStringLiteral("x.sqlite3"), QByteArray());

    // An existing file named as Data Source is opened with QSQLITE, even though the provider names
    // a server driver.
    TConnectionPlan abs = planConnection(QStringLiteral("Provider=SQLOLEDB.1;Data Source=") + file);
    EXPECT_EQ(abs.qtDriver, QStringLiteral("QSQLITE"));
    EXPECT_EQ(abs.databaseName, file);
    EXPECT_TRUE(abs.sqlite);
    EXPECT_TRUE(abs.error.isEmpty());

    // The demo parameter file names a file beside the executable.
    TConnectionPlan rel = planConnection(QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=KORVEL_DEMO;Data Source=korvel_demo.db"));
    // A relative file name is resolved against the executable's directory, and Initial Catalog
    // still fills database.
    EXPECT_EQ(rel.qtDriver, QStringLiteral("QSQLITE"));
    EXPECT_EQ(rel.databaseName, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("korvel_demo.db")));
    EXPECT_EQ(rel.database, QStringLiteral("KORVEL_DEMO"));

    // A missing file must not be created empty and "open" without complaint.
    TConnectionPlan missing = planConnection(QStringLiteral("Data Source=") + dir.filePath(QStringLiteral("nope.db")));
    EXPECT_FALSE(missing.error.isEmpty());
    // Planning only reports the error, and the file is still absent afterwards.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nope.db"))));

    // An MSDASQL string is rebuilt for QODBC with the driver name in braces and the database path
    // as given, spaces included; a SQLite3 driver still marks the plan as sqlite.
    TConnectionPlan odbc = planConnection(QStringLiteral("Provider=MSDASQL.1;Driver=SQLite3;Database=/tmp/a b.db"));
    EXPECT_EQ(odbc.qtDriver, QStringLiteral("QODBC"));
    EXPECT_EQ(odbc.databaseName, QStringLiteral("Driver={SQLite3};Database=/tmp/a b.db"));
    EXPECT_TRUE(odbc.sqlite);

    // An unsupported provider gives an error that names it.
    TConnectionPlan jet = planConnection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\x.mdb"));
    EXPECT_TRUE(jet.error.contains(QLatin1String("Microsoft.Jet.OLEDB.4.0")));

    // With every field empty there is no server or file to use, so planning gives an error.
    TConnectionPlan empty = planConnection(QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=;Initial Catalog=;Data Source="));
    EXPECT_FALSE(empty.error.isEmpty());
}

TEST(Connection, BeforeConnectRebuildsTheStringOnEveryAttempt)
{
    TADOConnection ado;
    ado.SetLoginPrompt(false);
    ado.SetConnectionString(QStringLiteral("Provider=SQLNCLI.1;Data Source=design-time-host"));
    int calls = 0;
    // The hook runs before a connection attempt and may rewrite the string; here it swaps the
    // design-time host for the demo database file.
    ado.BeforeConnect = [&](QObject *sender) {
        EXPECT_EQ(sender, &ado);
        ++calls;
        ado.SetConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;"
                                               "Initial Catalog=KORVEL_DEMO;Data Source=") + test::demoDatabasePath());
    };
    ado.Open();
    EXPECT_TRUE(ado.Connected());
    EXPECT_TRUE(ado.IsSqlite());
    ado.Open(); // already open: no second attempt
    EXPECT_EQ(calls, 1);
    ado.Close();
    EXPECT_FALSE(ado.Connected());
    ado.SetConnected(true);
    // After Close, SetConnected(true) is a new attempt, so the hook runs a second time.
    EXPECT_EQ(calls, 2);
}

TEST(Connection, FailuresNameServerAndDatabaseButNeverThePassword)
{
    QTemporaryDir dir;
    // Plain text repeated 20 times gives a file that exists but is no database.
    const QString notADatabase = test::writeFile(dir, QStringLiteral("tekst.db"), QByteArray("dit is geen database, echt niet\n").repeated(20));
    // The cases are a refused port, an empty server, a text file and a missing file; each must
    // fail with a message naming the database and the server as given, the server being empty in
    // the second case.
    struct Case { QString text; QString server; QString database; } cases[] = {
        // FreeTDS against a port where nothing listens: refused at once.
        {QStringLiteral("Provider=SQLOLEDB.1;Password=Zeer$Geheim1;Persist Security Info=True;User ID=sa;"
                        "Initial Catalog=KORVEL_01;Data Source=127.0.0.1,1"),
         QStringLiteral("127.0.0.1,1"), QStringLiteral("KORVEL_01")},
        {QStringLiteral("Provider=SQLOLEDB.1;Password=Zeer$Geheim1;Persist Security Info=True;User ID=sa;"
                        "Initial Catalog=KORVEL_01;Data Source="),
         QString(), QStringLiteral("KORVEL_01")},
        {QStringLiteral("Provider=SQLOLEDB.1;Password=Zeer$Geheim1;User ID=sa;Initial Catalog=X;Data Source=") + notADatabase,
         notADatabase, QStringLiteral("X")},
        {QStringLiteral("Provider=SQLOLEDB.1;Password=Zeer$Geheim1;User ID=sa;Initial Catalog=X;Data Source=") + dir.filePath(QStringLiteral("weg.db")),
         dir.filePath(QStringLiteral("weg.db")), QStringLiteral("X")},
    };
    for (const Case &c : cases) {
        TADOConnection ado;
        // A three-second timeout keeps each failing attempt short.
        ado.SetConnectionTimeout(3);
        ado.SetConnectionString(c.text);
        const QString message = expectError([&] { ado.Open(); });
        EXPECT_FALSE(ado.Connected());
        // The fixed prefix carries the database and the server, and the driver's own text must
        // follow it.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Kan geen verbinding maken met database '%1' op server '%2': ").arg(c.database, c.server)))
            << message.toStdString();
        // The message must be more than 2 characters longer than the prefix with both names filled
        // in, so at least 3 characters of driver text follow.
        EXPECT_GT(message.size(), QStringLiteral("Kan geen verbinding maken met database '' op server '': ").size() + c.database.size() + c.server.size() + 2)
            << "the driver's own text is missing: " << message.toStdString();
        // The password must not appear in the message in any case.
        EXPECT_FALSE(message.contains(QLatin1String("Zeer$Geheim1"))) << message.toStdString();
        // Repeated driver records would show the same word more than once.
        EXPECT_LE(message.count(QLatin1String("unavailable")), 1) << "repeated driver records: " << message.toStdString();
    }
}

TEST(Connection, DriverTextThatEchoesThePasswordIsScrubbed)
{
    TConnectionPlan plan = planConnection(QStringLiteral("Provider=SQLOLEDB.1;Password=hunter22;User ID=sa;Initial Catalog=D;Data Source=h"));
    // The driver text repeats the password twice; every copy must go, while the rest of the text
    // stays.
    const QString text = connectionErrorText(plan, QStringLiteral("Login failed: PWD=hunter22;UID=sa (hunter22)"));
    EXPECT_FALSE(text.contains(QLatin1String("hunter22"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Login failed"))) << text.toStdString();
}

TEST(Connection, ClosingTheConnectionClosesItsDatasets)
{
    TADOConnection ado;
    ado.SetConnectionString(QStringLiteral("Data Source=") + test::demoDatabasePath());
    TADOQuery q;
    q.SetConnection(&ado);
    q.SetSQLText(QStringLiteral("select * from plaatsen"));
    q.Open(); // opens the connection on demand
    EXPECT_TRUE(ado.Connected());
    // The plaatsen table in the demo database holds 20 rows.
    EXPECT_EQ(q.RecordCount(), 20);
    // Closing the connection deactivates the query opened through it and empties its rows.
    ado.Close();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.RecordCount(), 0);
}
