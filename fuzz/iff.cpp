// Parses any bytes as an IFF chunk file, whole and from an offset taken from the input.
#include <cstddef>
#include <cstdint>

#include "formats/IFF.h"

namespace {

// Every node lies where it says: its header in the buffer, containers with children.
void visit(const std::vector<quarvane::IFFNode>& nodes, std::size_t size, int depth) {
    if (depth > quarvane::IFF::maxDepth + 1) __builtin_trap();
    for (const auto& node : nodes) {
        const std::int64_t start = node.offset - (node.type ? 12 : 8);
        if (start < 0 || start + 8 > static_cast<std::int64_t>(size)) __builtin_trap();
        if (node.type.has_value() != node.children.has_value()) __builtin_trap();
        if (node.children) visit(*node.children, size, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quarvane::ByteView bytes(data, size);
    try {
        visit(quarvane::IFF::parse(bytes), size, 0);
    } catch (const quarvane::FormatError&) {
    }
    if (size > 0) {
        // A sub-range as format readers pass it: from a small offset to somewhere in the buffer.
        const std::int64_t from = data[0] % 16;
        const std::int64_t to = size - data[size - 1] % 16;
        try {
            visit(quarvane::IFF::parse(bytes, from, to), size, 0);
        } catch (const quarvane::FormatError&) {
        }
    }
    return 0;
}
