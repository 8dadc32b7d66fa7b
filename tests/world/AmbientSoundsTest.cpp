// Ambient loops of the current camera and its room with their bound volume, and the sound cues of
// figure motions.
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/StatementScripts.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::runLines;
using testing::WorldGame;
using testing::WorldHarness;
using Names = std::vector<std::string>;

ScriptValue I(std::int64_t n) { return ScriptValue::ofInt(n); }
ScriptValue S(const std::string& text) { return ScriptValue::ofStr(text); }

bool live(const ScriptVM& vm, std::int64_t handle) {
    const ScriptProcess* p = vm.process(handle);
    return p && !p->done;
}

// Sound names answered from a table (through soundNameProbe), with every name asked kept.
struct ProbedNames {
    explicit ProbedNames(World& world) {
        world.soundNameProbe = [this](const std::string& name) -> std::optional<std::int64_t> {
            asked.push_back(name);
            const auto found = answers.find(name);
            return found == answers.end() ? std::nullopt : std::optional(found->second);
        };
    }
    std::map<std::string, std::int64_t> answers;
    Names asked;
};

// The gallery: cameras C01 and C01B of the room C01 (volume variable _C01_VOLUME), D02 of D02.
struct Gallery : WorldHarness {
    Gallery() : WorldHarness(MiniGame::standard(), Start::built, MiniGame::gallery) {}
    World& w = world();
    std::int64_t index(const char* name) const { return *w.soundIndex(S(name)); }
    // The sound a handle started, from the sound log.
    SoundEvent started(std::int64_t handle) const {
        for (const SoundEvent& e : w.soundLog)
            if (e.handle == handle) return e;
        ADD_FAILURE() << "no sound of handle " << handle;
        return {};
    }
    std::int64_t level(std::int64_t handle) const { return w.voiceState.at(handle).level; }
};

TEST(AmbientSounds, CameraChangeStartsLoopsAtTheNextTickWithTheBoundVolume) {
    Gallery g;
    World& w = g.w;
    w.setCamera("C01", "test");
    EXPECT_TRUE(w.ambientPending);
    EXPECT_TRUE(w.soundLog.empty());  // not before the next tick
    g.tick();
    const std::int64_t tick = g.vm().tick;  // the tick the world's step ran in
    EXPECT_FALSE(w.ambientPending);
    // A camera of three characters is its own room: the one sample plays twice, as loops.
    const std::int64_t roomLoop = g.index(MiniGame::roomLoop);
    const std::int64_t cam = w.cameraAmbient, room = w.roomAmbient;
    ASSERT_NE(cam, 0);
    ASSERT_NE(room, 0);
    EXPECT_NE(cam, room);
    for (const std::int64_t h : {cam, room}) {
        const SoundEvent e = g.started(h);
        EXPECT_EQ(std::make_tuple(e.tick, e.index, e.volume, e.pitch),
                  std::make_tuple(tick, roomLoop, std::int64_t{MiniGame::roomVolumeStart}, std::int64_t{0}));
        EXPECT_TRUE(w.soundLoops.contains(h));
    }
    EXPECT_EQ(runLines(g, "~0 = GETCAMERAAMBIENT\n")->locals[0], I(cam));

    // Same room, another camera: the room loop plays on; the camera has no sound of its own, so
    // its loop stops.
    w.setCamera("C01B", "test");
    g.tick();
    EXPECT_EQ(w.roomAmbient, room);
    EXPECT_EQ(w.cameraAmbient, 0);
    EXPECT_FALSE(live(g.vm(), cam));
    EXPECT_EQ(w.soundStops.back(), (TickHandle{tick + 1, cam}));
    EXPECT_EQ(runLines(g, "~0 = GETCAMERAAMBIENT\n")->locals[0], I(-1));

    // The room's variable changes: the loop follows at the next tick.
    g.setGlobal(MiniGame::roomVolume, I(40));
    g.tick();
    EXPECT_EQ(g.level(room), 40);
    EXPECT_EQ(w.soundVolumes.back(), (SoundVolume{tick + 2, room, 40}));

    // Another room: "_D02_AMBIENT" falls back to "_D02", for camera and room; no variable, so 255.
    w.setCamera("D02", "test");
    g.tick();
    EXPECT_FALSE(live(g.vm(), room));
    for (const std::int64_t h : {w.cameraAmbient, w.roomAmbient}) {
        EXPECT_EQ(g.started(h).index, g.index(MiniGame::cameraLoop));
        EXPECT_EQ(g.started(h).volume, 255);
    }
}

