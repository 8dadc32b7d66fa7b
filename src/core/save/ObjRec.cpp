/*
 * Checks an object record's bytes against the record layout when an ObjRec is built, and reads the
 * position and orientation from the head. For FIGR and PLAY records, parseTail walks the tail from
 * byte 191 and stores each named field's offset in the table kept as t_, which the getters and
 * setters look up. Two values read during the walk, the trigger length L and the camera count,
 * shift every field after them. An ITEM record must be exactly the head and keeps an empty table.
 */
#include "save/ObjRec.h"

#include <optional>

namespace quarvane {

namespace {

using Table = std::map<std::string, std::int64_t, std::less<>>;

// The u16 at the offset, or none when it does not lie wholly inside the bytes.
std::optional<std::int64_t> u16At(ByteView bytes, std::int64_t offset) {
    // Rejects a read that would cross the end, e.g. with 243 bytes, offset 242 fails because 244 >
    // 243.
    if (offset < 0 || offset + 2 > static_cast<std::int64_t>(bytes.size())) return std::nullopt;
    return u16(bytes, offset);
}

// The signed 32-bit value at the offset; bytes outside read as 0.
std::int64_t s32OrZero(ByteView bytes, std::int64_t offset) {
    std::uint32_t v = 0;
    for (std::int64_t i = 0; i < 4; ++i) {
        const std::int64_t at = offset + i;
        if (at >= 0 && at < static_cast<std::int64_t>(bytes.size()))
            v |= static_cast<std::uint32_t>(bytes[static_cast<std::size_t>(at)]) << (8 * i);
    }
    // Casting the assembled unsigned value to int32 makes values with the top bit set negative,
    // e.g. bytes FF FF FF FF read as -1.
    return static_cast<std::int32_t>(v);
}

// The offsets of the tail fields, or none when the tail does not have the layout. Every count read
// here is at most 65535, so no offset can overflow.
std::optional<Table> parseTail(std::string_view tag, ByteView bytes) {
    Table t;
    // A marker with the wrong value does not stop the walk. Only an unreadable marker does, and a
    // mismatch is rejected at the end together with the other checks.
    bool markersOk = true;
    const auto markerAt = [&](std::int64_t offset) -> bool {
        const auto v = u16At(bytes, offset);
        if (!v) return false;
        markersOk = markersOk && *v == ObjRec::marker;
        return true;
    };

    if (!markerAt(191)) return std::nullopt;
    t["type2"] = 193;
    t["enemy"] = 202;
    t["motion_task"] = 204;
    t["ai_task"] = 206;
    t["task3"] = 208;
    if (!markerAt(210)) return std::nullopt;
    t["b141"] = 212;
    t["b146"] = 213;
    t["motion"] = 217;
    t["L"] = 242;
    const auto L = u16At(bytes, 242);
    if (!L) return std::nullopt;
    t["intrig"] = 244;
    // The marker follows the L trigger bytes that start at 244, so with L = 10 it sits at 254 and
    // name2 starts at 256.
    if (!markerAt(244 + *L)) return std::nullopt;
    t["name2"] = 246 + *L;
    t["b14e"] = 271 + *L;
    t["ncams"] = 275 + *L;
    const auto n = u16At(bytes, 275 + *L);
    if (!n) return std::nullopt;
    t["cams"] = 277 + *L;
    // Each camera name takes 9 bytes, e.g. L = 10 and n = 2 give q = 277 + 10 + 18 = 305.
    const std::int64_t q = 277 + *L + 9 * *n;
    t["u229"] = q;
    t["navoid"] = q + 2;
    const auto avoidCount = u16At(bytes, q + 2);
    if (!avoidCount) return std::nullopt;
    t["avoid"] = q + 4;
    t["s88"] = q + 36;
    if (!markerAt(q + 56)) return std::nullopt;
    t["t21"] = q + 58;
    // A FIGR tail ends 79 bytes after q. A PLAY tail carries 8 more bytes of player fields and
    // ends at q + 87.
    std::int64_t end = q + 79;
    if (tag == "PLAY") {
        t["play"] = q + 79;
        end = q + 87;
    }
    // The "avoid" area from q + 4 to q + 36 holds eight 4-byte slots, so a count of 9 or more
    // cannot fit. Requiring end to equal the size ties the computed layout to the record's real
    // length.
    if (!markersOk || *avoidCount >= 9 || end != static_cast<std::int64_t>(bytes.size())) return std::nullopt;
    return t;
}

}  // namespace

const std::set<std::string, std::less<>>& ObjRec::tags() {
    static const std::set<std::string, std::less<>> all{"FIGR", "ITEM", "PLAY"};
    return all;
}

ObjRec::ObjRec(std::string tag, Bytes raw) {
    const auto size = static_cast<std::int64_t>(raw.size());
    bool valid = false;
    // Anything shorter than the head fails for every tag, and an ITEM must be exactly the 191 head
    // bytes.
    if (size >= headSize) {
        if (tag == "ITEM") {
            valid = size == headSize;
        } else if (auto table = parseTail(tag, raw)) {
            t_ = std::move(*table);
            valid = true;
        }
    }
    if (!valid) throw FormatError(tag + " record of " + std::to_string(size) + " bytes does not match the decoded layout");
    // The tag and bytes are stored only after validation, so a throwing constructor leaves no
    // half-built record.
    tag_ = std::move(tag);
    buf_ = std::move(raw);
}

std::array<std::int64_t, 3> ObjRec::pos() const {
    return {s32OrZero(buf_, 9), s32OrZero(buf_, 13), s32OrZero(buf_, 17)};
}

std::array<std::array<std::int64_t, 3>, 3> ObjRec::matrix() const {
    std::array<std::array<std::int64_t, 3>, 3> m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = s32OrZero(buf_, 147 + 12 * r + 4 * c);
    return m;
}

}  // namespace quarvane
