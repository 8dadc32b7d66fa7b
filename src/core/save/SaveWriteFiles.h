#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/GameFolder.h"
#include "formats/Vec3.h"
#include "save/ExportedState.h"
#include "save/Lists.h"
#include "save/SaveState.h"
#include "save/SaveWrite.h"

namespace quarvane {

// What SaveWrite::buildFiles makes a save folder from: the world's snapshot, the save's name and
// where the templates and level files come from. Plain values; the writer keeps none of them.
struct SaveWriteInputs {
    using OtherLevel = ExportedState::OtherLevel;

    std::string slotName;  // the save's name, written into MISC.DAT
    std::string level;     // the current level's name, without ".IFF" (upper-cased by the writer)
    std::optional<std::string> camera;
    bool autoCamera = false;
    std::map<std::string, std::int64_t> variables;  // global values by upper-case name
    std::vector<LogList> lists;
    // Where the level files are read from: the save folder the game was loaded from, or INITGAME.
    std::filesystem::path levelDir;
    std::map<std::string, Vec3d> positions;  // figures of the current level by upper-case name
    // The save the game was loaded from; none for a new game, whose template is then GAMEDAT.
    std::optional<SaveState> base;
    GameFolder game{std::filesystem::path{}};
    std::optional<std::map<std::string, SaveWrite::ItemState>> itemStates;
    std::map<std::string, SaveWrite::FigureState> figureStates;  // by upper-case name
    std::optional<std::string> player;
    // The PLAY record a level file without one gets for the player (GAMEDAT's CHAOS.IFF has it).
    std::optional<Bytes> playerTemplate;
    // The live script tasks; none keeps the template's task slots (and the figures' slots).
    std::optional<std::vector<SaveWrite::TaskState>> tasks;
    std::map<std::string, SaveWrite::ItemExtra> itemExtra;
    std::map<std::string, SaveWrite::MissileState> missiles;
    std::set<std::string> killed;
    std::vector<std::string> figureOrder;
    std::vector<std::string> itemOrder;
    std::map<std::string, OtherLevel> otherLevels;  // by level name

    // The inputs for a world's snapshot: its fields under their writer names (`vars` as
    // `variables`, `figures` as `positions`, `items` as `itemStates`), its level without the
    // ".IFF" the snapshot gives it, and its task list always passed. Takes the snapshot by value so
    // that a caller done with it can move it in.
    static SaveWriteInputs fromExport(ExportedState state, std::string slotName, GameFolder game,
                                      std::filesystem::path levelDir, std::optional<SaveState> base,
                                      std::optional<Bytes> playerTemplate);
};

}  // namespace quarvane
