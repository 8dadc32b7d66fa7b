/*
 * Checks SaveFlex, an archive of a 128-byte header, a table of esz-byte records, and the entry
 * data. Each table record is a 4-byte data offset, a 4-byte size, and a tail of esz - 8 bytes.
 * parse checks the header checksum, the magic, that esz is at least 8, and that the data runs
 * contiguously to the end of the file. encode rebuilds the file, filling in count, size and
 * checksum. The tests edit encoded bytes and compare either parse's error or a re-encode with the
 * input. The entry count sits at 84, esz at 96, and the 16-bit checksum at 100.
 */
#include <gtest/gtest.h>

#include "save/SaveFlex.h"
#include "support/Errors.h"
#include "support/FlexWriter.h"

namespace quarvane {
namespace {

using testing::errorOf;
using testing::putU16;
using testing::putU32;

// Recomputes the checksum at 100 after a header edit, so the test catches only the fault it means
// to cause.
void fixChecksum(Bytes& file) { putU16(file, 100, static_cast<std::uint16_t>(SaveFlex::checksum(file))); }

// Entries 0, 1, 2 with 2, 1 and 3 bytes; tails exactly esz - 8 = 4 bytes, so they read back alike.
SaveFlex threeEntries() {
    // The three entries' data, 2 + 1 + 3 bytes, starts at 128 + 3 × 12 = 164.
    return SaveFlex::create("three", 12, {{{1, 2}, {7, 0, 0, 0}}, {{3}, {0, 0, 0, 0}}, {{4, 5, 6}, {8, 9, 10, 11}}});
}

TEST(SaveFlex, ChecksumOfBuiltHeaders) {
    SaveFlex flex = SaveFlex::create("", 8, {});
    EXPECT_EQ(u16(flex.encode(), 100), 0x1A0E);
    flex.entries.resize(210);
    // 0x1AE0 - 0x1A0E = 0xD2 = 210, so adding 210 entries raised the checksum by exactly the
    // count.
    EXPECT_EQ(u16(flex.encode(), 100), 0x1AE0);
    EXPECT_EQ(SaveFlex::checksum(flex.encode()), 0x1AE0);
    // The checksum reads 16-bit words at every multiple of four up to 124, and the word at 124
    // needs 126 bytes.
    EXPECT_EQ(errorOf([&] { SaveFlex::checksum(Bytes(125, 0)); }), "read of 2 bytes at 124 outside 125-byte buffer");
}

TEST(SaveFlex, OnlyWordsAtMultiplesOfFourCount) {
    const Bytes file = SaveFlex::create("comment", 8, {}).encode();
    // Upper halves of words and bytes at 42 and 127 don't enter the sum.
    for (std::size_t at : {2, 3, 6, 7, 42, 127}) {
        Bytes changed = file;
        changed[at] ^= 0x5A;
        EXPECT_NO_THROW(SaveFlex::parse(changed)) << at;
    }
    // Bytes 0, 1, 4 and 5 are the low halves of the words at 0 and 4, which the sum includes.
    for (std::size_t at : {0, 1, 4, 5}) {
        Bytes changed = file;
        changed[at] ^= 0x5A;
        EXPECT_EQ(errorOf([&] { SaveFlex::parse(changed); }), "Flex header checksum mismatch") << at;
    }
}

TEST(SaveFlex, EmptyArchiveIsTheHeaderAlone) {
    Bytes file = SaveFlex::create("", 8, {}).encode();
    // With no entries, the file is only the 128-byte header.
    ASSERT_EQ(file.size(), 128u);
    const SaveFlex flex = SaveFlex::parse(file);
    EXPECT_TRUE(flex.entries.empty());
    EXPECT_EQ(flex.esz, 8);
    EXPECT_EQ(flex.encode(), file);
    // One byte after the header is refused.
    file.push_back(0);
    EXPECT_EQ(errorOf([&] { SaveFlex::parse(file); }), "trailing bytes after the last Flex entry");
}

TEST(SaveFlex, BuiltValuesRoundTripAndTailsAreFitted) {
    SaveFlex built = threeEntries();
    // Inserts an entry with no data at index 1.
    built.entries.insert(built.entries.begin() + 1, SaveFlexEntry{{}, {1, 2, 3, 4}});
    const Bytes file = built.encode();
    // The file is four 12-byte table records plus 2 + 0 + 1 + 3 = 6 data bytes.
    ASSERT_EQ(file.size(), 128u + 4 * 12 + 6);
    SaveFlex read = SaveFlex::parse(file);
    // `create` leaves count, size and checksum to `encode`; the read header holds them.
    built.hdr = read.hdr;
    // The comparison runs after the read header is copied in.
    EXPECT_EQ(read, built);
    EXPECT_EQ(read.encode(), file);

    // With esz 14 a 3-byte tail gains 3 zeros and a 9-byte one loses its last 3 bytes.
    const SaveFlex fitted = SaveFlex::create("", 14, {{{1}, {1, 2, 3}}, {{2}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}});
    const SaveFlex back = SaveFlex::parse(fitted.encode());
    EXPECT_EQ(back.entries[0].tail, (Bytes{1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(back.entries[1].tail, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(SaveFlex, UnusedHeaderBytesPassThrough) {
    Bytes file = threeEntries().encode();
    for (std::size_t at = 88; at < 96; ++at) file[at] = static_cast<std::uint8_t>(0xA0 + at);
    // Bytes 88 to 95 and 102 to 127 are not interpreted; fixChecksum makes parse accept them.
    for (std::size_t at = 102; at < 128; ++at) file[at] = static_cast<std::uint8_t>(at);
    fixChecksum(file);
    EXPECT_EQ(SaveFlex::parse(file).encode(), file);
}

TEST(SaveFlex, DataOrderIsKeptWhenNotIndexOrder) {
    SaveFlex flex = threeEntries();
    // Data in index order leaves order empty.
    EXPECT_FALSE(SaveFlex::parse(flex.encode()).order.has_value());

    flex.order = std::vector<std::int64_t>{2, 0, 1};
    const Bytes file = flex.encode();
    // The data begins after the three table records, at 164.
    const std::int64_t data = 128 + 3 * 12;
    EXPECT_EQ(u32(file, 128 + 2 * 12), data);           // entry 2 first
    EXPECT_EQ(u32(file, 128), data + 3);                // then 0
    EXPECT_EQ(u32(file, 128 + 12), data + 5);           // then 1
    // Entry 2's bytes 4, 5, 6 come first, then entry 0's 1, 2, then entry 1's 3.
    EXPECT_EQ(slice(file, data, data + 6), (Bytes{4, 5, 6, 1, 2, 3}));
    const SaveFlex read = SaveFlex::parse(file);
    EXPECT_EQ(read.order, (std::vector<std::int64_t>{2, 0, 1}));
    EXPECT_EQ(read.encode(), file);
}

TEST(SaveFlex, EmptyEntryOffsetIsWrittenAsZero) {
    // The one change a read and write makes: an empty entry may carry any offset.
    Bytes file = SaveFlex::create("", 8, {{{1}, {}}, {{}, {}}, {{2}, {}}}).encode();
    // With esz 8, entry 1's record is at 136; its offset field gets an arbitrary value even though
    // the entry is empty.
    putU32(file, 128 + 8, 0xDEADBEEF);
    const Bytes written = SaveFlex::parse(file).encode();
    EXPECT_EQ(u32(written, 128 + 8), 0);
    // Restoring zero in the input makes it match the written file in every byte.
    putU32(file, 128 + 8, 0);
    EXPECT_EQ(written, file);
}

TEST(SaveFlex, FaultyTables) {
    const Bytes good = threeEntries().encode();  // data at 164 (2 bytes), 166 (1), 167 (3); 170 bytes
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        std::string error;
    };
    // Entry 2's offset is at 152 and its size at 156; the count at 84 and esz at 96 are header
    // fields, hence the fixChecksum calls. A huge count fails on entry 3's size field at 168, past
    // 170 bytes. A huge esz puts entry 1 at 128 + 0xFFFFFFFF, reported without wrapping.
    const std::vector<Case> cases = {
        // Sorted by offset, then size: entry 1 (1 byte at 166) comes before entry 2 (3 bytes at 166).
        {"two entries at one offset", [](Bytes& f) { putU32(f, 128 + 24, 166); },
         "entry 2: data not contiguous (166 != 167)"},
        {"a gap", [](Bytes& f) { putU32(f, 128 + 24, 168); }, "entry 2: data not contiguous (168 != 167)"},
        {"data past the end", [](Bytes& f) { putU32(f, 128 + 24 + 4, 4); }, "trailing bytes after the last Flex entry"},
        {"a huge size", [](Bytes& f) { putU32(f, 128 + 24 + 4, 0xFFFFFFFF); },
         "trailing bytes after the last Flex entry"},
        {"short file", [](Bytes& f) { f.resize(84); }, "read of 4 bytes at 84 outside 84-byte buffer"},
        {"no magic", [](Bytes& f) { f[81] = 0x1B; }, "not a Flex archive (magic)"},
        {"cut magic", [](Bytes& f) { f.resize(82); }, "not a Flex archive (magic)"},
        {"record outside", [](Bytes& f) { putU32(f, 84, 4); fixChecksum(f); },
         "read of 4 bytes at 168 outside 170-byte buffer"},
        {"entry size 7", [](Bytes& f) { putU32(f, 96, 7); fixChecksum(f); }, "Flex entry size 7 is below 8"},
        // Records of no bytes, 2^32 - 1 of them: refused at once, with no table built.
        {"entry size 0, huge count", [](Bytes& f) { putU32(f, 96, 0); putU32(f, 84, 0xFFFFFFFF); fixChecksum(f); },
         "Flex entry size 0 is below 8"},
        {"huge count", [](Bytes& f) { putU32(f, 84, 0xFFFFFFFF); fixChecksum(f); },
         "read of 4 bytes at 168 outside 170-byte buffer"},
        {"huge entry size", [](Bytes& f) { putU32(f, 96, 0xFFFFFFFF); fixChecksum(f); },
         "read of 4 bytes at 4294967423 outside 170-byte buffer"},
    };
    // Each case edits its own copy of the good file.
    for (const Case& c : cases) {
        Bytes file = good;
        c.change(file);
        EXPECT_EQ(errorOf([&] { SaveFlex::parse(file); }), c.error) << c.what;
    }
}

}  // namespace
}  // namespace quarvane
