#pragma once

#include <array>
#include <cstdint>

#include "formats/Bytes.h"
#include "formats/CAMFrame.h"

namespace quarvane {

// The game's picture: 320 x 200 palette indices, row by row from the top-left corner, plus the
// 256-colour palette (8-bit red, green, blue) through which it is shown. Every drawing of the
// core writes into one.
struct Framebuffer {
    static constexpr int width = 320;
    static constexpr int height = 200;

    using ShadeTable = std::array<std::array<std::uint8_t, 32>, 32>;

    // Shade s moved towards 31 by about d/31 of the way, for s, d in 0 ... 31; built once.
    static const ShadeTable& translucent();

    Bytes pixels = Bytes(width * height, 0);  // the pixel at (x, y) is pixels[y * 320 + x]
    Bytes palette = Bytes(768, 0);            // black

    void clear(std::uint8_t index);

    // Draws the frame with its hot spot at column x and row y: the masked pixels are copied, and
    // whatever falls outside the picture is clipped.
    void blit(const CAMFrame& frame, int x, int y);

    // The same placement, with transparency and shading: source 0xFF is transparent, and a source
    // in 1 ... 223 over a target in 128 ... 159 keeps its 32-colour ramp while its shade is lightened
    // by the target's shade. Other sources are copied.
    void blitTranslucent(const CAMFrame& frame, int x, int y);

    bool operator==(const Framebuffer&) const = default;
};

}  // namespace quarvane
