#pragma once

#include <cstdint>
#include <span>

namespace quarvane {

// The picture shake: shifts a picture of width x height game pixels, each drawn as a scale x scale
// block (scale 1 for the indexed picture), in place by (x, y) game pixels. Rows whose source row
// has the parity of the bottom row's source (for y >= 0; of y itself for y < 0) move sideways by x,
// the others by xp. Rows with no source row take `fill`; columns a row's shift leaves uncovered,
// and rows shifted by a whole width or more, keep their own pixels. One routine for both pictures,
// so the enlarged indexed shift and the high-resolution shift agree pixel for pixel. Throws
// std::invalid_argument when the pixels are not (width x scale) x (height x scale).
void shiftPicture(std::span<std::uint8_t> pixels, int width, int height, int scale, std::int64_t x, std::int64_t y,
                  std::int64_t xp, std::uint8_t fill);

}  // namespace quarvane
