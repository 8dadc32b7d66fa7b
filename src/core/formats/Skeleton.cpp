/*
 * Decodes the figure files into plain structures. A skeleton or skin finds its tag, takes a
 * big-endian section size from the four bytes after it, and reads fixed-size entries from eight
 * bytes past the tag. Collision data has no header and is cut into six-byte records.
 */
#include "formats/Skeleton.h"

namespace quarvane {

namespace {
constexpr std::int64_t limbRowSize = 39;
constexpr std::int64_t colRecordSize = 6;

std::int32_t s16At(ByteView data, std::int64_t offset) { return static_cast<std::int32_t>(s16(data, offset)); }
std::int32_t s32At(ByteView data, std::int64_t offset) { return static_cast<std::int32_t>(s32(data, offset)); }
}  // namespace

Skeleton::Skeleton(ByteView data) {
    const std::int64_t tag = find(data, "LIMB");
    // The section size counts bytes, so integer division drops a trailing partial row: a size of
    // 80 gives two 39-byte rows and ignores the last 2 bytes.
    const std::int64_t count = u32be(data, tag + 4) / limbRowSize;
    // Rows are read one by one, so a section size larger than the file fails at the first row that
    // does not fit instead of reserving room for rows that are not there.
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t row = tag + 8 + i * limbRowSize;
        Limb limb;
        // Row layout: name in bytes 0..8, parent at 9, three 16-bit rest angles at 11, three
        // 16-bit angles at 17, a 32-bit length at 23 and three 32-bit offsets at 27, ending at 39.
        limb.name = cString(data, row, row + 9);
        limb.parent = s16At(data, row + 9);
        for (int a = 0; a < 3; ++a) limb.rest[a] = s16At(data, row + 11 + 2 * a);
        for (int a = 0; a < 3; ++a) limb.angle[a] = s16At(data, row + 17 + 2 * a);
        limb.length = s32At(data, row + 23);
        for (int a = 0; a < 3; ++a) limb.offset[a] = s32At(data, row + 27 + 4 * a);
        limbs.push_back(std::move(limb));
    }
}

Skin::Skin(ByteView data) {
    const std::int64_t tag = find(data, "LINK");
    // Links are 2 bytes each, so an odd section size leaves its last byte unread; they are read
    // unsigned, so none is negative.
    const std::int64_t count = u32be(data, tag + 4) / 2;
    for (std::int64_t i = 0; i < count; ++i) links.push_back(static_cast<std::int32_t>(u16(data, tag + 8 + 2 * i)));
}

std::vector<ColVolume> ColVolume::load(ByteView data) {
    std::vector<ColVolume> volumes;
    const auto count = static_cast<std::int64_t>(data.size()) / colRecordSize;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t at = i * colRecordSize;
        // Record layout: limb in byte 0, mode in byte 1, signed 32-bit half-size in bytes 2..5.
        const auto half = s32At(data, at + 2);
        if (half == 0) continue;
        volumes.push_back({static_cast<std::int32_t>(u8(data, at)), static_cast<std::int32_t>(u8(data, at + 1)), half});
    }
    return volumes;
}

}  // namespace quarvane
