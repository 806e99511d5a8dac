#pragma once

#include "platform/data/dataset.h"
#include "platform/data/params.h"
#include "platform/data/datasource.h"
#include "platform/data/adoconnection.h"

#include <QStringList>

namespace korvel {

class TADOConnection;

// Common ground of the SQL datasets: SQL text, parameters taken from the
// text, and a master data source whose fields fill unbound parameters of the
// same name (the query runs again when the master moves).
class TCustomSQLDataSet : public TDataSet
{
    Q_OBJECT
    Q_PROPERTY(QStringList SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(korvel::TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool ParamCheck READ ParamCheck WRITE SetParamCheck)
    Q_PROPERTY(korvel::TParams *Params READ Params)
    Q_CLASSINFO("default:ParamCheck", "True")

public:
    explicit TCustomSQLDataSet(QObject *owner = nullptr);
    ~TCustomSQLDataSet() override;

    // Setting the SQL closes the dataset and re-reads the parameters;
    // parameters that keep their name keep type and value.
    QStringList SQL() const { return m_sql; }
    void SetSQL(const QStringList &lines);
    QString SQLText() const;                  // lines joined with "\n"
    void SetSQLText(const QString &text);

    TParams *Params() const { return m_params; }
    TParam *ParamByName(const QString &name) const;
    int ParamCount() const { return m_params->Count(); }
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool on);

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);

    // Runs a statement that returns no rows (insert, update, create …);
    // returns the number of rows affected.
    int ExecSQL();

protected:
    // The connection to run on; raises EDatabaseError when there is none.
    virtual TADOConnection *ResolveConnection() const = 0;
    void InternalExecute(TResult &result, bool describeOnly) override;
    void MasterChanged() override;
    bool UsesMasterRange() const override { return false; }

private:
    void reparseParams();

    QStringList m_sql;
    TParams *m_params;
    QPointer<TDataSource> m_dataSource;
    bool m_paramCheck = true;
    bool m_relinking = false;
};

// The main window's query kind: runs on an explicit connection.
class TADOQuery : public TCustomSQLDataSet
{
    Q_OBJECT
    Q_PROPERTY(korvel::TADOConnection *Connection READ Connection WRITE SetConnection)

public:
    Q_INVOKABLE explicit TADOQuery(QObject *owner = nullptr);
    ~TADOQuery() override;

    TADOConnection *Connection() const;
    void SetConnection(TADOConnection *connection);
    // ADO calls them Parameters; the same list as Params().
    TParams *Parameters() const { return Params(); }

protected:
    TADOConnection *ResolveConnection() const override;

private:
    QPointer<TADOConnection> m_connection;
};

} // namespace korvel
