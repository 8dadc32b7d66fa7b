// The replay of a recorded session: about 3,000 ticks of a new game on MiniGame's title level with
// key presses and continuous input along the way and a checkpoint every 30 ticks, re-simulated
// and compared (ticks per second; real time is 30). Also the state digest of that world alone,
// the cost of one checkpoint.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "diag/SessionRecorder.h"
#include "diag/SessionReplay.h"
#include "game/Settings.h"
#include "support/MiniGame.h"
#include "support/TempGameFolder.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;

constexpr std::int64_t kTicks = 3000;

struct Recorded {
    testing::MiniGameFolder folder{MiniGame::standard()};
    std::shared_ptr<GameResources> resources = std::make_shared<GameResources>(folder.game());
    testing::TempGameFolder logs;
    std::filesystem::path directory = logs.path() / "Session";
    std::shared_ptr<GameSession> session;

    Recorded() {
        session = GameSession::newGame(resources, [](GameSession& s) {
            s.world().configureSettings(
                std::make_shared<Settings>(100, 100, 30, true, MusicArrangement::generalMIDI, "E"));
        });
        World& w = session->world();
        w.recordLog = false;
        w.recorder = std::make_shared<SessionRecorder>(directory, *session);
        for (std::int64_t t = 0; t < kTicks; ++t) {
            if (t % 90 == 10) w.keyDown(72, 0);  // up arrow, held for a while
            if (t % 90 == 50) w.keyUp(72, 0);
            if (t % 300 == 100) w.setPlayerInput(1, t % 600 == 100 ? 1 : -1, t % 600 == 100, false);
            if (t % 300 == 200) w.setPlayerInput(0, 0, false, false);
            session->tick();
            if ((t + 1) % 30 == 0) w.recorder->checkpoint(w.frames, w.stateDigest());
        }
        w.recorder = nullptr;
    }
};

Recorded& recorded() {
    static Recorded r;
    return r;
}

void BM_ReplayTitleSession(benchmark::State& state) {
    Recorded& r = recorded();
    std::size_t mismatches = 0;
    for (auto _ : state) {
        SessionReplay::Result result = SessionReplay::replay(r.directory, r.resources, std::nullopt);
        mismatches += result.mismatches.size();
        state.PauseTiming();
        std::filesystem::remove_all(*result.session->world().savesDir);
        result = {};
        state.ResumeTiming();
    }
    state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(kTicks), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["mismatches"] = static_cast<double>(mismatches);
}
BENCHMARK(BM_ReplayTitleSession)->Unit(benchmark::kMillisecond);

void BM_StateDigest(benchmark::State& state) {
    const World& w = recorded().session->world();
    for (auto _ : state) benchmark::DoNotOptimize(w.stateDigest());
    state.counters["text_bytes"] = static_cast<double>(w.stateDigestText().size());
}
BENCHMARK(BM_StateDigest)->Unit(benchmark::kMicrosecond);

}  // namespace
