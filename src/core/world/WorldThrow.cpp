// Thrown and free items: the physics an item type gives its items, THROWCURITEM letting an item go
// with a push, and once a tick every loose item with a velocity falling, stepping and settling
// against the level's physics boxes, stopping or bouncing.
//
// The arithmetic is the game's own, in integers that wrap rather than overflow: replays depend on
// the exact positions and velocities, and a hostile script may pass any number.
#include <algorithm>
#include <array>

#include "formats/FixedRotation.h"
#include "formats/IntMath.h"
#include "script/ScriptProcess.h"
#include "world/Figure.h"
#include "formats/PlainText.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/MotionMaths.h"
#include "world/World.h"

namespace quarvane {

namespace {

// Below this fall speed gravity stops adding to it.
constexpr std::int64_t terminalFall = -1279;
// Subtracted from the vertical velocity each tick. It is also the settling limit in itemBlocked: a
// falling item whose bounce leaves a vertical speed of at most this much stops dead.
constexpr std::int64_t gravityPerTick = 102;
// An EXTENT length in centimetres becomes cm × 2048 / 100 units. For example, 50 cm gives 102400 /
// 100 = 1024 units.
constexpr std::int64_t unitsPerMetre = 2048;
constexpr std::int64_t centimetresPerMetre = 100;

// v less its elasticity share: v - ((v x elasticity) >> 8), in 32 bits.
std::int64_t damped(std::int64_t v, std::int64_t elasticity) {
    // Worked example with the default elasticity of 200: v = 1000 gives 1000 × 200 = 200000,
    // shifted right by 8 is 781, so the result is 1000 − 781 = 219. The item keeps about a fifth
    // of its speed.
    return wrap32(wrapSub(v, wrap32(shr(wrapMul(v, elasticity), 8))));
}

}  // namespace

// Runs once per item, and never for a Missile. The flag is set before the type is read, so a type
// with no usable properties is not read again on every tick moveFreeItem calls this.
void World::loadItemPhysics(Item& item) {
    if (item.physicsLoaded || dynamic_cast<const Missile*>(&item)) return;
    item.physicsLoaded = true;
    typePhysics(item);
}

// The defaults are not bouncy, not reflective, gravity on and elasticity 200. A property that is
// absent, empty or not a number keeps its default.
void World::typePhysics(Item& item) {
    // A property's first word as a decimal number, else the default.
    const auto number = [&](const std::string& prop, std::int64_t fallback) {
        const auto words = itemProp(item.type, prop);
        if (!words || words->empty()) return fallback;
        return parseDecimal(words->front(), true).value_or(fallback);
    };
    item.bouncy = number("IS_BOUNCY", 0) != 0;
    item.reflective = number("IS_REFLECTIVE", 0) != 0;
    item.gravity = number("HAS_GRAVITY", 1) != 0;
    item.elasticity = number("ELASTICITY", 200);
    const auto extent = itemProp(item.type, "EXTENT");
    // With fewer than three EXTENT words, the item's extent is left exactly as it was.
    if (!extent || extent->size() < 3) return;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        // A word that does not parse gives 0 for that axis, which turns off sub-stepping in
        // moveFreeItem (m is then not above 0).
        const std::int64_t centimetres = parseDecimal((*extent)[axis], true).value_or(0);
        // A length beyond any level wraps rather than overflowing; ordinary ones convert exactly.
        item.extent[axis] = static_cast<std::int64_t>(static_cast<std::uint64_t>(centimetres) * unitsPerMetre) /
                            centimetresPerMetre;
    }
}

// Tests the item's hull at the point against every box boxList yields. Any positive collision
// score counts as blocked.
bool World::pointBlocked(const Item& item, const IntVec3& at) {
    std::vector<PhysBox> scratch;
    std::vector<std::int64_t> every(boxList(scratch).size());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::int64_t>(i);
    return collisionScore(missileBox(item, at), every) > 0;
}

