// The effects mixer: its sample timeline, levels and clipping, loops, releases, rates, volume
// envelopes, the offline mix of a world's sound history, rendering beside a syncing main thread and
// a render that allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "audio/SoundBank.h"
#include "audio/SoundMixer.h"
#include "game/Settings.h"
#include "support/AllocationCounter.h"
#include "script/ScriptVM.h"
#include "support/AudioProbes.h"
#include "support/WorldHarness.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::allocationsOf;
using testing::MiniGame;
using testing::onset;
using testing::SoundSampleSpec;
using testing::WorldHarness;
using testing::zeroCrossings;
using Pcm = std::vector<std::int8_t>;

constexpr std::int64_t pad = 2048;
constexpr std::int64_t perTick = 735;

SoundSample sample(std::int64_t rate, std::int64_t loopStart = 0, std::int64_t loopEnd = 0) {
    SoundSample s;
    s.rate = rate;
    s.loopStart = loopStart;
    s.loopEnd = loopEnd;
    return s;
}

// PCM whose value at position k is k - 64 (distinct values, so a position shows in the output).
Pcm ramp(int length) {
    Pcm pcm;
    for (int k = 0; k < length; ++k) pcm.push_back(static_cast<std::int8_t>(k - 64));
    return pcm;
}

Pcm sine(int length, double frequency, int rate) {
    const Bytes bytes = testing::sinePcm(length, frequency, rate, 100);
    return Pcm(bytes.begin(), bytes.end());
}

// A PCM value at a level, as the mixer scales it.
std::int16_t scaled(double value, double level) {
    return static_cast<std::int16_t>(std::nearbyint(value * 256.0 * (level / 255.0)));
}

std::vector<std::int16_t> render(SoundMixer& mixer, std::int64_t count) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(count), 12345);
    mixer.render(out);
    return out;
}

std::vector<std::int16_t> slice(const std::vector<std::int16_t>& out, std::int64_t from, std::int64_t count) {
    return {out.begin() + from, out.begin() + from + count};
}

TEST(SoundMixer, SoundsStartAtTheSampleOfTheirTickAndLateSyncsKeepUp) {
    SoundMixer mixer;
    mixer.reset(pad);
    mixer.play(sample(22050), Pcm(100, 50), 30, 255, 0, 1, false);
    const auto out = render(mixer, 30000);
    EXPECT_EQ(onset(out, 0), static_cast<std::size_t>(pad + 22050));
    EXPECT_EQ(out[pad + 22050 + 99], scaled(50, 254));
    EXPECT_EQ(out[pad + 22050 + 100], 0);
    EXPECT_EQ(mixer.playhead(), 30000);

    // Events of ticks 10 and 12 arrive after their samples were rendered: the first is moved to
    // 2048 samples after the playhead and the second keeps its two ticks of distance.
    mixer.keepUp(10, pad);
    mixer.play(sample(22050), Pcm(10, 50), 10, 255, 0, 2, false);
    mixer.play(sample(22050), Pcm(10, -50), 12, 255, 0, 3, false);
    mixer.keepUp(12, pad);  // on time now: nothing moves
    const auto late = render(mixer, 5000);
    EXPECT_EQ(onset(late, 0), static_cast<std::size_t>(pad));
    EXPECT_EQ(late[pad], scaled(50, 254));
    EXPECT_EQ(onset(slice(late, pad + 10, 2900), 0), static_cast<std::size_t>(2 * perTick - 10));
    EXPECT_EQ(late[pad + 2 * perTick], scaled(-50, 254));

    // A reset puts tick 0 2048 samples after the playhead and drops every voice.
    mixer.play(sample(22050), Pcm(100000, 50), 100, 255, 0, 4, true);
    mixer.reset(pad);
    EXPECT_TRUE(mixer.voiceList().empty());
    mixer.play(sample(22050), Pcm(10, 50), 0, 255, 0, 5, false);
    EXPECT_EQ(onset(render(mixer, 3000), 0), static_cast<std::size_t>(pad));
}

TEST(SoundMixer, FullScaleValuesScaleAndClip) {
    struct Case {
        std::vector<std::int8_t> voices;  // one constant voice of each value
        std::int16_t mixed;
    };
    const std::vector<Case> cases{
        {{127}, 32385},        // 127 x 256 x 254 / 255 = 32384.502
        {{127, 127}, 32767},   // clipped
        {{-128}, -32639},      // -32639.498
        {{-128, -128}, -32768},
        {{127, -128}, -255},  // 32384.502 - 32639.498
    };
    for (const Case& c : cases) {
        SoundMixer mixer;
        std::int64_t handle = 1;
        for (const std::int8_t v : c.voices) mixer.play(sample(22050), Pcm(8, v), 0, 255, 0, handle++, false);
        EXPECT_EQ(render(mixer, 4)[2], c.mixed) << c.voices.size() << " voices of " << int{c.voices[0]};
    }
}

