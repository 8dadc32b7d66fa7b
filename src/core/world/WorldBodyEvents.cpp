// The events of the motion frames a figure has passed. For now a frame has no events.
#include "world/World.h"

namespace quarvane {

void World::motionEvents(Figure& figure) { (void)figure; }

}  // namespace quarvane
