#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

class QMimeData;

namespace korvel {

class TDataSet;
class TDesignKorvelReport;
class TKRCustomBand;
class TKRepDesigner;

// The tree of the data-field list: dataset nodes with their field nodes.
// Only field nodes can be dragged; what they carry is read back by
// TDatafieldListform::FieldOfDrop.
class TDatafieldListbox : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TDatafieldListbox(QWidget *parent = nullptr);
    // The drag's data for a field node; nullptr for anything else.
    QMimeData *FieldMimeData(const QTreeWidgetItem *item) const;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};

// One dataset as the list offers it: its caption and its fields as
// (field name, caption), already filtered and in the order shown.
struct TDatafieldListEntry
{
    QPointer<TDataSet> dataSet;
    QString caption;
    QList<QPair<QString, QString>> fields;
};

// The floating list of the report's data fields ("DatafieldListform") from
// which fields are dragged onto bands. A dropped field becomes a data field
// element bound to its dataset: a picture field a data image, any other a
// data text, both 60 x 20 with AutoSize on, at the drop point.
//
// The list offers the datasets of the report's data module and, after
// them, those of the window that owns the report dialog (the program's
// main window), since reports may refer to those too.
class TDatafieldListform : public QWidget
{
    Q_OBJECT

public:
    static const QString MimeType;

    // window: the designer window the list floats over.
    TDatafieldListform(TKRepDesigner *designer, QWidget *window);

    TDatafieldListbox *DatafieldListbox = nullptr;

    // What the list would offer now, honouring AvailableDatasetNames,
    // DatasetDisplayLabels, DatafieldsSorted and OnShowDatafield.
    QList<TDatafieldListEntry> OfferedDatasets() const;
    // Rebuilds the tree; hides the list when ShowDatafieldListbox is off or
    // nothing is offered, shows it otherwise.
    void FillDatafieldTree();
    // 20 pixels left of the window's (or, maximised, the screen's) right
    // edge and 60 below its top.
    void PlaceBesideWindow();
    // Back inside the window after it was resized.
    void KeepInsideWindow();

    // Drops from the list onto the report's bands are taken from now on.
    void AttachToReport(TDesignKorvelReport *report);
    // The dataset and field name a drag from the list carries.
    bool FieldOfDrop(const QMimeData *data, TDataSet *&dataSet, QString &fieldName) const;
    // The insertion a drop makes: the band under point (report
    // coordinates), the element made there, selected alone. Nullptr when
    // nothing was inserted (no band there, editing off, a run going on).
    QWidget *DropField(const QPoint &reportPoint, TDataSet *dataSet, const QString &fieldName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TKRCustomBand *BandAt(const QPoint &reportPoint, QPoint &bandPoint) const;

    QPointer<TKRepDesigner> m_designer;
    QPointer<QWidget> m_window;
    TDesignKorvelReport *Report() const;

    // As a widget: events reach the filter while the report is being
    // destroyed, when it is no report any more.
    QPointer<QWidget> m_report;
    QList<TDatafieldListEntry> m_entries;
    bool m_placed = false;
};

} // namespace korvel
