// The shell's game folder and sessions on MiniGame, under the dummy drivers, with message boxes
// answered by the fixture.
#include <gtest/gtest.h>

#include "TestPaths.h"

#include <fstream>
#include <sstream>

#include "diag/PlayLog.h"
#include "diag/SessionRecorder.h"
#include "host/HostText.h"
#include "save/Im1.h"
#include "shell/Dialogs.h"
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
using testing::TempGameFolder;

// Reads the whole file in binary mode into one string.
std::string textOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The first box the shell shows when no game folder is known.
const std::string prompt =
    "Quarvane needs your own copy of the game. Choose the folder that contains QUARVANE.EXE and a ROOMS folder.";

// A table with one file of MiniGame whose size does not match, and optionally one that is absent.
const KnownFile unknownRow{"QUARVANE.EXE", 1, "00000000000000000000000000000000"};
const KnownFile missingRow{"ZZZ/ABSENT.BIN", 1, "00000000000000000000000000000000"};

}  // namespace

// The store is seeded with a music volume and device and the shell's environment (the fixture's
// map, not the process environment) points QUARVANE_DATA at MiniGame, so start opens the game and
// begins a new one with no boxes.
TEST(ShellGameFolder, QuarvaneDataOpensTheGameAndStartsANewOne) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    MiniGameFolder game;
    // Stored before start so the shell's settings read them; settings->music then reads 40.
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
    // The stored device name "adlib" selects the adlib arrangement in the audio scheduler.
    EXPECT_EQ(shell.audio->scheduler().device(), MusicArrangement::adlib);
    ASSERT_TRUE(world.recorder);
    // The session recording marks this start as a new game rather than a loaded save.
    const std::string recording = textOf(shell.paths.sessions() / "session.jsonl");
    EXPECT_NE(recording.find("\"start\":\"new\""), std::string::npos) << recording;
    // Not picked: the stored folder is left alone.
    EXPECT_FALSE(sdl.store->object("GameFolderPath"));

    // The play log notes the data check's result and the level the game started on.
    const std::string playLog = textOf(shell.paths.logFile());
    EXPECT_NE(playLog.find("game data: not checked"), std::string::npos) << playLog;
    EXPECT_NE(playLog.find("game started: level TITLE"), std::string::npos) << playLog;

    // A change of a game setting is written through to the store.
    shell.settings->sound = 7;
    shell.settings->persist();
    EXPECT_EQ(sdl.store->integer("Soundvol"), 7);
}

