#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/EORMesh.h"
#include "formats/Scene.h"

namespace quarvane::testing {

// Builds meshes in memory for the drawing tests, one part at a time (no file in between):
// vertices, flat triangles and quadrilaterals, textured polygons, textures and animated textures.
struct MeshBuilder {
    EORMesh mesh;

    MeshBuilder& vertex(const Point3& at);
    MeshBuilder& triangle(std::array<std::int32_t, 3> vi, std::int32_t color);
    MeshBuilder& quad(std::array<std::int32_t, 4> vi, std::int32_t color);
    // A polygon of any corners mapped onto texture `tex` with (u, v) per corner, as given (so
    // malformed mappings can be built too).
    MeshBuilder& textured(std::vector<std::int32_t> vi, std::int32_t tex, std::vector<std::int32_t> uv, std::int32_t color = 0);
    MeshBuilder& texture(std::string name, std::int32_t width, std::int32_t height, Bytes pixels);
    // A texture with animation frames; its own pixels are the first frame, as the reader gives them.
    MeshBuilder& animated(std::string name, std::int32_t width, std::int32_t height, std::vector<Bytes> frames);

    std::shared_ptr<const EORMesh> shared() const { return std::make_shared<const EORMesh>(mesh); }
};

// The drawing tests' camera: at the origin, looking along +y, with +x to the right and +z up.
Camera frontCamera();
// The world point that frontCamera projects to picture point (x, y) at the given depth.
Point3 worldAt(double x, double y, double depth);

}  // namespace quarvane::testing
