#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/FormatError.h"

namespace quarvane {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Bounds guard of every reader: passes when 0 <= offset and offset + length <= size, else throws
// FormatError "read of <length> bytes at <offset> outside <size>-byte buffer".
void check(ByteView buffer, std::int64_t offset, std::int64_t length);

// Little-endian unless the name says big-endian; every result is widened to signed 64 bits.
std::int64_t u8(ByteView buffer, std::int64_t offset);
std::int64_t s8(ByteView buffer, std::int64_t offset);
std::int64_t u16(ByteView buffer, std::int64_t offset);
std::int64_t s16(ByteView buffer, std::int64_t offset);
std::int64_t u32(ByteView buffer, std::int64_t offset);
std::int64_t s32(ByteView buffer, std::int64_t offset);
std::int64_t u32be(ByteView buffer, std::int64_t offset);

// The bytes start..<end clamped to the buffer, without a copy: the lower bound is start limited to
// 0...size, the upper bound end raised to at least the lower bound and limited to size. An inverted
// or outside range gives an empty view. Never fails.
ByteView clampedRange(ByteView buffer, std::int64_t start, std::int64_t end);
// A copy of clampedRange(buffer, start, end).
Bytes slice(ByteView buffer, std::int64_t start, std::int64_t end);
// The clamped range up to its first zero byte, read as Latin-1 and returned as UTF-8.
std::string cString(ByteView buffer, std::int64_t start, std::int64_t end);
// Offset of the first occurrence of the tag's bytes; throws "tag <tag> not found".
std::int64_t find(ByteView buffer, std::string_view tag);

// Some readers check a whole table or run against the buffer's size at once instead of reading it
// field by field, so that a count claimed by the file never drives a loop or an allocation. When
// that check fails they call this with the first read that the field-by-field reader would have
// made outside the buffer: making it throws that reader's own bounds FormatError. The read must
// fail; should it pass, the caller's size check is wrong, and std::logic_error is thrown.
template <typename Read>
[[noreturn]] void failAsSequentialReaderWould(Read&& firstFailingRead) {
    firstFailingRead();
    throw std::logic_error("a read outside the buffer passed the bounds check");
}

// Latin-1 bytes (one character per byte) to UTF-8 text.
std::string latin1ToUtf8(ByteView bytes);
std::string latin1ToUtf8(std::string_view bytes);

// ---- Writers: the byte stores of the save formats ----

// The low `count` bytes (0 to 8) of a value, least significant first; negative values give their
// two's-complement bytes.
Bytes le(std::int64_t value, int count);
// Appends le(value, count) to the buffer.
void appendLe(Bytes& buffer, std::int64_t value, int count);
// The low 32 bits of a value, most significant first.
Bytes be32(std::int64_t value);
// The bytes cut or zero-padded to exactly `length`.
Bytes padded(ByteView bytes, std::size_t length);
// Stores the bytes over the buffer from `offset`; throws the readers' bounds error when they do not
// fit inside it.
void put(Bytes& buffer, std::int64_t offset, ByteView bytes);
// UTF-8 text to Latin-1 bytes: one byte per code point, its low 8 bits (a malformed byte counts as
// U+FFFD, so it gives 0xFD).
Bytes latin1Bytes(std::string_view utf8);

}  // namespace quarvane
