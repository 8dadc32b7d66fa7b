#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarvane {

class FlicPlayer;
class ScriptProcess;

// One key press queued by a script (ADDKEY): a DOS scan code and a modifier mask.
struct QueuedKey {
    std::int64_t scan = 0;
    std::int64_t mods = 0;
    bool operator==(const QueuedKey&) const = default;
};

// The world's cut-scene and key-capture state: the open film, the show clock, the freeze of the
// scripts around a scene, the script key hook and the keys queued for it.
struct ShowState {
    std::shared_ptr<FlicPlayer> flic;  // the open show, or null
    std::int64_t clock = 0;            // 1/60 s; advances while a show is open
    bool frozen = false;               // FREEZE is in force
    std::vector<std::shared_ptr<ScriptProcess>> freezeMarks;  // processes suspended by the last FREEZE
    std::int64_t freezeTick = 0;       // VM tick of the last FREEZE
    std::optional<std::int64_t> frozenSince;  // VM tick at which the current frozen period began
    std::int64_t frozenTicks = 0;      // total ticks spent frozen

    std::optional<std::string> keyHook;  // upper-case name of the block run for each captured key
    std::shared_ptr<ScriptProcess> keyHookProc;  // the hook process of the last captured key
    std::string keyHookOwner = "level";
    std::vector<QueuedKey> keyQueue;     // presses queued by ADDKEY, taken once per tick
    std::optional<std::map<std::string, std::string>> installOpt;  // the game's options file, read on first use
};

}  // namespace quarvane
