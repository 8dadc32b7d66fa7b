// Missiles: launching them with FIRE and MAKEMISSILE, the resolver of a script value as a point,
// their flight and hits once a tick, and the payloads they carry.
//
// Launch arithmetic is the game's own, in integers that wrap rather than overflow: saves and
// replays depend on the exact rows and velocities, and a hostile script may pass any number.
#include <algorithm>
#include <cmath>

#include "formats/Angles.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "formats/Scene.h"
#include "formats/SkeletonPose.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/ItemRules.h"
#include "world/Missile.h"
#include "world/MotionMaths.h"
#include "world/ScriptArgs.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// How far the push-out from the owner's hull goes before it gives up.
constexpr int pushOutSteps = 1000;

// A script speed or length in world units: x 80 / 10, then 8 bits up (2048 for ordinary values).
std::int64_t scriptScale(std::int64_t value) { return wrap32(shl(truncDiv(wrapMul(value, 80), 10), 8)); }

IntVec3 negated(const IntVec3& v) { return {wrapNeg(v[0]), wrapNeg(v[1]), wrapNeg(v[2])}; }

// aimRows uses this to spot a direction that cannot be normalised, such as zero velocity.
bool isZero(const IntVec3& v) { return v == IntVec3{}; }

// The midpoint of two corners as the game takes it: the sum x 256 / 512, truncated, in 32 bits.
std::int64_t centre(std::int64_t lo, std::int64_t hi) { return wrap32(truncDiv(wrapMul(wrapAdd(lo, hi), 256), 512)); }

}  // namespace

// The hit is cleared first, so a hit stands only for this move. tickMissile consumes it later
// through missileHit.
void World::moveMissile(Missile& missile) {
    missile.hit.reset();
    const IntVec3 p = ipos(missile);
    missile.step = velocityStep(missile.vel, 512);
    IntVec3 target;
    for (std::size_t i = 0; i < 3; ++i) target[i] = wrap32(wrapAdd(p[i], missile.step[i]));
    // A carrying missile (noCollide) jumps straight to its target, with no wall or figure tests.
    if (missile.noCollide) {
        missile.pos = asDoubles(target);
        return;
    }
    IntVec3 e;
    // e is the box's full size per axis, twice the extent, matching missileBox.
    for (std::size_t i = 0; i < 3; ++i) e[i] = wrap32(wrapMul(missile.extent[i], 2));
    const std::int64_t emin = std::min({e[0], e[1], e[2]});
    std::int64_t n = 0;
    // The move is split only when the box has size on every axis and the step reaches the box's
    // size on some axis. Example: step length 100 and emin 30 give 25600/30 = 853, and 853 >> 8 =
    // 3 substeps.
    if (emin >= 1 && (std::abs(missile.step[0]) >= e[0] || std::abs(missile.step[1]) >= e[1] ||
                      std::abs(missile.step[2]) >= e[2])) {
        const std::int64_t length = approxLength(missile.step[0], missile.step[1], missile.step[2]);
        n = wrap16(shr(wrap32(truncDiv(wrapMul(length, 256), emin)), 8));
    }
    IntVec3 prev = p;
    if (n >= 1) {
        IntVec3 sub;
        // Each substep is truncated: with 3 substeps, a step of 100 gives 33, so the points tested
        // are p+33, p+66 and p+99, and the target p+100 is tested afterwards.
        for (std::size_t i = 0; i < 3; ++i) sub[i] = wrap32(truncDiv(wrapMul(missile.step[i], 256), wrapMul(n, 256)));
        for (std::int64_t j = 1; j <= n; ++j) {
            IntVec3 q;
            for (std::size_t i = 0; i < 3; ++i) q[i] = wrap32(wrapAdd(p[i], wrapMul(sub[i], j)));
            // itemBlocked receives the start, the blocked point, the last free point and the step
            // scaled to j-1 of n.
            if (pointBlocked(missile, q)) {
                itemBlocked(missile, p, q, prev, scaleStep(missile.step, j - 1, n));
                return;
            }
            // Once missileTouch records a hit it returns early, so the first figure touched along
            // the path is the one hit.
            missileTouch(missile, q);
            prev = q;
        }
    }
    // With no substeps, prev is still p and the travelled step passed on is zero.
    if (pointBlocked(missile, target)) {
        itemBlocked(missile, p, target, prev, n >= 1 ? scaleStep(missile.step, n, n) : IntVec3{});
        return;
    }
    missileTouch(missile, target);
    // The position advances only when the target is free; otherwise itemBlocked has already dealt
    // with the move.
    missile.pos = asDoubles(target);
}

