#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quarvane {

class GameSession;
class ScriptProcess;

// The last failed save or load.
struct FileError {
    bool load = false;
    std::int64_t slot = 0;
    std::string reason;
    bool operator==(const FileError&) const = default;
};

// The world's links to saved games. Part of World (a base of it).
struct WorldSaveState {
    std::optional<std::filesystem::path> savesDir;  // the folder of the save slots; set by the host
    std::shared_ptr<GameSession> pendingLoad;  // a session built by a load, waiting for the host
    std::optional<FileError> fileError;
    std::map<std::int64_t, std::shared_ptr<ScriptProcess>> resumed;  // processes re-created from a save, by handle
    bool saveBusy = false;  // a save is being written
    std::optional<std::string> autosavedLevel;  // the level of the last automatic save
};

}  // namespace quarvane
