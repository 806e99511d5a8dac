#include "output/export/positions.h"

#include <cmath>

namespace korvel {

void TKRPositions::Add(double position)
{
    const double rounded = std::nearbyint(position);
    for (TKRPositionEntry &e : m_entries) {
        if (std::nearbyint(e.Position) == rounded) {
            ++e.ClientCount;
            return;
        }
    }
    m_entries.append({position, 1, 0});
}

void TKRPositions::Renumber()
{
    for (TKRPositionEntry &e : m_entries)
        e.Number = 0;
    int next = 1;
    qsizetype lastChosen = -1;
    // One round per entry. Once the positive positions are used up the last
    // one chosen takes the remaining numbers, so a page with texts at 0
    // numbers its right-most column higher than its column count suggests.
    for (qsizetype round = 0; round < m_entries.size(); ++round) {
        qsizetype best = -1;
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            const TKRPositionEntry &e = m_entries.at(i);
            if (e.Number != 0 || !(e.Position > 0))
                continue;
            if (best < 0 || e.Position < m_entries.at(best).Position)
                best = i;
        }
        if (best >= 0)
            lastChosen = best;
        if (lastChosen >= 0)
            m_entries[lastChosen].Number = next++;
    }
}

int TKRPositions::NumberOf(double position, double tolerance) const
{
    for (const TKRPositionEntry &e : m_entries)
        if (std::abs(e.Position - position) < tolerance)
            return e.Number;
    return 0;
}

} // namespace korvel
