#include "shell/SDLApp.h"

#include <SDL3/SDL.h>

#include <cstdio>

namespace quarvane {

int SDLApp::run() {
    const int v = SDL_GetVersion();
    std::fprintf(stderr, "Quarvane (SDL %d.%d.%d): the game window is not available in this build yet\n",
                 SDL_VERSIONNUM_MAJOR(v), SDL_VERSIONNUM_MINOR(v), SDL_VERSIONNUM_MICRO(v));
    return 1;
}

}  // namespace quarvane
