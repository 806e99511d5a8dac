#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace korvel {

class Component;
class TDataSet;

// Renames a dataset as the data-setup dialogs do: the name is trimmed; an
// empty name becomes "DefaultTableName" (tables) or "Query" plus the first
// number free in the dataset's owner. A name that is not a valid component
// name or is taken by another component shows "RenameError" and leaves the
// dataset as it was. The data module's lists follow the name. True when
// renamed (or unchanged).
bool RenameDataSet(TDataSet *dataSet, const QString &newName, const QStringList &runtimeMessages);

// Opens a dataset as the data-setup dialogs do: a database error is shown
// with its own text; any other error is shown and followed by the message
// "Fout bij activeren query". False on failure.
bool OpenDataSet(TDataSet *dataSet, const QStringList &runtimeMessages);

// Deletes a dataset as the data-setup dialog does: the report's main dataset
// is refused with "ErrorDeleteMainDatabase"; any other is deleted, with the
// data sources its owner holds for it, once the user agrees to
// "DeleteDatabaseConfirmation". True when deleted.
bool DeleteDataSet(TDataSet *dataSet, const TDataSet *mainDataSet, const QStringList &runtimeMessages);

// base + the first number from 1 upward that gives a name free in owner.
QString UniqueComponentName(const Component *owner, const QString &base, const QObject *except = nullptr);

// Letters, digits and "_", not starting with a digit.
bool IsValidComponentName(const QString &name);

} // namespace korvel
