#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

namespace korvel {

class TDataSet;
class TRuntimeDatamodule;

// The reader's or designer's parameter hook, asked once for every dataset
// with parameters before a run. It may change parameter values (those
// parameters are then not prompted) or set cancel to stop the run.
using TKRGetQueryParamsEvent = std::function<void(QObject *sender, TDataSet *dataSet, bool &cancel)>;

// The query-parameter step before a run:
//  1. for every dataset with parameters in the containers, remember the
//     values and ask hook (cancel -> false);
//  2. ask the user, through userPrompt(), for every ParamPromptList entry
//     whose parameter the hook did not change: caption "GetQueryParamCaption"
//     with the dataset name, prompt "GetQueryParamPrompt" with the parameter
//     name, the current value as initial text. Cancel -> false. A text that
//     does not fit the parameter's type is reported and asked again;
//  3. close and reopen every dataset whose values changed; an opening error
//     is shown and the run goes on.
// False means the run must not start.
bool PrepareQueryParameters(const QList<TRuntimeDatamodule *> &containers, const QStringList &runtimeMessages,
                            const TKRGetQueryParamsEvent &hook = {}, QObject *sender = nullptr,
                            QWidget *parent = nullptr);

} // namespace korvel
