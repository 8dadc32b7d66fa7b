/*
 * Adapts a shared World to the GameInput interface the input router uses. Each of the four state
 * queries reads the world, and each key, options-menu and monitor call is passed straight to the
 * world's method of the same name, with its arguments and any answer unchanged. The adapter keeps
 * no state of its own beyond its share of the world.
 */
#include "host/WorldGameInput.h"

#include <stdexcept>

#include "world/World.h"

namespace quarvane {

WorldGameInput::WorldGameInput(std::shared_ptr<World> world) : world_(std::move(world)) {
    // A null world is refused here, so every method below can dereference world_ without a check.
    if (!world_) throw std::invalid_argument("WorldGameInput needs a world");
}

// Keyboard capture is a plain field on the world; the other three states are asked through its
// methods.
bool WorldGameInput::keyboardCaptured() const { return world_->keyboardCaptured; }
bool WorldGameInput::isOptionsOpen() const { return world_->isOptionsOpen(); }
bool WorldGameInput::isMonitorRunning() const { return world_->isMonitorRunning(); }
bool WorldGameInput::flicOpen() const { return world_->flicOpen(); }

void WorldGameInput::keyDown(std::int64_t scan, std::int64_t mods) { world_->keyDown(scan, mods); }
// The optional modifiers go through as they are, so an absent value stays absent for the world to
// handle.
void WorldGameInput::keyUp(std::int64_t scan, std::optional<std::int64_t> mods) { world_->keyUp(scan, mods); }
void WorldGameInput::keyEvent(std::int64_t scan, std::int64_t mods) { world_->keyEvent(scan, mods); }
void WorldGameInput::setKeyMods(std::int64_t mods) { world_->setKeyMods(mods); }
void WorldGameInput::releaseKeys() { world_->releaseKeys(); }

std::optional<std::string> WorldGameInput::optionKey(const std::string& name) { return world_->optionKey(name); }
std::optional<std::string> WorldGameInput::optionPointerMove(std::int64_t x, std::int64_t y) {
    return world_->optionPointerMove(x, y);
}
void WorldGameInput::optionMouseDown() { world_->optionMouseDown(); }
void WorldGameInput::optionMouseUp() { world_->optionMouseUp(); }
std::optional<std::string> WorldGameInput::optionRightClick() { return world_->optionRightClick(); }

void WorldGameInput::monitorKey(const std::string& name) { world_->monitorKey(name); }
void WorldGameInput::monitorPointerMove(std::int64_t x, std::int64_t y) { world_->monitorPointerMove(x, y); }
void WorldGameInput::monitorMouseDown() { world_->monitorMouseDown(); }
void WorldGameInput::monitorMouseUp() { world_->monitorMouseUp(); }
void WorldGameInput::monitorRightClick() { world_->monitorRightClick(); }

}  // namespace quarvane
