/*
 * Shows the report's datasets and their fields as a tree in a floating tool window, and turns a
 * field dropped on a band of the report into a data text or data image element. FillDatafieldTree
 * stores the entries from OfferedDatasets in m_entries and builds one top-level node per entry in
 * the same order. A drag therefore carries only the node's position and the field name, and
 * FieldOfDrop resolves that position against m_entries. The form watches two objects through its
 * event filter: the designer window, which it follows on show, hide, resize and activation, and
 * the report set by AttachToReport, whose drag and drop events it takes over.
 */
#include "designer/window/fieldlist.h"

#include "designer/engine/insertkinds.h"
#include "designer/engine/reportdesigner.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "report/band.h"
#include "report/design/designreport.h"
#include "report/printable.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace korvel {

// Only this list writes this format; FieldOfDrop turns away any drop without it.
const QString TDatafieldListform::MimeType = QStringLiteral("application/x-korvel-datafield");

namespace {

constexpr int DataSetRole = Qt::UserRole + 1;
// The field's real name, kept apart from the item's text, which is the caption and may have been
// changed by OnShowDatafield.
constexpr int FieldNameRole = Qt::UserRole + 2;
// DropField passes one of these codes to InsertByCode, choosing by isPictureField.
constexpr int InsertDBText = 4;
constexpr int InsertDBImage = 9;

// "name=caption" lines; the caption of name or an empty string.
QString labelOf(const QStringList &lines, const QString &name)
{
    // Matching is case-insensitive, and a line with nothing after "=" is skipped so the caller
    // falls back to the name: with {"orders=Bestellingen"} the name "ORDERS" gives "Bestellingen".
    const QString prefix = name + QLatin1Char('=');
    for (const QString &line : lines)
        if (line.startsWith(prefix, Qt::CaseInsensitive) && line.size() > prefix.size())
            return line.mid(prefix.size());
    return QString();
}

// A dataset's fields as the list sees them: the fields it has, or for a
// closed dataset without persistent fields its column descriptions.
struct FieldView
{
    QString name;
    QString caption;
    bool visible = true;
    QObject *field = nullptr;
};

// Persistent fields win; only without them do the field definitions count, with the name as
// caption and no field object, so OnShowDatafield is never asked about them.
QList<FieldView> fieldsOf(TDataSet *dataSet)
{
    QList<FieldView> out;
    if (!dataSet->Fields().isEmpty()) {
        for (TField *f : dataSet->Fields())
            out.append({f->FieldName(), f->DisplayLabel(), f->Visible(), f});
        return out;
    }
    // Reading the definitions may throw, which leaves the list as far as it got.
    try {
        for (const TFieldDef &def : dataSet->FieldDefs())
            out.append({def.Name, def.Name, true, nullptr});
    } catch (...) {
        // A dataset that cannot reach its database offers nothing.
    }
    return out;
}

bool isPictureField(TDataSet *dataSet, const QString &fieldName)
{
    // A found field counts by its type or its class; otherwise the definition with that name (any
    // case) decides, and a failure gives a text element.
    if (const TField *field = dataSet->FindField(fieldName))
        return field->DataType() == ftGraphic || qobject_cast<const TGraphicField *>(field);
    try {
        for (const TFieldDef &def : dataSet->FieldDefs())
            if (def.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
                return def.DataType == ftGraphic;
    } catch (...) {
    }
    return false;
}

} // namespace

// --- the tree ---------------------------------------------------------------------------------------------

TDatafieldListbox::TDatafieldListbox(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("DatafieldListbox"));
    setHeaderHidden(true);
    // Drag-only single selection: mimeData below turns any other number of items into no drag.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QMimeData *TDatafieldListbox::FieldMimeData(const QTreeWidgetItem *item) const
{
    // Dataset nodes have no parent and cannot be dragged. The payload for field "Amount" under the
    // second node is "1\nAmount".
    if (!item || !item->parent())
        return nullptr;
    auto *data = new QMimeData;
    // The dataset by its place in the list: the list is rebuilt whenever
    // datasets come and go, and a drop reads it while the drag lasts.
    const QByteArray payload = QByteArray::number(indexOfTopLevelItem(item->parent())) + '\n' +
                               item->data(0, FieldNameRole).toString().toUtf8();
    data->setData(TDatafieldListform::MimeType, payload);
    data->setText(item->text(0));
    return data;
}

QMimeData *TDatafieldListbox::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    return items.size() == 1 ? FieldMimeData(items.first()) : nullptr;
}

