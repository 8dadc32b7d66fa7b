// The world's answers to its script VM (paused, referents, enemies, the scene, the end of a walk)
// and the services many world operations share: firing an event block, starting a block for a
// figure, and finding where a named thing is.
#include "formats/Latin1Case.h"
#include "render/FlicPlayer.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {

namespace {

TargetPoint pointAt(const Vec3d& pos, bool isFigure) { return TargetPoint{{pos[0], pos[1]}, pos[2], isFigure}; }

}  // namespace

bool World::paused() const { return options_ && !options_->closed && !options_->resumed; }

void World::setPaused(bool paused) { (void)paused; }

std::shared_ptr<void> World::processReferent(ScriptProcess& process) { return referent(process); }

std::shared_ptr<void> World::referent(const ScriptProcess& process) const {
    // The current figure decides alone when it is named, even when it names nothing.
    if (process.curFig && !process.curFig->empty()) {
        const auto* found = figures.get(*process.curFig);
        return found ? *found : nullptr;
    }
    if (process.curItem && !process.curItem->empty()) {
        const auto* found = items.get(*process.curItem);
        return found ? *found : nullptr;
    }
    return nullptr;
}

std::optional<std::string> World::enemy(const std::string& of) {
    if (of.empty()) return std::nullopt;
    const auto* found = figures.get(objectKey(of));
    if (!found || !(*found)->enemy || (*found)->enemy->empty()) return std::nullopt;
    return (*found)->enemy;
}

bool World::sceneAlive() const { return show.flic && show.flic->running; }

void World::endOfWalk() {
    const ScriptVM* machine = vm();
    if (!machine) return;
    for (const std::shared_ptr<Figure>& fig : figures.values()) {
        if (!fig->pendingIdle || fig->pendingIdle->tick >= machine->tick) continue;
        const std::string motion = std::move(fig->pendingIdle->name);
        fig->pendingIdle.reset();
        fig->setMotion(motion, true, false, true, false);
    }
}

void World::fireEvent(const std::string& name) {
    ScriptVM* machine = vm();
    if (!machine || !machine->blocks.contains(name)) return;
    events.push_back(EventRecord{machine->tick, name});
    machine->spawn(name, {}, std::nullopt, true, "level");
}

bool World::spawnFor(const Figure& fig, const std::string& block, const Item* item) {
    ScriptVM* machine = vm();
    if (!machine || !machine->blocks.contains(block)) return false;
    ScriptContext context;
    context.curFig = fig.name;
    if (item) context.curItem = item->key;
    machine->spawn(block, {}, context, true);
    return true;
}

std::optional<TargetPoint> World::target(const std::string& name) {
    const std::string key = objectKey(name);
    if (const auto* found = figures.get(key); found && (*found)->pos) return pointAt(*(*found)->pos, true);
    if (const auto point = data.points.find(key); point != data.points.end()) return pointAt(point->second, false);
    const std::shared_ptr<Figure> made = figure(std::optional<std::string>(key));
    if (made && made->pos) return pointAt(*made->pos, true);
    return std::nullopt;
}

std::optional<TargetPoint> World::goTarget(const std::string& name) {
    const std::string key = objectKey(name);
    if (figures.contains(key) || data.waypoints.contains(key)) return target(name);
    for (const LevelObject& obj : data.objs) {
        if (obj.tag != "IMAG" || !obj.pos2 || latin1UpperCased(obj.name) != key) continue;
        // Level corners are 32-bit, so the sums cannot overflow; integer division truncates toward
        // zero as the game does.
        TargetPoint centre;
        centre.xy = {static_cast<double>((obj.pos[0] + (*obj.pos2)[0]) / 2),
                     static_cast<double>((obj.pos[1] + (*obj.pos2)[1]) / 2)};
        centre.z = static_cast<double>((obj.pos[2] + (*obj.pos2)[2]) / 2);
        return centre;
    }
    return target(name);
}

}  // namespace quarvane
