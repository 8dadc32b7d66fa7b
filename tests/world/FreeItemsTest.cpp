// Thrown and free items: THROWCURITEM's arguments and warnings, the physics read from the item
// type, and the free motion of loose items against physics boxes (sub-steps, bounce, rest, stop,
// reflecting walls and the bounce and bonk sounds).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/ScriptProcess.h"
#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"
#include "world/WorldAudioState.h"
#include "world/CorridorGame.h"
#include "world/PhysicsFixture.h"

namespace quarvane {
namespace {

using testing::I;
using testing::physBox;
using testing::PhysicsGame;

// A physics record whose surface name is `surface`, with the reflecting bit when asked.
Phys surfaceBox(const std::string& name, Vec3d lo, Vec3d hi, const std::string& surface, bool reflecting) {
    Bytes raw(54, 0);
    if (reflecting) raw[21] = 0x04;
    for (std::size_t i = 0; i < surface.size() && i < 8; ++i) raw[45 + i] = static_cast<std::uint8_t>(surface[i]);
    return Phys(name, lo, hi, solidState, raw);
}

// A room of free space from the floor at z 0 upwards, with a wall at x 300..400 and a thin
// post at x 560..570 further on the y = 5000 lane.
struct Room : PhysicsGame {
    explicit Room(bool reflectingWall = false)
        : PhysicsGame({physBox("ROOM", {-20000, -20000, 0}, {20000, 20000, 20000}, freeSpaceState),
                       surfaceBox("WALL", {300, -1000, 0}, {400, 1000, 5000}, "STONE", reflectingWall),
                       physBox("POST", {560, 4000, 0}, {570, 6000, 5000}, solidState)}) {
        world().soundNameProbe = [this](const std::string& name) -> std::optional<std::int64_t> {
            const auto found = samples.find(name);
            return found == samples.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
        };
    }

