#pragma once

#include "host/SoundFontSearch.h"

namespace quarvane {

// The desktop program: start-up, the window and the main loop.
class SDLApp {
public:
    static int run();

    // Where this program looks for a SoundFont: its own folder as SDL reports it, and the AppImage
    // it runs from (APPIMAGE).
    static SoundFontSearch soundFontSearch();
};

}  // namespace quarvane
