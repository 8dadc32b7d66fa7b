// One tick of texture animation: 100 running animations (ten on each of ten figures) of mixed modes,
// every one due each tick.
#include <benchmark/benchmark.h>

#include <string>

#include "script/ScriptVM.h"
#include "support/MiniGame.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;

constexpr int kFigures = 10;
constexpr int kAnimationsPerFigure = 10;

void stepTextures(benchmark::State& state) {
    const testing::MiniGameFolder folder;
    const auto resources = std::make_shared<GameResources>(folder.game());
    GameSession session(resources, MiniGame::title, std::nullopt, std::nullopt);
    World& world = session.world();
    const auto assets = world.asset(MiniGame::sampleType);
    if (!assets) {
        state.SkipWithError("the sample figure type did not load");
        return;
    }
    world.figures = {};
    const std::int64_t modes[] = {
        World::animWords.at("INCREMENT"),
        World::animWords.at("INCREMENT") | World::animWords.at("YOYO"),
        World::animWords.at("RANDOM"),
        World::animWords.at("DECREMENT") | World::animWords.at("TO_LIMIT"),
    };
    for (int f = 0; f < kFigures; ++f) {
        const std::string name = "FIG" + std::to_string(f);
        auto fig = std::make_shared<Figure>(name, MiniGame::sampleType, assets, 64, 150, Vec3d{10.0 * f, 0, 0}, 0.0);
        for (int a = 0; a < kAnimationsPerFigure; ++a)
            fig->anim["TEX" + std::to_string(a)] = TextureAnim{0, modes[(f + a) % 4], 2, 0, 8};
        world.figures.set(name, fig);
    }
    ScriptVM& vm = session.vm();
    for (auto _ : state) {
        ++vm.tick;
        world.stepTextures();
    }
    state.counters["animations"] = kFigures * kAnimationsPerFigure;
}
BENCHMARK(stepTextures)->Unit(benchmark::kMicrosecond);

}  // namespace
