/*
 * Checks that Misc reads the fixed 449-byte MISC.DAT into named fields and that encode writes
 * those fields back. gameMisc builds a file with every field set and with stale bytes left after
 * the text terminators. The tests read that file, change some fields, and compare the encoded
 * bytes with expected slices. The layout used throughout is as follows: save name in 13 bytes at
 * 0, level in 13 bytes at 13, camera in 9 bytes at 26, single bytes at 35 and 36, a value at 37,
 * nextSerial at 41, 100 four-byte serials from 45, and two 16-bit values at 445 and 447.
 */
#include <gtest/gtest.h>

#include "save/Misc.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using testing::errorOf;

// Copies each character to one byte, so a string_view built with an explicit length keeps its
// embedded zeros.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A MISC.DAT as the game leaves it: texts with old bytes after their terminators, counters set.
Bytes gameMisc() {
    // Starts all zero, so every byte that no put touches stays zero.
    Bytes file(Misc::size, 0);
    // The 12-character view is SLOT, a zero, then OLDNAME; those stale bytes must survive a read
    // and write.
    put(file, 0, text(std::string_view("SLOT\0OLDNAME", 12)));
    put(file, 13, text(std::string_view("ZONE.IFF\0XY", 11)));
    put(file, 26, text(std::string_view("CAM1\0ZZ", 7)));
    file[35] = 1;
    file[36] = 1;
    put(file, 37, le(0x1234, 2));
    put(file, 41, le(1000, 4));
    // Serial i sits at 45 + 4i and holds 500 + i, so serials[99] is 599 and the list ends at 445.
    for (int i = 0; i < 100; ++i) put(file, 45 + 4 * i, le(500 + i, 4));
    put(file, 445, le(4, 2));
    put(file, 447, le(5, 2));
    return file;
}

TEST(Misc, ReadsTheFields) {
    const Misc misc(gameMisc());
    EXPECT_EQ(misc.saveName, "SLOT");
    EXPECT_EQ(misc.level, "ZONE.IFF");
    EXPECT_EQ(misc.camera, "CAM1");
    EXPECT_EQ(misc.flag50bd, 1);
    EXPECT_EQ(misc.autoCamera, 1);
    EXPECT_EQ(misc.zero1, 0x1234);
    EXPECT_EQ(misc.nextSerial, 1000);
    ASSERT_EQ(misc.serials.size(), 100u);
    EXPECT_EQ(misc.serials[99], 599);
    EXPECT_EQ(misc.objA, 4);
    EXPECT_EQ(misc.objB, 5);
    // Sizes one under and one over 449, and an empty buffer, are all refused with the same
    // message.
    for (std::size_t size : {448u, 450u, 0u})
        EXPECT_EQ(errorOf([&] { Misc(Bytes(size, 0)); }), "MISC.DAT must be 449 bytes") << size;
}

TEST(Misc, UnchangedFileIsWrittenBackUnchanged) {
    const Bytes file = gameMisc();
    // Encoding an untouched read reproduces every byte, including the stale bytes after the
    // terminators.
    EXPECT_EQ(Misc(file).encode(), file);
    // A whole field without a terminator, too.
    Bytes full = file;
    // Nine characters fill the camera field 26..35 with no zero byte, and the read returns all
    // nine.
    put(full, 26, text("CAMERA12X"));
    EXPECT_EQ(Misc(full).camera, "CAMERA12X");
    EXPECT_EQ(Misc(full).encode(), full);
}

TEST(Misc, TextFieldsAreRewrittenOnlyWhenChanged) {
    Misc misc(gameMisc());
    // The level is set to the text it already holds, so the old "XY" after its zero is kept.
    misc.level = "ZONE.IFF";
    // Thirteen characters go into a 13-byte field, so twelve are kept and the last byte becomes
    // the terminator.
    misc.saveName = "THIRTEENCHARS";
    misc.camera = "AB";
    const Bytes out = misc.encode();
    EXPECT_EQ(slice(out, 13, 26), text(std::string_view("ZONE.IFF\0XY\0\0", 13)));
    EXPECT_EQ(slice(out, 0, 13), text(std::string_view("THIRTEENCHAR\0", 13)));
    // A changed text zero-fills the rest of its field, so the old "ZZ" is gone.
    EXPECT_EQ(slice(out, 26, 35), text(std::string_view("AB\0\0\0\0\0\0\0", 9)));
    misc.level = "AB";
    // Once the level differs from the stored text, its stale "XY" is cleared as well.
    EXPECT_EQ(slice(misc.encode(), 13, 26), text(std::string_view("AB\0\0\0\0\0\0\0\0\0\0\0", 13)));
    // Latin-1 texts are one byte a character.
    misc.saveName = "\u00C9T\u00C9";
    // É (U+00C9) is stored as the single byte 0xC9, and the zero after it ends the text.
    EXPECT_EQ(slice(misc.encode(), 0, 4), (Bytes{0xC9, 'T', 0xC9, 0}));
    // Reading turns the byte 0xC9 back into the UTF-8 É.
    EXPECT_EQ(Misc(misc.encode()).saveName, "\u00C9T\u00C9");
}

TEST(Misc, NewRecordHoldsOnlyItsTexts) {
    // create fills only the three texts, so every number and serial stays zero.
    const Bytes out = Misc::create("SAVE", "LEVEL.IFF", "CAM1").encode();
    Bytes expected(Misc::size, 0);
    put(expected, 0, text("SAVE"));
    put(expected, 13, text("LEVEL.IFF"));
    put(expected, 26, text("CAM1"));
    EXPECT_EQ(out, expected);
}

TEST(Misc, NumbersAreCutAndShortSerialListsKeepTheRest) {
    Misc misc(gameMisc());
    // Three serials overwrite slots 0 to 2, and slots 3 to 99 keep the file's values 503 to 599.
    misc.serials = {7, 8, -1};
    misc.objA = 0x12345;
    misc.flag50bd = 0x102;
    const Misc back(misc.encode());
    EXPECT_EQ(back.serials[0], 7);
    // The value -1 is written as four 0xFF bytes and reads back unsigned as 0xFFFFFFFF.
    EXPECT_EQ(back.serials[2], 0xFFFFFFFF);
    EXPECT_EQ(back.serials[3], 503);
    EXPECT_EQ(back.serials[99], 599);
    // objA keeps its low 16 bits, so 0x12345 becomes 0x2345; flag50bd keeps its low byte, so 0x102
    // becomes 2.
    EXPECT_EQ(back.objA, 0x2345);
    EXPECT_EQ(back.flag50bd, 2);

    // Built values read back as they were.
    Misc built = Misc::create("S", "L.IFF", "C");
    built.nextSerial = 77;
    built.serials[5] = 9;
    const Misc read(built.encode());
    // The read record's raw bytes are copied over first, so the equality rests on the decoded
    // fields.
    built.raw = read.raw;
    EXPECT_EQ(read, built);
}

}  // namespace
}  // namespace quarvane
