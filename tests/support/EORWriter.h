#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/EORMesh.h"
#include "formats/Vec3.h"

namespace quarvane::testing {

// Writes EOR meshes: chunk data for each record kind, the usual container layout
// FORM REAL { ..., FORM APPR { FORM POLY { ... } } }, and whole files from an EORMesh.
struct EORWriter {
    // A mapping record: the polygon (or triangle) number, its texture number and the coordinates.
    struct Mapping {
        std::int32_t number = 0;
        std::int32_t tex = 0;
        std::vector<std::int32_t> uv;
    };

    static Bytes vert(const std::vector<Vec3i>& verts);  // 12-byte records
    static Bytes vtri(const std::vector<EORPoly>& triangles);  // 8-byte records, byte indices
    static Bytes uvxy(const std::vector<Mapping>& mappings);  // 8-byte records
    static Bytes maps(const std::vector<Mapping>& mappings, int corners);  // 4 + 4n-byte records
    static Bytes face(const std::vector<EORPoly>& polys, int corners);  // 2 + 2n-byte records
    static Bytes lineFace(const std::vector<std::array<std::int32_t, 4>>& lines);
    static Bytes txmp(const EORTexture& texture);  // pixels as given, whatever the size says
    static Bytes txma(const std::string& name, std::int32_t width, std::int32_t height, const std::vector<Bytes>& frames);
    static Bytes lvl0(const std::vector<std::int32_t>& values);

    // FORM REAL holding `realChildren` and then FORM APPR { FORM POLY { polyChildren } }.
    static Bytes real(const std::vector<Bytes>& polyChildren, const std::vector<Bytes>& realChildren = {});
    // A file that decodes to `mesh` (given integer vertices, TXMP textures before TXMA ones, and
    // polygons of 3 or 4 corners): faces and mappings in FORM TRIS and FORM QUAD, lines, textures
    // in FORM TXMS, then FORM DETA { LVL0 } and ATTR.
    static Bytes file(const EORMesh& mesh);
};

}  // namespace quarvane::testing
