#pragma once

#include "platform/component.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace korvel {

class TDataSet;

// How an ADO connection string is carried out with Qt SQL.
//  - A "Data Source" naming a SQLite file (.db, .sqlite, .sqlite3) opens that
//    file with QSQLITE, whatever the provider says; a relative path is taken
//    from the folder of the running executable.
//  - An SQL Server provider (SQLOLEDB, SQLNCLI…, MSOLEDBSQL) goes through
//    QODBC with the FreeTDS driver; "host", "host,port" and "host\instance".
//  - Provider MSDASQL (or a "Driver=" key) hands the remaining keys to ODBC
//    as they are, e.g. Driver=SQLite3;Database=/path/file.db.
struct TConnectionPlan
{
    QString qtDriver;         // "QSQLITE" or "QODBC"; empty when not usable
    QString databaseName;     // file path (SQLite) or ODBC connection string
    QString connectOptions;
    QString server;           // for messages: server or file
    QString database;         // for messages: catalog or file name
    QString user;
    QString password;         // kept out of every message
    bool sqlite = false;      // the database engine is SQLite (also via ODBC)
    QString error;            // why the string cannot be used, in Dutch
};

// Parses an ADO connection string ("key=value;…"); keys are matched without
// case, values may be quoted with " or '. A segment that is not a known key
// belongs to the value before it, so "Password=a;b;User ID=x" keeps "a;b".
QList<QPair<QString, QString>> parseConnectionString(const QString &text);
TConnectionPlan planConnection(const QString &connectionString);
// The ODBC driver name used for SQL Server (as registered in odbcinst.ini).
QString sqlServerOdbcDriver();
void setSqlServerOdbcDriver(const QString &name);

// The program's database connection.
class TADOConnection : public QObject, public Component
{
    Q_OBJECT
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE SetConnectionString)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE SetLoginPrompt)
    Q_PROPERTY(QString Provider READ Provider WRITE SetProvider)
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected)
    Q_PROPERTY(int ConnectionTimeout READ ConnectionTimeout WRITE SetConnectionTimeout)
    Q_CLASSINFO("default:LoginPrompt", "True")
    Q_CLASSINFO("default:Connected", "False")
    Q_CLASSINFO("default:ConnectionTimeout", "15")

public:
    Q_INVOKABLE explicit TADOConnection(QObject *owner = nullptr);
    ~TADOConnection() override;

    QString ConnectionString() const { return m_connectionString; }
    void SetConnectionString(const QString &text);
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool on) { m_loginPrompt = on; }
    // Provider used when the string names none.
    QString Provider() const { return m_provider; }
    void SetProvider(const QString &provider) { m_provider = provider; }
    int ConnectionTimeout() const { return m_timeout; }   // seconds
    void SetConnectionTimeout(int seconds) { m_timeout = seconds; }

    // BeforeConnect runs on every attempt, before the string is read, so a
    // handler may rebuild it. A failure raises EDatabaseError naming server,
    // database and the driver's text (never the password).
    void Open();
    void Close();
    bool Connected() const;
    void SetConnected(bool on);

    std::function<void(QObject *sender)> BeforeConnect;
    std::function<void(QObject *sender)> AfterConnect;
    std::function<void(QObject *sender)> BeforeDisconnect;
    std::function<void(QObject *sender)> AfterDisconnect;

    // The open Qt connection; invalid when not connected.
    QSqlDatabase Database() const;
    // True when the connected engine is SQLite (values are bound as text).
    bool IsSqlite() const { return m_plan.sqlite; }
    // The plan of the last connection attempt.
    const TConnectionPlan &Plan() const { return m_plan; }

    // Datasets that use this connection; closing it closes them.
    void RegisterDataSet(TDataSet *dataSet);
    void UnregisterDataSet(TDataSet *dataSet);

private:
    QString m_connectionString;
    QString m_provider;
    QString m_qtName;
    TConnectionPlan m_plan;
    QList<QPointer<TDataSet>> m_dataSets;
    int m_timeout = 15;
    bool m_loginPrompt = true;
    bool m_connected = false;
};

// The Dutch text of a failed connection; the password is removed from the
// driver's text as well.
QString connectionErrorText(const TConnectionPlan &plan, const QString &driverText);

} // namespace korvel
