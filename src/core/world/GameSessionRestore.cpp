// Bringing a loaded save back to life: the current level's figures and the items held outside the
// level from the saved level file, then the script tasks (GameSessionTasks.cpp), the figures'
// motion tasks and AI processes, the keyboard hook, the handle counter and the camera links.
#include <cmath>
#include <deque>

#include "formats/Angles.h"
#include "formats/Bytes.h"
#include "formats/Latin1Case.h"
#include "save/SaveState.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/Item.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

constexpr std::int64_t defaultSpeed = 512;
constexpr std::int64_t defaultElasticity = 200;
constexpr std::int64_t motionTaskClass = 0x46F5;
// Where a motion task keeps the name of its motion, and how long the name may be.
constexpr std::int64_t motionNameAt = 50;
constexpr std::int64_t motionNameSize = 25;

std::vector<ScriptValue> integerValues(const std::array<std::int64_t, 10>& values) {
    std::vector<ScriptValue> out;
    out.reserve(values.size());
    for (const std::int64_t v : values) out.push_back(ScriptValue::ofInt(v));
    return out;
}

bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The saved level file of the level: the key of exactly that name first, else one that matches
// without regard to case.
const LevelIff* levelFile(const SaveState& st, const std::string& level) {
    if (const auto exact = st.levels.find(level); exact != st.levels.end()) return &exact->second;
    const std::string wanted = latin1UpperCased(level);
    for (const auto& [key, file] : st.levels)
        if (latin1UpperCased(key) == wanted) return &file;
    return nullptr;
}

// The motion a motion task plays: bytes 50 to 74 of its object up to the first zero byte, read as
// UTF-8 (invalid bytes replaced), upper-cased. None for a slot too short to hold the whole name.
std::optional<std::string> taskMotion(const Slot& slot) {
    if (static_cast<std::int64_t>(slot.a.size()) < motionNameAt + motionNameSize) return std::nullopt;
    std::string raw;
    for (std::int64_t i = motionNameAt; i < motionNameAt + motionNameSize && slot.a[static_cast<std::size_t>(i)] != 0; ++i)
        raw.push_back(static_cast<char>(slot.a[static_cast<std::size_t>(i)]));
    std::string text;
    for (const char32_t c : decodeUtf8(raw)) appendUtf8(text, c);
    return latin1UpperCased(text);
}

}  // namespace

std::optional<std::string> GameSession::Names::name(std::int64_t n) const {
    if (n < 1 || n > count()) return std::nullopt;
    const auto& [object, rec] = recs[static_cast<std::size_t>(n - 1)];
    if (rec) {
        if (std::string own = rec->inst(); !own.empty()) return latin1UpperCased(own);
    }
    return latin1UpperCased(object.name);
}

std::optional<std::string> GameSession::Names::tag(std::int64_t n) const {
    if (n < 1 || n > count()) return std::nullopt;
    return recs[static_cast<std::size_t>(n - 1)].first.tag;
}

const ObjRec* GameSession::Names::record(std::int64_t n) const {
    if (n < 1 || n > count()) return nullptr;
    const std::optional<ObjRec>& rec = recs[static_cast<std::size_t>(n - 1)].second;
    return rec ? &*rec : nullptr;
}

std::map<std::int64_t, std::shared_ptr<ScriptProcess>> GameSession::restore(const SaveState& st) {
    World& w = *world_;
    ScriptVM& vm = *vm_;

    Names names;
    if (const LevelIff* saved = levelFile(st, w.level)) names.recs = saved->records();
    const auto figs = figures(names);
    items(names);
    SlotTable procs = processes(st, names);

    // Motion tasks: the figure plays its motion as a script-driven task again.
    for (const auto& [fig, rec] : figs) {
        const std::optional<Slot> slot = st.script.slot(rec.motionTask());
        if (!slot || slot->vtable() != motionTaskClass) continue;
        const std::optional<std::string> name = taskMotion(*slot);
        if (!name) continue;
        const Motion* motion = fig->assets ? fig->assets->motion(*name) : nullptr;
        if (!motion || motion->frames.empty()) continue;
        const bool cyclic = motion->loops ? *motion->loops : World::isCycle(motion->frames, (motion->flags & 1) != 0);
        const bool taunt = endsWith(*name, "TAUNT1") || endsWith(*name, "TAUNT2") || endsWith(*name, "TAUNT3") ||
                           endsWith(*name, "TAUNT4");
        if (fig->setMotion(*name, cyclic && !taunt, false, false, false)) {
            fig->taskName = *name;
            fig->unwaited = true;
        }
    }

    // The keyboard hook runs again as the world's key handler, not as a process.
    for (const auto& [fig, rec] : figs) {
        if (rec.tag() != "PLAY") continue;
        const auto found = procs.find(rec.hookTask());
        if (rec.hookTask() == 0 || found == procs.end()) continue;
        const std::shared_ptr<ScriptProcess> hook = found->second;
        procs.erase(found);
        w.keyboardCaptured = true;
        w.show.keyHook = latin1UpperCased(hook->block->name);
        w.show.keyHookOwner = "level";
        vm.finish(*hook);
    }

    // AI processes keep running and link back to their figures.
    for (const auto& [fig, rec] : figs) {
        const auto found = procs.find(rec.aiTask());
        if (rec.aiTask() == 0 || found == procs.end()) continue;
        fig->aiProc = found->second;
        const std::string block = latin1UpperCased(found->second->block->name);
        if (endsWith(block, "_AI")) fig->aiType = block.substr(0, block.size() - 3);
    }

    vm.reserveHandles(st.misc.nextSerial);
    // Camera lists never hold an empty name, so with no current camera every linked process sleeps.
    w.applyCameraLinks(w.currentCamera().value_or(""));
    return procs;
}

