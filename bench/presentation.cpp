// The presentation of one drawn frame: the shake of the 320 x 200 picture (and of a
// high-resolution frame at scale 4) followed by the palette cut test and the output palette, as
// the host runs it before every redraw; and the output palette alone.
#include <benchmark/benchmark.h>

#include "hires/HiResFrame.h"
#include "render/Presentation.h"
#include "support/WorldHarness.h"
#include "world/World.h"

namespace {

using namespace quarvane;

Framebuffer stripes() {
    Framebuffer fb;
    for (std::size_t i = 0; i < fb.pixels.size(); ++i) fb.pixels[i] = static_cast<std::uint8_t>((i % 320) / 5 + i / 320);
    for (std::size_t i = 0; i < fb.palette.size(); ++i) fb.palette[i] = static_cast<std::uint8_t>(i * 5);
    return fb;
}

void frame(benchmark::State& state) {
    testing::WorldHarness h;
    World& w = h.world();
    w.presentation.rumbleAmp = 6;  // an automatic shake: shifts and steps every frame
    w.presentation.cp = {4, 0, -3};
    const Framebuffer source = stripes();
    const int scale = static_cast<int>(state.range(0));
    Framebuffer fb = source;
    std::optional<HiResFrame> hi = scale > 1 ? std::optional<HiResFrame>(HiResFrame(source, scale)) : std::nullopt;
    // The same picture is shaken again each frame: its content does not change the work.
    for (auto _ : state) {
        w.applyPresentation(fb, hi ? &*hi : nullptr);
        benchmark::DoNotOptimize(fb.pixels.data());
        benchmark::DoNotOptimize(fb.palette.data());
    }
}

void outputPalette(benchmark::State& state) {
    const Framebuffer source = stripes();
    const std::vector<std::int64_t> cp{4, 0, -3};
    for (auto _ : state) {
        Bytes out = Presentation::palette(source.palette, 45, cp, PaletteFade::scale(200));
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(frame)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(outputPalette)->Unit(benchmark::kMicrosecond);
