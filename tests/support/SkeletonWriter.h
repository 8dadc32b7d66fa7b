#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"
#include "formats/Skeleton.h"

namespace quarvane::testing {

// Writes skeleton (".SKL"), skin (".SKN") and collision (".COL") files.
struct SkeletonWriter {
    // One 39-byte limb row (the name cut to 9 bytes, zero-filled).
    static Bytes limbRow(const Limb& limb);
    // A tag, a big-endian section size and the body; the size is the body's unless given.
    static Bytes section(std::string_view tag, ByteView body, std::int64_t size = -1);
    // "LIMB" section of the limbs' rows.
    static Bytes skeleton(const std::vector<Limb>& limbs);
    // "LINK" section of 16-bit links.
    static Bytes skin(const std::vector<std::int32_t>& links);
    // Headerless 6-byte records (zero half-sizes are written as given).
    static Bytes collision(const std::vector<ColVolume>& volumes);
};

}  // namespace quarvane::testing
