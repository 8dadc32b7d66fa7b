// The audio statements: levels and rates of playing sounds, sound replacement, loop releases and
// volume and pitch ramps, checked in the world's sound records and logs (what the mixer reads).
#include <gtest/gtest.h>

#include "audio/SoundMixer.h"
#include "script/ScriptVM.h"
#include "world/StatementScripts.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::runLines;
using testing::WorldHarness;

constexpr std::int64_t never = 1000000000;

ScriptValue I(std::int64_t n) { return ScriptValue::ofInt(n); }
ScriptValue S(const std::string& text) { return ScriptValue::ofStr(text); }

bool live(const ScriptVM& vm, std::int64_t handle) {
    const ScriptProcess* p = vm.process(handle);
    return p && !p->done;
}

struct AudioGame : WorldHarness {
    World& w = world();
    // _DRONE plays one sample a tick (rate 30): 60 samples, looping over 10 to 29.
    std::int64_t drone() const { return *w.soundIndex(S(MiniGame::drone)); }
    std::int64_t level(std::int64_t handle) const { return w.voiceState.at(handle).level; }
    std::int64_t rate(std::int64_t handle) const { return w.voiceState.at(handle).rate; }
    std::int64_t wake(std::int64_t handle) const { return vm().process(handle)->wake; }
    // Ticks until the sound's handle has ended (at most `limit`); the tick whose walk ended it.
    std::int64_t endTick(std::int64_t handle, std::int64_t limit = 300) {
        for (std::int64_t n = 0; n < limit && live(vm(), handle); ++n) tick();
        return live(vm(), handle) ? -1 : vm().tick - 1;
    }
};

TEST(AudioStatements, SetVolumeReadsSixteenBitsAndFollowsPositions) {
    AudioGame g;
    const auto hero = g.figure(MiniGame::figure);
    const std::int64_t h = g.w.playSound(0, 200, 0, true, 1, hero.get(), nullptr);
    struct Case {
        std::int64_t value;
        std::int64_t level;
    };
    for (const Case c : {Case{300, 255}, Case{-1, 255}, Case{0, 0}, Case{65536 + 7, 7}, Case{-65536 + 40, 40}}) {
        SCOPED_TRACE(c.value);
        g.w.cmdAudio("SETVOLUME", {I(h), I(c.value)});
        EXPECT_EQ(g.level(h), c.level);
        EXPECT_EQ(g.w.soundVolumes.back(), (SoundVolume{g.vm().tick, h, c.level}));
        EXPECT_EQ(g.w.soundPos.at(h).volume, c.level);
    }
    // A missing value is 0; a handle of 0, -1 or a text, or one that is not live, changes nothing.
    g.w.cmdAudio("SETVOLUME", {I(h)});
    EXPECT_EQ(g.level(h), 0);
    const std::size_t logged = g.w.soundVolumes.size();
    g.w.cmdAudio("SETVOLUME", {I(h), I(90)});
    EXPECT_EQ(g.w.soundVolumes.size(), logged + 1);
    for (const ScriptValue& bad : {I(0), I(-1), S("1"), I(h + 1000)}) g.w.cmdAudio("SETVOLUME", {bad, I(10)});
    g.w.stopSound(h);
    g.w.cmdAudio("SETVOLUME", {I(h), I(10)});
    EXPECT_EQ(g.w.soundVolumes.size(), logged + 1);
    EXPECT_EQ(g.level(h), 90);

    // Through the statement.
    const std::int64_t once = g.w.playSound(0, 200, 0, true, 1, nullptr, nullptr);
    runLines(g, "SETVOLUME " + std::to_string(once) + " 300\n");
    EXPECT_EQ(g.level(once), 255);
    EXPECT_TRUE(g.w.warnings().empty());
}

