// Game resource look-ups the world makes per figure per tick: a figure property (the figure's own
// block, then its type's) and a loaded figure type; and, for comparison, asking again for a type
// whose files are missing (retried on every call: a look into the BODY folder).
#include <benchmark/benchmark.h>

#include "support/MiniGame.h"
#include "world/GameResources.h"

namespace {

using namespace quarvane;
using quarvane::testing::MiniGame;
using quarvane::testing::MiniGameFolder;

struct Opened {
    Opened() : resources(folder.game()) {
        resources.figureProps();
        if (!resources.asset(MiniGame::sampleType)) throw std::runtime_error("the MiniGame's figure type does not load");
    }
    MiniGameFolder folder;
    GameResources resources;
};

Opened& opened() {
    static Opened o;
    return o;
}

// Found in the figure's own block.
void BM_FigurePropOwnBlock(benchmark::State& state) {
    auto& r = opened().resources;
    for (auto _ : state) benchmark::DoNotOptimize(r.figureProp(MiniGame::figure, MiniGame::sampleType, "MY_SPEED", 0));
}
BENCHMARK(BM_FigurePropOwnBlock);

// Falls back to the type's block.
void BM_FigurePropTypeBlock(benchmark::State& state) {
    auto& r = opened().resources;
    for (auto _ : state) benchmark::DoNotOptimize(r.figureProp(MiniGame::figure, MiniGame::sampleType, "ELASTICITY", 0));
}
BENCHMARK(BM_FigurePropTypeBlock);

// Neither block has it: the default.
void BM_FigurePropDefault(benchmark::State& state) {
    auto& r = opened().resources;
    for (auto _ : state) benchmark::DoNotOptimize(r.figureProp(MiniGame::figure, MiniGame::sampleType, "NO_SUCH_PROP", 0));
}
BENCHMARK(BM_FigurePropDefault);

void BM_AssetCached(benchmark::State& state) {
    auto& r = opened().resources;
    for (auto _ : state) benchmark::DoNotOptimize(r.asset(MiniGame::sampleType));
}
BENCHMARK(BM_AssetCached);

void BM_AssetMissingType(benchmark::State& state) {
    auto& r = opened().resources;
    for (auto _ : state) benchmark::DoNotOptimize(r.asset("GHOST"));
}
BENCHMARK(BM_AssetMissingType);

}  // namespace
