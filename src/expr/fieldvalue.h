#pragma once

#include "expr/elements.h"

#include <QString>

namespace korvel {

class TDataSet;
class TField;

// The evaluator's view of the data layer: kept in one place so the parser and
// the field entries need nothing else of it.

// Index of the field of that name (any case) in the dataset's field list and
// the field itself; -1 when the dataset has no such field.
int FindFieldIndex(TDataSet *dataSet, const QString &fieldName, TField **field);
// Component name of the dataset.
QString DataSetName(TDataSet *dataSet);
// The current record's value of the field as an expression value. kindOf and
// kind cache the field class's value kind between calls.
TKREvValue FieldValue(TDataSet *dataSet, int fieldIndex, TField *field, TField *&kindOf,
                      TKREvElementDataField::FieldKind &kind);

} // namespace korvel