TEST(AudioStatements, PitchMovesTheEndOfTheSound) {
    AudioGame g;
    // A one-shot of 60 samples at 30 a second lasts 60 ticks; halfway (30 samples left) the rate
    // doubles, so the rest plays in 15 ticks.
    const std::int64_t start = g.vm().tick;
    const std::int64_t shot = g.w.playSound(g.drone(), 255, 0, false, 1, nullptr, nullptr);
    EXPECT_EQ(g.wake(shot), start + 60);
    g.tick(30);
    runLines(g, "ADDTOPITCH " + std::to_string(shot) + " 30\n");
    EXPECT_EQ(g.rate(shot), 60);
    EXPECT_EQ(g.w.soundRates.back(), (SoundRate{start + 30, shot, 60}));
    EXPECT_EQ(g.w.voiceState.at(shot).pos30, 30 * 30);
    EXPECT_EQ(g.w.voiceState.at(shot).t0, start + 30);
    EXPECT_EQ(g.endTick(shot), start + 45);

    // A rate that does not divide what is left rounds the end up; nothing left ends at the next tick.
    const std::int64_t odd = g.w.playSound(g.drone(), 255, 0, false, 1, nullptr, nullptr);
    const std::int64_t t = g.vm().tick;
    g.w.cmdAudio("SETPITCH", {I(odd), I(7)});  // 60 samples: 1800 / 7 = 257.1 ticks
    EXPECT_EQ(g.wake(odd), t + 258);
    g.tick(10);
    g.w.cmdAudio("SETPITCH", {I(odd), I(65535)});  // 1730 left at 65535: one tick
    EXPECT_EQ(g.endTick(odd), t + 11);

    // ADDTOPITCH -100 on a rate of 50 wraps to 65486.
    const std::int64_t fast = g.w.playSound(g.drone(), 255, -20, false, 1, nullptr, nullptr);
    EXPECT_EQ(g.rate(fast), 50);
    g.w.cmdAudio("ADDTOPITCH", {I(fast), I(-100)});
    EXPECT_EQ(g.rate(fast), 65486);
    g.w.cmdAudio("SETPITCH", {I(fast), I(-1)});
    EXPECT_EQ(g.rate(fast), 65535);
}

TEST(AudioStatements, PitchZeroFreezesAndLoopsKeepTheirHandles) {
    AudioGame g;
    const std::int64_t shot = g.w.playSound(g.drone(), 255, 0, false, 1, nullptr, nullptr);
    g.tick(20);
    g.w.cmdAudio("SETPITCH", {I(shot), I(0)});
    EXPECT_EQ(g.w.soundRates.back().rate, 0);
    EXPECT_EQ(g.rate(shot), 0);
    EXPECT_EQ(g.wake(shot), never);
    g.tick(100);
    EXPECT_TRUE(live(g.vm(), shot));
    EXPECT_EQ(g.w.voiceState.at(shot).pos30, 20 * 30);  // frozen where it stood
    g.w.stopSound(shot);
    EXPECT_FALSE(live(g.vm(), shot));

    // A loop's rate changes but its handle still lives until stopped or released.
    const std::int64_t loop = g.w.playSound(g.drone(), 255, 0, true, 1, nullptr, nullptr);
    g.w.cmdAudio("SETPITCH", {I(loop), I(90)});
    EXPECT_EQ(g.rate(loop), 90);
    EXPECT_EQ(g.wake(loop), g.vm().tick + never);
    // Statements on a handle that is not live are skipped.
    const std::size_t rates = g.w.soundRates.size();
    g.w.cmdAudio("SETPITCH", {I(shot), I(5)});
    g.w.cmdAudio("ADDTOPITCH", {I(12345), I(5)});
    EXPECT_EQ(g.w.soundRates.size(), rates);
}