TEST(AmbientSounds, LoopsAreKeptWhileTheirSampleStays) {
    WorldHarness h;
    World& w = h.world();
    ProbedNames names(w);
    names.answers = {{"_ABC_AMBIENT", 0}, {"_ABC1_AMBIENT", 0}, {"_ABC2", 1}};
    const auto arrive = [&](const std::string& camera) {
        w.camera = camera;
        w.ambientPending = true;
        names.asked.clear();
        w.updateAmbients();
    };
    arrive("ABC");
    EXPECT_EQ(names.asked, (Names{"_ABC_AMBIENT", "_ABC_AMBIENT"}));
    const std::int64_t room = w.roomAmbient, first = w.cameraAmbient;
    EXPECT_EQ(w.soundLog.size(), 2u);
    // Another camera of the room with the same sample: both handles stay.
    arrive("ABC1");
    EXPECT_EQ(names.asked, (Names{"_ABC1_AMBIENT", "_ABC_AMBIENT"}));
    EXPECT_EQ(w.cameraAmbient, first);
    EXPECT_EQ(w.roomAmbient, room);
    EXPECT_EQ(w.soundLog.size(), 2u);
    EXPECT_TRUE(w.soundStops.empty());
    // A camera whose sample differs (found through its short name): only the camera loop is new.
    // HISS does not loop, so it plays once; stopped after it has ended, it is still logged once.
    arrive("ABC2");
    EXPECT_EQ(names.asked, (Names{"_ABC2_AMBIENT", "_ABC2", "_ABC_AMBIENT"}));
    EXPECT_EQ(w.soundStops, std::vector<TickHandle>{(TickHandle{h.vm().tick, first})});
    const std::int64_t once = w.cameraAmbient;
    EXPECT_NE(once, first);
    EXPECT_FALSE(w.soundLoops.contains(once));
    h.vm().finish(*h.vm().process(once));  // as when its time is up
    arrive("ABC");
    EXPECT_EQ(w.soundStops.back(), (TickHandle{h.vm().tick, once}));
    EXPECT_EQ(w.soundStops.size(), 2u);
    // Stopped by a script first: logged once only.
    const std::int64_t again = w.cameraAmbient;
    w.stopSound(again);
    arrive("ABC2");
    EXPECT_EQ(w.soundStops.size(), 3u);
    // No sound at all: handle 0 and nothing started.
    names.answers.clear();
    const std::size_t started = w.soundLog.size();
    arrive("XYZ");
    EXPECT_EQ(w.cameraAmbient, 0);
    EXPECT_EQ(w.roomAmbient, 0);
    EXPECT_EQ(w.soundLog.size(), started);
}

TEST(AmbientSounds, BindingsFollowTheirVariable) {
    Gallery g;
    World& w = g.w;
    const auto own = w.binding("C01");
    EXPECT_EQ(own->variable, std::optional<std::string>("_c01_volume"));
    EXPECT_EQ(own->cache, 90);
    EXPECT_EQ(w.binding("C01"), own);  // one per camera name
    EXPECT_EQ(w.binding("C01B")->variable, std::optional<std::string>("_c01_volume"));  // the room's
    g.setGlobal("_C01X_VOLUME", S("loud"));
    EXPECT_EQ(w.binding("C01X")->variable, std::optional<std::string>("_c01x_volume"));  // its own first
    EXPECT_EQ(w.binding("C01X")->cache, 0);  // not an integer

    // Written: the variable follows, and nothing counts as changed; a script's write does.
    w.bindingSet(*own, 70);
    EXPECT_EQ(g.vm().globals.at("_c01_volume"), I(70));
    EXPECT_FALSE(w.bindingChanged(*own));
    g.setGlobal(MiniGame::roomVolume, I(60));
    EXPECT_TRUE(w.bindingChanged(*own));
    EXPECT_EQ(w.bindingGet(*own), 60);
    EXPECT_FALSE(w.bindingChanged(*own));
    g.setGlobal(MiniGame::roomVolume, S("x"));
    EXPECT_EQ(w.bindingGet(*own), 0);

    // Without a variable: 255, changed only by a write of another value, until read.
    const auto none = w.binding("D02");
    EXPECT_EQ(none->variable, std::nullopt);
    EXPECT_EQ(w.bindingGet(*none), 255);
    w.bindingSet(*none, 255);
    EXPECT_FALSE(w.bindingChanged(*none));
    w.bindingSet(*none, 30);
    EXPECT_TRUE(w.bindingChanged(*none));
    EXPECT_EQ(w.bindingGet(*none), 30);
    EXPECT_FALSE(w.bindingChanged(*none));
}

