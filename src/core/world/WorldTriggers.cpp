// The trigger volumes a figure enters, tested once a tick, and the trigger edges that stop a move.
// Trigger blocks run at once inside the test, so the scan re-checks the figure's area, the level
// and its flags after each one, and copies what it needs rather than holding references into the
// trigger list or the figure table across a block. The triggers a physics box overlaps are
// worked out here too, once per level.
#include <array>
#include <cstddef>

#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

namespace {

// A figure can carry flags made for another level (a traveller of a level change, a restored
// save): the flags are fitted to this level's triggers before any use, missing ones reading 0.
void fitFlags(Figure& figure, std::size_t count) {
    if (!figure.inTrig) figure.inTrig = Bytes(count, 0);
    else if (figure.inTrig->size() != count) figure.inTrig->resize(count, 0);
}

}  // namespace

std::string World::triggerBlock(const Trigger& trigger, const Figure& figure) const {
    if (player().get() == &figure) return trigger.name;
    return trigger.name + "_" + figure.name;
}

bool World::triggerHasBlock(const Trigger& trigger) const {
    const ScriptVM* machine = vm();
    if (!machine) return false;
    if (machine->blocks.contains(trigger.name)) return true;
    const std::shared_ptr<Figure> hero = player();
    for (const std::shared_ptr<Figure>& fig : figures.values())
        if (fig != hero && machine->blocks.contains(trigger.name + "_" + fig->name)) return true;
    return false;
}

void World::fireTrigger(const Trigger& trigger, Figure& figure) {
    if (!trigger.camera.empty() && data.cameras.contains(trigger.camera)) {
        std::string followed = latin1UpperCased(follow);
        if (followed == "PLAYER" && playerName_) followed = *playerName_;
        if (figure.name == followed) forcedCamera = trigger.camera;
    }
    const std::string block = triggerBlock(trigger, figure);
    ScriptVM* machine = vm();
    if (!machine || !machine->blocks.contains(block)) return;
    events.push_back(EventRecord{machine->tick, block});
    spawnFor(figure, block);
}

void World::updateTriggers(Figure& figure) {
    if (!figure.pos) return;
    updateArea(figure, *figure.pos);
    if (!vm()) return;
    if (player().get() == &figure && hitPoints(figure) <= 0) return;
    fitFlags(figure, data.triggers.size());
    if (!figure.area || figure.noCollide) return;

    const std::int64_t anchor = *figure.area;
    const std::int64_t levelNow = levelChanges;  // a block may load a level, even this one again
    const QueryHull q = queryHull(figure, *figure.pos);
    for (const std::int64_t index : areaTriggers(anchor)) {
        const auto at = static_cast<std::size_t>(index);
        if (at >= data.triggers.size()) return;
        const Trigger trigger = data.triggers[at];
        fitFlags(figure, data.triggers.size());
        std::uint8_t& flag = (*figure.inTrig)[at];
        if (boxesOverlap(trigger.lo, trigger.hi, q.lo, q.hi)) {
            if (!(trigger.once && flag == 1)) {
                flag = 1;
                fireTrigger(trigger, figure);
            }
        } else {
            flag = 0;
        }
        if (figure.area != anchor || levelChanges != levelNow || !figure.inTrig) return;
    }
}

bool World::triggerStop(Figure& figure, const Vec3d& at) {
    if (!vm()) return false;
    fitFlags(figure, data.triggers.size());
    if (!figure.area || figure.noCollide) return false;
    const QueryHull q = queryHull(figure, at);
    for (const std::int64_t index : areaTriggers(*figure.area)) {
        const auto i = static_cast<std::size_t>(index);
        if (i >= data.triggers.size()) break;
        const Trigger& trigger = data.triggers[i];
        if (boxesOverlap(trigger.lo, trigger.hi, q.lo, q.hi) && (*figure.inTrig)[i] == 0 && triggerHasBlock(trigger))
            return true;
    }
    return false;
}

std::vector<std::int64_t> World::areaTriggers(std::int64_t box) {
    if (const auto cached = areaTriggerCache.find(box); cached != areaTriggerCache.end()) return cached->second;
    if (box < 0 || box >= static_cast<std::int64_t>(data.phys.size())) return {};
    const Phys& phys = data.phys[static_cast<std::size_t>(box)];
    const IntVec3 lo = truncated(phys.lo), hi = truncated(phys.hi);
    std::vector<std::int64_t> found;
    for (std::size_t t = 0; t < data.triggers.size(); ++t) {
        const Trigger& trigger = data.triggers[t];
        if (boxesOverlap(trigger.lo, trigger.hi, lo, hi)) found.push_back(static_cast<std::int64_t>(t));
    }
    areaTriggerCache[box] = found;
    return found;
}

}  // namespace quarvane
