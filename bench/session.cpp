// One game session tick on a MiniGame whose title level holds 40 figures, with 200 script
// processes (five a figure) that each add one to a member local of their figure every tick, so
// that every access resolves its object through the world's objectKey.
#include <benchmark/benchmark.h>

#include <string>

#include "script/ScriptVM.h"
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;

constexpr int kFigures = 40;
constexpr int kProcessesPerFigure = 5;

MiniGame crowdedGame() {
    MiniGame mini = MiniGame::standard();
    testing::LevelFileWriter level;
    level.version();
    for (int i = 0; i < kFigures; ++i) {
        testing::FigrRecord fig;
        fig.instance = "FIG" + std::to_string(i);
        fig.pos = {i * 10, 0, 0};
        level.record("FIGR", testing::figrRecord(fig));
    }
    mini.levels[MiniGame::title] = level.file();
    return mini;
}

void sessionTick(benchmark::State& state) {
    const testing::MiniGameFolder folder(crowdedGame());
    const auto resources = std::make_shared<GameResources>(folder.game());
    const auto session = GameSession::newGame(resources);
    World& world = session->world();
    for (const std::shared_ptr<Figure>& fig : world.allFigures())
        for (int i = 0; i < kProcessesPerFigure; ++i) world.spawnFor(*fig, "FIGURE_TICK");
    if (world.figures.size() != kFigures || session->vm().processes().size() < kFigures * kProcessesPerFigure) {
        state.SkipWithError("the crowded title level did not start its figures and processes");
        return;
    }
    for (auto _ : state) session->tick();
    state.counters["figures"] = static_cast<double>(world.figures.size());
    state.counters["processes"] = static_cast<double>(session->vm().processes().size());
}
BENCHMARK(sessionTick)->Unit(benchmark::kMicrosecond);

}  // namespace
