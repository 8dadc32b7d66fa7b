// The getters and setters of object records: each setter patches only its own field, in place.
#include <gtest/gtest.h>

#include <functional>

#include "save/ObjRec.h"
#include "support/LevelFileWriter.h"

namespace quarvane {
namespace {

using testing::FigrRecord;
using testing::figrRecord;
using Row = std::array<std::int64_t, 3>;

// A player record with trigger bytes (L = 3) and two cameras: name2 249, b14e 274, ncams 278,
// cams 280, u229 298, navoid 300, avoid 302, s88 334, t21 356, play 377; 385 bytes.
FigrRecord playerSpec() {
    FigrRecord spec;
    // With player set, the record gains the "play" fields that hookTask, playerClock and
    // playerTarget read.
    spec.player = true;
    spec.type = "HERO";
    spec.pos = {10, -20, 30};
    spec.holder = 3;
    spec.hand = "LHAND";
    spec.instance = "HERO1";
    spec.velocity = {1, 2, -3};
    // The first local, 250, is what hp() reports.
    spec.locals = {250, -1, 2, 3, 4, 5, 6, 7, 8, 9};
    // These are the rotation rows for a heading of 90, with 256 standing for one; heading() reads
    // 90 back from them.
    spec.matrix = {0, -256, 0, 256, 0, 0, 0, 0, 256};
    spec.enemy = 4;
    spec.motionTask = 21;
    spec.aiTask = 22;
    spec.teeter = true;
    // Twenty-four characters is the longest motion that fits the 25-byte field together with its
    // zero.
    spec.motion = "abcdefghijklmnopqrstuvwx";
    spec.inTrig = {1, 2, 3};
    // The name is stored in lower case, and aiName() reads it back in upper case.
    spec.aiName = "guard_ai2";
    spec.zCap = -40;
    spec.viewCams = {"HALL", "CELLAR"};
    spec.aiOff = -2;
    // 65535 is the largest 16-bit value and reads back unchanged.
    spec.avoid = {{40, 300}, {65535, 1}};
    spec.foot = -77;
    spec.hookTask = 31;
    // The top bit is set; the getter returns the value unsigned, not negative.
    spec.playerClock = 0xFFFFFFF0u;
    spec.playerTarget = 9;
    return spec;
}

// The PLAY tag matches player = true; a FIGR-shaped record under PLAY would be refused.
ObjRec player() { return ObjRec("PLAY", figrRecord(playerSpec())); }

TEST(ObjRecAccessors, GettersReadEveryField) {
    const ObjRec r = player();
    ASSERT_EQ(r.buf().size(), 385u);
    EXPECT_EQ(r.name(), "HERO");
    EXPECT_EQ(r.holder(), 3);
    EXPECT_EQ(r.hand(), "LHAND");
    EXPECT_EQ(r.inst(), "HERO1");
    EXPECT_EQ(r.hp(), 250);
    EXPECT_DOUBLE_EQ(r.heading(), 90.0);
    EXPECT_EQ(r.enemy(), 4);
    EXPECT_TRUE(r.teeter());
    EXPECT_EQ(r.motion(), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(r.aiName(), "GUARD_AI2");
    EXPECT_EQ(r.viewCams(), (std::vector<std::string>{"HALL", "CELLAR"}));
    EXPECT_EQ(r.avoid(), (std::vector<ObjRec::Avoid>{{40, 300}, {65535, 1}}));
    EXPECT_EQ(r.foot(), -77);
    EXPECT_EQ(r.hookTask(), 31);
    EXPECT_EQ(r.playerClock(), 0xFFFFFFF0);  // unsigned
    EXPECT_EQ(r.playerTarget(), 9);
    // Encoding an untouched record returns exactly its buffer.
    EXPECT_EQ(r.encode(), r.buf());

    // The "play" fields of a figure and every tail field of an item read as nothing, not as the
    // head bytes at offset 0.
    FigrRecord figureSpec = playerSpec();
    figureSpec.player = false;
    const ObjRec figure("FIGR", figrRecord(figureSpec));
    // A figure has no play fields, so this sum of the three getters is zero.
    EXPECT_EQ(figure.hookTask() + figure.playerClock() + figure.playerTarget(), 0);
    // An item record is only the 191-byte head, with no tail at all.
    const ObjRec item("ITEM", testing::itemRecord("KEY", {1, 2, 3}, "GOLDKEY"));
    EXPECT_EQ(item.name(), "KEY");
    EXPECT_EQ(item.inst(), "GOLDKEY");
    EXPECT_EQ(item.enemy() + item.zCap() + item.aiOff() + item.foot() + item.hookTask() + item.playerClock(), 0);
    EXPECT_FALSE(item.teeter());
    EXPECT_EQ(item.motion(), "");
    EXPECT_TRUE(item.inTrig().empty());
    EXPECT_TRUE(item.viewCams().empty());
    EXPECT_TRUE(item.avoid().empty());
}

TEST(ObjRecAccessors, EachSetterChangesOnlyItsField) {
    const std::vector<std::int64_t> twelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<ObjRec::Avoid> pairs{{7, 8}, {9, 10}};
    // Each case names a setter, the bytes it may write, and a check of the getters afterwards. For
    // example, "locals padded" writes {5, -6}, the other eight locals read 0, and hp follows the
    // first local.
    const struct {
        const char* what;
        // Setters keep only the low part of a value: velocity 0x100000005 becomes 5, holder
        // 0x12345 becomes 0x2345, flags 0x1C3 becomes 0xC3, and enemy -1 reads back as 65535.
        std::function<void(ObjRec&)> set;
        // Offsets follow the player layout: avoid starts at 300 with its 2-byte count, and foot
        // sits at 334, hookTask at 377.
        std::int64_t offset;
        // Width bounds the writes. Heading covers 36 bytes, nine 4-byte matrix values. Avoid
        // covers 34 bytes, a 2-byte count plus eight 4-byte slots. Locals cover 40 bytes whether
        // given 2 values or 12, which are cut to 10.
        std::int64_t width;
        // In the Latin-1 motion case, é lands at 220 as 0xE9. The € sign (U+20AC) is outside
        // Latin-1 and keeps only its low byte 0xAC, which reads back as U+00AC.
        std::function<bool(const ObjRec&)> check;
    } cases[] = {
        {"pos", [](ObjRec& r) { r.setPos(std::array<std::int64_t, 3>{1, -2, 3}); }, 9, 12,
         [](const ObjRec& r) { return r.pos() == Row{1, -2, 3}; }},
        {"pos, one value", [](ObjRec& r) { r.setPos(std::array<std::int64_t, 1>{7}); }, 9, 4,
         [](const ObjRec& r) { return r.pos() == Row{7, -20, 30}; }},
        {"velocity, low 32 bits", [](ObjRec& r) { r.setVelocity(std::array<std::int64_t, 3>{-1, 2, 0x100000005}); },
         58, 12, [](const ObjRec& r) { return r.velocity() == Row{-1, 2, 5}; }},
        {"locals padded", [](ObjRec& r) { r.setLocals(std::array<std::int64_t, 2>{5, -6}); }, 106, 40,
         [](const ObjRec& r) { return r.locals() == std::array<std::int64_t, 10>{5, -6} && r.hp() == 5; }},
        {"locals cut", [&](ObjRec& r) { r.setLocals(twelve); }, 106, 40,
         [](const ObjRec& r) { return r.locals()[9] == 10; }},
        {"flags", [](ObjRec& r) { r.setFlags(0x1C3); }, 21, 1, [](const ObjRec& r) { return r.flags() == 0xC3; }},
        {"holder", [](ObjRec& r) { r.setHolder(0x12345); }, 22, 2, [](const ObjRec& r) { return r.holder() == 0x2345; }},
        {"heading", [](ObjRec& r) { r.setHeading(45); }, 147, 36, [](const ObjRec& r) { return r.heading() == 45.0; }},
        {"enemy", [](ObjRec& r) { r.setEnemy(-1); }, 202, 2, [](const ObjRec& r) { return r.enemy() == 65535; }},
        {"motionTask", [](ObjRec& r) { r.setMotionTask(70); }, 204, 2, [](const ObjRec& r) { return r.motionTask() == 70; }},
        {"aiTask", [](ObjRec& r) { r.setAiTask(71); }, 206, 2, [](const ObjRec& r) { return r.aiTask() == 71; }},
        {"teeter", [](ObjRec& r) { r.setTeeter(false); }, 213, 4, [](const ObjRec& r) { return !r.teeter(); }},
        {"motion", [](ObjRec& r) { r.setMotion("run"); }, 217, 25, [](const ObjRec& r) { return r.motion() == "run"; }},
        {"motion in Latin-1", [](ObjRec& r) { r.setMotion("café €"); }, 217, 25,
         [](const ObjRec& r) { return r.buf()[220] == 0xE9 && r.buf()[222] == 0xAC && r.motion() == "café \u00AC"; }},
        {"inTrig", [](ObjRec& r) { r.setInTrig(Bytes{9, 8, 7}); }, 244, 3,
         [](const ObjRec& r) { return r.inTrig() == Bytes{9, 8, 7}; }},
        {"aiName", [](ObjRec& r) { r.setAIName("boss"); }, 249, 25, [](const ObjRec& r) { return r.aiName() == "BOSS"; }},
        {"zCap", [](ObjRec& r) { r.setZCap(-100000); }, 274, 4, [](const ObjRec& r) { return r.zCap() == -100000; }},
        {"aiOff", [](ObjRec& r) { r.setAiOff(-3); }, 298, 2, [](const ObjRec& r) { return r.aiOff() == -3; }},
        {"avoid", [&](ObjRec& r) { r.setAvoid(pairs); }, 300, 34, [&](const ObjRec& r) { return r.avoid() == pairs; }},
        {"foot", [](ObjRec& r) { r.setFoot(1234); }, 334, 4, [](const ObjRec& r) { return r.foot() == 1234; }},
        {"hookTask", [](ObjRec& r) { r.setHookTask(0x4242); }, 377, 2, [](const ObjRec& r) { return r.hookTask() == 0x4242; }},
    };
    const ObjRec original = player();
    for (const auto& c : cases) {
        // Every case starts from a fresh copy, so the effects of setters never pile up.
        ObjRec r = original;
        c.set(r);
        // No setter changes the record's size.
        ASSERT_EQ(r.buf().size(), original.buf().size()) << c.what;
        for (std::size_t i = 0; i < r.buf().size(); ++i) {
            const auto at = static_cast<std::int64_t>(i);
            // Every byte outside the case's range must still equal the original.
            if (at < c.offset || at >= c.offset + c.width) {
                EXPECT_EQ(r.buf()[i], original.buf()[i]) << c.what << " at " << i;
            }
        }
        EXPECT_TRUE(c.check(r)) << c.what;
    }
}

TEST(ObjRecAccessors, HeadingWritesTheRotationRows) {
    ObjRec r = player();
    // A heading of 90 writes the rows {0,-256,0}, {256,0,0} and {0,0,256}.
    r.setHeading(90);
    EXPECT_EQ(r.matrix(), (std::array<Row, 3>{Row{0, -256, 0}, Row{256, 0, 0}, Row{0, 0, 256}}));
    EXPECT_EQ(r.heading(), 90.0);
    r.setHeading(45);  // 181.019... rounds to 181
    EXPECT_EQ(r.matrix(), (std::array<Row, 3>{Row{181, -181, 0}, Row{181, 181, 0}, Row{0, 0, 256}}));
    // The heading read back from the rounded rows is still exactly 45.
    EXPECT_EQ(r.heading(), 45.0);
    // A heading of -90 flips the sign of the sine entries, so the first row becomes {0,256,0}.
    r.setHeading(-90);
    EXPECT_EQ(r.matrix()[0], (Row{0, 256, 0}));
    EXPECT_EQ(r.heading(), -90.0);
}

TEST(ObjRecAccessors, AINameIsAPlainWordOrNothing) {
    const struct {
        std::string stored;
        std::string read;
    } cases[] = {
        {"guard_ai2", "GUARD_AI2"}, {"Boss", "BOSS"}, {"x-ray", ""}, {"two words", ""}, {"", ""}, {"caf\xE9", ""},
    };
    ObjRec r = player();
    for (const auto& c : cases) {
        // Going by these cases, letters, digits and underscores read back upper-cased. A hyphen, a
        // space, a byte such as 0xE9, or an empty name reads as nothing.
        r.setAIName(c.stored);
        EXPECT_EQ(r.aiName(), c.read) << c.stored;
    }
}

TEST(ObjRecAccessors, TextsTriggerBytesAndAvoidSlotsKeepTheirBounds) {
    ObjRec r = player();
    // A 30-character motion keeps its first 24 bytes and a zero; the field's last byte is kept.
    r.setMotion("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    EXPECT_EQ(r.motion(), "ABCDEFGHIJKLMNOPQRSTUVWX");
    // Offset 241 is 217 + 24, where the cut text's terminator goes.
    EXPECT_EQ(r.buf()[217 + 24], 0);
    // A short one leaves the old bytes after its zero.
    r.setMotion("run");
    // "EFG" is left over from the 30-character text.
    EXPECT_EQ(slice(r.buf(), 217, 224), (Bytes{'r', 'u', 'n', 0, 'E', 'F', 'G'}));

    const Bytes before = r.buf();
    r.setInTrig(Bytes{1, 2, 3, 4});  // one byte longer than the stored L = 3
    r.setInTrig(Bytes{1, 2});
    // Trigger bytes whose length differs from the stored count of 3 leave the buffer untouched,
    // whether longer or shorter.
    EXPECT_EQ(r.buf(), before);

    r.setAvoid(std::vector<ObjRec::Avoid>{});
    // An empty list zeroes the count and all eight slots.
    EXPECT_EQ(slice(r.buf(), 300, 334), Bytes(34, 0));
    EXPECT_TRUE(r.avoid().empty());
    std::vector<ObjRec::Avoid> ten;
    // Ten pairs are given, but only the first eight fit the slots.
    for (std::int64_t i = 1; i <= 10; ++i) ten.push_back({i, 100 * i});
    r.setAvoid(ten);
    EXPECT_EQ(r.avoid(), std::vector<ObjRec::Avoid>(ten.begin(), ten.begin() + 8));

    // Teeter writes four bytes: 1, then three zeros over whatever was there.
    r.setFoot(-1);
    Bytes raw = r.buf();
    // Filling with 0xFF shows that setTeeter writes all four bytes.
    std::fill_n(raw.begin() + 213, 4, 0xFF);
    ObjRec t("PLAY", raw);
    t.setTeeter(true);
    EXPECT_EQ(slice(t.buf(), 213, 217), (Bytes{1, 0, 0, 0}));
}

TEST(ObjRecAccessors, TailSettersOnRecordsWithoutTheFieldChangeNothing) {
    // Calls every setter whose field an item lacks.
    const auto setEveryTailField = [](ObjRec& r) {
        r.setEnemy(1);
        r.setMotionTask(2);
        r.setAiTask(3);
        r.setAiOff(4);
        r.setHookTask(5);
        r.setZCap(6);
        r.setFoot(7);
        r.setTeeter(true);
        r.setMotion("WALK");
        r.setAIName("AI");
        r.setInTrig(Bytes{});
        r.setAvoid(std::vector<ObjRec::Avoid>{{1, 2}});
    };
    ObjRec item("ITEM", testing::itemRecord("KEY", {1, 2, 3}, "GOLDKEY"));
    const Bytes itemBytes = item.buf();
    setEveryTailField(item);
    EXPECT_EQ(item.buf(), itemBytes);

    // A default FigrRecord is not a player, so the record has no play field.
    ObjRec figure("FIGR", figrRecord(FigrRecord{}));
    const Bytes figureBytes = figure.buf();
    figure.setHookTask(0x4242);
    // setHookTask finds no play field here and writes nothing.
    EXPECT_EQ(figure.buf(), figureBytes);
}

}  // namespace
}  // namespace quarvane
