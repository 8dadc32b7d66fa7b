#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// One record of a Flex archive's entry table.
struct FlexEntry {
    std::int64_t index = 0;   // position in the table, from 0
    std::int64_t offset = 0;  // data offset from the start of the file
    std::int64_t size = 0;    // data size in bytes
    std::string name;         // empty when the records are too small to hold one
    // Only with 21-byte records; a depth of 0 in the file reads as 99999.
    std::optional<std::int64_t> depth;

    bool operator==(const FlexEntry&) const = default;
};

// The game's archive of numbered entries: a 128-byte header, a table of (offset, size[, name[,
// depth]]) records starting at 0x80, and the entries' bytes. Only the table is checked; entry
// data that lies outside the file simply yields fewer bytes.
class Flex {
public:
    // Reads the header and the whole table; throws FormatError when the table does not fit the
    // file. Keeps the whole buffer.
    explicit Flex(Bytes data);

    static constexpr std::int64_t headerSize = 0x80;
    static constexpr std::int64_t defaultRecordSize = 8;
    static constexpr std::int64_t depthRecordSize = 21;
    static constexpr std::int64_t noDepth = 99999;

    // The entry's bytes, clamped to the file; never fails.
    Bytes bytes(const FlexEntry& entry) const;

    Bytes data;
    std::vector<FlexEntry> entries;
};

}  // namespace quarvane
