#include "shell/SDLApp.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>

namespace quarvane {

SoundFontSearch SDLApp::soundFontSearch() {
    std::optional<std::filesystem::path> programFolder;
    if (const char* base = SDL_GetBasePath(); base != nullptr && base[0] != '\0') {
        std::filesystem::path folder(base);
        // SDL ends the folder with a separator.
        programFolder = folder.has_filename() ? folder : folder.parent_path();
    }
    HostPaths::Environment environment;
    if (const char* appImage = std::getenv("APPIMAGE")) environment.emplace("APPIMAGE", appImage);
    return SoundFontSearch::standard(programFolder, environment);
}

int SDLApp::run() {
    // Built once at start-up; the shell searches with it when it opens its audio.
    const SoundFontSearch soundFonts = soundFontSearch();
    (void)soundFonts;
    const int v = SDL_GetVersion();
    std::fprintf(stderr, "Quarvane (SDL %d.%d.%d): the game window is not available in this build yet\n",
                 SDL_VERSIONNUM_MAJOR(v), SDL_VERSIONNUM_MINOR(v), SDL_VERSIONNUM_MICRO(v));
    return 1;
}

}  // namespace quarvane
