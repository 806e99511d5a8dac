#pragma once

#include <algorithm>
#include <optional>

namespace korvel {

// The designer's zoom limits: requests of 10 % or less are ignored (the
// report would shrink to nothing), larger than 300 % are held at 300 %.
constexpr int MinimumZoomExclusive = 10;
constexpr int MaximumZoom = 300;

// The zoom a request becomes, or nothing when it is ignored.
constexpr std::optional<int> AcceptedZoom(int requested)
{
    if (requested <= MinimumZoomExclusive)
        return std::nullopt;
    return std::min(requested, MaximumZoom);
}

// Zoom in doubles (held at the limit before doubling, so no overflow).
constexpr int ZoomedIn(int current)
{
    return std::min(current, MaximumZoom) * 2;
}

// Zoom out halves, a half going to the even neighbour: 25 gives 12, 27 gives 14.
constexpr int ZoomedOut(int current)
{
    int half = current / 2;
    if (current % 2 != 0 && half % 2 != 0)
        half += current > 0 ? 1 : -1;
    return half;
}

} // namespace korvel
