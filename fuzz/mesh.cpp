// Decodes any bytes as an EOR mesh; a mesh that parses is then projected through a fixed camera
// and every polygon drawn through the shading tables and the polygon fill.
#include <cstddef>
#include <cstdint>

#include "formats/EORMesh.h"
#include "formats/Framebuffer.h"
#include "formats/Scene.h"
#include "render/Compositor.h"
#include "render/Shading.h"

namespace {

using namespace quarvane;

void draw(const EORMesh& mesh, std::size_t size) {
    Camera camera;
    camera.pos = {0, -200, 0};
    camera.rows = {Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1}};
    std::vector<Point3> screen;
    screen.reserve(mesh.verts.size());
    for (const Vec3d& v : mesh.verts) screen.push_back(Scene::project(v, camera));
    // Animated textures at a frame chosen by the input, past the last one too.
    std::map<std::string, std::int64_t> anim;
    for (const EORTexture& texture : mesh.textures)
        anim[Shading::animationKey(texture.name)] = static_cast<std::int64_t>(size % 5) - 1;
    const auto colors = Shading::colors(mesh);
    const auto textures = Shading::texturePixels(mesh, anim);
    if (colors.size() != mesh.polys.size() || textures.size() != mesh.textures.size()) __builtin_trap();
    Framebuffer fb;
    for (std::size_t p = 0; p < mesh.polys.size(); ++p) Compositor::draw(mesh.polys[p], mesh, colors[p], textures, screen, fb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const quarvane::EORMesh mesh(quarvane::ByteView(data, size));
        for (const auto& poly : mesh.polys) {
            if (poly.vi.size() != 3 && poly.vi.size() != 4) __builtin_trap();
            if (poly.tex.has_value() != poly.uv.has_value()) __builtin_trap();
            if (poly.uv && poly.uv->size() != 2 * poly.vi.size()) __builtin_trap();
        }
        for (const auto& texture : mesh.textures) {
            if (static_cast<std::int64_t>(texture.pixels.size()) > std::int64_t{texture.width} * texture.height) __builtin_trap();
        }
        for (const auto& [index, frames] : mesh.frames) {
            if (index < 0 || static_cast<std::size_t>(index) >= mesh.textures.size() || frames.empty()) __builtin_trap();
            if (mesh.textures[static_cast<std::size_t>(index)].pixels != frames.front()) __builtin_trap();
        }
        draw(mesh, size);
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
