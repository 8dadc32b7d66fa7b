// The game session: construction, the new-game start, the tick, the picture hold and its release;
// and the shown still picture the hold looks at.
#include "world/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "render/FlicPlayer.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "support/CAMWriter.h"
#include "support/FlcWriter.h"
#include "world/Figure.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;

// Returns the first process running the named block, or null; the tests use it to see which blocks
// a start spawned.
std::shared_ptr<ScriptProcess> processOf(const ScriptVM& vm, const std::string& block) {
    for (const auto& p : vm.processes())
        if (p->block->name == block) return p;
    return nullptr;
}

TEST(GameSession, ConstructionAttachesTheVmAndLoadsTheLevelScriptsWithoutRunningThem) {
    SessionGame game;
    const GameSession& s = *game.session;
    // The world points to the VM and the VM shares the session's world, so scripts and world reach
    // each other both ways.
    EXPECT_EQ(game.world().vm(), &game.vm());
    EXPECT_EQ(game.vm().sharedEngine(), s.sharedWorld());
    EXPECT_TRUE(s.autoDifficulty);
    EXPECT_FALSE(s.loadedFrom().has_value());
    EXPECT_FALSE(s.dialogWasOpen());
    EXPECT_EQ(GameSession::pictureHold, 2.0);
    // The game's and the level's blocks are loaded, yet the next check shows no process has
    // started.
    for (const char* block : {"GAME", "TITLE_LOAD", "CREDITSROLLING", "FIGURE_TICK"})
        EXPECT_TRUE(game.vm().blocks.contains(block)) << block;
    EXPECT_TRUE(game.vm().processes().empty());
    EXPECT_TRUE(game.world().events.empty());
    // Attaching seeded the object records of the level's figures.
    EXPECT_EQ(game.vm().objectRecord("HERO1")[0], ScriptValue::ofInt(100));
}

TEST(GameSession, NewGameConfiguresThenFiresTitleLoadThenStartsGame) {
    testing::MiniGameFolder folder;
    const auto resources = std::make_shared<GameResources>(folder.game());
    bool configured = false;
    // The callback runs before the title event fires: inside it there are no events and no
    // processes yet.
    const auto session = GameSession::newGame(resources, [&](GameSession& s) {
        configured = true;
        EXPECT_TRUE(s.world().events.empty());
        EXPECT_TRUE(s.vm().processes().empty());
        s.vm().globals["_score"] = ScriptValue::ofInt(10);
    });
    ASSERT_TRUE(configured);
    ScriptVM& vm = session->vm();
    EXPECT_EQ(session->world().level, "TITLE");
    EXPECT_EQ(session->world().events, (std::vector<EventRecord>{{0, "TITLE_LOAD"}}));
    // The configured 10 became 11, so the title script ran after the callback and saw its value.
    EXPECT_EQ(vm.globals.at("_score"), ScriptValue::ofInt(11));  // the title event saw the configured value

    const auto title = processOf(vm, "TITLE_LOAD");
    const auto main = processOf(vm, "GAME");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(main, nullptr);
    // The title process belongs to the level and GAME to the global scope; the lower handle shows
    // the title process was spawned first.
    EXPECT_EQ(title->owner, "level");
    EXPECT_EQ(main->owner, "global");
    EXPECT_LT(title->handle, main->handle);
    EXPECT_TRUE(vm.warnings.empty());
}

TEST(GameSession, NewGameWithoutTitleLoadOrGame) {
    MiniGame noTitleLoad = MiniGame::standard();
    // EVENTS.SCP is left without a TITLE_LOAD block, so no event is recorded, yet GAME still
    // starts.
    for (auto& [file, text] : noTitleLoad.scripts->scripts)
        if (file == "EVENTS.SCP") text = "{ CREDITSROLLING\n\tWAIT 60\n}\n";
    SessionGame first(noTitleLoad, SessionGame::Start::newGame);
    EXPECT_TRUE(first.world().events.empty());
    EXPECT_NE(processOf(first.vm(), "GAME"), nullptr);

    MiniGame noGame = MiniGame::standard();
    for (auto& [file, text] : noGame.scripts->scripts)
        if (file == "GAME.SCP") text = "{ OTHER\n\tWAIT 30\n}\n";
    SessionGame second(noGame, SessionGame::Start::newGame);
    EXPECT_EQ(second.world().events.size(), 1u);
    EXPECT_EQ(processOf(second.vm(), "GAME"), nullptr);
    EXPECT_EQ(second.vm().warnings, (std::vector<std::string>{"tick 0: unknown block 'GAME'"}));
}

