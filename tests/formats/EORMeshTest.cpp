/*
 * Checks the EOR mesh reader on files assembled from nested IFF forms and chunks with the writer
 * helpers. It round-trips vertices, polygons, lines, textures, animation frames and the lvl0 and
 * attr lists. Other tests cover mixing old VTRI triangles with FACE records, dropping record tails
 * and cutting textures at the file end. The last test checks the error text for broken or
 * oversized files.
 */
#include <gtest/gtest.h>

#include "formats/EORMesh.h"
#include "support/EORWriter.h"
#include "support/IFFWriter.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using I = testing::IFFWriter;
using W = testing::EORWriter;

using testing::errorOf;

// An untextured polygon; the texture and uv members stay value-initialized until mapped fills
// them.
EORPoly poly(std::int32_t kind, std::int32_t color, std::vector<std::int32_t> vi) { return {kind, color, std::move(vi), {}, {}}; }

EORPoly mapped(EORPoly p, std::int32_t tex, std::vector<std::int32_t> uv) {
    p.tex = tex;
    p.uv = std::move(uv);
    return p;
}

// Every vertex is {1, 2, 3}; tests that only need a VERT chunk present use this.
Bytes vertChunk(int count) { return I::chunk("VERT", W::vert(std::vector<Vec3i>(static_cast<std::size_t>(count), Vec3i{1, 2, 3}))); }