// --- the list window --------------------------------------------------------------------------------------

TDatafieldListform::TDatafieldListform(TKRepDesigner *designer, QWidget *window)
    : QWidget(window, Qt::Tool), m_designer(designer), m_window(window)
{
    setObjectName(QStringLiteral("DatafieldListform"));
    setWindowTitle(designer ? designer->Message(QStringLiteral("Datafield")) : QString());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DatafieldListbox = new TDatafieldListbox(this);
    layout->addWidget(DatafieldListbox);
    resize(180, 300);
    // The filter lets the list follow the window's show, hide, resize and activation.
    if (window)
        window->installEventFilter(this);
}

QList<TDatafieldListEntry> TDatafieldListform::OfferedDatasets() const
{
    QList<TDatafieldListEntry> entries;
    if (!m_designer)
        return entries;
    // Datasets of the designer go in by their own name, then datasets owned by the dataset owner
    // as "Owner.Name", so one dataset can appear twice.
    QList<QPair<TDataSet *, QString>> candidates; // dataset, owner-qualified name
    for (TDataSet *ds : m_designer->DataSets())
        candidates.append({ds, ds->objectName()});
    if (const Component *owner = Component::from(m_designer->DatasetOwner()))
        for (QObject *o : owner->components())
            if (auto *ds = qobject_cast<TDataSet *>(o))
                candidates.append({ds, m_designer->DatasetOwner()->objectName() + QLatin1Char('.') + ds->objectName()});

    const QStringList available = m_designer->AvailableDatasetNames();
    for (const auto &[ds, qualified] : candidates) {
        // A non-empty list of available names keeps only the candidates it names, by either form:
        // " datamodule1.orders" keeps "Orders" of owner "DataModule1".
        if (!available.isEmpty()) {
            const auto named = [&](const QString &n) {
                return n.trimmed().compare(ds->objectName(), Qt::CaseInsensitive) == 0 ||
                       n.trimmed().compare(qualified, Qt::CaseInsensitive) == 0;
            };
            if (std::none_of(available.cbegin(), available.cend(), named))
                continue;
        }
        TDatafieldListEntry entry;
        entry.dataSet = ds;
        const QString caption = labelOf(m_designer->DatasetDisplayLabels(), ds->objectName());
        // A display label "Bestellingen" gives the node "BESTELLINGEN"; without one the dataset's
        // name is upper-cased.
        entry.caption = (caption.isEmpty() ? ds->objectName() : caption).toUpper();
        for (const FieldView &f : fieldsOf(ds)) {
            // Hidden fields and names starting with "__" are never offered.
            if (!f.visible || f.name.startsWith(QStringLiteral("__")))
                continue;
            QString shown = f.caption.isEmpty() ? f.name : f.caption;
            if (m_designer->OnShowDatafield && f.field) {
                m_designer->OnShowDatafield(f.field, shown);
                // The handler withholds a field by leaving it no caption.
                if (shown.isEmpty())
                    continue;
            }
            entry.fields.append({f.name, shown});
        }
        // A dataset with no field left gets no node.
        if (entry.fields.isEmpty())
            continue;
        if (m_designer->DatafieldsSorted())
            std::sort(entry.fields.begin(), entry.fields.end(), [](const auto &a, const auto &b) {
                return QString::compare(a.second, b.second, Qt::CaseInsensitive) < 0;
            });
        entries.append(entry);
    }
    return entries;
}

