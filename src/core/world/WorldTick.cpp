// One tick of the world, in the fixed order that scripts, saves and replays rely on, and the two
// small helpers of the tick: the screens' pointers and the credits state.
#include "world/World.h"

#include "formats/IntMath.h"
#include "render/FlicPlayer.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/WorldAssets.h"

namespace quarvane {

void World::step() {
    // Counted first, so that everything in the tick sees this tick's number; counted even while
    // the options menu holds the game.
    ++frames;
    stepPointers();
    if (options_ && !options_->closed && !options_->resumed) return;

    drainKeys();
    if (show.flic) {
        show.clock = wrapAdd(show.clock, 2);
        if (show.flic->running && show.flic->armed) advanceFlic(*show.flic);
    }
    endSceneProcesses();
    // A frozen show holds the whole world: only the keys, the film and scene endings go on.
    if (show.frozen) return;

    stepPresentation();
    applyPlayerInput();
    boxes.reset();
    areaCache.reset();
    boxes = physBoxes();
    areaCache.reset();

    // The tables are walked over snapshots: a callee may add or remove figures and items.
    for (const std::shared_ptr<Item>& item : items.values()) {
        auto* missile = dynamic_cast<Missile*>(item.get());
        if (!missile) continue;
        moveMissile(*missile);
        placeCarried(*missile);  // places the payload when the missile carries one
    }
    for (const std::shared_ptr<Item>& item : items.values()) {
        if (dynamic_cast<Missile*>(item.get()) || item->owner || !item->pos) continue;
        if (item->vel == IntVec3{}) continue;
        moveFreeItem(*item);
    }

    const std::optional<std::string> cameraName = currentCamera();
    // Figures added during the pass (also under a name it has yet to reach) wait for the next tick.
    for (const std::shared_ptr<Figure>& fig : figures.values()) {
        // Removed or replaced by an earlier figure's step: this object is not stepped again.
        const std::shared_ptr<Figure>* now = figures.get(fig->name);
        if (!now || now->get() != fig.get()) continue;
        stepFigure(*fig, cameraName);
    }

    stepTextures();
    placeLimbHeld();
    for (const std::shared_ptr<Item>& item : items.values()) {
        auto* missile = dynamic_cast<Missile*>(item.get());
        if (missile && !missile->dead) tickMissile(*missile);
    }
    tickFlatObjects();
    tickFragments();
    // Statements run between ticks must never see this tick's boxes.
    boxes.reset();
    areaCache.reset();
    updateCamera();
    refreshSoundVolumes();
    updateAmbients();
}

void World::endSceneProcesses() {
    ScriptVM* machine = vm();
    if (!machine) return;
    if (show.flic && show.flic->running) return;
    for (const std::shared_ptr<ScriptProcess>& process : machine->processes()) {
        // finish ends a process once: its own scene check and this step never end one twice, and
        // a waiter released while the VM walks is held to the next tick.
        if (process->scene && !process->done) machine->finish(*process);
    }
}

void World::stepFigure(Figure& fig, const std::optional<std::string>& cameraName) {
    updateHidden(fig, cameraName);
    startEnabledAI(fig);
    fig.heldPose.reset();  // a pose snapshot lives for one tick
    updateConfront(fig);
    if (!fig.pos || !fig.frames || fig.frames->empty() || fig.hidden) return;

    fig.prevPos = fig.pos;
    fig.lastGood = fig.pos;
    if (fig.rootStart) applyFirstRoot(fig);
    steerGo(fig);

    fig.phase = wrapAdd(fig.phase, 512);
    if (motionDuration(fig) <= 0) {
        // A frame of no length (a frameTime of 0, or a repetition term wrapping negative) advances
        // one frame a tick, so that the catch-up below can never spin.
        fig.phase = 0;
        advance(fig);
    } else {
        // The duration is asked afresh each time: advancing can change the motion.
        while (true) {
            const std::int64_t duration = motionDuration(fig);
            if (duration <= 0) {
                fig.phase = 0;
                break;
            }
            if (fig.phase < duration) break;
            fig.phase -= duration;
            advance(fig);
        }
    }

    if (fig.carrier && !items.get(*fig.carrier)) fig.carrier.reset();
    if (fig.carrier || fig.limbHolder) {
        // Carried or held: it goes where its carrier puts it, not by itself.
        fig.rootDelta = {0, 0};
        fig.rootMoved = false;
        fig.step = {0, 0, 0};
        fig.arriving = false;
    } else {
        settle(fig);
    }

    updateHit(fig);
    autoTurn(fig);
    motionEvents(fig);
    endRecoil(fig);
    idleFigure(fig);
    updateTriggers(fig);
}

void World::endRecoil(Figure& fig) {
    if (fig.recoilId && (fig.motId != *fig.recoilId || fig.finished)) fig.recoilId.reset();
    // The lock holds while the recoil plays, so that a second hit only stops the figure. With no
    // recoil playing it is let go (also one set by a script, or restored from a save, which does not
    // keep the recoil's motion).
    if (fig.recoilId) return;
    ScriptVM* machine = vm();
    if (!machine) return;
    const std::string key = objectKey(fig.name);
    std::vector<ScriptValue> record = machine->objectRecord(key);
    // A record from a save can be short or hold a text in the slot: then there is no lock to clear.
    if (record.size() <= 3 || !record[3].isInt() || record[3].asInt() != 1) return;
    record[3] = ScriptValue::ofInt(0);
    machine->setObject(key, std::move(record));
}

void World::idleFigure(Figure& fig) {
    if (fig.idleRequest && hitPoints(fig) >= 1) {
        fig.idleRequest = false;
        fig.heldPose = poseState(fig);
        // The stance keeps the figure's height: the new motion's root must not move it.
        const std::optional<double> z = fig.pos ? std::optional<double>((*fig.pos)[2]) : std::nullopt;
        fig.setMotion(fig.combat ? "ATK_STAND" : "STAND", true, false, true, false);
        if (z && fig.pos) (*fig.pos)[2] = *z;
    }

    if (fig.finished && !fig.frozen && !fig.noIdle && !fig.go && fig.motion != "DIE" && hitPoints(fig) >= 1) {
        const bool hasAttackStand = fig.assets && fig.assets->motion("ATK_STAND");
        const char* idle = fig.combat && hasAttackStand ? "ATK_STAND" : "STAND";
        if (fig.assets && fig.assets->motion(idle)) {
            fig.heldPose = poseState(fig);
            fig.setMotion(idle, true, false, true, false);
        }
    }

    if (fig.finished && !fig.noIdle && fig.motion && engineOneshots.count(*fig.motion) && (!vm() || hitPoints(fig) >= 1)) {
        const std::string next = fig.go ? fig.go->motion : std::string("STAND");
        fig.setMotion(next, true, false, false, false);
    }
}

void World::stepPointers() {
    if (monitor_) monitor_->update();
    if (options_) {
        // The menu may be replaced by one of its actions: keep this one alive through the loop.
        const std::shared_ptr<Options> menu = options_;
        for (const std::string& action : menu->update()) recordOptionAction(action);
    }
}

std::int64_t World::creditsState() const {
    if (options_ && !options_->closed && options_->screen == "credits") return options_->creditsState;
    return 0;
}

}  // namespace quarvane
