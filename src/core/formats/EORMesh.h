#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/Vec3.h"

namespace quarvane {

// One polygon of a mesh. Vertex indices are not checked against the vertex list: users treat an
// index outside it as absent.
struct EORPoly {
    std::int32_t kind = 0;                          // kind byte as stored
    std::int32_t color = 0;                         // palette index as stored
    std::vector<std::int32_t> vi;                   // 3 for triangles, 4 for quadrilaterals
    std::optional<std::int32_t> tex;                // texture number of the mapping record
    std::optional<std::vector<std::int32_t>> uv;    // u, v per corner in `vi` order; present with `tex`

    bool operator==(const EORPoly&) const = default;
};

struct EORTexture {
    std::string name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Bytes pixels;  // row by row; shorter than width x height when the file ends early

    bool operator==(const EORTexture&) const = default;
};

// A figure or item mesh: an IFF chunk file whose chunks are found by their path of container
// types and chunk ids ("/REAL/APPR/POLY/TRIS/VTRI").
struct EORMesh {
    std::vector<Vec3d> verts;
    // Old-style VTRI triangles, then TRIS faces, then QUAD faces.
    std::vector<EORPoly> polys;
    // Line records: first byte, second byte, first vertex, second vertex.
    std::vector<std::array<std::int32_t, 4>> lines;
    std::vector<EORTexture> textures;
    // Animation frames of the animated textures, by index in `textures`; never an empty list.
    std::map<std::int32_t, std::vector<Bytes>> frames;
    std::vector<std::int32_t> lvl0;  // detail-level-0 list
    Bytes attr;                      // raw attribute chunk

    EORMesh() = default;
    // Decodes a mesh file. Throws FormatError; returns nothing partial.
    explicit EORMesh(ByteView data);
    // A mesh of other geometry that keeps the lines, textures, frames, detail list and attributes
    // of `piecesOf`.
    EORMesh(const EORMesh& piecesOf, std::vector<EORPoly> polys, std::vector<Vec3d> verts);

    bool operator==(const EORMesh&) const = default;
};

}  // namespace quarvane