void World::missileTouch(Missile& missile, const IntVec3& at) {
    if (missile.hit) return;
    const Hull box = missileBox(missile, at);
    // Figures are tried in table order; hidden figures and figures without a position are skipped.
    for (const std::shared_ptr<Figure>& fig : figures.values()) {
        if (!fig->pos || fig->hidden) continue;
        Hull h = hull(*fig, *fig->pos);
        std::optional<PhysArea> within = area(*fig);
        const std::int64_t sup = support(h.lo, h.hi, within ? &*within : nullptr);
        const std::int64_t rootZ = rootHeight(*fig);
        // The part of a hull sunk below its floor is not hit.
        if (h.lo[2] < sup && sup < h.hi[2] && h.lo[2] >= wrapAdd(sup, rootZ)) h.lo[2] = sup;
        if (boxesOverlap(box.lo, box.hi, h.lo, h.hi)) {
            missile.hit = fig;
            return;
        }
    }
}

void World::tickMissile(Missile& missile) {
    // finishedBeforeFlight, set by spawnMissile for a missile born blocked, skips flight and goes
    // straight to HIT_WALL.
    if (missile.dist != Missile::finishedBeforeFlight) {
        if (!missile.noCollide && missileHit(missile)) return;
        const bool spinning = missile.spin != IntVec3{};
        missile.setRows(spinning ? MissileRules::spinRows(missile.rows, missile.spin) : aimRows(missile));
        // Example: dist 2048 with a step of length 300 leaves 248 after six ticks. On the seventh
        // it reaches -52, so HIT_WALL runs. A zero velocity also ends the flight.
        missile.dist = wrapSub(missile.dist, approxLength(missile.step[0], missile.step[1], missile.step[2]));
        if (missile.dist >= 0 && approxLength(missile.vel[0], missile.vel[1], missile.vel[2]) != 0) return;
    }
    runMissileBlock(missile, missile.type + "_HIT_WALL", nullptr);
    destroyMissile(missile);
}

bool World::missileHit(Missile& missile) {
    const std::shared_ptr<Figure> target = std::move(missile.hit);
    missile.hit.reset();
    if (!target) return false;
    const std::shared_ptr<Figure>* now = figures.get(target->name);
    // The hit counts only if that exact figure is still in the table under its name and is not
    // invulnerable. Otherwise the missile flies on.
    if (!now || now->get() != target.get() || target->invulnerable) return false;
    // A reflective missile is turned, not destroyed: a yaw of 5..355 degrees and a pitch of
    // -20..20 degrees, drawn from the world's generator, so replays depend on these draws. The
    // speed is kept through the integer square root.
    if (missile.reflective && prop(*target, "IS_REFLECTIVE", 0) != 0) {
        const std::int64_t speed =
            isqrt(wrapAdd(wrapAdd(wrapMul(missile.vel[0], missile.vel[0]), wrapMul(missile.vel[1], missile.vel[1])),
                          wrapMul(missile.vel[2], missile.vel[2])));
        const IntVec3 f = MissileRules::unit24(IntVec3{missile.vel[0], missile.vel[1], 0});
        const double a = static_cast<double>(rng.randbelow(351) + 5) * radiansPerDegree;
        const double b = static_cast<double>(rng.randbelow(41) - 20) * radiansPerDegree;
        const auto fx = static_cast<double>(f[0]);
        const auto fy = static_cast<double>(f[1]);
        const IntVec3 turned{roundHalfEven((std::cos(a) * fx - std::sin(a) * fy) * std::cos(b)),
                             roundHalfEven(std::cos(b) * (std::sin(a) * fx + std::cos(a) * fy)),
                             roundHalfEven(std::sin(b) * 256)};
        // The turned direction is scaled back by the old speed, and missileHit returns false so
        // flight continues.
        for (std::size_t i = 0; i < 3; ++i) missile.vel[i] = wrap32(shr(wrapMul(turned[i], speed), 8));
        return false;
    }
    const ScriptVM* machine = vm();
    std::string block = missile.type + "_HIT_" + target->name;
    // A block for this exact target, <type>_HIT_<figure name>, takes precedence over the general
    // <type>_HIT.
    if (!machine || !machine->blocks.contains(block)) block = missile.type + "_HIT";
    runMissileBlock(missile, block, target.get());
    destroyMissile(missile);
    return true;
}

