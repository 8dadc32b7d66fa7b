/*
 * Bounds-checked little- and big-endian integer readers over byte spans, clamping slicers, a tag
 * search, Latin-1 to UTF-8 conversion, and the writers that build save-format bytes. Every
 * fixed-offset read and every put goes through check, so a bad offset becomes a FormatError rather
 * than an access outside the buffer. The range helpers clamp instead and never throw.
 */
#include "formats/Bytes.h"

#include <algorithm>

#include "formats/Latin1Case.h"

namespace quarvane {

void check(ByteView buffer, std::int64_t offset, std::int64_t length) {
    const auto count = static_cast<std::int64_t>(buffer.size());
    // Written so that no sum can overflow, whatever offset a hostile file claims.
    if (offset >= 0 && length >= 0 && length <= count && offset <= count - length) return;
    throw FormatError("read of " + std::to_string(length) + " bytes at " + std::to_string(offset) + " outside " +
                      std::to_string(count) + "-byte buffer");
}

namespace {
std::uint32_t le(ByteView b, std::int64_t offset, int width) {
    check(b, offset, width);
    std::uint32_t value = 0;
    // Bytes are folded from the highest address down, so 34 12 at the offset give 0x1234.
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | b[static_cast<std::size_t>(offset + i)];
    return value;
}
}  // namespace

std::int64_t u8(ByteView b, std::int64_t offset) { return le(b, offset, 1); }
// The narrowing cast sign-extends: byte 0xFF gives -1 here but 255 from u8.
std::int64_t s8(ByteView b, std::int64_t offset) { return static_cast<std::int8_t>(le(b, offset, 1)); }
std::int64_t u16(ByteView b, std::int64_t offset) { return le(b, offset, 2); }
std::int64_t s16(ByteView b, std::int64_t offset) { return static_cast<std::int16_t>(le(b, offset, 2)); }
std::int64_t u32(ByteView b, std::int64_t offset) { return le(b, offset, 4); }
std::int64_t s32(ByteView b, std::int64_t offset) { return static_cast<std::int32_t>(le(b, offset, 4)); }

std::int64_t u32be(ByteView b, std::int64_t offset) {
    check(b, offset, 4);
    const auto* p = b.data() + offset;
    // Each byte is widened to 64 bits before shifting, so a first byte of 0x80 or more still gives
    // a positive value up to 2^32-1.
    return (std::int64_t{p[0]} << 24) | (std::int64_t{p[1]} << 16) | (std::int64_t{p[2]} << 8) | std::int64_t{p[3]};
}

ByteView clampedRange(ByteView b, std::int64_t start, std::int64_t end) {
    const auto count = static_cast<std::int64_t>(b.size());
    const std::int64_t lo = std::clamp<std::int64_t>(start, 0, count);
    // hi is clamped from lo rather than from 0, so start 5 and end 2 give lo 5, hi 5 and an empty
    // view.
    const std::int64_t hi = std::clamp<std::int64_t>(end, lo, count);
    return b.subspan(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
}

Bytes slice(ByteView b, std::int64_t start, std::int64_t end) {
    const ByteView range = clampedRange(b, start, end);
    return Bytes(range.begin(), range.end());
}

std::string cString(ByteView b, std::int64_t start, std::int64_t end) {
    const ByteView range = clampedRange(b, start, end);
    // With no zero byte, find returns the end and the whole range is converted.
    const auto zero = std::find(range.begin(), range.end(), std::uint8_t{0});
    return latin1ToUtf8(range.first(static_cast<std::size_t>(zero - range.begin())));
}

std::int64_t find(ByteView b, std::string_view tag) {
    auto it = std::search(b.begin(), b.end(), tag.begin(), tag.end(),
                          [](std::uint8_t x, char c) { return x == static_cast<std::uint8_t>(c); });
    // An empty tag is refused explicitly because std::search would match it at offset 0.
    if (tag.empty() || it == b.end()) throw FormatError("tag " + std::string(tag) + " not found");
    return it - b.begin();
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Code points 0x80 to 0xFF take exactly two UTF-8 bytes: 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string latin1ToUtf8(ByteView bytes) {
    return latin1ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---- Writers: the byte stores of the save formats ----

Bytes le(std::int64_t value, int count) {
    // le(-2, 2) gives FE FF, the low bytes of the two's-complement pattern.
    Bytes out(static_cast<std::size_t>(std::clamp(count, 0, 8)));
    auto bits = static_cast<std::uint64_t>(value);
    for (auto& byte : out) {
        byte = static_cast<std::uint8_t>(bits);
        bits >>= 8;
    }
    return out;
}

void appendLe(Bytes& buffer, std::int64_t value, int count) {
    const Bytes bytes = le(value, count);
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
}

Bytes be32(std::int64_t value) {
    // Only the low 32 bits survive: 0x100000002 gives 00 00 00 02.
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

Bytes padded(ByteView bytes, std::size_t length) {
    Bytes out(length, 0);
    std::copy_n(bytes.begin(), std::min(length, bytes.size()), out.begin());
    return out;
}

void put(Bytes& buffer, std::int64_t offset, ByteView bytes) {
    // The same bounds check as the readers, so bytes that do not fit throw before anything is
    // copied.
    check(buffer, offset, static_cast<std::int64_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + offset);
}

Bytes latin1Bytes(std::string_view utf8) {
    Bytes out;
    // The byte count of the UTF-8 text is an upper bound, since each code point takes at least one
    // byte.
    out.reserve(utf8.size());
    for (char32_t c : decodeUtf8(utf8)) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

}  // namespace quarvane
