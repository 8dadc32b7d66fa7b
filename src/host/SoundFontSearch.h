#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "game/Settings.h"
#include "host/HostPaths.h"

namespace quarvane {

// Where the General MIDI SoundFont is looked for: the "SoundFont" setting, then the first
// "*.sf2" entry (by name, any letter case) of the support folder and of each folder here in
// order, then each file here that exists.
struct SoundFontSearch {
    std::vector<std::filesystem::path> folders;
    std::vector<std::filesystem::path> files;

    // The program's folder (when known) and its "../share/Quarvane", then the folder of the
    // AppImage the program runs from (APPIMAGE). The shell passes SDL's base path.
    static SoundFontSearch standard(const std::optional<std::filesystem::path>& programFolder,
                                    const HostPaths::Environment& environment);

    // The SoundFont to load, or none.
    std::optional<std::filesystem::path> find(const SettingsStore& store,
                                              const std::filesystem::path& support) const;
};

}  // namespace quarvane
