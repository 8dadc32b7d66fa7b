// Walking goals and steering, the height of a figure's current root, stopping a figure where it is;
// the GO, FACE, MOTION and SNAPTOPOSE statements (LEAP: WorldVelocity.cpp).
#include <algorithm>
#include <cmath>
#include <string_view>

#include "formats/Angles.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "formats/PlainText.h"
#include "script/ScriptProcess.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/Physics.h"
#include "world/ScriptArgs.h"
#include "world/WorldAssets.h"

#include "world/Figure.h"
#include "world/WaitConditions.h"
#include "world/World.h"

namespace quarvane {

namespace {

// The heading that faces the offset (dx, dy): heading h faces (-sin h, -cos h).
double headingToward(double dx, double dy) { return std::atan2(-dx, -dy) * degreesPerRadian; }

// Returns 0 when the figure has no frames; otherwise pins the frame into [0, size - 1]. For
// example, on a 25-frame motion frame 40 becomes 24 and frame -3 becomes 0.
std::int64_t clampFrame(const Figure& figure, std::int64_t frame) {
    if (!figure.frames || figure.frames->empty()) return 0;
    return std::clamp<std::int64_t>(frame, 0, static_cast<std::int64_t>(figure.frames->size()) - 1);
}

}  // namespace

// Name suffixes checked by cmdMotion: under CONTINUE, a motion whose name ends in one of these
// never loops, even when its frames form a cycle.
const std::vector<std::string> World::gestures{"TAUNT1", "TAUNT2", "TAUNT3", "TAUNT4"};

// Turns the figure toward its GO target by at most 10 degrees per call. This happens only while a
// goal is set, the figure is not arriving, it has a position and its motion is WALK, RUN or
// ATK_M8.
void World::steerGo(Figure& figure) {
    if (!figure.go || figure.arriving || !figure.pos) return;
    const std::string motion = figure.motion ? latin1UpperCased(*figure.motion) : std::string();
    if (motion != "WALK" && motion != "RUN" && motion != "ATK_M8") return;
    const double dx = figure.go->target[0] - (*figure.pos)[0];
    const double dy = figure.go->target[1] - (*figure.pos)[1];
    // A target exactly at the figure's position gives no direction, so the heading is left as it
    // is.
    if (dx == 0 && dy == 0) return;
    const double want = headingToward(dx, dy);
    // The wrap puts diff into [-180, 180) so the turn takes the shorter way. For heading 350 and
    // want 10: fmod(-160, 360) is -160, plus 360 is 200, minus 180 is 20, so the heading steps
    // +10.
    double diff = std::fmod(want - figure.heading + 180, 360.0);
    if (diff < 0) diff += 360;
    diff -= 180;
    if (diff == 0) return;
    // Within 11 degrees the heading lands exactly on the wanted one instead of overshooting by a
    // 10-degree step.
    if (std::fabs(diff) < 11)
        figure.heading = want;
    else
        figure.heading += diff > 0 ? 10 : -10;
}

// Puts the figure at the goal at once and clears its velocity, step and goal. Clearing go also
// ends any GO wait, because its predicate treats an empty go as done.
void World::goSnap(Figure& figure, const Vec3d& p) {
    figure.pos = p;
    figure.vx = figure.vy = figure.vz = 0;
    figure.step = {0, 0, 0};
    figure.go.reset();
}

// Rotates the offset to p into the figure's frame, so the result is 0 when p lies straight ahead
// along (-sin h, -cos h) and lies in (-180, 180]. Reads *figure.pos, so the figure must have a
// position.
double World::relAngle(const Figure& figure, const Vec3d& p) const {
    const double h = figure.heading * radiansPerDegree;
    const double dx = p[0] - (*figure.pos)[0];
    const double dy = p[1] - (*figure.pos)[1];
    return std::atan2(dx * std::cos(h) - dy * std::sin(h), -dx * std::sin(h) - dy * std::cos(h)) * degreesPerRadian;
}

void World::cmdGo(Figure& figure, const std::vector<ScriptValue>& args, ScriptProcess& process) {
    figure.manualControl = false;
    if (args.empty()) return;
    std::vector<std::int64_t> ints;
    for (const ScriptValue& arg : args)
        if (arg.isInt()) ints.push_back(arg.asInt());
    // The coordinate form needs an integer first argument and at least three integers. For
    // example, GO 10 20 0 WALK aims at (2560, 5120, 0), because each integer is multiplied by 256
    // below.
    const bool coords = args[0].isInt() && ints.size() >= 3;

    std::array<double, 2> xy{};
    double z = 0;
    bool isFigure = false;
    if (coords) {
        for (const ScriptValue& arg : args) {
            if (!arg.isStr()) continue;
            const std::string word = latin1UpperCased(arg.asStr());
            // In the coordinate form, any string other than WALK or RUN aborts the whole statement
            // with a warning.
            if (word != "WALK" && word != "RUN") {
                warn("GO " + arg.asStr() + ": unknown modifier (error 0x120)");
                return;
            }
        }
        xy = {static_cast<double>(wrapMul(ints[0], 256)), static_cast<double>(wrapMul(ints[1], 256))};
        z = static_cast<double>(wrapMul(ints[2], 256));
    } else {
        const std::string name = pyStr(args[0]);
        const std::optional<TargetPoint> found = goTarget(name);
        if (!found) {
            warn("GO " + name + ": unknown target");
            return;
        }
        xy = found->xy;
        z = found->z;
        isFigure = found->isFigure;
    }

    std::optional<std::string> motion;
    // The first WALK or RUN after the target chooses the motion. Without either, or without a
    // current position, the figure snaps to the goal.
    for (std::size_t i = 1; i < args.size() && !motion; ++i) {
        const std::string word = upper(args[i]);
        if (word == "WALK" || word == "RUN") motion = word;
    }

    double goalZ = z;
    // A figure target keeps its z. Otherwise a figure without gravity subtracts its root height,
    // and a figure with gravity stands on the floor under the target plus its foot offset.
    if (!isFigure) {
        if (!figure.gravity) {
            goalZ = z - static_cast<double>(modelRootZ(figure));
        } else {
            const std::int64_t zi = truncToInt64(z);
            const std::int64_t floor = pointFloor(truncToInt64(xy[0]), truncToInt64(xy[1]), zi, zi);
            const std::int64_t foot = footOffset(figure);
            goalZ = static_cast<double>(floor + foot);
            // For coordinate goals only, a floor at or below -819200 keeps the given z instead of
            // the floor height.
            if (coords && floor + foot <= foot - 819200) goalZ = z;
        }
    }
    const Vec3d goal{xy[0], xy[1], goalZ};

    if (!motion || !figure.pos) {
        goSnap(figure, goal);
        return;
    }
    if (!figure.assets || !figure.assets->motion(*motion)) {
        warn(figure.type + " has no " + *motion + " motion; snapping");
        goSnap(figure, goal);
        return;
    }
    const double dx = xy[0] - (*figure.pos)[0];
    const double dy = xy[1] - (*figure.pos)[1];
    // A goal within 1e-6 in the plane snaps instead of walking, so no heading is taken from a zero
    // offset.
    if (std::hypot(dx, dy) <= 1e-6) {
        goSnap(figure, goal);
        return;
    }
    figure.heading = headingToward(dx, dy);
    std::int64_t radius = 614;
    // The default radius is 614. A nonzero fourth integer gives the radius as a percentage of
    // 2048; for example, 50 gives 50 * 2048 / 100 = 1024.
    if (coords && ints.size() >= 4 && ints[3] != 0) radius = truncDiv(wrapMul(ints[3], 2048), 100);

    // Each GO makes a fresh Go object. The wait compares pointers, so a later GO, a snap or any
    // other reset of go ends this wait.
    auto go = std::make_shared<const Go>(Go{xy, goalZ, *motion, radius});
    figure.go = go;
    figure.dropDeferred();
    figure.setMotion(*motion, true, false, false, false);

    // Holds only weak pointers, so the wait keeps neither the world nor the figure alive. It ends
    // when either is gone or the figure's go no longer is this goal.
    process.waitPred = [world = weak_from_this(), weak = std::weak_ptr<Figure>(sharedFigure(*this, figure)),
                        goal = std::weak_ptr<const Go>(go)] {
        if (figureOrMachineGone(world, weak)) return true;
        const std::shared_ptr<Figure> held = weak.lock();
        const std::shared_ptr<const Go> mine = goal.lock();
        return !held->go || !mine || held->go != mine;
    };
}

// An integer sets the heading directly in degrees. A name is looked up with target(), not
// goTarget(), and a figure without a position measures the direction from the origin.
void World::cmdFace(Figure& figure, const ScriptValue& value) {
    if (value.isInt()) {
        figure.heading = static_cast<double>(value.asInt());
        return;
    }
    const std::string name = pyStr(value);
    const std::optional<TargetPoint> found = target(name);
    if (!found) {
        warn("FACE " + name + ": unknown object");
        return;
    }
    const double dx = found->xy[0] - (figure.pos ? (*figure.pos)[0] : 0.0);
    const double dy = found->xy[1] - (figure.pos ? (*figure.pos)[1] : 0.0);
    if (std::hypot(dx, dy) > 1e-6) figure.heading = headingToward(dx, dy);
}

void World::cmdMotion(Figure& figure, const std::string& motionName, const std::vector<std::string>& words,
                      ScriptProcess& process) {
    const std::string name = latin1UpperCased(motionName);
    figure.manualControl = false;
    const Motion* motion = figure.assets ? figure.assets->motion(name) : nullptr;
    if (!motion) {
        warn(figure.type + " has no motion " + name);
        return;
    }
    const auto has = [&words](std::string_view word) { return std::find(words.begin(), words.end(), word) != words.end(); };
    const bool noScript = has("NO_SCRIPT");
    // NO_SCRIPT skips the motion gate and, below, leaves taskName empty.
    if (!noScript && figure.motionGateRefuses(name)) return;
    const bool freeze = has("FREEZE");
    const bool cont = has("CONTINUE");

    bool loop = false;
    if (cont) {
        // Looping is considered only under CONTINUE. The motion's own loops setting wins;
        // otherwise isCycle decides from the frames and flag bit 1. For example, a cyclic name
        // ending in TAUNT2 still plays once.
        const bool cyclic = motion->loops ? *motion->loops : isCycle(motion->frames, (motion->flags & 1) != 0);
        const bool gesture = std::any_of(gestures.begin(), gestures.end(), [&name](const std::string& g) {
            return name.size() >= g.size() && name.compare(name.size() - g.size(), g.size(), g) == 0;
        });
        loop = cyclic && !gesture;
    }
    std::int64_t start = 0;
    // The first word that parses as a decimal is the start frame; it is clamped to the motion's
    // frames later.
    for (const std::string& word : words)
        if (const auto frame = parseDecimal(word, false)) {  // a start frame: "-" and digits only
            start = *frame;
            break;
        }
    // CONTINUE gets no token, so the statement does not wait. Otherwise the token carries the
    // motion id to wait on.
    std::shared_ptr<MotionToken> token = cont ? nullptr : std::make_shared<MotionToken>();

    // While a GO is active, the motion is stored in afterGo instead of starting. Its token id
    // stays empty until then, so the wait below keeps waiting.
    if (figure.go) {
        figure.dropDeferred();
        figure.afterGo = Figure::AfterGo{name, loop, token};
    } else {
        // If setMotion refuses, no task, frame or wait is set.
        if (!figure.setMotion(name, loop, false, false, freeze)) return;
        figure.taskName = noScript ? std::nullopt : std::optional<std::string>(name);
        figure.unwaited = cont;
        figure.idx = clampFrame(figure, start);
        if (token) token->id = figure.motId;
    }
    if (!token) return;
    // The token is held strongly: once the deferred motion starts, nothing else keeps it, and it
    // holds nothing itself.
    process.waitPred = [world = weak_from_this(), weak = std::weak_ptr<Figure>(sharedFigure(*this, figure)), token] {
        if (figureOrMachineGone(world, weak)) return true;
        const std::shared_ptr<Figure> held = weak.lock();
        // Done only once the token has been given an id and motionOver reports that motion
        // finished.
        return token->id && motionOver(*held, *token->id);
    };
}

void World::cmdSnapToPose(Figure& figure, const std::vector<ScriptValue>& args) {
    figure.manualControl = false;
    if (args.empty()) return;
    const std::string name = upper(args[0]);
    if (!figure.assets || !figure.assets->motion(name)) {
        warn(figure.type + " has no motion " + name);
        return;
    }
    // A missing or non-integer second argument means frame 0. FREEZE is searched for from the
    // third argument on.
    const std::int64_t frame = args.size() > 1 && args[1].isInt() ? args[1].asInt() : 0;
    // Cancelling the goal and any deferred motion first stops a pending GO from steering or
    // replacing the pose.
    figure.go.reset();
    figure.dropDeferred();
    bool freeze = false;
    for (std::size_t i = 2; i < args.size(); ++i) freeze = freeze || upper(args[i]) == "FREEZE";
    if (figure.setMotion(name, false, freeze, false, false)) figure.idx = clampFrame(figure, frame);
}

// While rootStart is set, returns the stored applied root z; otherwise it computes rootHeight.
std::int64_t World::modelRootZ(const Figure& figure) const {
    return figure.rootStart ? figure.appliedRootZ : rootHeight(figure);
}

void World::stopFigure(Figure& figure, bool tasks) {
    // An unfinished DIE motion is never interrupted, and a figure without frames has nothing to
    // stop.
    if (figure.motion == "DIE" && !figure.finished) return;
    if (!figure.frames || figure.frames->empty()) return;
    // Only a stop that includes tasks also clears the confront state.
    if (tasks) figure.confront.reset();
    // The figure asks for its idle motion afterwards unless noIdle is set.
    figure.idleRequest = !figure.noIdle;
    figure.stopMotion();
}

}  // namespace quarvane
