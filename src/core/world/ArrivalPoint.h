#pragma once

#include <array>

#include "formats/Vec3.h"

namespace quarvane {

// The arrival point of a level object: its plan position and its height.
struct ArrivalPoint {
    std::array<double, 2> xy{};
    double z = 0;
    Vec3d point() const { return {xy[0], xy[1], z}; }
    bool operator==(const ArrivalPoint&) const = default;
};

}  // namespace quarvane
