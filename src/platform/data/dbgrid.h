#pragma once

#include "platform/component.h"
#include "platform/data/datatypes.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QTableView>

namespace korvel {

class TDataSet;
class TDataSource;
class TDBGridModel;

// The title cell of a grid column.
struct TColumnTitle
{
    QString Caption;
    QFont Font;
    QColor FontColor = Qt::black;
    QColor Color = QColor(240, 240, 240);
    TDataEnums::TAlignment Alignment = TDataEnums::taLeftJustify;
};

// One column of a data grid: which field it shows and how.
struct TColumn
{
    QString FieldName;
    int Width = 64; // screen pixels
    QFont Font;
    QColor FontColor = Qt::black;
    QColor Color = Qt::white;
    TDataEnums::TAlignment Alignment = TDataEnums::taLeftJustify;
    TColumnTitle Title;
};

// A small read-only grid over a data source's dataset: a title row, one row
// per record, chosen columns, and a set of selected records (bookmarks).
// The grid report builder copies its layout into a report.
class TDBGrid : public QTableView, public Component
{
    Q_OBJECT

public:
    enum TDBGridOption {
        dgEditing = 0x1,
        dgTitles = 0x2,
        dgIndicator = 0x4,
        dgColumnResize = 0x8,
        dgColLines = 0x10,
        dgRowLines = 0x20,
        dgRowSelect = 0x40,
        dgMultiSelect = 0x80,
    };
    Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
    Q_FLAG(TDBGridOptions)

    explicit TDBGrid(Component *owner = nullptr, QWidget *parent = nullptr);
    ~TDBGrid() override;

    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *source);
    // The data source's dataset, or nullptr.
    TDataSet *DataSet() const;

    // The columns as set; without any, one per visible field of the open
    // dataset (its display label as title, a width from its display width).
    QList<TColumn> Columns() const;
    void SetColumns(const QList<TColumn> &columns);
    // Appends a column for fieldName with the grid's fonts and returns its index.
    int AddColumn(const QString &fieldName, int width = 64, const QString &title = QString());
    int ColumnCount() const { return int(Columns().size()); }

    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int height);
    // Height of row 0, the title row.
    int TitleRowHeight() const { return m_titleRowHeight; }
    void SetTitleRowHeight(int height);
    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor &colour);
    QFont TitleFont() const { return m_titleFont; }
    void SetTitleFont(const QFont &font) { m_titleFont = font; }

    // --- selected records ---
    QList<int> SelectedRows() const { return m_selected; }
    void SetRowSelected(int bookmark, bool selected);
    bool IsRowSelected(int bookmark) const { return m_selected.contains(bookmark); }
    // Whether the dataset's current record is selected.
    bool CurrentRowSelected() const;
    // Drops the bookmarks the dataset no longer knows.
    void RefreshSelectedRows();

    // Re-reads the dataset into the view.
    void DataChanged();

private:
    void ApplyLayout();
    void ViewSelectionChanged();

    QPointer<TDataSource> m_dataSource;
    QList<TColumn> m_columns;
    int m_defaultRowHeight = 18;
    int m_titleRowHeight = 18;
    TDBGridOptions m_options = TDBGridOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines);
    QColor m_fixedColor = QColor(240, 240, 240);
    QFont m_titleFont;
    QList<int> m_selected;
    TDBGridModel *m_model;
    bool m_syncingSelection = false;
    bool m_reading = false;
    bool m_loadedActive = false;
    int m_loadedCount = -1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGrid::TDBGridOptions)

} // namespace korvel
