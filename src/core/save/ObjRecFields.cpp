// The field getters and setters. No getter fails: bytes outside the record read as 0, and a tail
// field the record does not have reads as 0, false or empty rather than at offset 0 of the head.
// No setter writes outside the record, and a tail setter for a field the record does not have
// changes nothing (rather than overwriting the head's name bytes).
#include <algorithm>
#include <cmath>
#include <optional>

#include "formats/Angles.h"
#include "formats/IntMath.h"

#include "save/ObjRec.h"

namespace quarvane {

namespace {

// The little-endian value of `width` bytes at the offset; bytes outside the buffer count as 0.
std::int64_t unsignedAt(ByteView bytes, std::int64_t offset, int width) {
    // Each byte past the end adds nothing, so a field cut off by the record's end reads only its
    // low bytes that are present.
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        const std::int64_t at = offset + i;
        if (at >= 0 && at < static_cast<std::int64_t>(bytes.size()))
            value |= static_cast<std::uint64_t>(bytes[static_cast<std::size_t>(at)]) << (8 * i);
    }
    return static_cast<std::int64_t>(value);
}

std::int64_t s16At(ByteView bytes, std::int64_t offset) {
    // Going through uint16 and then int16 sign-extends, e.g. FF FF reads as -1 and 00 80 as
    // -32768.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(unsignedAt(bytes, offset, 2)));
}

std::int64_t s32At(ByteView bytes, std::int64_t offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(unsignedAt(bytes, offset, 4)));
}

