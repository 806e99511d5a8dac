#pragma once

#include <QObject>
#include <QString>
#include <initializer_list>

namespace korvel {

class TADOConnection;
class TADOQuery;

// The main window's two datasets: ADOTOSBDR ("select * from bedrijven ",
// the 46 persistent fields of the company table) and ADODatabases ("select
// * from DatabaseInstellingen"). Both are created closed, children of owner
// (and owned by it when it is a component), bound to connection (may be
// nullptr); their persistent fields are nested in them.
struct MainDatasets
{
    TADOQuery *ADOTOSBDR = nullptr;
    TADOQuery *ADODatabases = nullptr;
};
MainDatasets createMainDatasets(QObject *owner, TADOConnection *connection);

// A persistent field definition: class name, field name, size, read-only.
struct FieldDefinition
{
    const char *className;
    const char *fieldName;
    int size = 0;         // 0: the class's default
    bool readOnly = false;
};

class TDataSet;
// Creates persistent fields on dataSet (nested in it, freed with it; owned
// as components by owner when that is a component), named dataset name +
// field name (as a designer would name them).
void addPersistentFields(TDataSet *dataSet, QObject *owner,
                         std::initializer_list<FieldDefinition> definitions);

} // namespace korvel
