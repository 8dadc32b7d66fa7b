#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// The typed view of one object record of a level file: a figure ("FIGR"), the player ("PLAY") or
// an item ("ITEM"). It keeps the record's bytes exactly as read and checks on construction that
// they have the record layout: a 191-byte head shared by all three kinds, then, for figures and the
// player, a tail of variable size whose field offsets are worked out once and kept in `t`. A value
// type; it never changes the record's length, and every byte it does not interpret is written back
// as read.
//
// Getters never fail: bytes that lie outside the record read as 0. Setters patch the bytes in place
// and never write outside them.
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

    // Flag bits of `flags` (bit 32 has no name).
    static constexpr std::int64_t flagGravity = 1;
    static constexpr std::int64_t flagCollisions = 2;
    static constexpr std::int64_t flagHidden = 4;
    static constexpr std::int64_t flagInvulnerable = 8;
    static constexpr std::int64_t flagBouncy = 16;
    static constexpr std::int64_t flagCombat = 64;
    static constexpr std::int64_t flag80 = 128;

    // The bytes to write back into the level file: `buf`, unchanged.
    Bytes encode() const { return buf_; }

    // ---- Getters (ObjRecFields.cpp) ----
    // A tail field that the record lacks (every tail field of an ITEM, the "play" fields of a FIGR)
    // reads as 0, false or empty, never as the head bytes at offset 0. Texts are Latin-1, returned as
    // UTF-8, up to the first zero byte or the field's end.
    struct Avoid {
        std::int64_t waypoint = 0;
        std::int64_t radius = 0;
        bool operator==(const Avoid&) const = default;
    };
    std::string name() const;                        // text of 9 bytes at 0: the type, upper case
    std::int64_t flags() const;                      // byte 21
    std::int64_t holder() const;                     // u16 at 22: 1-based object number, 0 for none
    std::string hand() const;                        // text of 9 bytes at 24: the holder's slot
    std::string inst() const;                        // text of 25 bytes at 33: the object's own name
    std::array<std::int64_t, 3> velocity() const;    // three Int32 at 58
    std::array<std::int64_t, 10> locals() const;     // ten Int32 at 106
    std::int64_t hp() const;                         // the first local
    // Degrees: atan2(matrix row 1 column 0, row 1 column 1).
    double heading() const;
    std::int64_t enemy() const;                      // u16 at "enemy"
    std::int64_t motionTask() const;                 // u16 at "motion_task"
    std::int64_t aiTask() const;                     // u16 at "ai_task"
    bool teeter() const;                             // the byte at "b146" is not zero
    std::string motion() const;                      // text of 25 bytes at "motion"
    Bytes inTrig() const;                            // the L trigger bytes at "intrig"
    std::string aiName() const;                      // upper-cased, or empty unless a plain word
    std::int64_t zCap() const;                       // Int32 at "b14e"
    std::vector<std::string> viewCams() const;       // texts of 9 bytes at "cams"
    std::int64_t aiOff() const;                      // signed 16-bit at "u229"
    std::vector<Avoid> avoid() const;                // the used slots of "avoid"
    std::int64_t foot() const;                       // Int32 at "s88"
    std::int64_t hookTask() const;                   // u16 at "play" (PLAY records)
    std::int64_t playerClock() const;                // u32 at "play" + 2 (PLAY records)
    std::int64_t playerTarget() const;               // u16 at "play" + 6 (PLAY records)

    // ---- Setters (ObjRecFields.cpp) ----
    // Each stores its value little-endian in the field's width, keeping the value's low bytes (two's
    // complement for negative values). None changes the record's length or writes outside it; a
    // tail setter on a record that lacks the field changes nothing.
    void setPos(std::span<const std::int64_t> values);       // the first three; fewer leave the rest
    void setVelocity(std::span<const std::int64_t> values);  // likewise
    void setLocals(std::span<const std::int64_t> values);    // padded with zeros to ten, cut to ten
    void setFlags(std::int64_t value);                       // the low 8 bits
    void setHolder(std::int64_t value);
    // Writes the rotation about the vertical axis: c = cos·256 and s = sin·256, each rounded to the
    // nearest integer with ties to even, as the rows [c, -s, 0], [s, c, 0], [0, 0, 256].
    void setHeading(double degrees);
    void setEnemy(std::int64_t value);
    void setMotionTask(std::int64_t value);
    void setAiTask(std::int64_t value);
    void setAiOff(std::int64_t value);
    void setHookTask(std::int64_t value);  // PLAY records only
    void setZCap(std::int64_t value);
    void setFoot(std::int64_t value);      // the first four bytes of "s88"; the other 16 are kept
    void setTeeter(bool on);               // four bytes at "b146": 1 or 0, then three zeros
    // The text as Latin-1 (each character's low 8 bits), cut to 24 bytes, and one zero byte; the
    // field's bytes after the zero keep their old values.
    void setMotion(std::string_view text);
    void setAIName(std::string_view text);
    // Written only when the bytes have exactly the stored length L; anything else is ignored (a
    // record of another length is a new record, built from new bytes).
    void setInTrig(ByteView bytes);
    // The first eight pairs: their count at "navoid", then all eight slots, zeros past the count.
    void setAvoid(std::span<const Avoid> slots);

private:
    void setTailField(std::string_view key, std::int64_t value, int width);
    void setTailText(std::string_view key, std::string_view text);

    std::string tag_;
    Bytes buf_;
    std::map<std::string, std::int64_t, std::less<>> t_;
};

}  // namespace quarvane