// Each case gets a fresh fixture, so SDL, the store and the environment start over; a shown prompt
// is answered with 1, Quit.
TEST(ShellGameFolder, CandidateFolderOrThePrompt) {
    MiniGameFolder game;
    const std::string gamePath = game.folder.path().string();
    // A folder made beside the game folder that has no ROOMS folder, so it is not accepted as game
    // data.
    const std::string noRooms = game.folder.mkdirBeside("NOROOMS").string();
    struct Case {
        const char* name;
        std::optional<std::string> data;
        std::optional<std::string> stored;
        bool opens;
        std::optional<std::string> promptText;  // when the prompt is shown
    };
    // The empty QUARVANE_DATA case is set but empty and falls back to the stored path; in the
    // other cases a usable QUARVANE_DATA wins, and when it fails the prompt names the stored
    // folder if one is stored.
    const Case cases[] = {
        {"empty QUARVANE_DATA is ignored", "", gamePath, true, std::nullopt},
        {"QUARVANE_DATA wins over the stored path", gamePath, "/gone/place", true, std::nullopt},
        {"without ROOMS the prompt names the stored folder", noRooms, "/gone/place",
         false, HostText::folderGone(displayPath("/gone/place"))},
        {"without ROOMS and nothing stored: the plain prompt", noRooms, std::nullopt, false, prompt},
        {"nothing at all: the plain prompt", std::nullopt, std::nullopt, false, prompt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        if (c.data) sdl.environment.emplace("QUARVANE_DATA", *c.data);
        if (c.stored) sdl.store->set(SettingsValue(*c.stored), "GameFolderPath");
        sdl.answers = {1};  // "Quit"
        SDLShell& shell = sdl.start();
        // A session exists exactly in the cases that open the game.
        EXPECT_EQ(shell.host->session != nullptr, c.opens);
        if (c.promptText) {
            ASSERT_EQ(sdl.boxes.size(), 1u);
            EXPECT_EQ(sdl.boxes[0].message, *c.promptText);
            EXPECT_EQ(sdl.boxes[0].info, "");
            EXPECT_FALSE(sdl.boxes[0].warning);
            // Quit from the prompt sets quit, so run returns 0 at once.
            EXPECT_TRUE(shell.quit);
            EXPECT_EQ(shell.run(), 0);
        } else {
            EXPECT_TRUE(sdl.boxes.empty());
            EXPECT_FALSE(shell.quit);
        }
    }
}

TEST(ShellGameFolder, PickedFolders) {
    MiniGameFolder game;
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    // Answer 0 chooses the folder picker; after the answers run out the fixture returns 0 too, so
    // each later prompt also opens the picker.
    sdl.answers = {0};
    SDLShell& shell = sdl.start();
    ASSERT_EQ(sdl.boxes.size(), 1u);
    EXPECT_EQ(sdl.pickers, 1);

    // A cancelled picker asks again.
    shell.folderChosen(std::nullopt);
    ASSERT_EQ(sdl.boxes.size(), 2u);
    EXPECT_EQ(sdl.boxes[1].message, prompt);
    EXPECT_EQ(sdl.pickers, 2);

    // A folder without the game: the not-a-game-folder box, then the prompt.
    const fs::path empty = game.folder.mkdirBeside("Elsewhere");
    // A folder without the game gives two boxes: the not-a-game-folder warning, then the prompt.
    shell.folderChosen(empty.string());
    ASSERT_EQ(sdl.boxes.size(), 4u);
    EXPECT_EQ(sdl.boxes[2].message, HostText::notAGameFolder("Elsewhere").message);
    EXPECT_TRUE(sdl.boxes[2].warning);
    EXPECT_EQ(sdl.boxes[3].message, prompt);
    EXPECT_FALSE(shell.resources);

    // With files missing the folder is refused before any resources are built.
    sdl.store->set(SettingsValue("/old/folder"), "GameFolderPath");
    // A table with a file MiniGame lacks makes the completeness check fail, and the folder is
    // refused before resources, game or session exist.
    shell.knownFiles = std::vector<KnownFile>{missingRow};
    // root() is the parent of the game folder; the alert names the game folder found below it.
    shell.folderChosen(game.folder.root().string());
    ASSERT_EQ(sdl.boxes.size(), 6u);
    const std::string folderName = game.folder.path().filename().string();
    EXPECT_EQ(sdl.boxes[4].message, HostText::incompleteAlert(folderName, {"ZZZ/ABSENT.BIN"}).message);
    EXPECT_EQ(sdl.boxes[5].message, prompt);
    EXPECT_FALSE(shell.resources);
    EXPECT_FALSE(shell.game);
    EXPECT_FALSE(shell.host->session);
    EXPECT_EQ(sdl.store->string("GameFolderPath"), "/old/folder");

    // The parent of the game folder: found below it, opened and stored.
    shell.knownFiles.reset();
    shell.folderChosen(game.folder.root().string());
    EXPECT_EQ(sdl.boxes.size(), 6u);
    ASSERT_TRUE(shell.host->session);
    EXPECT_EQ(sdl.store->string("GameFolderPath"), game.folder.path().string());
    EXPECT_FALSE(shell.quit);
}

TEST(ShellGameFolder, UnreadableDataAndAFailedNewGame) {
    {
        SCOPED_TRACE("unreadable game data: refused");
        MiniGame broken = MiniGame::standard();
        // The resources cannot be built without this font, so open fails.
        broken.font.reset();  // DATA/1.FNT, which the resources read
        MiniGameFolder game(broken);
        ShellFixture sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        SDLShell& shell = sdl.make();
        EXPECT_FALSE(shell.open(game.game()));
        const auto lines = sdl.log->messages("game");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("game data: ")) << lines[0];
        ASSERT_EQ(sdl.boxes.size(), 1u);
        EXPECT_TRUE(sdl.boxes[0].warning);
        EXPECT_EQ(sdl.boxes[0].message,
                  HostText::unreadableAlert(lines[0].substr(11), displayPath(game.folder.path())).message);
        EXPECT_FALSE(shell.resources);
        EXPECT_FALSE(shell.game);
    }
    {
        SCOPED_TRACE("a damaged start level: the error names the file");
        MiniGameFolder game;
        // The title level is replaced with text that is not an IFF file.
        const fs::path title = game.folder.write("INITGAME/TITLE.IFF", std::string_view("this is no level file"));
        ShellFixture sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        SDLShell& shell = sdl.make();
        // The folder still opens; only the new game fails, with the info naming the damaged file
        // and the parse error.
        EXPECT_TRUE(shell.open(game.game()));
        EXPECT_FALSE(shell.host->session);
        ASSERT_EQ(sdl.boxes.size(), 1u);
        EXPECT_EQ(sdl.boxes[0].message, "A new game couldn’t be started.");
        EXPECT_EQ(sdl.boxes[0].info, displayPath(title) + ": not an IFF FORM");
    }
    {
        SCOPED_TRACE("no title level: no new game, the folder stays open");
        MiniGameFolder game;
        // Without a title level there is nothing to start, but the folder stays open.
        fs::remove(game.folder.path() / "INITGAME" / "TITLE.IFF");
        ShellFixture sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        SDLShell& shell = sdl.make();
        EXPECT_TRUE(shell.open(game.game()));
        EXPECT_FALSE(shell.host->session);
        const auto lines = sdl.log->messages("game");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("new game: ")) << lines[0];
        ASSERT_EQ(sdl.boxes.size(), 1u);
        EXPECT_EQ(sdl.boxes[0].message, "A new game couldn’t be started.");
        // substr(10) drops "new game: ", so the box info equals the logged reason.
        EXPECT_EQ(sdl.boxes[0].info, lines[0].substr(10));
    }
}

