// The shell's game folder and sessions on MiniGame, under the dummy drivers, with message boxes
// answered by the fixture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "diag/PlayLog.h"
#include "diag/SessionRecorder.h"
#include "host/HostText.h"
#include "save/Im1.h"
#include "shell/SDLAudio.h"
#include "shell/ShellFixture.h"
#include "support/Command.h"
#include "support/MiniGame.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace {

namespace fs = std::filesystem;
using testing::MiniGame;
using testing::MiniGameFolder;
using testing::ShellFixture;

std::string textOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

const std::string prompt =
    "Quarvane needs your own copy of the game. Choose the folder that contains QUARVANE.EXE and a ROOMS folder.";

// A table with one file of MiniGame whose size does not match, and optionally one that is absent.
const KnownFile unknownRow{"QUARVANE.EXE", 1, "00000000000000000000000000000000"};
const KnownFile missingRow{"ZZZ/ABSENT.BIN", 1, "00000000000000000000000000000000"};

}  // namespace

TEST(ShellGameFolder, QuarvaneDataOpensTheGameAndStartsANewOne) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    MiniGameFolder game;
    sdl.store->set(SettingsValue(std::int64_t{40}), "Musicvol");
    sdl.store->set(SettingsValue("adlib"), "MusicDevice");
    sdl.environment.emplace("QUARVANE_DATA", game.folder.path().string());
    SDLShell& shell = sdl.start();

    EXPECT_TRUE(sdl.boxes.empty());
    EXPECT_FALSE(shell.quit);
    ASSERT_TRUE(shell.resources);
    ASSERT_TRUE(shell.host->session);
    World& world = shell.host->session->world();
    EXPECT_EQ(world.level, MiniGame::title);
    EXPECT_EQ(world.settings, shell.settings);
    EXPECT_EQ(shell.settings->music, 40);
    EXPECT_EQ(world.savesDir, shell.paths.saves());
    EXPECT_TRUE(fs::is_directory(shell.paths.saves()));
    EXPECT_EQ(world.autosavedLevel, MiniGame::title);
    EXPECT_FALSE(world.recordLog);
    EXPECT_FALSE(shell.host->session->autoDifficulty);
    EXPECT_EQ(shell.audio->scheduler().device(), MusicArrangement::adlib);
    ASSERT_TRUE(world.recorder);
    const std::string recording = textOf(shell.paths.sessions() / "session.jsonl");
    EXPECT_NE(recording.find("\"start\":\"new\""), std::string::npos) << recording;
    // Not picked: the stored folder is left alone.
    EXPECT_FALSE(sdl.store->object("GameFolderPath"));

    const std::string playLog = textOf(shell.paths.logFile());
    EXPECT_NE(playLog.find("game data: not checked"), std::string::npos) << playLog;
    EXPECT_NE(playLog.find("game started: level TITLE"), std::string::npos) << playLog;

    // A change of a game setting is written through to the store.
    shell.settings->sound = 7;
    shell.settings->persist();
    EXPECT_EQ(sdl.store->integer("Soundvol"), 7);
}

}  // namespace quarvane
