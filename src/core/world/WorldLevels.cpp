// Level loading: the level file, parking the figures of the level being left, the VM's object
// records from the level, and restoring or creating the level's figures. LOADLEVEL, which uses
// these, is in WorldLevelChange.cpp.
#include <algorithm>

#include "formats/FigureAssets.h"
#include "formats/GameFolder.h"
#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

std::optional<std::filesystem::path> World::levelFile(const std::string& level) const {
    // Level names come from scripts: one stays a file name inside its folder. (GameFolder skips
    // empty path pieces, so "/A" would otherwise find A.)
    if (level.empty() || level.find_first_of("/\\") != std::string::npos) return std::nullopt;
    const std::string file = latin1UpperCased(level) + ".IFF";
    if (stateDirectory) return GameFolder(*stateDirectory).resolve(file);
    return resources->game().resolve("INITGAME/" + file);
}

std::vector<LevelObject> World::readLevelObjects(const std::string& level_) const {
    const auto file = levelFile(level_);
    if (!file) throw FormatError(latin1UpperCased(level_) + ".IFF not found");
    return GameFolder(file->parent_path()).parse(file->filename().string(),
                                                 [](const Bytes& bytes) { return LevelObjects::load(bytes); });
}

void World::loadObjects(const std::string& level_, const std::vector<std::string>& travelling,
                        const std::set<std::string>& carryItems) {
    // The step that can fail comes first, so that a failed load leaves the world as it was.
    installLevel(level_, readLevelObjects(level_), travelling, carryItems);
}

void World::installLevel(const std::string& level_, std::vector<LevelObject> objects,
                         const std::vector<std::string>& travelling, const std::set<std::string>& carryItems) {
    const std::string name = latin1UpperCased(level_);
    ++levelChanges;
    stashLevelItems(travelling, carryItems);
    stashLevelFigures(travelling);

    level = name;
    killedFigures.clear();
    fragments.clear();
    deadFigures.clear();

    data = LevelData::from(std::move(objects));

    boxes.reset();
    areaCache.reset();
    areaTriggerCache.clear();
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(data.phys.size()); ++i) areaTriggers(i);

    forcedCamera.reset();

    OrderedMap<std::shared_ptr<Figure>> kept;
    if (playerName_) {
        if (const auto* player = figures.get(*playerName_)) {
            (*player)->area.reset();
            (*player)->inTrig.reset();
            kept.set(*playerName_, *player);
        }
    }
    figures = std::move(kept);

    camera.reset();
    disabled.clear();
    candidate.reset();
    selected = false;
    ambientBindings.clear();
    flatObjects.clear();

    loadFloorItems();
    seedObjectLocals();

    if (auto parked = levelFigures.find(level); parked != levelFigures.end()) {
        const OrderedMap<std::shared_ptr<Figure>> back = std::move(parked->second);
        levelFigures.erase(parked);
        for (const std::string& key : back.keys()) figures.set(key, *back.get(key));
        // A defined figure that is not among the parked ones was removed before the level was left.
        // The figures that are here anyway (the player kept above, and the travelling figures the
        // caller puts back) are not counted as removed: they would become unreachable.
        std::set<std::string> present;
        for (const std::string& t : travelling) present.insert(latin1UpperCased(t));
        for (const std::string& def : data.figDefOrder)
            if (!back.contains(def) && !figures.contains(def) && !present.count(def)) killedFigures.insert(def);
    } else {
        for (const std::string& def : data.figDefOrder) figure(def);
    }
}

void World::stashLevelFigures(const std::vector<std::string>& travelling) {
    if (level.empty()) return;
    std::set<std::string> keep{playerName_.value_or(""), "PLAYER"};
    for (const std::string& name : travelling) keep.insert(latin1UpperCased(name));

    ScriptVM* machine = vm();
    OrderedMap<std::shared_ptr<Figure>> parked;
    for (const std::string& key : figures.keys()) {
        const std::shared_ptr<Figure> fig = *figures.get(key);
        if (keep.count(key) || keep.count(fig->name)) continue;

        fig->aiProc.reset();
        fig->go.reset();
        fig->afterGo.reset();
        fig->confront.reset();
        fig->taskName.reset();
        fig->heldPose.reset();
        fig->area.reset();
        fig->unwaited = false;
        fig->idleRequest = false;

        const bool hasFrames = fig->frames && !fig->frames->empty();
        const auto lastFrame = hasFrames ? static_cast<std::int64_t>(fig->frames->size()) - 1 : 0;
        if (hasFrames) {
            // A figure parked in the middle of a one-off motion comes back at its end.
            const Motion* motion = fig->motion && fig->assets ? fig->assets->assets->motion(*fig->motion) : nullptr;
            const bool cycle = motion && (motion->loops ? *motion->loops : isCycle(motion->frames, (motion->flags & 1) != 0));
            if (!cycle) {
                fig->loop = false;
                fig->idx = lastFrame;
                fig->finished = true;
            }
        }
        if (hasFrames && fig->motion == "DIE" && machine) {
            // Dead by its script record: it stays dead on return.
            const auto record = machine->objects.find(objectKey(key));
            if (record != machine->objects.end()) {
                const std::vector<ScriptValue>& values = record->second;
                const bool alive = !values.empty() && values.front().isInt() && values.front().asInt() > 0;
                if (!alive) {
                    fig->loop = false;
                    fig->idx = lastFrame;
                    fig->finished = true;
                    fig->frozen = true;
                    fig->noIdle = true;
                    fig->stopped = true;
                }
            }
        }
        parked.set(key, fig);
    }
    levelFigures[level] = std::move(parked);
}

void World::seedObjectLocals() {
    ScriptVM* machine = vm();
    if (!machine) return;
    for (const auto& [name, locals] : data.recordLocals)
        if (!machine->objects.count(name)) machine->objects[name] = locals;
}

}  // namespace quarvane
