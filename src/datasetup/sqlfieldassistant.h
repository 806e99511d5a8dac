#pragma once

#include "platform/data/dataset.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace korvel {

class TKRDatabaseSettings;

// The SQL field assistant of the query editor: a SELECT of every field of
// tableName in databaseName (empty = the program's connection), one field
// per line, wide memo fields cast to VARCHAR(254):
//
//     SELECT
//     naam
//        , CAST(opmerking AS VARCHAR(254)) AS opmerking
//     FROM klanten
//
// An empty table name shows "Voer eerst een geldige tabelnaam in en probeer
// opnieuw" (caption "Controle gegevens"); an error while reading the table
// is shown with its text. Both give nullopt; the caller keeps its SQL.
std::optional<QStringList> SqlFieldAssistantText(const QString &databaseName, const QString &tableName,
                                                 QWidget *parent = nullptr);

// The fields of a table as the query wizard lists them: the definitions of
// "select * from " + table left delimiter + table + table right delimiter in
// databaseName. A table that cannot be read gives an empty list (the wizard
// still works, without fields).
TFieldDefs QueryWizardTableFields(const QString &databaseName, const QString &tableName,
                                  const TKRDatabaseSettings &settings);

} // namespace korvel
