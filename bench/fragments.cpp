// Explosion pieces: one tick of many flying pieces (moves, bounces in their box, ageing) and the
// drawings a camera takes of them, on the level FOUNDRY after its figure GUARDIAN has been cut up
// a hundred times (500 pieces).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "support/MiniGame.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;

struct Foundry {
    explicit Foundry(int explosions)
        : folder(MiniGame::withFoundry()),
          resources(std::make_shared<GameResources>(folder.game())),
          session(resources, MiniGame::foundry, std::nullopt, std::nullopt) {
        World& w = session.world();
        const auto figure = w.figure(std::optional<std::string>(MiniGame::guardian));
        figure->pos = Vec3d{0, 0, 1000};
        figure->area = 0;
        for (int i = 0; i < explosions; ++i) w.spawnShrapnel(*figure);
        // Long-lived, so that every iteration moves the same number of pieces.
        for (const auto& piece : w.fragments) piece->end = 1'000'000'000;
    }
    testing::MiniGameFolder folder;
    std::shared_ptr<GameResources> resources;
    GameSession session;
};

void tickFragments(benchmark::State& state) {
    Foundry foundry(static_cast<int>(state.range(0)));
    World& w = foundry.session.world();
    for (auto _ : state) {
        w.tickFragments();
        benchmark::DoNotOptimize(w.fragments.front()->pos);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.fragments.size()));
}
BENCHMARK(tickFragments)->Arg(20)->Arg(100);

void fragmentFigures(benchmark::State& state) {
    Foundry foundry(100);
    World& w = foundry.session.world();
    const Camera camera = w.data.cameras.at(MiniGame::foundryCamera);
    for (auto _ : state) {
        auto drawn = w.fragmentFigures(camera);
        benchmark::DoNotOptimize(drawn.data());
    }
}
BENCHMARK(fragmentFigures);

}  // namespace
