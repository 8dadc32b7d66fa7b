// The game host on a real session of the MiniGame, with a fake shell, audio back end and log that
// write every call into one list, so the order across all three shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "diag/PlayLog.h"
#include "host/GameHost.h"
#include "host/WorldGameInput.h"
#include "render/Options.h"
#include "script/ScriptFile.h"
#include "support/WorldHarness.h"
#include "world/GameResources.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldHarness;
using Calls = std::vector<std::string>;

struct FakePlatform : HostPlatform {
    explicit FakePlatform(Calls& calls) : calls(calls) {}
    void terminate() override { calls.push_back("terminate"); }
    void startNewGame() override { calls.push_back("startNewGame"); }
    void startPendingLoad() override { calls.push_back("startPendingLoad"); }
    void reportFileError(World&) override { calls.push_back("reportFileError"); }
    void afterTicks(World&) override { calls.push_back("afterTicks"); }
    void redrawGame() override { calls.push_back("redrawGame"); }
    double now() override { return time; }

    Calls& calls;
    double time = 50;
};

struct FakeAudio : HostAudio {
    explicit FakeAudio(Calls& calls) : calls(calls) {}
    bool muted() const override { return false; }
    void setMuted(bool) override { calls.push_back("setMuted"); }
    void newGame(const GameFolder&, std::int64_t, std::optional<MusicArrangement>) override {
        calls.push_back("newGame");
    }
    void setMusicDevice(std::optional<MusicArrangement>, const World*) override { calls.push_back("setMusicDevice"); }
    // Each sync ends a tick's own work: the hook lets a test change the world between ticks.
    void sync(const World&) override {
        calls.push_back("sync");
        ++syncs;
        if (onSync) onSync(syncs);
    }
    void setPaused(bool paused) override { calls.push_back(paused ? "setPaused(true)" : "setPaused(false)"); }
    void stop() override { calls.push_back("stop"); }

    Calls& calls;
    int syncs = 0;
    std::function<void(int)> onSync;
};

struct FakeLog : HostLog {
    explicit FakeLog(Calls& calls) : calls(calls) {}
    void info(std::string_view category, std::string_view message) override {
        calls.push_back("info " + std::string(category) + " " + std::string(message));
    }
    void error(std::string_view category, std::string_view message) override {
        calls.push_back("error " + std::string(category) + " " + std::string(message));
    }
    Calls& calls;
};

// The calls of n ticks: each tick's own call is its audio sync.
Calls ticks(int n) { return Calls(static_cast<std::size_t>(n), "sync"); }
Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const Calls afterBatch = {"setPaused(false)", "reportFileError", "afterTicks"};
const Calls redraw = {"redrawGame"};

struct HostGame {
    HostGame() {
        harness.session->autoDifficulty = false;
        host.session = harness.session;
        host.platform = platform;
        host.gameStarted();
    }
    World& world() const { return harness.world(); }
    // The calls of one advance.
    Calls advance(double dt) {
        calls.clear();
        host.advance(dt);
        return calls;
    }

    WorldHarness harness;
    Calls calls;
    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>(calls);
    std::shared_ptr<FakeAudio> audio = std::make_shared<FakeAudio>(calls);
    std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>(calls);
    std::shared_ptr<InputRouter> input = std::make_shared<InputRouter>();
    std::shared_ptr<PlayLog> playLog = std::make_shared<PlayLog>(std::nullopt, 2000);
    GameHost host{input, audio, playLog, harness.folder.folder.root() / "Autosaves", log};
};

TEST(GameHost, TicksAndAfterBatchCallsInOrder) {
    struct Case {
        const char* name;
        std::vector<double> dts;
        Calls last;  // of the last advance
        double clock;
    };
    const double t = 1.0 / 30.0;
    const Case cases[] = {
        {"short advance", {0.02}, afterBatch, 0.02},
        {"second short advance", {0.02, 0.02}, ticks(1) + afterBatch + redraw, 0.04 - t},
        {"long stall", {1.0}, ticks(8) + afterBatch + redraw, 0},
        {"three ticks", {0.1}, ticks(3) + afterBatch + redraw, ((0.1 - t) - t) - t},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostGame game;
        Calls last;
        for (double dt : c.dts) last = game.advance(dt);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(game.host.clock.gameClock, c.clock);
    }
    HostGame game;
    game.advance(0.02);
    game.advance(0.02);
    EXPECT_NEAR(game.host.clock.gameClock, 0.00667, 0.00001);
    EXPECT_EQ(game.world().frames, 1);  // the ticks are the session's: VM and world step
}

