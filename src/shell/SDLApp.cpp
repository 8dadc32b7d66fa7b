/*
 * Starts the desktop program. It copies the process environment, builds the log and an upscaler
 * factory, and then either runs the high-resolution smoke test without SDL or starts SDL, resolves
 * the settings folders and runs the shell until it returns. The helpers find the program folder,
 * the SoundFont search and the per-platform folders from that one environment copy.
 */
#include "shell/SDLApp.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "host/FileSettingsStore.h"
#include "shell/Dialogs.h"
#include "shell/OnnxUpscaler.h"
#include "shell/SDLLog.h"
#include "shell/SDLShell.h"

namespace quarvane {

HostPaths::Environment SDLApp::environmentCopy() {
    HostPaths::Environment environment;
    char** variables = SDL_GetEnvironmentVariables(SDL_GetEnvironment());
    if (variables == nullptr) return environment;
    // Each entry is split at its first '=', so values may contain '='; entries without one are
    // skipped.
    for (char** entry = variables; *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals == nullptr) continue;
        environment.emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)), std::string(equals + 1));
    }
    // The strings were copied above, so the array SDL returned is freed with one SDL_free.
    SDL_free(variables);
    return environment;
}

std::optional<std::filesystem::path> SDLApp::programFolder() {
    const char* base = SDL_GetBasePath();
    if (base == nullptr || base[0] == '\0') return std::nullopt;
    // Example: a base of "/opt/q/" gives a path with no file name, and its parent "/opt/q" is
    // returned.
    std::filesystem::path folder(base);
    // SDL ends the folder with a separator.
    return folder.has_filename() ? folder : folder.parent_path();
}

SoundFontSearch SDLApp::soundFontSearch(const HostPaths::Environment& environment) {
    return SoundFontSearch::standard(programFolder(), environment);
}

HostPaths SDLApp::folders(const HostPaths::Environment& environment) {
#ifdef _WIN32
    // The Windows folders are used when they can be derived; otherwise, and on every other
    // platform, the Linux layout under the home folder is used.
    if (auto windows = HostPaths::windows(environment)) return *windows;
#endif
    return HostPaths::linux(environment, HostPaths::homeFolder());
}

SDLShell::UpscalerFactory SDLApp::upscalerFactory(const HostPaths::Environment& environment,
                                                  std::shared_ptr<HostLog> log) {
    // locate takes a std::map, so the environment is copied into one.
    const std::map<std::string, std::string> copy(environment.begin(), environment.end());
    const auto files = OnnxUpscaler::locate(copy, programFolder());
    // With no model or runtime on disk there is no factory, and the shell gets null.
    if (!files) return nullptr;
    // The flag is shared by every upscaler this factory makes, so the CPU fallback is logged once
    // however many are built.
    auto told = std::make_shared<std::once_flag>();
    return [files = *files, log = std::move(log), told]() -> std::unique_ptr<Upscaler> {
        // Each call asks for DirectML; off Windows the constructor falls back to the CPU, and its
        // FormatError passes to the caller.
        auto upscaler = std::make_unique<OnnxUpscaler>(files, OnnxUpscaler::Provider::directML);
        if (upscaler->provider() == OnnxUpscaler::Provider::cpu)
            std::call_once(*told, [&] { log->info("art", "DirectML is not available here; the upscaler runs on the CPU"); });
        return upscaler;
    };
}

int SDLApp::run() {
    // Before any thread starts: it may set a locale variable for SDL's message boxes, and it sets
    // the character locale the X11 window title is converted in.
    Dialogs::useUTF8Locale();
    const HostPaths::Environment environment = environmentCopy();
    auto log = std::make_shared<SDLLog>();
    SDLShell::UpscalerFactory upscaler = upscalerFactory(environment, log);
    // The high-resolution smoke test runs before SDL starts and opens no window.
    if (const auto textures = smokeCount(environment, "QUARVANE_HD_SMOKE")) {
        const auto data = environment.find("QUARVANE_DATA");
        const std::map<std::string, std::string> copy(environment.begin(), environment.end());
        return hdSmoke(*textures, OnnxUpscaler::locate(copy, programFolder()),
                       data != environment.end() ? std::optional<std::string>(data->second) : std::nullopt);
    }
    SDL_SetAppMetadata("Quarvane", "dev", "Quarvane");
    // Audio, video and gamepads start together; on failure the program exits with 1 before any
    // settings are read.
    if (!SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    const HostPaths paths = folders(environment);
    auto store = std::make_shared<FileSettingsStore>(paths.settingsFile(), log);
    int status = 0;
    {
        auto shell = SDLShell::make(paths, store, environment, log, "dev", soundFontSearch(environment),
                                     std::move(upscaler));
        shell->start();
        status = shell->run();
    }
    SDL_Quit();
    return status;
}

}  // namespace quarvane
