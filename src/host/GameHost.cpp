/*
 * Runs the game for the shell, one frame per advance. Each frame logs the world's new warnings and
 * newly found resource problems. It then lets the tick clock choose between showing a held
 * picture, running a batch of ticks, or stopping. Each tick runs the session, feeds the play log,
 * autosaves when due, syncs the audio, and passes a quit, new-game or load request to the shell.
 * After a batch that ran, the audio pause, file errors and shell state are brought up to date. The
 * clock and the counts of logged warnings and problems persist between frames.
 */
#include "host/GameHost.h"

#include <chrono>
#include <string>
#include <utility>

#include "diag/PlayLog.h"
#include "host/Autosave.h"
#include "host/WorldGameInput.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

GameHost::GameHost(std::shared_ptr<InputRouter> input, std::shared_ptr<HostAudio> audio,
                   std::shared_ptr<PlayLog> playLog, std::filesystem::path autosaves, std::shared_ptr<HostLog> log)
    : input(std::move(input)),
      audio(std::move(audio)),
      playLog(std::move(playLog)),
      autosaves(std::move(autosaves)),
      log(std::move(log)) {}

void GameHost::gameStarted() {
    clock.reset();
    loggedWarnings = 0;
}

void GameHost::advance(double dt) {
    // Local owning copies keep the session and the shell alive for the whole frame, even if the
    // shell swaps or drops them during a tick.
    const std::shared_ptr<GameSession> game = session;
    const std::shared_ptr<HostPlatform> shell = platform.lock();
    if (!game || !shell) return;
    World& world = game->world();

    // Only entries past those already logged go out: with 3 logged and 5 present, entries 3 and 4
    // are logged and the count becomes 5. gameStarted resets the count to 0 for a new world.
    const auto& warnings = world.warnings();
    for (std::size_t i = loggedWarnings; i < warnings.size(); ++i)
        if (log) log->error("game", warnings[i]);
    loggedWarnings = warnings.size();
    if (world.resources) logProblems(world.resources);

    const TickClock::Outcome outcome = clock.advance(
        dt, [&] { return shell->now(); }, [&] { return game->pictureHoldDue(); },
        [&] { return runTick(*game, *shell); });
    // Holding redraws the held picture without running ticks. Stopped means a request went to the
    // shell, so this frame makes no further call.
    switch (outcome.kind) {
        case TickClock::Outcome::Kind::holding:
            shell->redrawGame();
            return;
        case TickClock::Outcome::Kind::stopped:
            return;
        case TickClock::Outcome::Kind::ran:
            break;
    }
    // The options menu is showing and not resumed under: the audio waits with the game.
    audio->setPaused(world.paused());
    shell->reportFileError(world);
    shell->afterTicks(world);
    if (outcome.ticks > 0 || clock.holding()) shell->redrawGame();
}

void GameHost::logProblems(const std::shared_ptr<GameResources>& resources) {
    // Another resources object, or an expired one, restarts the count at 0.
    if (problemsOf.lock() != resources) {
        problemsOf = resources;
        loggedProblems = 0;
    }
    const std::vector<std::string> fresh = resources->problemsFrom(loggedProblems);
    for (const std::string& problem : fresh)
        if (log) log->error("game", "game data: " + problem);
    loggedProblems += fresh.size();
}

bool GameHost::runTick(GameSession& game, HostPlatform& shell) {
    World& world = game.world();
    game.tick();  // the VM, the world's step, the automatic difficulty
    playLog->observe(world);
    Autosave::saveIfDue(
        world, autosaves, [this](const std::string& text) { playLog->note(text); },
        std::chrono::system_clock::now());
    audio->sync(world);
    // Checked in this order: quit, then new game, then load. Returning false ends the batch.
    if (world.exitRequested) {
        shell.terminate();
        return false;
    }
    if (world.newGameRequested) {
        shell.startNewGame();
        return false;
    }
    if (world.pendingLoad) {
        shell.startPendingLoad();
        return false;
    }
    return true;
}

void GameHost::setSuspended(bool suspended, bool inGame) {
    if (session) {
        // Held keys are released through the running world, so the game sees them go up; with no
        // session, only the router forgets them.
        WorldGameInput game(session->sharedWorld());
        input->releaseAll(&game);
    } else {
        input->releaseAll(nullptr);
    }
    // On resuming in game, the audio stays paused while the options menu is open. Resuming outside
    // a game leaves the pause as it was.
    if (suspended)
        audio->setPaused(true);
    else if (inGame)
        audio->setPaused(session && session->world().paused());
}

}  // namespace quarvane
