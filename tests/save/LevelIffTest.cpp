/*
 * Tests LevelIff, which splits an IFF FORM into its form type, its chunks (tag, data and pad
 * byte), a shortPad flag and any trailing bytes. encode must rebuild the input exactly, so unusual
 * pad values, a missing final pad and trailers all survive a round trip. Sizes that do not add up
 * are refused. objects() and records() read the named object chunks and decode the supported ones
 * into ObjRec. ObjRec's accessors are then checked on FIGR, PLAY and ITEM records, including
 * fields a record kind does not have.
 */
#include <gtest/gtest.h>

#include "save/LevelIff.h"
#include "support/Errors.h"
#include "support/IFFWriter.h"
#include "support/LevelFileWriter.h"

namespace quarvane {
namespace {

using testing::errorOf;
using testing::IFFWriter;
using namespace std::string_view_literals;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The caller must not cut more bytes than the buffer holds.
Bytes cut(Bytes bytes, std::size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
}

TEST(LevelIff, ReadsAndWritesBackByteForByte) {
    const Bytes empty = IFFWriter::form("LEVL", {});
    // 12 bytes: "FORM", the 4-byte size, and "LEVL".
    ASSERT_EQ(empty.size(), 12u);

    Bytes padded = IFFWriter::form("LEVL", {IFFWriter::chunk("VERS", Bytes{0, 0, 0, 1}), IFFWriter::chunk("NOTE", text("abcde"))});
    // NOTE has 5 data bytes, which is odd, so a pad byte follows it, and here it is the file's
    // last byte.
    padded.back() = 0xAB;  // a pad byte of any value is kept

    // The last chunk's pad byte missing: one byte short of the FORM size.
    const Bytes shortPad = cut(IFFWriter::form("LEVL", {IFFWriter::chunk("NOTE", text("abc"))}), 1);

    const Bytes withTrailer = IFFWriter::concat({IFFWriter::form("LEVL", {IFFWriter::chunk("DATA", text("xy"))}), text("tail!")});

    for (const Bytes& file : {empty, padded, shortPad, withTrailer}) {
        const LevelIff level = LevelIff::parse(file);
        EXPECT_EQ(level.encode(), file);
        EXPECT_EQ(level.formType, text("LEVL"));
    }
    EXPECT_TRUE(LevelIff::parse(empty).chunks.empty());
    // The pad is kept as its own bytes, so 0xAB is written back in place of a zero.
    EXPECT_EQ(LevelIff::parse(padded).chunks[1], (LevelIff::Chunk{"NOTE", text("abcde"), {0xAB}}));
    const LevelIff shortened = LevelIff::parse(shortPad);
    EXPECT_TRUE(shortened.shortPad);
    EXPECT_EQ(shortened.chunks[0], (LevelIff::Chunk{"NOTE", text("abc"), {}}));
    EXPECT_FALSE(LevelIff::parse(padded).shortPad);
    EXPECT_EQ(LevelIff::parse(withTrailer).trailer, text("tail!"));
}

TEST(LevelIff, RefusesSizesThatDoNotAddUp) {
    // AAAA takes 8 + 4 = 12 bytes, and BBBB takes 8 + 3 + 1 pad = 12 bytes, so the correct FORM
    // size is 4 + 12 + 12 = 28.
    const Bytes good = IFFWriter::form("LEVL", {IFFWriter::chunk("AAAA", text("1234")), IFFWriter::chunk("BBBB", text("abc"))});
    // Overwrites the big-endian FORM size at bytes 4 to 7 and leaves every chunk as it is.
    const auto withFormSize = [&](std::uint32_t size) {
        Bytes file = good;
        put(file, 4, be32(size));
        return file;
    };
    const std::vector<std::pair<std::string, Bytes>> cases{
        {"FORM size ending inside a chunk", withFormSize(4 + 12 + 5)},
        {"FORM size ending before the last pad", withFormSize(4 + 12 + 11)},
        {"FORM size ending inside a chunk header", withFormSize(4 + 12 + 4)},
        {"cut inside the last chunk's data", cut(good, 3)},
        {"cut inside a chunk header", cut(good, 12)},
        // One byte short, but the missing byte is data, not a pad byte.
        {"last even chunk one byte short",
         cut(IFFWriter::form("LEVL", {IFFWriter::chunk("AAAA", text("1234"))}), 1)},
        {"form type one byte short", cut(IFFWriter::form("LEVL", {}), 1)},
    };
    // A missing final pad is accepted only when the file itself ends early. A FORM size that stops
    // before the pad is refused, as are the other cases.
    for (const auto& [what, file] : cases) EXPECT_EQ(errorOf([&input = file] { LevelIff::parse(input); }), "malformed IFF chunk sizes") << what;

    EXPECT_EQ(errorOf([&] { LevelIff::parse(text("LIST\0\0\0\4LEVL"sv)); }), "not an IFF FORM");
    EXPECT_EQ(errorOf([&] { LevelIff::parse(text("FO")); }), "not an IFF FORM");
    // This input has the FORM tag, so the failure comes from the bounds-checked read of the size
    // rather than from the IFF check.
    EXPECT_EQ(errorOf([&] { LevelIff::parse(text("FORM\0\0"sv)); }), "read of 4 bytes at 4 outside 6-byte buffer");
    // A size claiming the whole 32-bit range allocates nothing.
    EXPECT_EQ(errorOf([&] { LevelIff::parse(IFFWriter::form("LEVL", {IFFWriter::header("HUGE", 0xFFFFFFFF)})); }),
              "malformed IFF chunk sizes");
}

TEST(LevelIff, ObjectsAndRecords) {
    Bytes door = text("DOOR");
    // The door data is 13 bytes: "DOOR", a zero at index 4, then eight bytes of 7.
    door.resize(9 + 4, 7);
    door[4] = 0;
    const LevelIff level = LevelIff::parse(IFFWriter::form(
        "LEVL", {IFFWriter::chunk("VERS", Bytes{0, 0, 0, 1}), IFFWriter::chunk("ITEM", testing::itemRecord("DOOR", {1, 2, 3})),
                 IFFWriter::chunk("WAYP", door), IFFWriter::chunk("NAME", text("ABCDEFGHIJKL"))}));
    // VERS is not returned, so only ITEM, WAYP and NAME count as objects.
    const std::vector<LevelIff::Object> objects = level.objects();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].tag, "ITEM");
    EXPECT_EQ(objects[0].name, "DOOR");
    EXPECT_EQ(objects[1], (LevelIff::Object{"WAYP", "DOOR", door}));
    // The NAME chunk holds 12 letters, and only the first nine are taken as the name.
    EXPECT_EQ(objects[2].name, "ABCDEFGHI");  // nine bytes at most

