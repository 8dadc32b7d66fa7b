#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// One entry of a save Flex archive: its bytes and the extra bytes of its table record.
struct SaveFlexEntry {
    Bytes data;
    Bytes tail;  // the record's bytes after offset and size (a name, sizes, flags: the user's own)

    bool operator==(const SaveFlexEntry&) const = default;
};

// The game's numbered-entry archive as its save files use it. Unlike the game-data reader it keeps
// everything needed to write the file back byte for byte: the header as read, every record's tail
// and the order in which the entries' bytes lie in the file.
struct SaveFlex {
    static constexpr std::array<std::uint8_t, 4> magic{0x00, 0x1A, 0xA1, 0xA1};
    static constexpr std::int64_t headerSize = 128;

    Bytes hdr;                          // the 128-byte header
    std::vector<SaveFlexEntry> entries;  // index order
    std::int64_t esz = 8;               // size of one table record, at least 8
    std::optional<std::vector<std::int64_t>> order;  // data order, when it is not index order

    // A header of zeros with the comment (80 bytes at most) at 0, the magic at 80 and 6 at 88; count,
    // record size and checksum are filled by `encode`.
    static SaveFlex create(std::string_view comment, std::int64_t esz, std::vector<SaveFlexEntry> entries);

    // A whole file; throws FormatError. The table is checked whole before any entry's bytes are
    // copied, so a hostile table costs no more than the file's own size.
    static SaveFlex parse(ByteView bytes);

    // The whole file. Throws std::invalid_argument when the fields break their contract (a header
    // that is not 128 bytes, `esz` below 8, an `order` that does not name every non-empty entry
    // exactly once).
    Bytes encode() const;

    // Sum of the 16-bit words at 0, 4, ..., 124 except the one at 100, modulo 65536; a header
    // shorter than 126 bytes fails with the readers' bounds error.
    static std::int64_t checksum(ByteView header);

    bool operator==(const SaveFlex&) const = default;
};

}  // namespace quarvane
