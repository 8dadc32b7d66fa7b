// Figure movement, once a tick: gravity and falls, the teeter at a ledge, and the move by the
// tick's root movement and velocity in sub-steps, pushed off other figures, handing blocked moves
// to the collision response (WorldCollision.cpp). Integer steps go through IntMath: positions feed
// the state digest.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "formats/IntMath.h"
#include "script/ScriptProcess.h"
#include "world/Figure.h"
#include "world/MotionMaths.h"
#include "world/World.h"

namespace quarvane {

namespace {

// Gravity per tick, and the speed below which a fall no longer accelerates.
constexpr std::int64_t gravityStep = 102;
// A fall stops speeding up once vz drops below this. From rest, vz goes -102, -204, … -1224 over
// twelve ticks; -1224 is still at or above -1279, so one more step gives -1326, and vz stays
// there.
constexpr std::int64_t terminalCheck = -1279;
// In centimetres. It is converted with cmToUnits only when a figure type gives no PERSONAL_RADIUS
// of its own.
constexpr std::int64_t defaultPersonalRadiusCM = 45;

// Adds d scaled by times to a, with wrapping integer products. mover uses it for probe i of n
// along one sub-step vector.
Vec3d plus(const Vec3d& a, const IntVec3& d, std::int64_t times) {
    return {a[0] + static_cast<double>(wrapMul(d[0], times)), a[1] + static_cast<double>(wrapMul(d[1], times)),
            a[2] + static_cast<double>(wrapMul(d[2], times))};
}

}  // namespace

// Floor checks run only for figures under gravity that are not rising. Any figure with a position
// and frames still reaches frameMove at the end.
void World::settle(Figure& fig) {
    if (!fig.pos || !fig.frames || fig.frames->empty()) return;
    if (fig.gravity && !fig.rises) {
        const Hull h = hull(fig, *fig.pos);
        const std::optional<PhysArea> current = updateArea(fig, *fig.pos, &h);
        if (current) {
            const std::int64_t s = support(h.lo, h.hi, &*current);
            // The threshold is half the hull height below its bottom. For lo z 0 and hi z 100:
            // floorDiv(100, 4) = 25, doubled is 50, so the threshold is -50. Support at -50 or
            // above counts as standing.
            const std::int64_t threshold = wrapSub(h.lo[2], wrapMul(2, floorDiv(wrapSub(h.hi[2], h.lo[2]), 4)));
            if (s >= threshold) {
                // The ledge check runs only for a figure that stands still vertically, is not
                // falling and is not invulnerable.
                if (fig.vz == 0 && !fig.falling && !fig.invulnerable) whoah(fig, h.lo, h.hi, threshold, &*current);
            } else if (fig.vz == 0 && !fig.falling) {
                // A fall begins only from rest. hold rises with saturation, and a live AI process
                // is suspended for the fall.
                fig.falling = true;
                fig.hold = satAdd(fig.hold, 1);
                if (const auto ai = fig.aiProc.lock(); ai && !ai->done) ai->suspended = true;
            }
            // Gravity acts on every tick of a fall, whether or not support was found.
            if (fig.falling && fig.vz >= terminalCheck) fig.vz = wrapSub(fig.vz, gravityStep);
            // A figure at rest that collides is snapped onto the support plus its foot offset.
            if (fig.vz == 0 && !fig.noCollide)
                (*fig.pos)[2] = static_cast<double>(s) + static_cast<double>(footOffset(fig));
        }
    }
    frameMove(fig);
}

// Probes four points at half the hull width from its centre. The first one whose floor exists but
// lies below threshold picks the teeter motion, so the order forward, backward, left, right
// decides ties. When no probe matches, teeter is cleared.
void World::whoah(Figure& fig, const IntVec3& lo, const IntVec3& hi, std::int64_t threshold, const PhysArea* area) {
    const std::int64_t cx = floorDiv(wrapAdd(lo[0], hi[0]), 2);
    const std::int64_t cy = floorDiv(wrapAdd(lo[1], hi[1]), 2);
    const std::int64_t r = floorDiv(wrapSub(hi[0], lo[0]), 2);
    // For heading 0: S = 0, C = r and N = 0, so the forward probe lands at (cx, cy - r). This
    // matches the (-sin h, -cos h) facing used by orientation.
    const double a = fig.heading * std::numbers::pi / 180.0;
    const double reach = static_cast<double>(r);
    const std::int64_t S = truncToInt64(std::sin(a) * reach);
    const std::int64_t C = truncToInt64(std::cos(a) * reach);
    const std::int64_t N = truncToInt64(-std::sin(a) * reach);
    const struct {
        const char* motion;
        std::int64_t x, y;
    } probes[] = {
        {"WHOAH_FORWARD", wrapSub(cx, S), wrapSub(cy, C)},
        {"WHOAH_BACKWARD", wrapAdd(cx, S), wrapAdd(cy, C)},
        {"WHOAH_LEFT", wrapAdd(cx, C), wrapAdd(cy, N)},
        {"WHOAH_RIGHT", wrapSub(cx, C), wrapSub(cy, N)},
    };
    for (const auto& probe : probes) {
        const std::int64_t f = pointFloor(probe.x, probe.y, lo[2], hi[2], area);
        if (f > noFloorSupport && f < threshold) {
            // The motion is set only on entering a teeter, so it is not restarted every tick while
            // the figure stays at the edge.
            if (!fig.teeter) {
                fig.teeter = true;
                fig.setMotion(probe.motion, false, false, false, false);
            }
            return;
        }
    }
    fig.teeter = false;
}

void World::frameMove(Figure& fig) {
    if (!fig.pos) return;
    const Vec3d at = *fig.pos;
    // The target sums the position, the root movement gathered by advance and the velocity step.
    // Both root fields are reset here, so each movement is applied once.
    fig.step = velocityStep(IntVec3{fig.vx, fig.vy, fig.vz}, 512);
    Vec3d target{at[0] + fig.rootDelta[0] + static_cast<double>(fig.step[0]),
                 at[1] + fig.rootDelta[1] + static_cast<double>(fig.step[1]), at[2] + static_cast<double>(fig.step[2])};
    fig.rootDelta = {0, 0};
    const bool rootMoved = fig.rootMoved;
    fig.rootMoved = false;

    target = pushTarget(fig, target);
    // Nothing moves. A pending arrival is still cleared, so a walk only ends through a move that
    // succeeded.
    if (!rootMoved && fig.step == IntVec3{} && target[0] == at[0] && target[1] == at[1]) {
        fig.arriving = false;
        return;
    }
    const bool moved = moveAndRespond(fig, target);
    if (!fig.arriving) return;
    fig.arriving = false;
    // arriving was set by advance within the GO radius. A blocked final move keeps the walk and
    // its go state.
    if (!moved || !fig.go) return;

    // The walk is over: its deferred motion, or a looping stand.
    fig.go.reset();
    // Without a deferred motion, a looping STAND follows. When setMotion fails, the frame index is
    // still reset, and a waiting token takes the current motId.
    Figure::AfterGo next = fig.afterGo.value_or(Figure::AfterGo{"STAND", true, nullptr});
    fig.afterGo.reset();
    if (!fig.setMotion(next.name, next.loop, false, false, false)) fig.idx = 0;
    if (next.token) next.token->id = fig.motId;
}

Vec3d World::pushTarget(Figure& fig, Vec3d target) {
    // A figure without hit points is never pushed. Other figures also push only while they are
    // alive, shown and collidable, and only when a VM exists.
    if (hitPoints(fig) < 1) return target;
    if (!fig.noCollide && vm()) {
        const std::int64_t own = personalRadius(fig);
        for (const std::shared_ptr<Figure>& other : figures.values()) {
            if (other.get() == &fig || !other->pos || other->hidden || other->noCollide) continue;
            if (hitPoints(*other) < 1) continue;
            target = pushOut(target, *other->pos, wrapAdd(own, personalRadius(*other)));
        }
    }
    // A copy: looking a target up may create a figure, but never touches this list.
    const std::vector<Figure::Avoid> avoided = fig.avoid;
    for (const Figure::Avoid& entry : avoided) {
        if (entry.name.empty()) continue;
        const std::optional<TargetPoint> point = this->target(entry.name);
        if (!point) continue;
        target = pushOut(target, {point->xy[0], point->xy[1], point->z}, cmToUnits(entry.radius));
    }
    return target;
}

// A global override comes first, then the per-type cache, then the type property with the 45 cm
// default. That last result is cached under the type.
std::int64_t World::personalRadius(const Figure& fig) {
    // An override is read afresh each time, so changing it needs no cache to be dropped.
    if (const auto found = propOverrides.find("PERSONAL_RADIUS"); found != propOverrides.end())
        return cmToUnits(found->second);
    if (const auto known = personalRadii.find(fig.type); known != personalRadii.end()) return known->second;
    const std::int64_t r = cmToUnits(prop(fig, "PERSONAL_RADIUS", defaultPersonalRadiusCM));
    personalRadii.emplace(fig.type, r);
    return r;
}

// Returns false whenever the final position is blocked, after a bounce or the collision response
// has run. lastGood falls back to start.
bool World::moveAndRespond(Figure& fig, const Vec3d& target) {
    if (!fig.pos) return false;
    const Vec3d start = *fig.pos;
    const bool moved = mover(fig, target);
    if (fig.noCollide) return moved;
    const Vec3d now = *fig.pos;
    if (!figureBlocked(fig, now)) return moved;
    if (fig.bouncy)
        bounceCollision(fig, start);
    else
        collisionResponse(fig, start, now, fig.lastGood.value_or(start));
    return false;
}

bool World::mover(Figure& fig, Vec3d target) {
    if (!fig.pos) return false;
    // zCap limits the target height to the anchor area's floor plus the cap. This applies only
    // while the area index is within the phys table.
    if (fig.zCap != 0 && fig.area && *fig.area >= 0 && *fig.area < static_cast<std::int64_t>(data.phys.size())) {
        const Phys& anchor = data.phys[static_cast<std::size_t>(*fig.area)];
        const std::int64_t cap = wrapAdd(truncToInt64(anchor.lo[2]), fig.zCap);
        target[2] = std::min(target[2], static_cast<double>(cap));
    }
    const Vec3d start = *fig.pos;
    // Set before moving, so a move that is blocked at once keeps the start as the last good point.
    fig.lastGood = start;

    // The figure is placed at the target before the check. When blocked it stays there, returning
    // false, with lastGood unchanged.
    const auto oneStep = [&] {
        fig.pos = target;
        if (!fig.noCollide && figureBlocked(fig, target)) return false;
        updateArea(fig, target);
        fig.lastGood = fig.pos;
        return true;
    };
    if (fig.noCollide) return oneStep();

    const IntVec3 d{truncToInt64(target[0] - start[0]), truncToInt64(target[1] - start[1]),
                    truncToInt64(target[2] - start[2])};
    const Hull h = hull(fig, start);
    const IntVec3 size{wrapSub(h.hi[0], h.lo[0]), wrapSub(h.hi[1], h.lo[1]), wrapSub(h.hi[2], h.lo[2])};
    bool shortMove = true;
    // A move shorter than the hull on every axis is done in one step.
    for (std::size_t i = 0; i < 3; ++i) shortMove = shortMove && wrapAbs(d[i]) < size[i];
    if (shortMove) return oneStep();
    const std::int64_t smallest = std::min({size[0], size[1], size[2]});
    if (smallest <= 0) return oneStep();
    // Example: a length of 300 and a smallest side of 100 give 300 × 256 / 100 = 768, and >> 8
    // gives 3 probes of d / 3 each.
    const std::int64_t n = wrap16(shr(truncDiv(wrapMul(approxLength(d[0], d[1], d[2]), 256), smallest), 8));
    if (n <= 0) return oneStep();

    // truncDiv drops remainders. After clear probes, the final oneStep still moves to the exact
    // target.
    const IntVec3 each{truncDiv(d[0], n), truncDiv(d[1], n), truncDiv(d[2], n)};
    for (std::int64_t i = 1; i <= n; ++i) {
        const Vec3d p = plus(start, each, i);
        // Blocked (the area follows the probe): the figure stands in the blocked probe itself.
        bool stop = figureBlocked(fig, p);
        if (!stop) {
            fig.lastGood = p;
            // A trigger can also stop the figure, at an unblocked probe that is already its last
            // good point.
            stop = triggerStop(fig, p);
        }
        if (stop) {
            fig.pos = p;
            // Example: a stop at probe 2 of 4 keeps the velocity step scaled by 2 of 4 of its
            // size.
            fig.step = scaleStep(fig.step, i, n);
            return false;
        }
    }
    return oneStep();
}

}  // namespace quarvane
