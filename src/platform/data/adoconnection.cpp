/*
 * Turns an ADO-style connection string into the settings for a Qt SQL connection and runs that
 * connection. parseConnectionString splits the text into key/value pairs, and planConnection
 * chooses from them. A data source with a SQLite file extension goes to QSQLITE. An MSDASQL
 * provider, Driver or DSN is passed on as an ODBC string. No provider or a SQL Server provider
 * becomes an ODBC string for the configured driver. Any other provider gives an error.
 * TADOConnection::Open registers a QSqlDatabase under its own name, opens it and throws
 * EDatabaseError with passwords masked; Close first closes the registered data sets, then removes
 * the Qt connection.
 */
#include "platform/data/adoconnection.h"
#include "platform/logging.h"

#include "platform/data/dataset.h"
#include "platform/data/datatypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace korvel {

namespace {

// Keys an ADO connection string may hold; any other "x=y" segment is part of
// the value before it (see parseConnectionString).
const QStringList &knownKeys()
{
    static const QStringList keys = {
        QStringLiteral("Provider"), QStringLiteral("Password"), QStringLiteral("Pwd"),
        QStringLiteral("Persist Security Info"), QStringLiteral("User ID"), QStringLiteral("UID"),
        QStringLiteral("User"), QStringLiteral("Initial Catalog"), QStringLiteral("Database"),
        QStringLiteral("Data Source"), QStringLiteral("Server"), QStringLiteral("Address"),
        QStringLiteral("Addr"), QStringLiteral("Network Address"), QStringLiteral("Integrated Security"),
        QStringLiteral("Trusted_Connection"), QStringLiteral("Connect Timeout"),
        QStringLiteral("Connection Timeout"), QStringLiteral("Application Name"),
        QStringLiteral("Workstation ID"), QStringLiteral("Driver"), QStringLiteral("DSN"),
        QStringLiteral("Extended Properties"), QStringLiteral("Mode"), QStringLiteral("Encrypt"),
        QStringLiteral("TrustServerCertificate"), QStringLiteral("Port"),
        QStringLiteral("Use Procedure for Prepare"), QStringLiteral("Auto Translate"),
        QStringLiteral("Packet Size"), QStringLiteral("Use Encryption for Data"),
        QStringLiteral("Tag with column collation when possible"),
        QStringLiteral("MultipleActiveResultSets"), QStringLiteral("DataTypeCompatibility"),
        QStringLiteral("Failover Partner"), QStringLiteral("Locale Identifier"),
        QStringLiteral("Current Language"), QStringLiteral("Network Library"), QStringLiteral("Network"),
        QStringLiteral("OLE DB Services"), QStringLiteral("Prompt"), QStringLiteral("Timeout"),
        QStringLiteral("ClientCharset"), QStringLiteral("TDS_Version"),
    };
    return keys;
}

// Linear, case-insensitive scan of knownKeys.
bool isKnownKey(const QString &key)
{
    for (const QString &k : knownKeys())
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Every alias in keys is matched across all pairs, and the last match in the string wins. Example:
// "User ID=a;UID=b" gives b for {"User ID", "UID", "User"}.
QString valueOf(const QList<QPair<QString, QString>> &pairs, std::initializer_list<const char *> keys)
{
    QString found;
    bool have = false;
    for (const auto &p : pairs)
        for (const char *k : keys)
            if (p.first.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) {
                found = p.second;  // the last one wins, as with ADO
                have = true;
            }
    return have ? found : QString();
}

// Decides by extension alone, after trimming and lowering. Example: "Data.DB" matches, "Data.mdb"
// does not.
bool isSqliteFile(const QString &dataSource)
{
    const QString s = dataSource.trimmed().toLower();
    return s.endsWith(QLatin1String(".db")) || s.endsWith(QLatin1String(".sqlite"))
           || s.endsWith(QLatin1String(".sqlite3"));
}

// A prefix test, so versioned names such as SQLOLEDB.1 or SQLNCLI11 match as well.
bool isSqlServerProvider(const QString &provider)
{
    const QString p = provider.trimmed().toUpper();
    return p.startsWith(QLatin1String("SQLOLEDB")) || p.startsWith(QLatin1String("SQLNCLI"))
           || p.startsWith(QLatin1String("MSOLEDBSQL")) || p.startsWith(QLatin1String("SQLSERVER"));
}

// An ODBC value in braces when it holds characters that would end or split it.
QString odbcValue(const QString &v)
{
    // Braced values keep ';', '=' and surrounding spaces, and a '}' inside is doubled. Example:
    // a;b} becomes {a;b}}}.
    if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) || v.contains(QLatin1Char('}'))
        || v.contains(QLatin1Char('=')) || v != v.trimmed()) {
        QString e = v;
        e.replace(QLatin1Char('}'), QLatin1String("}}"));
        return QLatin1Char('{') + e + QLatin1Char('}');
    }
    return v;
}

