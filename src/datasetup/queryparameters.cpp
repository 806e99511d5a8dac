/*
 * Runs the query-parameter step before a report run, in three passes over the data modules. The
 * first pass snapshots each SQL dataset's parameters, calls the hook, and compares the parameters
 * afterwards to find which ones the hook changed. The second pass walks each module's prompt list
 * and asks the user for the parameters the hook left alone. The third pass closes and reopens
 * every dataset either pass changed. A Run object carries the state the passes share: messages,
 * dialog parent, changed datasets in first-change order, and touched names per dataset. A cancel
 * in the hook or in a prompt returns false before any dataset is reopened.
 */
#include "datasetup/queryparameters.h"

#include "datasetup/runtimedatamodule.h"
#include "datasetup/runtimemessages.h"
#include "platform/data/sqldataset.h"
#include "platform/userprompt.h"

#include <QPointer>
#include <QSet>

namespace korvel {

namespace {

// Snapshot of one parameter taken before the hook runs and compared field by field afterwards.
struct ParamState
{
    QString name;
    QVariant value;
    bool bound = false;
    TFieldType type = ftUnknown;
};

// Copies the name, value, bound flag and type of every parameter, in list order.
QList<ParamState> stateOf(const TParams &params)
{
    QList<ParamState> out;
    for (int i = 0; i < params.Count(); ++i) {
        const TParam *p = params.Items(i);
        out.append({p->Name(), p->Value(), p->Bound(), p->DataType()});
    }
    return out;
}

// A null p means the hook removed the parameter, which counts as a change. The separate isNull
// test makes a switch between null and a value count as a change even where the two values compare
// equal.
bool sameState(const ParamState &a, const TParam *p)
{
    return p && a.bound == p->Bound() && a.type == p->DataType() && a.value == p->Value()
        && a.value.isNull() == p->IsNull();
}

// Parameters the hook touched, as "dataset pointer" -> lower-case names.
using Touched = QHash<const TDataSet *, QSet<QString>>;

// Lives only inside PrepareQueryParameters, so the messages reference never outlives the caller's
// list.
struct Run
{
    const QStringList &messages;
    QWidget *parent;
    // QPointer entries turn null if a dataset is freed before the reopen pass, which then skips
    // them.
    QList<QPointer<TCustomSQLDataSet>> changed;
    Touched touched;

    // Keeps each dataset once, in the order it was first changed, which is the order the datasets
    // are reopened.
    void markChanged(TCustomSQLDataSet *q)
    {
        if (!changed.contains(q))
            changed.append(q);
    }

    // Asks until the answer fits the parameter's type; false on cancel or
    // when the same rejected text comes back (a prompt that cannot answer
    // differently must not keep the run waiting).
    bool prompt(TCustomSQLDataSet *q, TParam *param)
    {
        const QString caption = RuntimeMessage(messages, QStringLiteral("GetQueryParamCaption"), q->objectName());
        const QString label = RuntimeMessage(messages, QStringLiteral("GetQueryParamPrompt"), param->Name());
        QString initial = param->Text();
        // Holds the last answer SetText refused. For example, "abc" for an integer parameter is
        // rejected and offered again; returning "abc" unchanged ends the loop with false.
        std::optional<QString> rejected;
        for (;;) {
            const std::optional<QString> answer = userPrompt().askText(parent, caption, label, initial);
            if (!answer || (rejected && *rejected == *answer))
                return false;
            try {
                // SetText is where the text is checked against the parameter's type. The
                // EDatabaseError it throws is shown, and the question is asked again with the
                // rejected text as the starting value.
                param->SetText(*answer);
                return true;
            } catch (const EDatabaseError &e) {
                userPrompt().message(parent, caption, e.Message(), UserPrompt::Icon::Error);
                rejected = *answer;
                initial = *answer;
            }
        }
    }

    // Close then Open makes the query run with its new parameter values. Any std::exception is
    // shown, not rethrown, so one failing query does not stop the others or the run.
    void reopen(TCustomSQLDataSet *q)
    {
        try {
            q->Close();
            q->Open();
        } catch (const std::exception &e) {
            // An EDatabaseError gives its own message; any other exception falls back to what().
            const QString text = dynamic_cast<const EDatabaseError *>(&e)
                ? static_cast<const EDatabaseError &>(e).Message() : QString::fromUtf8(e.what());
            userPrompt().message(parent,
                                 RuntimeMessage(messages, QStringLiteral("Error opening database-query"), q->objectName()),
                                 text, UserPrompt::Icon::Error);
        }
    }
};

} // namespace

// Null containers are skipped in both passes; an empty list does nothing and returns true.
bool PrepareQueryParameters(const QList<TRuntimeDatamodule *> &containers, const QStringList &runtimeMessages,
                            const TKRGetQueryParamsEvent &hook, QObject *sender, QWidget *parent)
{
    Run run{runtimeMessages, parent, {}, {}};

    for (TRuntimeDatamodule *container : containers) {
        if (!container)
            continue;
        for (TDataSet *dataSet : container->DataSets()) {
            auto *q = qobject_cast<TCustomSQLDataSet *>(dataSet);
            if (!q || q->ParamCount() == 0)
                continue;
            // Taken before the hook so that whatever the hook writes shows up as a difference.
            const QList<ParamState> before = stateOf(*q->Params());
            const QPointer<TCustomSQLDataSet> guard(q);
            if (hook) {
                bool cancel = false;
                hook(sender, q, cancel);
                if (cancel)
                    return false;
            }
            if (!guard) // the hook may have freed it
                continue;
            // Only parameters present before the hook are compared, so one the hook adds is never
            // marked as touched.
            for (const ParamState &s : before) {
                if (!sameState(s, q->Params()->FindParam(s.name))) {
                    // Lower-cased so the prompt pass matches names without regard to case.
                    run.touched[q].insert(s.name.toLower());
                    run.markChanged(q);
                }
            }
        }
    }

    for (TRuntimeDatamodule *container : containers) {
        if (!container)
            continue;
        for (const QString &line : container->ParamPromptList()) {
            // Entries are "Dataset.Param", split at the first dot. "Orders.Year" gives dataset
            // "Orders" and parameter "Year". A line with no dot, or one starting with a dot, is
            // skipped.
            const qsizetype dot = line.indexOf(QLatin1Char('.'));
            if (dot <= 0)
                continue;
            auto *q = qobject_cast<TCustomSQLDataSet *>(container->FindDataSet(line.left(dot).trimmed()));
            TParam *param = q ? q->Params()->FindParam(line.mid(dot + 1).trimmed()) : nullptr;
            // An unknown or non-SQL dataset, an unknown parameter, or a parameter the hook touched
            // is not asked.
            if (!param || run.touched.value(q).contains(param->Name().toLower()))
                continue;
            if (!run.prompt(q, param))
                return false;
            run.markChanged(q);
        }
    }

    // Reopening waits until every question is answered, so no query runs with half-filled
    // parameters.
    for (const QPointer<TCustomSQLDataSet> &q : std::as_const(run.changed))
        if (q)
            run.reopen(q);
    return true;
}

} // namespace korvel
