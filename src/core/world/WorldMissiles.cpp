// Missiles in flight and what they carry, once a tick. For now a missile stands still.
#include "world/Missile.h"
#include "world/World.h"

namespace quarvane {

void World::moveMissile(Missile& missile) { (void)missile; }

void World::placeCarried(Missile& missile) { (void)missile; }

void World::tickMissile(Missile& missile) { (void)missile; }

}  // namespace quarvane
