// Combat: melee hits of attacking limbs, the player's turn towards its enemy, and `damage`, where the
// world itself takes hit points from a figure and tells the scripts through stimulus labels; with
// the small services they share (figure properties, materials, object-record locals, labels and
// figure blocks).
#include <algorithm>
#include <cmath>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "formats/Scene.h"
#include "formats/SkeletonPose.h"
#include "script/ScriptProcess.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Physics.h"
#include "world/ScriptArgs.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// The attack motion kind.
constexpr std::int32_t attackKind = 1;
// The striking window: at least this many frames before it and after it.
constexpr std::int64_t strikeMargin = 4;
// A blow of at least this power is strong.
constexpr std::int64_t strongPower = 20;
// A parry needs the attacker less than this many degrees off the target's front.
constexpr double parryAngle = 110;
// Hit-point marks for the MY_HPS_ labels. A label fires for each mark that the hit crosses, from
// at or above it to below it. For example, a drop from 80 to 45 raises MY_HPS_75 and then
// MY_HPS_50, but not MY_HPS_25.
constexpr std::array<std::int64_t, 3> thresholds{75, 50, 25};
// The object-record slot that gates recoils. `damage` starts a recoil only while this slot reads
// 0, and writes 1 into it once a recoil motion has been set.
constexpr std::size_t recoilLockSlot = 3;
// A second record slot that each hit lowers by the same damage as the hit points. Unlike slot 0,
// it is clamped so it never goes below 0.
constexpr std::size_t secondPoolSlot = 7;

// The frame a figure shows: its index clamped to the frames (a save may hold any index).
const MotionFrame& shownFrame(const std::vector<MotionFrame>& frames, std::int64_t idx) {
    // The frames must not be empty, which the callers check through hasFrames first. An
    // out-of-range index is pinned to the nearest end: with 10 frames, index 12 shows frame 9 and
    // index -3 shows frame 0.
    const auto last = static_cast<std::int64_t>(frames.size()) - 1;
    return frames[static_cast<std::size_t>(std::clamp<std::int64_t>(idx, 0, last))];
}

// Checked before every shownFrame call in this file, since clamping into an empty list has no
// valid frame.
bool hasFrames(const Figure& figure) { return figure.frames && !figure.frames->empty(); }

}  // namespace

// Indexed by row plus side. The row is 0 for top, 2 for middle and 4 for bottom, and the side adds
// 1 when the attacker's relative angle is negative. So even indices end in L and odd ones in R.
const std::vector<std::string> World::hitZones{"TL", "TR", "ML", "MR", "BL", "BR"};

// Solves the skeleton for the shown frame and works out, for each limb, its end: the limb start
// plus the direction row r[1] times the limb length. The ends are then placed in the world at the
// figure's position, turned by its negated heading. The directions are only turned, because they
// are placed about the origin. The result is empty when the figure has no position, frames or
// assets, and it covers only as many limbs as the skeleton and the solved pose both have.
LimbGeometry World::limbGeometry(const Figure& figure) const {
    LimbGeometry geometry;
    if (!figure.pos || !hasFrames(figure) || !figure.assets) return geometry;
    const Skeleton& skeleton = figure.assets->assets->skeleton;
    const SolvedPose solved = solve(skeleton, shownFrame(*figure.frames, figure.idx));
    const std::size_t count = std::min({skeleton.limbs.size(), solved.start.size(), solved.rot.size()});
    std::vector<Point3> ends;
    std::vector<Point3> dirs;
    ends.reserve(count);
    dirs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vec3d& start = solved.start[i];
        const Vec3d& dir = solved.rot[i].r[1];
        const auto length = static_cast<double>(skeleton.limbs[i].length);
        ends.push_back({start[0] + dir[0] * length, start[1] + dir[1] * length, start[2] + dir[2] * length});
        dirs.push_back(dir);
    }
    geometry.ends = Scene::place(ends, *figure.pos, -figure.heading);
    geometry.dirs = Scene::place(dirs, {0, 0, 0}, -figure.heading);
    return geometry;
}

