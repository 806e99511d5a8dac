#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace korvel {

// The rows of an open dataset, kept column by column in compact form:
// integers and floats as plain numbers, texts as Latin-1 or UTF-16 runs in
// shared blocks, anything else as QVariant. Rows are grouped in segments of
// a fixed number of rows, so a long result read as it is walked can let go
// of the segments it has passed (releaseBefore) while row numbers stay those
// of the whole result.
class TRowStore
{
public:
    static constexpr int kDefaultSegmentRows = 8192;

    TRowStore();
    TRowStore(TRowStore &&) noexcept;
    TRowStore &operator=(TRowStore &&) noexcept;
    ~TRowStore();

    // Forgets columns and rows.
    void clear();
    void setColumnCount(int columns, int segmentRows = kDefaultSegmentRows);
    int columnCount() const { return int(m_kinds.size()); }
    int segmentRows() const { return m_segmentRows; }
    // Values arrive row by row, left to right.
    void append(const QVariant &value);
    // Rows appended since the start, including those let go of.
    int rowCount() const { return m_rows; }
    // The first row still held; rows before it were let go of.
    int firstRow() const { return m_firstRow; }
    bool holds(int row) const { return row >= m_firstRow && row < m_rows; }
    // Lets go of every segment that lies wholly before row.
    void releaseBefore(int row);
    // Lets go of every row but keeps what each column learnt about its
    // values, so rows read again from the start come back alike.
    void restart();
    // Null values come back as an invalid QVariant; integers as qint64.
    // The row must be held.
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    // Heap held by the stored values, for the benchmark's bytes-per-row.
    size_t bytesUsed() const;

    struct Segment;

private:
    enum class Kind { Empty, Integer, Float, Text, Variant };
    static Kind kindOf(const QVariant &v);
    void appendToColumn(int column, const QVariant &value);
    void convertColumn(int column, Kind to);
    const Segment &segmentOf(int row) const;

    std::vector<Kind> m_kinds;
    std::deque<std::unique_ptr<Segment>> m_segments;
    int m_segmentRows = kDefaultSegmentRows;
    int m_firstRow = 0;   // first row of the first held segment
    int m_rows = 0;       // complete rows appended
    int m_next = 0;       // column the next value goes to
};

} // namespace korvel
