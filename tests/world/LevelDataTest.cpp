#include "world/LevelData.h"

#include <gtest/gtest.h>

#include "support/LevelFileWriter.h"

namespace quarvane {
namespace {

using namespace testing;

LevelData build(const LevelFileWriter& level) { return LevelData::from(LevelObjects::load(level.file())); }

FigrRecord figr(std::string instance, std::array<std::int32_t, 3> pos, std::int32_t hp = 0) {
    FigrRecord spec;
    spec.instance = std::move(instance);
    spec.pos = pos;
    spec.locals[0] = hp;
    return spec;
}

TEST(LevelData, PhysicsBoxesAndTriggers) {
    Bytes stateless = physRecord("bare", {1, 2, 3}, {0, 0, 0});
    const auto data = build(LevelFileWriter()
                                .record("PHYS", physRecord("floor", {10, -5, 7}, {-10, 5, 0}, 9))
                                .record("PHYS", levelRecord("single", {4, 5, 6}, 30))
                                .record("IMAG", imagRecord("door", {60, 10, 40}, {50, -10, 0}, true, "hall"))
                                .record("IMAG", imagRecord("arch", {0, 0, 0}, {1, 1, 1}, false, "LONGCAMERANAME")));
    ASSERT_EQ(data.phys.size(), 2u);
    EXPECT_EQ(data.phys[0].name, "FLOOR");
    EXPECT_EQ(data.phys[0].lo, (Vec3d{-10, -5, 0}));
    EXPECT_EQ(data.phys[0].hi, (Vec3d{10, 5, 7}));
    EXPECT_EQ(data.phys[0].state, 9);
    EXPECT_EQ(data.phys[0].raw.size(), 46u);
    // Without a second corner the box is the point.
    EXPECT_EQ(data.phys[1].lo, (Vec3d{4, 5, 6}));
    EXPECT_EQ(data.phys[1].hi, (Vec3d{4, 5, 6}));
    EXPECT_EQ(data.phys[1].state, 0);

    ASSERT_EQ(data.triggers.size(), 2u);
    EXPECT_EQ(data.triggers[0].name, "DOOR");
    EXPECT_EQ(data.triggers[0].lo, (std::array<std::int64_t, 3>{50, -10, 0}));
    EXPECT_EQ(data.triggers[0].hi, (std::array<std::int64_t, 3>{60, 10, 40}));
    EXPECT_TRUE(data.triggers[0].once);
    EXPECT_EQ(data.triggers[0].camera, "HALL");
    EXPECT_FALSE(data.triggers[1].once);
    EXPECT_EQ(data.triggers[1].camera, "LONGCAMER");  // nine bytes at most
    EXPECT_TRUE(data.objIds.empty());  // no FIGR record
    EXPECT_EQ(data.objs.size(), 4u);
}

TEST(LevelData, CamerasAndPoints) {
    CameraRecord first;
    first.name = "hall";
    first.pos = {1, 0, 0};
    CameraRecord other;
    other.name = "yard";
    CameraRecord replacement = first;
    replacement.name = "HALL";
    replacement.pos = {2, 0, 0};
    const auto data = build(LevelFileWriter()
                                .camera(first)
                                .camera(other)
                                .camera(replacement)
                                .record("PHYS", physRecord("door", {1, 1, 1}, {2, 2, 2}))
                                .record("WAYP", waypRecord("door", {9, 9, 9}))
                                .record("WAYP", waypRecord("DOOR", {8, 8, 8}))
                                .record("PHYS", physRecord("post", {3, 3, 3}, {4, 4, 4}))
                                .record("IMAG", imagRecord("post", {5, 5, 5}, {6, 6, 6}, false, "")));
    EXPECT_EQ(data.cameraOrder, (std::vector<std::string>{"HALL", "YARD"}));
    ASSERT_EQ(data.cameras.count("HALL"), 1u);
    EXPECT_EQ(data.cameras.at("HALL").pos, (Point3{2, 0, 0}));
    EXPECT_EQ(data.waypoints.at("DOOR"), (Vec3d{9, 9, 9}));
    EXPECT_EQ(data.points.at("DOOR"), (Vec3d{9, 9, 9}));  // the way point wins over the earlier box
    EXPECT_EQ(data.points.at("POST"), (Vec3d{3, 3, 3}));  // without one, the first object of the name
    EXPECT_EQ(data.points.at("HALL"), (Vec3d{1, 0, 0}));
}

TEST(LevelData, FigureDefinitionsRecordsAndLocals) {
    FigrRecord hero = figr("hero1", {10, 20, 0}, 100);
    hero.type = "hero";
    hero.flags = 0x15;
    hero.viewCams = {"hall"};
    hero.aiName = "hero_ai";
    hero.aiOff = -3;
    FigrRecord twin = figr("HERO1", {99, 99, 99}, 5);
    twin.type = "OTHER";
    const auto data = build(LevelFileWriter()
                                .record("ITEM", itemRecord("KEY", {0, 0, 0}, "gold_key"))
                                .record("FIGR", figrRecord(hero))
                                .record("FIGR", figrRecord(twin))
                                .record("FIGR", figureRecord("GUARD", {1, 2, 3}, "short", 145))
                                .record("FIGR", figureRecord("GUARD", {1, 2, 3}, "longer", 146))
                                .record("ITEM", levelRecord("BAD", {0, 0, 0}, 100)));
    EXPECT_EQ(data.figDefOrder, (std::vector<std::string>{"HERO1", "SHORT", "LONGER"}));
    const FigureDef& def = data.figDefs.at("HERO1");
    EXPECT_EQ(def.type, "HERO");
    EXPECT_EQ(def.pos, (Vec3d{10, 20, 0}));
    EXPECT_EQ(def.cams, (std::vector<std::string>{"HALL"}));
    EXPECT_EQ(def.flags, 0x15);
    EXPECT_EQ(def.aiName, "HERO_AI");
    EXPECT_EQ(def.aiOff, -3);

    // The first record of a name gives the definition, the record and the locals.
    ASSERT_EQ(data.figRecs.size(), 1u);
    EXPECT_EQ(data.figRecs.at("HERO1").pos(), (std::array<std::int64_t, 3>{10, 20, 0}));
    ASSERT_EQ(data.recordLocals.count("HERO1"), 1u);
    EXPECT_EQ(data.recordLocals.at("HERO1")[0], ScriptValue::ofInt(100));
    EXPECT_EQ(data.recordLocals.at("HERO1").size(), 10u);
    // Locals only from 146 bytes on; a record too short for its layout has no object record.
    EXPECT_EQ(data.recordLocals.count("SHORT"), 0u);
    EXPECT_EQ(data.recordLocals.count("LONGER"), 1u);
    EXPECT_EQ(data.figRecs.count("LONGER"), 0u);

    // Object identities: the record's own name where an object record can be made.
    const std::vector<ObjectId> ids{{"ITEM", "GOLD_KEY"}, {"FIGR", "HERO1"}, {"FIGR", "HERO1"},
                                    {"FIGR", "GUARD"},    {"FIGR", "GUARD"}, {"ITEM", "BAD"}};
    EXPECT_EQ(data.objIds, ids);
}

TEST(LevelData, TailReaders) {
    FigrRecord spec;
    spec.viewCams = {"hall", "Cellar_2"};
    spec.aiName = "guard_ai";
    spec.aiOff = 260;
    const Bytes two = figrRecord(spec);
    EXPECT_EQ(figrViewCams(two), (std::vector<std::string>{"HALL", "CELLAR_2"}));
    EXPECT_EQ(figrAIName(two), "GUARD_AI");
    EXPECT_EQ(figrAIOff(two), 260);

    // No count field matches: no cameras, so no script name either.
    const Bytes none(120, 0xFF);
    EXPECT_EQ(figrViewCams(none), std::nullopt);
    EXPECT_EQ(figrAIName(none), std::nullopt);
    EXPECT_EQ(figrAIOff(none), -1);
    EXPECT_EQ(figrViewCams(Bytes(80, 0)), std::nullopt);  // too short for any count
    EXPECT_EQ(figrAIOff(Bytes(78, 7)), 0);

    // The byte after a first name's end reads as the count of one camera: two non-empty
    // candidates, so the cameras are undecided.
    Bytes ambiguous = two;
    ambiguous[ambiguous.size() - 90] = 1;
    EXPECT_EQ(figrViewCams(ambiguous), std::nullopt);

    // A name with a byte that is neither a letter, a digit nor '_' drops its candidate; only the
    // empty list (k = 0) is left.
    spec.viewCams = {"HA-LL"};
    spec.aiName = "bad name";
    const Bytes hyphen = figrRecord(spec);
    EXPECT_EQ(figrViewCams(hyphen), std::vector<std::string>{});
    EXPECT_EQ(figrAIName(hyphen), std::nullopt);
    spec.viewCams = {"H\xC9LL"};
    EXPECT_EQ(figrViewCams(figrRecord(spec)), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarvane
