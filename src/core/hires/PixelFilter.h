#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// Choosing palette indices for a high-resolution picture from an upscaled guide.
namespace PixelFilter {

// For every palette index, the lowest index of the same colour (768-byte palette of 8-bit RGB).
// Throws std::invalid_argument for a palette shorter than 768 bytes.
std::array<int, 256> canon(ByteView palette);

// The (width x factor) x (height x factor) index picture of `src` (width x height indices 0-255):
// every block keeps the source index B in the half of its sub-pixels where the guide (3 integers per
// high-resolution pixel, red, green, blue) departs least from B's colour, and elsewhere takes the
// index of the 3 x 3 neighbourhood closest to the guide. Where `solid` is given (width x height
// flags, non-zero = solid), a non-solid neighbour counts as B. Throws std::invalid_argument for
// inputs of the wrong size or an index outside the palette.
std::vector<int> constrain(std::span<const int> src, int width, int height, std::span<const std::int32_t> guide,
                           ByteView palette, std::optional<ByteView> solid, int factor);

}  // namespace PixelFilter

}  // namespace quarvane
