#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quarvane {

// What a fade does to the output palette: `scale(n)` turns every 6-bit channel value v into
// (v x n) >> 8 (256 leaves it, 0 makes it black); `black` makes every output value 0, whatever the
// palette offsets. Equal when of the same case (and, for scale, the same n).
struct PaletteFade {
    enum class Kind { scale, black };
    Kind kind = Kind::scale;
    std::int64_t n = 256;  // the factor of `scale`, in 1/256; 0 for `black`

    static PaletteFade scale(std::int64_t n) { return {Kind::scale, n}; }
    static PaletteFade black() { return {Kind::black, 0}; }
    bool operator==(const PaletteFade&) const = default;
};

// The world's palette, fade and rumble state.
struct PresentationState {
    std::int64_t palState = 0;  // 0 shown, 1 fading down, 2 hidden, 3 fading up
    std::optional<PaletteFade> fade;  // applied to the output palette; none leaves it unscaled
    // The last source palette seen, 768 six-bit values, which the palette cut compares against; a
    // level change sets it to zeros.
    std::optional<std::vector<std::int64_t>> installed;
    std::optional<std::int64_t> fadeHandle;  // the fade process that owns `fade`
    std::vector<std::int64_t> cp{0, 0, 0};  // red, green and blue offsets, in 6-bit steps
    std::int64_t cpTicks = 0;  // how many ticks the offsets last; 0 or less: until changed
    std::optional<std::int64_t> cpAge;  // ticks counted since the offsets were set

    // The shake: rumbleAmp 0 is off, 1 ... 127 an automatic shake of that strength, -1 a fixed
    // offset, anything else holds the current offset still. X and Y are the offset in pixels, VX and
    // VY its velocity, XP and YP the offset of the step before (or as RUMBLE MOVE gave them), and
    // the seed the 32-bit state of the shake's generator, which lives as long as the world.
    std::int64_t rumbleAmp = 0;
    std::int64_t rumbleX = 0, rumbleY = 0;
    std::int64_t rumbleVX = 0, rumbleVY = 0;
    std::int64_t rumbleXP = 0, rumbleYP = 0;
    std::int64_t rumbleSeed = 0;
};

}  // namespace quarvane
