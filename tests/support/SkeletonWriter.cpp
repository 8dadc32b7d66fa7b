/*
 * Assembles skeleton, skin and collision file bytes for tests. Limb rows and links are written as
 * little-endian integers. A skeleton or skin is wrapped in one tagged section with a big-endian
 * size, while collision volumes are bare records.
 */
#include "support/SkeletonWriter.h"

namespace quarvane::testing {

namespace {
// Writes the low byte first, using `width` bytes of the two's-complement value; for example, -1 at
// width 2 gives FF FF.
void putLE(Bytes& out, std::int64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
}
}  // namespace

Bytes SkeletonWriter::limbRow(const Limb& limb) {
    Bytes row(9, 0);
    // Names shorter than 9 bytes leave the rest of the zero-filled prefix as zeros.
    for (std::size_t i = 0; i < limb.name.size() && i < 9; ++i) row[i] = static_cast<std::uint8_t>(limb.name[i]);
    putLE(row, limb.parent, 2);
    for (auto v : limb.rest) putLE(row, v, 2);
    for (auto v : limb.angle) putLE(row, v, 2);
    putLE(row, limb.length, 4);
    for (auto v : limb.offset) putLE(row, v, 4);
    return row;
}

Bytes SkeletonWriter::section(std::string_view tag, ByteView body, std::int64_t size) {
    Bytes out(tag.begin(), tag.end());
    // A negative size means "use the body's size"; a given size is written as is, even when it
    // differs from the body.
    const auto declared = static_cast<std::uint32_t>(size < 0 ? static_cast<std::int64_t>(body.size()) : size);
    // Big-endian, so a 39-byte body gives 00 00 00 27.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(declared >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes SkeletonWriter::skeleton(const std::vector<Limb>& limbs) {
    Bytes rows;
    for (const Limb& limb : limbs) {
        const Bytes row = limbRow(limb);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return section("LIMB", rows);
}

Bytes SkeletonWriter::skin(const std::vector<std::int32_t>& links) {
    Bytes body;
    for (auto link : links) putLE(body, link, 2);
    return section("LINK", body);
}

Bytes SkeletonWriter::collision(const std::vector<ColVolume>& volumes) {
    Bytes out;
    for (const ColVolume& v : volumes) {
        putLE(out, v.limb, 1);
        putLE(out, v.mode, 1);
        putLE(out, v.half, 4);
    }
    // The records go out with no tag or size.
    return out;
}

}  // namespace quarvane::testing
