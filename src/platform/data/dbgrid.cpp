/*
 * Shows a data source's dataset in a read-only table view. TDBGridModel caches every row's display
 * texts and bookmark in one pass over the dataset, so painting never moves the cursor. The grid
 * keeps its selection as bookmarks in m_selected and maps them onto model rows after each reload.
 * A signal from the data source reloads the grid only when the dataset's open state or record
 * count differs from the last load, and m_reading blocks a reload started while another runs.
 * ApplyLayout pushes heights, options, column widths and header colour onto the view after each
 * setting change and each reload.
 */
#include "platform/data/dbgrid.h"
#include "platform/logging.h"

#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace korvel {

// The dataset's display texts, read once per change: the view never moves
// the dataset's cursor while it paints.
class TDBGridModel : public QAbstractTableModel
{
public:
    explicit TDBGridModel(TDBGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Indexes beyond the cached rows or columns give an empty value instead of reading past
        // the lists.
        if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
            return {};
        const TColumn &column = m_columns.at(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return m_rows.at(index.row()).value(index.column());
        case Qt::FontRole:
            return column.Font;
        case Qt::ForegroundRole:
            return column.FontColor;
        case Qt::BackgroundRole:
            return column.Color;
        case Qt::TextAlignmentRole:
            return int(alignmentOf(column.Alignment) | Qt::AlignVCenter);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
            return QAbstractTableModel::headerData(section, orientation, role);
        const TColumnTitle &title = m_columns.at(section).Title;
        switch (role) {
        case Qt::DisplayRole:
            return title.Caption;
        case Qt::FontRole:
            return title.Font;
        case Qt::ForegroundRole:
            return title.FontColor;
        case Qt::BackgroundRole:
            return title.Color;
        case Qt::TextAlignmentRole:
            return int(alignmentOf(title.Alignment) | Qt::AlignVCenter);
        default:
            return {};
        }
    }

    // Walks the dataset from First to Eof inside one model reset, storing each column's
    // DisplayText and each row's bookmark. DisableControls keeps the walk from sending a
    // DataChanged per move. The single notice that EnableControls sends reaches the grid while
    // m_reading is still set, so it starts no new reload.
    void reload(const QList<TColumn> &columns, TDataSet *dataSet)
    {
        beginResetModel();
        m_columns = columns;
        m_rows.clear();
        m_bookmarks.clear();
        if (dataSet && dataSet->Active()) {
            const int saved = dataSet->GetBookmark();
            dataSet->DisableControls();
            try {
                QList<TField *> fields;
                for (const TColumn &c : m_columns)
                    fields.append(dataSet->FindField(c.FieldName));
                for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                    QStringList row;
                    for (TField *f : fields)
                        row.append(f ? f->DisplayText() : QString());
                    m_rows.append(row);
                    m_bookmarks.append(dataSet->GetBookmark());
                }
                // The cursor goes back only if the old bookmark still names a row; otherwise it
                // stays on the last record read.
                if (dataSet->BookmarkValid(saved))
                    dataSet->GotoBookmark(saved);
            } catch (const std::exception &e) {
                // A dataset that cannot be read shows what was read so far.
                qCInfo(lcKorvelData) << "grid shows the rows read before:" << e.what();
            }
            // This runs after both a full walk and a caught std::exception, so a failed read still
            // re-enables the dataset's controls.
            dataSet->EnableControls();
        }
        endResetModel();
    }

    // Both lookups return -1 for rows or bookmarks that are not in the last load.
    int bookmarkOfRow(int row) const { return m_bookmarks.value(row, -1); }
    int rowOfBookmark(int bookmark) const { return int(m_bookmarks.indexOf(bookmark)); }

private:
    static Qt::Alignment alignmentOf(TDataEnums::TAlignment a)
    {
        switch (a) {
        case TDataEnums::taRightJustify: return Qt::AlignRight;
        case TDataEnums::taCenter: return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
        }
    }

