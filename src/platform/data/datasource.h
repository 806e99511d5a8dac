#pragma once

#include "platform/component.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace korvel {

class TDataSet;

// Links a dataset to its users: grids, data-aware elements and detail
// datasets that follow it (master-detail). A detail listens to DataChanged,
// emitted after the dataset opened, closed or moved to another record.
class TDataSource : public QObject, public Component
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/data/dataset.h")
    Q_PROPERTY(korvel::TDataSet *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool AutoEdit READ AutoEdit WRITE SetAutoEdit)
    Q_CLASSINFO("default:Enabled", "True")
    Q_CLASSINFO("default:AutoEdit", "True")

public:
    Q_INVOKABLE explicit TDataSource(QObject *owner = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool on) { m_autoEdit = on; }

signals:
    // The dataset opened, closed, was refreshed or moved to another record.
    void DataChanged();
    // Another dataset was attached (or none).
    void DataSetReplaced();

private:
    friend class TDataSet;
    friend class TDataSetPrivate;
    void notify();

    QPointer<TDataSet> m_dataSet;
    QList<QPointer<TDataSet>> m_details; // datasets whose master this is
    bool m_enabled = true;
    bool m_autoEdit = true;
};

} // namespace korvel