void TDatafieldListform::FillDatafieldTree()
{
    // Tree and entries are cleared together: the drag payload's index is only valid while both
    // match.
    DatafieldListbox->clear();
    m_entries.clear();
    if (!m_designer || !m_designer->ShowDatafieldListbox()) {
        hide();
        return;
    }
    m_entries = OfferedDatasets();
    for (const TDatafieldListEntry &entry : std::as_const(m_entries)) {
        // A dataset that goes (a new report, the data setup) takes its
        // nodes with it.
        connect(entry.dataSet.data(), &QObject::destroyed, this, &TDatafieldListform::FillDatafieldTree,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        auto *root = new QTreeWidgetItem(DatafieldListbox, QStringList{entry.caption});
        // Dataset nodes are enabled but neither selectable nor draggable.
        root->setFlags(Qt::ItemIsEnabled);
        for (const auto &[name, caption] : entry.fields) {
            auto *item = new QTreeWidgetItem(root, QStringList{caption});
            item->setData(0, FieldNameRole, name);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        root->setExpanded(true);
    }
    // It floats beside the designer window: never on its own.
    setVisible(DatafieldListbox->topLevelItemCount() > 0 && (!m_window || m_window->isVisible()));
    // A window manager may stack the maximised designer over its tool
    // window; the list must stay where the user can drag from it.
    if (isVisible())
        raise();
}

void TDatafieldListform::PlaceBesideWindow()
{
    if (!m_window)
        return;
    const bool maximised = m_window->isMaximized() && m_window->screen();
    const QRect frame = m_window->frameGeometry();
    const QRect outer = maximised ? m_window->screen()->geometry() : frame;
    // The list's right edge sits 20 pixels inside the right edge of the window, or of the screen
    // when maximised, 60 below the frame's top: frame x 100, width 800 and list width 180 give x
    // 700.
    move(outer.x() + outer.width() - 20 - width(), frame.top() + 60);
}

void TDatafieldListform::KeepInsideWindow()
{
    if (!m_window)
        return;
    // In the window's coordinates: the list floats, its place is global.
    QPoint at = m_window->mapFromGlobal(pos());
    const int clientWidth = m_window->width();
    const int clientHeight = m_window->height();
    // Only a list that came within 15 pixels of the right or bottom edge is pulled back: client
    // width 800, list width 180 and x 790 give x 605; y never goes above 60.
    if (at.x() > clientWidth - 15)
        at.setX(clientWidth - width() - 15);
    if (at.y() > clientHeight - 15)
        at.setY(std::max(60, clientHeight - height() - 15));
    move(m_window->mapToGlobal(at));
}

void TDatafieldListform::AttachToReport(TDesignKorvelReport *report)
{
    // The previous report loses the filter so its drags no longer reach this list; a null report
    // only detaches.
    if (m_report)
        m_report->removeEventFilter(this);
    m_report = report;
    if (!report)
        return;
    // Drags over bands and elements bubble up to the report.
    report->setAcceptDrops(true);
    report->installEventFilter(this);
}

bool TDatafieldListform::FieldOfDrop(const QMimeData *data, TDataSet *&dataSet, QString &fieldName) const
{
    // Both outputs are cleared first, so a failed decode leaves nothing usable behind.
    dataSet = nullptr;
    fieldName.clear();
    if (!data || !data->hasFormat(MimeType))
        return false;
    const QByteArray payload = data->data(MimeType);
    const qsizetype newline = payload.indexOf('\n');
    if (newline < 0)
        return false;
    bool ok = false;
    const int index = payload.left(newline).toInt(&ok);
    // The index must fall within m_entries and its dataset must still exist, as the pointer is
    // cleared when the dataset is destroyed.
    if (!ok || index < 0 || index >= m_entries.size() || !m_entries[index].dataSet)
        return false;
    dataSet = m_entries[index].dataSet;
    fieldName = QString::fromUtf8(payload.mid(newline + 1));
    // A payload with an empty field name is refused.
    return !fieldName.isEmpty();
}

TDesignKorvelReport *TDatafieldListform::Report() const
{
    return qobject_cast<TDesignKorvelReport *>(m_report.data());
}

TKRCustomBand *TDatafieldListform::BandAt(const QPoint &reportPoint, QPoint &bandPoint) const
{
    if (!m_report)
        return nullptr;
    // By the bands' places, not by the widget under the point: the
    // selection frame of a selected band lies over it as a child of the
    // report.
    for (TKRCustomBand *band : m_report->findChildren<TKRCustomBand *>(Qt::FindDirectChildrenOnly))
        if (!band->isHidden() && band->geometry().contains(reportPoint)) {
            bandPoint = reportPoint - band->pos();
            return band;
        }
    return nullptr;
}

QWidget *TDatafieldListform::DropField(const QPoint &reportPoint, TDataSet *dataSet, const QString &fieldName)
{
    TDesignKorvelReport *report = Report();
    // No drop while editing is off or the report runs.
    if (!m_designer || !report || !dataSet || !m_designer->EditingEnabled() || report->InRun())
        return nullptr;
    QPoint at;
    TKRCustomBand *band = BandAt(reportPoint, at);
    Component *window = Component::from(m_designer->ReportWindow());
    if (!band || !window)
        return nullptr;

    const bool picture = isPictureField(dataSet, fieldName);
    // The step to undo to is the report before the drop.
    m_designer->MarkModified(true);
    m_designer->ClearSelection();
    TKRInsertRequest request;
    request.window = window;
    request.report = report;
    request.target = band;
    request.point = at;
    request.dataSet = dataSet;
    request.reserved = NamesWithScripts(report->Script());
    // The new element comes from the designer's factory at the point within the band, as a data
    // image for picture fields and a data text otherwise.
    QWidget *created = InsertByCode(*m_designer->Factory(), picture ? InsertDBImage : InsertDBText, request);
    if (!created)
        return nullptr;
    try {
        // The caption is a found field's display label, else the field name; image elements get no
        // caption.
        QString caption = fieldName;
        if (const TField *field = dataSet->FindField(fieldName))
            caption = field->DisplayLabel();
        created->setProperty("DataField", fieldName);
        if (!picture)
            created->setProperty("Caption", caption);
        created->setProperty("AutoSize", true);
        if (auto *printable = qobject_cast<TKRPrintable *>(created))
            printable->SetBounds(at.x(), at.y(), 60, 20);
        else
            created->setGeometry(at.x(), at.y(), 60, 20);
    } catch (...) {
        delete created;
        return nullptr;
    }
    created->setCursor(Qt::ArrowCursor);
    // The hook and the selection come only after the element has its properties and place.
    if (m_designer->AfterReportComponentCreated)
        m_designer->AfterReportComponentCreated(created);
    m_designer->SetSelection(true, created);
    m_designer->UpdateSelectionState();
    return created;
}

bool TDatafieldListform::eventFilter(QObject *watched, QEvent *event)
{
    // Window events are handled and then fall through, so the window still receives them.
    if (watched == m_window && event->type() == QEvent::Resize && isVisible())
        KeepInsideWindow();
    if (watched == m_window && event->type() == QEvent::Show) {
        // The settings of the report dialog (the dataset owner) arrive
        // after the window was made: the list is filled when it shows.
        FillDatafieldTree();
        // The tree is refilled on each show, but the list is placed beside the window only on the
        // first, keeping where the user moved it afterwards.
        if (!m_placed)
            PlaceBesideWindow();
        m_placed = true;
    }
    if (watched == m_window && event->type() == QEvent::Hide)
        hide();
    if (watched == m_window && event->type() == QEvent::WindowActivate && isVisible())
        raise();
    if (watched != m_report.data())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        TDataSet *ds = nullptr;
        QString field;
        QPoint at;
        // Taken only with editing on, this list's payload, and a band under the point.
        const bool takes = m_designer && m_designer->EditingEnabled() && FieldOfDrop(drag->mimeData(), ds, field) &&
                           BandAt(drag->position().toPoint(), at);
        if (takes)
            drag->acceptProposedAction();
        else
            drag->ignore();
        // A drag enter that is ignored ends the drag over the report; keep
        // it going so that a band further on can still take it.
        if (event->type() == QEvent::DragEnter && m_designer && FieldOfDrop(drag->mimeData(), ds, field))
            drag->accept();
        // The report itself never sees these events.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        TDataSet *ds = nullptr;
        QString field;
        // The drop is accepted only when an element was created.
        if (FieldOfDrop(drop->mimeData(), ds, field) && DropField(drop->position().toPoint(), ds, field))
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace korvel