TEST(SoundMixer, EffectsLevelReachesOnlyVoicesLevelledAfterIt) {
    SoundMixer mixer;
    mixer.setLevel(0, 80);  // replaces the first level
    mixer.play(sample(22050), Pcm(40000, 20), 0, 255, 0, 1, false);
    mixer.setLevel(10, 50);
    mixer.play(sample(22050), Pcm(40000, 20), 9, 255, 0, 2, false);   // before the change
    mixer.play(sample(22050), Pcm(40000, 20), 10, 255, 0, 3, false);  // from it on
    mixer.setLevel(20, 0);
    mixer.play(sample(22050), Pcm(40000, 20), 20, 255, 0, 4, false);
    mixer.setVolume(1, 12, 255);  // re-levelled at sfx 50
    const auto voices = mixer.voiceList();
    ASSERT_EQ(voices.size(), 4U);
    const auto at = [](std::int64_t percent, std::size_t volume) { return MasterVolume::table(percent)[volume]; };
    EXPECT_EQ(voices[0].volume, at(80, 255));
    EXPECT_EQ(voices[1].volume, at(80, 255));
    EXPECT_EQ(voices[2].volume, at(50, 255));
    EXPECT_EQ(voices[3].volume, 0);
    EXPECT_EQ(voices[0].ys.back(), at(50, 255));
    EXPECT_EQ(voices[1].ys, std::vector<double>{});

    // Volumes outside 0..255 are clamped before the table.
    mixer.play(sample(22050), Pcm(4, 1), 30, 300, 0, 5, false);
    mixer.play(sample(22050), Pcm(4, 1), 30, -3, 0, 6, false);
    EXPECT_EQ(mixer.voiceList()[4].volume, 0);  // sfx 0
    mixer.setLevel(30, 100);
    mixer.setVolume(5, 31, 300);
    mixer.setVolume(6, 31, -3);
    EXPECT_EQ(mixer.voiceList()[4].ys.back(), 254);
    EXPECT_EQ(mixer.voiceList()[5].ys.back(), 0);

    // At sfx 0 the new voice adds nothing: only the first three sound at tick 25, at levels 126,
    // 203 and 126: 20 x 256 x (126 + 203 + 126) / 255 = 9135.69.
    const auto out = render(mixer, 26 * perTick);
    EXPECT_EQ(out[25 * perTick], 9136);
}

TEST(SoundMixer, LoopsRepeatUntilStoppedOrReleased) {
    const Pcm pcm = ramp(48);  // loop 16..32
    {
        SoundMixer mixer;
        mixer.play(sample(22050, 16, 32), pcm, 0, 255, 0, 7, true);
        const auto out = render(mixer, 2000);
        for (int f = 0; f < 32; ++f) ASSERT_EQ(out[f], scaled(f - 64, 254)) << f;
        for (int f = 32; f < 2000; ++f) ASSERT_EQ(out[f], out[f - 16]) << f;  // period loopEnd - loopStart
        EXPECT_EQ(out[32], scaled(16 - 64, 254));
        mixer.stop(7, 3);  // cut at sample 2205
        const auto rest = render(mixer, 1000);
        EXPECT_NE(rest[204], 0);
        EXPECT_EQ(rest[205], 0);
        EXPECT_TRUE(mixer.voiceList().empty());
    }
    {
        // Started as a loop, but its loop start is not before its end: it plays once.
        SoundMixer mixer;
        mixer.play(sample(22050, 32, 32), pcm, 0, 255, 0, 7, true);
        mixer.play(sample(22050, 40, 20), pcm, 0, 255, 0, 8, true);
        const auto out = render(mixer, 100);
        EXPECT_EQ(out[47], 2 * scaled(47 - 64, 254));
        EXPECT_EQ(out[48], 0);
        EXPECT_TRUE(mixer.voiceList().empty());
    }
    {
        // Released at sample 735 (frame 735, raw 735, folded 16 + 719 % 16 = 31): it plays on from
        // position 31 to the last value, 47, and ends.
        SoundMixer mixer;
        mixer.play(sample(22050, 16, 32), pcm, 0, 255, 0, 7, true);
        mixer.release(7, 1);
        const auto out = render(mixer, 1000);
        EXPECT_EQ(out[734], scaled(30 - 64, 254));
        for (int j = 0; j <= 16; ++j) ASSERT_EQ(out[735 + j], scaled(31 + j - 64, 254)) << j;
        EXPECT_EQ(out[735 + 17], 0);
        EXPECT_TRUE(mixer.voiceList().empty());
    }
    {
        // A voice that does not loop ignores a release; a loop whose end lies past its PCM holds the
        // last value up to the loop's end.
        SoundMixer mixer;
        mixer.play(sample(22050, 16, 32), pcm, 0, 255, 0, 7, false);
        mixer.release(7, 0);
        mixer.play(sample(22050, 40, 60), pcm, 0, 255, 0, 8, true);
        const auto out = render(mixer, 200);
        EXPECT_EQ(out[47], 2 * scaled(47 - 64, 254));
        for (int f = 48; f < 60; ++f) ASSERT_EQ(out[f], scaled(47 - 64, 254)) << f;
        EXPECT_EQ(out[60], scaled(40 - 64, 254));
        EXPECT_EQ(mixer.voiceList().size(), 1U);
    }
}

