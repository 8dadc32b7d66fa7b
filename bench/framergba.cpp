// Converting an indexed picture to RGBA bytes, as the shell does on every redraw, for the game
// picture (320 x 200) and a high-resolution one (1280 x 800); beside it, for scale, a memcpy of
// the same output size and a plain loop that reads each pixel's three palette bytes and writes
// its four output bytes. The counter ns/pixel is the time per pixel.
#include <benchmark/benchmark.h>

#include <cstring>

#include "host/FrameRGBA.h"

namespace {

using namespace quarvane;

struct Picture {
    Bytes pixels;
    Bytes palette = Bytes(768);

    explicit Picture(std::size_t count) : pixels(count) {
        std::uint32_t x = 12345;
        for (auto& p : pixels) {
            x = x * 1103515245u + 12345u;
            p = static_cast<std::uint8_t>(x >> 24);
        }
        for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 5 + 3);
    }
};

std::size_t pixelCount(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1));
}

void perPixel(benchmark::State& state) {
    state.counters["ns/pixel"] = benchmark::Counter(static_cast<double>(pixelCount(state)) * 1e-9,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void convert(benchmark::State& state) {
    const Picture picture(pixelCount(state));
    Bytes out;
    for (auto _ : state) {
        FrameRGBA::convert(picture.pixels, picture.palette, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perPixel(state);
}

void memcpyOutput(benchmark::State& state) {
    const Bytes source(pixelCount(state) * 4, 7);
    Bytes out(source.size());
    for (auto _ : state) {
        std::memcpy(out.data(), source.data(), source.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perPixel(state);
}

void plainLoop(benchmark::State& state) {
    const Picture picture(pixelCount(state));
    Bytes out(picture.pixels.size() * 4);
    for (auto _ : state) {
        const std::uint8_t* pal = picture.palette.data();
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            const std::size_t c = picture.pixels[i] * std::size_t{3};
            out[4 * i] = pal[c];
            out[4 * i + 1] = pal[c + 1];
            out[4 * i + 2] = pal[c + 2];
            out[4 * i + 3] = 255;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perPixel(state);
}

}  // namespace

BENCHMARK(convert)->Args({320, 200})->Args({1280, 800});
BENCHMARK(memcpyOutput)->Args({320, 200})->Args({1280, 800});
BENCHMARK(plainLoop)->Args({320, 200})->Args({1280, 800});