std::vector<std::pair<std::shared_ptr<Figure>, ObjRec>> GameSession::figures(const Names& names) {
    World& w = *world_;
    std::vector<std::pair<std::shared_ptr<Figure>, ObjRec>> out;
    const World::ObjectLookup byName = [&names](std::int64_t n) { return names.name(n); };
    const World::ObjectLookup byTag = [&names](std::int64_t n) { return names.tag(n); };
    for (std::int64_t n = 1; n <= names.count(); ++n) {
        const ObjRec* rec = names.record(n);
        if (!rec || (rec->tag() != "FIGR" && rec->tag() != "PLAY")) continue;
        const std::string name = *names.name(n);
        const std::string type = latin1UpperCased(rec->name());
        std::shared_ptr<WorldAssets> assets = w.asset(type);
        if (!assets) {
            w.warn("resume: no figure type " + rec->name());
            continue;
        }

        const auto p = rec->pos();
        const auto m = rec->matrix();
        const double heading = std::atan2(static_cast<double>(m[1][0]), static_cast<double>(m[1][1])) * degreesPerRadian;
        auto fig = std::make_shared<Figure>(
            name, type, std::move(assets), w.resources->figureProp(name, type, "MY_SPEED", defaultSpeed),
            w.resources->figureProp(name, type, "ELASTICITY", defaultElasticity),
            asDoubles(p), heading);
        fig->setMotion("STAND", true, false, false, false);
        if (rec->tag() == "FIGR") {
            std::vector<std::string> cams;
            for (const std::string& cam : rec->viewCams()) cams.push_back(latin1UpperCased(cam));
            fig->viewCams = std::move(cams);
        }
        if (std::string ai = rec->aiName(); !ai.empty()) fig->aiType = std::move(ai);
        fig->hold = rec->aiOff();

        w.applyFigureRecord(*fig, *rec, name, byName, byTag);
        w.updateArea(*fig, *fig->pos);
        if (Bytes trig = rec->inTrig(); trig.size() == w.data.triggers.size()) fig->inTrig = std::move(trig);
        w.figures.set(name, fig);
        if (rec->tag() == "PLAY") w.setPlayerName(name);
        vm_->setObject(w.objectKey(name), integerValues(rec->locals()));
        out.emplace_back(std::move(fig), *rec);
    }
    return out;
}

void GameSession::items(Names& names) {
    World& w = *world_;
    // What the world made from the saved level itself, by the item's name.
    std::map<std::string, std::deque<std::string>> came;
    for (const std::string& key : w.items.keys()) came[latin1UpperCased((*w.items.get(key))->name)].push_back(key);

    std::vector<std::string> order;
    for (std::int64_t n = 1; n <= names.count(); ++n) {
        const ObjRec* rec = names.record(n);
        if (!rec || rec->tag() != "ITEM") continue;
        const std::string name = *names.name(n);
        const std::int64_t holder = rec->holder();
        if (holder == 0 || names.tag(holder) == "FIGR") {
            // Lying in the level or carried by a level figure: the world has it already.
            auto& keys = came[name];
            if (keys.empty()) continue;
            names.itemKeys[n] = keys.front();
            order.push_back(keys.front());
            keys.pop_front();
            continue;
        }
        auto item = std::make_shared<Item>(name, latin1UpperCased(rec->name()), names.name(holder));
        const std::string slot = latin1UpperCased(rec->hand());
        item->slot = slot.empty() ? "INVENTORY" : slot;
        const std::string key = w.addItem(item)->key;
        names.itemKeys[n] = key;
        vm_->setObject(key, integerValues(rec->locals()));
        order.push_back(key);
    }

    OrderedMap<std::shared_ptr<Item>> rebuilt;
    for (const std::string& key : order) rebuilt.set(key, *w.items.get(key));
    for (const std::string& key : w.items.keys())
        if (!rebuilt.contains(key)) rebuilt.set(key, *w.items.get(key));
    w.items = std::move(rebuilt);
}

}  // namespace quarvane
