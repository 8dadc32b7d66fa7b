/*
 * Tests the byte writers. le writes the low bytes of a number, using two's complement for
 * negatives. be32 keeps the low four bytes, big-endian. padded cuts or zero-fills to a length. put
 * refuses to write outside its buffer. latin1Bytes keeps the low byte of each code point.
 */
#include <gtest/gtest.h>

#include "formats/Bytes.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

TEST(ByteWriters, NumbersAndPadding) {
    EXPECT_EQ(le(0x12345678, 4), (Bytes{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(le(0x12345678, 2), (Bytes{0x78, 0x56}));
    // -2 in three bytes is FE FF FF, which is two's complement cut to the width asked for.
    EXPECT_EQ(le(-2, 3), (Bytes{0xFE, 0xFF, 0xFF}));
    EXPECT_EQ(le(1, 0), Bytes{});
    EXPECT_EQ(le(-1, 8), Bytes(8, 0xFF));
    EXPECT_EQ(u32(le(0xFFFFFFFF, 4), 0), 0xFFFFFFFF);
    // 0x112233445566 keeps only its low 32 bits, giving 33 44 55 66.
    EXPECT_EQ(be32(0x112233445566), (Bytes{0x33, 0x44, 0x55, 0x66}));
    EXPECT_EQ(u32be(be32(0xCAFEBABE), 0), 0xCAFEBABE);
    EXPECT_EQ(padded(Bytes{1, 2, 3}, 5), (Bytes{1, 2, 3, 0, 0}));
    EXPECT_EQ(padded(Bytes{1, 2, 3}, 2), (Bytes{1, 2}));
    Bytes appended{9};
    appendLe(appended, -2, 2);
    appendLe(appended, 0x01020304, 4);
    EXPECT_EQ(appended, (Bytes{9, 0xFE, 0xFF, 4, 3, 2, 1}));
}

TEST(ByteWriters, PutStaysInsideTheBuffer) {
    Bytes buffer(4, 0);
    put(buffer, 2, Bytes{7, 8});
    EXPECT_EQ(buffer, (Bytes{0, 0, 7, 8}));
    // The error text says "read" even for put. A refused put leaves the buffer as it was, which
    // the last check shows.
    EXPECT_EQ(testing::errorOf([&] { put(buffer, 3, Bytes{1, 2}); }), "read of 2 bytes at 3 outside 4-byte buffer");
    EXPECT_EQ(testing::errorOf([&] { put(buffer, -1, Bytes{1}); }), "read of 1 bytes at -1 outside 4-byte buffer");
    EXPECT_EQ(buffer, (Bytes{0, 0, 7, 8}));
}

TEST(ByteWriters, Latin1BytesTakeTheLowByteOfEachCodePoint) {
    EXPECT_EQ(latin1Bytes("A\u00E9\u00FF"), (Bytes{'A', 0xE9, 0xFF}));
    // Code points above U+00FF keep only their low byte: U+0141 gives 0x41 and U+20AC gives 0xAC.
    EXPECT_EQ(latin1Bytes("\u0141\u20AC"), (Bytes{0x41, 0xAC}));  // U+0141, U+20AC
    EXPECT_EQ(latin1Bytes("\xFF"), Bytes{0xFD});                   // a malformed byte is U+FFFD
    EXPECT_EQ(latin1ToUtf8(latin1Bytes("K\u00E4se")), "K\u00E4se");
}

}  // namespace
}  // namespace quarvane