TEST(AudioStatements, ReplaceAndRevertSounds) {
    AudioGame g;
    World& w = g.w;
    const auto index = [&](const std::string& name) { return w.soundIndex(S(name)); };
    w.cmdAudio("REPLACESOUND", {S("_Boom"), S("_HISS")});
    EXPECT_EQ(w.soundOverrides, (std::map<std::string, std::int64_t>{{"_boom", 1}}));
    EXPECT_EQ(index("_BOOM"), 1);
    EXPECT_EQ(w.baseSoundIndex("_BOOM"), 0);
    // A text value follows an override first.
    w.cmdAudio("REPLACESOUND", {S("_HISS"), S("_boom")});
    EXPECT_EQ(index("_HISS"), 1);
    w.cmdAudio("REPLACESOUND", {S("_HISS")});  // no value: sample 0
    EXPECT_EQ(index("_HISS"), 0);
    // A number beyond the bank: the name finds nothing until it is reverted.
    w.cmdAudio("REPLACESOUND", {S("_BOOM"), I(100000)});
    EXPECT_EQ(index("_BOOM"), std::nullopt);
    runLines(g, "REVERTSOUND \"_boom\"\n");
    EXPECT_EQ(index("_BOOM"), 0);
    EXPECT_TRUE(w.warnings().empty());

    // Each warning text once.
    for (int twice = 0; twice < 2; ++twice) {
        w.cmdAudio("REPLACESOUND", {S("_NOPE"), I(1)});
        w.cmdAudio("REPLACESOUND", {I(0), I(1)});
        w.cmdAudio("REPLACESOUND", {S("_boom"), S("_nope")});
        w.cmdAudio("REPLACESOUND", {S("_boom"), ScriptValue::ofList({I(1)})});
        w.cmdAudio("REVERTSOUND", {S("_NOPE")});
        w.cmdAudio("REVERTSOUND", {});
    }
    EXPECT_EQ(w.warnings(), (std::vector<std::string>{"REPLACESOUND: not a sound name (error 0x34)",
                                                      "REPLACESOUND _boom: unknown value '_nope'",
                                                      "REPLACESOUND _boom: unknown value [1]",
                                                      "REVERTSOUND: not a sound name (error 0x34)"}));
    EXPECT_EQ(index("_HISS"), 0);
    EXPECT_EQ(w.soundOverrides.size(), 1u);
}

TEST(AudioStatements, SoundCacheStatementsOnlyCheckTheirValues) {
    AudioGame g;
    World& w = g.w;
    w.cmdAudio("SETSOUNDCACHE", {I(1), I(-2), I(3), I(0)});
    w.cmdAudio("BANKINSFX", {I(1)});
    w.cmdAudio("REVERTSOUNDCACHE", {});
    EXPECT_TRUE(w.warnings().empty());
    for (const std::vector<ScriptValue>& args : std::vector<std::vector<ScriptValue>>{
             {I(1), I(2)}, {I(1), I(0), I(3)}, {S("1"), I(2), I(3)}, {}}) {
        w.cmdAudio("SETSOUNDCACHE", args);
        EXPECT_EQ(w.warnings(), std::vector<std::string>{"SETSOUNDCACHE: needs three non-zero values (error 0x17c)"});
    }
    EXPECT_TRUE(w.soundVolumes.empty());
    EXPECT_TRUE(w.soundOverrides.empty());
}

