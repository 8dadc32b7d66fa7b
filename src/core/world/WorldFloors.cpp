// The arrival point of a named level object, where level changes and item placement put things,
// and the floor statements, which are accepted and, for now, do nothing.
#include <algorithm>

#include "formats/Latin1Case.h"
#include "world/World.h"

namespace quarvane {

std::optional<ArrivalPoint> World::arrivalPoint(const std::string& name) const {
    const LevelObject* chosen = nullptr;
    for (const LevelObject& object : data.objs) {
        if (latin1UpperCased(object.name) != name) continue;
        if (object.tag == "WAYP") {
            chosen = &object;
            break;
        }
        if (!chosen) chosen = &object;
    }
    if (!chosen) return std::nullopt;
    const auto& a = chosen->pos;
    if (!chosen->pos2) {
        return ArrivalPoint{{static_cast<double>(a[0]), static_cast<double>(a[1])}, static_cast<double>(a[2])};
    }
    const auto& b = *chosen->pos2;
    const auto centre = [&](std::size_t axis) {
        return (static_cast<double>(a[axis]) + static_cast<double>(b[axis])) / 2;
    };
    return ArrivalPoint{{centre(0), centre(1)}, static_cast<double>(std::min(a[2], b[2]))};
}

void World::cmdSetFloorOfPhys(ScriptProcess&, const std::vector<ScriptValue>&) {}

void World::cmdTeleportAllOnPhys(ScriptProcess&, const std::vector<ScriptValue>&) {}

void World::cmdFloatAtHeight(Figure&, const std::vector<ScriptValue>&) {}

}  // namespace quarvane
