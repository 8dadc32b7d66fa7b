// Figures held by another figure's limb follow it. For now no figure is held.
#include "world/World.h"

namespace quarvane {

void World::placeLimbHeld() {}

}  // namespace quarvane