// Stores the low `width` bytes of the value, least significant first; bytes that would lie outside
// the buffer are not written.
void storeAt(Bytes& bytes, std::int64_t offset, std::int64_t value, int width) {
    // The cast keeps two's-complement bits, so -1 stored in 2 bytes writes FF FF. Bits above the
    // width are dropped, e.g. 0x12345 in width 2 writes 45 23.
    const auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < width; ++i) {
        const std::int64_t at = offset + i;
        if (at >= 0 && at < static_cast<std::int64_t>(bytes.size()))
            bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// The text as Latin-1, cut to 24 bytes, with one zero byte after it: at most 25 bytes.
Bytes fieldText(std::string_view text) {
    Bytes bytes = latin1Bytes(text);
    // A text of 25 bytes or more is cut to 24, so the zero still fits in a 25-byte field. Shorter
    // texts keep their length, e.g. "RUN" becomes four bytes with the zero.
    if (bytes.size() >= 25) bytes.resize(24);
    bytes.push_back(0);
    return bytes;
}

// An ITEM's table is empty, so every tail key is absent there, and "play" is absent from a FIGR's
// table.
std::optional<std::int64_t> offsetOf(const ObjRec& record, std::string_view key) {
    const auto found = record.t().find(key);
    if (found == record.t().end()) return std::nullopt;
    return found->second;
}

std::int64_t u16Field(const ObjRec& record, std::string_view key) {
    const auto at = offsetOf(record, key);
    // An absent field reads 0 instead of reading the head's name bytes at offset 0.
    return at ? unsignedAt(record.buf(), *at, 2) : 0;
}

std::int64_t s32Field(const ObjRec& record, std::string_view key) {
    const auto at = offsetOf(record, key);
    return at ? s32At(record.buf(), *at) : 0;
}

std::string textField(const ObjRec& record, std::string_view key, std::int64_t width) {
    const auto at = offsetOf(record, key);
    return at ? cString(record.buf(), *at, *at + width) : std::string();
}

bool isWordCharacter(char c) {
    // Only ASCII letters, digits and underscore count; anything else, including a space or a
    // Latin-1 letter, does not.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string ObjRec::name() const { return cString(buf_, 0, 9); }
std::int64_t ObjRec::flags() const { return unsignedAt(buf_, 21, 1); }
std::int64_t ObjRec::holder() const { return unsignedAt(buf_, 22, 2); }
std::string ObjRec::hand() const { return cString(buf_, 24, 33); }
std::string ObjRec::inst() const { return cString(buf_, 33, 58); }

std::array<std::int64_t, 3> ObjRec::velocity() const {
    return {s32At(buf_, 58), s32At(buf_, 62), s32At(buf_, 66)};
}

std::array<std::int64_t, 10> ObjRec::locals() const {
    std::array<std::int64_t, 10> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = s32At(buf_, 106 + 4 * static_cast<std::int64_t>(i));
    return values;
}

std::int64_t ObjRec::hp() const { return s32At(buf_, 106); }

double ObjRec::heading() const {
    const auto m = matrix();
    // Row 1 holds [s, c, 0] as setHeading writes it, so this gives atan2(s, c). E.g. after
    // setHeading(90), c = 0 and s = 256, and the result is 90.
    return std::atan2(static_cast<double>(m[1][0]), static_cast<double>(m[1][1])) * degreesPerRadian;
}

std::int64_t ObjRec::enemy() const { return u16Field(*this, "enemy"); }
std::int64_t ObjRec::motionTask() const { return u16Field(*this, "motion_task"); }
std::int64_t ObjRec::aiTask() const { return u16Field(*this, "ai_task"); }

bool ObjRec::teeter() const {
    const auto at = offsetOf(*this, "b146");
    // Only the first of the four bytes setTeeter writes is tested.
    return at && unsignedAt(buf_, *at, 1) != 0;
}

std::string ObjRec::motion() const { return textField(*this, "motion", 25); }

Bytes ObjRec::inTrig() const {
    const auto at = offsetOf(*this, "intrig");
    if (!at) return {};
    // The length is the same u16 at "L" that parseTail used, so the slice ends exactly at the
    // marker that follows the trigger.
    return slice(buf_, *at, *at + u16Field(*this, "L"));
}

std::string ObjRec::aiName() const {
    std::string name = textField(*this, "name2", 25);
    for (char& c : name) {
        // One non-word character empties the whole result, and lower-case letters are raised, e.g.
        // "guard_2" gives "GUARD_2".
        if (!isWordCharacter(c)) return {};
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

std::int64_t ObjRec::zCap() const { return s32Field(*this, "b14e"); }

std::vector<std::string> ObjRec::viewCams() const {
    const auto at = offsetOf(*this, "cams");
    if (!at) return {};
    std::vector<std::string> cameras;
    const std::int64_t count = u16Field(*this, "ncams");
    // parseTail sized the "cams" area from this same count, so the loop stays inside the tail.
    // Camera i starts 9 × i bytes in.
    for (std::int64_t i = 0; i < count; ++i) cameras.push_back(cString(buf_, *at + 9 * i, *at + 9 * i + 9));
    return cameras;
}

std::int64_t ObjRec::aiOff() const {
    const auto at = offsetOf(*this, "u229");
    // Read as signed, unlike the other 16-bit tail fields, so FF FF gives -1.
    return at ? s16At(buf_, *at) : 0;
}

std::vector<ObjRec::Avoid> ObjRec::avoid() const {
    const auto at = offsetOf(*this, "avoid");
    if (!at) return {};
    std::vector<Avoid> slots;
    // parseTail accepted this count only below 9. Each slot is 4 bytes: the waypoint u16, then the
    // radius u16.
    const std::int64_t count = u16Field(*this, "navoid");
    for (std::int64_t i = 0; i < count; ++i)
        slots.push_back({unsignedAt(buf_, *at + 4 * i, 2), unsignedAt(buf_, *at + 4 * i + 2, 2)});
    return slots;
}

std::int64_t ObjRec::foot() const { return s32Field(*this, "s88"); }
std::int64_t ObjRec::hookTask() const { return u16Field(*this, "play"); }

std::int64_t ObjRec::playerClock() const {
    const auto at = offsetOf(*this, "play");
    // The clock is the four bytes after the 2-byte hook task, and the target follows at "play" +
    // 6.
    return at ? unsignedAt(buf_, *at + 2, 4) : 0;
}

std::int64_t ObjRec::playerTarget() const {
    const auto at = offsetOf(*this, "play");
    return at ? unsignedAt(buf_, *at + 6, 2) : 0;
}

// ---- Setters ----

void ObjRec::setPos(std::span<const std::int64_t> values) {
    // Values past the third are ignored, and with fewer than three the remaining coordinates keep
    // their bytes.
    for (std::size_t i = 0; i < std::min<std::size_t>(values.size(), 3); ++i)
        storeAt(buf_, 9 + 4 * static_cast<std::int64_t>(i), values[i], 4);
}

void ObjRec::setVelocity(std::span<const std::int64_t> values) {
    for (std::size_t i = 0; i < std::min<std::size_t>(values.size(), 3); ++i)
        storeAt(buf_, 58 + 4 * static_cast<std::int64_t>(i), values[i], 4);
}

void ObjRec::setLocals(std::span<const std::int64_t> values) {
    for (std::size_t i = 0; i < 10; ++i)
        storeAt(buf_, 106 + 4 * static_cast<std::int64_t>(i), i < values.size() ? values[i] : 0, 4);
}

void ObjRec::setFlags(std::int64_t value) { storeAt(buf_, 21, value, 1); }
void ObjRec::setHolder(std::int64_t value) { storeAt(buf_, 22, value, 2); }

void ObjRec::setHeading(double degrees) {
    // E.g. 45 degrees gives cos·256 = sin·256 ≈ 181.02, so c = s = 181. The nine values fill bytes
    // 147 to 182.
    const double a = degrees * radiansPerDegree;
    const std::int64_t c = roundHalfEven(std::cos(a) * 256);
    const std::int64_t s = roundHalfEven(std::sin(a) * 256);
    const std::array<std::int64_t, 9> rows{c, -s, 0, s, c, 0, 0, 0, 256};
    for (std::size_t i = 0; i < rows.size(); ++i) storeAt(buf_, 147 + 4 * static_cast<std::int64_t>(i), rows[i], 4);
}

void ObjRec::setTailField(std::string_view key, std::int64_t value, int width) {
    // A key missing from the table writes nothing, which keeps tail setters off the head bytes.
    if (const auto at = offsetOf(*this, key)) storeAt(buf_, *at, value, width);
}

void ObjRec::setEnemy(std::int64_t value) { setTailField("enemy", value, 2); }
void ObjRec::setMotionTask(std::int64_t value) { setTailField("motion_task", value, 2); }
void ObjRec::setAiTask(std::int64_t value) { setTailField("ai_task", value, 2); }
void ObjRec::setAiOff(std::int64_t value) { setTailField("u229", value, 2); }
void ObjRec::setHookTask(std::int64_t value) { setTailField("play", value, 2); }
void ObjRec::setZCap(std::int64_t value) { setTailField("b14e", value, 4); }
void ObjRec::setFoot(std::int64_t value) { setTailField("s88", value, 4); }
// Stored in four bytes, so on gives 01 00 00 00 and off gives four zeros.
void ObjRec::setTeeter(bool on) { setTailField("b146", on ? 1 : 0, 4); }

void ObjRec::setTailText(std::string_view key, std::string_view text) {
    const auto at = offsetOf(*this, key);
    if (!at) return;
    const Bytes bytes = fieldText(text);
    // At most 25 bytes are written, which both "motion" and "name2" span in the tail layout. Bytes
    // after the written zero keep their old values.
    for (std::size_t i = 0; i < bytes.size(); ++i) storeAt(buf_, *at + static_cast<std::int64_t>(i), bytes[i], 1);
}

void ObjRec::setMotion(std::string_view text) { setTailText("motion", text); }
void ObjRec::setAIName(std::string_view text) { setTailText("name2", text); }

void ObjRec::setInTrig(ByteView bytes) {
    const auto at = offsetOf(*this, "intrig");
    // Only an equal length keeps the marker after the trigger, and every later offset in the
    // table, where parseTail found them.
    if (!at || static_cast<std::int64_t>(bytes.size()) != u16Field(*this, "L")) return;
    for (std::size_t i = 0; i < bytes.size(); ++i) storeAt(buf_, *at + static_cast<std::int64_t>(i), bytes[i], 1);
}

void ObjRec::setAvoid(std::span<const Avoid> slots) {
    const auto at = offsetOf(*this, "avoid");
    if (!at || !offsetOf(*this, "navoid")) return;
    const std::size_t count = std::min<std::size_t>(slots.size(), 8);
    setTailField("navoid", static_cast<std::int64_t>(count), 2);
    // All eight slots are rewritten and slots past the count are zeroed, so pairs from a longer
    // earlier list do not remain.
    for (std::size_t i = 0; i < 8; ++i) {
        const Avoid slot = i < count ? slots[i] : Avoid{};
        storeAt(buf_, *at + 4 * static_cast<std::int64_t>(i), slot.waypoint, 2);
        storeAt(buf_, *at + 4 * static_cast<std::int64_t>(i) + 2, slot.radius, 2);
    }
}

}  // namespace quarvane
