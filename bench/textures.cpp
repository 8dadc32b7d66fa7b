// The per-tick passes over figures that follow the figures' movement: texture animation with 100
// running animations (ten on each of ten figures) of mixed modes, every one due each tick; and the
// placement of five figures held by the player's hands, with plain-integer, named-word and no
// attachment numbers.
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

constexpr int kHeld = 5;

// A game session on the MiniGame's TITLE level.
struct TitleSession {
    const testing::MiniGameFolder folder;
    const std::shared_ptr<GameResources> resources = std::make_shared<GameResources>(folder.game());
    GameSession session{resources, MiniGame::title, std::nullopt, std::nullopt};
};

void stepTextures(benchmark::State& state) {
    TitleSession title;
    GameSession& session = title.session;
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

void placeLimbHeld(benchmark::State& state) {
    TitleSession title;
    World& world = title.session.world();
    const auto player = world.figure(std::optional<std::string>("player"));
    const auto assets = world.asset(MiniGame::sampleType);
    if (!player || !assets) {
        state.SkipWithError("the player or the sample figure type did not load");
        return;
    }
    player->pos = Vec3d{100, 200, 0};
    player->heading = 90;
    // HERO1 has its own ON_RTHAND (seven integers); the figures held by LTHAND read their type's
    // named-word form; the others have no attachment for RTHAND.
    world.figures = {};
    world.figures.set("PLAYER", player);
    for (int i = 0; i < kHeld; ++i) {
        const std::string name = i == 0 ? std::string(MiniGame::figure) : "HELD" + std::to_string(i);
        auto fig = std::make_shared<Figure>(name, MiniGame::sampleType, assets, 64, 150, Vec3d{0, 0, 0}, 0.0);
        fig->limbHolder = Figure::LimbHolder{"PLAYER", i % 2 == 0 ? "RTHAND" : "LTHAND"};
        world.figures.set(name, fig);
    }
    world.placeLimbHeld();
    if ((*world.figures.get(MiniGame::figure))->pos == Vec3d{0, 0, 0}) {
        state.SkipWithError("the held figures were not placed");
        return;
    }
    for (auto _ : state) {
        world.placeLimbHeld();
        benchmark::DoNotOptimize(world.figures.get(MiniGame::figure));
    }
    state.counters["held"] = kHeld;
}
BENCHMARK(placeLimbHeld)->Unit(benchmark::kMicrosecond);

}  // namespace
