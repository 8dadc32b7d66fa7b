// Figure movement: a figure's gathered root movement, gravity and collisions, once a tick. For now
// a figure stays where it is.
#include "world/World.h"

namespace quarvane {

void World::settle(Figure& figure) { (void)figure; }

}  // namespace quarvane
