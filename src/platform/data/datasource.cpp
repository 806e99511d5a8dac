/*
 * Ties a data source to at most one dataset and passes that dataset's changes on. notify first
 * runs masterNotify on each detail dataset, then emits DataChanged. While the source is disabled,
 * notify does nothing.
 */
#include "platform/data/datasource.h"

#include "platform/data/dataset.h"

namespace korvel {

TDataSource::TDataSource(QObject *owner) : QObject(owner), Component(this, Component::from(owner)) {}

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->detachDataSource(this);
}

TDataSet *TDataSource::DataSet() const { return m_dataSet.data(); }

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->detachDataSource(this);
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->attachDataSource(this);
    emit DataSetReplaced();
    notify();
}

void TDataSource::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    notify();
    if (!on)
        emit DataChanged();
}

void TDataSource::notify()
{
    if (!m_enabled)
        return;
    // Details first and directly, so errors of a detail reach the caller
    // that moved the master.
    const auto details = m_details;
    for (const QPointer<TDataSet> &detail : details)
        if (detail)
            detail->masterNotify();
    emit DataChanged();
}

} // namespace korvel