TEST(GameSession, ConstructionFailures) {
    // The resources are built outside the try, so only exceptions from newGame are caught.
    const auto failure = [](const MiniGame& mini) -> std::string {
        testing::MiniGameFolder folder(mini);
        const auto resources = std::make_shared<GameResources>(folder.game());
        try {
            GameSession::newGame(resources);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(built)";
    };
    MiniGame noTitle = MiniGame::standard();
    noTitle.levels.erase(MiniGame::title);
    // A missing start level is reported by file name alone.
    EXPECT_EQ(failure(noTitle), "TITLE.IFF not found");

    // A damaged start level: the error names the file.
    MiniGame damagedTitle = MiniGame::standard();
    damagedTitle.levels[MiniGame::title] = Bytes(20, 'x');
    const std::string damaged = failure(damagedTitle);
    // Only the end of the message is fixed, since the folder prefix differs per run.
    EXPECT_TRUE(damaged.ends_with("\\INITGAME\\TITLE.IFF: not an IFF FORM")) << damaged;

    // Without its level list the level's scripts cannot be loaded.
    MiniGame noList = MiniGame::standard();
    noList.scripts->levels.clear();
    // Only the fact that construction throws is checked, not the text.
    EXPECT_NE(failure(noList), "(built)");
}

TEST(GameSession, ScriptsCutShortOrWithUnreadableLinesAreProblemsOfTheFolder) {
    MiniGame mini = MiniGame::standard();
    for (auto& [file, text] : mini.scripts->scripts) {
        if (file == "GAME.SCP") text = "{ GAME\n\tWAIT 30\n";  // the closing line is gone
        // Two lines put "=" among WAIT's arguments; the report names the first and counts the
        // other as "(and 1 more line)".
        if (file == "EVENTS.SCP") text = "{ TITLE_LOAD\n\tWAIT = 1\n\tWAIT 1\n\tWAIT = 2\n}\n";
    }
    testing::MiniGameFolder folder(mini);
    const auto resources = std::make_shared<GameResources>(folder.game());
    GameSession::newGame(resources);
    // Script problems are prefixed with the resolved SCRIPT folder's display path and a backslash.
    const std::string scripts = displayPath(*folder.game().resolve("SCRIPT")) + "\\";
    const std::vector<std::string> expected{
        scripts + "EVENTS.SCP: line 2 cannot be read: unexpected '=' in arguments (and 1 more line)",
        scripts + "GAME.SCP: the file ends inside the block GAME"};
    std::vector<std::string> problems = resources->problemsFrom(0);
    // Sorted so the comparison does not depend on the order in which the files are read.
    std::sort(problems.begin(), problems.end());
    EXPECT_EQ(problems, expected);
    // Each once: a second session of the folder adds nothing.
    GameSession::newGame(resources);
    EXPECT_EQ(resources->problemsFrom(0).size(), expected.size());
}

TEST(GameSession, TickRunsTheVmThenTheWorld) {
    SessionGame game(MiniGame::standard(), SessionGame::Start::newGame);
    GameSession& s = *game.session;
    for (int i = 1; i <= 3; ++i) {
        // Each tick advances the VM's tick and the world's frame count by one.
        s.tick();
        EXPECT_EQ(game.vm().tick, i);
        EXPECT_EQ(game.world().frames, i);
    }
    // The title event's process ended after its one-tick wait.
    EXPECT_EQ(processOf(game.vm(), "TITLE_LOAD"), nullptr);

    // A paused VM stands still while the world goes on; without autoDifficulty the open
    // difficulty page is left as it is.
    s.autoDifficulty = false;
    // With the options screen open the VM is paused, which is why its tick stays at 3 below.
    game.world().openOptions(1);
    const auto screen = game.world().options();
    screen->screen = "difficulty";
    s.tick();
    EXPECT_EQ(game.vm().tick, 3);
    EXPECT_EQ(game.world().frames, 4);
    // The same screen object stays open on the difficulty page, and no option actions are queued.
    EXPECT_EQ(game.world().options(), screen);
    EXPECT_FALSE(screen->closed);
    EXPECT_EQ(screen->screen, "difficulty");
    EXPECT_TRUE(game.world().optionActions.empty());
}

TEST(GameSession, PictureHoldIsDueOnceAfterTheOptionsCloseOverAStillPicture) {
    SessionGame game;
    GameSession& s = *game.session;
    World& w = game.world();
    w.shownPicture = MiniGame::still;
    EXPECT_FALSE(s.pictureHoldDue());  // first call

    w.openOptions(1);
    // A call while the dialog is open records that it was open, but the hold is not due yet.
    EXPECT_FALSE(s.pictureHoldDue());
    EXPECT_TRUE(s.dialogWasOpen());
    EXPECT_FALSE(s.pictureHoldDue());  // still open
    w.options()->closed = true;
    // Due on the first call after the dialog closes and not again; that call also clears the open
    // mark.
    EXPECT_TRUE(s.pictureHoldDue());
    EXPECT_FALSE(s.pictureHoldDue());
    EXPECT_FALSE(s.dialogWasOpen());

    // A removed screen counts as closed.
    w.openOptions(1);
    s.pictureHoldDue();
    // Removing the screen altogether counts as a close.
    w.setOptions(nullptr);
    EXPECT_TRUE(s.pictureHoldDue());

    // Without a still picture, or while a film is open, there is no hold.
    w.openOptions(1);
    s.pictureHoldDue();
    // A name that resolves to no still picture means no hold, even though the dialog closed.
    w.shownPicture = "NO_SUCH_PICTURE";
    w.options()->closed = true;
    EXPECT_FALSE(s.pictureHoldDue());

    w.shownPicture = MiniGame::still;
    testing::FlcWriter film(2, 1);
    film.frame({testing::FlcWriter::copyOf(Bytes{1, 1})});
    // An open FlicPlayer over the picture keeps the hold from coming due.
    w.show.flic = std::make_shared<FlicPlayer>("INTRO", film.bytes());
    for (int open = 0; open < 2; ++open) {
        w.openOptions(1);
        s.pictureHoldDue();
        w.options()->closed = true;
        EXPECT_FALSE(s.pictureHoldDue());
        w.show.flic->running = false;  // open counts, not running
    }
}

TEST(GameSession, ShownPictureArtIsTheFirstFrameOfTheFirstImage) {
    MiniGame mini = MiniGame::standard();
    mini.extraFiles.emplace_back("ROOMS/BROKEN.CAM", Bytes{1, 2, 3});
    mini.extraFiles.emplace_back("ROOMS/EMPTY.CAM", testing::camFile(Bytes(768, 0), {}));
    mini.extraFiles.emplace_back("SPLASH.CAM", MiniGame::stillPicture());
    SessionGame game(mini);
    World& w = game.world();
    // The standard world shows nothing with art at the start.
    EXPECT_FALSE(w.shownPictureArt().has_value());

    // Lower-case "splash" still finds SPLASH.CAM.
    w.shownPicture = "splash";
    const auto art = w.shownPictureArt();
    ASSERT_TRUE(art.has_value());
    EXPECT_EQ(art->path, "rooms/SPLASH/PICTURE.0");
    ASSERT_EQ(art->palette.size(), 768u);
    // Entry 8 is (2, 61, 7) in 6 bits.
    EXPECT_EQ((Bytes{art->palette[24], art->palette[25], art->palette[26]}), (Bytes{8, 246, 28}));
    EXPECT_EQ(art->frame.width, 100);
    EXPECT_EQ(art->frame.height, 50);
    EXPECT_EQ(art->frame.hotX, 5);
    EXPECT_EQ(art->frame.hotY, 6);
    EXPECT_EQ(art->frame.pixels.front(), 12);

    // A missing name, an unreadable file, a file with a palette but no images, a name with a
    // relative path part and an empty name all give no art.
    for (const char* none : {"NO_SUCH_PICTURE", "BROKEN", "EMPTY", "../SPLASH", ""}) {
        w.shownPicture = none;
        EXPECT_FALSE(w.shownPictureArt().has_value()) << none;
    }
}

TEST(GameSession, ReleasingTheSessionReleasesEverything) {
    // Weak pointers watch the objects without keeping them alive.
    std::weak_ptr<World> world;
    std::weak_ptr<Figure> hero;
    std::weak_ptr<ScriptProcess> process;
    {
        SessionGame game(MiniGame::standard(), SessionGame::Start::newGame);
        world = game.session->sharedWorld();
        const auto fig = game.world().figure(std::optional<std::string>("HERO1"));
        hero = fig;
        // A FIGURE_TICK process for HERO1 ties a process to the figure.
        ASSERT_TRUE(game.world().spawnFor(*fig, "FIGURE_TICK"));
        process = game.vm().processes().back();
        game.world().openOptions(1);
        for (int i = 0; i < 3; ++i) game.session->tick();
        // The process is still alive inside the scope, so its expiry below comes from the release.
        EXPECT_FALSE(process.expired());
    }
    // Once the session goes out of scope, world, figure and process are all freed, so no ownership
    // cycle among them keeps any alive.
    EXPECT_TRUE(world.expired());
    EXPECT_TRUE(hero.expired());
    EXPECT_TRUE(process.expired());
}

}  // namespace
}  // namespace quarvane
