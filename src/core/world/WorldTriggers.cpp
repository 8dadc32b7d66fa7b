// The trigger volumes a figure enters, tested once a tick, and the trigger edges that stop a move.
// For now nothing fires and nothing stops.
#include "world/World.h"

namespace quarvane {

void World::updateTriggers(Figure& figure) { (void)figure; }

bool World::triggerStop(Figure& figure, const Vec3d& at) {
    (void)figure;
    (void)at;
    return false;
}

}  // namespace quarvane
