/*
 * Builds a mesh from an IFF chunk tree in two passes. ChunkWalk visits the tree once, building a
 * slash-separated path of trimmed chunk names and filing each leaf chunk by its path into
 * MeshChunks. MeshReader then decodes those chunks into vertices, polygons, lines, textures, LVL0
 * values and the raw ATTR bytes. Polygons from old VTRI triangles and from TRIS and QUAD faces are
 * each matched to an optional mapping record by running number. All textures share one byte count
 * so that overlapping textures cannot outgrow the file.
 */
#include "formats/EORMesh.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "formats/IFF.h"
#include "formats/IntMath.h"

namespace quarvane {

namespace {

// A leaf's data span from the parsed node; the readers treat offset as the first data byte and
// size as its length.
struct Chunk {
    std::int64_t offset = 0;
    std::int64_t size = 0;
};

// The chunks a mesh is built from, gathered in one walk of the chunk tree.
struct MeshChunks {
    std::optional<Chunk> vert, lvl0, attr;  // the first chunk whose path ends with the name
    // Set by any VTRI leaf; it decides both whether old triangles are read and which texture
    // folder is used.
    bool hasVtri = false;
    std::vector<Chunk> vtri, uvxy, lineFace;
    std::vector<Chunk> maps[2], face[2];                // TRIS, QUAD
    std::vector<Chunk> trisTxmp, trisTxma, polyTxmp, polyTxma;  // both texture folders
};

constexpr int polyCorners[2] = {3, 4};  // TRIS, QUAD

// Chunk names in paths drop surrounding blanks, tabs and no-break spaces ("CAT " is "CAT"). Names
// are Latin-1 text held as UTF-8, so a no-break space is the pair C2 A0.
std::string_view trimmedName(std::string_view name) {
    constexpr std::string_view nbsp = "\xC2\xA0";
    // Strips one blank or one no-break space per pass, front before back, until neither end has
    // one.
    for (;;) {
        if (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
        else if (name.starts_with(nbsp)) name.remove_prefix(nbsp.size());
        else if (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        else if (name.ends_with(nbsp)) name.remove_suffix(nbsp.size());
        else return name;
    }
}

class ChunkWalk {
public:
    explicit ChunkWalk(MeshChunks& out) : out_(out) {}

    // Depth-first: a group adds its trimmed type and recurses, a leaf adds its trimmed id, and
    // resizing to mark afterwards restores the parent's prefix.
    void walk(const std::vector<IFFNode>& nodes) {
        for (const auto& node : nodes) {
            const std::size_t mark = path_.size();
            path_ += '/';
            if (node.children) {
                path_ += trimmedName(node.type.value_or(std::string()));
                walk(*node.children);
            } else {
                path_ += trimmedName(node.id);
                leaf({node.offset, node.size});
            }
            path_.resize(mark);
        }
    }

private:
    void leaf(Chunk chunk) {
        // Only the path in hand is kept: storing every leaf's path would cost depth x leaves.
        const std::string_view path = path_;
        // The first match in walk order wins; later VERT, LVL0 or ATTR chunks anywhere in the tree
        // are ignored.
        if (!out_.vert && path.ends_with("/VERT")) out_.vert = chunk;
        if (!out_.lvl0 && path.ends_with("/DETA/LVL0")) out_.lvl0 = chunk;
        if (!out_.attr && path.ends_with("/ATTR")) out_.attr = chunk;
        // Polygon chunks count only under this exact prefix, whose length is the 16 used below.
        if (!path.starts_with("/REAL/APPR/POLY/")) return;
        const std::string_view rest = path.substr(16);
        if (rest == "TRIS/VTRI") {
            out_.hasVtri = true;
            out_.vtri.push_back(chunk);
        } else if (rest == "TRIS/UVXY") out_.uvxy.push_back(chunk);
        else if (rest == "TRIS/MAPS") out_.maps[0].push_back(chunk);
        else if (rest == "TRIS/FACE") out_.face[0].push_back(chunk);
        else if (rest == "QUAD/MAPS") out_.maps[1].push_back(chunk);
        else if (rest == "QUAD/FACE") out_.face[1].push_back(chunk);
        else if (rest == "LINE/FACE") out_.lineFace.push_back(chunk);
        else if (rest == "TRIS/TXMS/TXMP") out_.trisTxmp.push_back(chunk);
        else if (rest == "TRIS/TXMS/TXMA") out_.trisTxma.push_back(chunk);
        else if (rest == "TXMS/TXMP") out_.polyTxmp.push_back(chunk);
        else if (rest == "TXMS/TXMA") out_.polyTxma.push_back(chunk);
    }

    MeshChunks& out_;
    std::string path_;
};

struct Mapping {
    std::int32_t tex = 0;
    std::vector<std::int32_t> uv;
};

void applyMapping(EORPoly& poly, const Mapping* mapping) {
    if (!mapping) return;
    poly.tex = mapping->tex;
    poly.uv = mapping->uv;
}

class MeshReader {
public:
    MeshReader(ByteView data, EORMesh& mesh) : data_(data), mesh_(mesh) {}

    void read(const MeshChunks& chunks) {
        if (!chunks.vert) throw FormatError("EOR without VERT");
        readVerts(*chunks.vert);
        // This order fixes the order of polys: old triangles, then TRIS faces, then QUAD faces.
        if (chunks.hasVtri) readOldTriangles(chunks);
        for (int k = 0; k < 2; ++k) readFaces(chunks.maps[k], chunks.face[k], polyCorners[k]);
        readLines(chunks.lineFace);
        // The texture folder sits beside the old triangles when the file has them.
        readTextures(chunks.hasVtri ? chunks.trisTxmp : chunks.polyTxmp, chunks.hasVtri ? chunks.trisTxma : chunks.polyTxma);
        // LVL0 holds size / 2 sixteen-bit values; a 7-byte chunk gives 3 and drops its last byte.
        if (chunks.lvl0 && chunks.lvl0->size >= 2) {
            for (std::int64_t i = 0; i < chunks.lvl0->size / 2; ++i) mesh_.lvl0.push_back(narrow(u16(data_, chunks.lvl0->offset + 2 * i)));
        }
        if (chunks.attr) mesh_.attr = slice(data_, chunks.attr->offset, chunks.attr->offset + chunks.attr->size);
    }

private:
    std::int64_t fileSize() const { return static_cast<std::int64_t>(data_.size()); }

    // Records are read one at a time, so a chunk that claims more records than the file holds
    // fails at the first missing one without reserving room for the rest.
    void readVerts(Chunk chunk) {
        // Each vertex is three signed 32-bit integers; a 30-byte chunk yields 2 vertices and
        // ignores its last 6 bytes.
        for (std::int64_t i = 0; i < chunk.size / 12; ++i) {
            const std::int64_t at = chunk.offset + 12 * i;
            mesh_.verts.push_back({static_cast<double>(s32(data_, at)), static_cast<double>(s32(data_, at + 4)),
                                   static_cast<double>(s32(data_, at + 8))});
        }
    }

    void readOldTriangles(const MeshChunks& chunks) {
        // Triangle numbers in mapping records are one byte: triangles from 256 on are never mapped.
        std::array<std::optional<Mapping>, 256> mapped;
        for (const Chunk& chunk : chunks.uvxy) {
            for (std::int64_t i = 0; i < chunk.size / 8; ++i) {
                const std::int64_t at = chunk.offset + 8 * i;
                // A record's first byte picks its triangle; a later record for the same triangle
                // replaces the earlier one.
                const auto number = static_cast<std::size_t>(u8(data_, at));
                Mapping mapping{narrow(u8(data_, at + 1)), {}};
                for (int c = 0; c < 6; ++c) mapping.uv.push_back(narrow(u8(data_, at + 2 + c)));
                mapped[number] = std::move(mapping);
            }
        }
        // Triangles are numbered across all VTRI chunks in walk order, not per chunk.
        std::int64_t number = 0;
        for (const Chunk& chunk : chunks.vtri) {
            for (std::int64_t i = 0; i < chunk.size / 8; ++i, ++number) {
                const std::int64_t at = chunk.offset + 8 * i;
                EORPoly poly;
                poly.kind = narrow(u8(data_, at));
                for (int c = 0; c < 3; ++c) poly.vi.push_back(narrow(u8(data_, at + 1 + c)));
                poly.color = narrow(u8(data_, at + 4));
                if (number < 256) applyMapping(poly, mapped[static_cast<std::size_t>(number)] ? &*mapped[static_cast<std::size_t>(number)] : nullptr);
                mesh_.polys.push_back(std::move(poly));
            }
        }
    }

    void readFaces(const std::vector<Chunk>& maps, const std::vector<Chunk>& faces, int corners) {
        // A TRIS mapping is 16 bytes and face 8; a QUAD mapping is 20 and face 10.
        const std::int64_t mapSize = 4 + 4 * corners, faceSize = 2 + 2 * corners;
        std::unordered_map<std::int64_t, Mapping> mapped;
        for (const Chunk& chunk : maps) {
            for (std::int64_t i = 0; i < chunk.size / mapSize; ++i) {
                const std::int64_t at = chunk.offset + mapSize * i;
                const std::int64_t number = u16(data_, at);
                Mapping mapping{narrow(u16(data_, at + 2)), {}};
                for (int c = 0; c < 2 * corners; ++c) mapping.uv.push_back(narrow(u16(data_, at + 4 + 2 * c)));
                mapped[number] = std::move(mapping);
            }
        }
        // Face numbers run across all FACE chunks of one kind; mapped is local to this call, so
        // TRIS and QUAD mappings never mix.
        std::int64_t number = 0;
        for (const Chunk& chunk : faces) {
            for (std::int64_t i = 0; i < chunk.size / faceSize; ++i, ++number) {
                const std::int64_t at = chunk.offset + faceSize * i;
                EORPoly poly;
                poly.kind = narrow(u8(data_, at));
                poly.color = narrow(u8(data_, at + 1));
                for (int c = 0; c < corners; ++c) poly.vi.push_back(narrow(u16(data_, at + 2 + 2 * c)));
                const auto found = mapped.find(number);
                applyMapping(poly, found == mapped.end() ? nullptr : &found->second);
                mesh_.polys.push_back(std::move(poly));
            }
        }
    }

    void readLines(const std::vector<Chunk>& chunks) {
        for (const Chunk& chunk : chunks) {
            for (std::int64_t i = 0; i < chunk.size / 6; ++i) {
                const std::int64_t at = chunk.offset + 6 * i;
                mesh_.lines.push_back({narrow(u8(data_, at)), narrow(u8(data_, at + 1)), narrow(u16(data_, at + 2)),
                                       narrow(u16(data_, at + 4))});
            }
        }
    }

    // Texture pixels are cut to the file, not to their chunk. A well-formed file cannot hold more
    // pixel bytes than it has bytes, so pixels and frames are counted (an empty frame as 1) before
    // they are copied, and a mesh whose textures would outgrow the file fails: overlapping textures
    // could otherwise make a small file decode to gigabytes.
    void spend(std::int64_t cost) {
        // textureBytes_ is shared by every texture of the mesh, so the limit is the whole file
        // size, not each chunk's.
        textureBytes_ += cost;
        if (textureBytes_ > fileSize()) throw FormatError("EOR textures exceed the file size");
    }

    std::int64_t available(std::int64_t from) const { return std::clamp<std::int64_t>(fileSize() - from, 0, fileSize()); }

    void readTextures(const std::vector<Chunk>& still, const std::vector<Chunk>& animated) {
        for (const Chunk& chunk : still) {
            EORTexture texture{cString(data_, chunk.offset, chunk.offset + 8), narrow(u16(data_, chunk.offset + 8)),
                               narrow(u16(data_, chunk.offset + 10)), {}};
            // A 64 x 32 texture starting 100 bytes before the file's end spends 100, not 2048:
            // only bytes present are charged.
            const std::int64_t start = chunk.offset + 12, bytes = std::int64_t{texture.width} * texture.height;
            spend(std::min(bytes, available(start)));
            texture.pixels = slice(data_, start, start + bytes);
            mesh_.textures.push_back(std::move(texture));
        }
        for (const Chunk& chunk : animated) {
            EORTexture texture{cString(data_, chunk.offset, chunk.offset + 8), narrow(u16(data_, chunk.offset + 8)),
                               narrow(u16(data_, chunk.offset + 10)), {}};
            const std::int64_t count = u16(data_, chunk.offset + 12);
            // Checked first because frames.front() below needs at least one frame.
            if (count == 0) throw FormatError("TXMA without frames");
            const std::int64_t start = chunk.offset + 14, bytes = std::int64_t{texture.width} * texture.height;
            const std::int64_t held = available(start);
            // Frames starting inside the file: with 100-byte frames, 250 bytes held and 5 frames
            // this is 3, so spend is 250 + 2.
            const std::int64_t nonEmpty = bytes == 0 ? 0 : std::min(count, (held + bytes - 1) / bytes);
            spend(std::min(count * bytes, held) + (count - nonEmpty));
            std::vector<Bytes> frames;
            frames.reserve(static_cast<std::size_t>(count));
            for (std::int64_t k = 0; k < count; ++k) frames.push_back(slice(data_, start + k * bytes, start + (k + 1) * bytes));
            texture.pixels = frames.front();
            // Keyed by the index this texture gets from the push_back below, which must come after
            // this line.
            mesh_.frames[narrow(static_cast<std::int64_t>(mesh_.textures.size()))] = std::move(frames);
            mesh_.textures.push_back(std::move(texture));
        }
    }

    ByteView data_;
    EORMesh& mesh_;
    std::int64_t textureBytes_ = 0;
};

}  // namespace

// The whole walk finishes before reading, since the texture folder and the old-triangle mappings
// depend on chunks anywhere in the tree.
EORMesh::EORMesh(ByteView data) {
    MeshChunks chunks;
    ChunkWalk(chunks).walk(IFF::parse(data, 0));
    MeshReader(data, *this).read(chunks);
}

// Takes new vertices and polygons as given and copies every other part from piecesOf.
EORMesh::EORMesh(const EORMesh& piecesOf, std::vector<EORPoly> polys_, std::vector<Vec3d> verts_)
    : verts(std::move(verts_)),
      polys(std::move(polys_)),
      lines(piecesOf.lines),
      textures(piecesOf.textures),
      frames(piecesOf.frames),
      lvl0(piecesOf.lvl0),
      attr(piecesOf.attr) {}

}  // namespace quarvane