QString resolveFile(const QString &path)
{
    const QString p = path.trimmed();
    if (QDir::isAbsolutePath(p))
        return QDir::cleanPath(p);
    // Relative paths are taken from the program's folder, or from the working folder when no
    // application object exists. Example: data/x.db becomes the program folder plus /data/x.db.
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::cleanPath(QDir(base).filePath(p));
}

// Numbers the Qt connection names, so each TADOConnection registers under its own name.
int connectionCounter = 0;

// The driver's text of a failed open. ODBC repeats its diagnostic records
// ("[FreeTDS][SQL Server]…"); each is kept once.
QString failureText(const QSqlError &error)
{
    // The lookahead splits before each "[..][" without consuming it, so every record keeps its
    // bracket tags. Example: the same "[FreeTDS][SQL Server]Login failed" repeated twice leaves
    // one part.
    static const QRegularExpression record(QStringLiteral("\\s*(?=\\[[^\\]]+\\]\\[)"));
    QStringList parts;
    for (const QString &part : error.databaseText().split(record, Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty() && !parts.contains(part.trimmed()))
            parts << part.trimmed();
    const QString driver = error.driverText().trimmed();
    // The driver text is added only when no database record already says the same.
    if (!driver.isEmpty() && !parts.contains(driver))
        parts << driver;
    return parts.join(QLatin1Char(' '));
}

} // namespace

QList<QPair<QString, QString>> parseConnectionString(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        // one segment: up to the next ';' outside quotes
        int eq = -1;
        QString segment;
        QString value;
        bool quotedValue = false;
        int j = i;
        // The key ends at the first '=', or the segment ends at ';' when there is no '='.
        while (j < n && text.at(j) != QLatin1Char(';') && text.at(j) != QLatin1Char('='))
            ++j;
        if (j < n && text.at(j) == QLatin1Char('=')) {
            eq = j;
            int k = eq + 1;
            while (k < n && text.at(k) == QLatin1Char(' '))
                ++k;
            // A quoted value may contain ';'; a doubled quote stands for one quote, and anything
            // after the closing quote up to ';' stays in segment but not in value.
            if (k < n && (text.at(k) == QLatin1Char('"') || text.at(k) == QLatin1Char('\''))) {
                const QChar q = text.at(k);
                int m = k + 1;
                QString v;
                while (m < n) {
                    if (text.at(m) == q) {
                        if (m + 1 < n && text.at(m + 1) == q) { v += q; m += 2; continue; }
                        break;
                    }
                    v += text.at(m++);
                }
                int end = m + 1;
                while (end < n && text.at(end) != QLatin1Char(';'))
                    ++end;
                value = v;
                quotedValue = true;
                segment = text.mid(i, end - i);
                j = end;
            } else {
                int end = eq;
                while (end < n && text.at(end) != QLatin1Char(';'))
                    ++end;
                segment = text.mid(i, end - i);
                // An unquoted value runs to the next ';' and is trimmed only when the pair is
                // appended.
                value = text.mid(eq + 1, end - eq - 1);
                j = end;
            }
        } else {
            segment = text.mid(i, j - i);
        }
        const QString key = eq >= 0 ? text.mid(i, eq - i).trimmed() : QString();
        // A known key always starts a new pair, and a quoted value keeps its spaces.
        if (eq >= 0 && isKnownKey(key)) {
            pairs.append({key, quotedValue ? value : value.trimmed()});
        } else if (!pairs.isEmpty() && !(segment.trimmed().isEmpty() && j >= n)) {
            // A ';' inside a value: the segment belongs to the value before it.
            pairs.last().second += QLatin1Char(';') + segment;
        } else if (eq >= 0 && !key.isEmpty()) {
            pairs.append({key, value.trimmed()});
        }
        // Skips the ';' that ended the segment.
        i = j + 1;
    }
    return pairs;
}

