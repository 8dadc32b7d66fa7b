#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "host/HostAudio.h"
#include "host/HostLog.h"
#include "host/HostPlatform.h"
#include "host/InputRouter.h"
#include "host/TickClock.h"

namespace quarvane {

class GameResources;
class GameSession;
class PlayLog;
class World;

// The platform-neutral game loop. The shell builds exactly one, calls advance once per main-loop
// iteration with the real time that passed, and learns through its HostPlatform when the game
// wants to quit, start anew or swap in a loaded game, and when to redraw. Main thread only.
class GameHost {
public:
    // No session and no platform yet: the shell assigns `platform` right after construction and
    // `session` whenever it starts or swaps in a game (then calls gameStarted).
    GameHost(std::shared_ptr<InputRouter> input, std::shared_ptr<HostAudio> audio, std::shared_ptr<PlayLog> playLog,
             std::filesystem::path autosaves, std::shared_ptr<HostLog> log);

    std::shared_ptr<GameSession> session;        // the running game; the host never replaces it
    const std::shared_ptr<InputRouter> input;    // shared with the shell
    const std::shared_ptr<HostAudio> audio;      // the audio back end
    const std::shared_ptr<PlayLog> playLog;      // shared with the shell; observed every tick
    const std::filesystem::path autosaves;       // the autosave folder
    std::shared_ptr<HostLog> log;                // where new world warnings go; may be null
    // The shell, held weakly: the shell owns the host and must not be kept alive by it, so the
    // shell lives in a std::shared_ptr and assigns itself here. Once it is gone, advance does
    // nothing.
    std::weak_ptr<HostPlatform> platform;
    TickClock clock;
    std::size_t loggedWarnings = 0;  // entries of the current world's warnings already logged
    // The game resources whose problems (damaged files met while playing) were logged, and how
    // many: each is logged once, whatever session of that folder meets it.
    std::weak_ptr<GameResources> problemsOf;
    std::size_t loggedProblems = 0;

    // A new session is installed: the clock restarts empty and its warnings are logged afresh.
    void gameStarted();
    // One host frame; `dt` is the real time in seconds since the previous call (the shell caps it).
    void advance(double dt);
    // The window lost or regained focus or visibility, or the settings overlay opened or closed.
    void setSuspended(bool suspended, bool inGame);

private:
    // Logs the problems of the resources not logged yet.
    void logProblems(const std::shared_ptr<GameResources>& resources);
    // One game tick; false when a request went to the shell and the batch must stop.
    bool runTick(GameSession& game, HostPlatform& shell);
};

}  // namespace quarvane