// Treats each collision volume as an axis-aligned cube with sides of twice `half`, and tests
// whether the point lies strictly inside it. Mode 0 centres the cube on the limb end; any other
// mode moves the centre back half the limb length along the limb. For example, a 200-long limb
// pointing up with its end at z 1000 is centred at z 900.
bool World::colHit(const Figure& target, const Vec3d& point, const LimbGeometry& geometry) const {
    if (!target.assets) return false;
    const FigureAssets& assets = *target.assets->assets;
    for (const ColVolume& volume : assets.col) {
        if (volume.limb < 0) continue;
        const auto limb = static_cast<std::size_t>(volume.limb);
        // A volume on a limb without an end (or a direction) in the geometry cannot be placed.
        if (limb >= geometry.ends.size() || limb >= geometry.dirs.size() || limb >= assets.skeleton.limbs.size()) continue;
        Vec3d centre = geometry.ends[limb];
        if (volume.mode != 0) {
            const double half = static_cast<double>(assets.skeleton.limbs[limb].length) * 0.5;
            for (std::size_t k = 0; k < 3; ++k) centre[k] -= geometry.dirs[limb][k] * half;
        }
        const auto half = static_cast<double>(volume.half);
        if (std::fabs(point[0] - centre[0]) < half && std::fabs(point[1] - centre[1]) < half &&
            std::fabs(point[2] - centre[2]) < half)
            return true;
    }
    return false;
}

// Checks at most one blow per attack, since hitDone stops later calls. The blow counts only while
// the frame index lies inside the striking window. With 20 frames, indices 4 through 15 can
// strike. The limb end is tested first, then a point one more limb length out along its direction.
// The height of the first point that touches the target picks the zone.
void World::updateHit(Figure& fig) {
    if (!vm()) return;
    if (fig.hitDone || fig.frozen || !fig.pos) return;
    if (!fig.motionInfo || fig.motionInfo->kind != attackKind) return;
    const std::int64_t power = fig.motionInfo->strength;
    const std::int64_t limb = fig.motionInfo->strikeLimb;
    if (!hasFrames(fig)) return;
    const auto count = static_cast<std::int64_t>(fig.frames->size());
    if (fig.idx < strikeMargin || fig.idx + 1 + strikeMargin > count) return;
    if (!fig.enemy) return;
    const std::shared_ptr<Figure> target = figure(fig.enemy);
    if (!target || !target->pos || !hasFrames(*target)) return;

    // Every figure that swings at someone claims the player's attention.
    if (const std::shared_ptr<Figure> hero = player(); hero && hero.get() != &fig) hero->enemy = fig.name;

    const LimbGeometry own = limbGeometry(fig);
    if (limb < 0 || static_cast<std::size_t>(limb) >= own.ends.size()) return;
    const Vec3d& end = own.ends[static_cast<std::size_t>(limb)];
    const Vec3d& dir = own.dirs[static_cast<std::size_t>(limb)];
    const auto length = static_cast<double>(fig.assets->assets->skeleton.limbs[static_cast<std::size_t>(limb)].length);
    const Vec3d tip{end[0] + dir[0] * length, end[1] + dir[1] * length, end[2] + dir[2] * length};

    const LimbGeometry struck = limbGeometry(*target);
    double height = 0;
    if (colHit(*target, end, struck)) height = end[2];
    else if (colHit(*target, tip, struck)) height = tip[2];
    else return;
    // Set before the guard is read, so a parried blow also uses up the attack's one chance.
    fig.hitDone = true;

    // The band around the height of the target's first limb end that counts as the middle row. For
    // example, a foot offset of 1000 gives 1000*4096/25600, truncated to 160. colHit returning
    // true means the struck geometry has at least one end, so ends[0] exists.
    const auto margin = static_cast<double>(truncDiv(wrapMul(footOffset(*target), 4096), 25600));
    const double z0 = struck.ends[0][2];
    const std::int64_t zone = height > z0 + margin ? 0 : height < z0 - margin ? 4 : 2;
    const double angle = relAngle(*target, *fig.pos);
    const std::int64_t side = angle < 0 ? 1 : 0;
    // Only the low two bits of the guard byte matter. A value of 1 makes any blow strong. A value
    // of 2 parries when the attacker is within 110 degrees of the target's front. Any other value
    // leaves strength to the attack's power.
    const std::int64_t guard = shownFrame(*target->frames, target->idx).guardByte(static_cast<int>(zone + side)) & 3;

    bool strong = false;
    if (guard == 1) {
        strong = true;
    } else if (guard == 2 && std::fabs(angle) < parryAngle) {
        if (const std::int64_t clank = ambientId("_metal_clank_1"); clank >= 0)
            playSound(clank, 255, 0, false, 1, nullptr, nullptr);
        hits.push_back(HitRecord{vm() ? vm()->tick : 0, fig.name, target->name, fig.motion.value_or(""), "BLOCKED"});
        return;
    } else {
        strong = power >= strongPower;
    }
    damage(*target, &fig, power, 0, zone + side, strong);
}

