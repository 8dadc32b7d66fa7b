// One tick of the world.
#include "world/World.h"

namespace quarvane {

void World::step() {
    // Counted first, so that everything in the tick sees this tick's number.
    ++frames;
    // After the figures have moved: the drawing of this tick shows the frames reached now.
    stepTextures();
    // Held figures follow their holder's limb as it stands after this tick's movement.
    placeLimbHeld();
}

}  // namespace quarvane
