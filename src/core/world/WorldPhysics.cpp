// The level's physics boxes as the movement code of one tick sees them. For now a level has no
// boxes to collide with.
#include "world/World.h"

namespace quarvane {

std::vector<PhysBox> World::physBoxes() { return {}; }

}  // namespace quarvane