// Turns only the player, and only while it fights an enemy. It acts on every AUTO_TURN_SPEED-th
// call, so with a speed of 3 it acts on every third call, whatever the motion. The motion must
// then be atk_stand or shoot, in any letter case. For a rounded relative angle between 3 and 54
// degrees in size, the heading moves toward the enemy by half the angle, in whole degrees, below
// 14, and by 6 otherwise. For example, an angle of 10 lowers the heading by 5, and -30 raises it
// by 6.
void World::autoTurn(Figure& fig) {
    if (!vm() || !playerName_) return;
    const std::shared_ptr<Figure>* stored = figures.get(*playerName_);
    if (!stored || stored->get() != &fig) return;
    if (!fig.combat || !fig.enemy) return;
    const std::shared_ptr<Figure> enemy = figure(fig.enemy);
    if (!enemy || !fig.pos || !enemy->pos) return;
    const std::int64_t speed = prop(fig, "AUTO_TURN_SPEED", 0);
    if (speed < 1) return;
    fig.autoTurnCount = wrapAdd(fig.autoTurnCount, 1);
    if (fig.autoTurnCount < speed) return;
    fig.autoTurnCount = 0;
    const std::string motion = fig.motion ? latin1LowerCased(*fig.motion) : std::string();
    if (motion != "atk_stand" && motion != "shoot") return;
    const std::int64_t a = roundHalfEven(relAngle(fig, *enemy->pos));
    const std::int64_t magnitude = wrapAbs(a);
    if (magnitude < 3 || magnitude > 54) return;
    const std::int64_t step = magnitude < 14 ? magnitude / 2 : 6;
    fig.heading -= static_cast<double>(a > 0 ? step : -step);
}

// An override with the same name wins for every figure. Otherwise the resources are asked, with
// the figure's type passed as both the first and the second argument.
std::int64_t World::prop(const Figure& figure, const std::string& name, std::int64_t fallback) const {
    if (const auto found = propOverrides.find(name); found != propOverrides.end()) return found->second;
    return resources->figureProp(figure.type, figure.type, name, fallback);
}

// The first value of the type's MATERIAL property, upper-cased. It is empty when the type has no
// such property.
std::optional<std::string> World::material(const Figure& figure) {
    const std::vector<ScriptValue>* values = resources->propertyValues(latin1UpperCased(figure.type), "MATERIAL");
    if (!values) return std::nullopt;
    return upper(values->front());
}

// Reads from the object record keyed by the figure's name, and returns 0 when there is no VM.
std::int64_t World::local(const Figure& figure, std::size_t index) const {
    const ScriptVM* machine = vm();
    if (!machine) return 0;
    // Records come from saves as well as from the level: a short one, or a slot holding a text or
    // a list, reads as 0.
    const std::vector<ScriptValue> record = machine->objectRecord(objectKeyOf(figure.name));
    if (index >= record.size() || !record[index].isInt()) return 0;
    return record[index].asInt();
}

// Hit points live in record slot 0.
std::int64_t World::hitPoints(const Figure& figure) const { return local(figure, 0); }

// Raises the label in the block named after the figure with _STIMULUS appended, passing the value
// as the only argument. It returns true only when a process was actually started.
bool World::raiseLabel(const Figure& figure, const std::string& label, std::int64_t value) {
    ScriptVM* machine = vm();
    if (!machine) return false;
    ScriptContext context;
    context.curFig = figure.name;
    context.owner = "level";
    // Started at the label and run at once, nested in whatever run is going on (and refused to run,
    // left to the scheduler, past the VM's nesting cap).
    return machine->spawnAt(figure.name + "_STIMULUS", label, {ScriptValue::ofInt(value)}, context, "level") != nullptr;
}

bool World::runFigureBlock(const Figure& figure, const std::string& block) { return spawnFor(figure, block); }

