#pragma once

#include "platform/data/sqldataset.h"

#include <QString>

namespace korvel {

class TADOConnection;

// Where the table and query kinds of reports find their database by name.
// An empty name means the program's connection; a registered alias its own
// connection; a name that is the path of a SQLite file (.db, .sqlite,
// .sqlite3) a private connection to that file, made on first use.
class TSession
{
public:
    static TADOConnection *DefaultConnection();
    static void SetDefaultConnection(TADOConnection *connection);
    static void AddDatabase(const QString &name, TADOConnection *connection);
    static void RemoveDatabase(const QString &name);
    static QStringList DatabaseNames();
    // Raises EDatabaseError "Database 'x' niet gevonden" when unknown.
    static TADOConnection *FindDatabase(const QString &name);
    // Table names of a database (sorted), for the table editors.
    static QStringList TableNames(const QString &databaseName);
};

// A table of a named database, read as "select * from <table>".
class TTable : public TDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString SessionName READ SessionName WRITE SetSessionName)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(korvel::TDataSource *MasterSource READ MasterSource WRITE SetMasterSource)
    Q_PROPERTY(QString MasterFields READ MasterFields WRITE SetMasterFields)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Exclusive READ Exclusive WRITE SetExclusive)
    Q_CLASSINFO("default:ReadOnly", "False")
    Q_CLASSINFO("default:Exclusive", "False")

public:
    Q_INVOKABLE explicit TTable(QObject *owner = nullptr);

    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name);
    QString SessionName() const { return m_sessionName; }
    void SetSessionName(const QString &name) { m_sessionName = name; }
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &name);
    // The index decides the order of the rows: an index of the table by
    // name, or the fields ("a;b") of IndexFieldNames. IndexFieldNames are
    // also the detail fields of a master-detail link.
    QString IndexName() const { return m_indexName; }
    void SetIndexName(const QString &name);
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &names);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool Exclusive() const { return m_exclusive; }
    void SetExclusive(bool on) { m_exclusive = on; }

    // Names of the table's indexes.
    QStringList IndexNames();

protected:
    void InternalExecute(TResult &result, bool describeOnly) override;

private:
    TADOConnection *connection() const;

    QString m_databaseName;
    QString m_sessionName;
    QString m_tableName;
    QString m_indexName;
    QString m_indexFieldNames;
    bool m_readOnly = false;
    bool m_exclusive = false;
};

// An SQL query of a named database.
class TQuery : public TCustomSQLDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString SessionName READ SessionName WRITE SetSessionName)
    Q_PROPERTY(bool RequestLive READ RequestLive WRITE SetRequestLive)
    Q_PROPERTY(bool UniDirectional READ UniDirectional WRITE SetUniDirectional)
    Q_CLASSINFO("default:RequestLive", "False")
    Q_CLASSINFO("default:UniDirectional", "False")

public:
    Q_INVOKABLE explicit TQuery(QObject *owner = nullptr);

    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name);
    QString SessionName() const { return m_sessionName; }
    void SetSessionName(const QString &name) { m_sessionName = name; }
    bool RequestLive() const { return m_requestLive; }
    void SetRequestLive(bool on) { m_requestLive = on; }
    // Stored for the designer; the rows are buffered either way.
    bool UniDirectional() const { return m_uniDirectional; }
    void SetUniDirectional(bool on) { m_uniDirectional = on; }

protected:
    TADOConnection *ResolveConnection() const override;

private:
    QString m_databaseName;
    QString m_sessionName;
    bool m_requestLive = false;
    bool m_uniDirectional = false;
};

} // namespace korvel
