#pragma once

#include <SDL3/SDL_gamepad.h>

#include <vector>

#include "host/PadBindings.h"

namespace quarvane {

// The one gamepad the shell reads, by polling its state at a fixed rate (the main loop keeps the
// time owed to the polls in `owed`) and turning it into tracker events. Without an open pad a poll
// presses nothing and centres the stick, so it yields no events.
class SDLGamepad {
public:
    // One poll: the tracker's events and the stick position used for them (each axis -1 to 1, x to
    // the right, y upwards).
    struct Sample {
        std::vector<PadTracker::Event> events;
        double x = 0;
        double y = 0;
    };

    SDL_Gamepad* pad = nullptr;  // the open gamepad; none until one is opened
    PadTracker tracker;
    double owed = 0;  // seconds owed to the 60 Hz poll

    Sample poll();
};

}  // namespace quarvane
