/*
 * Tests the World object with a WorldGame harness holding it. They cover its initial settings and
 * state, the deduplicated warning list, player lookup, settings and screen installation, the
 * god-mode key and seeded object records pushed to an attached ScriptVM, the area-trigger cache
 * built at level load, and the motion cycle check. Building a ScriptVM from the game's world
 * attaches it, so w.vm() returns that VM. From then on, world calls such as setGodMode and
 * setPlayerName reach the VM's state.
 */
#include "world/World.h"

#include <gtest/gtest.h>

#include "game/Settings.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "support/FigureTypeWriter.h"
#include "support/LevelFileWriter.h"
#include "world/Figure.h"
#include "world/ItemState.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldGame;

TEST(World, InitialValues) {
    // The level and camera names are given in lower case and stored in upper case. A WorldGame
    // built without them has no default camera, as the last check shows.
    WorldGame game(MiniGame::standard(), "title", "hall");
    const World& w = *game.world;
    EXPECT_EQ(w.level, "TITLE");
    EXPECT_EQ(w.defaultCamera, "HALL");
    // The effects log starts with one entry at tick 0 that holds the settings' sound level of 100.
    EXPECT_EQ(w.sfxLog, (std::vector<SfxLevel>{{0, 100}}));
    ASSERT_NE(w.settings, nullptr);
    EXPECT_EQ(w.settings->sound, 100);
    EXPECT_EQ(w.settings->music, 100);
    EXPECT_EQ(w.settings->gamma, 30);
    EXPECT_TRUE(w.settings->subtitles);
    EXPECT_EQ(w.settings->musicDevice, MusicArrangement::generalMIDI);
    EXPECT_EQ(w.settings->language, "E");
    EXPECT_FALSE(w.settings->onChange);
    EXPECT_EQ(w.gamma, 30);
    EXPECT_EQ(w.musicInitial, 100);
    EXPECT_EQ(w.voices.size(), 8u);
    for (const auto& voice : w.voices) EXPECT_FALSE(voice.has_value());
    EXPECT_EQ(w.follow, "PLAYER");
    EXPECT_TRUE(w.autoCamera);
    EXPECT_TRUE(w.scriptAuto);
    EXPECT_TRUE(w.recordLog);
    EXPECT_EQ(w.dialogSong, -1);
    EXPECT_EQ(w.show.keyHookOwner, "level");
    EXPECT_EQ(w.presentation.cp, (std::vector<std::int64_t>{0, 0, 0}));
    EXPECT_EQ(w.playerInput, World::PlayerInput{});
    EXPECT_EQ(w.vm(), nullptr);
    EXPECT_FALSE(w.flicOpen());
    EXPECT_FALSE(w.isFrozen());
    EXPECT_TRUE(w.itemState->pickTargets.empty());
    EXPECT_EQ(WorldGame().world->defaultCamera, std::nullopt);
}

// Duplicates are dropped by exact text, so "x" and "X" are both kept, in the order first seen.
TEST(World, WarningsAreKeptOnce) {
    WorldGame game;
    World& w = *game.world;
    w.warn("CHANGEMYFORM: no current figure (error 0x4d)");
    w.warn("x");
    w.warn("CHANGEMYFORM: no current figure (error 0x4d)");
    w.warn("X");
    EXPECT_EQ(w.warnings(), (std::vector<std::string>{"CHANGEMYFORM: no current figure (error 0x4d)", "x", "X"}));
}

TEST(World, PlayerIsOnlyAnExistingFigure) {
    WorldGame game;
    World& w = *game.world;
    EXPECT_EQ(w.player(), nullptr);
    // A name with no figure behind it leaves player() null and creates no figure.
    w.setPlayerName("NOBODY");
    EXPECT_EQ(w.player(), nullptr);
    EXPECT_FALSE(w.figures.contains("NOBODY"));
    w.setPlayerName(MiniGame::figure);
    ASSERT_NE(w.player(), nullptr);
    EXPECT_EQ(w.player()->name, MiniGame::figure);
}

