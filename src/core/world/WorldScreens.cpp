// The game's options screen as the world opens it.
//
// For now opening installs a screen that is open on the requested mask; the menu's pages, the
// save-safety and song rules and the callbacks join it with the options menu itself.
#include "render/Options.h"
#include "world/World.h"

namespace quarvane {

void World::openOptions(std::int64_t mask) {
    // The exit monitor of the scripts owns the screen while it runs.
    if (vmFlag("_isexitmonrunning")) return;
    auto screen = std::make_shared<Options>();
    screen->flags = mask;
    screen->closed = false;
    setOptions(std::move(screen));
}

}  // namespace quarvane