TEST(SoundMixer, RateChangesMoveThePlaybackSpeed) {
    const Pcm tone = sine(11025, 441, 11025);  // 441 Hz at 11025 samples a second, whole periods
    SoundMixer mixer;
    mixer.play(sample(11025, 0, 11025), tone, 0, 255, 0, 1, true);
    const auto before = render(mixer, 22050);
    mixer.setRate(1, 30, 22050);
    const auto after = render(mixer, 22050);
    EXPECT_NEAR(testing::frequency(before, 22050), 441, 0.5);
    EXPECT_NEAR(testing::frequency(after, 22050), 882, 1);
    EXPECT_NEAR(static_cast<double>(zeroCrossings(after)), 2.0 * static_cast<double>(zeroCrossings(before)), 4);

    // Rate 0 holds one value until the voice is stopped.
    mixer.setRate(1, 61, 0);
    mixer.stop(1, 62);
    const auto held = render(mixer, 3 * perTick);
    EXPECT_NE(held[perTick], 0);
    for (std::size_t k = perTick + 1; k < 2 * perTick; ++k) ASSERT_EQ(held[k], held[perTick]) << k;
    EXPECT_NE(held[perTick - 1], held[perTick]);
    EXPECT_EQ(held[2 * perTick], 0);

    // The new segment continues from the raw position at the change.
    SoundMixer twice;
    twice.play(sample(22050), ramp(2000), 0, 255, 0, 2, false);
    twice.setRate(2, 1, 44100);
    const SoundMixer::Voice voice = twice.voiceList().front();
    EXPECT_EQ(voice.rawPos(735), 735);
    EXPECT_EQ(voice.rawPos(745), 755);
    EXPECT_EQ(voice.rawPos(10), 10);
}

TEST(SoundMixer, VolumeChangesGlideOverTheTickBefore) {
    SoundMixer mixer;
    mixer.play(sample(22050), Pcm(20000, 100), 0, 255, 0, 1, false);
    mixer.setVolume(1, 10, 0);
    const auto out = render(mixer, 12 * perTick);
    const std::int16_t full = scaled(100, 254);
    EXPECT_EQ(out[9 * perTick], full);
    EXPECT_EQ(out[9 * perTick + 367], scaled(100, 254.0 * (735 - 367) / 735));
    EXPECT_EQ(out[10 * perTick], 0);
    EXPECT_EQ(out[11 * perTick], 0);

    // Two changes in one tick keep the second: a glide from 0 to 127 over tick 13.
    mixer.setVolume(1, 14, 255);
    mixer.setVolume(1, 14, 128);
    const auto voice = mixer.voiceList().front();
    EXPECT_EQ(voice.ys, (std::vector<double>{254, 254, 0, 0, 127}));
    EXPECT_EQ(voice.xs.back(), 14.0 / 30);
    const auto next = render(mixer, 3 * perTick);
    EXPECT_EQ(next[0], 0);
    EXPECT_EQ(next[2 * perTick], scaled(100, 127));

    // A change at the voice's own start tick sets its level at once.
    SoundMixer fresh;
    fresh.play(sample(22050), Pcm(100, 100), 0, 255, 0, 3, false);
    fresh.setVolume(3, 0, 64);
    EXPECT_EQ(render(fresh, 2)[0], scaled(100, 63));
}