TEST(World, SettingsFileErrorsAndScreens) {
    WorldGame game;
    World& w = *game.world;
    auto first = std::make_shared<Settings>(70, 60, 40, true, std::nullopt, "G");
    auto second = std::make_shared<Settings>(20, 10, 50, false, std::nullopt, "F");
    // A music-volume entry is logged here to show that configureSettings clears that log.
    w.musicVolLog.push_back({5, 1});
    w.configureSettings(first);
    // The second call replaces the first: the effects log is reset to the single entry {0, 20},
    // and the gamma and music values come from the second settings.
    w.configureSettings(second);
    EXPECT_EQ(w.sfxLog, (std::vector<SfxLevel>{{0, 20}}));
    EXPECT_EQ(w.gamma, 50);
    EXPECT_EQ(w.musicInitial, 10);
    EXPECT_TRUE(w.musicVolLog.empty());
    second->language = "E";
    EXPECT_EQ(w.settings->language, "E");  // the very object is kept

    // takeFileError hands out a stored error once and then clears it.
    EXPECT_EQ(w.takeFileError(), std::nullopt);
    w.fileError = FileError{true, 3, "no save"};
    EXPECT_EQ(w.takeFileError(), (FileError{true, 3, "no save"}));
    EXPECT_EQ(w.takeFileError(), std::nullopt);

    auto monitor = std::make_shared<MonitorScreen>("TEST", game.resources->game());
    auto options = Options::make(game.resources->game(), 1, w.settings, nullptr, nullptr, nullptr);
    w.setMonitor(monitor);
    w.setOptions(options);
    // Readable text reaches the installed monitor and the options screen's own monitor.
    w.setReadableText(true);
    EXPECT_TRUE(monitor->readableText);
    EXPECT_TRUE(options->monitor.readableText);
    auto later = std::make_shared<MonitorScreen>("TEST", game.resources->game());
    w.setMonitor(later);  // an installed screen takes the current value
    EXPECT_TRUE(later->readableText);
    // Once the options are removed, later changes no longer reach them.
    w.setOptions(nullptr);
    w.setReadableText(false);
    EXPECT_FALSE(later->readableText);
    EXPECT_TRUE(options->monitor.readableText);  // no longer installed
    // The detached options menu still answers the MEDX entry by closing and returning no value.
    EXPECT_FALSE(options->activate("MEDX").has_value());
    EXPECT_TRUE(options->closed);
}

TEST(World, GodModeKeyFollowsThePlayerWhileAVMIsAttached) {
    WorldGame game;
    World& w = *game.world;
    w.setGodMode(true);  // no VM: nothing outside the world changes
    w.setPlayerName("hero1");
    EXPECT_TRUE(w.godMode());

    ScriptVM vm(game.world);
    EXPECT_EQ(w.vm(), &vm);
    EXPECT_EQ(vm.godKey, std::nullopt);  // attaching alone does not refresh it
    // Only setGodMode refreshes the key at first. After that, each player-name change updates it:
    // the name is upper-cased, a null name clears the key and an empty name stays empty. Turning
    // god mode off clears it.
    w.setGodMode(true);
    EXPECT_EQ(vm.godKey, "HERO1");
    w.setPlayerName(std::nullopt);
    EXPECT_EQ(vm.godKey, std::nullopt);
    w.setPlayerName("");
    EXPECT_EQ(vm.godKey, "");
    w.setPlayerName("GUARD");
    EXPECT_EQ(vm.godKey, "GUARD");
    w.setGodMode(false);
    EXPECT_EQ(vm.godKey, std::nullopt);
}

