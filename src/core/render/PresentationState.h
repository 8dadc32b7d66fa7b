#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quarvane {

// The world's palette, fade and rumble state. For now the cached palette parameters: setting them
// to three zeros, 0 and none makes the next picture rebuild its palette.
struct PresentationState {
    std::vector<std::int64_t> cp{0, 0, 0};  // the cached palette parameters
    std::int64_t cpTicks = 0;
    std::optional<std::int64_t> cpAge;
};

}  // namespace quarvane
