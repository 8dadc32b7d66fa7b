// The game's named logs of entries, removing a figure for good, and the carrying test. For now the
// logs keep nothing, no figure is removed and nothing counts as carried.
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

bool World::addLogEntry(const std::string&, const std::string&) { return false; }

void World::removeLogEntry(const std::string&, const std::string&) {}

void World::killFigure(Figure&, ScriptProcess*) {}

bool World::isCarrying(const Figure*, const std::string&, const std::optional<std::string>&) const { return false; }

}  // namespace quarvane