    const auto records = level.records();
    ASSERT_EQ(records.size(), 3u);
    // Only the ITEM chunk decodes into a record here, while WAYP and NAME give an empty second
    // value.
    ASSERT_TRUE(records[0].second);
    EXPECT_EQ(records[0].second->pos(), (std::array<std::int64_t, 3>{1, 2, 3}));
    EXPECT_FALSE(records[1].second);
    EXPECT_FALSE(records[2].second);

    const LevelIff bad = LevelIff::parse(IFFWriter::form("LEVL", {IFFWriter::chunk("ITEM", door)}));
    EXPECT_EQ(bad.objects().size(), 1u);
    // The same 13 bytes are accepted as an object, but decoding them as an ITEM fails on the
    // length.
    EXPECT_EQ(errorOf([&] { bad.records(); }), "ITEM record of 13 bytes does not match the decoded layout");
}

TEST(LevelIff, RecordFieldsOfFiguresThePlayerAndItems) {
    testing::FigrRecord figure;
    figure.flags = 0x43;
    figure.locals = {100, -1, 2, 3, 4, 5, 6, 7, 8, 9};
    figure.motion = "walk_fast";
    figure.inTrig = {1, 2, 3};
    figure.aiName = "guard_ai2";
    figure.zCap = -40;
    figure.viewCams = {"HALL", "CELLAR"};
    figure.aiOff = -2;
    figure.avoidCount = 2;
    Bytes figr = testing::figrRecord(figure);
    testing::putS32(figr, 58, -5);  // velocity
    testing::putS16(figr, 202, 9);  // enemy
    testing::putS16(figr, 204, 21);  // motion task
    testing::putS16(figr, 206, 22);  // AI task
    figr[213] = 1;                   // teeter
    const std::size_t q = 277 + 3 + 9 * 2;
    // The avoid slots begin at q + 4, each written as a waypoint and then a radius. avoidCount is
    // 2, so slot 1 is read too: its waypoint 0xFFFF comes back unsigned as 65535, with radius 0.
    testing::putS16(figr, q + 4, 40);  // avoid slot 0: waypoint 40, radius 300
    testing::putS16(figr, q + 6, 300);
    testing::putS16(figr, q + 8, static_cast<std::int16_t>(0xFFFF));
    testing::putS32(figr, q + 36, -77);  // foot

    const ObjRec f("FIGR", figr);
    EXPECT_EQ(f.flags(), 0x43);
    // Only the first velocity component was set, so the other two read 0.
    EXPECT_EQ(f.velocity(), (std::array<std::int64_t, 3>{-5, 0, 0}));
    EXPECT_EQ(f.locals(), (std::array<std::int64_t, 10>{100, -1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(f.enemy(), 9);
    EXPECT_EQ(f.motionTask(), 21);
    EXPECT_EQ(f.aiTask(), 22);
    EXPECT_EQ(f.hookTask(), 0);  // a FIGR record has no PLAY fields
    EXPECT_TRUE(f.teeter());
    EXPECT_EQ(f.motion(), "walk_fast");
    EXPECT_EQ(f.inTrig(), (Bytes{1, 2, 3}));
    // The AI name is read back in upper case.
    EXPECT_EQ(f.aiName(), "GUARD_AI2");
    EXPECT_EQ(f.zCap(), -40);
    EXPECT_EQ(f.viewCams(), (std::vector<std::string>{"HALL", "CELLAR"}));
    EXPECT_EQ(f.aiOff(), -2);
    EXPECT_EQ(f.avoid(), (std::vector<ObjRec::Avoid>{{40, 300}, {65535, 0}}));
    EXPECT_EQ(f.foot(), -77);

    // An AI name that is not one plain word reads as empty.
    for (const char* name : {"guard-ai", "guard ai", ""}) {
        figure.aiName = name;
        EXPECT_EQ(ObjRec("FIGR", testing::figrRecord(figure)).aiName(), "") << name;
    }

    figure.player = true;
    Bytes play = testing::figrRecord(figure);
    // With player set, the record gets the PLAY fields, and the hook task sits 8 bytes before its
    // end.
    testing::putS16(play, play.size() - 8, 33);
    EXPECT_EQ(ObjRec("PLAY", play).hookTask(), 33);

    // Every tail field of an ITEM reads as nothing rather than at offset 0 of its head.
    Bytes itemBytes = testing::itemRecord("KEY", {1, 2, 3}, "", 5);
    // In an ITEM record, locals[0] is at offset 106.
    testing::putS32(itemBytes, 106, 12);
    const ObjRec item("ITEM", itemBytes);
    EXPECT_EQ(item.flags(), 5);
    EXPECT_EQ(item.locals()[0], 12);
    // Each of these fields is expected to read 0 on an ITEM record.
    EXPECT_EQ(item.enemy() + item.motionTask() + item.aiTask() + item.hookTask() + item.zCap() + item.aiOff() +
                  item.foot(),
              0);
    EXPECT_FALSE(item.teeter());
    EXPECT_EQ(item.motion(), "");
    EXPECT_EQ(item.aiName(), "");
    EXPECT_TRUE(item.inTrig().empty());
    EXPECT_TRUE(item.viewCams().empty());
    EXPECT_TRUE(item.avoid().empty());
}

}  // namespace
}  // namespace quarvane
