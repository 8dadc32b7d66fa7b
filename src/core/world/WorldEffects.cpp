// The world's effects once a tick: thrown and free items in flight, explosion fragments and flat
// sprite objects. For now none of them moves.
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {

void World::moveFreeItem(Item& item) { (void)item; }

void World::tickFragments() {}

void World::tickFlatObjects() {}

}  // namespace quarvane
