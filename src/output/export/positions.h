#pragma once

#include <QList>

namespace korvel {

struct TKRPositionEntry
{
    double Position = 0;
    int ClientCount = 0;
    int Number = 0; // 0 until numbered
};

// The distinct x (or y) positions of the texts on a page, numbered from left
// to right (top to bottom) so that free-positioned texts fall into columns
// (lines).
class TKRPositions
{
public:
    // Counts a position: one that rounds to the same whole number as a known
    // entry adds a client to it, any other becomes a new entry.
    void Add(double position);
    // Numbers the entries from 1 by increasing position; positions of 0 or
    // less are left unnumbered.
    void Renumber();
    // The number of the first entry (in the order added) lying closer than
    // tolerance to position; 0 when there is none.
    int NumberOf(double position, double tolerance) const;
    void Clear() { m_entries.clear(); }

    const QList<TKRPositionEntry> &entries() const { return m_entries; }
    bool Updating = false;

private:
    QList<TKRPositionEntry> m_entries;
};

} // namespace korvel