TEST(SoundMixer, AnEmptyBlockOnlyDropsVoicesThatHaveEnded) {
    SoundMixer mixer;
    mixer.play(sample(22050), Pcm(100000, 10), 0, 255, 0, 1, true);
    mixer.play(sample(22050), Pcm(100000, 10), 0, 255, 0, 2, true);
    mixer.play(sample(22050), Pcm(100000, 10), 5, 255, 0, 3, true);
    mixer.play(sample(22050), Pcm(1, 10), 0, 255, 0, 4, false);  // fewer than 2 values: skipped
    mixer.play(sample(22050), Pcm(), 0, 255, 0, 5, false);
    EXPECT_EQ(mixer.voiceList().size(), 3U);
    render(mixer, perTick);
    mixer.stop(1, 1);   // its end is the playhead
    mixer.stop(2, 2);   // still ahead
    mixer.stop(99, 0);  // no such voice
    mixer.render({});
    EXPECT_EQ(mixer.playhead(), perTick);
    const auto voices = mixer.voiceList();
    ASSERT_EQ(voices.size(), 2U);
    EXPECT_EQ(voices[0].handle, 2);
    EXPECT_EQ(voices[1].handle, 3);  // starts later: stays
}

// The standard game with one more sample, TONE: 2205 samples (three ticks) of the value 100 at
// 22050 samples a second.
MiniGame withTone() {
    MiniGame mini = MiniGame::standard();
    mini.samples->push_back(SoundSampleSpec{Bytes(2205, 100), 22050, 0, 0, std::nullopt});
    mini.sampleNames.push_back("TONE");
    return mini;
}

TEST(SoundMixer, MixRendersAWorldsSoundHistory) {
    WorldHarness h(withTone());
    World& w = h.world();
    const auto tone = static_cast<std::int64_t>(w.soundBank()->samples.size()) - 1;
    h.tick(3);
    w.playSound(tone, 255, 0, false, 1, nullptr, nullptr);
    h.tick(37);
    const std::int64_t second = w.playSound(tone, 255, 0, false, 1, nullptr, nullptr);
    w.soundVolumes.push_back(SoundVolume{41, second, 128});
    h.tick(20);
    w.applyAudio(50, 100);  // from tick 61 on
    h.tick(1);
    w.playSound(tone, 255, 0, false, 1, nullptr, nullptr);
    h.tick(9);
    const std::int64_t cut = w.playSound(tone, 255, 0, false, 1, nullptr, nullptr);
    h.tick(1);
    w.stopSound(cut);

    const auto out = SoundMixer::mix(w, *w.soundBank(), 80);
    ASSERT_EQ(out.size(), 80U * perTick);
    EXPECT_EQ(onset(out, 0), static_cast<std::size_t>(3 * perTick));
    EXPECT_EQ(out[3 * perTick + 2204], scaled(100, 254));
    EXPECT_EQ(out[3 * perTick + 2205], 0);
    // The second glides to level 127 over tick 40.
    EXPECT_EQ(onset(slice(out, 6 * perTick, 74 * perTick), 0), static_cast<std::size_t>(34 * perTick));
    EXPECT_EQ(out[40 * perTick], scaled(100, 254));
    EXPECT_EQ(out[41 * perTick], scaled(100, 127));
    // At sfx 50 the third plays at 126; the fourth is stopped after one tick.
    EXPECT_EQ(out[61 * perTick], scaled(100, 126));
    EXPECT_EQ(out[70 * perTick + 734], scaled(100, 126));
    EXPECT_EQ(out[71 * perTick], 0);
    EXPECT_EQ(SoundMixer::mix(w, *w.soundBank(), 0).size(), 0U);
    EXPECT_EQ(SoundMixer::mix(w, *w.soundBank(), 1).size(), 735U);

    // In another language's bank (two samples) TONE's number names nothing: those sounds are
    // skipped, nothing is read outside the bank.
    w.settings->language = "G";
    const auto german = SoundMixer::mix(w, *w.soundBank(), 80);
    EXPECT_TRUE(std::all_of(german.begin(), german.end(), [](std::int16_t x) { return x == 0; }));
}

