// The game's named logs of entries, removing a figure for good, and the carrying test.
#include <algorithm>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {

namespace {
// A killed figure's hit points: the scripts test for this value.
constexpr std::int64_t killedHitPoints = -666;

// An entry's time: the script time without the time the show spent frozen (held at the freeze
// while it lasts).
std::int64_t entryStamp(const World& world) { return wrapSub(world.gameTick(), world.show.frozenTicks); }
}  // namespace

bool World::addLogEntry(const std::string& log, const std::string& entry) {
    const std::string key = latin1UpperCased(log);
    const std::string e = latin1UpperCased(entry);
    std::vector<std::string> list = logEntries.value(key).value_or(std::vector<std::string>{});
    if (std::find(list.begin(), list.end(), e) != list.end()) return false;
    list.push_back(e);
    logEntries.set(key, std::move(list));
    logEntryTimes[key].push_back(entryStamp(*this));
    return true;
}

void World::removeLogEntry(const std::string& log, const std::string& entry) {
    const std::string key = latin1UpperCased(log);
    const std::string e = latin1UpperCased(entry);
    const std::vector<std::string> list = logEntries.value(key).value_or(std::vector<std::string>{});
    const std::vector<std::int64_t> times = logEntryTimes[key];
    std::vector<std::string> keptEntries;
    std::vector<std::int64_t> keptTimes;
    // Entries and stamps go in pairs; a stamp or entry without its partner is dropped.
    for (std::size_t i = 0; i < std::min(list.size(), times.size()); ++i) {
        if (list[i] == e) continue;
        keptEntries.push_back(list[i]);
        keptTimes.push_back(times[i]);
    }
    // Stored even when the log did not exist: it is created empty, and saves keep it.
    logEntries.set(key, std::move(keptEntries));
    logEntryTimes[key] = std::move(keptTimes);
}

void World::killFigure(Figure& figure, ScriptProcess* caller) {
    // Kept alive through the removal: the table may hold the only reference.
    std::shared_ptr<Figure> held;
    if (const auto* stored = figures.get(figure.name); stored && stored->get() == &figure) held = *stored;

    if (ScriptVM* machine = vm()) {
        const std::string key = objectKey(figure.name);
        std::vector<ScriptValue> record = machine->objectRecord(key);
        if (record.empty()) record.resize(ScriptProcess::kLocals, ScriptValue::ofInt(0));
        record[0] = ScriptValue::ofInt(killedHitPoints);
        machine->setObject(key, std::move(record));

        // The caller's own AI process goes on with its statement list.
        if (const std::shared_ptr<ScriptProcess> ai = figure.aiProc.lock(); ai && ai.get() != caller && !ai->done)
            machine->finish(*ai);

        std::vector<std::int64_t> attached;
        for (const auto& [handle, sound] : soundPos)
            if (sound.key == figure.name) attached.push_back(handle);
        for (const std::int64_t handle : attached) {
            stopSound(handle);
            soundPos.erase(handle);
        }
    }

    figure.aiProc.reset();
    figure.go.reset();
    figure.afterGo.reset();
    figure.inTrig.reset();
    figure.avoid.clear();

    figures.remove(figure.name);
    if (held) deadFigures[figure.name] = std::move(held);
    killedFigures.insert(figure.name);
}

bool World::isCarrying(const Figure* figure, const std::string& slot, const std::optional<std::string>& type) const {
    if (!figure) return false;
    for (const std::string& key : items.keys()) {
        const Item& item = **items.get(key);
        if (item.owner != figure->name) continue;
        if (slot != "ANYWHERE" && item.slot != slot) continue;
        if (type && item.type != *type) continue;
        return true;
    }
    return false;
}

}  // namespace quarvane