// Needs both the process's current figure and its current item. Without either it only warns.
void World::cmdThrowCurItem(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    const std::shared_ptr<Figure> fig = figure(process.curFig);
    if (!fig) {
        warn("THROWCURITEM: no current figure (error 0x4d)");
        return;
    }
    const std::shared_ptr<Item>* found = items.get(process.curItem.value_or(std::string()));
    if (!found) {
        warn("THROWCURITEM: no current item (error 0x62)");
        return;
    }
    Item& item = **found;
    std::vector<std::int64_t> numbers;
    // Integer arguments, and integers inside list arguments, are flattened in order. Anything else
    // is skipped. numbers[0] is the pitch and numbers[1] the speed.
    for (const ScriptValue& arg : args) {
        if (arg.isInt()) numbers.push_back(arg.asInt());
        else if (arg.isList())
            for (const ScriptValue& element : arg.asList())
                if (element.isInt()) numbers.push_back(element.asInt());
    }
    // A missing pitch or speed reads as 0.
    numbers.resize(std::max<std::size_t>(numbers.size(), 2), 0);

    // The pose is read before the owner and slot are cleared below. With no pose the item stays
    // held and nothing changes.
    const std::optional<ItemPose> pose = itemWorldPose(item);
    if (!pose) return;
    item.owner.reset();
    item.slot.reset();
    // Rounded to whole units because moveFreeItem steps in integers from ipos.
    item.pos = asDoubles(rounded(pose->pos));
    item.matrix = pose->matrix;
    loadItemPhysics(item);
    // The push follows the throwing figure's orientation, not the item's own. addLeap adds to the
    // item's velocity rather than replacing it.
    FixedMat3 rows = orientation(*fig);
    addLeap(item, rows, numbers[0], numbers[1]);
}

void World::moveFreeItem(Item& item) {
    loadItemPhysics(item);
    // Gravity only adds while vz ≥ −1279. For example, −1200 becomes −1302, and from then on vz
    // stays where it is.
    if (item.gravity && item.vel[2] >= terminalFall) item.vel[2] = wrap32(wrapSub(item.vel[2], gravityPerTick));
    const IntVec3 from = ipos(item);
    item.step = velocityStep(item.vel, 512);
    IntVec3 to;
    for (std::size_t i = 0; i < 3; ++i) to[i] = wrap32(wrapAdd(from[i], item.step[i]));
    // Items that do not collide jump straight to the target with no tests.
    if (item.noCollide) {
        item.pos = asDoubles(to);
        return;
    }

    IntVec3 ext2;
    // Doubled extents are the item's full widths per axis.
    for (std::size_t i = 0; i < 3; ++i) ext2[i] = wrap32(wrapMul(item.extent[i], 2));
    const std::int64_t m = std::min({ext2[0], ext2[1], ext2[2]});
    bool longStep = false;
    // A step at least as long as the item's width on some axis could pass through a thin box, so
    // such steps are sampled along the way.
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(item.step[i]) >= ext2[i]) longStep = true;
    // Requiring m > 0 keeps a zero or negative width out of the division below.
    if (m > 0 && longStep) {
        const std::int64_t len = approxLength(item.step[0], item.step[1], item.step[2]);
        // n is roughly len / m. For example, len 3000 and m 1024 give 768000 / 1024 = 750, and 750
        // >> 8 = 2 samples.
        const std::int64_t n = wrap16(shr(truncDiv(wrapMul(len, 256), m), 8));
        if (n >= 1) {
            IntVec3 sub;
            // Each sub-step is step / n, truncated. For example, 3000 over n = 2 gives 1500.
            for (std::size_t i = 0; i < 3; ++i) sub[i] = truncDiv(wrapMul(item.step[i], 256), wrapMul(n, 256));
            IntVec3 previous = from;
            // Truncation can leave the last sample short of `to`, so the full target is still
            // tested afterwards.
            for (std::int64_t j = 1; j <= n; ++j) {
                IntVec3 point;
                for (std::size_t i = 0; i < 3; ++i) point[i] = wrap32(wrapAdd(from[i], wrapMul(sub[i], j)));
                // The first blocked sample becomes the target. The last free sample is where a
                // stopping item is put back.
                if (pointBlocked(item, point)) {
                    itemBlocked(item, from, point, previous, std::nullopt);
                    return;
                }
                previous = point;
            }
        }
    }
    if (pointBlocked(item, to)) itemBlocked(item, from, to, from, std::nullopt);
    else item.pos = asDoubles(to);
}

