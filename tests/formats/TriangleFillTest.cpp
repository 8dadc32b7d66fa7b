// The fill narrows each row before testing pixels; these tests hold it to the plain rule (every
// pixel centre of the clipped box tested by its weights) on many triangles, slivers and far-off
// corners included, so a narrowing that cuts one pixel too many shows.
#include "formats/TriangleFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace quarvane {
namespace {

// The picture is stored row by row, and pixel (x, y) sits at index y × width + x.
constexpr int width = 61;
constexpr int height = 47;

// The rule as stated: a centre is drawn when all three weights are at least zero.
void referenceFill(std::vector<std::uint8_t>& pixels, const std::array<TriangleCorner, 3>& c, const TriangleTexels& texels,
                   std::uint8_t color) {
    // Any NaN or infinite corner draws nothing.
    for (const TriangleCorner& p : c)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // det is twice the signed area. It is zero for the collinear corners (1,1), (5,5), (9,9), and
    // the negated test also rejects NaN.
    const double det = (c[1].y - c[2].y) * (c[0].x - c[2].x) + (c[2].x - c[1].x) * (c[0].y - c[2].y);
    if (!(std::abs(det) >= 1e-9)) return;
    // Clamping to ±1e9 before the int conversion keeps far-off corners from overflowing.
    const auto cut = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    // The box is clipped to the picture and truncated toward zero. A box wholly off the picture
    // ends with left > right or top > bottom, so no loop runs.
    const int left = cut(std::max(std::min({c[0].x, c[1].x, c[2].x}), 0.0));
    const int right = cut(std::min(std::max({c[0].x, c[1].x, c[2].x}), double(width - 1)));
    const int top = cut(std::max(std::min({c[0].y, c[1].y, c[2].y}), 0.0));
    const int bottom = cut(std::min(std::max({c[0].y, c[1].y, c[2].y}), double(height - 1)));
    // sign makes the weights positive inside the triangle for either winding.
    const double sign = det > 0 ? 1 : -1, size = std::abs(det);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const double dx = (x + 0.5) - c[2].x, dy = (y + 0.5) - c[2].y;
            const double n0 = sign * (c[1].y - c[2].y) * dx + sign * (c[2].x - c[1].x) * dy;
            const double n1 = sign * (c[2].y - c[0].y) * dx + sign * (c[0].x - c[2].x) * dy;
            const double w0 = n0 / size, w1 = n1 / size;
            // Negated tests count NaN weights as outside. A centre exactly on an edge has weight 0
            // and is drawn.
            if (!(w0 >= 0) || !(w1 >= 0) || !(1 - w0 - w1 >= 0)) continue;
            if (!texels.pixels) {
                pixels[y * width + x] = color;
                continue;
            }
            const double w2 = 1 - w0 - w1;
            const double u = w0 * c[0].u + w1 * c[1].u + w2 * c[2].u, v = w0 * c[0].v + w1 * c[1].v + w2 * c[2].v;
            // Coordinates below 1, including NaN, map to 0; those at or above n - 1 map to n - 1;
            // the rest truncate. With n = 8, 3.7 gives 3 and 7.2 gives 7.
            const auto index = [](double t, int n) { return !(t >= 1) ? 0 : t >= n - 1 ? n - 1 : static_cast<int>(t); };
            const std::uint8_t texel = texels.pixels[index(v, texels.height) * texels.width + index(u, texels.width)];
            // A texel of 255 leaves the pixel as it was.
            if (texel != 255) pixels[y * width + x] = texel;
        }
}

TEST(TriangleFill, EveryKindOfTriangleMatchesThePlainRule) {
    std::mt19937_64 random(20261215);
    std::vector<std::uint8_t> texture(8 * 5);
    // Indices 3, 10, 17, 24, 31 and 38 are transparent 255; every other texel holds its index.
    for (std::size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<std::uint8_t>(i % 7 == 3 ? 255 : i);
    const TriangleTexels textured{texture.data(), 8, 5};
    // Corners from -5 to 65 overshoot every side of the 61 × 47 picture. The u and v draws run
    // from -0.5 to 8.5 and 5.5, past both ends of the 8 × 5 texture.
    std::uniform_real_distribution<double> inPicture(-5, 65), farOff(-1e7, 1e7), unit(0, 1);
    std::uniform_int_distribution<int> kind(0, 4), grid(-2, 64);
    for (int round = 0; round < 20000; ++round) {
        std::array<TriangleCorner, 3> corners;
        const int k = kind(random);
        for (TriangleCorner& p : corners) {
            if (k == 0 || k == 1) p = {inPicture(random), inPicture(random)};
            else if (k == 2) p = {grid(random) + 0.5, grid(random) + 0.5};  // edges through pixel centres
            else if (k == 3) p = {farOff(random), farOff(random)};
            else p = {grid(random) * 1.0, grid(random) * 1.0};
            p.u = unit(random) * 9 - 0.5;
            p.v = unit(random) * 6 - 0.5;
        }
        // t from -0.2 to 1.2 with an offset of at most 5e-4 keeps det close to the area cut-off.
        if (k == 1) {  // a sliver: the third corner almost on the line through the first two
            const double t = unit(random) * 1.4 - 0.2;
            corners[2].x = corners[0].x + t * (corners[1].x - corners[0].x) + (unit(random) - 0.5) * 1e-3;
            corners[2].y = corners[0].y + t * (corners[1].y - corners[0].y) + (unit(random) - 0.5) * 1e-3;
        }
        // Odd rounds are textured; even rounds use the plain colour 200.
        const TriangleTexels& texels = round % 2 ? textured : TriangleTexels{};
        // Both pictures start at 9, so untouched pixels compare equal.
        std::vector<std::uint8_t> expected(width * height, 9), actual(width * height, 9);
        referenceFill(expected, corners, texels, 200);
        fillTriangle(actual, width, height, corners, texels, 200);
        ASSERT_EQ(actual, expected) << "round " << round << " kind " << k << ": (" << corners[0].x << ", " << corners[0].y
                                    << ") (" << corners[1].x << ", " << corners[1].y << ") (" << corners[2].x << ", "
                                    << corners[2].y << ")";
    }
}

TEST(TriangleFill, CornersThatAreNotFiniteOrWithoutAreaDrawNothing) {
    const double nan = std::nan(""), inf = INFINITY;
    const std::array<std::array<TriangleCorner, 3>, 3> cases{{
        {{{nan, 1}, {10, 1}, {1, 10}}},
        {{{1, 1}, {inf, 1}, {1, 10}}},
        {{{1, 1}, {5, 5}, {9, 9}}},
    }};
    for (const auto& corners : cases) {
        std::vector<std::uint8_t> pixels(width * height, 9);
        fillTriangle(pixels, width, height, corners, {}, 200);
        // Every pixel must still hold 9.
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 9), width * height);
    }
}

}  // namespace
}  // namespace quarvane
