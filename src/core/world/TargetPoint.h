#pragma once

#include <array>

namespace quarvane {

// Where a named thing is: the answer of World::target and World::goTarget.
struct TargetPoint {
    std::array<double, 2> xy{};
    double z = 0;
    bool isFigure = false;
    bool operator==(const TargetPoint&) const = default;
};

}  // namespace quarvane