TEST(ShellGameFolder, APickerThatCannotOpenSaysSoAndNamesQuarvaneData) {
    // No picker on this system: SDL may only use zenity, and there is none on the PATH.
    TempGameFolder nowhere;
    // The file dialog may only use zenity, and PATH points at an empty temporary folder, so the
    // real picker cannot start.
    testing::ScopedVariable driver("SDL_FILE_DIALOG_DRIVER", "zenity"), path("PATH", nowhere.root().string());
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    // Choose Folder on the prompt, then Quit on the failure box.
    sdl.answers = {0, 1};  // "Choose Folder…", then "Quit"
    SDLShell& shell = sdl.make();
    // The real picker replaces the fixture's counter; its failure arrives as an SDL event, so the
    // loop below pumps until the second box appears.
    shell.showFolderPicker = [&shell] { Dialogs::chooseFolder(shell.window); };
    shell.start();
    ASSERT_EQ(sdl.boxes.size(), 1u);
    // At most 2000 rounds of 10 ms, about 20 s, waiting for the failure box.
    for (int wait = 0; wait < 2000 && sdl.boxes.size() < 2; ++wait) {
        sdl.pump();
        SDL_Delay(10);
    }
    ASSERT_EQ(sdl.boxes.size(), 2u);
    EXPECT_EQ(sdl.boxes[1].message, "The folder picker couldn’t be opened.");
    EXPECT_NE(sdl.boxes[1].info.find("Set QUARVANE_DATA to the folder that contains QUARVANE.EXE"), std::string::npos)
        << sdl.boxes[1].info;
    EXPECT_TRUE(shell.quit);
}

