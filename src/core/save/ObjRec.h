#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "formats/Bytes.h"

namespace quarvane {

// The typed view of one object record of a level file: a figure ("FIGR"), the player ("PLAY") or
// an item ("ITEM"). It keeps the record's bytes exactly as read and checks on construction that
// they have the record layout: a 191-byte head shared by all three kinds, then, for figures and the
// player, a tail of variable size whose field offsets are worked out once and kept in `t`. A value
// type; it never changes the record's length.
//
// Getters never fail: bytes that lie outside the record read as 0.
class ObjRec {
public:
    static constexpr std::int64_t headSize = 191;
    // The tail markers (bytes F9 75).
    static constexpr std::int64_t marker = 0x75F9;

    // The chunk ids that are object records.
    static const std::set<std::string, std::less<>>& tags();

    // Throws FormatError "<tag> record of <n> bytes does not match the decoded layout" when the
    // bytes are shorter than the head, an "ITEM" record is not exactly the head, or the tail of
    // any other tag does not parse to exactly the record's length.
    ObjRec(std::string tag, Bytes raw);

    const std::string& tag() const { return tag_; }
    const Bytes& buf() const { return buf_; }
    // Where each named tail field begins in `buf` ("type2", "enemy", "motion", "L", "intrig",
    // "name2", "ncams", "cams", "u229", "avoid", "s88", "t21", "play", ...). Empty for "ITEM".
    const std::map<std::string, std::int64_t, std::less<>>& t() const { return t_; }

    // The position: three signed 32-bit values at bytes 9, 13 and 17.
    std::array<std::int64_t, 3> pos() const;
    // The orientation: three rows of three signed 32-bit values from byte 147, row after row
    // (256 stands for 1.0).
    std::array<std::array<std::int64_t, 3>, 3> matrix() const;

private:
    std::string tag_;
    Bytes buf_;
    std::map<std::string, std::int64_t, std::less<>> t_;
};

}  // namespace quarvane
