#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// One object chunk of a level file: the head every record shares (name and position), the
// camera fields of CAMR records, and the whole chunk data for readers that need more.
struct LevelObject {
    std::string tag;                     // the chunk id, as in the file
    std::string name;                    // as in the file, not converted to capitals
    std::array<std::int64_t, 3> pos{};
    Bytes raw;
    std::optional<std::array<std::int64_t, 3>> pos2;  // records other than CAMR of 45 bytes or more
    // CAMR only:
    std::optional<std::int64_t> flag;
    std::optional<std::vector<std::int64_t>> rotation;  // nine entries, row by row, scaled by 256
    std::optional<std::array<std::int64_t, 3>> vec;
    std::optional<std::vector<std::int64_t>> extra;     // four 32-bit values, then two 16-bit values
};

struct LevelObjects {
    // Every object record of a level file, in file order (the version chunk left out). Throws
    // FormatError when the first chunk is no container or a record is too short for its fields.
    static std::vector<LevelObject> load(ByteView data);
};

}  // namespace quarvane
