// Recording and replaying whole games on MiniGame: the headless run with a checkpoint after every
// tick, a session started from a save, and a game whose script has changed since the recording.
#include <gtest/gtest.h>

#include <regex>

#include "diag/SessionRecorder.h"
#include "diag/SessionReplay.h"
#include "game/Settings.h"
#include "support/HeadlessInput.h"
#include "support/MiniGame.h"
#include "support/TempGameFolder.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessInput;
using testing::MiniGame;
using testing::MiniGameFolder;

constexpr std::int64_t recordedTicks = 3000;

std::shared_ptr<Settings> defaultSettings() {
    return std::make_shared<Settings>(100, 100, 30, true, MusicArrangement::generalMIDI, "E");
}

// Drives a session as the headless run does (input, then a tick), from the scenario's tick
// `from`, with a checkpoint after every tick when a recorder is attached; answers the digest after
// each tick.
std::vector<std::string> drive(GameSession& session, std::int64_t from, std::int64_t ticks) {
    World& w = session.world();
    HeadlessInput input;
    std::vector<std::string> digests;
    for (std::int64_t t = from; t < from + ticks; ++t) {
        input(w, t);
        session.tick();
        if (w.recorder) w.recorder->checkpoint(w.frames, w.stateDigest());
        digests.push_back(w.stateDigest());
    }
    return digests;
}

// The headless run recorded once for the whole suite, as the shell records a new game.
struct RecordedRun {
    MiniGameFolder folder{MiniGame::headless()};
    std::shared_ptr<GameResources> resources = std::make_shared<GameResources>(folder.game());
    testing::TempGameFolder logs;
    fs::path directory = SessionRecorder::directoryIn(logs.path());
    std::vector<std::string> digests;

    RecordedRun() {
        const std::shared_ptr<GameSession> session = GameSession::newGame(resources, [](GameSession& s) {
            s.world().configureSettings(defaultSettings());
        });
        session->world().recorder = std::make_shared<SessionRecorder>(directory, *session);
        digests = drive(*session, 0, recordedTicks);
    }
};

class SessionReplayGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run = new RecordedRun(); }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    static RecordedRun* run;
};
RecordedRun* SessionReplayGame::run = nullptr;

TEST_F(SessionReplayGame, TheHeadlessRunReplaysWithoutAMismatch) {
    const SessionReplay::Result result = SessionReplay::replay(run->directory, run->resources, std::nullopt);
    EXPECT_EQ(result.mismatches, std::vector<std::string>{});
    EXPECT_EQ(result.session->world().frames, recordedTicks);
    EXPECT_EQ(result.session->world().stateDigest(), run->digests.back());
    fs::remove_all(*result.session->world().savesDir);
}

TEST_F(SessionReplayGame, ASessionStartedFromASaveReplaysFromItsStartSave) {
    // Half the run, a save through the options' slot writer, and the load the host then swaps in.
    const std::shared_ptr<GameSession> first = GameSession::newGame(run->resources, [](GameSession& s) {
        s.world().configureSettings(defaultSettings());
    });
    testing::TempGameFolder saves;
    first->world().savesDir = saves.path();
    constexpr std::int64_t saveTick = 700;
    drive(*first, 0, saveTick);
    ASSERT_TRUE(first->world().saveNative(4)) << first->world().warnings().back();
    const std::shared_ptr<GameSession> loaded = first->world().loadNative(4);
    ASSERT_NE(loaded, nullptr) << first->world().warnings().back();

    testing::TempGameFolder logs;
    const fs::path directory = SessionRecorder::directoryIn(logs.path());
    loaded->world().recorder = std::make_shared<SessionRecorder>(directory, *loaded);
    ASSERT_TRUE(fs::exists(directory / "start.d"));
    const std::vector<std::string> digests = drive(*loaded, saveTick, 600);

    const SessionReplay::Result result = SessionReplay::replay(directory, run->resources, std::nullopt);
    EXPECT_EQ(result.mismatches, std::vector<std::string>{});
    EXPECT_EQ(result.session->loadedFrom(), directory / "start.d");
    EXPECT_EQ(result.session->world().stateDigest(), digests.back());
    fs::remove_all(*result.session->world().savesDir);
}

TEST_F(SessionReplayGame, AChangedScriptIsReportedAtTheFirstFrameThatDiffers) {
    // The same game, but the first bolt of the play level waits one tick longer.
    MiniGame changed = MiniGame::headless();
    bool edited = false;
    for (auto& [file, text] : changed.scripts->scripts) {
        if (file != "PLAZA.SCP") continue;
        const std::string from = "\tWAIT 40\n\t_SHOT = FIRE BOLT GUNSPOT";
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), "\tWAIT 41\n\t_SHOT = FIRE BOLT GUNSPOT");
        edited = true;
    }
    ASSERT_TRUE(edited);
    const MiniGameFolder folder(changed);
    const auto resources = std::make_shared<GameResources>(folder.game());

    // Where the changed game first parts from the recording, driven directly.
    const std::shared_ptr<GameSession> direct = GameSession::newGame(resources, [](GameSession& s) {
        s.world().configureSettings(defaultSettings());
    });
    const std::vector<std::string> digests = drive(*direct, 0, recordedTicks);
    std::size_t first = 0;
    while (first < digests.size() && digests[first] == run->digests[first]) ++first;
    ASSERT_LT(first, digests.size());

    const SessionReplay::Result result = SessionReplay::replay(run->directory, resources, std::nullopt);
    ASSERT_FALSE(result.mismatches.empty());
    EXPECT_EQ(result.mismatches.front(), "frame " + std::to_string(first + 1) + ": recorded " + run->digests[first] +
                                             ", replayed " + digests[first]);
    fs::remove_all(*result.session->world().savesDir);
}

}  // namespace
}  // namespace quarvane
