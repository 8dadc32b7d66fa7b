// Posing a figure type's mesh for drawing through the world's per-type assets: 20 limbs and 400
// vertices, the cost every drawn picture pays per figure. Blended poses (between two frames) are
// never cached; whole frames are posed once and then served from the cache.
#include <benchmark/benchmark.h>

#include "formats/FixedRotation.h"
#include "support/ExecutableWriter.h"
#include "support/FigureTypeWriter.h"
#include "world/WorldAssets.h"

namespace {

using namespace quarvane;

constexpr int limbCount = 20;
constexpr int vertexCount = 400;

std::shared_ptr<WorldAssets> figureAssets() {
    testing::FigureTypeWriter w = testing::FigureTypeWriter::sample();
    w.limbs.clear();
    for (int i = 0; i < limbCount; ++i) {
        Limb limb;
        limb.name = "L" + std::to_string(i);
        limb.parent = i == 0 ? -1 : (i - 1) / 2;  // a branching tree, as arms and legs branch from a body
        limb.rest = {(i * 37) % 256 - 128, (i * 53) % 256 - 128, (i * 11) % 64};
        limb.length = 20 + i;
        limb.offset = {i % 4, 3, -(i % 2)};
        w.limbs.push_back(limb);
    }
    w.mesh.verts.clear();
    w.links.clear();
    for (int v = 0; v < vertexCount; ++v) {
        w.mesh.verts.push_back({static_cast<double>(v % 17 - 8), static_cast<double>(v % 23), static_cast<double>(v % 31 - 15)});
        w.links.push_back(v % limbCount);
    }
    Motion walk;
    walk.name = "WALK";
    for (int f = 0; f < 8; ++f) {
        MotionFrame frame;
        frame.pos = {0, 0, 120 + f};
        for (int i = 0; i < limbCount; ++i) frame.limbs.push_back({(i * 13 + f * 5) % 256 - 128, (i * 29 - f) % 128, i * 3 + f});
        walk.frames.push_back(frame);
    }
    w.motionFiles = {{"FIGURE.MTN", {walk}}};
    return std::make_shared<WorldAssets>(w.load(), cosTable(testing::executableWithCosineTable()));
}

void BM_PoseWithFraction(benchmark::State& state) {
    const auto assets = figureAssets();
    const Motion& walk = *assets->motion("WALK");
    std::int64_t frame = 0;
    for (auto _ : state) {
        auto posed = assets->pose(walk, frame, 0.375);
        benchmark::DoNotOptimize(posed.data());
        frame = (frame + 1) % 7;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoseWithFraction);

void BM_PoseCached(benchmark::State& state) {
    const auto assets = figureAssets();
    const Motion& walk = *assets->motion("WALK");
    for (std::int64_t f = 0; f < 8; ++f) assets->pose(walk, f);
    std::int64_t frame = 0;
    for (auto _ : state) {
        const auto& posed = assets->pose(walk, frame);
        benchmark::DoNotOptimize(posed.data());
        frame = (frame + 1) % 8;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoseCached);

}  // namespace