TEST(AudioStatements, StopAmbientPlaysOutFromItsPlaceInTheLoop) {
    AudioGame g;
    World& w = g.w;
    // 2.5 loop lengths (20 samples each) past the loop start at sample 10: sample 60, which the
    // loop holds at sample 20, half-way through it. The 40 samples left take 40 ticks.
    const std::int64_t loop = w.playSound(g.drone(), 255, 0, true, 1, nullptr, nullptr);
    const std::int64_t start = g.vm().tick;
    g.tick(60);
    runLines(g, "STOPAMBIENT " + std::to_string(loop) + "\n");
    const std::int64_t t = start + 60;
    EXPECT_EQ(w.soundReleases, std::vector<TickHandle>{(TickHandle{t, loop})});
    const VoiceState& voice = w.voiceState.at(loop);
    EXPECT_EQ(voice.pos30, 20 * 30);
    EXPECT_EQ(voice.t0, t);
    EXPECT_EQ(voice.length, 60);
    // A second release finds no loop.
    w.releaseLoop(loop);
    EXPECT_EQ(w.soundReleases.size(), 1u);
    EXPECT_EQ(g.endTick(loop), t + 40);
    EXPECT_TRUE(w.soundStops.empty());  // it ended by itself

    // Released before its loop's end it keeps its place; a rate of 0 then never ends.
    const std::int64_t early = w.playSound(g.drone(), 255, 0, true, 1, nullptr, nullptr);
    g.tick(5);
    w.cmdAudio("SETPITCH", {I(early), I(0)});
    w.releaseLoop(early);
    EXPECT_EQ(w.voiceState.at(early).pos30, 5 * 30);
    EXPECT_EQ(g.wake(early), never);
}

TEST(AudioStatements, ReleasedLoopIsHeardPlayingOutInTheMixer) {
    AudioGame g;
    World& w = g.w;
    const std::int64_t loop = w.playSound(g.drone(), 255, 0, true, 1, nullptr, nullptr);
    const std::int64_t start = g.vm().tick;
    g.tick(60);
    runLines(g, "STOPAMBIENT " + std::to_string(loop) + "\n");
    const std::int64_t t = start + 60;
    g.tick(50);
    const std::vector<std::int16_t> out = SoundMixer::mix(w, *w.soundBank(), t + 50);
    // Half-way through each tick the ramp stands half-way between two samples (value 2 x index).
    const auto at = [&](std::int64_t tick) { return out.at(static_cast<std::size_t>(tick * 735 + 367)); };
    // Before the release it loops (sample 17.5 three ticks before); after it, it goes on from
    // sample 20.5 past the loop's end (sample 29) to the last sample, then falls silent.
    EXPECT_NEAR(at(t - 3), 255 * 35, 1);
    for (std::int64_t k = 0; k <= 38; ++k) EXPECT_NEAR(at(t + k), 255 * (41 + 2 * k), 1) << k;
    for (std::int64_t k = 39; k < 50; ++k) EXPECT_EQ(at(t + k), 0) << k;
}