TEST(ShellGameFolder, UnknownFilesNoticeIsShownOnce) {
    MiniGameFolder game;
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = sdl.make();
    // One file whose size does not match makes the data unknown, which gives a non-warning notice.
    shell.knownFiles = std::vector<KnownFile>{unknownRow};
    ASSERT_TRUE(shell.open(game.game()));
    ASSERT_EQ(sdl.boxes.size(), 1u);
    EXPECT_EQ(sdl.boxes[0].message, HostText::unknownDataNotice({"QUARVANE.EXE"}).message);
    EXPECT_FALSE(sdl.boxes[0].warning);
    // The notice is keyed by a fingerprint of the folder path and the unknown files, kept in the
    // store.
    EXPECT_EQ(sdl.store->string("DataNoticeShown"),
              HostText::unknownDataFingerprint(game.folder.path().string(), {"QUARVANE.EXE"}));
    // A second open with the same fingerprint stored shows no further notice.
    ASSERT_TRUE(shell.open(game.game()));
    EXPECT_EQ(sdl.boxes.size(), 1u);
}

TEST(ShellSessions, QuarvaneLoadOfASaveFolderOrFile) {
    MiniGameFolder game;
    TempGameFolder scratch;
    // The same save is prepared twice: as a folder and packed into one IM1 archive.
    const fs::path saveFolder = scratch.mkdir("SAVED");
    MiniGame::standardSave().writeTo(saveFolder);
    const Bytes archive = Im1::pack(MiniGame::standardSave().files(), std::nullopt);
    const fs::path saveFile = scratch.write("GAME1.IM1", archive);

    {
        SCOPED_TRACE("a save folder");
        ShellFixture sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        sdl.environment.emplace("QUARVANE_DATA", game.folder.path().string());
        sdl.environment.emplace("QUARVANE_LOAD", saveFolder.string());
        SDLShell& shell = sdl.start();
        ASSERT_TRUE(shell.host->session);
        // A save folder is loaded in place.
        EXPECT_EQ(shell.host->session->loadedFrom(), saveFolder);
        EXPECT_EQ(sdl.log->messages("game"), std::vector<std::string>{"loaded " + displayPath(saveFolder)});
    }
    {
        SCOPED_TRACE("a save file");
        ShellFixture sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        sdl.environment.emplace("QUARVANE_DATA", game.folder.path().string());
        sdl.environment.emplace("QUARVANE_LOAD", saveFile.string());
        // The test expects GAME1.IM1 to be unpacked into Debug/GAME1.d under the support folder.
        const fs::path unpacked = sdl.paths().support / "Debug" / "GAME1.d";
        fs::create_directories(unpacked);
        // A stale file left in the unpack folder must be gone after the load.
        testing::writeFile(unpacked / "STALE.IFF", Bytes{1, 2, 3});
        SDLShell& shell = sdl.start();
        ASSERT_TRUE(shell.host->session) << ::testing::PrintToString(sdl.log->messages("game"));
        EXPECT_EQ(shell.host->session->loadedFrom(), unpacked);
        EXPECT_FALSE(fs::exists(unpacked / "STALE.IFF"));
        // The archive itself is left unchanged.
        EXPECT_EQ(testing::readFile(saveFile), archive);
        // A copy of the loaded save's files is also kept beside the session recording, in start.d.
        const fs::path startCopy = shell.paths.sessions() / "start.d";
        for (const auto& [name, data] : MiniGame::standardSave().files()) {
            EXPECT_EQ(testing::readFile(unpacked / name), data) << name;
            EXPECT_EQ(testing::readFile(startCopy / name), data) << name;
        }
        const std::string recording = textOf(shell.paths.sessions() / "session.jsonl");
        EXPECT_NE(recording.find("\"start\":\"save\""), std::string::npos) << recording;
    }
    {
        SCOPED_TRACE("a save file inside its own unpack folder");
        ShellFixture sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        const fs::path unpacked = sdl.paths().support / "Debug" / "GAME1.d";
        fs::create_directories(unpacked);
        // The archive sits inside the folder it would be unpacked to, so it must be unpacked
        // elsewhere and survive untouched.
        const fs::path inside = unpacked / "GAME1.IM1";
        testing::writeFile(inside, archive);
        sdl.environment.emplace("QUARVANE_DATA", game.folder.path().string());
        sdl.environment.emplace("QUARVANE_LOAD", inside.string());
        SDLShell& shell = sdl.start();
        ASSERT_TRUE(shell.host->session);
        ASSERT_TRUE(shell.host->session->loadedFrom());
        EXPECT_NE(*shell.host->session->loadedFrom(), unpacked);
        EXPECT_EQ(testing::readFile(inside), archive);
    }
    {
        SCOPED_TRACE("no saves folder: a private temporary folder");
        ShellFixture sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        // A file where the support folder should be leaves nowhere to unpack under support.
        testing::writeFile(sdl.paths().support, Bytes{0});  // a file where the support folder goes
        sdl.environment.emplace("QUARVANE_DATA", game.folder.path().string());
        sdl.environment.emplace("QUARVANE_LOAD", saveFile.string());
        SDLShell& shell = sdl.start();
        ASSERT_TRUE(shell.host->session);
        ASSERT_TRUE(shell.host->session->loadedFrom());
        const fs::path unpacked = *shell.host->session->loadedFrom();
        // The fallback unpack path is own/<one level>/GAME1.d, with own a quarvane- folder in the
        // system temporary folder that only its owner may use.
        const fs::path own = unpacked.parent_path().parent_path();
        EXPECT_EQ(unpacked.filename(), "GAME1.d");
        EXPECT_EQ(own.parent_path(), fs::temp_directory_path());
        EXPECT_TRUE(own.filename().string().starts_with("quarvane-"));
        EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
        // Removed here because the fixture's own temporary folders do not contain it.
        fs::remove_all(own);
    }
    // A save that cannot be loaded: the log line, the box of a failed load naming the file, a new
    // game, and nothing left of the attempt in the support folder.
    Bytes refused;
    {
        std::map<std::string, Bytes> files = MiniGame::standardSave().files();
        files["MISC.DAT"] = Bytes(448, 0);  // well formed as an archive, refused by the loader
        refused = Im1::pack(files, std::nullopt);
    }
    // A missing archive, one cut to its first 100 bytes, and one the loader refuses.
    const struct {
        const char* name;
        fs::path save;
    } failures[] = {
        {"a missing file", scratch.path() / "GAME9.IM1"},
        {"a damaged archive", scratch.write("GAME2.IM1", Bytes(archive.begin(), archive.begin() + 100))},
        {"a refused save", scratch.write("GAME4.IM1", refused)},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        ShellFixture sdl;
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        sdl.environment.emplace("QUARVANE_DATA", game.folder.path().string());
        sdl.environment.emplace("QUARVANE_LOAD", c.save.string());
        SDLShell& shell = sdl.start();
        const auto lines = sdl.log->messages("game");
        ASSERT_EQ(lines.size(), 1u);
        const std::string head = "QUARVANE_LOAD " + displayPath(c.save) + ":";
        ASSERT_TRUE(lines[0].starts_with(head)) << lines[0];
        // The reason follows the colon directly, with no space; the box inserts ": " between path
        // and reason.
        EXPECT_NE(lines[0].substr(head.size(), 1), " ");
        ASSERT_EQ(sdl.boxes.size(), 1u);
        EXPECT_EQ(sdl.boxes[0].message, "The save couldn’t be opened.");
        EXPECT_EQ(sdl.boxes[0].info, displayPath(c.save) + ": " + lines[0].substr(head.size()));
        EXPECT_TRUE(sdl.boxes[0].warning);
        // After a failed load the shell starts a new game on the title level instead.
        ASSERT_TRUE(shell.host->session);
        EXPECT_FALSE(shell.host->session->loadedFrom());
        EXPECT_EQ(shell.host->session->world().level, MiniGame::title);
        EXPECT_FALSE(fs::exists(sdl.paths().support / "Debug")) << c.name;
    }
}

