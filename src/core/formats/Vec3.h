#pragma once

#include <array>
#include <cstdint>

#include "formats/IntMath.h"

namespace quarvane {

// Plain 3-vectors (x, y, z) of the figure formats: integer vectors as stored in the files, and
// double vectors for mesh positions.
using Vec3i = std::array<std::int32_t, 3>;
using Vec3d = std::array<double, 3>;

// Three 64-bit integers (x, y, z): the world's velocities, steps, extents and hull corners.
using IntVec3 = std::array<std::int64_t, 3>;

// A double vector as whole numbers, component by component: rounded half to even (the world's
// rounding of positions), or truncated toward zero (box corners, level geometry).
inline IntVec3 rounded(const Vec3d& v) { return {roundHalfEven(v[0]), roundHalfEven(v[1]), roundHalfEven(v[2])}; }
inline IntVec3 truncated(const Vec3d& v) { return {truncToInt64(v[0]), truncToInt64(v[1]), truncToInt64(v[2])}; }

// An integer vector as doubles (exact for the 32-bit values positions hold).
template <class Int>
Vec3d asDoubles(const std::array<Int, 3>& v) {
    return {static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])};
}

}  // namespace quarvane