void World::runMissileBlock(Missile& missile, const std::string& block, const Figure* fig) {
    ScriptVM* machine = vm();
    // A block the scripts do not define makes the hit or wall event a no-op. The spawned process
    // sees the missile as its current item and the target, if any, as its current figure.
    if (!machine || !machine->blocks.contains(block)) return;
    ScriptContext context;
    if (fig) context.curFig = fig->name;
    context.curItem = missile.key;
    context.owner = "level";
    machine->spawn(ScriptValue::ofStr(block), {}, context, true, std::nullopt);
}

void World::destroyMissile(Missile& missile) {
    // The dead flag lets both the hit and the wall paths call this without repeating the work.
    if (missile.dead) return;
    missile.dead = true;
    if (missile.sound != 0) stopSound(missile.sound);
    // The payload is released before the missile leaves the table, so a carried figure is set down
    // at its last carried place.
    if (missile.carried) detachCarried(missile);
    if (const auto* entry = items.get(missile.key); entry && entry->get() == &missile) {
        // Keep the missile alive while the rest of this runs: the table may hold the last reference.
        const std::shared_ptr<Item> keep = *entry;
        items.remove(missile.key);
        endMissileProcesses(missile);
        return;
    }
    endMissileProcesses(missile);
}

void World::endMissileProcesses(Missile& missile) {
    ScriptVM* machine = vm();
    if (!machine) return;
    // With no caller, every process referring to the missile is ended; the missile's own
    // placeholder process goes next.
    killItemReferents(&missile, nullptr);
    if (ScriptProcess* placeholder = machine->process(missile.handle)) machine->finish(*placeholder);
}

ItemPose World::carryPose(const Missile& missile, const Carried& payload) const {
    const std::string prop = "ON_" + missile.type;
    std::vector<std::string> texts;
    if (const auto* item = std::get_if<std::shared_ptr<Item>>(&payload)) {
        // An item's ON_<type> property is looked up by its type, a figure's through its name and
        // type.
        texts = itemProp((*item)->type, prop).value_or(std::vector<std::string>{});
    } else {
        texts = figurePropTexts(*std::get<std::shared_ptr<Figure>>(payload), prop);
    }
    // The missile's matrix is its rows over 256, kept in step by setRows.
    const Mat3 base = missile.matrix.value_or(Mat3::identity);
    const ItemRules::Attachment placed =
        ItemRules::attach(base, missile.pos.value_or(Vec3d{}), ItemRules::attachmentNumbers(texts));
    return ItemPose{placed.pos, placed.matrix};
}

void World::placeCarried(Missile& missile) {
    if (!missile.carried) return;
    const ItemPose pose = carryPose(missile, *missile.carried);
    if (const auto* item = std::get_if<std::shared_ptr<Item>>(&*missile.carried)) {
        (*item)->pos = pose.pos;
        (*item)->matrix = pose.matrix;
    } else {
        // A figure keeps its heading and motion; it only goes where the missile takes it.
        Figure& fig = *std::get<std::shared_ptr<Figure>>(*missile.carried);
        fig.pos = pose.pos;
        fig.prevPos = pose.pos;
        fig.lastGood = pose.pos;
    }
}

void World::detachCarried(Missile& missile) {
    if (!missile.carried) return;
    const Carried payload = std::move(*missile.carried);
    missile.carried.reset();
    if (const auto* item = std::get_if<std::shared_ptr<Item>>(&payload)) {
        (*item)->owner.reset();
        (*item)->slot.reset();
    } else if (const auto* fig = std::get_if<std::shared_ptr<Figure>>(&payload)) {
        (*fig)->carrier.reset();
        // A figure is put back through setPos at the place it was carried to; an item only loses
        // its owner and its CARRIED slot.
        if ((*fig)->pos) setPos(**fig, *(*fig)->pos, true);
    }
}

IntVec3 World::ipos(const Item& item) {
    if (!item.pos) return {};
    return truncated(*item.pos);
}