TEST(GameHost, EachTickObservesThenAutosavesThenSyncs) {
    HostGame game;
    World& w = game.world();
    ASSERT_TRUE(w.figure(std::optional<std::string>("player")));
    w.savesDir = game.harness.folder.savesDir();
    w.autosavedLevel = MiniGame::cellar;  // arriving at TITLE is due an autosave
    std::vector<std::string> seenAtSync;
    game.audio->onSync = [&](int n) {
        if (n == 1) seenAtSync.assign(game.playLog->lines().begin(), game.playLog->lines().end());
    };
    game.advance(0.04);
    // By the first sync the play log has seen the level, then the autosave wrote its line.
    const auto ends = [&](std::size_t i, const std::string& tail) {
        return seenAtSync[i].size() >= tail.size() && seenAtSync[i].ends_with(tail);
    };
    std::optional<std::size_t> level, autosave;
    for (std::size_t i = 0; i < seenAtSync.size(); ++i) {
        if (ends(i, " level " + std::string(MiniGame::title))) level = i;
        if (seenAtSync[i].find(" autosave ") != std::string::npos) autosave = i;
    }
    ASSERT_TRUE(level && autosave) << ::testing::PrintToString(seenAtSync);
    EXPECT_LT(*level, *autosave);
    EXPECT_EQ(w.autosavedLevel, MiniGame::title);
    std::size_t saved = 0;
    for (const auto& entry : std::filesystem::directory_iterator(game.host.autosaves))
        saved += entry.path().extension() == ".IM1";
    EXPECT_EQ(saved, 1u);
}

TEST(GameHost, PictureHoldOnlyRedraws) {
    HostGame game;
    World& w = game.world();
    w.shownPicture = MiniGame::still;
    w.openOptions(1);
    // The first tick sees the menu open and closes it; a hold is then due before the second.
    game.audio->onSync = [&](int) { w.options()->closed = true; };
    EXPECT_EQ(game.advance(0.1), ticks(1) + afterBatch + redraw);
    EXPECT_EQ(game.host.clock.pictureHoldUntil, 52.0);
    EXPECT_EQ(game.host.clock.gameClock, 0);

    game.platform->time = 51.99;
    EXPECT_EQ(game.advance(0.25), redraw);
    EXPECT_EQ(game.advance(0.25), redraw);
    game.platform->time = 52.0;
    EXPECT_EQ(game.advance(0.05), ticks(1) + afterBatch + redraw);
    EXPECT_FALSE(game.host.clock.holding());
    EXPECT_EQ(game.host.clock.gameClock, 0.05 - 1.0 / 30.0);

    // A new session starts with an empty clock and no hold.
    game.host.clock.pictureHoldUntil = 99;
    game.host.clock.gameClock = 0.03;
    game.host.gameStarted();
    EXPECT_FALSE(game.host.clock.holding());
    EXPECT_EQ(game.host.clock.gameClock, 0);
}

TEST(GameHost, HoldBeforeTheFirstTickStillRedraws) {
    HostGame game;
    World& w = game.world();
    w.shownPicture = MiniGame::still;
    w.openOptions(1);
    game.advance(0.04);  // one tick sees the menu open
    w.options()->closed = true;
    // The hold is due before this advance's only tick: nothing runs, but the held picture is shown.
    EXPECT_EQ(game.advance(0.04), afterBatch + redraw);
    EXPECT_TRUE(game.host.clock.holding());
}

