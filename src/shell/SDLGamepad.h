#pragma once

#include <SDL3/SDL_gamepad.h>

#include <string>
#include <vector>

#include "host/PadBindings.h"

namespace quarvane {

// The one gamepad the shell reads, by polling its state at a fixed rate (the main loop keeps the
// time owed to the polls in `owed`) and turning it into tracker events. Only the first connected
// pad is used; others wait until it is removed. Without an open pad a poll presses nothing and
// centres the stick, which releases whatever the last pad held.
class SDLGamepad {
public:
    // One poll: the tracker's events and the stick position used for them (each axis -1 to 1, x to
    // the right, y upwards).
    struct Sample {
        std::vector<PadTracker::Event> events;
        double x = 0;
        double y = 0;
    };

    // A trigger counts as pressed from more than half its travel.
    static constexpr Sint16 triggerPressed = 16385;

    SDLGamepad() = default;
    SDLGamepad(const SDLGamepad&) = delete;
    SDLGamepad& operator=(const SDLGamepad&) = delete;

    SDL_Gamepad* pad = nullptr;  // the open gamepad; none until one is opened
    PadTracker tracker;
    double owed = 0;  // seconds owed to the 60 Hz poll

    // Reads the open pad (or none) into one sample.
    Sample poll();
    // Opens the first connected gamepad when none is open; whether one is open afterwards. A failed
    // open is silent: the game is then played without a pad.
    bool openFirst();
    // Closes the open pad when its joystick id is `which`; whether it did.
    bool closeIf(SDL_JoystickID which);
    // Closes the open pad, if any.
    void close();
    // The name of a button as printed on the open pad (the face buttons), else its own title.
    std::string label(PadButton button) const;
};

}  // namespace quarvane
