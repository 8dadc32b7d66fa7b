#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/Motion.h"
#include "formats/Vec3.h"

namespace quarvane {

// The small records that hang off a figure or an item. Kept apart from Figure.h and Item.h so that
// code which only passes these around need not see the entities.

// The walk goal of a GO statement. Shared and never changed once made.
struct Go {
    std::array<double, 2> target{};  // x, y
    double z = 0;
    std::string motion;  // the motion used on the way
    std::int64_t radius = 0;
};

// Made by a motion request that must wait for the end of a walk goal; script waits hold it too.
// `id` becomes the figure's motId when the deferred motion starts, and -1 when it is dropped.
struct MotionToken {
    std::optional<std::int64_t> id;
};

// An active turn towards the enemy, advanced each tick by the play code.
struct ConfrontTask {
    bool settled = false;
    std::int64_t count = 0;
};

// A pose that drawing uses in place of the live motion state: frames, a frame index and a blend
// fraction towards the next frame. The frames are shared, like a figure's own.
struct HeldPose {
    std::optional<std::string> motion;
    std::shared_ptr<const std::vector<MotionFrame>> frames;
    std::int64_t idx = 0;
    double fraction = 0;
};

// The state of one animated texture of an entity.
struct TextureAnim {
    std::int64_t frame = 0;
    std::int64_t mode = 0;
    std::int64_t period = 0;
    std::int64_t next = 0;
    std::int64_t n = 0;

    bool operator==(const TextureAnim&) const = default;
};

}  // namespace quarvane
