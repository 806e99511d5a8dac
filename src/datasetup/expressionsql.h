#pragma once

#include "expr/evaluator.h"

#include <QString>

namespace korvel {

class TCustomKorvelRep;
class TKREvEnvironment;
class TRuntimeDatamodule;

// Expands the %% expressions of an SQL text, line by line: each "%%" opens
// an expression that runs to the next "%%" (or to the end of the line when
// there is none); its value replaces it - a string as it is, an integer as
// digits, anything else as nothing. Then lines that are "%DEL" after
// trimming are removed, and "%DEL" is removed from the other lines.
// functions: the report's named expressions (activated for the expansion);
// dataSets: the datasets whose fields the expressions may name. Both may be
// null.
QString ExpandExpressionSQL(const QString &sql, TKREvEnvironment *functions, TKRDataSetList *dataSets);

// The reader's after-read step of a data part: for every dataset with an SQL
// property, take its text from ExpressionSQL when there is an entry, else
// store a text containing "%%" there; then put the expanded text into the
// dataset's SQL.
void ApplyExpressionSQL(TRuntimeDatamodule &dataModule, TKREvEnvironment *functions, TKRDataSetList *dataSets);
// The same with the report's Functions and the datasets of its form plus
// those of the data module.
void ApplyExpressionSQL(TRuntimeDatamodule &dataModule, TCustomKorvelRep &report);

} // namespace korvel
