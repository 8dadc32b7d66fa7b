#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/HostLog.h"
#include "host/HostPaths.h"
#include "host/SoundFontSearch.h"
#include "shell/OnnxUpscaler.h"

namespace quarvane {

// The desktop program: start-up, the window and the main loop.
class SDLApp {
public:
    // The whole life of the program: 0 after a normal quit, 1 when SDL cannot be initialised or no
    // window can be made, else the result of a smoke test (QUARVANE_HD_SMOKE, QUARVANE_SDL_SMOKE).
    static int run();

    // The high-resolution smoke test: builds `textures` mesh textures at 2x with the upscaler of
    // `files` from the game folder `data` into a private temporary folder, prints "hd smoke:
    // provider CPU frames N" (or DirectML) and removes the folder. 0 when N equals `textures`;
    // 1 then, or after writing "hd smoke: " and the reason to standard error.
    static int hdSmoke(std::int64_t textures, const std::optional<OnnxUpscaler::Files>& files,
                       const std::optional<std::string>& data);
    // A smoke count from the environment: present when the variable holds a whole decimal number
    // (optional sign, digits, no overflow); a negative one counts as 0.
    static std::optional<std::int64_t> smokeCount(const HostPaths::Environment& environment, const char* name);
    // Seconds from the start of this process (as the system records it) to now.
    static double secondsSinceStart();

    // A copy of the process environment, taken once at start.
    static HostPaths::Environment environmentCopy();
    // The program's own folder as SDL reports it, or none.
    static std::optional<std::filesystem::path> programFolder();
    // Where this program looks for a SoundFont: its own folder, and the AppImage it runs from
    // (APPIMAGE in the environment).
    static SoundFontSearch soundFontSearch(const HostPaths::Environment& environment);
    // The art build's upscaler factory: none unless the model and the runtime are found (see
    // OnnxUpscaler::locate). Its upscalers ask for DirectML; the first that runs on the CPU instead
    // logs "art: DirectML is not available here; the upscaler runs on the CPU", once per factory.
    static std::function<std::unique_ptr<Upscaler>()> upscalerFactory(const HostPaths::Environment& environment,
                                                                      std::shared_ptr<HostLog> log);
    // The per-user folders: the APPDATA convention on Windows when APPDATA names a folder, else the
    // XDG convention. Other systems never look at APPDATA, which compatibility shells set too.
    static HostPaths folders(const HostPaths::Environment& environment);
};

}  // namespace quarvane