TEST(EORMesh, RoundTripsEveryPart) {
    EORMesh mesh;
    // Values at the int32 limits and indices of 65535 and 255 check that nothing is narrowed or
    // sign-flipped on the way through.
    mesh.verts = {{0, 0, 0}, {-1, 2147483647, -2147483648.0}, {5, 6, 7}, {8, 9, 10}};
    mesh.polys = {
        mapped(poly(1, 200, {0, 1, 2}), 1, {0, 0, 63, 0, 63, 63}),
        poly(2, 17, {65535, 3, 0}),
        mapped(poly(1, 5, {0, 1, 2, 3}), 0, {1, 2, 3, 4, 5, 6, 7, 8}),
        poly(3, 9, {3, 2, 1, 0}),
    };
    mesh.lines = {{1, 2, 0, 3}, {255, 0, 65535, 1}};
    mesh.textures = {{"SKIN", 2, 2, {1, 2, 3, 4}}, {"EYESBLNK", 1, 2, {9, 8}}};
    mesh.frames = {{1, {{9, 8}, {7, 6}, {5, 4}}}};
    mesh.lvl0 = {0, 3, 65535};
    mesh.attr = {1, 2, 3};
    EXPECT_EQ(EORMesh(W::file(mesh)), mesh);

    // This constructor takes the given polygons and vertices and carries every other part over
    // from mesh.
    const EORMesh piece(mesh, {poly(1, 1, {0, 1, 2})}, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    EXPECT_EQ(piece.verts.size(), 3u);
    EXPECT_EQ(piece.polys.size(), 1u);
    EXPECT_EQ(piece.textures, mesh.textures);
    EXPECT_EQ(piece.frames, mesh.frames);
    EXPECT_EQ(piece.lines, mesh.lines);
    EXPECT_EQ(piece.lvl0, mesh.lvl0);
    EXPECT_EQ(piece.attr, mesh.attr);
}

TEST(EORMesh, LoneVertChunk) {
    // 30 bytes: two whole vertices; the rest is ignored. Four 255 bytes are -1.
    Bytes data = W::vert({{1, -2, 3}, {4, 5, 6}});
    data.insert(data.end(), {255, 255, 255, 255, 0, 0});
    const EORMesh mesh(I::chunk("VERT", data));
    EXPECT_EQ(mesh.verts, (std::vector<Vec3d>{{1, -2, 3}, {4, 5, 6}}));
    EXPECT_TRUE(mesh.polys.empty() && mesh.lines.empty() && mesh.textures.empty() && mesh.frames.empty());
    EXPECT_TRUE(mesh.lvl0.empty() && mesh.attr.empty());
    EXPECT_EQ(EORMesh(I::chunk("VERT", Bytes(12, 255))).verts, (std::vector<Vec3d>{{-1, -1, -1}}));
}

TEST(EORMesh, OldTrianglesAreNumberedAcrossChunksAndComeFirst) {
    const auto tri = [](std::int32_t c) { return poly(1, c, {0, 1, 2}); };
    // Triangle numbers run on across VTRI chunks: 10 and 11 are 0 and 1, and 12 to 14 are 2 to 4.
    // So UVXY record {3, 2, ...} maps tri(13) to texture 2, even though it sits between the
    // chunks.
    const Bytes file = W::real(
        {I::form("TRIS", {I::chunk("VTRI", W::vtri({tri(10), tri(11)})), I::chunk("UVXY", W::uvxy({{3, 2, {1, 2, 3, 4, 5, 6}}})),
                          I::chunk("VTRI", W::vtri({tri(12), tri(13), tri(14)})), I::chunk("FACE", W::face({tri(20)}, 3)),
                          I::chunk("UVXY", Bytes(7, 0)),  // shorter than a record
                          I::form("TXMS", {I::chunk("TXMP", W::txmp({"TRIS", 1, 1, {5}}))})}),
         I::form("TXMS", {I::chunk("TXMP", W::txmp({"POLY", 1, 1, {6}}))})},
        {vertChunk(3)});
    const EORMesh mesh(file);
    // tri(20) from FACE follows every VTRI triangle, and the 7-byte UVXY chunk adds nothing.
    std::vector<EORPoly> expected = {tri(10), tri(11), tri(12), mapped(tri(13), 2, {1, 2, 3, 4, 5, 6}), tri(14), tri(20)};
    EXPECT_EQ(mesh.polys, expected);
    // With old triangles the textures sit beside them; the other folder is not read.
    ASSERT_EQ(mesh.textures.size(), 1u);
    EXPECT_EQ(mesh.textures[0].name, "TRIS");

    // Without VTRI the texture folder is the polygon folder's.
    const EORMesh faces(W::real({I::form("TRIS", {I::form("TXMS", {I::chunk("TXMP", W::txmp({"TRIS", 1, 1, {5}}))})}),
                                 I::form("TXMS", {I::chunk("TXMP", W::txmp({"POLY", 1, 1, {6}}))})},
                                {vertChunk(1)}));
    ASSERT_EQ(faces.textures.size(), 1u);
    EXPECT_EQ(faces.textures[0].name, "POLY");
}

TEST(EORMesh, FaceAndMapRecordsIgnoreTrailingBytes) {
    // Quad FACE records take 10 bytes, so 25 bytes give two records and five stray 0xEE bytes that
    // are ignored.
    Bytes quads = W::face({poly(1, 2, {0, 1, 2, 3}), poly(4, 5, {3, 2, 1, 0})}, 4);
    quads.resize(25, 0xEE);  // two 10-byte records and 5 stray bytes
    Bytes maps = W::maps({{1, 7, {1, 2, 3, 4, 5, 6, 7, 8}}}, 4);
    // The 19 zero bytes after the MAPS record change nothing in the result.
    maps.resize(maps.size() + 19, 0);
    const EORMesh mesh(W::real({I::form("QUAD", {I::chunk("MAPS", maps), I::chunk("FACE", quads), I::chunk("FACE", W::face({poly(9, 9, {0, 0, 0, 0})}, 4))}),
                                I::form("TRIS", {I::chunk("FACE", Bytes(7, 1))}),  // below one record
                                I::form("LINE", {I::chunk("FACE", Bytes{1, 2, 3, 0, 4, 0, 9})})},
                               {vertChunk(1), I::form("DETA", {I::chunk("LVL0", Bytes{5})})}));
    // Polygons from the two FACE chunks append in chunk order, and the MAPS chunk applies to them
    // although it comes first.
    EXPECT_EQ(mesh.polys, (std::vector<EORPoly>{poly(1, 2, {0, 1, 2, 3}), mapped(poly(4, 5, {3, 2, 1, 0}), 7, {1, 2, 3, 4, 5, 6, 7, 8}),
                                                poly(9, 9, {0, 0, 0, 0})}));
    // The 7-byte LINE FACE chunk yields the single line {1, 2, 3, 4}, and its last byte is unused.
    EXPECT_EQ(mesh.lines, (std::vector<std::array<std::int32_t, 4>>{{1, 2, 3, 4}}));
    EXPECT_TRUE(mesh.lvl0.empty());  // a 1-byte LVL0
}

// A file whose last chunk is a texture that claims `claimed` bytes of which `data` is present.
Bytes truncatedTexture(std::string_view id, std::uint32_t claimed, const Bytes& data) {
    // The texture header is written by hand so its size can claim more than follows; nothing comes
    // after it, so reads reach the real file end.
    return W::real({I::form("TXMS", {I::concat({I::header(id, claimed), data})})}, {vertChunk(1)});
}

TEST(EORMesh, TexturesStillAndAnimated) {
    // TXMP chunks come first, then TXMA chunks, whatever their order in the file.
    const EORMesh mesh(W::real({I::form("TXMS", {I::chunk("TXMA", W::txma("FLAME", 2, 1, {{1, 2}, {3, 4}, {5, 6}})),
                                                 I::chunk("TXMP", W::txmp({"WALL", 1, 2, {7, 8}}))})},
                               {vertChunk(1)}));
    EXPECT_EQ(mesh.textures, (std::vector<EORTexture>{{"WALL", 1, 2, {7, 8}}, {"FLAME", 2, 1, {1, 2}}}));
    EXPECT_EQ(mesh.frames, (std::map<std::int32_t, std::vector<Bytes>>{{1, {{1, 2}, {3, 4}, {5, 6}}}}));

    // 16 x 16 declared with only 100 pixel bytes left in the file.
    const Bytes shortStill = W::txmp({"SHORT", 16, 16, Bytes(100, 3)});
    // 12 header bytes plus 16 × 16 = 256 pixels are claimed, and the texture keeps the 100 pixel
    // bytes that exist.
    EXPECT_EQ(EORMesh(truncatedTexture("TXMP", 12 + 256, shortStill)).textures,
              (std::vector<EORTexture>{{"SHORT", 16, 16, Bytes(100, 3)}}));
    // Animated frames are cut the same way: the third is short and the fourth empty.
    const Bytes shortFrames = W::txma("ANIM", 2, 2, {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3}, {}});
    Bytes counted = shortFrames;
    // Byte 12 is the frame count; 14 + 16 claims four 2 × 2 frames.
    counted[12] = 4;
    const EORMesh cut(truncatedTexture("TXMA", 14 + 16, counted));
    // Frames are keyed by texture index, and the texture itself takes the first frame's pixels.
    EXPECT_EQ(cut.frames.at(0), (std::vector<Bytes>{{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3}, {}}));
    EXPECT_EQ(cut.textures.at(0).pixels, (Bytes{1, 1, 1, 1}));
}

