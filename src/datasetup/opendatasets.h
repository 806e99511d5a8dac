#pragma once

#include <QStringList>

namespace korvel {

class TDataSet;
class TRuntimeDatamodule;

// Opens the datasets of a freshly loaded data part, from the last to the
// first, skipping those already open. Each gets its persistent data fields
// made anew from the dataset's field definitions (owned by the data module;
// calculated and lookup fields stay); a field that was stored keeps its
// component name and display settings, a field display label from labels
// ("name=caption" lines, by field name or by quoted table name + "." +
// field name) replaces the label. Database errors propagate as
// EDatabaseError.
void OpenDatasets(TRuntimeDatamodule &dataModule, const QStringList &fieldDisplayLabels = {});

// Gives each field of the dataset the label the field display labels hold
// for it (matched as OpenDatasets matches them); other fields keep theirs.
void ApplyFieldDisplayLabels(TDataSet &dataSet, const QStringList &fieldDisplayLabels);

} // namespace korvel
