// One picture's worth of CAM work: decoding a full-screen room background from its CAM file and
// drawing it with 30 sprites over it (half of them translucent, some hanging over the edges).
#include <benchmark/benchmark.h>

#include <random>

#include "formats/CAMFile.h"
#include "formats/CAMImage.h"
#include "formats/Framebuffer.h"
#include "support/CAMWriter.h"

namespace {

using namespace quarvane;

// A room-like picture: broad colour bands with dithering noise, so rows mix runs and literals.
CAMFrame roomPicture() {
    CAMFrame f = testing::solidFrame(320, 200, 0);
    std::mt19937 rng(1);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            int v = 64 + (x / 20 + y / 25) % 32;
            // About three pixels in ten get 0 to 3 added, so values run from 64 up to 64 + 31 + 3
            // = 98.
            if (rng() % 10 < 3) v += static_cast<int>(rng() % 4);
            f.pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(v);
        }
    }
    return f;
}

CAMFrame sprite(int index) {
    CAMFrame f = testing::solidFrame(32, 48, 0, 16, 47);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16, dy = y - 24;
            const auto i = static_cast<std::size_t>(y * 32 + x);
            // Dividing by 2304 gives dx²/16² + dy²/24² < 1: an ellipse 32 wide and 48 tall filling
            // the frame, whose corners stay masked out.
            f.mask[i] = dx * dx * 9 + dy * dy * 4 < 16 * 16 * 9;  // an ellipse
            // Each of seven colour bands starts at a multiple of 32; sprite 0 uses 1 to 20, sprite
            // 6 uses 193 to 212.
            f.pixels[i] = static_cast<std::uint8_t>((index % 7) * 32 + 1 + (x + y) % 20);
        }
    }
    return f;
}

struct Scene {
    Bytes file;
    std::vector<CAMFrame> sprites;
    std::vector<std::pair<int, int>> places;

    Scene() {
        std::vector<Bytes> spriteFrames;
        for (int i = 0; i < 30; ++i) spriteFrames.push_back(testing::camFrame(sprite(i)));
        const Bytes back = testing::camImage({testing::camFrame(roomPicture())});
        // One file holds a 768-byte palette of 20s, the background image BACK and the 30-frame
        // image ACTORS.
        file = testing::camFile(Bytes(768, 20), {{back, "BACK", 0}, {testing::camImage(spriteFrames), "ACTORS", 50}});
        const CAMFile cam(file);
        // The sprites come back out of the encoded file, so the blits draw decoded frames.
        sprites = cam.frames(cam.images[1]);
        // x runs from -20 to 339 and y from 40 to 229: with 32 x 48 sprites, some hang off the
        // left, right or bottom of the 320 x 200 picture. For example, i = 7 gives x = 371 % 360 -
        // 20 = -9 and y = 40 + 259 % 190 = 109.
        for (int i = 0; i < 30; ++i) places.emplace_back((i * 53) % 360 - 20, 40 + (i * 37) % 190);
    }
};

const Scene& scene() {
    // Built on first use and shared by every benchmark in this file.
    static const Scene s;
    return s;
}

void drawSprites(Framebuffer& fb, const Scene& s) {
    for (std::size_t i = 0; i < s.sprites.size(); ++i) {
        const auto [x, y] = s.places[i];
        // Odd indices take the translucent path, so 15 of the 30 sprites are translucent.
        if (i % 2) {
            fb.blitTranslucent(s.sprites[i], x, y);
        } else {
            fb.blit(s.sprites[i], x, y);
        }
    }
}

void BM_DecodeBackgroundAndBlit30Sprites(benchmark::State& state) {
    const Scene& s = scene();
    const CAMFile cam(s.file);
    Framebuffer fb;
    for (auto _ : state) {
        // Decoding sits inside the timed loop, so every iteration pays for the whole background.
        const auto background = cam.frames(*cam.background("back"));
        fb.blit(background[0], 0, 0);
        drawSprites(fb, s);
        benchmark::DoNotOptimize(fb.pixels.data());
    }
    state.SetLabel("per picture");
}
BENCHMARK(BM_DecodeBackgroundAndBlit30Sprites);

void BM_DecodeBackground(benchmark::State& state) {
    const CAMFile cam(scene().file);
    // images[0] is the background image added first in the file.
    for (auto _ : state) benchmark::DoNotOptimize(cam.frames(cam.images[0]));
}
BENCHMARK(BM_DecodeBackground);

void BM_Blit30Sprites(benchmark::State& state) {
    const Scene& s = scene();
    Framebuffer fb;
    // Cleared only once; each iteration draws the sprites over the previous iteration's result.
    fb.clear(140);
    for (auto _ : state) {
        drawSprites(fb, s);
        benchmark::DoNotOptimize(fb.pixels.data());
    }
}
BENCHMARK(BM_Blit30Sprites);

void BM_EncodeThumbnail(benchmark::State& state) {
    const CAMFrame room = roomPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(CAMImage::encodeFrame(320, 200, room.pixels, 0, 0, true, std::nullopt, 4));
}
BENCHMARK(BM_EncodeThumbnail);

}  // namespace
