// The velocities scripts give figures and items: the figure or item a velocity statement or
// function names, and the LEAP push along a facing or towards a target (THROWCURITEM pushes the
// same way).
#include <cmath>

#include "formats/FixedRotation.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "script/ScriptProcess.h"
#include "script/ScriptText.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/ScriptArgs.h"
#include "world/VelocityObject.h"
#include "world/World.h"

namespace quarvane {

namespace {

// Each component times 256 over the length, rounded; the zero vector stays zero.
IntVec3 unitRow(double x, double y, double z) {
    // For example, (3,4,0) has length 5, which gives (153.6 → 154, 204.8 → 205, 0).
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0) return {0, 0, 0};
    return {roundHalfEven(x * 256 / len), roundHalfEven(y * 256 / len), roundHalfEven(z * 256 / len)};
}

// With no matrix the rows are the identity in 1/256 units. Otherwise each entry is multiplied by
// 256 and rounded half-even.
FixedMat3 itemRows(const Item& item) {
    if (!item.matrix) return {{{256, 0, 0}, {0, 256, 0}, {0, 0, 256}}};
    FixedMat3 rows{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) rows[r][c] = roundHalfEven(item.matrix->r[r][c] * 256);
    return rows;
}

}  // namespace

// The pitch turns the rows only when a cosine table is available; without one the pitch is
// ignored. rows is changed in place. The speed scales by 2048 / 100, truncated: 50 gives 1024. Row
// 1, scaled by that, is added to the velocity, not set as it.
void World::addLeap(VelocityObject object, FixedMat3& rows, std::int64_t pitch, std::int64_t speed) {
    if (const auto& table = resources->cosTable()) rot8(*table, rows, wrapMul(pitch, 256), 1, 2, 1);
    const std::int64_t v = truncDiv(wrap32(wrapMul(speed, 2048)), 100);
    std::int64_t* parts[3] = {&object.vx, &object.vy, &object.vz};
    for (int i = 0; i < 3; ++i) *parts[i] = wrapAdd32(*parts[i], fixedScale(v, rows[1][i]));
}

void World::addLeap(Item& item, FixedMat3& rows, std::int64_t pitch, std::int64_t speed) {
    addLeap(VelocityObject(item), rows, pitch, speed);
}

// With a target, row 1 points at it, row 0 lies level across it, and row 2 is their cross product.
// Otherwise the item's matrix or the figure's orientation is used.
void World::leap(const ScriptObject& object, std::int64_t pitch, std::int64_t speed,
                 const std::optional<ScriptValue>& targetValue) {
    // A ScriptObject naming neither a figure nor an item is ignored.
    if (!object.fig && !object.item) return;
    FixedMat3 rows{};
    if (targetValue) {
        const std::string name = pyStr(*targetValue);
        const std::optional<TargetPoint> found = target(name);
        const std::optional<Vec3d>& pos = object.item ? object.item->pos : object.fig->pos;
        if (!found || !pos) {
            warn("LEAP " + name + ": no such object");
            return;
        }
        const double dx = found->xy[0] - (*pos)[0];
        const double dy = found->xy[1] - (*pos)[1];
        const double dz = found->z - (*pos)[2];
        const IntVec3 forward = unitRow(dx, dy, dz);
        // A target straight above or below has no level side, so the x axis is used instead.
        const IntVec3 side = dx == 0 && dy == 0 ? IntVec3{256, 0, 0} : unitRow(dy, -dx, 0);
        const double s0 = static_cast<double>(side[0]), s1 = static_cast<double>(side[1]), s2 = static_cast<double>(side[2]);
        const double f0 = static_cast<double>(forward[0]), f1 = static_cast<double>(forward[1]),
                     f2 = static_cast<double>(forward[2]);
        const IntVec3 up = unitRow(s1 * f2 - s2 * f1, s2 * f0 - s0 * f2, s0 * f1 - s1 * f0);
        rows = {side, forward, up};
    } else if (object.item) {
        rows = itemRows(*object.item);
    } else {
        rows = orientation(*object.fig);
    }
    if (object.item)
        addLeap(*object.item, rows, pitch, speed);
    else
        addLeap(VelocityObject(*object.fig), rows, pitch, speed);
}

// Names are tried in this order: CURITEM, CURFIG (only with a current figure), a figure name, then
// an item type. Items get their physics loaded first, so gravity and elasticity are set before any
// velocity is applied. CURITEM with no current item returns an empty object without trying the
// other names.
ScriptObject World::velocityFigure(const ScriptValue& value, const std::shared_ptr<Figure>& current,
                                   ScriptProcess& process) {
    const std::string name = upper(value);
    ScriptObject object;
    if (name == "CURITEM") {
        if (const auto* found = process.curItem ? items.get(*process.curItem) : nullptr) {
            loadItemPhysics(**found);
            object.item = *found;
        }
        return object;
    }
    if (name == "CURFIG" && current) {
        object.fig = current;
        return object;
    }
    if ((object.fig = figure(std::optional(name)))) return object;
    if ((object.item = itemByType(name))) loadItemPhysics(*object.item);
    return object;
}

}  // namespace quarvane
