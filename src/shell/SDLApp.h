#pragma once

namespace quarvane {

// The desktop program: start-up, the window and the main loop.
class SDLApp {
public:
    static int run();
};

}  // namespace quarvane
