// The arrival point of a named level object, where level changes and item placement put things.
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

}  // namespace quarvane
