#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/Vec3.h"
#include "world/OrderedMap.h"

namespace quarvane {

struct CameraChange {
    std::int64_t tick = 0;
    std::optional<std::string> from;
    std::string to;
    std::string reason;
    bool operator==(const CameraChange&) const = default;
};

struct LevelLoad {
    std::int64_t tick = 0;
    std::string level;
    std::optional<std::string> arrival;
    std::optional<Vec3d> position;
    bool operator==(const LevelLoad&) const = default;
};

struct HitRecord {
    std::int64_t tick = 0;
    std::optional<std::string> attacker;
    std::string target;
    std::string motion;
    std::string label;
    bool operator==(const HitRecord&) const = default;
};

// A fired event block.
struct EventRecord {
    std::int64_t tick = 0;
    std::string block;
    bool operator==(const EventRecord&) const = default;
};

// A code entered on a monitor screen.
struct MonitorCode {
    std::string name;
    std::optional<std::int64_t> value;
    bool operator==(const MonitorCode&) const = default;
};

struct OptionAction {
    std::int64_t tick = 0;
    std::string action;
    bool operator==(const OptionAction&) const = default;
};

// The world's logs of what happened, read by the host, the save code and tests. Part of World (a
// base of it). The warnings live in World itself, behind `warn`.
struct WorldLogState {
    std::vector<CameraChange> cameraChanges;
    std::vector<LevelLoad> levelLoads;
    std::vector<HitRecord> hits;
    std::vector<EventRecord> events;
    std::vector<std::string> unmodelled;  // notes of unmodelled statements and functions
    OrderedMap<std::vector<std::string>> logEntries;  // the game's log entries
    std::map<std::string, std::vector<std::int64_t>> logEntryTimes;
    std::vector<MonitorCode> monitorCodes;
    std::vector<OptionAction> optionActions;
    bool recordLog = true;  // World::call keeps the recording engine's call log
};

}  // namespace quarvane
