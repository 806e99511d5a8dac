/*
 * Lets the user pick one dataset out of several for a new data-field element. SetDataSets fills a
 * list dialog and keeps the datasets in a member list whose indices match the list rows, and
 * SelectedDataSet maps the current row back to a dataset. ChooseDatasetWithDialog runs that dialog
 * modally. DatasetForInsert skips the dialog when there are zero or one datasets, and it accepts a
 * chooser's answer only if that answer is among the datasets offered.
 */
#include "designer/engine/datasetselect.h"

#include "platform/data/dataset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Scans the name=caption lines for one whose name matches the dataset's object name, ignoring
// case. For example, dataset "Orders" with the line "orders=Bestellingen" shows "Bestellingen". A
// line with nothing after '=' is skipped, and the first matching line wins.
QString captionOf(const TDataSet *dataSet, const QStringList &displayLabels)
{
    const QString prefix = dataSet->objectName() + QLatin1Char('=');
    for (const QString &line : displayLabels)
        if (line.startsWith(prefix, Qt::CaseInsensitive) && line.size() > prefix.size())
            return line.mid(prefix.size());
    return dataSet->objectName();
}

} // namespace

TDatasourceSelectForm::TDatasourceSelectForm(QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this)), m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Afbreken"), this))
{
    setObjectName(QStringLiteral("DatasourceSelectForm"));
    setWindowTitle(QStringLiteral("Selectie"));
    auto *label = new QLabel(QStringLiteral("Selecteer een tabel:"), this);
    label->setBuddy(m_list);
    m_list->setObjectName(QStringLiteral("DatasetList"));
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // OK only with a choice: an accepted dialog always names a dataset.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_ok->setEnabled(row >= 0); });
    // Starts disabled because no row is current until SetDataSets selects one; from then on the
    // currentRowChanged connection keeps it in step.
    m_ok->setEnabled(false);
    resize(260, 240);
}

void TDatasourceSelectForm::SetDataSets(const QList<TDataSet *> &dataSets, const QStringList &displayLabels)
{
    m_dataSets = dataSets;
    m_list->clear();
    for (const TDataSet *dataSet : dataSets)
        m_list->addItem(captionOf(dataSet, displayLabels));
    // Selecting row 0 fires currentRowChanged, which enables OK. An empty list stays at row -1, so
    // OK stays disabled.
    m_list->setCurrentRow(dataSets.isEmpty() ? -1 : 0);
}

TDataSet *TDatasourceSelectForm::SelectedDataSet() const
{
    const int row = m_list->currentRow();
    // The rows and m_dataSets share indices because both are filled in the same loop; the range
    // check covers row -1 and an empty list.
    return row >= 0 && row < m_dataSets.size() ? m_dataSets.at(row) : nullptr;
}

TDataSet *ChooseDatasetWithDialog(const QList<TDataSet *> &dataSets, QWidget *parent)
{
    TDatasourceSelectForm form(parent);
    form.SetDataSets(dataSets);
    if (form.exec() != QDialog::Accepted)
        return nullptr;
    return form.SelectedDataSet();
}

TDataSet *DatasetForInsert(const QList<TDataSet *> &dataSets, QWidget *parent, const TDatasetChooser &chooser)
{
    if (dataSets.isEmpty())
        return nullptr;
    if (dataSets.size() == 1)
        return dataSets.first();
    TDataSet *chosen = chooser ? chooser(dataSets, parent) : ChooseDatasetWithDialog(dataSets, parent);
    // Only one of those offered: a chooser cannot bind to anything else.
    return dataSets.contains(chosen) ? chosen : nullptr;
}

} // namespace korvel
