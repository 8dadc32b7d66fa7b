#pragma once

#include <array>
#include <cstdint>

#include "world/EntityRecords.h"

namespace quarvane {

// How TELEPORTALLONPHYS carries a plan position from one physics box to another: its offset from
// the source's low corner, scaled on each axis by the ratio of the boxes' widths in 1/256 (the
// game's 32-bit integer steps), added to the destination's low corner. A source of no width on an
// axis keeps the offset (scale 256).
struct PhysTeleport {
    std::array<std::int64_t, 2> sourceLo{};
    std::array<std::int64_t, 2> destinationLo{};
    std::array<std::int64_t, 2> scale{256, 256};  // x and y, 256 = 1.0

    // From the boxes' corners (truncated to integers).
    static PhysTeleport between(const IntVec3& sourceLo, const IntVec3& sourceHi, const IntVec3& destinationLo,
                                const IntVec3& destinationHi);
    // Where the plan point (px, py) goes.
    std::array<std::int64_t, 2> map(std::int64_t px, std::int64_t py) const;
};

}  // namespace quarvane
