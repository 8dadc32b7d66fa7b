// The polygon fill: each triangle is filled over its clipped bounding box by testing every pixel
// centre against its barycentric weights, in double precision. No depth buffer, no lighting: the
// compositor's back-to-front order decides what is seen.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "render/Compositor.h"
#include "render/Shading.h"

namespace quarvane {

namespace {

// A texture ready to sample: at least width x height texels.
struct Texels {
    const std::uint8_t* pixels = nullptr;  // null for a flat polygon
    int width = 0;
    int height = 0;
};

// One texture coordinate (in texels) per corner of a triangle.
struct CornerUV {
    double u = 0;
    double v = 0;
};

// The texel column (or row) of an interpolated coordinate: truncated toward zero, then held
// within 0 ... size - 1.
int texelIndex(double t, int size) {
    if (!(t >= 1)) return 0;
    if (t >= size - 1) return size - 1;
    return static_cast<int>(t);
}

// Pixel bounds are taken from the truncated coordinates, after holding them within +-1e9.
int truncated(double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); }

void fillTriangle(const Point3& p0, const Point3& p1, const Point3& p2, const std::array<CornerUV, 3>& uv, const Texels& texels,
                  std::uint8_t color, Framebuffer& into) {
    for (const Point3* p : {&p0, &p1, &p2}) {
        // The whole triangle must lie in front of the camera: there is no near-plane clipping.
        if (!std::isfinite((*p)[0]) || !std::isfinite((*p)[1]) || !std::isfinite((*p)[2]) || !((*p)[2] > 0)) return;
    }
    const double x0 = p0[0], y0 = p0[1], x1 = p1[0], y1 = p1[1], x2 = p2[0], y2 = p2[1];
    const int left = truncated(std::max(std::min({x0, x1, x2}), 0.0));
    const int right = truncated(std::min(std::max({x0, x1, x2}), double{Framebuffer::width - 1}));
    const int top = truncated(std::max(std::min({y0, y1, y2}), 0.0));
    const int bottom = truncated(std::min(std::max({y0, y1, y2}), double{Framebuffer::height - 1}));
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
    for (int y = top; y <= bottom; ++y) {
        const double dy = (y + 0.5) - y2;
        const double r0 = b0 * dy, r1 = b1 * dy;
        std::uint8_t* row = into.pixels.data() + static_cast<std::size_t>(y) * Framebuffer::width;
        for (int x = left; x <= right; ++x) {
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
            if (!texels.pixels) {
                row[x] = color;
                continue;
            }
            // Affine in screen space, without perspective correction.
            const double w0 = n0 / size, w1 = n1 / size, w2 = 1 - w0 - w1;
            const double u = w0 * uv[0].u + w1 * uv[1].u + w2 * uv[2].u;
            const double v = w0 * uv[0].v + w1 * uv[1].v + w2 * uv[2].v;
            const std::uint8_t texel =
                texels.pixels[static_cast<std::size_t>(texelIndex(v, texels.height)) * static_cast<std::size_t>(texels.width) +
                              static_cast<std::size_t>(texelIndex(u, texels.width))];
            if (texel != 255) row[x] = texel;
        }
    }
}

}  // namespace

void Compositor::draw(const EORPoly& poly, const EORMesh& mesh, std::int32_t color, std::span<const Bytes* const> textures,
                      std::span<const Point3> screen, Framebuffer& into) {
    if (into.pixels.size() != static_cast<std::size_t>(Framebuffer::width * Framebuffer::height))
        throw std::invalid_argument("Framebuffer pixels are not 320 x 200");
    if (poly.vi.size() < 3) return;
    for (const std::int32_t v : poly.vi) {
        if (v < 0 || static_cast<std::size_t>(v) >= screen.size()) return;
    }
    Texels texels;
    if (Shading::textured(poly, mesh)) {
        const auto tex = static_cast<std::size_t>(*poly.tex);
        const EORTexture& texture = mesh.textures[tex];
        // The caller's texture list must match the mesh; one that does not leaves the polygon flat
        // rather than reading past a texture.
        if (tex < textures.size() && textures[tex] &&
            static_cast<std::int64_t>(textures[tex]->size()) >= std::int64_t{texture.width} * texture.height)
            texels = Texels{textures[tex]->data(), texture.width, texture.height};
    }
    const auto point = [&](std::size_t corner) -> const Point3& { return screen[static_cast<std::size_t>(poly.vi[corner])]; };
    const auto cornerUV = [&](std::size_t corner) {
        if (!texels.pixels) return CornerUV{};
        return CornerUV{static_cast<double>((*poly.uv)[2 * corner]), static_cast<double>((*poly.uv)[2 * corner + 1])};
    };
    const auto byte = static_cast<std::uint8_t>(color & 0xFF);
    fillTriangle(point(0), point(1), point(2), {cornerUV(0), cornerUV(1), cornerUV(2)}, texels, byte, into);
    if (poly.vi.size() >= 4) fillTriangle(point(0), point(2), point(3), {cornerUV(0), cornerUV(2), cornerUV(3)}, texels, byte, into);
}

}  // namespace quarvane
