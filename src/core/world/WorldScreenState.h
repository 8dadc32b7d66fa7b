#pragma once

#include "render/PresentationState.h"
#include "render/ShowState.h"

namespace quarvane {

// The presentation, the cut-scene state and the requests the world makes of its host. Part of World
// (a base of it). The options and monitor screens live in World itself, behind their setters.
struct WorldScreenState {
    bool exitRequested = false;     // the game asks the host to quit
    bool newGameRequested = false;  // the game asks the host for a new game
    bool keyboardCaptured = false;  // key presses go to a script key hook
    PresentationState presentation;
    ShowState show;
};

}  // namespace quarvane
