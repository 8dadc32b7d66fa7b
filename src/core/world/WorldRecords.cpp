// A figure's state from its FIGR or PLAY object record: the interpreter shared by the save restore
// and by figures the world creates later from a level file's records.
#include "formats/Latin1Case.h"
#include "save/ObjRec.h"
#include "script/ScriptValue.h"
#include "world/Figure.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// Whether the figure's current motion plays round: the motion's own loop marker, else its frames.
bool motionLoops(const Figure& fig) {
    if (!fig.motionInfo || !fig.frames) return true;
    if (fig.motionInfo->loops) return *fig.motionInfo->loops;
    return World::isCycle(*fig.frames, fig.turning());
}

// Shows the figure's current motion on its last frame, ended.
void showLastFrame(Figure& fig) {
    fig.loop = false;
    fig.idx = fig.frames && !fig.frames->empty() ? static_cast<std::int64_t>(fig.frames->size()) - 1 : 0;
    fig.finished = true;
}

}  // namespace

void World::applyFigureRecord(Figure& fig, const ObjRec& rec, const std::string& key, const ObjectLookup& name,
                              const ObjectLookup& tag) {
    // The export raised the position by the saved motion's first root height; take it off again.
    // A motion without frames is of no use to a figure and counts as missing.
    if (const std::string saved = rec.motion(); !saved.empty()) {
        const std::string upper = latin1UpperCased(saved);
        const Motion* motion = fig.assets ? fig.assets->motion(upper) : nullptr;
        if (motion && !motion->frames.empty() && fig.setMotion(upper, true, false, false, false)) {
            if (fig.pos) (*fig.pos)[2] -= static_cast<double>(motion->frames.front().pos[2]);
        } else {
            warn("resume: " + key + ": motion " + pyRepr(saved) + " not found");
        }
    }

    const std::int64_t flags = rec.flags();
    fig.hidden = (flags & ObjRec::flagHidden) != 0;
    fig.combat = (flags & ObjRec::flagCombat) != 0;
    fig.gravity = (flags & ObjRec::flagGravity) != 0;
    fig.bouncy = (flags & ObjRec::flagBouncy) != 0;
    fig.noCollide = (flags & ObjRec::flagCollisions) != 0;
    fig.invulnerable = (flags & ObjRec::flagInvulnerable) != 0;

    fig.teeter = rec.teeter();
    fig.zCap = rec.zCap();
    if (!fig.assets || rec.foot() != fig.assets->footOffset) fig.footOverride = rec.foot();

    const bool hasFrames = fig.frames && !fig.frames->empty();
    // A one-shot motion that no task drives is shown at its end.
    if (hasFrames && !motionLoops(fig) && rec.motionTask() == 0) showLastFrame(fig);
    // A dead figure lies still.
    if (hasFrames && rec.locals()[0] < 1 && fig.motion == "DIE") {
        showLastFrame(fig);
        fig.frozen = true;
        fig.noIdle = true;
        fig.stopped = true;
    }

    const auto velocity = rec.velocity();
    fig.vx = velocity[0];
    fig.vy = velocity[1];
    fig.vz = velocity[2];

    const std::int64_t enemy = rec.enemy();
    fig.enemy = tag(enemy) == "PLAY" ? std::optional<std::string>("PLAYER") : name(enemy);

    fig.avoid.clear();
    for (const ObjRec::Avoid& slot : rec.avoid()) fig.avoid.push_back({name(slot.waypoint).value_or(""), slot.radius});
}

}  // namespace quarvane