TEST(EORMesh, BadFilesFail) {
    // A frame count of 0xFFFF with 0 × 0 frames: even frames holding no pixels count toward the
    // size check.
    Bytes tooManyFrames = W::txma("ANIM", 0, 0, {});
    tooManyFrames[12] = 0xFF;
    tooManyFrames[13] = 0xFF;
    std::vector<Bytes> overlapping;
    // Each of the eight claims 255 × 255 = 65025 pixels and contains none.
    for (int i = 0; i < 8; ++i) overlapping.push_back(I::chunk("TXMP", W::txmp({"BIG", 255, 255, {}})));
    struct Case {
        const char* what;
        Bytes file;
        std::string error;
    };
    // The VERT case claims 24 bytes and holds 16, so the buffer is the 8-byte chunk header plus
    // 16. The second vertex's first value ends at byte 24, so reading its second value at 24
    // fails. The texture-size case holds ten of its twelve header bytes, so the 2-byte read after
    // them runs off the 86-byte file.
    const Case cases[] = {
        {"no vertices", W::real({}, {I::chunk("VERX", Bytes(12, 0))}), "EOR without VERT"},
        {"frameless", W::real({I::form("TXMS", {I::chunk("TXMA", W::txma("ANIM", 1, 1, {}))})}, {vertChunk(1)}), "TXMA without frames"},
        {"vertices past end", I::concat({I::header("VERT", 24), Bytes(16, 0)}), "read of 4 bytes at 24 outside 24-byte buffer"},
        {"texture size past end", truncatedTexture("TXMP", 12, Bytes{'A', 0, 0, 0, 0, 0, 0, 0, 1, 0}),
         "read of 2 bytes at 86 outside 86-byte buffer"},
        // Textures that claim more pixels than their chunks hold would read the rest of the file
        // again and again.
        {"overlapping textures", W::real({I::form("TXMS", overlapping)}, {vertChunk(1)}), "EOR textures exceed the file size"},
        {"empty frames", truncatedTexture("TXMA", 14, tooManyFrames), "EOR textures exceed the file size"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { EORMesh{c.file}; }), c.error) << c.what;
}

}  // namespace
}  // namespace quarvane
