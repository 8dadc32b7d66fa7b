// Posing a figure of 20 limbs and 400 vertices: the per-frame cost of moving a mesh into a motion
// frame, and the fixed-point solve behind a figure type's foot depth.
#include <benchmark/benchmark.h>

#include "formats/SkeletonPose.h"
#include "support/ExecutableWriter.h"

namespace {

using namespace quarvane;

constexpr int limbCount = 20;
constexpr int vertexCount = 400;

Skeleton figureSkeleton() {
    Skeleton skeleton;
    for (int i = 0; i < limbCount; ++i) {
        Limb limb;
        limb.name = "limb" + std::to_string(i);
        limb.parent = i == 0 ? -1 : (i - 1) / 2;  // a branching tree, as arms and legs branch from a body
        limb.rest = {(i * 37) % 256 - 128, (i * 53) % 256 - 128, (i * 11) % 64};
        limb.angle = {i % 5, -(i % 3), i % 7};
        limb.length = 20 + i;
        limb.offset = {i % 4, 3, -(i % 2)};
        skeleton.limbs.push_back(limb);
    }
    return skeleton;
}

struct Figure {
    Skeleton skeleton = figureSkeleton();
    std::vector<Vec3d> verts;
    std::vector<std::int32_t> links;
    MotionFrame frame;

    Figure() {
        for (int v = 0; v < vertexCount; ++v) {
            verts.push_back({v % 17 - 8.0, v % 23 * 1.5, v % 31 - 15.0});
            links.push_back(v % limbCount);
        }
        frame.pos = {0, 0, 120};
        for (int i = 0; i < limbCount; ++i) frame.limbs.push_back({(i * 13) % 256 - 128, (i * 29) % 256 - 128, i * 3});
    }
};

void BM_PoseFigure(benchmark::State& state) {
    const Figure figure;
    for (auto _ : state) {
        auto posed = pose(figure.skeleton, figure.verts, figure.links, figure.frame);
        benchmark::DoNotOptimize(posed.data());
    }
    state.SetItemsProcessed(state.iterations() * vertexCount);
}
BENCHMARK(BM_PoseFigure);

void BM_SolveFrame(benchmark::State& state) {
    const Figure figure;
    for (auto _ : state) {
        auto solved = solve(figure.skeleton, figure.frame);
        benchmark::DoNotOptimize(solved.rot.data());
    }
}
BENCHMARK(BM_SolveFrame);

void BM_FootDepth(benchmark::State& state) {
    const Figure figure;
    const CosTable table = cosTable(testing::executableWithCosineTable());
    for (auto _ : state) benchmark::DoNotOptimize(footDepth(figure.skeleton, table));
}
BENCHMARK(BM_FootDepth);

}  // namespace
