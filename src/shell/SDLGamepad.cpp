#include "shell/SDLGamepad.h"

namespace quarvane {

SDLGamepad::Sample SDLGamepad::poll() {
    // Reading an open pad's buttons and stick is not built yet; every poll is an idle pad.
    Sample sample;
    sample.events = tracker.update({}, 0, 0);
    return sample;
}

}  // namespace quarvane