TEST(World, ObjectKeysAndSeededRecords) {
    WorldGame game;
    World& w = *game.world;
    // Keys are upper-cased. "player" in any case maps to the player's name once one is set; before
    // that it maps to "PLAYER".
    EXPECT_EQ(w.objectKey(""), "");
    EXPECT_EQ(w.objectKey("player"), "PLAYER");
    EXPECT_EQ(w.objectKey("guard"), "GUARD");
    w.setPlayerName("HERO1");
    EXPECT_EQ(w.objectKey("Player"), "HERO1");

    // The new VM seeds a record for the player's key, with 100 in slot 0 and 9 in slot 9.
    ScriptVM vm(game.world);
    ASSERT_EQ(vm.objects.count("HERO1"), 1u);
    EXPECT_EQ(vm.objects.at("HERO1")[0], ScriptValue::ofInt(100));
    EXPECT_EQ(vm.objects.at("HERO1")[9], ScriptValue::ofInt(9));
    // Seeding again never changes a record the VM has.
    vm.objects["HERO1"][0] = ScriptValue::ofInt(7);
    w.seedObjectLocals();
    EXPECT_EQ(vm.objects.at("HERO1")[0], ScriptValue::ofInt(7));
}

TEST(World, AreaTriggersOverlapClosedAndAreCached) {
    using namespace testing;
    MiniGame mini = MiniGame::standard();
    // Box A spans 0 to 10 and box B spans 100 to 110. TOUCH meets A only at the corner (10,10,10),
    // APART starts one unit past A on x, and BOTH covers parts of both boxes.
    mini.levels[MiniGame::title] = LevelFileWriter()
                                       .record("PHYS", physRecord("A", {0, 0, 0}, {10, 10, 10}))
                                       .record("PHYS", physRecord("B", {100, 100, 100}, {110, 110, 110}))
                                       .record("IMAG", imagRecord("TOUCH", {10, 10, 10}, {20, 20, 20}, false, ""))
                                       .record("IMAG", imagRecord("APART", {11, 0, 0}, {20, 10, 10}, false, ""))
                                       .record("IMAG", imagRecord("BOTH", {5, 5, 5}, {105, 105, 105}, false, ""))
                                       .file();
    WorldGame game(mini);
    World& w = *game.world;
    EXPECT_EQ(w.areaTriggerCache.size(), 2u);  // filled by the load
    // The overlap test is closed, so touching counts: A gets triggers 0 and 2, B gets 2, and APART
    // (1) matches neither.
    EXPECT_EQ(w.areaTriggers(0), (std::vector<std::int64_t>{0, 2}));
    EXPECT_EQ(w.areaTriggers(1), (std::vector<std::int64_t>{2}));
    // With the level's triggers cleared the answers do not change, so they come from the cache. An
    // unknown area index gives an empty list.
    w.data.triggers.clear();
    EXPECT_EQ(w.areaTriggers(0), (std::vector<std::int64_t>{0, 2}));  // from the cache
    EXPECT_EQ(w.areaTriggers(5), std::vector<std::int64_t>{});
}

TEST(World, CycleTest) {
    // Builds a frame from per-limb rotation triples.
    auto frame = [](std::vector<Vec3i> limbs) {
        MotionFrame f;
        f.limbs = std::move(limbs);
        return f;
    };
    const struct {
        const char* what;
        std::vector<MotionFrame> frames;
        bool turning;
        bool cycle;
    } cases[] = {
        {"no frames", {}, false, true},
        {"one frame", {frame({{0, 0, 0}})}, false, true},
        {"first frame without limbs", {frame({}), frame({{90, 0, 0}})}, false, true},
        {"within 20", {frame({{0, -10, 5}, {1, 1, 1}}), frame({{20, 10, -15}, {-19, 1, 1}})}, false, true},
        {"21 apart", {frame({{0, 0, 0}}), frame({{0, 21, 0}})}, false, false},
        {"turn counted", {frame({{0, 0, 0}}), frame({{0, 0, 64}})}, false, false},
        {"turn left out", {frame({{0, 0, 0}}), frame({{0, 0, 64}})}, true, true},
        {"other limbs keep their turn", {frame({{0, 0, 0}, {0, 0, 0}}), frame({{0, 0, 0}, {0, 0, 64}})}, true, false},
        {"only shared limbs", {frame({{0, 0, 0}, {0, 0, 0}}), frame({{0, 0, 0}})}, false, true},
    };
    for (const auto& c : cases) EXPECT_EQ(World::isCycle(c.frames, c.turning), c.cycle) << c.what;
}

}  // namespace
}  // namespace quarvane
