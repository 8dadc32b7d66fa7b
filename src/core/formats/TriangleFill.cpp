// The polygon fill: each triangle is filled row by row by testing pixel centres against its
// barycentric weights, in double precision. Each row is first narrowed to the columns its three
// edges can reach, with margins wider than any rounding, so the exact per-pixel test still decides
// every pixel and only the columns that surely lie outside are skipped. No depth buffer, no lighting: the
// callers' back-to-front order decides what is seen.
#include "formats/TriangleFill.h"

#include <algorithm>
#include <cmath>

namespace quarvane {

namespace {

// The texel column (or row) of an interpolated coordinate: truncated toward zero, then held
// within 0 ... size - 1.
int texelIndex(double t, int size) {
    if (!(t >= 1)) return 0;
    if (t >= size - 1) return size - 1;
    return static_cast<int>(t);
}

// Pixel bounds are taken from the truncated coordinates, after holding them within +-1e9.
int truncated(double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); }

// Narrows [lo, hi] to the columns x where a * (x + 0.5 - x2) + r >= -margin may hold; false when
// no column can. A bound that is not a number leaves the range as it was (the per-pixel test then
// decides alone).
bool narrow(double a, double r, double margin, double x2, double& lo, double& hi) {
    if (a == 0) return !(r < -margin);
    const double edge = (-margin - r) / a - 0.5 + x2;
    if (std::isnan(edge)) return true;
    if (a > 0)
        lo = std::max(lo, edge);
    else
        hi = std::min(hi, edge);
    return true;
}

}  // namespace

void fillTriangle(std::span<std::uint8_t> pixels, int width, int height, const std::array<TriangleCorner, 3>& corners,
                  const TriangleTexels& texels, std::uint8_t color) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    for (const TriangleCorner& c : corners)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
    const double x0 = corners[0].x, y0 = corners[0].y, x1 = corners[1].x, y1 = corners[1].y;
    const double x2 = corners[2].x, y2 = corners[2].y;
    const int left = truncated(std::max(std::min({x0, x1, x2}), 0.0));
    const int right = truncated(std::min(std::max({x0, x1, x2}), double(width - 1)));
    const int top = truncated(std::max(std::min({y0, y1, y2}), 0.0));
    const int bottom = truncated(std::min(std::max({y0, y1, y2}), double(height - 1)));
    if (right < left || bottom < top) return;

    const double det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    // Collinear corners (and sums that overflowed) leave no area to fill. Both windings are drawn.
    if (!(std::abs(det) >= 1e-9)) return;

    // The weights are w0 = n0 / det, w1 = n1 / det and w2 = 1 - w0 - w1. With every term negated
    // for a negative det (rounding is symmetric, so numerators and quotients keep their exact
    // values up to sign), the numerators are taken against size = |det|. Most pixels of the box are
    // then decided by the numerators alone, with margins the rounding of the divisions cannot
    // cross: a negative numerator (too large for its quotient to round to zero) gives a negative
    // weight, and with both numerators positive, their sum clearly below or above size puts w2
    // clearly above or below 0. Only the pixels left over (those on or very near an edge) and the
    // textured pixels pay for the divisions, whose results decide exactly as written.
    const double sign = det > 0 ? 1 : -1;
    const double a0 = sign * (y1 - y2), b0 = sign * (x2 - x1), a1 = sign * (y2 - y0), b1 = sign * (x0 - x2);
    const double size = std::abs(det);
    const double tiny = size * 0x1p-1000;
    const double surelyInside = size * (1 - 0x1p-20), surelyOutside = size * (1 + 0x1p-20);
    const bool textured = texels.pixels && texels.width > 0 && texels.height > 0;
    // Rounding in a numerator is a few units in the last place of its terms' magnitudes (dx is at
    // most `reach` pixels, plus the rounding of x2 itself); these margins are far wider.
    const double reach = std::max(std::abs(left + 0.5 - x2), std::abs(right + 0.5 - x2)) + 65536.0;
    constexpr double slack = 1e-9;
    for (int y = top; y <= bottom; ++y) {
        const double dy = (y + 0.5) - y2;
        const double r0 = b0 * dy, r1 = b1 * dy;
        std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        double lo = left, hi = right;
        // n0 + n1 <= size (a little more for the exact test's rounding) as -(n0 + n1) >= -limit.
        const double limit = surelyOutside + slack * ((std::abs(a0) + std::abs(a1)) * reach + std::abs(r0) + std::abs(r1));
        if (!narrow(a0, r0, tiny + slack * (std::abs(a0) * reach + std::abs(r0)), x2, lo, hi) ||
            !narrow(a1, r1, tiny + slack * (std::abs(a1) * reach + std::abs(r1)), x2, lo, hi) ||
            !narrow(-(a0 + a1), -(r0 + r1), limit, x2, lo, hi))
            continue;
        // One more column each way covers the rounding of the divisions above.
        const int first = std::max(left, static_cast<int>(std::floor(std::clamp(lo, double(left) - 2, double(right) + 2))) - 1);
        const int last = std::min(right, static_cast<int>(std::ceil(std::clamp(hi, double(left) - 2, double(right) + 2))) + 1);
        for (int x = first; x <= last; ++x) {
            const double dx = (x + 0.5) - x2;
            const double n0 = a0 * dx + r0, n1 = a1 * dx + r1;
            if (n0 < -tiny || n1 < -tiny) continue;
            const bool bothPositive = n0 >= 0 && n1 >= 0;
            if (!(bothPositive && n0 + n1 <= surelyInside)) {
                if (bothPositive && n0 + n1 >= surelyOutside) continue;
                // Edges are inclusive on every side: a centre on an edge shared by two triangles
                // is written by both.
                const double w0 = n0 / size;
                if (!(w0 >= 0)) continue;
                const double w1 = n1 / size;
                if (!(w1 >= 0)) continue;
                if (!(1 - w0 - w1 >= 0)) continue;
            }
            if (!textured) {
                row[x] = color;
                continue;
            }
            // Affine in screen space, without perspective correction.
            const double w0 = n0 / size, w1 = n1 / size, w2 = 1 - w0 - w1;
            const double u = w0 * corners[0].u + w1 * corners[1].u + w2 * corners[2].u;
            const double v = w0 * corners[0].v + w1 * corners[1].v + w2 * corners[2].v;
            const std::uint8_t texel =
                texels.pixels[static_cast<std::size_t>(texelIndex(v, texels.height)) * static_cast<std::size_t>(texels.width) +
                              static_cast<std::size_t>(texelIndex(u, texels.width))];
            if (texel != 255) row[x] = texel;
        }
    }
}

}  // namespace quarvane
