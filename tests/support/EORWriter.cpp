/*
 * Serialises a test mesh into the nested IFF forms of an EOR file. file truncates vertex
 * coordinates to integers, splits polygons into triangles and quads, and builds each chunk body
 * with the little-endian helpers here. It then wraps everything as a REAL form holding VERT, DETA
 * with LVL0, ATTR, and an APPR/POLY form with TRIS, QUAD, LINE and TXMS. Slots a record has no
 * value for are written as zeros, and values wider than their slot keep only their low bytes.
 */
#include "support/EORWriter.h"

#include "support/IFFWriter.h"

namespace quarvane::testing {

namespace {
void putLE(Bytes& out, std::int64_t value, int width) {
    // Writes the low `width` bytes, lowest first. Going through uint64 gives negative values their
    // two's-complement bytes, so -1 in 2 bytes is FF FF.
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

void putName(Bytes& out, const std::string& name) {
    // Names take exactly 8 bytes: longer ones are cut, shorter ones are padded with zeros.
    for (std::size_t i = 0; i < 8; ++i) out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

std::vector<EORWriter::Mapping> mappingsOf(const std::vector<EORPoly>& polys) {
    std::vector<EORWriter::Mapping> out;
    for (std::size_t i = 0; i < polys.size(); ++i) {
        // Only textured polygons get a mapping, numbered by their index in the list passed in, so
        // triangles and quads are numbered separately; a missing uv list writes zeros.
        if (polys[i].tex) out.push_back({static_cast<std::int32_t>(i), *polys[i].tex, polys[i].uv.value_or(std::vector<std::int32_t>{})});
    }
    return out;
}
}  // namespace

Bytes EORWriter::vert(const std::vector<Vec3i>& verts) {
    Bytes out;
    for (const Vec3i& v : verts) {
        for (auto c : v) putLE(out, c, 4);
    }
    return out;
}

Bytes EORWriter::vtri(const std::vector<EORPoly>& triangles) {
    Bytes out;
    for (const EORPoly& p : triangles) {
        // Each triangle record takes 8 bytes: kind, three 1-byte vertex indices, colour, then
        // three zero bytes.
        putLE(out, p.kind, 1);
        for (std::size_t c = 0; c < 3; ++c) putLE(out, c < p.vi.size() ? p.vi[c] : 0, 1);
        putLE(out, p.color, 1);
        putLE(out, 0, 3);
    }
    return out;
}

Bytes EORWriter::uvxy(const std::vector<Mapping>& mappings) {
    Bytes out;
    for (const Mapping& m : mappings) {
        // Each record takes 8 bytes: number, texture, then six 1-byte coordinates.
        putLE(out, m.number, 1);
        putLE(out, m.tex, 1);
        for (std::size_t c = 0; c < 6; ++c) putLE(out, c < m.uv.size() ? m.uv[c] : 0, 1);
    }
    return out;
}

Bytes EORWriter::maps(const std::vector<Mapping>& mappings, int corners) {
    Bytes out;
    for (const Mapping& m : mappings) {
        putLE(out, m.number, 2);
        putLE(out, m.tex, 2);
        // Two coordinates per corner of 2 bytes each, so a quad record takes 4 + 16 = 20 bytes.
        for (std::size_t c = 0; c < 2 * static_cast<std::size_t>(corners); ++c) putLE(out, c < m.uv.size() ? m.uv[c] : 0, 2);
    }
    return out;
}

Bytes EORWriter::face(const std::vector<EORPoly>& polys, int corners) {
    Bytes out;
    for (const EORPoly& p : polys) {
        putLE(out, p.kind, 1);
        putLE(out, p.color, 1);
        // Kind and colour bytes, then one 2-byte index per corner: 8 bytes for a triangle, 10 for
        // a quad.
        for (std::size_t c = 0; c < static_cast<std::size_t>(corners); ++c) putLE(out, c < p.vi.size() ? p.vi[c] : 0, 2);
    }
    return out;
}

Bytes EORWriter::lineFace(const std::vector<std::array<std::int32_t, 4>>& lines) {
    Bytes out;
    for (const auto& l : lines) {
        // Each line record takes 6 bytes: two 1-byte fields, then two 2-byte fields.
        putLE(out, l[0], 1);
        putLE(out, l[1], 1);
        putLE(out, l[2], 2);
        putLE(out, l[3], 2);
    }
    return out;
}

Bytes EORWriter::txmp(const EORTexture& texture) {
    Bytes out;
    putName(out, texture.name);
    putLE(out, texture.width, 2);
    putLE(out, texture.height, 2);
    // The pixels follow the 12-byte head as given, and their count is not checked against width
    // times height.
    out.insert(out.end(), texture.pixels.begin(), texture.pixels.end());
    return out;
}

Bytes EORWriter::txma(const std::string& name, std::int32_t width, std::int32_t height, const std::vector<Bytes>& frames) {
    Bytes out;
    putName(out, name);
    putLE(out, width, 2);
    putLE(out, height, 2);
    // The frame count comes first, then the frames back to back with no size of their own.
    putLE(out, static_cast<std::int64_t>(frames.size()), 2);
    for (const Bytes& f : frames) out.insert(out.end(), f.begin(), f.end());
    return out;
}

Bytes EORWriter::lvl0(const std::vector<std::int32_t>& values) {
    Bytes out;
    for (auto v : values) putLE(out, v, 2);
    return out;
}

Bytes EORWriter::real(const std::vector<Bytes>& polyChildren, const std::vector<Bytes>& realChildren) {
    std::vector<Bytes> children = realChildren;
    // The APPR form goes after all the given children.
    children.push_back(IFFWriter::form("APPR", {IFFWriter::form("POLY", polyChildren)}));
    return IFFWriter::form("REAL", children);
}

Bytes EORWriter::file(const EORMesh& mesh) {
    std::vector<Vec3i> verts;
    // The cast truncates toward zero, so 1.9 becomes 1 and -1.9 becomes -1.
    for (const Vec3d& v : mesh.verts) verts.push_back({static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2])});
    std::vector<EORPoly> tris, quads;
    // Exactly four indices make a quad. Any other count goes to the triangles, where only the
    // first three indices are written and missing ones become 0.
    for (const EORPoly& p : mesh.polys) (p.vi.size() == 4 ? quads : tris).push_back(p);
    std::vector<Bytes> textures;
    for (std::size_t i = 0; i < mesh.textures.size(); ++i) {
        const EORTexture& t = mesh.textures[i];
        // A texture whose index has frames listed becomes an animated TXMA entry; every other
        // texture becomes a TXMP.
        const auto animated = mesh.frames.find(static_cast<std::int32_t>(i));
        textures.push_back(animated == mesh.frames.end() ? IFFWriter::chunk("TXMP", txmp(t))
                                                         : IFFWriter::chunk("TXMA", txma(t.name, t.width, t.height, animated->second)));
    }
    // All four forms are written even when their lists are empty.
    std::vector<Bytes> poly{
        IFFWriter::form("TRIS", {IFFWriter::chunk("FACE", face(tris, 3)), IFFWriter::chunk("MAPS", maps(mappingsOf(tris), 3))}),
        IFFWriter::form("QUAD", {IFFWriter::chunk("FACE", face(quads, 4)), IFFWriter::chunk("MAPS", maps(mappingsOf(quads), 4))}),
        IFFWriter::form("LINE", {IFFWriter::chunk("FACE", lineFace(mesh.lines))}),
        IFFWriter::form("TXMS", textures),
    };
    return real(poly, {IFFWriter::chunk("VERT", vert(verts)), IFFWriter::form("DETA", {IFFWriter::chunk("LVL0", lvl0(mesh.lvl0))}),
                       IFFWriter::chunk("ATTR", mesh.attr)});
}

}  // namespace quarvane::testing