// Picks the solid box the hull overlaps most, then bounces or stops the item. After that it plays
// the bonk sound for the box's surface.
void World::itemBlocked(Item& item, const IntVec3& from, const IntVec3& to, const IntVec3& last,
                        const std::optional<IntVec3>& stoppedStep) {
    const Hull box = missileBox(item, to);
    std::vector<PhysBox> scratch;
    const std::vector<PhysBox>& list = boxList(scratch);
    std::optional<std::size_t> hit;
    std::int64_t best = 0;
    // Only boxes in solidState, with a positive overlap on all three axes, are scored.
    for (std::size_t b = 0; b < list.size(); ++b) {
        if (list[b].state != solidState) continue;
        std::array<std::int64_t, 3> d{};
        bool positive = true;
        for (std::size_t i = 0; i < 3; ++i) {
            d[i] = wrap32(wrapSub(std::min(box.hi[i], list[b].hi[i]), std::max(box.lo[i], list[b].lo[i])));
            if (d[i] <= 0) positive = false;
        }
        if (!positive) continue;
        // The overlap volume is scaled down in 32 bits. For example, d = (512, 512, 256): 512 ×
        // 512 >> 8 = 1024, and 1024 × 256 >> 8 = 1024. On a tie the earlier box keeps the hit.
        const std::int64_t measure = std::abs(wrap32(shr(wrapMul32(wrap32(shr(wrapMul32(d[1], d[0]), 8)), d[2]), 8)));
        if (measure > best) {
            best = measure;
            hit = b;
        }
    }
    // Reflection is only read for a hit index that also has an entry in data.phys.
    const bool reflect = hit && *hit < data.phys.size() && data.phys[*hit].reflecting();

    if (item.bouncy || (item.reflective && reflect)) {
        // Single axes are tried first, then pairs. In the first set whose axes, taken back to
        // their start coordinates, leave the target free, those axes flip velocity. For example,
        // from (0,0,100) to (50,0,−20) onto a floor: {z} gives (50,0,100), which is free.
        static constexpr std::array<std::array<bool, 3>, 6> sets{{{true, false, false},
                                                                  {false, true, false},
                                                                  {false, false, true},
                                                                  {true, true, false},
                                                                  {true, false, true},
                                                                  {false, true, true}}};
        // If no set frees the item, it returns to `last` with all three axes flipped.
        IntVec3 chosen = last;
        std::array<bool, 3> set{true, true, true};
        for (const auto& candidateSet : sets) {
            IntVec3 candidate = to;
            for (std::size_t i = 0; i < 3; ++i)
                if (candidateSet[i]) candidate[i] = from[i];
            if (!pointBlocked(item, candidate)) {
                chosen = candidate;
                set = candidateSet;
                break;
            }
        }
        item.pos = asDoubles(chosen);
        const std::int64_t oldVz = item.vel[2];
        for (std::size_t i = 0; i < 3; ++i) {
            if (set[i]) item.vel[i] = wrap32(wrapNeg(item.vel[i]));
            item.vel[i] = damped(item.vel[i], item.elasticity);
            // The stored step is the damped attempted displacement, not negated.
            item.step[i] = damped(wrap32(wrapSub(to[i], from[i])), item.elasticity);
        }
        if (const auto bounce = soundIndex(ScriptValue::ofStr("_" + item.type + "_BOUNCE")))
            playSound(*bounce, 255, 0, false, 1, nullptr, &item);
        // For example, vz = −400 flips to 400, and damping gives 400 − 312 = 88, which is ≤ 102.
        // The whole velocity, horizontal included, is then zeroed.
        if (item.gravity && oldVz < 0 && set[2] && std::abs(item.vel[2]) <= gravityPerTick) item.vel = {0, 0, 0};
    } else {
        // A non-bouncing item is put back at the last free point and stops. Its step is either the
        // caller's step or the distance it actually moved.
        item.pos = asDoubles(last);
        item.vel = {0, 0, 0};
        if (stoppedStep) item.step = *stoppedStep;
        else
            for (std::size_t i = 0; i < 3; ++i) item.step[i] = wrap32(wrapSub(last[i], from[i]));
    }

    // Plays after both a bounce and a stop. A negative ambientId means there is no such sound.
    if (hit && *hit < data.phys.size()) {
        const std::int64_t bonk = ambientId("_" + item.type + "_BONK_" + data.phys[*hit].surface());
        if (bonk >= 0) playSound(bonk, 255, 0, false, 1, nullptr, &item);
    }
}

}  // namespace quarvane
