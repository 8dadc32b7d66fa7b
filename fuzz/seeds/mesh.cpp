/*
 * Registers two mesh seeds. One is a full EORMesh written by EORWriter::file. The other is
 * assembled by hand: a TRIS form holding VTRI, UVXY and a nested TXMS texture form, beside a VERT
 * chunk, all passed through EORWriter::real.
 */
#include "Seeds.h"
#include "support/EORWriter.h"
#include "support/IFFWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::EORMesh;
using quarvane::EORPoly;
using I = quarvane::testing::IFFWriter;
using W = quarvane::testing::EORWriter;

const int registered = quarvane::seeds::add("mesh", [] {
    EORMesh mesh;
    mesh.verts = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 5}};
    // The polys differ in shape: a triangle with a flat six-value int32 list, a quad with an
    // eight-value list, and a last triangle that leaves both optional fields empty.
    mesh.polys = {{1, 20, {0, 1, 2}, 0, std::vector<std::int32_t>{0, 0, 3, 0, 3, 3}},
                  {1, 21, {0, 1, 2, 3}, 1, std::vector<std::int32_t>{0, 0, 1, 0, 1, 1, 0, 1}},
                  {2, 22, {3, 2, 1}, {}, {}}};
    mesh.lines = {{1, 2, 0, 3}};
    // Each texture's byte count matches its size: 16 bytes for 4 by 4, and 4 bytes for 2 by 2.
    mesh.textures = {{"SKIN", 4, 4, Bytes(16, 7)}, {"EYES", 2, 2, {1, 2, 3, 4}}};
    mesh.frames = {{1, {{1, 2, 3, 4}, {4, 3, 2, 1}}}};
    mesh.lvl0 = {0, 1, 2};
    mesh.attr = {9, 9};
    // The same triangle is written twice into VTRI.
    const EORPoly tri{1, 30, {0, 1, 2}, {}, {}};
    const Bytes old = W::real({I::form("TRIS", {I::chunk("VTRI", W::vtri({tri, tri})), I::chunk("UVXY", W::uvxy({{1, 0, {0, 0, 1, 0, 1, 1}}})),
                                                I::form("TXMS", {I::chunk("TXMP", W::txmp({"OLD", 2, 2, {1, 2, 3, 4}}))})})},
                              {I::chunk("VERT", W::vert({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}))});
    return std::vector<quarvane::seeds::Seed>{{"mesh.eor", W::file(mesh)}, {"old.eor", old}};
});

}  // namespace