    TDBGrid *m_grid;
    QList<TColumn> m_columns;
    QList<QStringList> m_rows;
    QList<int> m_bookmarks;
};

TDBGrid::TDBGrid(Component *owner, QWidget *parent)
    : QTableView(parent), Component(this, owner), m_model(new TDBGridModel(this))
{
    m_titleFont = font();
    // Rows and title share one height of font height plus 4, for example 16 + 4 = 20 pixels.
    const int rowHeight = QFontMetrics(font()).height() + 4;
    m_defaultRowHeight = rowHeight;
    m_titleRowHeight = rowHeight;
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ViewSelectionChanged(); });
    ApplyLayout();
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSource(TDataSource *source)
{
    if (m_dataSource == source)
        return;
    // Drops every connection from the old source. The selection is cleared because its bookmarks
    // belonged to the old dataset.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = source;
    m_selected.clear();
    if (source) {
        connect(source, &TDataSource::DataSetReplaced, this, [this] {
            m_selected.clear();
            DataChanged();
        });
        connect(source, &TDataSource::destroyed, this, [this] { DataChanged(); });
        // Moving the cursor also signals; only opening, closing and a new
        // row count change what the grid shows.
        connect(source, &TDataSource::DataChanged, this, [this] {
            TDataSet *dataSet = DataSet();
            const bool active = dataSet && dataSet->Active();
            // For example, a cursor move with 120 rows loaded keeps the state at (true, 120) and
            // skips the reload. A filter leaving 80 rows, or a Close giving (false, -1), triggers
            // a reload.
            const int count = active ? dataSet->RecordCount() : -1;
            if (!m_reading && (active != m_loadedActive || count != m_loadedCount))
                DataChanged();
        });
    }
    DataChanged();
}

TDataSet *TDBGrid::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

QList<TColumn> TDBGrid::Columns() const
{
    // Set columns take precedence. Otherwise columns are rebuilt on each call from the visible
    // fields, so the list is empty while the dataset is closed.
    if (!m_columns.isEmpty())
        return m_columns;
    QList<TColumn> columns;
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active())
        return columns;
    const QFontMetrics metrics(font());
    for (TField *field : dataSet->Fields()) {
        if (!field->Visible())
            continue;
        TColumn c;
        c.FieldName = field->FieldName();
        c.Font = font();
        c.Alignment = field->Alignment();
        // For example, an average char width of 7 × a display width of 10 = 70 beats a label of 50
        // pixels, so the width is 70 + 4 = 74.
        c.Width = std::max(metrics.averageCharWidth() * field->DisplayWidth(),
                           metrics.horizontalAdvance(field->DisplayLabel())) + 4;
        c.Title.Caption = field->DisplayLabel();
        c.Title.Font = m_titleFont;
        c.Title.Color = m_fixedColor;
        columns.append(c);
    }
    return columns;
}

void TDBGrid::SetColumns(const QList<TColumn> &columns)
{
    m_columns = columns;
    DataChanged();
}

int TDBGrid::AddColumn(const QString &fieldName, int width, const QString &title)
{
    TColumn c;
    c.FieldName = fieldName;
    c.Width = width;
    c.Font = font();
    c.Title.Caption = title.isEmpty() ? fieldName : title;
    c.Title.Font = m_titleFont;
    c.Title.Color = m_fixedColor;
    m_columns.append(c);
    DataChanged();
    return int(m_columns.size()) - 1;
}

void TDBGrid::SetDefaultRowHeight(int height)
{
    // Negative heights become 0. ApplyLayout still gives rows at least 1 pixel.
    m_defaultRowHeight = std::max(0, height);
    ApplyLayout();
}

void TDBGrid::SetTitleRowHeight(int height)
{
    m_titleRowHeight = std::max(0, height);
    ApplyLayout();
}