TEST(ShellSessions, FileErrorsAreShownOnceAndLoadsAreSwappedIn) {
    MiniGameFolder game;
    TempGameFolder scratch;
    const fs::path saveFolder = scratch.mkdir("SAVED");
    MiniGame::standardSave().writeTo(saveFolder);
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    sdl.environment.emplace("QUARVANE_DATA", game.folder.path().string());
    SDLShell& shell = sdl.start();
    ASSERT_TRUE(shell.host->session);
    World& world = shell.host->session->world();

    // A parked file error is shown in one warning box and then cleared, so a second report shows
    // nothing.
    world.fileError = FileError{false, 2, "The disk is full."};
    shell.reportFileError(world);
    ASSERT_EQ(sdl.boxes.size(), 1u);
    const HostText::TwoPart expected = HostText::fileError(false, 2, "The disk is full.");
    EXPECT_EQ(sdl.boxes[0].message, expected.message);
    EXPECT_EQ(sdl.boxes[0].info, expected.info);
    EXPECT_TRUE(sdl.boxes[0].warning);
    EXPECT_FALSE(world.fileError);
    shell.reportFileError(world);
    EXPECT_EQ(sdl.boxes.size(), 1u);

    // Nothing parked: nothing changes.
    const auto first = shell.host->session;
    shell.startPendingLoad();
    EXPECT_EQ(shell.host->session, first);

    // A session loaded from the save folder is parked on the running world; startPendingLoad swaps
    // it in.
    world.pendingLoad = GameSession::fromNativeState(shell.resources, saveFolder);
    const auto pending = world.pendingLoad;
    shell.startPendingLoad();
    EXPECT_EQ(shell.host->session, pending);
    // world still refers to the first session's world, kept alive by first, and its pending slot
    // is now empty.
    EXPECT_FALSE(world.pendingLoad);
    World& loaded = shell.host->session->world();
    // The loaded session shares the shell's settings and gets its own recorder; the first
    // session's recording is moved to the previous sessions directory.
    EXPECT_EQ(loaded.settings, shell.settings);
    EXPECT_FALSE(shell.host->session->autoDifficulty);
    ASSERT_TRUE(loaded.recorder);
    EXPECT_NE(loaded.recorder, first->world().recorder);
    const std::string recording = textOf(shell.paths.sessions() / "session.jsonl");
    EXPECT_NE(recording.find("\"start\":\"save\""), std::string::npos) << recording;
    EXPECT_TRUE(fs::exists(SessionRecorder::previousDirectoryOf(shell.paths.sessions()) / "session.jsonl"));
    const std::string playLog = textOf(shell.paths.logFile());
    EXPECT_NE(playLog.find("game started: level " + loaded.level),
              playLog.rfind("game started: level " + std::string(MiniGame::title)) - 1);
    // Counts each "game started" line in the play log: the new game at start and the load.
    std::size_t starts = 0;
    for (std::size_t at = playLog.find("game started"); at != std::string::npos; at = playLog.find("game started", at + 1))
        ++starts;
    EXPECT_EQ(starts, 2u);
}

