/*
 * Answers the data questions of running reports. FindDataSet checks candidates with fits, which
 * matches the name ignoring case and, when a field is given, needs that field; among,
 * amongDataSets and inWindow apply it to component lists, dataset lists and window trees.
 * QueryParam uses FindDataSet and turns every failure into nullopt. InstallDataReportHost puts one
 * static host in place.
 */
#include "datasetup/datareporthost.h"

#include "datasetup/datasetkinds.h"
#include "datasetup/runtimedatamodule.h"
#include "engine/engine.h"
#include "platform/data/sqldataset.h"
#include "report/design/designowner.h"
#include "report/design/designreport.h"
#include "report/report.h"

#include <QApplication>
#include <QWidget>

#include <typeinfo>

namespace korvel {

namespace {

bool fits(TDataSet *dataSet, const QString &name, const QString &fieldName)
{
    // A null dataset never fits; an empty fieldName skips the field test, so "RITTEN" matches a
    // dataset named "Ritten".
    return dataSet && dataSet->objectName().compare(name, Qt::CaseInsensitive) == 0
        && (fieldName.isEmpty() || dataSet->FindField(fieldName));
}

TDataSet *among(const QList<QObject *> &objects, const QString &name, const QString &fieldName)
{
    // qobject_cast gives null for non-datasets, which fits rejects.
    for (QObject *o : objects)
        if (auto *ds = qobject_cast<TDataSet *>(o); fits(ds, name, fieldName))
            return ds;
    return nullptr;
}

TDataSet *amongDataSets(const QList<TDataSet *> &dataSets, const QString &name, const QString &fieldName)
{
    for (TDataSet *ds : dataSets)
        if (fits(ds, name, fieldName))
            return ds;
    return nullptr;
}

TDataSet *inWindow(QWidget *window, const QString &name, const QString &fieldName)
{
    if (const Component *c = Component::from(window))
        if (TDataSet *ds = among(c->components(), name, fieldName))
            return ds;
    // When the owner's list has no match, every TDataSet below the window in the QObject tree is
    // tried.
    for (TDataSet *ds : window->findChildren<TDataSet *>())
        if (fits(ds, name, fieldName))
            return ds;
    return nullptr;
}

} // namespace

TDataSet *TKRDataReportHost::FindDataSet(const QString &name, const QString &fieldName)
{
    // An empty name finds nothing, even a dataset with no name.
    if (name.isEmpty())
        return nullptr;
    const QList<TCustomKorvelRep *> running = RunningReports();
    // Walking from the back makes the newest report win when two hold datasets of the same name.
    for (qsizetype i = running.size() - 1; i >= 0; --i) {
        TCustomKorvelRep *report = running[i];
        if (const Component *owner = report->owner())
            if (TDataSet *ds = among(owner->components(), name, fieldName))
                return ds;
        if (auto *design = qobject_cast<TDesignKorvelReport *>(report))
            if (TKRDesignOwner *designOwner = design->DesignOwner())
                if (TDataSet *ds = amongDataSets(designOwner->KnownDataSets(), name, fieldName))
                    return ds;
    }
    const QList<TRuntimeDatamodule *> modules = TRuntimeDatamodule::DataModules();
    for (qsizetype i = modules.size() - 1; i >= 0; --i)
        if (TDataSet *ds = amongDataSets(modules[i]->DataSets(), name, fieldName))
            return ds;
    // Without a QApplication, only a QCoreApplication or none, there are no widgets to search.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        if (TDataSet *ds = inWindow(windows[i], name, fieldName))
            return ds;
    return nullptr;
}

std::optional<int> TKRDataReportHost::PageCount()
{
    return PageCountBeforehand(RunningReport());
}

std::optional<QString> TKRDataReportHost::QueryParam(const QString &dataSet, const QString &param)
{
    TDataSet *ds = FindDataSet(dataSet);
    if (!ds)
        return std::nullopt;
    // Any std::exception thrown by the kind or the parameter lookup ends in nullopt.
    try {
        // A dataset kind that handles parameters answers first; a plain SQL dataset only when no
        // such kind applies.
        if (auto *kind = qobject_cast<TTParamQueryInterface *>(TkrbaseDatasetInterface::KindOf(ds)))
            return kind->ParamValueText(ds, param);
        if (auto *query = qobject_cast<TCustomSQLDataSet *>(ds))
            return query->Params()->ParamByName(param)->Text();
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

void InstallDataReportHost()
{
    // typeid compares exact types, so only a missing host or the plain engine host is replaced; a
    // second call finds this host and leaves it.
    static TKRDataReportHost host;
    TKRReportHost *current = ReportHost();
    if (!current || typeid(*current) == typeid(TKREngineReportHost))
        SetReportHost(&host);
}

} // namespace korvel
