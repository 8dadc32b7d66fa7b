#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

    // The other fields read on loading, defined in ObjRecFields.cpp. A tail field that the record
    // lacks (every tail field of an ITEM, hookTask of a FIGR) reads as 0, false or empty.
    struct Avoid {
        std::int64_t waypoint = 0;
        std::int64_t radius = 0;
        bool operator==(const Avoid&) const = default;
    };
    std::int64_t flags() const;                      // byte 21
    std::array<std::int64_t, 3> velocity() const;    // three Int32 at 58
    std::array<std::int64_t, 10> locals() const;     // ten Int32 at 106
    std::int64_t enemy() const;                      // u16 at "enemy"
    std::int64_t motionTask() const;                 // u16 at "motion_task"
    std::int64_t aiTask() const;                     // u16 at "ai_task"
    std::int64_t hookTask() const;                   // u16 at "play" (PLAY records)
    bool teeter() const;                             // the byte at "b146" is not zero
    std::string motion() const;                      // text of 25 bytes at "motion"
    Bytes inTrig() const;                            // the L trigger bytes at "intrig"
    std::string aiName() const;                      // upper-cased, or empty unless a plain word
    std::int64_t zCap() const;                       // Int32 at "b14e"
    std::vector<std::string> viewCams() const;       // texts of 9 bytes at "cams"
    std::int64_t aiOff() const;                      // signed 16-bit at "u229"
    std::vector<Avoid> avoid() const;                // the used slots of "avoid"
    std::int64_t foot() const;                       // Int32 at "s88"

private:
    std::string tag_;
    Bytes buf_;
    std::map<std::string, std::int64_t, std::less<>> t_;
};

}  // namespace quarvane
