#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvel {

// The rows of an open dataset, kept column by column in compact form:
// integers and floats as plain numbers, texts as UTF-16 runs in large shared
// blocks, anything else as QVariant. Appending never moves what is stored,
// so a million rows cost a few large allocations instead of millions of
// small ones.
class TRowStore
{
public:
    TRowStore();
    TRowStore(TRowStore &&) noexcept;
    TRowStore &operator=(TRowStore &&) noexcept;
    ~TRowStore();

    void clear();
    void setColumnCount(int columns);
    int columnCount() const { return int(m_columns.size()); }
    // Values arrive row by row, left to right.
    void append(const QVariant &value);
    int rowCount() const;
    // Null values come back as an invalid QVariant; integers as qint64.
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    // Heap held by the stored values, for the benchmark's bytes-per-row.
    size_t bytesUsed() const;

    struct Column;

private:
    std::vector<std::unique_ptr<Column>> m_columns;
    int m_next = 0;       // column the next value goes to
    qint64 m_cells = 0;
};

} // namespace korvel
