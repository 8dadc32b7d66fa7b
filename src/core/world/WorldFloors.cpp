// Floors and placement: the arrival point of a named level object, and the collision hull of a
// figure with the floor that supports it. Until the level's physics boxes take part, a hull is the
// figure's position alone and no floor supports anything, so everything dropped lands at the
// dropping figure's foot level. The floor statements are accepted and, for now, do nothing.
#include <algorithm>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

namespace {

constexpr std::int64_t noFloorSupport = -819200;  // -400 m

}  // namespace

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

Hull World::hull(const Figure& figure, const Vec3d& at, std::optional<double> z) const {
    (void)figure;
    const IntVec3 corner{truncToInt64(at[0]), truncToInt64(at[1]), truncToInt64(z.value_or(at[2]))};
    return Hull{corner, corner, false};
}

std::int64_t World::support(const IntVec3& lo, const IntVec3& hi, const PhysArea* area) const {
    (void)lo;
    (void)hi;
    (void)area;
    return noFloorSupport;
}

void World::cmdSetFloorOfPhys(ScriptProcess&, const std::vector<ScriptValue>&) {}

void World::cmdTeleportAllOnPhys(ScriptProcess&, const std::vector<ScriptValue>&) {}

void World::cmdFloatAtHeight(Figure&, const std::vector<ScriptValue>&) {}

}  // namespace quarvane
