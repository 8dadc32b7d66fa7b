// The world's sound services: sound names, ambient names, handles, stops, loops.
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;
using testing::WorldGame;

bool live(const ScriptVM& vm, std::int64_t handle) {
    const ScriptProcess* p = vm.process(handle);
    return p && !p->done;
}

TEST(SoundServices, SoundIndexTakesNumbersAndAskedNames) {
    SessionGame game;
    World& w = game.world();
    EXPECT_EQ(w.soundIndex(ScriptValue::ofInt(0)), 0);
    EXPECT_EQ(w.soundIndex(ScriptValue::ofInt(3)), 3);
    EXPECT_EQ(w.soundIndex(ScriptValue::ofInt(99)), std::nullopt);  // past the bank's last sample
    EXPECT_EQ(w.soundIndex(ScriptValue::ofInt(-1)), std::nullopt);
    EXPECT_EQ(w.soundIndex(ScriptValue::ofList({ScriptValue::ofInt(1)})), std::nullopt);
    EXPECT_EQ(w.soundIndex(ScriptValue::ofStr("_BOOM")), 0);  // the bank's name table

    std::vector<std::string> asked;
    w.soundNameProbe = [&](const std::string& name) -> std::optional<std::int64_t> {
        asked.push_back(name);
        if (name == "_BOOM") return 1;
        return std::nullopt;
    };
    EXPECT_EQ(w.soundIndex(ScriptValue::ofStr("_BOOM")), 1);
    EXPECT_EQ(w.soundIndex(ScriptValue::ofStr("_boom")), std::nullopt);
    EXPECT_EQ(w.soundIndex(ScriptValue::ofInt(2)), 2);  // numbers never reach the probe
    EXPECT_EQ(asked, (std::vector<std::string>{"_BOOM", "_boom"}));
}

TEST(SoundServices, AmbientIdCutsLongNamesThenDropsUnderscoreParts) {
    WorldGame game;
    World& w = *game.world;
    std::vector<std::string> asked;
    std::optional<std::string> answering;
    w.soundNameProbe = [&](const std::string& name) -> std::optional<std::int64_t> {
        asked.push_back(name);
        if (answering && name == *answering) return 9;
        return std::nullopt;
    };
    const std::string thirty = "_CAMERA_NORTH_WING_AMBIENT_XY";  // 29 characters and one more
    ASSERT_EQ((thirty + "Z").size(), 30u);
    EXPECT_EQ(w.ambientId(thirty + "Z"), -1);
    EXPECT_EQ(asked, (std::vector<std::string>{"_CAMERA_NORTH_WING_AMBIE", "_CAMERA_NORTH_WING", "_CAMERA_NORTH",
                                               "_CAMERA"}));
    asked.clear();
    answering = "_CAMERA_NORTH";
    EXPECT_EQ(w.ambientId(thirty + "Z"), 9);
    EXPECT_EQ(asked.back(), "_CAMERA_NORTH");

    // 25 characters stay whole; a name without an underscore after its first character is tried once.
    asked.clear();
    answering.reset();
    EXPECT_EQ(w.ambientId("ABCDEFGHIJKLMNOPQRSTUVWXY"), -1);
    EXPECT_EQ(asked, std::vector<std::string>{"ABCDEFGHIJKLMNOPQRSTUVWXY"});
    asked.clear();
    EXPECT_EQ(w.ambientId(""), -1);
    EXPECT_TRUE(asked.empty());
    // Characters, not bytes: 26 two-byte letters are cut to 24 letters.
    asked.clear();
    std::string wide;
    for (int i = 0; i < 26; ++i) wide += "\xC3\x84";
    w.ambientId(wide);
    EXPECT_EQ(asked.front().size(), 48u);
}

TEST(SoundServices, PlayedSoundsGetHandlesLoopsAndPositions) {
    SessionGame game;
    World& w = game.world();
    const auto hero = game.figure(MiniGame::figure);
    const std::int64_t loop = w.playSound(0, 300, 0, true, 1, hero.get(), nullptr);  // BOOM loops
    const std::int64_t once = w.playSound(1, 100, 0, false, 1, nullptr, nullptr);
    ASSERT_NE(loop, 0);
    ASSERT_NE(once, 0);
    EXPECT_EQ(w.soundHandles, (std::vector<SoundHandle>{{loop, 0}, {once, 1}}));
    EXPECT_EQ(w.soundLoops, std::set<std::int64_t>{loop});
    EXPECT_EQ(w.soundPos, (std::map<std::int64_t, PositionedSound>{{loop, {MiniGame::figure, 255}}}));

    // HISS lasts one tick (its process ends in the tick after it); a loop plays on.
    game.tick(1);
    EXPECT_TRUE(live(game.vm(), once));
    game.tick(1);
    EXPECT_FALSE(live(game.vm(), once));
    EXPECT_TRUE(live(game.vm(), loop));
    EXPECT_EQ(w.soundPos.size(), 1u);
    w.refreshSoundVolumes();
    EXPECT_EQ(w.soundPos.size(), 1u);

    w.releaseLoop(loop);
    EXPECT_EQ(w.soundReleases.size(), 1u);
    EXPECT_TRUE(live(game.vm(), loop));  // released loops play out

    // Positioned sounds leave soundPos once their figure is no longer placed.
    hero->pos.reset();
    w.refreshSoundVolumes();
    EXPECT_TRUE(w.soundPos.empty());

    // Without a VM there is no handle.
    WorldGame bare;
    EXPECT_EQ(bare.world->playSound(1, 255, 0, true, 1, nullptr, nullptr), 0);
    EXPECT_TRUE(bare.world->soundHandles.empty());
}

TEST(SoundServices, StopSoundEndsLiveListedHandlesOnce) {
    SessionGame game;
    World& w = game.world();
    const std::int64_t loop = w.playSound(0, 255, 0, true, 1, nullptr, nullptr);
    game.tick(3);
    w.stopSound(loop);
    EXPECT_FALSE(live(game.vm(), loop));
    EXPECT_EQ(w.soundStops, (std::vector<TickHandle>{{3, loop}}));
    w.stopSound(loop);  // ended already
    w.stopSound(12345);  // no such process
    EXPECT_EQ(w.soundStops.size(), 1u);

    // A live process that is no sound ends, but no stop is logged.
    const std::int64_t timer = game.vm().timedHandle(50, "level");
    w.stopSound(timer);
    EXPECT_FALSE(live(game.vm(), timer));
    EXPECT_EQ(w.soundStops.size(), 1u);

    // Positioned sounds whose handle ended leave soundPos.
    const auto hero = game.figure(MiniGame::figure);
    const std::int64_t placed = w.playSound(0, 255, 0, true, 1, hero.get(), nullptr);
    w.stopSound(placed);
    w.refreshSoundVolumes();
    EXPECT_TRUE(w.soundPos.empty());

    EXPECT_EQ(World::audioStmts.size(), 8u);
    EXPECT_EQ(w.positionalVolume(Vec3d{1, 2, 3}, 77), 255);  // within reach of the camera
    EXPECT_TRUE(w.warnings().empty());
}

}  // namespace
}  // namespace quarvane
