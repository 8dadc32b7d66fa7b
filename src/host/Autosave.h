#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace quarvane {

class World;

// The host's automatic saves: each arrival in a level other than the one last autosaved is saved,
// as soon as the world says the moment is safe, as an ordinary .IM1 archive named by the local time
// and the level ("2026-12-15 05.01.02 LEVEL1.IM1"), and only the `kept` newest autosaves stay in the
// folder. Files of other names (a save the player copied in) are neither counted nor removed.
// Nothing fails outward: what happened goes to the log callback. Game thread only.
struct Autosave {
    static constexpr std::int64_t kept = 5;

    // The game host's check, once per tick after the play log's observation. `log` receives one
    // line per event ("autosave <file name>" or "autosave failed: <reason>"); `now` is the wall
    // clock of the tick. `World.savesDir` is the same afterwards, whatever happened.
    static void saveIfDue(World& world, const std::filesystem::path& directory,
                          const std::function<void(const std::string&)>& log,
                          std::chrono::system_clock::time_point now);

    // The autosave file name for a level at a time: the local time as "yyyy-MM-dd HH.mm.ss", a
    // blank, the level name with "/", "\" and NUL made "_", and ".IM1".
    static std::string fileName(std::chrono::system_clock::time_point now, const std::string& level);
    // The name has the form that `fileName` gives; only such files are counted and pruned.
    static bool isAutosaveName(const std::string& name);
};

}  // namespace quarvane
