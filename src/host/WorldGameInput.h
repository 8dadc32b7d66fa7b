#pragma once

#include <memory>

#include "host/GameInput.h"

namespace quarvane {

class World;

// The world as the input router sees it. The world lives in the core, which cannot derive from a
// host interface, so this adapter stands in for it: the four states are read from the world, the
// calls forwarded unchanged to its entry points of the same names. Holds the world strongly for as
// long as it lives.
class WorldGameInput : public GameInput {
public:
    explicit WorldGameInput(std::shared_ptr<World> world);

    const std::shared_ptr<World>& world() const { return world_; }

    bool keyboardCaptured() const override;
    bool isOptionsOpen() const override;  // an options menu is there and not closed
    bool isMonitorRunning() const override;
    bool flicOpen() const override;

    void keyDown(std::int64_t scan, std::int64_t mods) override;
    void keyUp(std::int64_t scan, std::optional<std::int64_t> mods) override;
    void keyEvent(std::int64_t scan, std::int64_t mods) override;
    void setKeyMods(std::int64_t mods) override;
    void releaseKeys() override;

    std::optional<std::string> optionKey(const std::string& name) override;
    std::optional<std::string> optionPointerMove(std::int64_t x, std::int64_t y) override;
    void optionMouseDown() override;
    void optionMouseUp() override;
    std::optional<std::string> optionRightClick() override;

    void monitorKey(const std::string& name) override;
    void monitorPointerMove(std::int64_t x, std::int64_t y) override;
    void monitorMouseDown() override;
    void monitorMouseUp() override;
    void monitorRightClick() override;

private:
    std::shared_ptr<World> world_;
};

}  // namespace quarvane
