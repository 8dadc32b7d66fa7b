// The figure motion clock: how long a frame lasts, how a figure steps from frame to frame with its
// motion's root movement, and the two ways other code asks for a motion; and the integer
// orientation and root step they turn movements with; and whether a motion's frames loop.
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/WorldAssets.h"

namespace quarvane {

FixedMat3 World::orientation(const Figure& figure) const {
    FixedMat3 rows = fixedIdentity;
    const auto& table = resources->cosTable();
    if (!table) return rows;
    // Heading h (degrees) faces (-sin h, -cos h): the rows turn by -h, in 1/256 of a degree.
    rot8(*table, rows, roundHalfEven(figure.heading * -256), 0, 1, 1);
    return rows;
}

std::array<double, 2> World::rootStep(const Figure& fig, std::int64_t x, std::int64_t y, std::int64_t updates) const {
    std::array<double, 2> out{0, 0};
    if (updates <= 0) return out;
    const FixedMat3 m = orientation(fig);
    // Each piece is the growth of the floor of the running total, so the pieces add up to exactly
    // (x, y); only the >> 8 of each turned piece rounds.
    std::int64_t doneX = 0, doneY = 0;  // floorDiv of x x i and y x i by updates; 0 for i = 0
    for (std::int64_t i = 0; i < updates; ++i) {
        const std::int64_t totalX = floorDiv(wrapMul(x, i + 1), updates);
        const std::int64_t totalY = floorDiv(wrapMul(y, i + 1), updates);
        const std::int64_t dx = wrapSub(totalX, doneX), dy = wrapSub(totalY, doneY);
        doneX = totalX;
        doneY = totalY;
        out[0] += static_cast<double>(shr(wrapAdd(wrapMul(m[0][0], dx), wrapMul(m[1][0], dy)), 8));
        out[1] += static_cast<double>(shr(wrapAdd(wrapMul(m[0][1], dx), wrapMul(m[1][1], dy)), 8));
    }
    return out;
}

namespace {

// A repetition stays remembered this long (half-ticks) after an ATK_F9 motion starts.
constexpr std::int64_t comboMemory = 46;

}  // namespace

std::int64_t World::motionDuration(Figure& fig) {
    if (fig.duration && fig.durId == fig.motId) return *fig.duration;
    std::int64_t d = fig.motionInfo ? wrapMul(fig.speed, fig.motionInfo->frameTime) : 0;

    std::int64_t difficulty = 0;
    if (const ScriptVM* machine = vm()) {
        const auto found = machine->globals.find("_difficulty_level");
        if (found != machine->globals.end() && found->second.isInt()) difficulty = found->second.asInt();
    }
    if (player().get() == &fig) d = wrapAdd(d, repetitionTerm(fig, difficulty));
    else d = difficulty == 0 ? wrapAdd(d, 128) : wrapSub(d, wrapMul(difficulty, 64));

    fig.duration = d;
    fig.durId = fig.motId;
    return d;
}

std::int64_t World::repetitionTerm(Figure& fig, std::int64_t difficulty) {
    // Half-ticks of game time; time spent frozen does not count.
    const ScriptVM* machine = vm();
    const std::int64_t base = show.frozenSince ? *show.frozenSince : machine ? machine->tick : 0;
    const std::int64_t now = wrapMul(wrapSub(base, show.frozenTicks), 2);
    if (comboTimer != 0 && wrapSub(now, comboTimer) >= comboMemory) {
        fig.comboName.clear();
        fig.comboCount = 0;
        comboTimer = 0;
    }

    const std::string m = fig.motion ? latin1UpperCased(*fig.motion) : std::string();
    const bool ninth = m.starts_with("ATK_F9");
    const bool repeatable = (m.starts_with("ATK_H") || m.starts_with("ATK_F")) && !m.starts_with("ATK_F2") &&
                            !m.starts_with("ATK_SHO") && !ninth;
    std::int64_t extra = 0;
    if (repeatable) {
        if (m == fig.comboName) {
            // A count from a save may be anything: it is kept within 0 to 255.
            fig.comboCount = ((fig.comboCount + 1) % 256 + 256) % 256;
            extra = wrap16(wrapMul(wrapMul(difficulty, fig.comboCount), 1024));
        } else {
            fig.comboCount = 0;
        }
        fig.comboName = m;
        comboTimer = 0;
    } else if (ninth) {
        if (comboTimer == 0) comboTimer = now;
    } else {
        fig.comboName.clear();
        fig.comboCount = 0;
        comboTimer = 0;
    }
    return extra;
}

std::int64_t World::subSteps(std::int64_t frame, std::int64_t duration) {
    const std::int64_t n = wrapSub(shr(wrapMul(wrapAdd(frame, 1), duration), 9), shr(wrapMul(frame, duration), 9));
    return std::max<std::int64_t>(n, 1);
}

void World::advance(Figure& fig) {
    if (fig.frozen || fig.arriving || !fig.frames || fig.frames->empty()) return;
    const std::shared_ptr<const std::vector<MotionFrame>> frames = fig.frames;
    const auto count = static_cast<std::int64_t>(frames->size());

    // An index from a save below the first frame steps to frame 0.
    std::int64_t next = std::max<std::int64_t>(wrapAdd(fig.idx, 1), 0);
    if (next > count - 1) {
        const bool oneshot = fig.motion && engineOneshots.count(*fig.motion) != 0;
        // A walk along a GO route keeps cycling even when its motion does not loop; an engine
        // one-shot still ends.
        if (!fig.loop && (!fig.go || oneshot)) {
            fig.finished = true;
            return;
        }
        fig.hitDone = false;
        fig.bakeTurn();
        if (fig.rises && fig.pos) (*fig.pos)[2] += static_cast<double>(frames->back().pos[2]);
        fig.idx = 0;
        next = 0;
    }

    const std::int64_t n = subSteps(std::max<std::int64_t>(fig.idx, 0), motionDuration(fig));

    const MotionFrame& to = (*frames)[static_cast<std::size_t>(next)];
    std::int64_t ox = to.pos[0], oy = to.pos[1];
    if (next != 0) {
        const MotionFrame& from = (*frames)[static_cast<std::size_t>(next - 1)];
        ox -= from.pos[0];
        oy -= from.pos[1];
    }

    const auto ai = fig.aiProc.lock();
    const bool followed = fig.pos && (fig.go || (ai && !ai->done) ||
                                      (player().get() == &fig && fig.manualControl && fig.motion &&
                                       manualMoves.count(*fig.motion) != 0));
    if (followed) {
        const std::array<double, 2> delta = rootStep(fig, ox, oy, n);
        if (fig.go) {
            const double dx = (*fig.pos)[0] + fig.rootDelta[0] - fig.go->target[0];
            const double dy = (*fig.pos)[1] + fig.rootDelta[1] - fig.go->target[1];
            if (static_cast<double>(fig.go->radius) > std::hypot(dx, dy)) {
                // Close enough: the movement step ends the walk, and the figure does not move on.
                fig.rootMoved = true;
                fig.arriving = true;
                fig.idx = next;
                return;
            }
        }
        fig.rootDelta[0] += delta[0];
        fig.rootDelta[1] += delta[1];
        fig.rootMoved = true;
    } else if (next != 0 || (fig.motionInfo && (fig.motionInfo->flags & 1) != 0)) {
        const std::array<double, 2> delta = rootStep(fig, ox, oy, n);
        fig.rootDelta[0] += delta[0];
        fig.rootDelta[1] += delta[1];
        fig.rootMoved = true;
    }
    fig.idx = next;
}

void World::applyFirstRoot(Figure& fig) {
    fig.rootStart = false;
    if (fig.frozen || fig.arriving || !fig.frames || fig.frames->empty()) return;
    const MotionFrame& first = fig.frames->front();
    if (first.pos[0] == 0 && first.pos[1] == 0) return;
    const std::array<double, 2> delta = rootStep(fig, first.pos[0], first.pos[1], 1);
    fig.rootDelta[0] += delta[0];
    fig.rootDelta[1] += delta[1];
    fig.rootMoved = true;
}

void World::requestMotion(Figure& fig, const std::string& motion, bool loop) {
    // The type's own block for the motion takes over when the scripts define it.
    if (spawnFor(fig, latin1UpperCased(fig.type) + "_" + motion)) return;
    if (!fig.assets || !fig.assets->motion(motion)) return;
    fig.manualControl = false;
    fig.setMotion(motion, loop, false, true, false);
}

void World::requestIdle(Figure& fig) {
    const std::string idle = fig.combat ? "ATK_STAND" : "STAND";
    const ScriptVM* machine = vm();
    if (machine && machine->walking) {
        // Not under a running script: the world starts it at the end of the VM's walk.
        fig.pendingIdle = Figure::PendingIdle{idle, machine->tick};
        return;
    }
    fig.setMotion(idle, true, false, true, false);
}

bool World::isCycle(const std::vector<MotionFrame>& frames, bool turning) {
    if (frames.size() < 2 || frames.front().limbs.empty()) return true;
    const auto& first = frames.front().limbs;
    const auto& last = frames.back().limbs;
    std::int64_t largest = 0;
    for (std::size_t limb = 0; limb < std::min(first.size(), last.size()); ++limb) {
        const std::size_t angles = (limb == 0 && turning) ? 2 : 3;
        for (std::size_t a = 0; a < angles; ++a)
            largest = std::max<std::int64_t>(largest, std::abs(std::int64_t{first[limb][a]} - last[limb][a]));
    }
    return largest < 21;
}

}  // namespace quarvane
