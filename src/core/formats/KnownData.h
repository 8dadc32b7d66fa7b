#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quarvane {

// One file of the known release of the game data.
struct KnownFile {
    std::string_view path;  // relative to the game folder, in capitals, '/'-separated
    std::int64_t size;      // length in bytes
    std::string_view md5;   // MD5 of the first GameData::prefixLength bytes, lower-case hexadecimal
};

// The table of the known release, built into the program from the file that the build option
// QUARVANE_KNOWN_FILES names. Rows are sorted by path (byte order) with no path twice. The table
// may be empty: the release's files are not part of this repository.
struct KnownData {
    static std::span<const KnownFile> files();
};

}  // namespace quarvane
