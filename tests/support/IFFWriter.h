#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane::testing {

// Builds IFF chunk bytes: id, big-endian size, data, and a zero pad byte after an odd size.
// Chunks compose: a container's children are the finished bytes of other chunks.
struct IFFWriter {
    // A plain chunk; the id is written as its first four bytes (blank-filled when shorter).
    static Bytes chunk(std::string_view id, ByteView data);
    // A container chunk (FORM, CAT  or LIST, or any id a test wants) holding a type and chunks.
    static Bytes container(std::string_view id, std::string_view type, const std::vector<Bytes>& children);
    static Bytes form(std::string_view type, const std::vector<Bytes>& children) {
        return container("FORM", type, children);
    }
    // A chunk with an exact size field whatever data follows (for chunks that claim too much or
    // too little); no pad byte is added.
    static Bytes header(std::string_view id, std::uint32_t size);
    // Concatenates chunks (or any byte strings) into one file.
    static Bytes concat(const std::vector<Bytes>& parts);
};

}  // namespace quarvane::testing
