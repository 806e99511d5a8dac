/*
 * Carries out the data setup's rename, open and delete actions on datasets, with the naming
 * helpers they use. Failures are reported to the user through userPrompt, with texts looked up in
 * runtimeMessages, and each action returns whether it went through. Delete also removes the
 * owner's data sources bound to the dataset.
 */
#include "datasetup/datasetactions.h"

#include "datasetup/runtimemessages.h"
#include "platform/component.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/datasource.h"

#include <QPointer>
#include "platform/userprompt.h"

namespace korvel {

QString UniqueComponentName(const Component *owner, const QString &base, const QObject *except)
{
    // Counts up from 1: with "Query1" taken and "Query2" free, base "Query" gives "Query2"; except
    // is passed to isNameFree, and a null owner always gives base plus "1".
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!owner || owner->isNameFree(name, except))
            return name;
    }
}

bool IsValidComponentName(const QString &name)
{
    if (name.isEmpty())
        return false;
    // Accepts ASCII letters, underscore and digits, a digit only after the first character: "_a1"
    // passes, "1abc" and "é" fail.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

bool RenameDataSet(TDataSet *dataSet, const QString &newName, const QStringList &runtimeMessages)
{
    if (!dataSet)
        return false;
    const Component *owner = dataSet->owner();
    // A blank or whitespace-only name falls back to a free default name.
    QString name = newName.trimmed();
    if (name.isEmpty()) {
        const QString base = qobject_cast<TTable *>(dataSet)
            ? RuntimeMessage(runtimeMessages, QStringLiteral("DefaultTableName"))
            : QStringLiteral("Query");
        name = UniqueComponentName(owner, base, dataSet);
    }
    // Keeping the current name succeeds before validation, so no message appears.
    if (name == dataSet->objectName())
        return true;
    // An invalid or taken name shows a message and leaves the dataset's name unchanged.
    if (!IsValidComponentName(name) || (owner && !owner->isNameFree(name, dataSet))) {
        userPrompt().message(nullptr, QString(), RuntimeMessage(runtimeMessages, QStringLiteral("RenameError"), name),
                             UserPrompt::Icon::Error);
        return false;
    }
    // The data module's lists follow through its rename tracking.
    dataSet->setObjectName(name);
    return true;
}

bool OpenDataSet(TDataSet *dataSet, const QStringList &runtimeMessages)
{
    if (!dataSet)
        return false;
    // Activation can throw; a database error shows its own message, any other exception shows its
    // text and then a general message.
    try {
        dataSet->SetActive(true);
        return true;
    } catch (const EDatabaseError &e) {
        userPrompt().message(nullptr, QString(), e.Message(), UserPrompt::Icon::Error);
    } catch (const std::exception &e) {
        userPrompt().message(nullptr, QString(), QString::fromUtf8(e.what()), UserPrompt::Icon::Error);
        userPrompt().message(nullptr, QString(),
                             RuntimeMessage(runtimeMessages, QStringLiteral("Fout bij activeren query")),
                             UserPrompt::Icon::Error);
    }
    return false;
}

bool DeleteDataSet(TDataSet *dataSet, const TDataSet *mainDataSet, const QStringList &runtimeMessages)
{
    if (!dataSet)
        return false;
    // The main dataset is refused before the user is asked.
    if (dataSet == mainDataSet) {
        userPrompt().message(nullptr, QString(),
                             RuntimeMessage(runtimeMessages, QStringLiteral("ErrorDeleteMainDatabase")),
                             UserPrompt::Icon::Warning);
        return false;
    }
    if (userPrompt().ask(nullptr, QString(),
                         RuntimeMessage(runtimeMessages, QStringLiteral("DeleteDatabaseConfirmation")), false)
        != UserPrompt::Answer::Yes)
        return false;
    // QPointer turns null if deleting the dataset also destroys a source, and deleting null does
    // nothing, so the sources are gathered before the dataset goes.
    QList<QPointer<TDataSource>> sources;
    if (const Component *owner = dataSet->owner())
        for (QObject *o : owner->components())
            if (auto *source = qobject_cast<TDataSource *>(o); source && source->DataSet() == dataSet)
                sources.append(source);
    delete dataSet;
    for (const QPointer<TDataSource> &source : std::as_const(sources))
        delete source.data();
    return true;
}

} // namespace korvel
