// The polygon fill of the indexed picture: each mesh polygon as one or two triangles, filled by
// the shared triangle fill. No depth buffer, no lighting: the compositor's back-to-front order
// decides what is seen.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "formats/TriangleFill.h"
#include "render/Compositor.h"
#include "render/Shading.h"

namespace quarvane {

namespace {

// The triangle of three polygon corners, filled when it lies wholly in front of the camera: there
// is no near-plane clipping.
void fillCorners(const Point3& p0, const Point3& p1, const Point3& p2, const std::array<double, 6>& uv,
                  const TriangleTexels& texels, std::uint8_t color, Framebuffer& into) {
    for (const Point3* p : {&p0, &p1, &p2})
        if (!std::isfinite((*p)[2]) || !((*p)[2] > 0)) return;
    fillTriangle(into.pixels, Framebuffer::width, Framebuffer::height,
                 {TriangleCorner{p0[0], p0[1], uv[0], uv[1]}, TriangleCorner{p1[0], p1[1], uv[2], uv[3]},
                  TriangleCorner{p2[0], p2[1], uv[4], uv[5]}},
                 texels, color);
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
    TriangleTexels texels;
    if (Shading::textured(poly, mesh)) {
        const auto tex = static_cast<std::size_t>(*poly.tex);
        const EORTexture& texture = mesh.textures[tex];
        // The caller's texture list must match the mesh; one that does not leaves the polygon flat
        // rather than reading past a texture.
        if (tex < textures.size() && textures[tex] &&
            static_cast<std::int64_t>(textures[tex]->size()) >= std::int64_t{texture.width} * texture.height)
            texels = TriangleTexels{textures[tex]->data(), texture.width, texture.height};
    }
    const auto point = [&](std::size_t corner) -> const Point3& { return screen[static_cast<std::size_t>(poly.vi[corner])]; };
    const auto cornerUV = [&](const std::array<std::size_t, 3>& corners) {
        std::array<double, 6> uv{};
        if (!texels.pixels) return uv;
        for (std::size_t i = 0; i < 3; ++i) {
            uv[2 * i] = static_cast<double>((*poly.uv)[2 * corners[i]]);
            uv[2 * i + 1] = static_cast<double>((*poly.uv)[2 * corners[i] + 1]);
        }
        return uv;
    };
    const auto byte = static_cast<std::uint8_t>(color & 0xFF);
    for (const std::array<std::size_t, 3>& corners : triangles(poly))
        fillCorners(point(corners[0]), point(corners[1]), point(corners[2]), cornerUV(corners), texels, byte, into);
}

std::span<const std::array<std::size_t, 3>> Compositor::triangles(const EORPoly& poly) {
    static constexpr std::array<std::array<std::size_t, 3>, 2> split{{{0, 1, 2}, {0, 2, 3}}};
    const std::size_t count = poly.vi.size() < 3 ? 0 : poly.vi.size() == 3 ? 1 : 2;
    return std::span(split).first(count);
}

}  // namespace quarvane
