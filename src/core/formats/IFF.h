#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// One chunk of an IFF file. Only records where the chunk's data lies; format readers read the data
// themselves.
struct IFFNode {
    std::string id;                   // the four id bytes as Latin-1 text (zero bytes kept)
    std::optional<std::string> type;  // a container's four-character type; absent for other chunks
    std::int64_t offset = 0;          // where the data starts: chunk + 8, or chunk + 12 after a type
    std::int64_t size = 0;            // the size field, less 4 for a container (so may be negative)
    std::optional<std::vector<IFFNode>> children;  // a container's chunks; absent for other chunks

    bool operator==(const IFFNode&) const = default;
};

// Chunk files: 4-byte id, big-endian 32-bit size, data, a pad byte after odd sizes. FORM, CAT and
// LIST chunks hold a 4-byte type and then further chunks.
struct IFF {
    // The container ids, compared case-sensitively ("CAT " ends with a blank).
    static const std::set<std::string>& containers();

    // Containers nested deeper than this fail with FormatError instead of exhausting the stack.
    static constexpr int maxDepth = 64;

    // The chunks from `from` up to `to` (the buffer's end when absent). A chunk that claims more
    // bytes than remain is returned with its claimed size and ends the walk; a tail shorter than a
    // chunk header is ignored. Throws FormatError when a chunk header lies outside the buffer, when
    // containers nest deeper than maxDepth, or when chunks overlap so much that the tree would hold
    // more chunks than the buffer has room for headers.
    static std::vector<IFFNode> parse(ByteView data, std::int64_t from = 0, std::optional<std::int64_t> to = std::nullopt);
};

}  // namespace quarvane
