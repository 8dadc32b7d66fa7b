// The file set of a save: every file of the save folder, built from the world's snapshot on the
// template save (the save the game was loaded from, else the shipped GAMEDAT). What the snapshot
// does not describe keeps the template's bytes.
#include <algorithm>

#include "formats/Latin1Case.h"
#include "save/SaveWriteFiles.h"

namespace quarvane {

namespace {

// Index in MISC's serial list from which writeTasks rewrites the entries, and from which
// buildFiles zeroes them for a new game; entries below it are left as they are.
constexpr std::size_t keptSerials = 6;  // the kernel handlers' serials, never rewritten
constexpr std::string_view levelExtension = ".IFF";

// The suffix test runs on an upper-cased copy, so "chaos.iff" becomes "chaos" with its own case
// kept; a name without the suffix comes back unchanged.
std::string withoutLevelExtension(std::string level) {
    if (latin1UpperCased(level).ends_with(levelExtension)) level.resize(level.size() - levelExtension.size());
    return level;
}

// The SCRIPT.DAT of the live tasks, with the slots it gave them written into the figure states and
// MISC's serials.
Bytes writeTasks(const SaveWriteInputs& in, const ScriptDat& templateDat, const SaveWrite::LevelLayout& layout,
                 std::map<std::string, SaveWrite::FigureState>& figures, Misc& misc) {
    // Only figures whose state has a motion task are handed to taskScriptDat, each with its
    // motion, keyed by the figure map's name.
    std::map<std::string, std::string> motions;
    for (const auto& [name, state] : figures)
        if (state.motionTask) motions[name] = state.motion;
    SaveWrite::TaskScript written = SaveWrite::taskScriptDat(templateDat, in.game, *in.tasks, layout.oids, motions);

    // A motion slot for a name missing from the figure map is dropped.
    for (const auto& [name, slot] : written.motionSlots)
        if (const auto state = figures.find(name); state != figures.end()) state->second.motionSlot = slot;

    // written.serials maps slot to serial; this inverts it. If two slots share a serial, emplace
    // keeps the one seen first.
    std::map<std::int64_t, std::int64_t> slotOfSerial;
    for (const auto& [slot, serial] : written.serials) slotOfSerial.emplace(serial, slot);
    std::set<std::int64_t> handles;
    for (const SaveWrite::TaskState& task : *in.tasks) handles.insert(task.handle);
    // A task's handle is looked up as a serial. A handle that is not a live task, or whose serial
    // got no slot, gives slot 0.
    auto slotOfTask = [&](std::int64_t handle) -> std::int64_t {
        if (!handles.contains(handle)) return 0;
        const auto found = slotOfSerial.find(handle);
        return found == slotOfSerial.end() ? 0 : found->second;
    };

    // Only the first task with the hook flag counts, and its slot goes to the player figure alone.
    const auto hook = std::find_if(in.tasks->begin(), in.tasks->end(), [](const auto& task) { return task.hook; });
    const std::int64_t hookSlot = hook == in.tasks->end() ? 0 : slotOfTask(hook->handle);
    // Upper-cased because the figure states are keyed by upper-case name; with no player every
    // hookSlot becomes 0.
    const std::string player = in.player ? latin1UpperCased(*in.player) : std::string();
    for (auto& [name, state] : figures) {
        // Every figure's aiSlot is overwritten here, so a stale slot from the input never survives
        // when tasks are written.
        state.aiSlot = slotOfTask(state.aiHandle);
        state.hookSlot = in.player && name == player ? hookSlot : 0;
    }

    // Entry i takes the serial written for slot i, else 0. For example, with slot 7 holding serial
    // 42, serials[7] becomes 42. The loop does nothing when the list has at most keptSerials
    // entries.
    for (std::size_t i = keptSerials; i < misc.serials.size(); ++i) {
        const auto serial = written.serials.find(static_cast<std::int64_t>(i));
        misc.serials[i] = serial == written.serials.end() ? 0 : serial->second;
    }
    // nextSerial is never lowered below MISC's own value.
    misc.nextSerial = std::max(misc.nextSerial, written.nextSerial);
    return std::move(written.bytes);
}

// The template's variable list with the world's values: names as written and in their order.
std::vector<DefFile::Item> savedVariables(std::vector<DefFile::Item> items,
                                          const std::map<std::string, std::int64_t>& values) {
    // Lookup is by the upper-cased name; template items without a world value keep theirs, and
    // world values the template lacks are not added.
    for (DefFile::Item& item : items)
        if (const auto value = values.find(latin1UpperCased(item.name)); value != values.end())
            item.value = value->second;
    return items;
}

// Another visited level's file: its parked items and, when it has parked figures, those figures,
// every figure of the file without a state taken out.
Bytes otherLevelFile(const std::filesystem::path& levelDir, const std::string& name, const LevelIff& file,
                     const SaveWriteInputs::OtherLevel& other) {
    // Without parked figures the map is empty and the loop below is skipped, so no figure is taken
    // out.
    const std::map<std::string, SaveWrite::FigureState> figures = other.figures.value_or(
        std::map<std::string, SaveWrite::FigureState>{});
    std::set<std::string> gone;
    if (other.figures) {
        for (const LevelIff::Chunk& chunk : file.chunks) {
            // Only FIGR records can be taken out; a PLAY record always stays.
            if (chunk.id != "FIGR") continue;
            std::string figure = SaveWrite::recName(chunk.id, chunk.data);
            if (!figures.contains(figure)) gone.insert(std::move(figure));
        }
    }
    // No player and no player template are passed, so no PLAY record is added to another level.
    const SaveWrite::LevelLayout layout =
        SaveWrite::levelLayout(levelDir, name, gone, std::nullopt, figures, other.figureOrder, std::nullopt,
                               other.states, other.order, other.extra, true);
    // No positions or missiles are passed; a parked figure's position comes from its state through
    // patchFigure.
    return SaveWrite::encodeLevel(layout, {}, figures, other.states, other.extra, {});
}

}  // namespace

SaveWriteInputs SaveWriteInputs::fromExport(ExportedState state, std::string slotName, GameFolder game,
                                            std::filesystem::path levelDir, std::optional<SaveState> base,
                                            std::optional<Bytes> playerTemplate) {
    SaveWriteInputs in;
    in.slotName = std::move(slotName);
    in.level = withoutLevelExtension(std::move(state.level));
    in.camera = std::move(state.camera);
    in.autoCamera = state.autoCamera;
    in.variables = std::move(state.vars);
    in.lists = std::move(state.lists);
    in.levelDir = std::move(levelDir);
    in.positions = std::move(state.figures);
    in.base = std::move(base);
    in.game = std::move(game);
    in.itemStates = std::move(state.items);
    in.figureStates = std::move(state.figureStates);
    in.player = std::move(state.player);
    in.playerTemplate = std::move(playerTemplate);
    in.tasks = std::move(state.tasks);
    in.itemExtra = std::move(state.itemExtra);
    in.missiles = std::move(state.missiles);
    in.killed = std::move(state.killed);
    in.figureOrder = std::move(state.figureOrder);
    in.itemOrder = std::move(state.itemOrder);
    in.otherLevels = std::move(state.otherLevels);
    return in;
}

std::map<std::string, Bytes> SaveWrite::buildFiles(const SaveWriteInputs& in) {
    std::optional<SaveState> gamedat;
    // GAMEDAT is loaded only for a new game; templateSave refers into gamedat, so gamedat must
    // outlive every use below.
    if (!in.base) gamedat = SaveState::load(gamedatFolder(in.game), std::nullopt);
    const SaveState& templateSave = in.base ? *in.base : *gamedat;
    const std::string level = latin1UpperCased(in.level);

    // With a base the base's raw MISC is reused; otherwise a fresh one gets objA 4 and objB 5 as
    // well.
    Misc misc = in.base ? Misc(in.base->misc.raw) : Misc::create("", level + std::string(levelExtension), "");
    if (!in.base) {
        misc.objA = 4;
        misc.objB = 5;
    }
    misc.saveName = in.slotName;
    misc.level = level + std::string(levelExtension);
    misc.camera = in.camera.value_or("");
    misc.autoCamera = in.autoCamera ? 1 : 0;

    Bytes script;
    if (in.base) {
        script = in.base->script.encode();
    } else {
        script = systemScriptDat(templateSave.script);
        // std::min keeps the start iterator inside a serial list shorter than keptSerials.
        std::fill(misc.serials.begin() + static_cast<std::ptrdiff_t>(std::min(keptSerials, misc.serials.size())),
                  misc.serials.end(), 0);
    }

    // The current level is laid out before the folder is listed: a folder without its file fails.
    const LevelLayout layout = levelLayout(in.levelDir, level, in.killed, in.player, in.figureStates,
                                           in.figureOrder, in.playerTemplate, in.itemStates, in.itemOrder,
                                           in.itemExtra, true);
    // A copy, because writeTasks fills in the slots while the inputs stay const.
    std::map<std::string, FigureState> figures = in.figureStates;
    // Without tasks the script chosen above stands and the figures keep the slots given in the
    // inputs.
    if (in.tasks) script = writeTasks(in, templateSave.script, layout, figures, misc);

    const std::vector<DefFile::Item> variables =
        savedVariables(in.base ? in.base->vars.items : defaultVars(in.game), in.variables);
    std::map<std::string, Bytes> files{
        {"MISC.DAT", misc.encode()},
        {"SCRIPT.DAT", std::move(script)},
        {"VARS.DEF", DefFile{templateSave.vars.head, templateSave.vars.kind, variables}.encode()},
        {"SOUNDS.DEF", templateSave.sounds.encode()},
        {"LISTS.FLX", Lists::fromLists(in.lists, templateSave.lists).encode()},
    };

    // Keyed upper-case so that the name taken from a folder's file name finds it.
    std::map<std::string, const SaveWriteInputs::OtherLevel*> others;
    for (const auto& [name, other] : in.otherLevels) others.emplace(latin1UpperCased(name), &other);

    // levelFiles only returns names ending in ".IFF" in any case, so the substr strips exactly
    // that. For example, "Chaos.iff" gives key "CHAOS.IFF" and name "CHAOS".
    for (const auto& [fileName, file] : levelFiles(in.levelDir)) {
        std::string key = latin1UpperCased(fileName);
        const std::string name = key.substr(0, key.size() - levelExtension.size());
        if (name == level) {
            files[key] = encodeLevel(layout, in.positions, figures, in.itemStates, in.itemExtra, in.missiles);
        } else if (const auto other = others.find(name); other != others.end()) {
            files[key] = otherLevelFile(in.levelDir, name, file, *other->second);
        } else {
            // A level that is neither current nor visited is the parsed template file encoded
            // again.
            files[key] = file.encode();
        }
    }
    return files;
}

}  // namespace quarvane
