// The item events of one world tick: 40 figures of 4 types walking their motions' event lists, each
// a step further through its frames every tick (sound cues only, so that the world stays the same).
#include <benchmark/benchmark.h>

#include <string>

#include "support/MiniGame.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/ItemState.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;

constexpr int kFigures = 40;

void motionEvents(benchmark::State& state) {
    const testing::MiniGameFolder folder;
    const auto resources = std::make_shared<GameResources>(folder.game());
    World world(resources, MiniGame::title, std::nullopt, std::nullopt);
    // Starts the world with no items, so the figures below walk with nothing else in it.
    world.items = {};
    const char* types[] = {MiniGame::sampleType, MiniGame::playerType, MiniGame::guardType, MiniGame::otherForm};
    for (const char* type : types) {
        // The WALK list is assigned after this call, so for every type the bytes below are what
        // the figures walk, whatever the call left in the type's event lists.
        world.figureEvents(type);
        world.itemState->eventLists[type]["WALK"] = Bytes{249, 1, 250, 2, 251, 3, 252, 4, 253, 254};
    }
    std::vector<std::shared_ptr<Figure>> figures;
    for (int i = 0; i < kFigures; ++i) {
        // Cycling through the four types puts ten figures on each.
        const char* type = types[i % 4];
        auto fig = std::make_shared<Figure>("WALKER" + std::to_string(i), type, resources->asset(type), 64, 150,
                                            Vec3d{static_cast<double>(i * 100), 0, 0}, 0.0);
        fig->setMotion("WALK", true, false, false, false);
        world.figures.set(fig->name, fig);
        figures.push_back(fig);
    }
    std::int64_t cues = 0;
    // Counts every cue the event walk raises; the loop adds the figures' cues across all
    // iterations.
    world.motionCueProbe = [&cues](Figure&, std::int64_t) { ++cues; };

    for (auto _ : state) {
        for (const auto& fig : figures) {
            // Steps one frame and wraps to 0 after the last, so the walk keeps going for any
            // number of iterations.
            fig->idx = (fig->idx + 1) % static_cast<std::int64_t>(fig->frames->size());
            world.motionEvents(*fig);
        }
    }
    benchmark::DoNotOptimize(cues);
    // Total cues divided by iterations gives the cues of one tick of all 40 figures.
    state.counters["cues/tick"] = benchmark::Counter(static_cast<double>(cues) / static_cast<double>(state.iterations()));
}
BENCHMARK(motionEvents)->Unit(benchmark::kMicrosecond);

}  // namespace