namespace {
// The ODBC driver named in DRIVER={...} of SQL Server plans; setSqlServerOdbcDriver replaces it
// for later plans.
QString g_sqlServerDriver = QStringLiteral("FreeTDS");
}

QString sqlServerOdbcDriver() { return g_sqlServerDriver; }
void setSqlServerOdbcDriver(const QString &name) { g_sqlServerDriver = name; }

TConnectionPlan planConnection(const QString &connectionString)
{
    TConnectionPlan plan;
    const auto pairs = parseConnectionString(connectionString);
    const QString provider = valueOf(pairs, {"Provider"});
    const QString dataSource = valueOf(pairs, {"Data Source", "Server", "Address", "Addr", "Network Address"});
    const QString catalog = valueOf(pairs, {"Initial Catalog", "Database"});
    plan.user = valueOf(pairs, {"User ID", "UID", "User"});
    plan.password = valueOf(pairs, {"Password", "Pwd"});
    plan.server = dataSource.trimmed();
    plan.database = catalog;
    const QString timeoutText = valueOf(pairs, {"Connect Timeout", "Connection Timeout", "Timeout"});
    // Missing, zero, negative or non-numeric values give 15 seconds.
    const int timeout = timeoutText.toInt() > 0 ? timeoutText.toInt() : 15;

    // server and database are set to the file's path and name so error texts name the file. A plan
    // with an error still carries its driver, and Open throws on the error.
    if (isSqliteFile(dataSource)) {
        plan.qtDriver = QStringLiteral("QSQLITE");
        plan.databaseName = resolveFile(dataSource);
        plan.server = plan.databaseName;
        if (plan.database.isEmpty())
            plan.database = QFileInfo(plan.databaseName).fileName();
        plan.sqlite = true;
        const QFileInfo file(plan.databaseName);
        if (file.isDir())
            plan.error = QStringLiteral("databasebestand '%1' is een map, geen bestand").arg(plan.databaseName);
        else if (file.exists() && !file.isFile())
            plan.error = QStringLiteral("databasebestand '%1' is geen gewoon bestand").arg(plan.databaseName);
        else if (!file.isFile())
            plan.error = QStringLiteral("databasebestand '%1' bestaat niet").arg(plan.databaseName);
        return plan;
    }

    const QString driver = valueOf(pairs, {"Driver"});
    const QString dsn = valueOf(pairs, {"DSN"});
    // Plain ODBC is chosen before the provider test, so a Driver or DSN key wins over any
    // provider.
    if (provider.trimmed().toUpper().startsWith(QLatin1String("MSDASQL")) || !driver.isEmpty() || !dsn.isEmpty()) {
        // Plain ODBC: hand the keys on as they are.
        QStringList parts;
        for (const auto &p : pairs) {
            if (p.first.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0
                || p.first.compare(QLatin1String("Persist Security Info"), Qt::CaseInsensitive) == 0)
                continue;
            QString key = p.first;
            // Data Source becomes DSN without a Driver key, else Server. Example:
            // "Provider=MSDASQL;Data Source=Sales;User ID=u" becomes "DSN=Sales;UID=u".
            if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
                key = driver.isEmpty() ? QStringLiteral("DSN") : QStringLiteral("Server");
            else if (key.compare(QLatin1String("User ID"), Qt::CaseInsensitive) == 0)
                key = QStringLiteral("UID");
            else if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
                key = QStringLiteral("PWD");
            else if (key.compare(QLatin1String("Initial Catalog"), Qt::CaseInsensitive) == 0)
                key = QStringLiteral("Database");
            // The Driver value is always braced, as ODBC names drivers in braces.
            const QString value = key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0
                                      ? QLatin1Char('{') + p.second + QLatin1Char('}')
                                      : odbcValue(p.second);
            parts << key + QLatin1Char('=') + value;
        }
        plan.qtDriver = QStringLiteral("QODBC");
        plan.databaseName = parts.join(QLatin1Char(';'));
        plan.connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeout);
        // The Driver name alone decides whether this plan counts as SQLite.
        plan.sqlite = driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
        if (plan.server.isEmpty())
            plan.server = dsn.isEmpty() ? driver : dsn;
        if (plan.database.isEmpty())
            plan.database = catalog;
        return plan;
    }

    if (provider.isEmpty() || isSqlServerProvider(provider)) {
        plan.qtDriver = QStringLiteral("QODBC");
        // Example: "tcp:db1,1433" gives host db1 and port 1433; "db1\inst" stays whole as the
        // host.
        QString host = plan.server;
        if (host.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
            host = host.mid(4);
        QString port;
        const int comma = host.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            port = host.mid(comma + 1).trimmed();
            host = host.left(comma).trimmed();
        }
        // A missing host or a port outside 1 to 65535 sets the error, yet the string is still
        // built so the plan stays complete.
        if (host.isEmpty()) {
            plan.error = QStringLiteral("geen SQL server opgegeven");
        } else if (!port.isEmpty() && (port.toInt() <= 0 || port.toInt() > 65535)) {
            plan.error = QStringLiteral("ongeldig poortnummer '%1'").arg(port);
        }
        QStringList parts;
        parts << QStringLiteral("DRIVER={%1}").arg(g_sqlServerDriver);
        parts << QStringLiteral("SERVER=") + odbcValue(host);  // "host\instance" is resolved by the driver
        if (!port.isEmpty())
            parts << QStringLiteral("PORT=") + port;
        if (!catalog.isEmpty())
            parts << QStringLiteral("DATABASE=") + odbcValue(catalog);
        // UID and PWD are always written, empty when the string has none.
        parts << QStringLiteral("UID=") + odbcValue(plan.user);
        parts << QStringLiteral("PWD=") + odbcValue(plan.password);
        // Asks the driver to exchange text as UTF-8.
        parts << QStringLiteral("ClientCharset=UTF-8");
        plan.databaseName = parts.join(QLatin1Char(';'));
        plan.connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeout);
        return plan;
    }

    plan.error = QStringLiteral("provider '%1' wordt niet ondersteund").arg(provider);
    return plan;
}

