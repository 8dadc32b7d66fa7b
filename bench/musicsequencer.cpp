// Catching up after a late device change: a new music sequencer is asked for two hours of a
// looping song at once (216,000 polls plus every note of the song), on the main thread.
#include <benchmark/benchmark.h>

#include <memory>

#include "audio/MusicSequencer.h"
#include "support/MusicArchiveWriter.h"
#include "support/XMIDIWriter.h"

namespace {

using namespace quarvane;

// Four bars of four seconds: a melody of eighth notes over a held bass note, volume, pan and a
// bend, and the loop marker after the set-up messages.
Bytes loopingSong() {
    testing::XMIDIWriter song;
    song.program(0, 10).program(1, 33).controller(0, 7, 100).controller(1, 7, 90).controller(0, 10, 40);
    song.controller(0, 120, 126);
    for (int bar = 1; bar <= 4; ++bar) {
        song.controller(0, 119, bar).note(1, 36 + bar, 90, 120);
        for (int n = 0; n < 8; ++n) {
            song.note(0, 60 + (n * 5 + bar) % 12, 100, 14);
            if (n == 4) song.raw({0xE0, 0x00, static_cast<std::uint8_t>(0x40 + bar)});
            song.delay(15);
        }
    }
    return testing::xmidiFile({song.bytes});
}

void BM_MusicSequencerTwoHours(benchmark::State& state) {
    testing::MusicArchiveWriter writer = testing::MusicArchiveWriter::simple();
    writer.generalMIDI[0] = loopingSong();
    writer.songs[0].loopMeasure = 1;
    const auto library = std::make_shared<MusicLibrary>(writer.write(), MusicArrangement::generalMIDI);
    std::size_t events = 0;
    for (auto _ : state) {
        MusicSequencer sequencer(library, 100);
        sequencer.request(0, 0.0);
        const std::vector<MusicMIDIEvent> out = sequencer.advance(2 * 60 * 60.0);
        events = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_MusicSequencerTwoHours)->Unit(benchmark::kMillisecond);

}  // namespace
