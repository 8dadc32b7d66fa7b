#pragma once

#include "formats/Mat3.h"
#include "formats/Vec3.h"

namespace quarvane {

// Where an item is and how it is turned: in the world (World::itemWorldPose), or as a grip point in
// its holder's own frame (World::handPose).
struct ItemPose {
    Vec3d pos{};
    Mat3 matrix = Mat3::identity;
};

}  // namespace quarvane
