/*
 * Tests the bounds-checked readers. A read outside the buffer throws a FormatError that names the
 * size, the offset and the buffer length, while slice and cString clamp to the buffer instead of
 * throwing. The file also covers signed and big-endian readers, the helper that expects a read to
 * fail, and tag search.
 */
#include <gtest/gtest.h>

#include "formats/Bytes.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using testing::errorOf;

TEST(Bytes, BoundsGuardMessage) {
    Bytes b(128, 0);
    // 124 + 4 = 128 exactly reaches the end, so the read passes; at 125 it is one byte short.
    EXPECT_EQ(u32(b, 124), 0);
    EXPECT_EQ(errorOf([&] { u32(b, 125); }), "read of 4 bytes at 125 outside 128-byte buffer");
    EXPECT_EQ(errorOf([&] { u8(b, -1); }), "read of 1 bytes at -1 outside 128-byte buffer");
    EXPECT_EQ(errorOf([&] { u16(Bytes{}, 0); }), "read of 2 bytes at 0 outside 0-byte buffer");
    // Offsets near the 64-bit limit must not wrap into range.
    EXPECT_THROW(u32(b, INT64_MAX - 1), FormatError);
    EXPECT_THROW(check(b, 4, INT64_MAX), FormatError);
    // A zero-length check at the very end of the buffer passes.
    EXPECT_NO_THROW(check(b, 128, 0));
}

TEST(Bytes, NumericReaders) {
    struct Case {
        Bytes data;
        std::int64_t (*read)(ByteView, std::int64_t);
        std::int64_t expected;
    };
    const Case cases[] = {
        {{0xFF, 0x7F}, u16, 32767},
        {{0xFF, 0x7F}, s16, 32767},
        {{0x00, 0x80}, u16, 32768},
        {{0x00, 0x80}, s16, -32768},
        {{1, 2, 3, 4}, u32, 4LL * (1 << 24) + 3 * (1 << 16) + 2 * (1 << 8) + 1},
        {{1, 2, 3, 4}, u32be, 1LL * (1 << 24) + 2 * (1 << 16) + 3 * (1 << 8) + 4},
        {{0xFF, 0xFF, 0xFF, 0xFF}, u32, 4294967295LL},
        {{0xFF, 0xFF, 0xFF, 0xFF}, u32be, 4294967295LL},
        {{0xFF, 0xFF, 0xFF, 0xFF}, s32, -1},
        {{0x00, 0x00, 0x00, 0x80}, s32, -2147483648LL},
        {{0x80}, u8, 128},
        {{0x80}, s8, -128},
    };
    // Each reader starts at offset 0. The same bytes give different values per reader: 00 80 is
    // 32768 as u16 and -32768 as s16.
    for (const auto& c : cases) EXPECT_EQ(c.read(c.data, 0), c.expected);
}

TEST(Bytes, SliceClamps) {
    Bytes b{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The second argument is an end index. A start below 0 clamps to 0, an end past the size
    // clamps to 10, and an end at or before the start gives nothing.
    EXPECT_EQ(slice(b, -5, 3), (Bytes{0, 1, 2}));
    EXPECT_EQ(slice(b, 8, 100), (Bytes{8, 9}));
    EXPECT_EQ(slice(b, 7, 2), Bytes{});
    EXPECT_EQ(slice(b, 50, 60), Bytes{});
    EXPECT_EQ(slice(Bytes{}, 0, 5), Bytes{});
}

TEST(Bytes, FailAsTheSequentialReaderWould) {
    const Bytes b(6, 0);
    // The wrapped read's own error passes through unchanged. If the read succeeds, logic_error is
    // thrown instead.
    EXPECT_EQ(errorOf([&] { failAsSequentialReaderWould([&] { u32(b, 4); }); }),
              "read of 4 bytes at 4 outside 6-byte buffer");
    // A read that passes means the caller's size check was wrong.
    EXPECT_THROW(failAsSequentialReaderWould([&] { u16(b, 4); }), std::logic_error);
}

TEST(Bytes, CStringStopsAtZeroAndReadsLatin1) {
    EXPECT_EQ(cString(Bytes{0x41, 0x42, 0, 0x43, 0x44}, 0, 8), "AB");
    EXPECT_EQ(cString(Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 0, 8), "ABCDEFGH");
    // Each byte becomes the code point of the same value, so 0xE9 reads as U+00E9.
    EXPECT_EQ(cString(Bytes{0xE9, 0x80, 0xFF}, 0, 3), "\u00e9\u0080\u00ff");
    EXPECT_EQ(cString(Bytes{'A'}, 1, 1), "");
    EXPECT_EQ(cString(Bytes{}, -3, 9), "");
}

TEST(Bytes, FindFirstOccurrence) {
    Bytes b(60, 0);
    // Two tags are planted, and find reports the first at 10, not the one at 50. A buffer shorter
    // than the tag gives the same not-found error.
    for (int at : {10, 50}) std::copy_n("LIMB", 4, b.begin() + at);
    EXPECT_EQ(find(b, "LIMB"), 10);
    EXPECT_EQ(errorOf([] { find(Bytes{'L', 'I', 'M'}, "LIMB"); }), "tag LIMB not found");
    EXPECT_EQ(errorOf([&] { find(b, "FORM"); }), "tag FORM not found");
}

}  // namespace
}  // namespace quarvane
