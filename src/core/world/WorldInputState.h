#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/KeyAction.h"
#include "world/LogValue.h"

namespace quarvane {

class InputRecorder;

struct KeyLogEntry {
    std::int64_t tick = 0;
    std::string action;
    LogValue detail;
    bool operator==(const KeyLogEntry&) const = default;
};

// The player's input as the world keeps it. Part of World (a base of it).
struct WorldInputState {
    // The player's continuous input.
    struct PlayerInput {
        std::int64_t forward = 0;
        std::int64_t turn = 0;
        bool run = false;
        bool attack = false;
        bool operator==(const PlayerInput&) const = default;
    };

    PlayerInput playerInput;
    std::vector<std::int64_t> keysHeld;      // scan codes held
    std::vector<std::int64_t> keysCaptured;  // scan codes pressed while a script hook had the keyboard
    std::int64_t keyMods = 0;
    std::vector<KeyAction> keyPending;  // key actions waiting for the next step
    bool inputWasActive = false;
    std::vector<KeyLogEntry> keyLog;
    std::shared_ptr<InputRecorder> recorder;  // the host's session recording, or null
};

}  // namespace quarvane
