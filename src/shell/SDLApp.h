#pragma once

#include <filesystem>
#include <optional>

#include "host/HostPaths.h"
#include "host/SoundFontSearch.h"

namespace quarvane {

// The desktop program: start-up, the window and the main loop.
class SDLApp {
public:
    // The whole life of the program: 0 after a normal quit, 1 when SDL cannot be initialised or no
    // window can be made.
    static int run();

    // A copy of the process environment, taken once at start.
    static HostPaths::Environment environmentCopy();
    // The program's own folder as SDL reports it, or none.
    static std::optional<std::filesystem::path> programFolder();
    // Where this program looks for a SoundFont: its own folder, and the AppImage it runs from
    // (APPIMAGE in the environment).
    static SoundFontSearch soundFontSearch(const HostPaths::Environment& environment);
    // The per-user folders: the APPDATA convention on Windows when APPDATA names a folder, else the
    // XDG convention. Other systems never look at APPDATA, which compatibility shells set too.
    static HostPaths folders(const HostPaths::Environment& environment);
};

}  // namespace quarvane
