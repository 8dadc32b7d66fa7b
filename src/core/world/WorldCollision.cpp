// What happens when a figure's move ends blocked: landing (or, for the player, falling on
// straight down), climbing a low step, sliding along a wall or going back to where the figure last
// fitted, mantling onto a climbable box, the bump sound of the box's surface; and bouncing, for
// bouncy figures.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "formats/IntMath.h"
#include "script/ScriptProcess.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

namespace {

// A landing may lift the figure at most this far onto its floor; further, it goes back to where
// the move started.
constexpr std::int64_t landingReach = 4096;
// The landing nudges: this far apart, at most this many placements.
constexpr std::int64_t nudgeStep = 256;
constexpr std::int64_t nudgeAttempts = 40;
// A mantle needs the figure this far inside the box's sides and the box top within this height.
constexpr std::int64_t mantleMargin = 614;
constexpr std::int64_t mantleReach = 4096;
// Bump and bounce sounds.
constexpr std::int64_t bumpVolume = 255;
constexpr std::int64_t bumpPriority = 1;

// Every box index of the list, for tests made against all boxes.
std::vector<std::int64_t> everyBox(std::size_t count) {
    std::vector<std::int64_t> all(count);
    std::iota(all.begin(), all.end(), std::int64_t{0});
    return all;
}

// A fall has ended: the figure's control comes back (one hold fewer) and its AI runs again.
void endFall(Figure& fig) {
    fig.falling = false;
    fig.hold = std::max<std::int64_t>(0, wrapSub(fig.hold, 1));
    if (const auto ai = fig.aiProc.lock(); ai && !ai->done) ai->suspended = false;
}

void stop(Figure& fig) {
    fig.vx = 0;
    fig.vy = 0;
    fig.vz = 0;
}

}  // namespace

void World::collisionResponse(Figure& fig, const Vec3d& start, const Vec3d& blocked, const Vec3d& good) {
    fig.pos = blocked;
    const QueryHull q = queryHull(fig, blocked);
    const std::optional<CollisionBox> c = collider(fig);
    if (fig.vz != 0) {
        verticalResponse(fig, start, good, q.lo[2]);
        return;
    }

    // A step lower than a quarter of the hull is climbed at once.
    const std::int64_t stepLimit = wrapSub(wrapAdd(q.lo[2], floorDiv(wrapSub(q.hi[2], q.lo[2]), 4)), rootHeight(fig));
    if (q.lo[2] < q.supt && q.supt < stepLimit) {
        Vec3d up = blocked;
        up[2] += static_cast<double>(wrapSub(q.supt, q.lo[2]));
        setPos(fig, up, true);
        return;
    }
    if (fig.rawSetPos || fig.rises) {
        stop(fig);
        return;
    }

    if (good != Vec3d{0, 0, 0}) {
        const Vec3d alongX{start[0], blocked[1], start[2]};
        const Vec3d alongY{blocked[0], start[1], start[2]};
        if (!figureBlocked(fig, alongX))
            fig.pos = alongX;
        else if (!figureBlocked(fig, alongY))
            fig.pos = alongY;
        else
            setPos(fig, good, true);
    }
    stop(fig);

    if (!fig.area || !c || !fig.frames || fig.frames->empty()) return;
    if (c->index < 0 || c->index >= static_cast<std::int64_t>(data.phys.size())) return;
    const Phys& box = data.phys[static_cast<std::size_t>(c->index)];

    if (box.raw.size() >= 22 && box.climbable() && c->index != *fig.area && fig.motion == "WALK" && fig.engineRequest) {
        if (queryHull(fig).lo[2] < c->hi[2] && mantleFits(fig, c->lo, c->hi)) {
            const std::int64_t d = wrapAbs(wrapSub(c->hi[2], queryHull(fig).supt));
            requestMotion(fig, d < 2048 ? "MANTLE_3" : d < 4096 ? "MANTLE_6" : "MANTLE_9", false);
        }
    }

    const std::string surface = box.raw.size() >= 46 ? box.surface() : std::string();
    const std::string name = "_" + fig.type + "_BONK_" + fig.motion.value_or("") + "_" + surface;
    const std::int64_t sample = ambientId(name);
    if (sample >= 0) playSound(sample, bumpVolume, 0, false, bumpPriority, fig.pos ? &fig : nullptr, nullptr);
}

std::optional<CollisionBox> World::collider(Figure& fig) {
    const QueryHull q = queryHull(fig);
    std::vector<PhysBox> boxScratch;
    const std::vector<PhysBox>& list = boxList(boxScratch);
    const std::optional<PhysArea> current = area(fig);
    const std::vector<std::int64_t> members = current ? current->members : everyBox(list.size());

    const PhysBox* best = nullptr;
    std::int64_t bestIndex = 0;
    std::int64_t bestVolume = 0;
    for (const std::int64_t index : members) {
        if (index < 0 || index >= static_cast<std::int64_t>(list.size())) continue;
        const PhysBox& box = list[static_cast<std::size_t>(index)];
        if (box.state != solidState) continue;
        const std::optional<Hull> shared = sharedBox(q.lo, q.hi, box.lo, box.hi);
        if (!shared) continue;
        const std::int64_t v = wrapAbs(boxVolume(shared->lo, shared->hi));
        if (!best || v > bestVolume) {
            best = &box;
            bestIndex = index;
            bestVolume = v;
        }
    }
    if (!best && fig.area && *fig.area >= 0 && *fig.area < static_cast<std::int64_t>(list.size())) {
        bestIndex = *fig.area;
        best = &list[static_cast<std::size_t>(bestIndex)];
    }
    if (!best) return std::nullopt;
    return CollisionBox{bestIndex, best->lo, best->hi};
}

