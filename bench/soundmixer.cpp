// The effects mixer's work on the audio thread: eight voices (four looping with rate changes, all
// with volume envelopes) rendered in 4096-sample feed blocks. "realtime" is the multiple of real
// time (22050 samples a second) that one core reaches.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "audio/SoundBank.h"
#include "audio/SoundMixer.h"

namespace {

using namespace quarvane;

constexpr std::int64_t blocks = 5;  // a little under one second: no voice ends within it

std::vector<std::int8_t> tone(int length, double period) {
    std::vector<std::int8_t> pcm(static_cast<std::size_t>(length));
    for (int k = 0; k < length; ++k)
        pcm[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(std::lround(100 * std::sin(6.283185307179586 * k / period)));
    return pcm;
}

void build(SoundMixer& mixer) {
    for (std::int64_t v = 0; v < 8; ++v) {
        const bool loops = v < 4;
        SoundSample sample;
        sample.rate = 11025 + 1000 * v;
        sample.loopStart = loops ? 300 : 0;
        sample.loopEnd = loops ? 1800 : 0;
        const std::int64_t handle = v + 1;
        mixer.play(sample, tone(loops ? 2000 : 40000, 20 + 3 * static_cast<double>(v)), 0, 180 + 10 * v, 0, handle, loops);
        for (std::int64_t t = 1; t < 30; t += 2) mixer.setVolume(handle, t, 100 + 5 * t + 3 * v);
        if (loops)
            for (std::int64_t t = 3; t < 30; t += 6) mixer.setRate(handle, t, 9000 + 400 * t + 700 * v);
    }
}

void BM_SoundMixerEightVoices(benchmark::State& state) {
    std::vector<std::int16_t> block(SoundMixer::scratchSamples);
    std::optional<SoundMixer> mixer;
    for (auto _ : state) {
        state.PauseTiming();
        if (mixer && mixer->voiceList().size() != 8) state.SkipWithError("a voice ended early");
        mixer.emplace();  // the old one goes outside the timing
        build(*mixer);
        state.ResumeTiming();
        for (std::int64_t b = 0; b < blocks; ++b) mixer->render(block);
        benchmark::DoNotOptimize(block.data());
    }
    const double samples = static_cast<double>(state.iterations()) * static_cast<double>(blocks * SoundMixer::scratchSamples);
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.counters["realtime"] = benchmark::Counter(samples / SoundMixer::rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoundMixerEightVoices)->Unit(benchmark::kMicrosecond);

}  // namespace
