// The scripts' questions about figures and positions: distances, angles, containment, facing and
// the walk over all figures. For now every one answers 0 and no figure is found by its type.
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

std::shared_ptr<Figure> World::figureByType(const std::string&) { return nullptr; }

std::int64_t World::findFigure(ScriptProcess&, bool) { return 0; }

std::int64_t World::compass(const Figure*) const { return 0; }

std::int64_t World::motionHeading(ScriptProcess&, const ScriptValue&) { return 0; }

std::int64_t World::amInTrigger(ScriptProcess&, const ScriptValue&, const ScriptValue&) { return 0; }

std::int64_t World::amInExtent(ScriptProcess&, const ScriptValue&, const ScriptValue&) { return 0; }

std::int64_t World::waypointQuery(ScriptProcess&, const std::string&, const ScriptValue&, const ScriptValue&) {
    return 0;
}

std::int64_t World::boxDistance(ScriptProcess&, const std::string&, const ScriptValue&, const ScriptValue&) {
    return 0;
}

std::int64_t World::itemDistance(ScriptProcess&, const std::string&) { return 0; }

std::int64_t World::distanceFromCoords(ScriptProcess&, const ScriptValue&, std::int64_t, std::int64_t) { return 0; }

std::int64_t World::combatQuery(const Figure*, const std::string&) { return 0; }

}  // namespace quarvane
