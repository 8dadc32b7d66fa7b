// Missiles: launching them with FIRE and MAKEMISSILE, and their flight and what they carry once a
// tick. For now no missile is launched and a missile stands still.
#include "world/Missile.h"
#include "world/World.h"

namespace quarvane {

void World::moveMissile(Missile& missile) { (void)missile; }

void World::placeCarried(Missile& missile) { (void)missile; }

void World::tickMissile(Missile& missile) { (void)missile; }

std::int64_t World::cmdFire(ScriptProcess&, const std::vector<ScriptValue>&) { return 0; }

std::int64_t World::cmdMakeMissile(ScriptProcess&, const std::vector<ScriptValue>&) { return 0; }

}  // namespace quarvane
