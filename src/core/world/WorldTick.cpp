// One tick of the world.
#include "world/World.h"

namespace quarvane {

void World::step() {
    // Counted first, so that everything in the tick sees this tick's number.
    ++frames;
}

}  // namespace quarvane