TEST(SoundMixer, SyncTakesOnlyNewEntries) {
    WorldHarness h(withTone());
    World& w = h.world();
    const auto tone = static_cast<std::int64_t>(w.soundBank()->samples.size()) - 1;
    SoundMixer mixer;
    mixer.reset(pad);
    const std::int64_t first = w.playSound(tone, 255, 0, false, 1, nullptr, nullptr);
    mixer.sync(w, *w.soundBank());
    mixer.sync(w, *w.soundBank());
    EXPECT_EQ(mixer.voiceList().size(), 1U);
    const std::int64_t loop = w.playSound(0, 200, 0, true, 1, nullptr, nullptr);  // BOOM loops
    w.soundVolumes.push_back(SoundVolume{0, first, 10});
    w.soundRates.push_back(SoundRate{0, loop, 5000});
    w.soundReleases.push_back(TickHandle{1, loop});
    w.soundStops.push_back(TickHandle{2, first});
    mixer.sync(w, *w.soundBank());
    const auto voices = mixer.voiceList();
    ASSERT_EQ(voices.size(), 2U);
    EXPECT_FALSE(voices[0].loops);
    EXPECT_TRUE(voices[1].loops);
    EXPECT_EQ(voices[1].loopStart, 16);
    EXPECT_EQ(voices[1].loopEnd, 48);
    EXPECT_EQ(voices[1].step, 11025.0 / 22050);
    EXPECT_EQ(voices[0].ys, std::vector<double>{9});
    EXPECT_EQ(voices[1].segs.size(), 1U);
    EXPECT_EQ(voices[1].release, pad + perTick);
    EXPECT_EQ(voices[0].end, pad + 2 * perTick);
    mixer.sync(w, *w.soundBank());
    EXPECT_EQ(mixer.voiceList()[1].segs.size(), 1U);
}

TEST(SoundMixer, RendersOnTheAudioThreadWhileTheMainThreadSyncs) {
    WorldHarness h(withTone());
    World& w = h.world();
    const auto tone = static_cast<std::int64_t>(w.soundBank()->samples.size()) - 1;
    SoundMixer mixer;
    mixer.reset(pad);
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> loud{0};
    std::thread audio([&] {
        std::vector<std::int16_t> block(512);
        while (!done.load()) {
            mixer.render(block);
            loud += std::count_if(block.begin(), block.end(), [](std::int16_t x) { return x != 0; });
        }
    });
    for (int t = 0; t < 150; ++t) {
        const std::int64_t handle = w.playSound(t % 3 == 0 ? 0 : tone, 200, t % 7 * 100, t % 3 == 0, 1, nullptr, nullptr);
        if (t % 3 == 0) w.soundRates.push_back(SoundRate{h.vm().tick, handle, 8000 + t});
        if (t % 5 == 0) w.soundVolumes.push_back(SoundVolume{h.vm().tick, handle, t});
        if (t % 4 == 0) w.stopSound(handle);
        mixer.keepUp(h.vm().tick, pad);
        mixer.sync(w, *w.soundBank());
        h.tick();
        mixer.playhead();
    }
    // Let the audio thread reach the last sounds.
    const std::int64_t until = mixer.playhead() + 3 * pad;
    while (mixer.playhead() < until) std::this_thread::yield();
    done = true;
    audio.join();
    EXPECT_GT(loud.load(), 0);
}

TEST(SoundMixer, RenderAllocatesNothingAfterWarmUp) {
    SoundMixer mixer;
    for (std::int64_t v = 0; v < 8; ++v) {
        const bool loops = v % 2 == 0;
        mixer.play(sample(11025, 100, 1000), sine(loops ? 2000 : 3000, 300 + 50 * static_cast<double>(v), 11025), v, 200, 0,
                   v + 1, loops);
        for (std::int64_t t = 1; t < 12; t += 2) mixer.setVolume(v + 1, t, 100 + 10 * t);
        if (loops) mixer.setRate(v + 1, 4, 15000);
    }
    mixer.release(1, 6);
    std::vector<std::int16_t> block(SoundMixer::scratchSamples);
    mixer.render(block);  // warm-up
    EXPECT_EQ(mixer.voiceList().size(), 8U);
    EXPECT_EQ(allocationsOf([&] { mixer.render(block); }), 0);
    EXPECT_LT(mixer.voiceList().size(), 8U);  // voices finished and were removed within it
    EXPECT_EQ(allocationsOf([&] { mixer.render(block); }), 0);
    EXPECT_GT(allocationsOf([] { delete new std::vector<int>(10); }), 0);  // the counter counts

    // A larger block still renders (growing the buffer).
    std::vector<std::int16_t> large(3 * SoundMixer::scratchSamples, 1);
    mixer.render(large);
    EXPECT_EQ(mixer.playhead(), 6 * static_cast<std::int64_t>(SoundMixer::scratchSamples));
}

}  // namespace
}  // namespace quarvane
