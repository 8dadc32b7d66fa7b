#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quarvane {

// The world's palette, fade and rumble state. For now the installed palette and the CHANGEPALETTE
// offsets with their timing: setting the offsets to three zeros, 0 and none makes the next picture
// rebuild its palette.
struct PresentationState {
    // The last source palette seen, 768 six-bit values; a level change sets it to zeros.
    std::optional<std::vector<std::int64_t>> installed;
    std::vector<std::int64_t> cp{0, 0, 0};  // red, green and blue offsets, in 6-bit steps
    std::int64_t cpTicks = 0;  // how many ticks the offsets last; 0 or less: until changed
    std::optional<std::int64_t> cpAge;  // ticks counted since the offsets were set
};

}  // namespace quarvane
