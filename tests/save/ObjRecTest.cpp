/*
 * Checks how ObjRec decodes a record's bytes according to its tag. An ITEM is exactly a 191-byte
 * head. FIGR and PLAY records add a tail whose field offsets, exposed by t(), shift with the
 * trigger-byte count and the number of cameras, and PLAY appends eight more bytes. A record whose
 * size, counts or markers don't fit the layout makes the constructor throw FormatError, and
 * refusal turns that into its message so the cases can be compared as strings.
 */
#include "save/ObjRec.h"

#include <gtest/gtest.h>

#include "support/LevelFileWriter.h"

namespace quarvane {
namespace {

using testing::FigrRecord;
using testing::figrRecord;
using testing::putS16;

// Returns the FormatError message, or "(accepted)" when construction succeeds.
std::string refusal(const std::string& tag, const Bytes& raw) {
    try {
        ObjRec record(tag, raw);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(ObjRec, ItemRecordsAreExactlyTheHead) {
    const ObjRec item("ITEM", testing::itemRecord("KEY", {1, -2, 3}));
    EXPECT_EQ(item.tag(), "ITEM");
    // An item's buffer is exactly the 191-byte head.
    EXPECT_EQ(item.buf().size(), 191u);
    // An item has no tail, so it has no tail offsets.
    EXPECT_TRUE(item.t().empty());
    EXPECT_EQ(item.pos(), (std::array<std::int64_t, 3>{1, -2, 3}));
    // Records one byte over and one byte under are both refused.
    EXPECT_EQ(refusal("ITEM", Bytes(192, 0)), "ITEM record of 192 bytes does not match the decoded layout");
    EXPECT_EQ(refusal("ITEM", Bytes(190, 0)), "ITEM record of 190 bytes does not match the decoded layout");
    EXPECT_EQ(ObjRec::tags(), (std::set<std::string, std::less<>>{"FIGR", "ITEM", "PLAY"}));
}

TEST(ObjRec, TailOffsetsOfTheShortestRecords) {
    const Bytes figr = figrRecord(FigrRecord{});
    // A default FigrRecord has no trigger bytes and no cameras, so it is the shortest FIGR at 356
    // bytes.
    ASSERT_EQ(figr.size(), 356u);
    const ObjRec figure("FIGR", figr);
    // With no cameras, cams and u229 share 277. avoid at 281 is the 2-byte navoid count at 279
    // plus two.
    const std::map<std::string, std::int64_t, std::less<>> expected{
        {"type2", 193}, {"enemy", 202}, {"motion_task", 204}, {"ai_task", 206}, {"task3", 208}, {"b141", 212},
        {"b146", 213},  {"motion", 217}, {"L", 242},          {"intrig", 244},  {"name2", 246}, {"b14e", 271},
        {"ncams", 275}, {"cams", 277},   {"u229", 277},       {"navoid", 279},  {"avoid", 281}, {"s88", 313},
        {"t21", 335}};
    EXPECT_EQ(figure.t(), expected);

    FigrRecord player;
    player.player = true;
    const ObjRec play("PLAY", figrRecord(player));
    EXPECT_EQ(play.buf().size(), 364u);
    // The play field starts where a FIGR ends, at 356, and adds 8 bytes, giving 364.
    EXPECT_EQ(play.t().at("play"), 356);
}

TEST(ObjRec, TailWithTriggerBytesAndCameras) {
    FigrRecord spec;
    spec.inTrig = Bytes(5, 1);
    spec.viewCams = {"HALL", "CELLAR"};
    const ObjRec record("FIGR", figrRecord(spec));
    // Five trigger bytes move name2 from 246 to 251.
    EXPECT_EQ(record.t().at("name2"), 251);
    EXPECT_EQ(record.t().at("cams"), 282);
    // Two cameras take 18 bytes, 282 to 300, nine bytes each. The size is 356 + 5 + 18 = 379.
    EXPECT_EQ(record.t().at("u229"), 300);
    EXPECT_EQ(record.buf().size(), 379u);
}

TEST(ObjRec, RefusesRecordsThatDoNotHaveTheLayout) {
    const Bytes valid = figrRecord(FigrRecord{});
    Bytes longer = valid;
    longer.push_back(0);
    Bytes nineAvoids = valid;
    // An avoid count of 9 is refused, while 8, the slot count, is accepted.
    putS16(nineAvoids, 279, 9);
    Bytes eightAvoids = valid;
    putS16(eightAvoids, 279, 8);
    Bytes swappedMarker = valid;
    // Swapping the two bytes at 210 and 211 breaks the marker there.
    std::swap(swappedMarker[210], swappedMarker[211]);
    // Builds a record with one trigger byte and the marker selected by `marker` reversed; 4
    // reverses none and is accepted.
    const auto reversed = [](int marker) {
        FigrRecord spec;
        spec.inTrig = {1};
        spec.reversedMarker = marker;
        return figrRecord(spec);
    };
    Bytes hugeTrigger = valid;
    putS16(hugeTrigger, 242, -1);  // 65535 trigger bytes: every later read lies outside

    const struct {
        const char* what;
        std::string tag;
        Bytes raw;
        std::string error;
    } cases[] = {
        {"an ITEM one byte long", "ITEM", Bytes(192, 0), "ITEM record of 192 bytes does not match the decoded layout"},
        {"head only", "FIGR", Bytes(191, 0), "FIGR record of 191 bytes does not match the decoded layout"},
        {"one byte more", "FIGR", longer, "FIGR record of 357 bytes does not match the decoded layout"},
        {"a FIGR record as PLAY", "PLAY", valid, "PLAY record of 356 bytes does not match the decoded layout"},
        {"nine avoid slots", "FIGR", nineAvoids, "FIGR record of 356 bytes does not match the decoded layout"},
        {"marker 75 F9", "FIGR", swappedMarker, "FIGR record of 356 bytes does not match the decoded layout"},
        {"first marker reversed", "FIGR", reversed(0), "FIGR record of 357 bytes does not match the decoded layout"},
        {"second marker reversed", "FIGR", reversed(1), "FIGR record of 357 bytes does not match the decoded layout"},
        {"marker after the trigger bytes reversed", "FIGR", reversed(2),
         "FIGR record of 357 bytes does not match the decoded layout"},
        {"last marker reversed", "FIGR", reversed(3), "FIGR record of 357 bytes does not match the decoded layout"},
        {"no marker reversed", "FIGR", reversed(4), "(accepted)"},
        {"counts past the end", "FIGR", hugeTrigger, "FIGR record of 356 bytes does not match the decoded layout"},
        {"an unknown tag", "NPC ", valid, "(accepted)"},
        {"eight avoid slots", "FIGR", eightAvoids, "(accepted)"},
    };
    // Each case goes through refusal, so acceptance and every message are compared as strings.
    for (const auto& c : cases) EXPECT_EQ(refusal(c.tag, c.raw), c.error) << c.what;
}

TEST(ObjRec, PositionAndMatrix) {
    FigrRecord spec;
    // A z of 1 << 20 reads back whole, so a position value is wider than 16 bits.
    spec.pos = {-7, 8, 1 << 20};
    // The nine values read back as three rows in the order given, and -1 keeps its sign.
    spec.matrix = {0, -256, 0, 256, 0, 0, 0, 0, -1};
    const ObjRec record("FIGR", figrRecord(spec));
    EXPECT_EQ(record.pos(), (std::array<std::int64_t, 3>{-7, 8, 1 << 20}));
    using Row = std::array<std::int64_t, 3>;
    EXPECT_EQ(record.matrix(), (std::array<Row, 3>{Row{0, -256, 0}, Row{256, 0, 0}, Row{0, 0, -1}}));
}

}  // namespace
}  // namespace quarvane