#if !defined(_WIN32)
TEST(ShellSessions, ProgramPlaysMiniGameUnderXvfbAndQuitsOnSIGTERM) {
    // Skipped where xvfb-run is missing.
    if (!testing::commandOutput("command -v xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    MiniGameFolder game;
    TempGameFolder home;
    // HOME is a temporary folder and the XDG variables are emptied, so the program's log lands
    // under HOME/.local/state; the program runs about 4 s under xvfb-run, gets SIGTERM, and its
    // exit status is echoed.
    const std::string command =
        "cd " + testing::shellQuoted(home.root()) + " && HOME=" + testing::shellQuoted(home.root()) +
        " XDG_DATA_HOME= XDG_STATE_HOME= XDG_CONFIG_HOME= SDL_AUDIO_DRIVER=dummy ASAN_OPTIONS=detect_leaks=0" +
        " QUARVANE_DATA=" + testing::shellQuoted(game.folder.path()) + " xvfb-run -a sh -c '" +
        testing::shellQuoted(QUARVANE_PROGRAM) + " & pid=$!; sleep 4; kill -TERM $pid; wait $pid; echo \"status $?\"'";
    const auto output = testing::commandOutput(command);
    ASSERT_TRUE(output);
    // A SIGTERM must end the program with status 0.
    EXPECT_TRUE(output->ends_with("status 0\n")) << *output;
    const std::string playLog = textOf(home.root() / ".local/state/Quarvane/Quarvane.log");
    EXPECT_NE(playLog.find("game started: level TITLE"), std::string::npos) << playLog;
    // The log's last line records the quit.
    EXPECT_TRUE(playLog.ends_with(" quit\n")) << playLog;
}
#endif

}  // namespace quarvane