TEST(GameHost, RequestsEndTheAdvance) {
    struct Case {
        const char* name;
        std::function<void(World&)> raise;
        Calls last;
    };
    const Case cases[] = {
        {"quit", [](World& w) { w.exitRequested = true; }, ticks(3) + Calls{"terminate"}},
        {"quit and new game",
         [](World& w) {
             w.newGameRequested = true;
             w.exitRequested = true;
         },
         ticks(3) + Calls{"terminate"}},
        {"new game", [](World& w) { w.newGameRequested = true; }, ticks(3) + Calls{"startNewGame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostGame game;
        game.audio->onSync = [&](int n) {
            if (n == 3) c.raise(game.world());
        };
        EXPECT_EQ(game.advance(0.25), c.last);
        EXPECT_EQ(game.host.clock.gameClock, ((0.25 - 1.0 / 30) - 1.0 / 30) - 1.0 / 30);
    }
}

TEST(GameHost, PendingLoadGoesToTheShell) {
    HostGame game;
    WorldHarness other;
    game.audio->onSync = [&](int) { game.world().pendingLoad = other.session; };
    EXPECT_EQ(game.advance(0.1), ticks(1) + Calls{"startPendingLoad"});
    // The host clears nothing: the shell takes the parked session.
    EXPECT_EQ(game.world().pendingLoad, other.session);
}

TEST(GameHost, WarningsAreLoggedOnceBeforeTheTicks) {
    HostGame game;
    World& w = game.world();
    const std::size_t before = w.warnings().size();
    w.warn("first");
    w.warn("second");
    w.warn("third");
    Calls logged;
    for (std::size_t i = before; i < w.warnings().size(); ++i) logged.push_back("error game " + w.warnings()[i]);
    EXPECT_EQ(game.advance(0.04), logged + ticks(1) + afterBatch + redraw);
    EXPECT_EQ(game.host.loggedWarnings, w.warnings().size());
    // Warnings that ticks add are logged at the next advance, each once.
    w.warn("fourth");
    EXPECT_EQ(game.advance(0.01), Calls{"error game fourth"} + afterBatch);
    EXPECT_EQ(game.advance(0.01), afterBatch);

    // Without a log the count still moves.
    game.host.log = nullptr;
    w.warn("fifth");
    game.advance(0.01);
    EXPECT_EQ(game.host.loggedWarnings, w.warnings().size());
    // A new session logs its world's warnings from the start.
    game.host.gameStarted();
    EXPECT_EQ(game.host.loggedWarnings, 0u);
}

TEST(GameHost, DamagedGameFilesAreLoggedOnceForTheFolder) {
    HostGame game;
    GameResources& resources = *game.harness.resources;
    game.advance(0.01);
    ScriptFile cut("CUT.scr");
    cut.endsInside = "MAIN";
    resources.noteScriptProblems(cut);
    resources.noteScriptProblems(cut);
    EXPECT_EQ(game.advance(0.01), Calls{"error game game data: CUT.scr: the file ends inside the block MAIN"} + afterBatch);
    EXPECT_EQ(game.advance(0.01), afterBatch);
    // The folder's next session meets the same damage: it is not logged again.
    game.host.gameStarted();
    resources.noteScriptProblems(cut);
    EXPECT_EQ(game.advance(0.01), afterBatch);
}

TEST(GameHost, DoesNothingWithoutSessionOrShell) {
    HostGame game;
    game.world().warn("unseen");
    game.host.session = nullptr;
    EXPECT_EQ(game.advance(1.0), Calls{});
    game.host.session = game.harness.session;
    game.platform.reset();  // the shell is gone; the host kept it weakly
    EXPECT_EQ(game.advance(1.0), Calls{});
    EXPECT_EQ(game.host.loggedWarnings, 0u);
    EXPECT_EQ(game.world().frames, 0);
}

TEST(GameHost, OpenOptionsMenuKeepsTheAudioPaused) {
    HostGame game;
    World& w = game.world();
    w.openOptions(1);
    const Calls paused = {"setPaused(true)", "reportFileError", "afterTicks"};
    EXPECT_EQ(game.advance(0.04), ticks(1) + paused + redraw);
    w.options()->resumed = true;
    EXPECT_EQ(game.advance(0.01), afterBatch);
}

TEST(GameHost, Suspension) {
    HostGame game;
    World& w = game.world();
    WorldGameInput input(game.harness.session->sharedWorld());
    const std::uint16_t upArrow = 82;
    const auto pressUp = [&] {
        game.input->handleKey(KeyEvent{upArrow, KeyEvent::Kind::down, false, false, {}}, &input);
        ASSERT_FALSE(game.input->heldKeys().empty());
        ASSERT_FALSE(w.keysHeld.empty());
    };

    pressUp();
    game.calls.clear();
    game.host.setSuspended(true, true);
    EXPECT_EQ(game.calls, Calls{"setPaused(true)"});
    EXPECT_TRUE(game.input->heldKeys().empty());
    EXPECT_TRUE(w.keysHeld.empty());

    pressUp();
    game.calls.clear();
    game.host.setSuspended(false, false);  // the settings overlay closed outside a game
    EXPECT_EQ(game.calls, Calls{});
    EXPECT_TRUE(game.input->heldKeys().empty());
    EXPECT_TRUE(w.keysHeld.empty());

    game.host.setSuspended(false, true);
    EXPECT_EQ(game.calls, Calls{"setPaused(false)"});
    w.openOptions(1);
    game.calls.clear();
    game.host.setSuspended(false, true);
    EXPECT_EQ(game.calls, Calls{"setPaused(true)"});

    // Without a session only the router forgets its keys.
    game.host.session = nullptr;
    game.calls.clear();
    game.host.setSuspended(false, true);
    EXPECT_EQ(game.calls, Calls{"setPaused(false)"});
}

}  // namespace
}  // namespace quarvane
