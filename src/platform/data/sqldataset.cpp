/*
 * Runs a dataset's SQL text through a connection, with named parameters turned into positional
 * binds. The SQL is kept as lines, and each change closes the dataset. When parameter checking is
 * on, each change also rebuilds the parameter list from the text, keeping the types and bound
 * values of names that remain. InternalExecute fills a result for opening or describing, and
 * ExecSQL runs a statement and returns what sqlrunner::execute gives. A master data source
 * supplies values for unbound parameters by field name and causes a rerun when it changes;
 * TADOQuery adds a connection of its own and registers with it.
 */
#include "platform/data/sqldataset.h"

#include "platform/data/adoconnection.h"
#include "platform/data/datasource.h"
#include "platform/data/sqlrunner.h"

namespace korvel {

TCustomSQLDataSet::TCustomSQLDataSet(QObject *owner) : TDataSet(owner), m_params(new TParams(this)) {}

TCustomSQLDataSet::~TCustomSQLDataSet() = default;

void TCustomSQLDataSet::SetSQL(const QStringList &lines)
{
    // Unchanged text does nothing, so an open dataset is not closed.
    if (lines == m_sql)
        return;
    Close();
    m_sql = lines;
    reparseParams();
}

QString TCustomSQLDataSet::SQLText() const { return m_sql.join(QLatin1Char('\n')); }

void TCustomSQLDataSet::SetSQLText(const QString &text)
{
    QString t = text;
    // CR LF becomes LF before the split, so lines carry no trailing CR; a lone CR stays.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    SetSQL(t.split(QLatin1Char('\n')));
}

void TCustomSQLDataSet::SetParamCheck(bool on)
{
    m_paramCheck = on;
    // Turning checking off keeps the current parameters; turning it on rebuilds them from the
    // text.
    reparseParams();
}

void TCustomSQLDataSet::reparseParams()
{
    if (!m_paramCheck)
        return;
    const ParsedSql parsed = parseSqlParams(SQLText());
    // The old list is copied first because Clear empties it. Names still in the text keep their
    // type, kind and bound value, so an unbound parameter stays unbound; names gone from the text
    // are dropped.
    TParams old;
    old.Assign(*m_params);
    m_params->Clear();
    for (const QString &name : parsed.distinctNames) {
        TParam *p = m_params->CreateParam(ftUnknown, name, ptInput);
        if (const TParam *was = old.FindParam(name)) {
            p->SetDataType(was->DataType());
            p->SetParamType(was->ParamType());
            if (was->Bound())
                p->SetValue(was->Value());
        }
    }
}

TParam *TCustomSQLDataSet::ParamByName(const QString &name) const
{
    TParam *p = m_params->FindParam(name);
    if (!p)
        RaiseError(QStringLiteral("parameter '%1' niet gevonden").arg(name));
    return p;
}

TDataSource *TCustomSQLDataSet::DataSource() const { return m_dataSource.data(); }

void TCustomSQLDataSet::SetDataSource(TDataSource *source)
{
    // The query's master is kept as the base's master source so that
    // circular links are refused the same way; no key fields means no range.
    m_relinking = true;
    // m_relinking makes MasterChanged skip its rerun while the link changes; the rerun is decided
    // below instead.
    SetMasterSource(source);
    m_relinking = false;
    // The stored source is read back from the base, since the base may not take source as given.
    const bool changed = m_dataSource != MasterSource();
    m_dataSource = MasterSource();
    // Following a new master means running again; dropping the master
    // leaves the rows as they are.
    if (changed && m_dataSource && Active())
        Reexecute();
}

void TCustomSQLDataSet::InternalExecute(TResult &result, bool describeOnly)
{
    TADOConnection *connection = ResolveConnection();
    const QString context = DisplayNameForErrors();
    if (!connection)
        RaiseError(QStringLiteral("geen databaseverbinding ingesteld"));
    connection->RegisterDataSet(this);
    QString sql = SQLText();
    QVariantList binds;
    // Without parameter checking, the text is sent as written with no binds.
    if (m_paramCheck) {
        const ParsedSql parsed = parseSqlParams(sql);
        sql = parsed.positionalSql;
        // The connection is opened before binding because BindValue needs to know whether it is
        // SQLite.
        if (!connection->Connected())
            connection->Open();
        const bool sqlite = connection->IsSqlite();
        TDataSet *master = m_dataSource ? m_dataSource->DataSet() : nullptr;
        // names has one entry per placeholder, so a name used twice is bound twice, in text order.
        for (const QString &name : parsed.names) {
            const TParam *p = m_params->FindParam(name);
            if (p && p->Bound()) {
                binds << p->BindValue(sqlite);
                continue;
            }
            // An unbound parameter takes the master's field of that name.
            if (master) {
                TField *f = master->FindField(name);
                // The master's field of the same name gives the value. A closed master without
                // that field binds a null string, while an open master without it falls through.
                if (f || !master->Active()) {
                    binds << (f ? f->Value() : QVariant(QMetaType::fromType<QString>()));
                    continue;
                }
            }
            // Describing only needs the column layout, so a missing value becomes a null string
            // instead of an error.
            if (describeOnly) {
                binds << QVariant(QMetaType::fromType<QString>());
                continue;
            }
            RaiseError(QStringLiteral("geen waarde voor parameter '%1'").arg(name));
        }
    }
    sqlrunner::select(connection, sql, binds, result, describeOnly, context);
}

void TCustomSQLDataSet::MasterChanged()
{
    if (Active() && !m_relinking)
        Reexecute();
}

int TCustomSQLDataSet::ExecSQL()
{
    TADOConnection *connection = ResolveConnection();
    if (!connection)
        RaiseError(QStringLiteral("geen databaseverbinding ingesteld"));
    if (!connection->Connected())
        connection->Open();
    // Without parameter checking, names is empty, so nothing is bound and the text is sent whole.
    // Unlike opening, this takes no value from a master: each placeholder needs a bound parameter.
    const ParsedSql parsed = m_paramCheck ? parseSqlParams(SQLText()) : ParsedSql{SQLText(), {}, {}};
    QVariantList binds;
    for (const QString &name : parsed.names) {
        const TParam *p = m_params->FindParam(name);
        if (!p || !p->Bound())
            RaiseError(QStringLiteral("geen waarde voor parameter '%1'").arg(name));
        binds << p->BindValue(connection->IsSqlite());
    }
    return sqlrunner::execute(connection, parsed.positionalSql, binds, DisplayNameForErrors());
}

// ---------------------------------------------------------------- TADOQuery

TADOQuery::TADOQuery(QObject *owner) : TCustomSQLDataSet(owner) {}

TADOQuery::~TADOQuery()
{
    // Unregisters so the connection no longer lists this dataset once it is destroyed.
    if (m_connection)
        m_connection->UnregisterDataSet(this);
}

TADOConnection *TADOQuery::Connection() const { return m_connection.data(); }

void TADOQuery::SetConnection(TADOConnection *connection)
{
    if (connection == m_connection)
        return;
    // The dataset is closed before switching, so rows read through the old connection are not kept
    // under the new one.
    Close();
    if (m_connection)
        m_connection->UnregisterDataSet(this);
    m_connection = connection;
    if (connection)
        connection->RegisterDataSet(this);
}

TADOConnection *TADOQuery::ResolveConnection() const { return m_connection.data(); }

} // namespace korvel
