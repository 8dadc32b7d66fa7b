// The General MIDI stream's work on the audio thread: 32 sustained organ notes of the General MIDI
// SoundFont rendered in 1024-frame feed blocks, against FluidSynth's bare fluid_synth_write_float
// over the same notes and settings. The stream gets a controller message every 64 frames, each
// landing inside the block, on a channel without voices: what is measured is the stream's own cost
// (queue, lock, rendering in pieces), not FluidSynth's work for a controller of sounding notes. "realtime" is the multiple of real time (44100 frames a second) one
// core reaches.
#include <benchmark/benchmark.h>

#include <fluidsynth.h>

#include <array>
#include <cstdint>
#include <vector>

#include "shell/GMStream.h"
#include "support/Command.h"

namespace {

using namespace quarvane;

constexpr int frames = 1024;
constexpr int notes = 32;
constexpr int organ = 19;  // sustains for as long as the key is held

void report(benchmark::State& state) {
    const double rendered = static_cast<double>(state.iterations()) * frames;
    state.SetItemsProcessed(static_cast<std::int64_t>(rendered));
    state.counters["realtime"] = benchmark::Counter(rendered / GMStream::sampleRate, benchmark::Counter::kIsRate);
}

void BM_GMStreamRender(benchmark::State& state) {
    GMStream stream;
    if (!stream.load(testing::readFile(QUARVANE_BENCH_SOUNDFONT))) {
        state.SkipWithError("the SoundFont did not load");
        return;
    }
    const std::array<std::uint8_t, 2> program{0xC0, organ};
    stream.send(program, 0);
    for (int k = 0; k < notes; ++k) {
        const std::array<std::uint8_t, 3> on{0x90, static_cast<std::uint8_t>(40 + k), 100};
        stream.send(on, 0);
    }
    std::vector<float> buffer(2 * frames);
    std::uint8_t value = 0;
    for (auto _ : state) {
        for (int f = 0; f < frames; f += 64) {
            const std::array<std::uint8_t, 3> cc{0xB1, 1, static_cast<std::uint8_t>(value++ & 0x7F)};
            stream.send(cc, static_cast<double>(f) / GMStream::sampleRate);
        }
        stream.render(buffer.data(), frames);
        benchmark::DoNotOptimize(buffer.data());
    }
    report(state);
}
BENCHMARK(BM_GMStreamRender)->Unit(benchmark::kMicrosecond);

// The same font, settings and notes straight on FluidSynth, no messages while rendering.
void BM_BareFluidSynthWrite(benchmark::State& state) {
    // As the stream does: no audio driver of FluidSynth's own is ever probed.
    const char* noDrivers[] = {nullptr};
    fluid_audio_driver_register(noDrivers);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", GMStream::sampleRate);
    fluid_settings_setint(settings, "synth.audio-channels", 1);
    fluid_settings_setint(settings, "synth.audio-groups", 1);
    fluid_settings_setint(settings, "synth.polyphony", GMStream::voices);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setnum(settings, "synth.gain", GMStream::gain);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (fluid_synth_sfload(synth, QUARVANE_BENCH_SOUNDFONT, 1) == FLUID_FAILED) {
        state.SkipWithError("the SoundFont did not load");
    } else {
        fluid_synth_program_change(synth, 0, organ);
        for (int k = 0; k < notes; ++k) fluid_synth_noteon(synth, 0, 40 + k, 100);
        std::vector<float> buffer(2 * frames);
        for (auto _ : state) {
            fluid_synth_write_float(synth, frames, buffer.data(), 0, 2, buffer.data(), 1, 2);
            benchmark::DoNotOptimize(buffer.data());
        }
        report(state);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
BENCHMARK(BM_BareFluidSynthWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
