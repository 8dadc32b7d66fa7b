#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/Vec3.h"
#include "save/Lists.h"
#include "save/SaveWrite.h"

namespace quarvane {

// A snapshot of a running game for the save writer: plain values only, no link into the world,
// the script machine or the game data. The world fills it between ticks (World::exportState).
// Maps are keyed as each field says; their order carries no meaning, the lists carry the orders
// that matter.
struct ExportedState {
    // An item's type and script locals, and a missile's velocity and flags: the save writer's own
    // types, which its level encoding takes.
    using ItemExtra = SaveWrite::ItemExtra;
    using MissileState = SaveWrite::MissileState;
    // The objects parked with another visited level.
    struct OtherLevel {
        std::map<std::string, SaveWrite::ItemState> states;  // by item key, upper case
        std::map<std::string, ItemExtra> extra;               // likewise
        std::vector<std::string> order;                       // item keys, upper case, each once
        std::optional<std::map<std::string, SaveWrite::FigureState>> figures;  // none without parked figures
        std::vector<std::string> figureOrder;                 // placed parked figures, upper case
        bool operator==(const OtherLevel&) const = default;
    };
    // A script process the export leaves out although it is live: its file lost its source, or
    // its block no longer owns its definition number, or no statement of its code has a position.
    // The save names each one in a warning.
    struct DroppedTask {
        std::int64_t handle = 0;
        std::string block;
        bool operator==(const DroppedTask&) const = default;
    };

    std::string level;  // "<LEVEL>.IFF"
    std::optional<std::string> camera;
    bool autoCamera = false;
    std::map<std::string, std::int64_t> vars;  // integer globals, names upper case
    std::vector<LogList> lists;
    std::map<std::string, Vec3d> figures;  // placed figures, keyed as the world keys them
    std::map<std::string, SaveWrite::ItemState> items;  // keyed as the world keys them
    std::map<std::string, SaveWrite::FigureState> figureStates;  // placed figures, key upper case
    std::optional<std::string> player;
    std::vector<SaveWrite::TaskState> tasks;
    std::map<std::string, ItemExtra> itemExtra;      // key upper case
    std::map<std::string, MissileState> missiles;    // key upper case
    std::set<std::string> killed;
    std::vector<std::string> figureOrder;  // placed figures in world order, upper case
    std::vector<std::string> itemOrder;    // item keys in world order, as stored
    std::map<std::string, OtherLevel> otherLevels;
    std::vector<DroppedTask> droppedTasks;

    bool operator==(const ExportedState&) const = default;
};

}  // namespace quarvane
