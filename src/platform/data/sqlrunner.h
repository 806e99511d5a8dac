#pragma once

#include "platform/data/dataset.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace korvel {

class TADOConnection;

// Runs statements for the datasets: the one place that talks to QSqlQuery.
namespace sqlrunner {

// Runs a SELECT with positional values and fills result (columns, and rows
// unless describeOnly). Raises EDatabaseError "<context>: <driver text>".
void select(TADOConnection *connection, const QString &sql, const QVariantList &binds,
            TDataSet::TResult &result, bool describeOnly, const QString &context);

// Runs a statement without rows; returns the rows affected.
int execute(TADOConnection *connection, const QString &sql, const QVariantList &binds, const QString &context);

// The field type, size and precision of a declared column type
// ("VARCHAR(50)", "NUMERIC(10,2)", "DATETIME").
TFieldDef fieldDefFromDeclaredType(const QString &name, const QString &declared);

// Table and index names for the table kind.
QStringList tableNames(TADOConnection *connection);
QStringList indexNames(TADOConnection *connection, const QString &table);
QStringList indexColumns(TADOConnection *connection, const QString &table, const QString &index);
QString quoteIdentifier(TADOConnection *connection, const QString &name);

} // namespace sqlrunner
} // namespace korvel
