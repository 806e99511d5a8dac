/*
 * Maps the database names used by reports to TADOConnection objects through one process-wide
 * table, and builds the table and query datasets on top of that lookup. TSession's static methods
 * read and write the table: an empty name gives the default connection, an alias is matched
 * without case, and a SQLite file path gets a connection that is created on first lookup and
 * reused after that. TTable turns its table name and index settings into a "select * from … order
 * by …" statement and passes it to sqlrunner. TQuery only resolves its connection. Both call
 * FindDatabase again on every use, so a changed alias counts from the next open.
 */
#include "platform/data/bdedatasets.h"

#include "platform/data/adoconnection.h"
#include "platform/data/sqlrunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

namespace korvel {

namespace {

// Shared by every TSession call. Connections are held through QPointer, so a deleted connection
// reads as null instead of dangling.
struct SessionState
{
    QPointer<TADOConnection> defaultConnection;
    // Keyed by the trimmed upper-case name, so "Sales" and "SALES" are one alias.
    QHash<QString, QPointer<TADOConnection>> aliases;   // upper-case name
    // Keyed by the databaseName that planConnection derives, so two spellings that plan to the
    // same file share one connection.
    QHash<QString, QPointer<TADOConnection>> files;     // absolute path
    // Keeps the spelling given to AddDatabase, so DatabaseNames shows names as they were
    // registered.
    QHash<QString, QString> aliasNames;                 // upper-case -> as given
};

SessionState &session()
{
    // A function-local static, built on first use, so the table exists before any static caller
    // reaches it.
    static SessionState s;
    return s;
}

// Only the extension decides, compared in lower case after trimming: " Report.SQLITE3 " matches,
// "report.db.bak" does not.
bool looksLikeSqliteFile(const QString &name)
{
    const QString l = name.trimmed().toLower();
    return l.endsWith(QLatin1String(".db")) || l.endsWith(QLatin1String(".sqlite")) || l.endsWith(QLatin1String(".sqlite3"));
}

} // namespace

TADOConnection *TSession::DefaultConnection() { return session().defaultConnection.data(); }

void TSession::SetDefaultConnection(TADOConnection *connection) { session().defaultConnection = connection; }

// Adding the same name again, in any case, replaces both the connection and the spelling shown:
// "Sales" then "SALES" lists "SALES".
void TSession::AddDatabase(const QString &name, TADOConnection *connection)
{
    session().aliases.insert(name.trimmed().toUpper(), connection);
    session().aliasNames.insert(name.trimmed().toUpper(), name.trimmed());
}

void TSession::RemoveDatabase(const QString &name)
{
    session().aliases.remove(name.trimmed().toUpper());
    session().aliasNames.remove(name.trimmed().toUpper());
}

// Aliases whose connection was deleted are left out of the list, but their entries stay in both
// hashes.
QStringList TSession::DatabaseNames()
{
    QStringList names;
    for (auto it = session().aliases.cbegin(); it != session().aliases.cend(); ++it)
        if (it.value())
            names << session().aliasNames.value(it.key());
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Lookup order is empty name, then alias, then SQLite file path. An alias ending in ".db"
// therefore wins over a file of that name.
TADOConnection *TSession::FindDatabase(const QString &name)
{
    const QString key = name.trimmed();
    if (key.isEmpty()) {
        if (!session().defaultConnection)
            throw EDatabaseError(QStringLiteral("Er is geen databaseverbinding van het programma ingesteld"));
        return session().defaultConnection.data();
    }
    // A deleted aliased connection gives null here and falls through to the file check.
    if (TADOConnection *c = session().aliases.value(key.toUpper()).data())
        return c;
    if (looksLikeSqliteFile(key)) {
        // The connection-string planner resolves the path here, so the cache key is the same path
        // the connection will open.
        const TConnectionPlan plan = planConnection(QStringLiteral("Data Source=") + key);
        if (TADOConnection *c = session().files.value(plan.databaseName).data())
            return c;
        // Lives as long as the application; such names come from report files.
        auto *c = new TADOConnection(QCoreApplication::instance());
        c->SetLoginPrompt(false);
        // The path is quoted so that a ';' inside it is not read as the start of the next key.
        c->SetConnectionString(QStringLiteral("Data Source=\"%1\"").arg(plan.databaseName));
        session().files.insert(plan.databaseName, c);
        return c;
    }
    throw EDatabaseError(QStringLiteral("Database '%1' niet gevonden").arg(key));
}

QStringList TSession::TableNames(const QString &databaseName)
{
    return sqlrunner::tableNames(FindDatabase(databaseName));
}

// ---------------------------------------------------------------- TTable

TTable::TTable(QObject *owner) : TDataSet(owner) {}

// A new name closes the dataset first, so open rows never come from another connection. The same
// name changes nothing and leaves it open.
void TTable::SetDatabaseName(const QString &name)
{
    if (name == m_databaseName)
        return;
    Close();
    m_databaseName = name;
}

void TTable::SetTableName(const QString &name)
{
    if (name == m_tableName)
        return;
    Close();
    m_tableName = name;
}

// IndexName and IndexFieldNames exclude each other: a non-empty value clears the other. An active
// table is refreshed so the new order shows.
void TTable::SetIndexName(const QString &name)
{
    m_indexName = name;
    if (!name.isEmpty())
        m_indexFieldNames.clear();
    if (Active())
        Refresh();
}

void TTable::SetIndexFieldNames(const QString &names)
{
    m_indexFieldNames = names;
    if (!names.isEmpty())
        m_indexName.clear();
    // The field list is also the master-detail link, and it is set even when empty.
    SetDetailFields(names);
    if (Active())
        Refresh();
}

TADOConnection *TTable::connection() const { return TSession::FindDatabase(m_databaseName); }

QStringList TTable::IndexNames()
{
    return sqlrunner::indexNames(connection(), m_tableName);
}

void TTable::InternalExecute(TResult &result, bool describeOnly)
{
    const QString context = DisplayNameForErrors();
    if (m_tableName.trimmed().isEmpty())
        RaiseError(QStringLiteral("geen tabelnaam opgegeven"));
    TADOConnection *c = nullptr;
    // A lookup failure is reported as this dataset's error.
    try {
        c = connection();
    } catch (const EDatabaseError &e) {
        RaiseError(e.Message());
    }
    QString sql = QStringLiteral("select * from ") + sqlrunner::quoteIdentifier(c, m_tableName.trimmed());
    QStringList order;
    // IndexFieldNames wins over IndexName. For example, "Name; City" gives "order by" followed by
    // the quoted Name and then the quoted City.
    if (!m_indexFieldNames.isEmpty()) {
        for (const QString &n : m_indexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            order << sqlrunner::quoteIdentifier(c, n.trimmed());
    } else if (!m_indexName.isEmpty()) {
        // The index columns are read from the database, so the connection must be open first.
        if (!c->Connected())
            c->Open();
        const QStringList cols = sqlrunner::indexColumns(c, m_tableName.trimmed(), m_indexName);
        if (cols.isEmpty())
            RaiseError(QStringLiteral("index '%1' niet gevonden").arg(m_indexName));
        for (const QString &n : cols)
            order << sqlrunner::quoteIdentifier(c, n);
        // The index columns become the detail fields only when none are set and the table is not
        // yet open.
        if (DetailFields().isEmpty() && !Active())
            SetDetailFields(cols.join(QLatin1Char(';')));
    }
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order.join(QStringLiteral(", "));
    // Registering here lets a later Close of the connection close this table as well.
    c->RegisterDataSet(this);
    sqlrunner::select(c, sql, {}, result, describeOnly,
                      QStringLiteral("%1: fout bij openen van tabel '%2'").arg(context, m_tableName));
}

// ---------------------------------------------------------------- TQuery

TQuery::TQuery(QObject *owner) : TCustomSQLDataSet(owner) {}

void TQuery::SetDatabaseName(const QString &name)
{
    if (name == m_databaseName)
        return;
    Close();
    m_databaseName = name;
}

TADOConnection *TQuery::ResolveConnection() const
{
    try {
        return TSession::FindDatabase(m_databaseName);
    } catch (const EDatabaseError &e) {
        // A lookup failure is reported through this dataset's RaiseError.
        RaiseError(e.Message());
    }
    return nullptr;
}

} // namespace korvel
