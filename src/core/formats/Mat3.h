#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "formats/Vec3.h"

namespace quarvane {

// A frame: its three axes (rows) expressed in the outer frame. Joint angles are in 1/256 of a turn.
struct Mat3 {
    std::array<Vec3d, 3> r;

    static const Mat3 identity;

    // Local to outer: x * r0 + y * r1 + z * r2.
    Vec3d apply(const Vec3d& v) const;
    // Outer to local: the dot product with each row (the inverse of apply for orthonormal rows).
    Vec3d inverseApply(const Vec3d& v) const;
    // The frame turned by `angle` about its own axis 0, 1 or 2 (any other axis leaves it unchanged).
    Mat3 rotated(std::int64_t angle, int axis) const;

    // (cosine, sine) of an angle in 1/256 of a turn: from the stored table for -256..511, else
    // computed from the same double expression the table was made from.
    static std::pair<double, double> cosSin(std::int64_t angle);

    friend bool operator==(const Mat3&, const Mat3&) = default;
};

}  // namespace quarvane