TEST(AudioStatements, VolumeRampsStepAsAskedAndStayInRange) {
    AudioGame g;
    World& w = g.w;
    const std::int64_t h = w.playSound(0, 50, 0, true, 1, nullptr, nullptr);
    // The levels of h after each tick until the ramp has run (a ramp started between ticks takes
    // its first step in the second); the ramp has ended then.
    const auto levels = [&](std::int64_t ramp, std::int64_t period) {
        std::vector<std::int64_t> seen;
        for (std::int64_t i = 0; i <= period; ++i) {
            g.tick();
            seen.push_back(g.level(h));
        }
        EXPECT_FALSE(live(g.vm(), ramp));
        return seen;
    };
    using Levels = std::vector<std::int64_t>;

    std::int64_t ramp = w.cmdOvertime("MODIFYVOLUMEOVERTIME", {I(h), I(100), I(0), I(10)});
    ASSERT_NE(ramp, 0);
    EXPECT_EQ(g.level(h), 100);
    EXPECT_EQ(levels(ramp, 10), (Levels{100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}));

    w.cmdAudio("SETVOLUME", {I(h), I(50)});
    ramp = w.cmdOvertime("MODIFYVOLUMEOVERTIME", {I(h), I(-3), I(10)});  // 1 every 3 ticks, 3 in all
    EXPECT_EQ(levels(ramp, 10), (Levels{50, 50, 50, 49, 49, 49, 48, 48, 48, 47, 47}));
    ramp = w.cmdOvertime("MODIFYVOLUMEOVERTIME", {I(h), I(4), I(10)});  // 1 every 2 ticks, 5 in all
    EXPECT_EQ(levels(ramp, 10), (Levels{47, 47, 48, 48, 49, 49, 50, 50, 51, 51, 52}));
    // Steps and a remainder: 25 over 10 ticks is 2 a tick and 5 more at the end.
    ramp = w.cmdOvertime("MODIFYVOLUMEOVERTIME", {I(h), I(25), I(10)});
    EXPECT_EQ(levels(ramp, 10), (Levels{52, 54, 56, 58, 60, 62, 64, 66, 68, 70, 77}));

    // A falling ramp that steps more often than its change ends at 0, never at full volume: 6
    // over 10 ticks steps 10 times.
    w.cmdAudio("SETVOLUME", {I(h), I(3)});
    ramp = w.cmdOvertime("MODIFYVOLUMEOVERTIME", {I(h), I(-6), I(10)});
    EXPECT_EQ(levels(ramp, 10), (Levels{3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // And a rising one that overshoots stops at 255; a start beyond the range is clamped too.
    ramp = w.cmdOvertime("MODIFYVOLUMEOVERTIME", {I(h), I(-1), I(300), I(2)});
    EXPECT_EQ(g.level(h), 0);
    EXPECT_EQ(levels(ramp, 2), (Levels{0, 150, 255}));

    // Nothing to ramp: a warning, once per text, and 0.
    for (const std::vector<ScriptValue>& args :
         std::vector<std::vector<ScriptValue>>{{I(h), I(0), I(10)}, {I(h), I(5), I(0)}, {I(h), I(7), I(7), I(5)}, {}}) {
        EXPECT_EQ(w.cmdOvertime("MODIFYVOLUMEOVERTIME", args), 0);
        EXPECT_EQ(w.cmdOvertime("MODIFYPITCHOVERTIME", args), 0);
    }
    EXPECT_EQ(w.warnings(), (std::vector<std::string>{"MODIFYVOLUMEOVERTIME: nothing to ramp (error 0x3a)",
                                                      "MODIFYPITCHOVERTIME: nothing to ramp (error 0x3a)"}));
}

TEST(AudioStatements, RampsAreProcessesThatOutliveTheirSounds) {
    AudioGame g;
    World& w = g.w;
    // A script waits on a pitch ramp; the ramp sets its start at once and runs its whole period.
    const std::int64_t h = w.playSound(g.drone(), 255, 0, true, 1, nullptr, nullptr);
    g.addScript("{ RAMPER\n\t~2 = MODIFYPITCHOVERTIME ~0 100 40 4\n\tSUSPENDWHILE ~2\n\t~1 = 1\n}\n");
    const auto ramper = g.run("RAMPER", std::nullopt, {I(h)});
    EXPECT_EQ(g.rate(h), 100);
    g.tick(3);
    EXPECT_EQ(g.rate(h), 70);
    // The sound ends halfway; the ramp skips it and still ends on time, releasing its waiter.
    w.stopSound(h);
    const std::size_t rates = w.soundRates.size();
    const std::int64_t ramp = ramper->locals[2].asInt();
    g.tick(1);
    EXPECT_EQ(w.soundRates.size(), rates);
    EXPECT_TRUE(live(g.vm(), ramp));
    g.tick(1);
    EXPECT_FALSE(live(g.vm(), ramp));
    g.tick(1);
    EXPECT_TRUE(ramper->done);
    EXPECT_EQ(ramper->locals[1], I(1));

    // Pitch steps wrap modulo 65536.
    const std::int64_t low = w.playSound(g.drone(), 255, 28, true, 1, nullptr, nullptr);  // rate 2
    w.cmdOvertime("MODIFYPITCHOVERTIME", {I(low), I(-4), I(2)});
    g.tick(3);
    EXPECT_EQ(g.rate(low), 65534);
}

}  // namespace
}  // namespace quarvane
