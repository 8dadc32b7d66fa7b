#pragma once

#include <vector>

#include "formats/Vec3.h"

namespace quarvane {

// Where a figure's limbs are at one moment, one entry per limb: the far end of each limb in the
// world, and its direction (row 1 of its frame) turned into the world but not moved.
struct LimbGeometry {
    std::vector<Vec3d> ends;
    std::vector<Vec3d> dirs;
};

}  // namespace quarvane
