// Statements that change a figure or the script state rather than play: CHANGEMYFORM, SETREFERENT,
// INCVIRTUALSECONDS and FORCERELOAD; the ending of the processes tied to a removed item; and the
// rule by which a script value names a figure or an item.
#include <algorithm>

#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/ScriptArgs.h"
#include "world/WorldAssets.h"
#include "world/World.h"

namespace quarvane {

namespace {

constexpr std::int64_t maxSpeedFactor = 20;
// The options screen's request mask of a forced reload.
constexpr std::int64_t reloadOptionsMask = 2;

}  // namespace

ScriptObject World::scriptObject(const ScriptProcess& process, const ScriptValue& value) {
    const std::string name = upper(value);
    ScriptObject object;
    if (name == "CURITEM") {
        if (const auto* found = items.get(process.curItem.value_or(""))) object.item = *found;
        return object;
    }
    object.fig = figure(std::optional<std::string>(name == "CURFIG" ? process.curFig : name));
    if (!object.fig) object.item = itemByType(name);
    return object;
}

void World::cmdChangeMyForm(const ScriptProcess& process, const std::vector<ScriptValue>& args) {
    const std::shared_ptr<Figure> fig = figure(process.curFig);
    if (!fig) {
        warn("CHANGEMYFORM: no current figure (error 0x4d)");
        return;
    }
    const std::string name = argWord(args, 0);
    if (name.empty()) {
        warn("CHANGEMYFORM: needs a form name (error 0x64)");
        return;
    }
    // The name comes from a script: it reaches the folder only through the folder's own resolving.
    std::shared_ptr<WorldAssets> assets;
    if (resources->game().resolve("BODY/" + name + ".BED")) assets = asset(name);
    if (!assets) {
        warn("CHANGEMYFORM " + name + ": no such form (error 0x20)");
        return;
    }

    fig->bakeTurn();
    const std::optional<std::string> motion = fig->motion;
    fig->assets = assets;
    fig->type = name;
    fig->decals.clear();
    fig->anim.clear();
    fig->footOverride.reset();

    const Motion* same = motion ? assets->motion(*motion) : nullptr;
    if (same) {
        // The motion goes on in the new body: same name, loop and phase, a new identity.
        fig->frames = std::shared_ptr<const std::vector<MotionFrame>>(assets->assets, &same->frames);
        fig->motionInfo = std::shared_ptr<const Motion>(assets->assets, same);
        if (fig->idx >= static_cast<std::int64_t>(same->frames.size())) fig->idx = 0;
        ++fig->motId;
        return;
    }
    fig->motion.reset();
    fig->frames.reset();
    fig->motionInfo.reset();
    fig->idx = 0;
    fig->setMotion("STAND", true, false, false, false);
}

void World::cmdSetReferent(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    if (args.empty()) return;
    ScriptObject object = scriptObject(process, args.front());
    if (object.fig) process.referent = std::move(object.fig);
    else if (object.item) process.referent = std::move(object.item);
}

void World::killItemReferents(const Item* item, ScriptProcess* caller) {
    ScriptVM* machine = vm();
    if (!item || !machine) return;
    // A snapshot: the table changes as processes leave it.
    std::vector<std::shared_ptr<ScriptProcess>> ending;
    for (const std::shared_ptr<ScriptProcess>& q : machine->processes()) {
        if (q->referent.get() != static_cast<const void*>(item)) continue;
        if (q.get() == caller) q->ended = true;
        else ending.push_back(q);
    }
    // Their waiters keep waiting, as after a level change: saves may hold such waits.
    machine->endKeepingWaiters(ending);
}

void World::cmdIncVirtualSeconds(const std::vector<ScriptValue>& args) {
    if (!args.empty() && args.front().isInt() && args.front().asInt() != 0) {
        if (ScriptVM* machine = vm()) machine->globals["_timetest"] = ScriptValue::ofInt(0);
        return;
    }
    speedFactor = std::min(speedFactor + 1, maxSpeedFactor);
}

void World::cmdForceReload(ScriptProcess& process) {
    ScriptVM* machine = vm();
    if (const std::shared_ptr<Figure> me = player(); me && machine) {
        const std::string key = objectKey(me->name);
        std::vector<ScriptValue> record = machine->objectRecord(key);
        if (record.empty()) record.push_back(ScriptValue::ofInt(-1));
        else record[0] = ScriptValue::ofInt(-1);
        machine->setObject(key, std::move(record));
    }
    openOptions(reloadOptionsMask);
    process.waitPred = [] { return true; };
}

}  // namespace quarvane
