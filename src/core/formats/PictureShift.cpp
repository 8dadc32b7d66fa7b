#include "formats/PictureShift.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quarvane {

void shiftPicture(std::span<std::uint8_t> pixels, int width, int height, int scale, std::int64_t x, std::int64_t y,
                  std::int64_t xp, std::uint8_t fill) {
    if (width <= 0 || height <= 0 || scale <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                             static_cast<std::size_t>(scale) * static_cast<std::size_t>(scale))
        throw std::invalid_argument("shiftPicture: the pixels do not match the picture's size");
    const std::int64_t w = width, h = height, s = scale;
    // Beyond a whole picture every offset acts alike (all rows fill, or no row moves sideways), so
    // clamping first keeps the scaled offsets far from overflow without changing the result.
    y = std::clamp<std::int64_t>(y, -h, h);
    x = std::clamp<std::int64_t>(x, -w, w);
    xp = std::clamp<std::int64_t>(xp, -w, w);
    const std::int64_t parity = y >= 0 ? (h - 1 - y) % 2 : (-y) % 2;
    const std::int64_t rowBytes = w * s;
    std::uint8_t* const base = pixels.data();

    // In place: shifting down walks from the bottom and shifting up from the top, so every source
    // row is read before it is overwritten; a row's uncovered columns are still its own.
    const std::int64_t first = std::max<std::int64_t>(y, 0), last = std::min(h, h + y);  // game rows with a source
    for (std::int64_t k = 0; k < (last - first) * s; ++k) {
        const std::int64_t out = y > 0 ? last * s - 1 - k : first * s + k;  // high-resolution row
        const std::int64_t src = out - y * s;
        const std::int64_t g = (src / s) % 2 == parity ? x : xp;
        if (g <= -w || g >= w) continue;
        std::uint8_t* to = base + out * rowBytes;
        const std::uint8_t* from = base + src * rowBytes;
        const auto count = static_cast<std::size_t>((w - (g < 0 ? -g : g)) * s);
        if (g >= 0) std::memmove(to + g * s, from, count);
        else std::memmove(to, from - g * s, count);
    }
    // The rows uncovered vertically: the top ones for a shift down, the bottom ones for a shift up.
    if (y > 0) std::fill(base, base + y * s * rowBytes, fill);
    else if (y < 0) std::fill(base + (h + y) * s * rowBytes, base + h * s * rowBytes, fill);
}

}  // namespace quarvane
