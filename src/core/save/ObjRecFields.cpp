// The getters of the record fields that loading reads. None fails: bytes outside the record read
// as 0, and a tail field the record does not have reads as 0, false or empty rather than at
// offset 0 of the head.
#include <optional>

#include "save/ObjRec.h"

namespace quarvane {

namespace {

// The little-endian value of `width` bytes at the offset; bytes outside the buffer count as 0.
std::int64_t unsignedAt(ByteView bytes, std::int64_t offset, int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        const std::int64_t at = offset + i;
        if (at >= 0 && at < static_cast<std::int64_t>(bytes.size()))
            value |= static_cast<std::uint64_t>(bytes[static_cast<std::size_t>(at)]) << (8 * i);
    }
    return static_cast<std::int64_t>(value);
}

std::int64_t s16At(ByteView bytes, std::int64_t offset) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(unsignedAt(bytes, offset, 2)));
}

std::int64_t s32At(ByteView bytes, std::int64_t offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(unsignedAt(bytes, offset, 4)));
}

std::optional<std::int64_t> offsetOf(const ObjRec& record, std::string_view key) {
    const auto found = record.t().find(key);
    if (found == record.t().end()) return std::nullopt;
    return found->second;
}

std::int64_t u16Field(const ObjRec& record, std::string_view key) {
    const auto at = offsetOf(record, key);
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
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::int64_t ObjRec::flags() const { return unsignedAt(buf_, 21, 1); }

std::array<std::int64_t, 3> ObjRec::velocity() const {
    return {s32At(buf_, 58), s32At(buf_, 62), s32At(buf_, 66)};
}

std::array<std::int64_t, 10> ObjRec::locals() const {
    std::array<std::int64_t, 10> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = s32At(buf_, 106 + 4 * static_cast<std::int64_t>(i));
    return values;
}

std::int64_t ObjRec::enemy() const { return u16Field(*this, "enemy"); }
std::int64_t ObjRec::motionTask() const { return u16Field(*this, "motion_task"); }
std::int64_t ObjRec::aiTask() const { return u16Field(*this, "ai_task"); }
std::int64_t ObjRec::hookTask() const { return u16Field(*this, "play"); }

bool ObjRec::teeter() const {
    const auto at = offsetOf(*this, "b146");
    return at && unsignedAt(buf_, *at, 1) != 0;
}

std::string ObjRec::motion() const { return textField(*this, "motion", 25); }

Bytes ObjRec::inTrig() const {
    const auto at = offsetOf(*this, "intrig");
    if (!at) return {};
    return slice(buf_, *at, *at + u16Field(*this, "L"));
}

std::string ObjRec::aiName() const {
    std::string name = textField(*this, "name2", 25);
    for (char& c : name) {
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
    for (std::int64_t i = 0; i < count; ++i) cameras.push_back(cString(buf_, *at + 9 * i, *at + 9 * i + 9));
    return cameras;
}

std::int64_t ObjRec::aiOff() const {
    const auto at = offsetOf(*this, "u229");
    return at ? s16At(buf_, *at) : 0;
}

std::vector<ObjRec::Avoid> ObjRec::avoid() const {
    const auto at = offsetOf(*this, "avoid");
    if (!at) return {};
    std::vector<Avoid> slots;
    const std::int64_t count = u16Field(*this, "navoid");
    for (std::int64_t i = 0; i < count; ++i)
        slots.push_back({unsignedAt(buf_, *at + 4 * i, 2), unsignedAt(buf_, *at + 4 * i + 2, 2)});
    return slots;
}

std::int64_t ObjRec::foot() const { return s32Field(*this, "s88"); }

}  // namespace quarvane