// The box reaches extent on each side of `at`, so its size is 2 × extent per axis.
Hull World::missileBox(const Item& item, const IntVec3& at) {
    Hull box;
    for (std::size_t i = 0; i < 3; ++i) {
        box.lo[i] = wrapSub(at[i], item.extent[i]);
        box.hi[i] = wrapAdd(at[i], item.extent[i]);
    }
    return box;
}

void World::missileTypeProps(Missile& missile) { typePhysics(missile); }

FixedMat3 World::aimRows(const Missile& missile) const {
    using namespace MissileRules;
    // The forward row points against the velocity, matching spawnMissile's negation of rows 0 and
    // 1. The side row is forward × the old up row, and the new up row is side × forward.
    const IntVec3 f = unit24(negated(missile.vel));
    const IntVec3 s = unit24(cross24(f, missile.rows[2]));
    // A zero velocity, or one parallel to the old up row, gives a zero row, and the old rows are
    // kept.
    if (isZero(f) || isZero(s)) return missile.rows;
    return {s, f, unit24(cross24(s, f))};
}

// The lookup order is waypoints, then physics boxes (names compared upper-cased), then triggers
// (exact name), then a figure or item. The first match wins, so a waypoint hides a figure of the
// same name.
std::optional<IntVec3> World::scriptPoint(const ScriptProcess& process, const ScriptValue& value) {
    const std::string name = upper(value);
    if (const auto way = data.waypoints.find(name); way != data.waypoints.end()) return rounded(way->second);
    for (const Phys& phys : data.phys) {
        if (latin1UpperCased(phys.name) != name) continue;
        IntVec3 point;
        // Example: lo 100 and hi 201 give 301 × 256 / 512 = 150, truncated toward zero; -100 and
        // -201 give -150.
        for (std::size_t i = 0; i < 3; ++i) point[i] = centre(truncToInt64(phys.lo[i]), truncToInt64(phys.hi[i]));
        return point;
    }
    for (const Trigger& trigger : data.triggers) {
        if (trigger.name != name) continue;
        IntVec3 point;
        for (std::size_t i = 0; i < 3; ++i) point[i] = centre(trigger.lo[i], trigger.hi[i]);
        return point;
    }
    const ScriptObject object = scriptObject(process, ScriptValue::ofStr(name));
    if (object.item) {
        // An item without an engine position yields no point.
        if (const std::optional<Vec3d> at = itemEnginePos(*object.item)) return rounded(*at);
    } else if (object.fig && object.fig->pos) {
        return rounded(*object.fig->pos);
    }
    return std::nullopt;
}

std::int64_t World::cmdFire(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    // Non-text arguments count as empty, so they fail the check below.
    const auto text = [&](std::size_t i) { return i < args.size() && args[i].isStr() ? args[i].asStr() : std::string(); };
    if (args.size() < 3 || text(0).empty() || text(1).empty() || text(2).empty()) {
        warn("FIRE: needs a type, a start and a destination");
        return 0;
    }
    const std::string type = latin1UpperCased(text(0));
    const bool at = latin1UpperCased(text(2)) == "AT";
    std::vector<std::int64_t> ints;
    for (std::size_t i = 3; i < args.size(); ++i)
        if (args[i].isInt()) ints.push_back(args[i].asInt());
    // Integers are taken in order from the fourth argument on, skipping other values, and padded
    // with zeros. Example: FIRE BOLT GUARD AT 10 20 30 5 gives 10,20,30,5,0,0,0, so the
    // destination is (2560,5120,7680) and the speed is 5.
    ints.resize(std::max<std::size_t>(ints.size(), at ? 7 : 4), 0);

    const std::optional<IntVec3> start = scriptPoint(process, args[1]);
    std::optional<IntVec3> destination;
    std::int64_t speed = ints[0];
    IntVec3 spin{ints[1], ints[2], ints[3]};
    if (at) {
        destination = IntVec3{wrapMul(ints[0], 256), wrapMul(ints[1], 256), wrapMul(ints[2], 256)};
        speed = ints[3];
        spin = {ints[4], ints[5], ints[6]};
    } else {
        destination = scriptPoint(process, args[2]);
    }
    if (!start || !destination) {
        warn("FIRE " + pyStr(args[0]) + " " + pyStr(args[1]) + " " + pyStr(args[2]) + ": no such object");
        return 0;
    }

    using namespace MissileRules;
    const IntVec3 delta{wrapSub((*destination)[0], (*start)[0]), wrapSub((*destination)[1], (*start)[1]),
                        wrapSub((*destination)[2], (*start)[2])};
    const IntVec3 forward = unit24(delta);
    // The up row comes from the start point's own coordinates, as the game takes it.
    IntVec3 up = unit24(cross24(*start, forward));
    IntVec3 side = cross24(forward, up);
    // Up and side are flipped together, which keeps side = forward × up true.
    if (up[2] < 0) {
        up = negated(up);
        side = negated(side);
    }
    // The flight length is the distance to the destination, so a missile that hits nothing ends
    // near it with HIT_WALL. No owner is passed, so there is no push-out.
    const std::shared_ptr<Missile> missile = spawnMissile(type, *start, FixedMat3{side, forward, up}, scriptScale(speed),
                                                          approxLength(delta[0], delta[1], delta[2]), spin, nullptr);

    // Only the first CARRY counts. A figure payload takes precedence over an item one. noCollide
    // is set after spawnMissile, so the blocked-at-spawn test has already run with collisions on.
    // A CARRY in last place still turns collisions off, with no payload.
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (!args[i].isStr() || latin1UpperCased(args[i].asStr()) != "CARRY") continue;
        missile->noCollide = true;
        if (i + 1 < args.size()) {
            ScriptObject payload = scriptObject(process, args[i + 1]);
            if (payload.fig) {
                payload.fig->carrier = missile->name;
                missile->carried = Carried(std::move(payload.fig));
            } else if (payload.item) {
                payload.item->owner = missile->name;
                payload.item->slot = "CARRIED";
                missile->carried = Carried(std::move(payload.item));
            }
        }
        break;
    }
    return missile->handle;
}

