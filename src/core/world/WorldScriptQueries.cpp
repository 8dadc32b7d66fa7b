// The scripts' questions about figures and positions: distances, angles, containment, facing and
// the walk over all figures. Nothing here changes the world but the warning list and the calling
// process's figure cursor. Positions are rounded (halves to even) before any distance is taken,
// and the distance arithmetic is the integer one of the movement code, so the answers repeat
// exactly from the same state.
#include <cmath>

#include "formats/Angles.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "script/ScriptProcess.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/MotionMaths.h"
#include "world/Physics.h"
#include "world/ScriptArgs.h"
#include "world/World.h"

namespace quarvane {

namespace {

// What COMPASS answers for a figure whose forward row is zero, and HEADING for no movement.
constexpr std::int64_t noCompass = 720;
// Both markers lie outside the -180..180 range that COMPASS and HEADING otherwise return, so a
// script can tell them from a real angle.
constexpr std::int64_t noMovement = 666;
// PERSONAL_RADIUS in centimetres of a figure type that has none.
constexpr std::int64_t defaultPersonalRadius = 45;

// A world length as the scripts see it: 2048 units give 100.
std::int64_t scriptDistance(std::int64_t length) { return truncDiv(wrapAdd(wrapMul(length, 100), 128), 2048); }

}  // namespace

// Live figures are searched first, by Latin-1 upper-cased type in their map order. Only then does
// it take the level's figure definitions in figDefOrder, skipping killed ones. It returns whatever
// figure() gives for the first matching definition and tries no later definition, even when that
// result is null.
std::shared_ptr<Figure> World::figureByType(const std::string& type) {
    const std::string wanted = latin1UpperCased(type);
    for (const std::shared_ptr<Figure>& fig : figures.values())
        if (latin1UpperCased(fig->type) == wanted) return fig;
    for (const std::string& name : data.figDefOrder) {
        const auto def = data.figDefs.find(name);
        if (def == data.figDefs.end() || latin1UpperCased(def->second.type) != wanted) continue;
        if (killedFigures.contains(name)) continue;
        return figure(std::optional<std::string>(name));
    }
    return nullptr;
}

// This is the scripts' walk over all figures. A first call puts the cursor on index 0 and returns
// 0; each later call steps it and returns 1. With three figures the calls return 0, 1, 1, then 0
// for good, and curFig stays on the last key. With no figures, a first call leaves curFig
// untouched.
std::int64_t World::findFigure(ScriptProcess& process, bool first) {
    const std::vector<std::string>& keys = figures.keys();
    if (first) {
        process.figIndex = 0;
        if (!keys.empty()) process.curFig = keys.front();
        return 0;
    }
    // The cursor stands on the last figure (or there are none): it stays.
    if (process.figIndex >= static_cast<std::int64_t>(keys.size()) - 1) return 0;
    process.figIndex += 1;
    process.curFig = keys[static_cast<std::size_t>(process.figIndex)];
    return 1;
}

// The forward row's x over y goes through atan2, so +y gives 0 and +x gives 90. Degrees are
// rounded in 1/256 steps and then shifted right, which floors: 45.3 gives 45, and -0.5 gives -128
// >> 8 = -1.
std::int64_t World::compass(const Figure* figure) const {
    if (!figure) return 0;
    const FixedMat3 rows = orientation(*figure);
    const std::int64_t p = rows[1][0];
    const std::int64_t q = rows[1][1];
    if (p == 0 && q == 0) return noCompass;
    const double degrees = std::atan2(static_cast<double>(p), static_cast<double>(q)) * degreesPerRadian;
    return shr(roundHalfEven(degrees * 256), 8);
}

// CURFIG takes the process's figure cursor; any other text names a figure. A missing figure gives
// 0 without a warning when the text is CURITEM or the type of an item. The differences are the
// rounded previous position minus the current one, and a figure with no previous position counts
// as unmoved.
std::int64_t World::motionHeading(ScriptProcess& process, const ScriptValue& value) {
    const std::string text = upper(value);
    const std::shared_ptr<Figure> fig = figure(text == "CURFIG" ? process.curFig : std::optional<std::string>(text));
    if (!fig) {
        if (text != "CURITEM" && !itemByType(text)) warn("HEADING " + pyStr(value) + ": no such object");
        return 0;
    }
    if (!fig->pos) return 0;
    const Vec3d& to = *fig->pos;
    const Vec3d& from = fig->prevPos ? *fig->prevPos : to;
    const std::int64_t dx = wrapSub(roundHalfEven(from[0]), roundHalfEven(to[0]));
    const std::int64_t dy = wrapSub(roundHalfEven(from[1]), roundHalfEven(to[1]));

    // The game's test for no movement adds the two magnitudes in 16 bits.
    const std::int64_t size = wrapAdd16(wrap16(wrapAbs(wrap16(dx))), wrap16(wrapAbs(wrap16(dy))));
    if (size <= 0) return noMovement;

    const std::int64_t x = wrap32(dx);
    const std::int64_t y = wrap32(dy);
    // Along the y axis only: a negative y gives 180, any other gives 0.
    if (x == 0) return y < 0 ? 180 : 0;
    // The slope is kept in 1/256 fixed point before the arctangent. For x = 10, y = 10: q = 256, a
    // = 45, result 90 - 45 = 45. For x = -10, y = 10: q = -256, a = -45, result -90 + 45 = -45.
    const std::int64_t q = wrap32(truncDiv(wrapMul(y, 256), x));
    const std::int64_t a = shr(roundHalfEven(std::atan(static_cast<double>(q) / 256) * degreesPerRadian * 256), 8);
    return x > 0 ? 90 - a : -90 - a;
}

// The first trigger with exactly this name decides. An unknown object or trigger gives 0 silently,
// unlike AMINEXTENT.
std::int64_t World::amInTrigger(ScriptProcess& process, const ScriptValue& object, const ScriptValue& box) {
    const std::string text = upper(box);
    const ScriptObject found = scriptObject(process, object);
    const std::optional<Hull> hull = objectHull(found.fig.get(), found.item.get());
    if (!hull) return 0;
    // The stored name, exactly: the level keeps trigger names as they were loaded.
    for (const Trigger& trigger : data.triggers)
        if (trigger.name == text) return boxesOverlap(hull->lo, hull->hi, trigger.lo, trigger.hi) ? 1 : 0;
    return 0;
}

// Extent names match case-insensitively, and an empty extent name is reported as a missing object.
// The extent's corners are truncated to integers before the overlap test with the object's hull.
std::int64_t World::amInExtent(ScriptProcess& process, const ScriptValue& object, const ScriptValue& box) {
    const std::string text = upper(box);
    const ScriptObject found = scriptObject(process, object);
    const std::string said = "AMINEXTENT " + pyStr(object) + " " + pyStr(box);
    if ((!found.fig && !found.item) || text.empty()) {
        warn(said + ": no such object");
        return 0;
    }
    const Phys* extent = nullptr;
    for (const Phys& phys : data.phys)
        if (latin1UpperCased(phys.name) == text) {
            extent = &phys;
            break;
        }
    if (!extent) {
        warn(said + ": no such extent");
        return 0;
    }
    const std::optional<Hull> hull = objectHull(found.fig.get(), found.item.get());
    if (!hull) return 0;
    return boxesOverlap(hull->lo, hull->hi, truncated(extent->lo), truncated(extent->hi)) ? 1 : 0;
}

// The waypoint is found by its upper-cased name. The differences are the object's position minus
// the waypoint, each rounded half to even. DISTFROMWAYPOINT measures in 3D and 2DDISTFROMWAYPOINT
// in 2D. ANGLEFROMWAYPOINT gives 0 for an item. Any other name falls through to a containment test
// that uses the waypoint as a box of zero size.
std::int64_t World::waypointQuery(ScriptProcess& process, const std::string& name, const ScriptValue& object,
                                  const ScriptValue& waypoint) {
    const std::string text = upper(waypoint);
    const ScriptObject found = scriptObject(process, object);
    const auto point = data.waypoints.find(text);
    const bool haveObject = found.fig || found.item;
    if (!haveObject || point == data.waypoints.end()) {
        warn(name + " " + pyStr(object) + " " + pyStr(waypoint) + ": no such " + (haveObject ? "waypoint" : "object"));
        return 0;
    }
    const std::optional<Vec3d> at = found.fig ? found.fig->pos : itemEnginePos(*found.item);
    if (!at) return 0;
    const Vec3d& w = point->second;
    const std::int64_t dx = roundHalfEven((*at)[0] - w[0]);
    const std::int64_t dy = roundHalfEven((*at)[1] - w[1]);
    const std::int64_t dz = roundHalfEven((*at)[2] - w[2]);
    if (name == "DISTFROMWAYPOINT") return scriptDistance(approxLength(dx, dy, dz));
    if (name == "2DDISTFROMWAYPOINT") return scriptDistance(length2d(dx, dy));
    if (name == "ANGLEFROMWAYPOINT") return found.fig ? roundHalfEven(relAngle(*found.fig, w)) : 0;
    const std::optional<Hull> hull = objectHull(found.fig.get(), found.item.get());
    if (!hull) return 0;
    const IntVec3 p = truncated(w);
    return boxesOverlap(hull->lo, hull->hi, p, p) ? 1 : 0;
}

// The distance runs to the box's centre, not to its nearest face. Extents match case-insensitively
// and triggers match exactly. The centre is the truncated half of the corner sum, wrapped to 32
// bits: corners 0 and 2049 give 1024.
std::int64_t World::boxDistance(ScriptProcess& process, const std::string& name, const ScriptValue& object,
                                const ScriptValue& box) {
    const std::string text = upper(box);
    const ScriptObject found = scriptObject(process, object);
    const bool extent = name == "DISTFROMEXTENT";
    std::optional<std::pair<IntVec3, IntVec3>> corners;
    if (extent) {
        for (const Phys& phys : data.phys)
            if (latin1UpperCased(phys.name) == text) {
                corners.emplace(truncated(phys.lo), truncated(phys.hi));
                break;
            }
    } else {
        for (const Trigger& trigger : data.triggers)
            if (trigger.name == text) {
                corners.emplace(trigger.lo, trigger.hi);
                break;
            }
    }
    const bool haveObject = found.fig || found.item;
    if (!haveObject || !corners) {
        warn(name + " " + pyStr(object) + " " + pyStr(box) + ": no such " +
             (!haveObject ? "object" : extent ? "extent" : "trigger"));
        return 0;
    }
    const std::optional<Vec3d> at = found.fig ? found.fig->pos : itemEnginePos(*found.item);
    if (!at) return 0;
    const IntVec3 p = rounded(*at);
    IntVec3 d{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::int64_t centre = wrap32(truncDiv(wrapAdd(corners->first[i], corners->second[i]), 2));
        d[i] = wrapSub(p[i], centre);
    }
    // For example, an approximate length of 4096 gives (409600 + 128) / 2048 = 200, truncated.
    return scriptDistance(approxLength(d[0], d[1], d[2]));
}

// This uses the process's current item and current figure, and the differences are item minus
// figure. DISTFROMITEM measures in 3D; any other name measures in 2D. Either object without a
// position gives 0 without a warning.
std::int64_t World::itemDistance(ScriptProcess& process, const std::string& name) {
    const auto* item = process.curItem ? items.get(*process.curItem) : nullptr;
    if (!item) {
        warn(name + ": no current item");
        return 0;
    }
    const std::shared_ptr<Figure> fig = figure(process.curFig);
    if (!fig) {
        warn(name + ": no current figure");
        return 0;
    }
    const std::optional<Vec3d> itemAt = itemEnginePos(**item);
    if (!itemAt || !fig->pos) return 0;
    const IntVec3 a = rounded(*itemAt);
    const IntVec3 b = rounded(*fig->pos);
    const std::int64_t dx = wrapSub(a[0], b[0]), dy = wrapSub(a[1], b[1]), dz = wrapSub(a[2], b[2]);
    return scriptDistance(name == "DISTFROMITEM" ? approxLength(dx, dy, dz) : length2d(dx, dy));
}

std::int64_t World::distanceFromCoords(ScriptProcess& process, const ScriptValue& object, std::int64_t x,
                                       std::int64_t y) {
    const ScriptObject found = scriptObject(process, object);
    if (!found.fig && !found.item) {
        warn("2DDISTFROMCOORDS " + pyStr(object) + ": no such object");
        return 0;
    }
    const std::optional<Vec3d> at = found.fig ? found.fig->pos : itemEnginePos(*found.item);
    if (!at) return 0;
    // The script's coordinates are taken as multiples of 256 world units, so x = 4 stands for
    // 1024.
    const std::int64_t dx = wrapSub(wrapMul(x, 256), roundHalfEven((*at)[0]));
    const std::int64_t dy = wrapSub(wrapMul(y, 256), roundHalfEven((*at)[1]));
    return scriptDistance(length2d(dx, dy));
}

// ATTACKRADIUS needs no enemy but still needs the figure's own position. Every other name first
// resolves the figure's enemy by name and gives 0 when it is missing. DISTFROMENEMY is a 2D
// distance; any other name returns the angle from the figure to the enemy, rounded half to even.
std::int64_t World::combatQuery(const Figure* fig, const std::string& name) {
    if (!fig) return 0;
    const bool radius = name == "ATTACKRADIUS";
    std::shared_ptr<Figure> enemy;
    if (!radius) {
        if (!fig->enemy) return 0;
        enemy = figure(fig->enemy);
        if (!enemy) return 0;
    }
    const Figure& other = radius ? *fig : *enemy;
    if (!fig->pos || !other.pos) return 0;
    if (radius) {
        // The radius in centimetres taken to world units and back.
        const std::int64_t r = prop(*fig, "PERSONAL_RADIUS", defaultPersonalRadius);
        return scriptDistance(cmToUnits(r));
    }
    if (name == "DISTFROMENEMY") {
        const std::int64_t dx = roundHalfEven((*other.pos)[0] - (*fig->pos)[0]);
        const std::int64_t dy = roundHalfEven((*other.pos)[1] - (*fig->pos)[1]);
        return scriptDistance(length2d(dx, dy));
    }
    return roundHalfEven(relAngle(*fig, *other.pos));
}

}  // namespace quarvane
