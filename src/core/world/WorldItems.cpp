// Items of the level: parking them when the level is left and restoring or creating them when it is
// entered. The item registry fills these in; until then a level change leaves the items alone.
#include "world/World.h"

namespace quarvane {

void World::stashLevelItems(const std::vector<std::string>& travelling, const std::set<std::string>& carryItems) {
    (void)travelling;
    (void)carryItems;
}

void World::loadFloorItems() {}

}  // namespace quarvane