void TDBGrid::SetOptions(TDBGridOptions options)
{
    m_options = options;
    ApplyLayout();
}

void TDBGrid::SetFixedColor(const QColor &colour)
{
    m_fixedColor = colour;
    ApplyLayout();
}

void TDBGrid::SetRowSelected(int bookmark, bool selected)
{
    if (selected && !m_selected.contains(bookmark))
        m_selected.append(bookmark);
    else if (!selected)
        m_selected.removeAll(bookmark);
    // The flag stops ViewSelectionChanged from rebuilding m_selected out of the view during this
    // programmatic select. A bookmark that is not loaded stays recorded and is selected at the
    // next reload.
    m_syncingSelection = true;
    const int row = m_model->rowOfBookmark(bookmark);
    if (row >= 0 && selectionModel())
        selectionModel()->select(m_model->index(row, 0), (selected ? QItemSelectionModel::Select
                                                                   : QItemSelectionModel::Deselect) |
                                                             QItemSelectionModel::Rows);
    m_syncingSelection = false;
}

bool TDBGrid::CurrentRowSelected() const
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return false;
    return m_selected.contains(dataSet->GetBookmark());
}

void TDBGrid::RefreshSelectedRows()
{
    TDataSet *dataSet = DataSet();
    QList<int> valid;
    // With no open dataset, every bookmark is dropped.
    for (int bookmark : std::as_const(m_selected))
        if (dataSet && dataSet->Active() && dataSet->BookmarkValid(bookmark))
            valid.append(bookmark);
    m_selected = valid;
}

void TDBGrid::DataChanged()
{
    // Guards against reentry from signals raised while the dataset is walked.
    if (m_reading)
        return;
    m_reading = true;
    TDataSet *dataSet = DataSet();
    m_model->reload(Columns(), dataSet);
    m_loadedActive = dataSet && dataSet->Active();
    m_loadedCount = m_loadedActive ? dataSet->RecordCount() : -1;
    m_reading = false;
    // Widths are applied after the reload because ApplyLayout sets them only for columns the model
    // now has.
    ApplyLayout();
    m_syncingSelection = true;
    // Restores the stored selection in the view. Bookmarks with no loaded row are skipped but kept
    // in m_selected.
    for (int bookmark : std::as_const(m_selected)) {
        const int row = m_model->rowOfBookmark(bookmark);
        if (row >= 0)
            selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    m_syncingSelection = false;
}

void TDBGrid::ApplyLayout()
{
    horizontalHeader()->setVisible(m_options.testFlag(dgTitles));
    horizontalHeader()->setFixedHeight(m_titleRowHeight);
    verticalHeader()->setVisible(m_options.testFlag(dgIndicator));
    verticalHeader()->setDefaultSectionSize(std::max(1, m_defaultRowHeight));
    verticalHeader()->setMinimumSectionSize(1);
    setShowGrid(m_options.testFlag(dgColLines) || m_options.testFlag(dgRowLines));
    setSelectionMode(m_options.testFlag(dgMultiSelect) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::SingleSelection);
    const QList<TColumn> columns = Columns();
    for (int i = 0; i < columns.size() && i < m_model->columnCount(); ++i)
        setColumnWidth(i, columns.at(i).Width);
    QPalette p = horizontalHeader()->palette();
    p.setColor(QPalette::Button, m_fixedColor);
    horizontalHeader()->setPalette(p);
}

void TDBGrid::ViewSelectionChanged()
{
    // In single-select mode, the view's selection does not drive m_selected, and changes made
    // during a sync are ignored.
    if (m_syncingSelection || !m_options.testFlag(dgMultiSelect))
        return;
    QList<int> selected;
    for (const QModelIndex &index : selectionModel()->selectedRows()) {
        const int bookmark = m_model->bookmarkOfRow(index.row());
        if (bookmark >= 0)
            selected.append(bookmark);
    }
    m_selected = selected;
}

} // namespace korvel
