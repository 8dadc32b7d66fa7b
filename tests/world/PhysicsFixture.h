#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane::testing {

// A physics box of a level built in memory, with no record bytes.
inline Phys physBox(const std::string& name, Vec3d lo, Vec3d hi, std::int64_t state) {
    return Phys(name, lo, hi, state, Bytes{});
}

// A session (with its VM) on TITLE whose physics boxes and triggers are replaced by these.
struct PhysicsGame : WorldHarness {
    explicit PhysicsGame(std::vector<Phys> phys, std::vector<Trigger> triggers = {}) {
        World& w = world();
        w.data.phys = std::move(phys);
        w.data.triggers = std::move(triggers);
        w.areaTriggerCache.clear();
        w.boxes.reset();
        w.areaCache.reset();
    }
};

// A figure of a type without EXTENT (so 10 cm each way: 204 units) and without assets (so no foot
// offset), standing on one frame whose root height is `root`.
inline std::shared_ptr<Figure> boxFigure(std::optional<Vec3d> pos = std::nullopt, std::int64_t root = 0,
                                         const std::string& type = "BOX") {
    auto figure = std::make_shared<Figure>("TESTER", type, nullptr, 512, 200, pos, 0.0);
    MotionFrame frame;
    frame.pos = {0, 0, static_cast<std::int32_t>(root)};
    figure->frames = std::make_shared<const std::vector<MotionFrame>>(std::vector<MotionFrame>{frame});
    return figure;
}

}  // namespace quarvane::testing
