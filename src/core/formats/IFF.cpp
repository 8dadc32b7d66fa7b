#include "formats/IFF.h"

#include <algorithm>
#include <limits>

namespace quarvane {

namespace {

struct Walk {
    ByteView data;
    // Chunks the tree may still take. A container's children are bounded by its own size, not by
    // its parent's range, so a crafted file can make one stretch of bytes be walked again at every
    // level of nesting and the tree grow exponentially. Chunks that do not overlap each own at
    // least their 8 header bytes, so no well-formed file needs more than length / 8 of them.
    std::int64_t budget;
};

std::string fourCC(ByteView data, std::int64_t at) { return latin1ToUtf8(slice(data, at, at + 4)); }

std::vector<IFFNode> walk(Walk& w, std::int64_t from, std::int64_t end, int depth) {
    std::vector<IFFNode> nodes;
    std::int64_t off = from;
    while (off <= end - 8) {
        IFFNode node;
        node.id = fourCC(w.data, off);
        const std::int64_t size = u32be(w.data, off + 4);
        if (--w.budget < 0)
            throw FormatError("IFF chunks overlap: more chunks than fit in " + std::to_string(w.data.size()) +
                              " bytes (at offset " + std::to_string(off) + ")");
        // The ids are plain ASCII, so the Latin-1 text matches only when the bytes do.
        if (IFF::containers().contains(node.id)) {
            if (depth >= IFF::maxDepth)
                throw FormatError("IFF containers nest deeper than " + std::to_string(IFF::maxDepth) +
                                  " levels (at offset " + std::to_string(off) + ")");
            node.type = fourCC(w.data, off + 8);
            node.offset = off + 12;
            node.size = size - 4;
            const std::int64_t childEnd = std::min(static_cast<std::int64_t>(w.data.size()), off + 8 + size);
            node.children = walk(w, off + 12, childEnd, depth + 1);
        } else {
            node.offset = off + 8;
            node.size = size;
        }
        nodes.push_back(std::move(node));
        off += 8 + size + (size % 2);
    }
    return nodes;
}

}  // namespace

const std::set<std::string>& IFF::containers() {
    static const std::set<std::string> ids{"FORM", "CAT ", "LIST"};
    return ids;
}

std::vector<IFFNode> IFF::parse(ByteView data, std::int64_t from, std::optional<std::int64_t> to) {
    const std::int64_t end = to.value_or(static_cast<std::int64_t>(data.size()));
    // Keeps `end - 8` in the walk from overflowing; such a range holds no chunk anyway.
    if (end < std::numeric_limits<std::int64_t>::min() + 8) return {};
    Walk w{data, static_cast<std::int64_t>(data.size()) / 8};
    return walk(w, from, end, 0);
}

}  // namespace quarvane
