/*
 * Checks the Flex archive reader. The header holds a record count at 0x54, a layout marker at 0x58
 * and, when the marker is 6, a record size at 0x60. Records start at 0x80 and give each entry's
 * offset and size, and larger records add a name and a depth. Flex::bytes returns an entry's data
 * clamped to the file. Malformed tables fail with the byte reader's out-of-bounds message or a
 * record-size message.
 */
#include <gtest/gtest.h>

#include "formats/Flex.h"
#include "support/FlexWriter.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using testing::FlexWriter;
using testing::putU32;

using testing::errorOf;

TEST(Flex, NamedRecordsWithDepths) {
    FlexWriter writer(21);
    writer.add({1, 2, 3}, "AB", 0).add({}, "ROOMLAYR", -1).add({9, 8, 7, 6, 5}, "\xE9t\xE9", 7);
    const Flex flex(writer.write());

    // Data follows the three 21-byte records, at 0x80 + 63.
    const std::int64_t data = 0x80 + 3 * 21;
    // A stored depth of 0 reads back as 99999, the empty record gets offset 0 and size 0, and the
    // name bytes are read as Latin-1 into UTF-8.
    const std::vector<FlexEntry> expected = {
        {0, data, 3, "AB", 99999},
        {1, 0, 0, "ROOMLAYR", -1},
        {2, data + 3, 5, "\u00E9t\u00E9", 7},
    };
    EXPECT_EQ(flex.entries, expected);
    EXPECT_EQ(flex.bytes(flex.entries[0]), (Bytes{1, 2, 3}));
    EXPECT_EQ(flex.bytes(flex.entries[1]), Bytes{});
    EXPECT_EQ(flex.bytes(flex.entries[2]), (Bytes{9, 8, 7, 6, 5}));
}

TEST(Flex, RecordLayoutFollowsTheMarker) {
    FlexWriter writer(21);
    writer.add({1, 2}, "NAME", 3).add({3}, "X", 4);
    Bytes file = writer.write();
    // Any marker but 6 means bare 8-byte records, whatever 0x60 holds.
    for (std::uint32_t marker : {0u, 5u, 7u, 0x10006u}) {
        // The file keeps its 21-byte layout but is read as 8-byte records, so record 0's offset is
        // unchanged and record 1 starts at 0x88, inside record 0's name.
        putU32(file, 0x58, marker);
        const Flex flex(file);
        ASSERT_EQ(flex.entries.size(), 2u) << marker;
        for (const auto& e : flex.entries) {
            EXPECT_EQ(e.name, "") << marker;
            EXPECT_EQ(e.depth, std::nullopt) << marker;
        }
        EXPECT_EQ(flex.entries[0].offset, 0x80 + 2 * 21);  // record 0 is where it was
        EXPECT_EQ(flex.entries[1].offset, u32(file, 0x88)); // record 1 is the name field of record 0
    }

    // Records between 9 and 20 bytes carry a name and no depth; a name filling the field has no zero.
    FlexWriter twelve(12);
    twelve.add({1}, "ABCDEFG").add({2}, "XY");
    const Flex flex(twelve.write());
    EXPECT_EQ(flex.entries[0].name, "ABCD");
    EXPECT_EQ(flex.entries[1].name, "XY");
    EXPECT_EQ(flex.entries[1].depth, std::nullopt);

    // The smallest record with a name: one byte of it.
    FlexWriter nine(9);
    nine.add({1}, "AB").add({2}, "C");
    const Flex ofNine(nine.write());
    EXPECT_EQ(ofNine.entries[0].name, "A");
    EXPECT_EQ(ofNine.entries[1].name, "C");
    // Entry 0 holds one data byte, so entry 1's data starts one byte after the two 9-byte records.
    EXPECT_EQ(ofNine.entries[1].offset, 0x80 + 2 * 9 + 1);
}

TEST(Flex, EntryBytesAreClampedToTheFile) {
    FlexWriter writer;
    writer.add({}).add({});
    Bytes file = writer.write();
    // Only 8 bytes follow 0x1000, so entry 0's 16-byte claim shrinks to 8. Entry 1 starts past the
    // end and yields nothing, while its stored size stays 0xFFFFFFFF.
    file.resize(0x1008, 0xEE);
    putU32(file, 0x80, 0x1000);
    putU32(file, 0x84, 16);
    putU32(file, 0x88, 0x2000);
    putU32(file, 0x8C, 0xFFFFFFFF);
    const Flex flex(file);
    EXPECT_EQ(flex.bytes(flex.entries[0]), Bytes(8, 0xEE));
    EXPECT_EQ(flex.bytes(flex.entries[1]), Bytes{});
    EXPECT_EQ(flex.entries[1].size, 4294967295LL);
}

TEST(Flex, EmptyArchivesNeedOnlyTheHeaderFieldsRead) {
    // 0x5C bytes reach the count at 0x54 and the marker at 0x58, both 0, so there are no entries.
    Bytes file(0x5C, 0);
    EXPECT_TRUE(Flex(file).entries.empty());
    // With marker 6 the record size is read even though no record follows.
    putU32(file, 0x58, 6);
    EXPECT_EQ(errorOf([&] { Flex{file}; }), "read of 4 bytes at 96 outside 92-byte buffer");
    file.resize(0x64, 0);
    EXPECT_TRUE(Flex(file).entries.empty());  // record size 0 is harmless without entries
    // 0x57 bytes end before the count field at 0x54 (84) is complete.
    EXPECT_EQ(errorOf([] { Flex{Bytes(0x57, 0)}; }), "read of 4 bytes at 84 outside 87-byte buffer");
}

TEST(Flex, TablesThatDoNotFitTheFileFail) {
    struct Case {
        const char* what;
        std::uint32_t recordSize;
        std::uint32_t count;
        std::size_t fileSize;
        std::string error;
    };
    // The third 8-byte record starts at 0x80 + 16 = 144, so its size at 148 overruns 150 bytes.
    // With 21-byte records the second starts at 149, and its depth, the last 4 bytes at 166, is
    // read first. A record size of 0xFFFFFFFF puts record 1 at 128 + 4294967295 = 4294967423
    // without wrapping, and sizes below 8 are refused.
    const Case cases[] = {
        {"third record cut short", 8, 3, 150, "read of 4 bytes at 148 outside 150-byte buffer"},
        {"depth is read before offset", 21, 2, 0x80 + 21 + 20, "read of 4 bytes at 166 outside 169-byte buffer"},
        {"billions of records claimed", 8, 4000000000u, 0x88, "read of 4 bytes at 136 outside 136-byte buffer"},
        {"huge record size", 0xFFFFFFFF, 2, 0x88, "read of 4 bytes at 4294967423 outside 136-byte buffer"},
        {"records of no size", 0, 4000000000u, 0x88, "Flex record size 0 is smaller than 8 bytes"},
        {"overlapping records", 4, 2, 0x100, "Flex record size 4 is smaller than 8 bytes"},
    };
    for (const Case& c : cases) {
        Bytes file(c.fileSize, 0);
        // Only the count, the marker 6 and the record size are set; every other byte is zero.
        putU32(file, 0x54, c.count);
        putU32(file, 0x58, 6);
        putU32(file, 0x60, c.recordSize);
        EXPECT_EQ(errorOf([&] { Flex{file}; }), c.error) << c.what;
    }
}

}  // namespace
}  // namespace quarvane
