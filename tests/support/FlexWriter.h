#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane::testing {

// Writes Flex archives the way this system lays them out: the 128-byte header (comment, signature,
// count, layout marker 6, record size, check value), the table at 0x80 and the entries' data back
// to back after it. Entries without data get offset 0 and size 0.
struct FlexWriter {
    struct Entry {
        Bytes data;
        std::string name;        // raw bytes, zero-filled to the record's end (cut to fit; 8 at most
                                 // in 21-byte records, so a zero always ends it)
        std::int32_t depth = 0;  // written at +17 of 21-byte records
    };

    explicit FlexWriter(std::uint32_t recordSize = 8) : recordSize(recordSize) {}

    FlexWriter& add(Bytes data, std::string name = {}, std::int32_t depth = 0);
    Bytes write() const;

    std::string comment = "Quarvane test archive";
    std::uint32_t recordSize;
    std::vector<Entry> entries;
};

// Little-endian stores for patching fixtures in place (the buffer must already be large enough).
void putU16(Bytes& data, std::size_t offset, std::uint16_t value);
void putU32(Bytes& data, std::size_t offset, std::uint32_t value);

}  // namespace quarvane::testing
