// The art build's work per cel, with the stub upscaler (nearest x4) in place of the model:
// a whole 320 x 200 room background at 4x (enlarge, guide, constrain, smoothed; no file written),
// dilate of a 320 x 200 picture from one solid pixel, and the level-9 encoding of a 1280 x 800 cel.
#include <benchmark/benchmark.h>

#include "hires/PixelFilter.h"
#include "hires/PixelPackBuilder.h"
#include "support/StubUpscaler.h"

namespace {

using namespace quarvane;

constexpr int width = 320;
constexpr int height = 200;

// A room-like picture: bands of shaded colour ramps with some noise, so neighbourhoods hold several
// indices; and a palette of ramps.
Bytes background() {
    Bytes pixels(width * height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int ramp = (x / 40 + y / 50) % 8;
            pixels[std::size_t(y * width + x)] = static_cast<std::uint8_t>(ramp * 32 + (x + y) / 24 % 28 + (noise >> 30));
        }
    }
    return pixels;
}

Bytes rampPalette() {
    Bytes palette;
    for (int i = 0; i < 256; ++i) {
        const int shade = (i % 32) * 8;
        palette.push_back(static_cast<std::uint8_t>((i / 32 & 1) ? shade : shade / 2));
        palette.push_back(static_cast<std::uint8_t>((i / 32 & 2) ? shade : shade / 3));
        palette.push_back(static_cast<std::uint8_t>((i / 32 & 4) ? shade : shade / 4));
    }
    return palette;
}

PixelPackBuilder builder(int factor) {
    return PixelPackBuilder(GameFolder("."), "unused", factor, std::make_shared<testing::StubUpscaler>(), std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt, 0xC0000000, 24);
}

void BM_Background4x(benchmark::State& state) {
    const PixelPackBuilder b = builder(4);
    const Bytes pixels = background(), palette = rampPalette();
    const std::vector<int> indices(pixels.begin(), pixels.end());
    Bytes rgb(3 * pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) std::copy_n(palette.begin() + 3 * pixels[i], 3, rgb.begin() + std::ptrdiff_t(3 * i));
    const Bytes mask(pixels.size(), 1);
    for (auto _ : state) {
        Bytes up = b.enlarge(pixels, width, height);
        const auto guide = b.guide(rgb, width, height);
        const auto constrained = PixelFilter::constrain(indices, width, height, guide, palette, std::nullopt, 4);
        for (std::size_t i = 0; i < up.size(); ++i) up[i] = static_cast<std::uint8_t>(constrained[i]);
        const auto cel = b.smoothed(up, mask, width, height);
        benchmark::DoNotOptimize(cel.pixels.data());
    }
}
BENCHMARK(BM_Background4x)->Unit(benchmark::kMillisecond);

void BM_DilateFromOnePixel(benchmark::State& state) {
    Bytes rgb(3 * width * height, 0);
    Bytes solid(width * height, 0);
    solid[100 * width + 160] = 1;
    rgb[3 * (100 * width + 160)] = 200;
    for (auto _ : state) {
        const Bytes out = PixelPackBuilder::dilate(rgb, solid, width, height);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DilateFromOnePixel)->Unit(benchmark::kMillisecond);

void BM_EncodeCel1280x800(benchmark::State& state) {
    const PixelPackBuilder b = builder(4);
    const Bytes up = b.enlarge(background(), width, height);
    const Bytes mask(up.size(), 1);
    for (auto _ : state) {
        const Bytes file = PixelPackBuilder::encode(width * 4, height * 4, up, mask);
        benchmark::DoNotOptimize(file.data());
    }
}
BENCHMARK(BM_EncodeCel1280x800)->Unit(benchmark::kMillisecond);

}  // namespace
