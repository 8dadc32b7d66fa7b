// The integer movement arithmetic that every figure, item and missile pays each tick: lengths,
// square roots, the velocity of one motion frame, the push-out from a neighbour and the root step
// of a motion frame (with the figure's orientation). Inputs vary from call to call so that no
// result is folded away.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "support/MiniGame.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/MotionMaths.h"
#include "world/World.h"

namespace {

using namespace quarvane;

// Movement-sized inputs: world units (2048 a metre) over a few rooms.
constexpr std::array<std::int64_t, 8> samples{3, -4095, 5000, 300000, -77, 123456, 4096, -2600};

void BM_Length2d(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(length2d(samples[i % 8], samples[(i + 3) % 8]));
        ++i;
    }
}
BENCHMARK(BM_Length2d);

void BM_Isqrt(benchmark::State& state) {
    std::int64_t n = 1234567;
    for (auto _ : state) {
        benchmark::DoNotOptimize(isqrt(n));
        n = (n * 3 + 12345) & 0xFFFFFFFFFFF;  // squares of lengths up to about 4 million
    }
}
BENCHMARK(BM_Isqrt);

void BM_VelocityStep(benchmark::State& state) {
    IntVec3 v{512, -512, 100};
    std::int64_t dt8 = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(velocityStep(v, dt8));
        dt8 = dt8 % 1500 + 37;
    }
}
BENCHMARK(BM_VelocityStep);

void BM_PushOut(benchmark::State& state) {
    Vec3d target{100.5, -20.25, 0};
    const Vec3d other{400, 300, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(pushOut(target, other, 1024));
        target[0] = target[0] > 700 ? 100.5 : target[0] + 3;
    }
}
BENCHMARK(BM_PushOut);

// Four sub-steps of a frame's root movement on a turned figure of the MiniGame's title level,
// the orientation (with its look-up of the cosine table) included.
void BM_RootStep(benchmark::State& state) {
    const testing::MiniGameFolder folder;
    const auto resources = std::make_shared<GameResources>(folder.game());
    const World world(resources, testing::MiniGame::title, std::nullopt, std::nullopt);
    const auto fig = std::make_shared<Figure>("HERO1", "HERO", nullptr, 64, 150, Vec3d{0, 0, 0}, 37.5);
    std::int64_t x = 37;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.rootStep(*fig, x, -x / 3, 4));
        x = x > 400 ? -400 : x + 13;
        fig->heading = fig->heading > 350 ? 0.25 : fig->heading + 7.75;
    }
}
BENCHMARK(BM_RootStep);

}  // namespace