TEST(AmbientSounds, VolumeStatementsOnAmbientsWriteTheBinding) {
    Gallery g;
    World& w = g.w;
    w.setCamera("D02", "test");
    g.tick();
    const std::int64_t cam = w.cameraAmbient, room = w.roomAmbient;
    ASSERT_NE(cam, 0);
    // Without a volume variable the loops stay at 255 until a statement writes the binding.
    g.tick(3);
    EXPECT_EQ(w.soundVolumes.size(), 0u);
    const std::int64_t t = g.vm().tick;
    runLines(g, "SETVOLUME " + std::to_string(cam) + " 70\n");
    EXPECT_EQ(w.binding("D02")->cache, 70);
    EXPECT_EQ(g.level(room), 255);
    g.tick();
    EXPECT_EQ(w.soundVolumes, (std::vector<SoundVolume>{{t, cam, 70}, {t + 1, room, 70}, {t + 1, cam, 70}}));

    // A volume ramp on an ambient handle moves the binding with it; a ramp on another sound does not.
    const std::int64_t ramp = w.cmdOvertime("MODIFYVOLUMEOVERTIME", {I(room), I(-20), I(2)});
    ASSERT_NE(ramp, 0);
    g.tick(3);
    EXPECT_EQ(w.binding("D02")->cache, 50);
    EXPECT_EQ(g.level(cam), 50);
    const std::int64_t other = w.playSound(0, 100, 0, true, 1, nullptr, nullptr);
    w.cmdOvertime("MODIFYVOLUMEOVERTIME", {I(other), I(-20), I(2)});
    g.tick(3);
    EXPECT_EQ(w.binding("D02")->cache, 50);
    EXPECT_EQ(g.level(other), 80);

    // With a variable, the ramp writes the variable.
    w.setCamera("C01", "test");
    g.tick();
    w.cmdOvertime("MODIFYVOLUMEOVERTIME", {I(w.cameraAmbient), I(100), I(0), I(4)});
    EXPECT_EQ(g.vm().globals.at("_c01_volume"), I(100));
    g.tick(5);
    EXPECT_EQ(g.vm().globals.at("_c01_volume"), I(0));
    EXPECT_EQ(g.level(w.cameraAmbient), 0);
    // The variable was written with the ramp, so it does not count as changed: the room loop keeps
    // its level.
    EXPECT_EQ(g.level(w.roomAmbient), MiniGame::roomVolumeStart);
}

TEST(AmbientSounds, AmbientNamesFallBackAndAreCut) {
    WorldHarness h;
    World& w = h.world();
    ProbedNames names(w);
    names.answers = {{"_C01", 4}};
    EXPECT_EQ(w.ambientId("_C01_AMBIENT"), 4);
    EXPECT_EQ(names.asked, (Names{"_C01_AMBIENT", "_C01"}));
    const std::string letters = "_ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    struct Case {
        std::size_t length;
        std::size_t tried;  // the length of the first name tried
    };
    for (const Case c : {Case{24, 24}, Case{25, 25}, Case{26, 24}, Case{27, 24}}) {
        SCOPED_TRACE(c.length);
        names.asked.clear();
        EXPECT_EQ(w.ambientId(letters.substr(0, c.length)), -1);
        EXPECT_EQ(names.asked, Names{letters.substr(0, c.tried)});
    }
}

