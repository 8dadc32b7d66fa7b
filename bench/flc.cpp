// Decoding a 100-frame 320 x 200 animation: a full first frame, then word and line deltas of a
// moving square over a noisy background, with a palette change every 10 frames.
#include <benchmark/benchmark.h>

#include <random>

#include "formats/FlicDecoder.h"
#include "support/FlcWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::testing::FlcChunk;
using quarvane::testing::FlcWriter;

constexpr int width = 320, height = 200, frames = 100;

Bytes makeAnimation() {
    std::mt19937 random(1);
    Bytes background(width * height);
    // About one pixel in eight gets a random value and the rest are 40, so deltas see scattered
    // changes.
    for (auto& b : background) b = static_cast<std::uint8_t>(random() % 8 == 0 ? random() : 40);
    Bytes palette(768);
    // One random palette, sent again at every tenth frame.
    for (auto& c : palette) c = static_cast<std::uint8_t>(random());
    FlcWriter w(width, height);
    Bytes previous;
    for (int f = 0; f < frames; ++f) {
        Bytes p = background;
        // An 80-row by 100-column square moving one row down and two columns right each frame; at
        // f = 99 it covers rows 119 to 198 and columns 198 to 297, still inside the picture.
        for (int y = 20 + f; y < 100 + f; ++y) {
            // Filling with f changes the square's colour every frame as well as its place.
            for (int x = 2 * f; x < 100 + 2 * f; ++x) p[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(f);
        }
        std::vector<FlcChunk> chunks;
        // Frames 0, 10, ..., 90 carry a palette chunk, ten in all.
        if (f % 10 == 0) chunks.push_back(FlcWriter::fullPalette(palette));
        if (f == 0) {
            // Only the first frame is stored whole; every later one is a delta against the frame
            // before it.
            chunks.push_back(FlcWriter::runs(p, width, height));
        } else if (f % 2 == 1) {
            chunks.push_back(FlcWriter::wordDelta(previous, p, width, height));
        } else {
            chunks.push_back(FlcWriter::lineDelta(previous, p, width, height));
        }
        w.frame(chunks);
        // Kept as the base for the next frame's delta.
        previous = p;
    }
    return w.bytes();
}

void decodeAnimation(benchmark::State& state) {
    const Bytes file = makeAnimation();
    for (auto _ : state) {
        // A new decoder each iteration, so every pass decodes all 100 frames from the first.
        quarvane::FlicDecoder decoder(file);
        while (auto frame = decoder.nextFrame()) benchmark::DoNotOptimize(frame->pixels.data());
    }
    // Iterations times 100 frames, as a rate, gives the frames decoded per second.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * frames, benchmark::Counter::kIsRate);
    state.counters["file bytes"] = static_cast<double>(file.size());
}
BENCHMARK(decodeAnimation)->Unit(benchmark::kMillisecond);

}  // namespace
