// The trigger volumes a figure enters, tested once a tick. For now nothing fires.
#include "world/World.h"

namespace quarvane {

void World::updateTriggers(Figure& figure) { (void)figure; }

}  // namespace quarvane