TEST(AmbientSounds, MotionCuesTryTheirNamesInOrder) {
    WorldHarness h;
    World& w = h.world();
    ProbedNames names(w);
    const auto hero = h.figure(MiniGame::figure);
    hero->motion = "WALK";
    std::vector<std::pair<std::string, std::int64_t>> heard;
    w.motionCueProbe = [&](Figure& fig, std::int64_t cue) { heard.emplace_back(fig.name, cue); };
    const Names candidates{"_WALK_2_HERO_C01B", "_WALK_2_HERO_C01", "_WALK_2_C01B", "_WALK_2_C01"};
    w.camera = "C01B";
    // Each candidate in turn is the first that is found: the ones before it were tried.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        SCOPED_TRACE(candidates[i]);
        names.answers = {{candidates[i], 1}};
        for (std::size_t j = i + 1; j < candidates.size(); ++j) names.answers[candidates[j]] = 0;
        names.asked.clear();
        const std::size_t before = w.soundLog.size();
        w.motionCue(*hero, 2);
        EXPECT_EQ(names.asked, Names(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(i) + 1));
        ASSERT_EQ(w.soundLog.size(), before + 1);
        EXPECT_EQ(w.soundLog.back().index, 1);
    }
    // None found: the ambient sound of motion, code and type, with its fallbacks.
    names.answers = {{"_WALK_2", 0}};
    names.asked.clear();
    w.motionCue(*hero, 2);
    EXPECT_EQ(names.asked, (Names{candidates[0], candidates[1], candidates[2], candidates[3], "_WALK_2_HERO", "_WALK_2"}));
    EXPECT_EQ(w.soundLog.back().index, 0);
    EXPECT_EQ(heard.size(), candidates.size() + 1);
    EXPECT_EQ(heard.back(), (std::pair<std::string, std::int64_t>{MiniGame::figure, 2}));
    // Nothing at all: nothing plays.
    names.answers.clear();
    const std::size_t before = w.soundLog.size();
    w.motionCue(*hero, 3);
    EXPECT_EQ(w.soundLog.size(), before);
}

TEST(AmbientSounds, MotionCueCameraIsTheOneBeingSwitchedTo) {
    WorldHarness h;
    World& w = h.world();
    ProbedNames names(w);
    const auto hero = h.figure(MiniGame::figure);
    hero->motion.reset();
    struct Case {
        std::optional<std::string> switching, camera, fallback;
        std::string first;  // the first name tried
    };
    for (const Case& c : {Case{"S01", "C02", "D03", "__1_HERO_S01"}, Case{std::nullopt, "C02", "D03", "__1_HERO_C02"},
                          Case{std::nullopt, std::nullopt, "D03", "__1_HERO_D03"},
                          Case{std::nullopt, std::nullopt, std::nullopt, "__1_HERO_"}}) {
        SCOPED_TRACE(c.first);
        w.switchingTo = c.switching;
        w.camera = c.camera;
        w.defaultCamera = c.fallback;
        names.asked.clear();
        w.motionCue(*hero, 1);
        ASSERT_FALSE(names.asked.empty());
        EXPECT_EQ(names.asked.front(), c.first);
    }
    w.switchingTo.reset();
}

TEST(AmbientSounds, MotionCuesPlayAtPriorityZeroFromTheFigure) {
    WorldHarness h;
    World& w = h.world();
    ProbedNames names(w);
    names.answers = {{"_STAND_4", 1}};
    const auto hero = h.figure(MiniGame::figure);
    hero->motion = "STAND";
    ASSERT_TRUE(hero->pos);
    w.motionCue(*hero, 4);
    const SoundEvent placed = w.soundLog.back();
    EXPECT_EQ(placed.volume, w.positionalVolume(hero->pos, 255));
    EXPECT_EQ(w.soundPos.at(placed.handle).key, MiniGame::figure);
    // Without a position the cue plays unplaced, at full volume.
    hero->pos.reset();
    w.motionCue(*hero, 4);
    EXPECT_EQ(w.soundLog.back().volume, 255);
    EXPECT_FALSE(w.soundPos.contains(w.soundLog.back().handle));
    // Priority 0: with every voice busy at priority 1 the cue is refused.
    for (int i = 0; i < 8; ++i) w.playSound(0, 255, 0, true, 1, nullptr, nullptr);
    const std::size_t drops = w.soundDrops.size();
    w.motionCue(*hero, 4);
    EXPECT_EQ(w.soundDrops.size(), drops + 1);
}

TEST(AmbientSounds, NothingWithoutAVmOrCamera) {
    WorldGame bare;
    bare.world->ambientPending = true;
    bare.world->updateAmbients();
    EXPECT_TRUE(bare.world->ambientPending);
    EXPECT_TRUE(bare.world->soundLog.empty());
}

}  // namespace
}  // namespace quarvane
