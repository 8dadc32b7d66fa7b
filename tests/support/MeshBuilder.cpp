/*
 * Appends vertices, polygons and textures to the builder's mesh in call order and returns the
 * builder so calls chain; polygons name vertices and textures by their position in those lists.
 * Two free helpers give the tests an unrotated camera and the inverse of its projection for
 * placing points.
 */
#include "support/MeshBuilder.h"

namespace quarvane::testing {

MeshBuilder& MeshBuilder::vertex(const Point3& at) {
    mesh.verts.push_back(at);
    return *this;
}

MeshBuilder& MeshBuilder::triangle(std::array<std::int32_t, 3> vi, std::int32_t color) {
    mesh.polys.push_back(EORPoly{1, color, {vi.begin(), vi.end()}, std::nullopt, std::nullopt});
    return *this;
}

MeshBuilder& MeshBuilder::quad(std::array<std::int32_t, 4> vi, std::int32_t color) {
    mesh.polys.push_back(EORPoly{1, color, {vi.begin(), vi.end()}, std::nullopt, std::nullopt});
    return *this;
}

MeshBuilder& MeshBuilder::textured(std::vector<std::int32_t> vi, std::int32_t tex, std::vector<std::int32_t> uv, std::int32_t color) {
    mesh.polys.push_back(EORPoly{1, color, std::move(vi), tex, std::move(uv)});
    return *this;
}

MeshBuilder& MeshBuilder::texture(std::string name, std::int32_t width, std::int32_t height, Bytes pixels) {
    mesh.textures.push_back(EORTexture{std::move(name), width, height, std::move(pixels)});
    return *this;
}

MeshBuilder& MeshBuilder::animated(std::string name, std::int32_t width, std::int32_t height, std::vector<Bytes> frames) {
    texture(std::move(name), width, height, frames.empty() ? Bytes{} : frames.front());
    // Frames are stored under the index the texture just received, so the third texture added is
    // keyed 2; with no frames the texture gets empty pixels and an empty frame list is still
    // stored.
    mesh.frames[static_cast<std::int32_t>(mesh.textures.size() - 1)] = std::move(frames);
    return *this;
}

Camera frontCamera() {
    Camera camera;
    camera.name = "FRONT";
    camera.rows = {Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1}};
    return camera;
}

Point3 worldAt(double x, double y, double depth) {
    // Depth becomes y, and since picture y grows downward, z uses Scene::centerY - y.
    return {(x - Scene::centerX) * depth / Scene::focal, depth, (Scene::centerY - y) * depth / (Scene::focal * Scene::aspect)};
}

}  // namespace quarvane::testing
