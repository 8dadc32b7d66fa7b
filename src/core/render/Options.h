#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "render/MonitorScreen.h"

namespace quarvane {

// The game's own options menu, running on its monitor screen. For now it holds the state the world
// reads and writes (whether it is closed or resumed, its credits mode, the page shown and the
// request mask it was opened with); its pages, controls and input join it later. A reference object
// (std::shared_ptr). Game thread only.
class Options {
public:
    Options() = default;
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    MonitorScreen monitor;
    bool creditsMode = false;  // the credits page is running; the world clears it
    bool resumed = false;      // the world resumed the game under the credits
    std::int64_t flags = 0;    // the request mask of the last opening
    std::optional<std::string> screen;  // the page shown ("main", "difficulty", ...)
    bool closed = true;        // the menu has finished; it takes no input while set

    // Activates a control of the current page and answers the action it produces ("exit",
    // "difficulty:1", ...). The menu has no pages yet, so no control produces an action.
    std::optional<std::string> activate(const std::string& control) {
        (void)control;
        return std::nullopt;
    }
};

}  // namespace quarvane