    // A loose item with its physics already settled, so the tick does not read its type.
    std::shared_ptr<Item> loose(const std::string& name, const Vec3d& at, const IntVec3& extent, bool gravity,
                                bool bouncy, bool reflective = false) {
        auto item = std::make_shared<Item>(name, name, std::nullopt);
        item->pos = at;
        item->extent = extent;
        item->gravity = gravity;
        item->bouncy = bouncy;
        item->reflective = reflective;
        item->physicsLoaded = true;
        world().addItem(item);
        return item;
    }
    std::vector<std::int64_t> played() const {
        std::vector<std::int64_t> indices;
        for (const SoundHandle& entry : world().soundHandles) indices.push_back(entry.index);
        return indices;
    }
    std::shared_ptr<ScriptProcess> as(const std::optional<std::string>& curFig,
                                      const std::optional<std::string>& curItem) {
        ScriptContext context;
        context.curFig = curFig;
        context.curItem = curItem;
        return std::make_shared<ScriptProcess>(vm(), 999, nullptr, nullptr, context);
    }
    bool warned(const std::string& text) const {
        const auto& all = world().warnings();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    std::map<std::string, std::int64_t> samples;
};

TEST(FreeItems, ThrowWarnsWithoutCurrentFigureOrItem) {
    Room room;
    room.place("HERO", "THROWER", {0, 0, 0}, 0);
    room.world().cmdThrowCurItem(*room.as(std::nullopt, std::nullopt), {});
    EXPECT_TRUE(room.warned("THROWCURITEM: no current figure (error 0x4d)"));
    room.world().cmdThrowCurItem(*room.as("THROWER", "NOTHING"), {});
    EXPECT_TRUE(room.warned("THROWCURITEM: no current item (error 0x62)"));
}

TEST(FreeItems, ThrowTakesPitchThenSpeed) {
    struct Case {
        std::vector<ScriptValue> args;
        IntVec3 vel;
    };
    // Heading 0 faces along y; speed 100 is 2048 units a tick, a pitch without speed adds nothing.
    const std::vector<Case> cases{
        {{}, {0, 0, 0}},
        {{I(100)}, {0, 0, 0}},
        {{I(0), I(100)}, {0, 2048, 0}},
        {{ScriptValue::ofList({I(0), I(50)})}, {0, 1024, 0}},
        {{ScriptValue::ofStr("HIGH"), I(0), I(-50), I(99)}, {0, -1024, 0}},
    };
    for (const Case& c : cases) {
        Room room;
        room.place("HERO", "THROWER", {0, 0, 0}, 0);
        auto ball = room.loose("ROCK", {10.4, 20.6, 1000.5}, {}, true, false);
        ball->owner = std::nullopt;
        ball->matrix = Mat3::identity;
        room.world().cmdThrowCurItem(*room.as("THROWER", "ROCK"), c.args);
        EXPECT_EQ(ball->vel, c.vel);
        ASSERT_TRUE(ball->pos);
        EXPECT_EQ(*ball->pos, (Vec3d{10, 21, 1000}));
        EXPECT_FALSE(ball->owner);
    }
}

TEST(FreeItems, ExtentIsReadInCentimetres) {
    Room room;
    room.addScript("{ PEBBLE\n< EXTENT = 10 20 30 >\n< IS_BOUNCY = 1 >\n}\n", "PEBBLE.scr");
    auto pebble = std::make_shared<Item>("PEBBLE", "PEBBLE", std::nullopt);
    room.world().loadItemPhysics(*pebble);
    EXPECT_EQ(pebble->extent, (IntVec3{204, 409, 614}));
    EXPECT_TRUE(pebble->bouncy);
}

TEST(FreeItems, ItemWithoutExtentNeverSubSteps) {
    // A point item has no volume, so it passes even the thin post in one long step.
    Room room;
    auto dart = room.loose("DART", {0, 5000, 100}, {}, false, false);
    dart->vel = {1000, 0, 0};
    room.tick();
    EXPECT_EQ(*dart->pos, (Vec3d{1000, 5000, 100}));
}

TEST(FreeItems, LongStepIsTestedAtEachSubStep) {
    // Extent 100 and a step of 500: the box is tested at 250 and 500 before the full step. The
    // post at 560 is first met at 500, so the item stops at the sub-step 250.
    Room room;
    auto block = room.loose("BLOCK", {0, 5000, 1000}, {100, 100, 100}, false, false);
    block->vel = {500, 0, 0};
    room.tick();
    EXPECT_EQ(*block->pos, (Vec3d{250, 5000, 1000}));
    EXPECT_EQ(block->vel, (IntVec3{0, 0, 0}));
    EXPECT_EQ(block->step, (IntVec3{250, 0, 0}));
}

TEST(FreeItems, BouncyItemComesToRestOnTheFloor) {
    // -300 once gravity has pulled rebounds at 66; -466 rebounds at exactly 102, still at rest.
    for (const std::int64_t vz : {-198, -364}) {
        Room room;
        auto ball = room.loose("BALL", {5000, 0, 150}, {100, 100, 100}, true, true);
        ball->vel = {0, 0, vz};
        room.samples["_BALL_BOUNCE"] = 2;
        room.tick();
        EXPECT_EQ(*ball->pos, (Vec3d{5000, 0, 150})) << vz;
        EXPECT_EQ(ball->vel, (IntVec3{0, 0, 0})) << vz;
        EXPECT_EQ(room.played(), (std::vector<std::int64_t>{2})) << vz;
    }
}

TEST(FreeItems, GravityStopsAddingBelowTheTerminalFallSpeed) {
    struct Case {
        std::int64_t vz, after;
    };
    for (const Case c : {Case{-1279, -1381}, Case{-1280, -1280}, Case{-1381, -1381}}) {
        Room room;
        auto stone = room.loose("STONE", {0, 5000, 10000}, {}, true, false);
        stone->vel = {0, 0, c.vz};
        room.tick();
        EXPECT_EQ(stone->vel[2], c.after) << c.vz;
        EXPECT_EQ((*stone->pos)[2], static_cast<double>(10000 + c.after)) << c.vz;
    }
}

TEST(FreeItems, FastBouncyItemBouncesOffTheFloor) {
    Room room;
    auto ball = room.loose("BALL", {5000, 0, 150}, {100, 100, 100}, true, true);
    ball->elasticity = 0;
    ball->vel = {0, 0, -198};
    room.tick();
    EXPECT_EQ(ball->vel, (IntVec3{0, 0, 300}));
    EXPECT_EQ(ball->step, (IntVec3{0, 0, -300}));
}

TEST(FreeItems, NonBouncyItemStopsAtTheWallAndBonks) {
    Room room;
    auto crate = room.loose("CRATE", {0, 0, 1000}, {100, 100, 100}, false, false);
    crate->vel = {150, 0, 0};
    room.samples["_CRATE_BONK"] = 3;  // found by dropping the unknown surface part
    room.tick();
    EXPECT_EQ(*crate->pos, (Vec3d{150, 0, 1000}));
    EXPECT_TRUE(room.played().empty());
    room.tick();
    EXPECT_EQ(*crate->pos, (Vec3d{150, 0, 1000}));
    EXPECT_EQ(crate->vel, (IntVec3{0, 0, 0}));
    EXPECT_EQ(crate->step, (IntVec3{0, 0, 0}));
    EXPECT_EQ(room.played(), (std::vector<std::int64_t>{3}));
}

TEST(FreeItems, ReflectiveItemBouncesOnlyOffReflectingBoxes) {
    for (const bool reflecting : {false, true}) {
        Room room(reflecting);
        auto disc = room.loose("DISC", {150, 0, 1000}, {100, 100, 100}, false, false, true);
        disc->vel = {150, 0, 0};
        room.tick();
        if (reflecting) {
            EXPECT_EQ(disc->vel, (IntVec3{-32, 0, 0}));  // -150 less its share (-150 x 200 >> 8 = -118)
        } else {
            EXPECT_EQ(disc->vel, (IntVec3{0, 0, 0}));
        }
        EXPECT_EQ(*disc->pos, (Vec3d{150, 0, 1000}));
    }
}

TEST(FreeItems, ThrownRockFliesDownTheCorridorAndLandsWithABonk) {
    testing::CorridorGame g;
    World& w = g.world();
    const auto rock = w.itemByType(testing::MiniGame::rock);
    ASSERT_NE(rock, nullptr);
    ASSERT_EQ(rock->owner, testing::MiniGame::pitcher);
    g.statement("THROWCURITEM 0 20", testing::MiniGame::pitcher, rock->name);
    ASSERT_FALSE(rock->owner);
    const Vec3d released = *rock->pos;
    EXPECT_GT(rock->vel[0], 0);  // the pitcher faces down the corridor
    for (int t = 0; t < 60 && rock->vel != IntVec3{}; ++t) g.tick();
    EXPECT_EQ(rock->vel, (IntVec3{0, 0, 0}));
    EXPECT_GT((*rock->pos)[0], released[0]);
    EXPECT_GE((*rock->pos)[2], 204.0);  // resting above the floor, its box clear of it
    ASSERT_FALSE(w.soundHandles.empty());
    EXPECT_EQ(w.soundHandles.back().index, testing::CorridorGame::sample("_ROCK_BONK_TILE"));
}

}  // namespace
}  // namespace quarvane