std::int64_t World::cmdMakeMissile(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    std::vector<std::string> texts;
    std::vector<std::int64_t> ints;
    const auto take = [&](const ScriptValue& value) {
        if (value.isStr()) texts.push_back(value.asStr());
        else if (value.isInt()) ints.push_back(value.asInt());
    };
    // List arguments are flattened one level. Text and integers are sorted into separate lists,
    // keeping their order: texts[0] is the type, texts[1] the limb; ints are speed, distance and
    // the three spin values.
    for (const ScriptValue& arg : args) {
        if (!arg.isList()) take(arg);
        else
            for (const ScriptValue& element : arg.asList()) take(element);
    }
    ints.resize(std::max<std::size_t>(ints.size(), 5), 0);
    if (texts.empty()) {
        warn("MAKEMISSILE: needs a missile type");
        return 0;
    }

    const std::shared_ptr<Figure> fig = figure(process.curFig);
    IntVec3 start{};
    FixedMat3 rows{};
    // The current item takes precedence over the limb.
    const std::shared_ptr<Item>* held = process.curItem ? items.get(*process.curItem) : nullptr;
    if (held) {
        // From the item: along its own rows, turned against them.
        const std::optional<ItemPose> pose = itemWorldPose(**held);
        if (!pose) return 0;
        start = rounded(pose->pos);
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c) rows[r][c] = wrapNeg(roundHalfEven(256 * pose->matrix.r[r][c]));
    } else {
        // From the base of a limb of the current figure, along the limb.
        if (!fig || !fig->pos || !fig->assets || texts.size() < 2) return 0;
        const Skeleton& skeleton = fig->assets->assets->skeleton;
        const std::string wanted = latin1UpperCased(texts[1]);
        const auto limb = std::find_if(skeleton.limbs.begin(), skeleton.limbs.end(),
                                       [&](const Limb& l) { return latin1UpperCased(l.name) == wanted; });
        if (limb == skeleton.limbs.end()) return 0;
        const auto li = static_cast<std::size_t>(limb - skeleton.limbs.begin());
        SolvedPose solved;
        if (fig->frames && !fig->frames->empty()) {
            const auto last = static_cast<std::int64_t>(fig->frames->size()) - 1;
            // Without frames, the skeleton's unposed solve is used.
            solved = solve(skeleton, (*fig->frames)[static_cast<std::size_t>(std::clamp<std::int64_t>(fig->idx, 0, last))]);
        } else {
            solved = solve(skeleton);
        }
        const Mat3& rot = solved.rot[li];
        const std::int64_t length = limb->length;
        Vec3d tip = solved.start[li];
        for (std::size_t k = 0; k < 3; ++k) tip[k] += rot.r[1][k] * static_cast<double>(length);

        // The limb's rotation rows are only turned by the heading (placed at the origin), then
        // scaled by 256.
        const std::vector<Point3> turned = Scene::place(rot.r, Point3{0, 0, 0}, -fig->heading);
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c) rows[r][c] = roundHalfEven(turned[r][c] * 256);
        const Point3 placed = Scene::place(std::span<const Point3>(&tip, 1), *fig->pos, -fig->heading).front();
        for (std::size_t k = 0; k < 3; ++k)
            start[k] = wrap32(wrapSub(roundHalfEven(placed[k]), shr(wrapMul(rows[1][k], length), 8)));
    }

    // fig is passed as owner in both branches, so with a current figure the missile is pushed out
    // of its hull even when launched from the item.
    const std::shared_ptr<Missile> missile =
        spawnMissile(latin1UpperCased(texts[0]), start, rows, scriptScale(ints[0]), scriptScale(ints[1]),
                     IntVec3{ints[2], ints[3], ints[4]}, fig);
    return missile->handle;
}

std::shared_ptr<Missile> World::spawnMissile(const std::string& type, const IntVec3& start, const FixedMat3& rows,
                                             std::int64_t speed, std::int64_t dist, const IntVec3& spin,
                                             const std::shared_ptr<Figure>& owner) {
    std::string name = type;
    // The key is the type if it is free, otherwise type_2, type_3 and so on, the first that is
    // free.
    for (std::int64_t n = 2; items.contains(name); ++n) name = type + "_" + std::to_string(n);
    auto missile = std::make_shared<Missile>(name, type);
    // The missile is added to the table before anything else, under its unique key.
    addItem(missile);
    missileTypeProps(*missile);
    missile->pos = asDoubles(start);
    // The stored rows have rows 0 and 1 negated; the velocity below uses the rows as passed.
    missile->setRows(FixedMat3{negated(rows[0]), negated(rows[1]), rows[2]});

    // Example: a script speed of 1 scales to 2048; 2048 × 256 / 7680 = 68, so row 1 = (0,256,0)
    // gives a velocity of (0,68,0).
    const std::int64_t k = wrap32(truncDiv(shl(speed, 8), 7680));
    for (std::size_t i = 0; i < 3; ++i) missile->vel[i] = wrap32(shr(wrapMul(rows[1][i], k), 8));

    if (owner && owner->pos) {
        const Hull hull = queryHull(*owner, owner->pos).hull();
        IntVec3 p = ipos(*missile);
        int steps = 0;
        bool clear = false;
        // The missile is moved at least once, one row-1 step per try, until its box clears the
        // owner's hull. After 1000 tries the last point is used anyway, with a warning.
        while (steps < pushOutSteps && !clear) {
            for (std::size_t i = 0; i < 3; ++i) p[i] = wrapAdd(p[i], rows[1][i]);
            ++steps;
            const Hull box = missileBox(*missile, p);
            clear = !boxesOverlap(box.lo, box.hi, hull.lo, hull.hi);
        }
        if (!clear) warn(type + ": could not push the missile out of " + owner->name);
        missile->pos = asDoubles(p);
    }

    missile->dist = dist;
    missile->spin = {wrap16(spin[0]), wrap16(spin[1]), wrap16(spin[2])};
    missile->ownerFig = owner;
    // destroyMissile finishes the process behind this handle.
    if (ScriptVM* machine = vm()) missile->handle = machine->nativeHandle("MISSILE", "level");

    if (const auto fire = soundIndex(ScriptValue::ofStr(type + "_FIRE")))
        playSound(*fire, 255, 0, false, 1, nullptr, nullptr);
    // The travel sound loops and is tied to the missile; destroyMissile stops it through `sound`.
    if (const auto travel = soundIndex(ScriptValue::ofStr(type + "_TRAVEL")))
        missile->sound = playSound(*travel, 255, 0, true, 1, nullptr, missile.get());

    if (!missile->noCollide) {
        // A missile born inside something does not fly: its first tickMissile runs HIT_WALL and
        // destroys it.
        if (pointBlocked(*missile, ipos(*missile))) {
            missile->dist = Missile::finishedBeforeFlight;
            missile->vel = {0, 0, 0};
        }
    }
    return missile;
}

}  // namespace quarvane
