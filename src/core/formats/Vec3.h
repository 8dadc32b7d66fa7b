#pragma once

#include <array>
#include <cstdint>

namespace quarvane {

// Plain 3-vectors (x, y, z) of the figure formats: integer vectors as stored in the files, and
// double vectors for mesh positions.
using Vec3i = std::array<std::int32_t, 3>;
using Vec3d = std::array<double, 3>;

}  // namespace quarvane
