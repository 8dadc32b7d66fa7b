#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/Vec3.h"

namespace quarvane {

class Figure;

// Hooks and traces for diagnostics; none is set in a new world. Part of World (a base of it).
struct WorldProbes {
    // On raised labels (figure, label, tick); answers whether the label counts.
    std::function<bool(const std::string&, const std::string&, std::int64_t)> labelProbe;
    // On sound-name look-ups; answers a sample index or none.
    std::function<std::optional<std::int64_t>(const std::string&)> soundNameProbe;
    std::function<void(Figure&, std::int64_t)> motionCueProbe;  // observer of motion cues
    std::optional<std::vector<Vec3d>> setPosTrace;  // placed positions, while tracing
    std::function<void(const std::string&, const std::string&)> blockProbe;  // observer of started blocks
};

}  // namespace quarvane