QString connectionErrorText(const TConnectionPlan &plan, const QString &driverText)
{
    QString detail = driverText.trimmed();
    static const QRegularExpression pwdPair(QStringLiteral("(PWD|Password)\\s*=\\s*(\\{[^}]*\\}|[^;]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Masks the whole value after PWD= or Password=, braced values included. Example: PWD={x;y}
    // becomes PWD=***.
    detail.replace(pwdPair, QStringLiteral("\\1=***"));
    // Also masks the password where the driver quotes it elsewhere; a one-character password is
    // left alone, since replacing it would hide every occurrence of that character.
    if (plan.password.size() >= 2)
        detail.replace(plan.password, QStringLiteral("***"));
    return QStringLiteral("Kan geen verbinding maken met database '%1' op server '%2': %3")
        .arg(plan.database, plan.server, detail);
}

// ---------------------------------------------------------------- TADOConnection

TADOConnection::TADOConnection(QObject *owner)
    : QObject(owner), Component(this, Component::from(owner)), m_qtName(QStringLiteral("korvel-ado-%1").arg(++connectionCounter))
{
}

// Close can throw; its exception is logged here, not passed on, because an exception leaving a
// destructor would end the program.
TADOConnection::~TADOConnection()
{
    try {
        Close();
    } catch (const std::exception &e) {
        // A destructor cannot report; the connection is gone either way.
        qCInfo(lcKorvelData) << "closing a destroyed connection failed:" << e.what();
    }
}

void TADOConnection::SetConnectionString(const QString &text)
{
    if (text == m_connectionString)
        return;
    // Changing the text closes an open connection, so the next Open uses the new text.
    if (m_connected)
        Close();
    m_connectionString = text;
}

void TADOConnection::Open()
{
    if (m_connected)
        return;
    // BeforeConnect runs before the plan is built, so it may still change the connection string or
    // provider.
    if (BeforeConnect)
        BeforeConnect(this);
    QString text = m_connectionString;
    // The Provider property counts only when the string has none. Example: provider SQLOLEDB and
    // text "Data Source=x" give "Provider=SQLOLEDB;Data Source=x".
    if (!m_provider.isEmpty() && !text.contains(QLatin1String("Provider="), Qt::CaseInsensitive))
        text = QStringLiteral("Provider=") + m_provider + QLatin1Char(';') + text;
    m_plan = planConnection(text);
    // The Timeout property applies only to ODBC plans, and only when the string holds no timeout
    // key of its own.
    if (m_timeout > 0 && m_plan.qtDriver == QLatin1String("QODBC")
        && !text.contains(QLatin1String("Timeout"), Qt::CaseInsensitive))
        m_plan.connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(m_timeout);
    // Plan errors and a missing driver throw before any Qt connection is registered, so nothing
    // needs removing.
    if (!m_plan.error.isEmpty())
        throw EDatabaseError(connectionErrorText(m_plan, m_plan.error));
    if (!QSqlDatabase::isDriverAvailable(m_plan.qtDriver))
        throw EDatabaseError(connectionErrorText(m_plan, QStringLiteral("databasestuurprogramma %1 ontbreekt").arg(m_plan.qtDriver)));

    QString failure;
    {
        // The inner block ends this QSqlDatabase handle before removeDatabase, which Qt requires
        // for removing a connection without a still-in-use warning.
        QSqlDatabase db = QSqlDatabase::addDatabase(m_plan.qtDriver, m_qtName);
        db.setDatabaseName(m_plan.databaseName);
        db.setConnectOptions(m_plan.connectOptions);
        if (!db.open()) {
            failure = failureText(db.lastError());
            if (failure.trimmed().isEmpty())
                failure = QStringLiteral("onbekende fout");
        } else if (m_plan.qtDriver == QLatin1String("QSQLITE")) {
            // SQLite opens any file; the first read tells whether it is a database.
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("select count(*) from sqlite_master")))
                failure = probe.lastError().databaseText();
        }
        if (!failure.isEmpty())
            db.close();
    }
    if (!failure.isEmpty()) {
        // Removing the failed connection lets the next Open register the same name again.
        QSqlDatabase::removeDatabase(m_qtName);
        throw EDatabaseError(connectionErrorText(m_plan, failure));
    }
    // Set only after a successful open, so AfterConnect runs only for a working connection.
    m_connected = true;
    if (AfterConnect)
        AfterConnect(this);
}

