// Figure AI, the CONFRONTENEMY turn and avoidance points: the statements that set them and their
// progress once a tick per figure. For now no AI block starts, no turn advances, and the
// statements are accepted and do nothing.
#include "world/World.h"

namespace quarvane {

void World::startEnabledAI(Figure& figure) { (void)figure; }

void World::updateConfront(Figure& figure) { (void)figure; }

void World::cmdAI(Figure&, bool, bool, ScriptProcess*) {}

void World::startConfront(Figure&, ScriptProcess&) {}

void World::turnToEnemy(Figure&, std::optional<double>) {}

void World::addAvoidance(Figure&, const std::string&, const ScriptValue&) {}

void World::removeAvoidance(Figure&, const std::string&) {}

void World::renameFigure(Figure&, const std::string&, ScriptProcess&) {}

}  // namespace quarvane
