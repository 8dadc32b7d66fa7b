// Saving the MiniGame's round-trip game into a slot and loading it back: both run on the main
// thread inside a tick, so each must stay well within 100 ms.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "support/MiniGame.h"
#include "support/WorldHarness.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;

// TITLE with a held item, a timed sound, a ramp and processes waiting in a WAIT and in a CALL.
struct SlotGame : testing::WorldHarness {
    SlotGame() {
        world().savesDir = folder.savesDir();
        run("SLOT_PLAY", std::string(MiniGame::figure));
        run("SLOT_WAITER");
        run("SLOT_CALLER");
    }
};

void saveSlot(benchmark::State& state) {
    SlotGame game;
    World& world = game.world();
    for (auto _ : state) {
        if (!world.saveNative(1)) {
            state.SkipWithError(world.warnings().back().c_str());
            return;
        }
    }
}
BENCHMARK(saveSlot)->Unit(benchmark::kMillisecond);

void loadSlot(benchmark::State& state) {
    SlotGame game;
    World& world = game.world();
    if (!world.saveNative(1)) {
        state.SkipWithError(world.warnings().back().c_str());
        return;
    }
    for (auto _ : state) {
        if (!world.loadNative(1)) {
            state.SkipWithError(world.warnings().back().c_str());
            return;
        }
        world.pendingLoad.reset();
    }
}
BENCHMARK(loadSlot)->Unit(benchmark::kMillisecond);

}  // namespace