void TADOConnection::Close()
{
    if (!m_connected)
        return;
    // Iterates a copy, because closing a data set may unregister it and change m_dataSets.
    const auto dataSets = m_dataSets;
    for (const QPointer<TDataSet> &ds : dataSets)
        if (ds)
            ds->Close();
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    {
        // The false argument fetches the connection without opening it again.
        QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
        db.close();
    }
    // Done after the handle above went out of scope, for the same reason as in Open.
    QSqlDatabase::removeDatabase(m_qtName);
    m_connected = false;
    if (AfterDisconnect)
        AfterDisconnect(this);
}

bool TADOConnection::Connected() const { return m_connected; }

void TADOConnection::SetConnected(bool on)
{
    if (on)
        Open();
    else
        Close();
}

QSqlDatabase TADOConnection::Database() const
{
    // An invalid QSqlDatabase while not connected.
    return m_connected ? QSqlDatabase::database(m_qtName, false) : QSqlDatabase();
}

void TADOConnection::RegisterDataSet(TDataSet *dataSet)
{
    // A data set already in the list is not added twice.
    for (const QPointer<TDataSet> &ds : std::as_const(m_dataSets))
        if (ds == dataSet)
            return;
    // Drops entries whose data set has been deleted before appending.
    m_dataSets.removeAll(QPointer<TDataSet>());
    m_dataSets.append(dataSet);
}

void TADOConnection::UnregisterDataSet(TDataSet *dataSet)
{
    m_dataSets.removeAll(QPointer<TDataSet>(dataSet));
}

} // namespace korvel