// The order of steps matters, because labels run inside the call and see each earlier change. The
// steps are: the ELITE short cut, the difficulty adjustment, the zero-damage path, armour, the
// hit-point update, the energy labels, the impact sound, the survivor labels and recoil, and
// finally the wounds and death blocks.
void World::damage(Figure& target, Figure* attacker, std::int64_t amount, std::int64_t kind, std::int64_t zone,
                   bool strong) {
    if (!vm()) return;
    // Labels run at once and may remove either figure from the tables: both stay alive for the call.
    const std::shared_ptr<Figure> keepTarget = target.weak_from_this().lock();
    const std::shared_ptr<Figure> keepAttacker = attacker ? attacker->weak_from_this().lock() : nullptr;

    const std::optional<std::string> zoneName =
        zone >= 0 && zone < static_cast<std::int64_t>(hitZones.size()) ? std::optional<std::string>(hitZones[static_cast<std::size_t>(zone)])
                                                                     : std::nullopt;
    const bool isPlayer = player().get() == &target;
    const std::optional<std::string> targetMaterial = material(target);
    const std::string attackerMotion = attacker && attacker->motion ? *attacker->motion : std::string("Unknown");
    const std::optional<std::string> attackerName = attacker ? std::optional<std::string>(attacker->name) : std::nullopt;
    const std::string targetName = target.name;

    // Holds the last label that actually started, which is what `log` records.
    std::string lastLabel;
    const auto raise = [&](const Figure& on, const std::string& label, std::int64_t value) {
        if (!raiseLabel(on, label, value)) return false;
        lastLabel = label;
        return true;
    };
    // The labels of the target's enemy, looked up afresh (a label may have removed or renamed it).
    const auto raiseOnEnemy = [&](const std::string& label, std::int64_t value) {
        if (const std::shared_ptr<Figure> enemy = figure(target.enemy)) raise(*enemy, label, value);
    };
    const auto log = [&] {
        const ScriptVM* machine = vm();
        hits.push_back(HitRecord{machine ? machine->tick : 0, attackerName, targetName, attackerMotion, lastLabel});
    };
    const auto playAt = [&](const std::string& name, const Figure* at) {
        if (const std::int64_t id = ambientId(name); id >= 0) playSound(id, 255, 0, false, 1, at, nullptr);
    };

    // A hit from an attacker named or typed ELITE, in any case, changes no hit points. It only
    // tells the attacker, unless the target is invulnerable.
    if (attacker && (latin1UpperCased(attacker->name) == "ELITE" || latin1UpperCased(attacker->type) == "ELITE")) {
        if (!target.invulnerable) raise(*attacker, "HIT_PLAYER_FOR_ZERO", amount);
        log();
        return;
    }
    // A target already at or below zero is ignored, and nothing is logged for it.
    if (hitPoints(target) <= 0) return;

    // Pushes a bouncy target back by the attacker's orientation row 1, taking it from the target's
    // velocity.
    if (attacker && target.bouncy && !target.invulnerable) {
        const FixedMat3 rows = orientation(*attacker);
        target.vx = wrapSub(target.vx, rows[1][0]);
        target.vy = wrapSub(target.vy, rows[1][1]);
        target.vz = wrapSub(target.vz, rows[1][2]);
    }

    std::optional<std::int64_t> difficulty;
    if (const ScriptVM* machine = vm()) {
        const auto found = machine->globals.find("_difficulty_level");
        if (found != machine->globals.end() && found->second.isInt()) difficulty = found->second.asInt();
    }
    std::int64_t adjust = 0;
    // For example, with difficulty 2 and an amount of 10, the player takes 18 and anyone else
    // takes 2. With a difficulty of 0 or none set, the player takes 4 less and others take the
    // amount unchanged.
    if (isPlayer) adjust = difficulty && *difficulty != 0 ? wrapMul(4, *difficulty) : -4;
    else if (difficulty) adjust = wrapMul(-4, *difficulty);
    const std::int64_t adjusted = wrapAdd(amount, adjust);

    // An invulnerable target, or one whose adjusted amount is zero or less, gets the FOR_ZERO
    // labels and a block sound named after both materials, with None for a missing one.
    if (target.invulnerable || adjusted <= 0) {
        raiseOnEnemy("HIT_PLAYER_FOR_ZERO", adjusted);
        raise(target, "HIT_FOR_ZERO", adjusted);
        std::string sound = "_BLOCK_" + targetMaterial.value_or("None");
        if (attacker) sound += "_" + material(*attacker).value_or("None");
        playAt(sound, nullptr);
        log();
        return;
    }

    // Kind 1 is checked against energy armour and every other kind against impact armour. Damage
    // never goes below 0; for example, 18 against armour 5 takes 13. Slot 0 is not clamped, so hit
    // points can become negative.
    const std::int64_t armour = prop(target, kind == 1 ? "ENERGY_ARMOR" : "IMPACT_ARMOR", 0);
    const std::int64_t dmg = std::max<std::int64_t>(0, wrapSub(adjusted, armour));
    const std::int64_t old = hitPoints(target);
    setLocal(target, 0, wrapSub(old, dmg));
    setLocal(target, secondPoolSlot, std::max<std::int64_t>(0, wrapSub(local(target, secondPoolSlot), dmg)));

    const std::string targetMotion = target.motion.value_or("");
    // A death motion that is still running keeps playing; any other motion is stopped.
    const bool dying = targetMotion == "DIE" && !target.finished;
    if (!dying) target.stopMotion();

    if (kind == 1) {
        raise(target, "ENERGY_DAMAGE", dmg);
        // Hit points are read again after ENERGY_DAMAGE has run, so that label can decide which of
        // the two enemy labels fires.
        if (isPlayer) raiseOnEnemy(hitPoints(target) > 0 ? "PLAYER_ENERGY_DAMAGE" : "KILLED_PLAYER", dmg);
    }

    bool playerHit = false;
    // The impact sound is named by the attacker's material, the target's material and the current
    // camera. playerHit is true only when an attacker hits the player.
    if (attacker) {
        playAt("_" + material(*attacker).value_or("None") + "_HITS_" + targetMaterial.value_or("None") + "_" +
                   currentCamera().value_or("None"),
               target.pos ? &target : nullptr);
        if (isPlayer) {
            playerHit = true;
            if (hitPoints(target) <= 0) {
                // A player killed by this hit stops its attacker: one more hold, and the
                // attacker's AI suspended.
                attacker->hold = wrapAdd(attacker->hold, 1);
                if (const std::shared_ptr<ScriptProcess> ai = attacker->aiProc.lock(); ai && !ai->done) ai->suspended = true;
            }
        }
    }

    if (hitPoints(target) > 0) {
        // The zone-and-motion label is tried first. The zone-only label is raised only when the
        // first did not start.
        if (zoneName && !raise(target, "GOT_HIT_" + *zoneName + "_" + targetMotion, dmg))
            raise(target, "GOT_HIT_" + *zoneName, dmg);
        raise(target, "GOT_HIT", dmg);
        for (const std::int64_t t : thresholds) {
            if (old < t || hitPoints(target) >= t) continue;
            raise(target, "MY_HPS_" + std::to_string(t), dmg);
            if (playerHit) raise(*attacker, "PLAYERS_HPS_" + std::to_string(t), dmg);
        }
        if (strong && isPlayer && attacker) raise(*attacker, "PLAYER_SUPER_RECOILED", dmg);
        if (strong && !isPlayer) raise(target, "SUPER_RECOIL", dmg);
        if (playerHit) {
            raise(*attacker, "HIT_PLAYER", dmg);
            raise(*attacker, "HIT_PLAYER_" + attackerMotion, dmg);
        }
        // Picks the first recoil motion the target's assets have: SUPER_REC or RECOIL with the
        // zone, then RECOIL_TL or RECOIL_TR by the zone's side letter.
        if (!dying && local(target, recoilLockSlot) == 0 && zoneName) {
            const std::string side = zoneName->back() == 'L' ? "RECOIL_TL" : "RECOIL_TR";
            const std::string first = std::string(strong ? "SUPER_REC" : "RECOIL") + "_" + *zoneName;
            std::optional<std::string> recoil;
            for (const std::string& candidate : {first, side})
                if (target.assets && target.assets->motion(candidate)) {
                    recoil = candidate;
                    break;
                }
            // A label may have started a death meanwhile, which no recoil replaces.
            if (recoil && !target.go && target.setMotion(*recoil, false, false, false, false)) {
                target.manualControl = false;
                target.confront.reset();
                target.taskName = *recoil;
                target.recoilId = target.motId;
                setLocal(target, recoilLockSlot, 1);
            }
        }
    }

    // The wounds block runs on every hit that gets this far, survived or not. At zero hit points,
    // the target is held, its AI is suspended and it is made invulnerable before its death block
    // runs.
    const std::string type = latin1UpperCased(target.type);
    runFigureBlock(target, type + "_WOUNDS");
    if (hitPoints(target) <= 0) {
        if (playerHit) raise(*attacker, "KILLED_PLAYER", dmg);
        target.hold = wrapAdd(target.hold, 1);
        if (const std::shared_ptr<ScriptProcess> ai = target.aiProc.lock(); ai && !ai->done) ai->suspended = true;
        target.invulnerable = true;
        runFigureBlock(target, type + "_DEATH");
    }
    // Records the hit with the last label that started, or an empty label if none did.
    log();
}

}  // namespace quarvane
