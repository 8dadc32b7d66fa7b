#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quarvane {

// One corner of a triangle to fill: its position in target pixels and its texture coordinate in
// texels (unused for a flat triangle).
struct TriangleCorner {
    double x = 0;
    double y = 0;
    double u = 0;
    double v = 0;
};

// A texture ready to sample: width x height palette indices, row by row; 255 is transparent. A
// null `pixels` means a flat triangle.
struct TriangleTexels {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// Fills a triangle into a picture of width x height palette indices: every pixel whose centre lies
// inside or on an edge (both windings) gets `color`, or with texels the affinely mapped texel
// (truncated, held within the texture), which leaves the pixel as it was when it is 255. The box
// is the corners' clipped to the picture (coordinates held within +-1e9 first); a corner that is
// not finite, or corners without area, draw nothing. The one polygon fill of the indexed picture
// and of the high-resolution frame, so both agree pixel for pixel at scale 1.
void fillTriangle(std::span<std::uint8_t> pixels, int width, int height, const std::array<TriangleCorner, 3>& corners,
                  const TriangleTexels& texels, std::uint8_t color);

}  // namespace quarvane
