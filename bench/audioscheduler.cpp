// The audio scheduler on the game thread: one sync after a tick that brought ten new sound events,
// and a switch of the music device to AdLib two hours into a game, which replays the whole music
// log and runs the AdLib driver's 432,000 services of those two hours.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "host/AudioScheduler.h"
#include "host/HostLog.h"
#include "host/MIDISynth.h"
#include "script/ScriptVM.h"
#include "support/WorldHarness.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;
using testing::WorldHarness;

// The shell's scheduler log: info lines dropped, errors kept.
struct ErrorsOnly : HostLog {
    void info(std::string_view, std::string_view) override {}
    void error(std::string_view, std::string_view message) override { errors.emplace_back(message); }
    std::vector<std::string> errors;
};

struct NoSynth : MIDISynth {
    void send(std::span<const std::uint8_t>, double) override {}
};

void BM_AudioSchedulerSyncTenSounds(benchmark::State& state) {
    WorldHarness h;
    World& world = h.world();
    auto log = std::make_shared<ErrorsOnly>();
    AudioScheduler scheduler(std::make_shared<NoSynth>(), log);
    scheduler.newGame(h.resources->game(), 100, MusicArrangement::generalMIDI);
    std::vector<std::int16_t> tick(735);  // one tick of the mixer's output
    for (auto _ : state) {
        state.PauseTiming();
        scheduler.mixer()->render(tick);  // the audio thread keeps pace, so voices end
        ++h.vm().tick;
        for (std::int64_t k = 0; k < 10; ++k)
            world.soundLog.push_back(SoundEvent{h.vm().tick, k % 2, k % 2 ? "HISS" : "BOOM", 200, 0, 0});
        state.ResumeTiming();
        scheduler.sync(world);
    }
    if (!log->errors.empty()) state.SkipWithError(log->errors.front().c_str());
}
BENCHMARK(BM_AudioSchedulerSyncTenSounds)->Unit(benchmark::kMicrosecond);

void BM_AudioSchedulerAdLibSwitchAtTwoHours(benchmark::State& state) {
    WorldHarness h;
    World& world = h.world();
    // The looping song from the start; two hours of game on.
    world.musicLog.push_back(MusicRequest{0, ScriptValue::ofInt(1)});
    h.vm().tick = 2 * 60 * 60 * 30;
    auto log = std::make_shared<ErrorsOnly>();
    AudioScheduler scheduler(std::make_shared<NoSynth>(), log);
    for (auto _ : state) {
        state.PauseTiming();
        scheduler.newGame(h.resources->game(), 100, MusicArrangement::generalMIDI);
        scheduler.sync(world);
        state.ResumeTiming();
        scheduler.setMusicDevice(MusicArrangement::adlib, &world);
    }
    if (!log->errors.empty()) state.SkipWithError(log->errors.front().c_str());
    if (!scheduler.hasAdLib()) state.SkipWithError("no AdLib music");
}
BENCHMARK(BM_AudioSchedulerAdLibSwitchAtTwoHours)->Unit(benchmark::kMillisecond);

}  // namespace
