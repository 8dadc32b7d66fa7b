// One tick of the world.
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

void World::step() {
    // Counted first, so that everything in the tick sees this tick's number.
    ++frames;
    // Each figure's motion events, once a tick, for the frame it stands on.
    for (const std::shared_ptr<Figure>& fig : allFigures()) motionEvents(*fig);
    // After the figures have moved: the drawing of this tick shows the frames reached now.
    stepTextures();
}

}  // namespace quarvane