bool World::mantleFits(Figure& fig, const IntVec3& lo, const IntVec3& hi) {
    const QueryHull q = queryHull(fig);
    if (wrapAbs(wrapSub(hi[2], q.supt)) > mantleReach) return false;
    double h = std::fmod(fig.heading + 180.0, 360.0);
    if (h < 0) h += 360.0;
    h -= 180.0;

    // Facing along y the figure must lie inside the box's x range, and the other way round; the
    // bounds of the first case are strict, those of the others not.
    bool fits = false;
    if (std::fabs(h) < 15)
        fits = wrapAdd(lo[0], mantleMargin) < q.lo[0] && q.hi[0] < wrapSub(hi[0], mantleMargin);
    else if ((75 < h && h < 105) || (-105 < h && h < -75))
        fits = q.lo[1] >= wrapAdd(lo[1], mantleMargin) && q.hi[1] <= wrapSub(hi[1], mantleMargin);
    else if (std::fabs(h) > 165)
        fits = q.lo[0] >= wrapAdd(lo[0], mantleMargin) && q.hi[0] <= wrapSub(hi[0], mantleMargin);
    if (!fits) return false;
    fig.heading = static_cast<double>(wrapMul(roundHalfEven(h / 90.0), 90));
    return true;
}

void World::verticalResponse(Figure& fig, const Vec3d& start, const Vec3d& good, std::int64_t bottom0) {
    const std::int64_t vIn = fig.vz;
    if (!fig.falling) {
        setPos(fig, good, true);
        return;
    }
    std::vector<PhysBox> boxScratch;
    const std::size_t boxCount = boxList(boxScratch).size();

    if (player().get() == &fig) {
        // The player blocked on the way down first tries to drop straight down from where it was.
        const Vec3d straight{start[0], start[1], (*fig.pos)[2]};
        fig.pos = straight;
        const std::optional<PhysArea> current = updateArea(fig, straight);
        const QueryHull q = queryHull(fig, straight);
        if (collisionScore(q.hull(), current ? current->members : everyBox(boxCount)) <= 0) {
            fig.vx = 0;
            fig.vy = 0;
            return;
        }
    }

    const std::int64_t supt = queryHull(fig).supt;
    endFall(fig);
    if (wrapAdd(bottom0, landingReach) >= supt)
        (*fig.pos)[2] += static_cast<double>(wrapSub(supt, bottom0));
    else
        fig.pos = start;
    const Vec3d P = *fig.pos;
    setPos(fig, P, false);

    // Nudged along +x and -y in growing steps until the figure fits where it landed.
    const std::vector<std::int64_t> all = everyBox(boxCount);
    const auto accepted = [&] {
        return collisionScore(queryHull(fig).hull(), all) <= 0 && (*fig.pos)[2] == P[2];
    };
    for (std::int64_t k = 0; !accepted(); ++k) {
        if (k == nudgeAttempts - 1) {
            setPos(fig, P, false);
            break;
        }
        const double offset = static_cast<double>(wrapMul(nudgeStep, k));
        setPos(fig, (k & 1) == 0 ? Vec3d{P[0] + offset, P[1], P[2]} : Vec3d{P[0], P[1] - offset, P[2]}, false);
    }
    setPos(fig, *fig.pos, true);

    const char* landing = vIn >= -319 ? "LAND_SOFT" : vIn >= -639 ? "LAND_MEDIUM" : "LAND_HARD";
    requestMotion(fig, landing, false);
}

void World::bounceCollision(Figure& fig, const Vec3d& start) {
    const Vec3d from = fig.prevPos.value_or(start);
    for (std::size_t i = 0; i < 3; ++i) fig.step[i] = truncToInt64((*fig.pos)[i] - from[i]);
    if (fig.falling) endFall(fig);
    bounce(fig);
}

void World::bounce(Figure& fig) {
    if (!fig.pos) return;
    const Vec3d start = *fig.pos;
    std::vector<PhysBox> boxScratch;
    const std::size_t boxCount = boxList(boxScratch).size();

    // The axis sets tried, in order, as bit masks of x (1), y (2) and z (4).
    constexpr int axisSets[] = {1, 2, 4, 3, 5, 6};
    int chosen = 7;
    bool found = false;
    for (const int set : axisSets) {
        Vec3d trial = start;
        for (std::size_t i = 0; i < 3; ++i)
            if (set & (1 << i)) trial[i] -= static_cast<double>(fig.step[i]);
        mover(fig, trial);
        const Hull h = hull(fig, *fig.pos);
        const std::optional<PhysArea> now = area(fig);
        if (h.lo[2] <= support(h.lo, h.hi, now ? &*now : nullptr)) continue;
        const std::optional<PhysArea> current = updateArea(fig, *fig.pos);
        const QueryHull q = queryHull(fig, *fig.pos);
        if (collisionScore(q.hull(), current ? current->members : everyBox(boxCount)) > 0) continue;
        chosen = set;
        found = true;
        break;
    }
    if (!found) mover(fig, *fig.pos);

    IntVec3 v{fig.vx, fig.vy, fig.vz};
    for (std::size_t i = 0; i < 3; ++i)
        if (chosen & (1 << i)) v[i] = wrapNeg(v[i]);
    const auto damp = [&](std::int64_t x) { return wrapSub(x, shr(wrapMul(x, fig.elasticity), 8)); };
    fig.vx = damp(v[0]);
    fig.vy = damp(v[1]);
    fig.vz = damp(v[2]);
    for (std::int64_t& s : fig.step) s = damp(s);

    if (const std::optional<std::int64_t> sample = soundIndex(ScriptValue::ofStr("_" + fig.type + "_BOUNCE")))
        playSound(*sample, bumpVolume, 0, false, bumpPriority, &fig, nullptr);
}

}  // namespace quarvane
