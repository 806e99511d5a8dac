#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QListWidget;
class QPushButton;

namespace korvel {

class TDataSet;

// "Selectie": the dataset a new data-field element is bound to, when the
// report has several.
class TDatasourceSelectForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDatasourceSelectForm(QWidget *parent = nullptr);

    // displayLabels: name=caption lines; a dataset without one shows its name.
    void SetDataSets(const QList<TDataSet *> &dataSets, const QStringList &displayLabels = {});
    // The chosen dataset, or nullptr.
    TDataSet *SelectedDataSet() const;

    QListWidget *List() const { return m_list; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    QListWidget *m_list;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QList<TDataSet *> m_dataSets;
};

// Asks the user for one of several datasets; nullptr when cancelled.
using TDatasetChooser = std::function<TDataSet *(const QList<TDataSet *> &dataSets, QWidget *parent)>;

// The "Selectie" dialog, modal.
TDataSet *ChooseDatasetWithDialog(const QList<TDataSet *> &dataSets, QWidget *parent);

// The dataset to bind a new data-field element to: the only one the report
// has; with several, the one chosen (by the dialog unless chooser is given);
// none (nothing is inserted) when there are none or the choice is cancelled.
TDataSet *DatasetForInsert(const QList<TDataSet *> &dataSets, QWidget *parent,
                           const TDatasetChooser &chooser = {});

} // namespace korvel
