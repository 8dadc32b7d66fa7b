// The play harness on the MiniGame's play level ARENA.
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldHarness;

// Each call builds a new harness already on ARENA, so each test starts from the level as loaded
// rather than from another test's changes.
WorldHarness arena() { return WorldHarness(MiniGame::standard(), WorldHarness::Start::built, MiniGame::arena); }

TEST(PlayHarness, TheArenaLevelHoldsWhatPlayTestsUse) {
    const WorldHarness h = arena();
    const LevelData& data = h.world().data;
    EXPECT_EQ(h.world().level, MiniGame::arena);

    // ROOM and PIT have state 0 and are the free-space boxes; BLOCK and QDOOR have state 1.
    ASSERT_EQ(data.phys.size(), 4u);
    std::vector<std::string> names;
    std::vector<std::int64_t> states;
    for (const Phys& box : data.phys) {
        names.push_back(box.name);
        states.push_back(box.state);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ROOM", "BLOCK", "QDOOR", "PIT"}));
    EXPECT_EQ(states, (std::vector<std::int64_t>{0, 1, 1, 0}));
    const Phys& block = data.phys[1];
    EXPECT_EQ(block.lo, (Vec3d{1024, 1024, 0}));
    EXPECT_EQ(block.hi, (Vec3d{2048, 2048, 512}));
    // The 55 bytes are the 45 fixed bytes, the five letters of STONE at 45..49, a zero ending the
    // name at 50, and four more bytes.
    ASSERT_EQ(block.raw.size(), 55u);
    // The 0x04 bit is clear, so BLOCK is climbable but not reflecting.
    EXPECT_EQ(block.raw[21], 2);  // climbable
    EXPECT_EQ(std::string(block.raw.begin() + 45, block.raw.begin() + 50), "STONE");
    EXPECT_EQ(block.raw[50], 0);
    // ROOM's 46 bytes reach one byte past offset 45, so it has a surface field, which reads as
    // empty.
    EXPECT_EQ(data.phys[0].raw.size(), 46u);

    ASSERT_EQ(data.triggers.size(), 2u);
    EXPECT_EQ(data.triggers[0].name, "GATE");
    EXPECT_TRUE(data.triggers[0].once);
    EXPECT_EQ(data.triggers[0].camera, "ARENA_S");
    EXPECT_FALSE(data.triggers[1].once);
    EXPECT_EQ(data.triggers[1].camera, "");

    // The cameras are looked up by name in a map, so cameraOrder is what keeps them in the level's
    // order.
    EXPECT_EQ(data.cameraOrder, (std::vector<std::string>{"ARENA_N", "ARENA_S"}));
    EXPECT_EQ(data.cameras.at("ARENA_N").extra, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(data.cameras.at("ARENA_S").extra, (std::vector<std::int64_t>{7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(data.waypoints.at("POST2"), (Vec3d{3000, -3000, 0}));
    EXPECT_EQ(data.figDefOrder, (std::vector<std::string>{MiniGame::guard1, MiniGame::guard2}));

    const auto first = h.figure(MiniGame::guard1);
    const auto second = h.figure(MiniGame::guard2);
    EXPECT_EQ(first->type, MiniGame::guardType);
    EXPECT_EQ(first->speed, 512);
    EXPECT_EQ(first->pos, (Vec3d{0, -2048, 0}));
    EXPECT_DOUBLE_EQ(first->heading, 0.0);
    // A heading of 180 or -180 faces the same way, so either sign passes.
    EXPECT_DOUBLE_EQ(std::abs(second->heading), 180.0);
    EXPECT_TRUE(first->gravity);
    EXPECT_EQ(first->motion, "STAND");
    // Locals 0 and 5 are the two values setRecord writes. Guard2 keeps its level values of 30 and
    // 50.
    EXPECT_EQ(h.vm().objectRecord(MiniGame::guard2)[0], ScriptValue::ofInt(30));
    EXPECT_EQ(h.vm().objectRecord(MiniGame::guard2)[5], ScriptValue::ofInt(50));

    const FigureAssets& guard = *first->assets->assets;
    for (const char* motion : {"STAND", "WALK", "RUN", "ATK_STAND", "TURN_LEFT", "TURN_RIGHT", "DIE"})
        EXPECT_NE(guard.motion(motion), nullptr) << motion;
    EXPECT_EQ(guard.motion("ATK_STAND")->strikeLimb, 2);
    EXPECT_EQ(guard.motion("ATK_STAND")->strength, 10);
    EXPECT_EQ(guard.motion("WALK")->loops, true);
    EXPECT_EQ(guard.skeleton.limbs.size(), 4u);
    EXPECT_EQ(guard.col.size(), 3u);
    // The type's MAX HPS of 50 wins over the default of 100 passed in.
    EXPECT_EQ(h.resources->figureProp(MiniGame::guard1, MiniGame::guardType, "MAX HPS", 100), 50);
}

TEST(PlayHarness, RunsTheArenaWithTwoFiguresFor300Ticks) {
    WorldHarness h = arena();
    h.figure(MiniGame::guard1);
    h.figure(MiniGame::guard2);
    // COUNTER adds one to _SCORE, waits a tick and loops. HURT takes 5 from local 0 of the figure
    // it runs on.
    h.addScript("{ COUNTER\n:TOP\n\t_SCORE = _SCORE + 1\n\tWAIT 1\n\tJUMP TOP\n}\n"
                "{ HURT\n\tCURFIG.~0 = CURFIG.~0 - 5\n}\n");
    h.setGlobal("_score", ScriptValue::ofInt(100));
    // This gives guard1 40 in local 0 and 60 in local 5. After HURT, local 0 is 35 and local 5 is
    // still 60.
    h.setRecord(MiniGame::guard1, 40, 60);
    h.run("HURT", MiniGame::guard1);
    EXPECT_EQ(h.vm().objectRecord(MiniGame::guard1)[0], ScriptValue::ofInt(35));
    EXPECT_EQ(h.vm().objectRecord(MiniGame::guard1)[5], ScriptValue::ofInt(60));
    // "counter" finds the block COUNTER, and the script's _SCORE is the global set as _score.
    const auto counter = h.run("counter");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(h.vm().globals.at("_score"), ScriptValue::ofInt(101));  // ran at once

    // Worked through: 100, plus 1 when run, plus 299 over the 300 ticks, gives 400. So one of
    // these ticks adds nothing.
    h.tick(300);
    EXPECT_EQ(h.world().frames, 300);
    EXPECT_EQ(h.vm().tick, 300);
    // One more each tick from the next tick on.
    EXPECT_EQ(h.vm().globals.at("_score"), ScriptValue::ofInt(400));
    EXPECT_EQ(h.world().allFigures().size(), 2u);
    EXPECT_TRUE(h.world().warnings().empty());
}

TEST(PlayHarness, PlacesFiguresOfAnyTypeAndRefusesWhatItCannotDo) {
    WorldHarness h = arena();
    // The lower-case type and name are stored upper-cased, and the lookup by "Visitor" below finds
    // the figure whatever its case.
    const auto hero = h.place("hero", "visitor", {100, 200, 0}, 45);
    EXPECT_EQ(hero->name, "VISITOR");
    EXPECT_EQ(hero->type, "HERO");
    EXPECT_EQ(hero->speed, 4);  // HERO's MY_SPEED
    EXPECT_EQ(hero->pos, (Vec3d{100, 200, 0}));
    EXPECT_DOUBLE_EQ(hero->heading, 45.0);
    EXPECT_EQ(hero->motion, "STAND");
    EXPECT_EQ(h.world().figure(std::optional<std::string>("Visitor")), hero);
    h.tick(5);

    // Each failure below is reported as a runtime_error: an unknown type, figure or block; script
    // text that does not parse; or a new-game start on ARENA.
    EXPECT_THROW(h.place("NOTYPE", "X", {0, 0, 0}, 0), std::runtime_error);
    EXPECT_THROW(h.figure("NOBODY"), std::runtime_error);
    EXPECT_THROW(h.run("NO_SUCH_BLOCK"), std::runtime_error);
    EXPECT_THROW(h.addScript("{ BROKEN\n\tIF (\n}\n"), std::runtime_error);
    EXPECT_THROW(WorldHarness(MiniGame::standard(), WorldHarness::Start::newGame, MiniGame::arena), std::runtime_error);
}

}  // namespace
}  // namespace quarvane
