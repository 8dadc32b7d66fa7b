// The monitor screen's and the options menu's input entry points with their recording lines, and the
// opening of the options menu: saving safety, the credits hook, rebuilding and save slots.
#include <gtest/gtest.h>

#include <fstream>

#include "diag/SessionRecorder.h"
#include "game/Settings.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "support/TempGameFolder.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;

// A session on TITLE with the player figure and a session recorder in a folder of its own.
struct ScreenGame : SessionGame {
    explicit ScreenGame(const MiniGame& mini = MiniGame::standard()) : SessionGame(mini) {
        world().figure(std::optional<std::string>("player"));
        setRecord("PLAYER", 50, 50);
        // _score starts at 0 so that refused() can tell when CANNOT_SAVE has run; tests that open
        // the options more than once set it back to 0 between openings.
        setGlobal("_score", ScriptValue::ofInt(0));
        // The recorder writes into the separate logs folder, where lines() reads session.jsonl.
        // The world is given the recorder so that each entry point below records a line.
        recorder = std::make_shared<SessionRecorder>(logs.path());
        world().recorder = recorder;
    }
    // At teardown the recorder's depth must be back at 0, so every entry point a test entered has
    // also been left.
    ~ScreenGame() { EXPECT_EQ(recorder->depth, 0); }
    // If session.jsonl does not exist yet, the stream fails, getline stops at once and the list
    // comes back empty.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::ifstream in(logs.path() / "session.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Whether CANNOT_SAVE ran (it sets _SCORE to 1).
    bool refused() const { return vm().globals.at("_score") == ScriptValue::ofInt(1); }
    // Installs a screen named TEST built from the game folder, so the monitor entry points have
    // something to reach. Installing it records no line.
    void showMonitor() { world().setMonitor(std::make_shared<MonitorScreen>("TEST", folder.game())); }
    // The item's name and type are both the grenade. A nullopt owner leaves it lying in the world,
    // while "PLAYER" puts it in the player's hands; the unsafe-saving cases use both.
    void addGrenade(std::optional<std::string> owner) {
        world().addItem(std::make_shared<Item>(MiniGame::grenade, MiniGame::grenade, std::move(owner)));
    }

    // This is kept apart from the game folder, so emptying session.jsonl through logs.write
    // touches no game file.
    testing::TempGameFolder logs;
    std::shared_ptr<SessionRecorder> recorder;
};

TEST(ScreenInput, WithoutTheirScreenEntryPointsOnlyRecord) {
    ScreenGame g;
    World& w = g.world();
    // The frame count becomes the t field of every line recorded below, 7 in each.
    w.frames = 7;
    EXPECT_EQ(w.optionKey("ESCAPE"), std::nullopt);
    EXPECT_EQ(w.optionActivate("SAVX"), std::nullopt);
    EXPECT_EQ(w.optionClick(3, 4), std::nullopt);
    EXPECT_EQ(w.optionPointerMove(5, 6), std::nullopt);
    w.optionMouseDown();
    w.optionMouseUp();
    EXPECT_EQ(w.optionRightClick(), std::nullopt);
    w.monitorPointerMove(-1, 300);
    w.monitorMouseDown();
    w.monitorMouseUp();
    w.monitorKey("escape");
    w.monitorRightClick();
    // None of the calls created a menu or a monitor, and none queued an option action.
    EXPECT_EQ(w.options(), nullptr);
    EXPECT_EQ(w.monitor(), nullptr);
    EXPECT_TRUE(w.optionActions.empty());
    // There is one line per call. Keys come in alphabetical order: a holds numeric arguments, e
    // the entry point, s a string and t the frames. The monitor key is recorded as given, in lower
    // case.
    EXPECT_EQ(g.lines(), (std::vector<std::string>{
                             R"({"e":"optionKey","s":"ESCAPE","t":7})",
                             R"({"e":"optionActivate","s":"SAVX","t":7})",
                             R"({"a":[3,4],"e":"optionClick","t":7})",
                             R"({"a":[5,6],"e":"optionPointerMove","t":7})",
                             R"({"e":"optionMouseDown","t":7})",
                             R"({"e":"optionMouseUp","t":7})",
                             R"({"e":"optionRightClick","t":7})",
                             R"({"a":[-1,300],"e":"monitorPointerMove","t":7})",
                             R"({"e":"monitorMouseDown","t":7})",
                             R"({"e":"monitorMouseUp","t":7})",
                             R"({"e":"monitorKey","s":"escape","t":7})",
                             R"({"e":"monitorRightClick","t":7})",
                         }));
}

TEST(ScreenInput, MonitorEntryPointsReachTheScreen) {
    ScreenGame g;
    World& w = g.world();
    g.showMonitor();
    MonitorScreen& screen = *w.monitor();

    // With input off, the key, the right click and the move change nothing: nothing is pressed,
    // and the pointer stays at its starting point 160,100.
    screen.inputEnabled = false;
    w.monitorKey("escape");
    w.monitorRightClick();
    w.monitorPointerMove(30, 35);
    EXPECT_EQ(screen.pressed, "");
    EXPECT_EQ(screen.pointer, (ScreenPoint{160, 100}));

    screen.inputEnabled = true;
    // A nonzero repeat state shows that a key press resets it to 0.
    screen.repeatState = 2;
    w.monitorKey("escape");
    // The key name reaches the screen upper-cased: "escape" becomes ESCAPE.
    EXPECT_EQ(screen.pressed, "ESCAPE");
    EXPECT_EQ(screen.repeatState, 0);
    screen.pressed.clear();
    // A right click reports the same ESCAPE press as the key.
    w.monitorRightClick();
    EXPECT_EQ(screen.pressed, "ESCAPE");

    // The pointer is held inside the screen; a press and release over the button YESB reports it.
    w.monitorPointerMove(-5, 0);
    // Moving to (-5, 0) ends at (0, 14): x is raised to 0 and y to 14.
    EXPECT_EQ(screen.pointer, (ScreenPoint{0, 14}));
    screen.setPointer("NOSUCHPOINTER");  // a press without animation acts at once
    screen.pressed.clear();
    // Defines a button named YESB; the press at 30,35 below falls on it, so the screen captures
    // it.
    w.monitor()->defineButton("YESB", "", 0, 0);
    w.monitorPointerMove(30, 35);
    w.monitorMouseDown();
    EXPECT_EQ(screen.captured, "YESB");
    EXPECT_EQ(screen.pressed, "YESB");
    // The release clears the capture.
    w.monitorMouseUp();
    EXPECT_EQ(screen.captured, std::nullopt);
    // There are nine lines: three with input off, the key and the right click, two pointer moves,
    // the press and the release. showMonitor, setPointer and defineButton add none.
    EXPECT_EQ(g.lines().size(), 9u);
}

TEST(ScreenInput, OptionEntryPointsActOnAClosedMenuToo) {
    ScreenGame g;
    World& w = g.world();
    w.openOptions(Options::defaultFlag);
    const std::shared_ptr<Options> menu = w.options();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(w.isOptionsOpen());
    // Escape on the main page yields "return", queues it in optionActions and closes the menu.
    EXPECT_EQ(w.optionKey("ESCAPE"), "return");
    EXPECT_EQ(w.optionActions, (std::vector<OptionAction>{{0, "return"}}));
    EXPECT_TRUE(menu->closed);
    EXPECT_FALSE(w.isOptionsOpen());

    // After closing, the entry points still reach the menu's monitor. The pointer is held inside
    // the screen as on the monitor, and a click also moves it.
    w.optionPointerMove(-3, 2);
    EXPECT_EQ(menu->monitor.pointer, (ScreenPoint{0, 14}));
    w.optionClick(50, 60);
    EXPECT_EQ(menu->monitor.pointer, (ScreenPoint{50, 60}));

    // Escape from the keyboard goes to the open menu by name, in one recorded tap.
    g.logs.write("session.jsonl", std::string());
    // Clearing closed makes the menu count as open again, so the key event is routed to it.
    menu->closed = false;
    w.keyEvent(1, 0);
    EXPECT_TRUE(menu->closed);
    // Only keyEvent is recorded. t is 0 because frames was never set here, and the escape it hands
    // to the menu adds no optionKey line.
    EXPECT_EQ(g.lines(), (std::vector<std::string>{R"({"a":[1,0],"e":"keyEvent","t":0})"}));

    w.optionMouseDown();
    EXPECT_EQ(menu->monitor.pointerState, 1);  // the OPTS pointer animates its press
    w.optionMouseUp();
    // Because the press animates, the release is held pending, whereas a pointer without animation
    // acts at once.
    EXPECT_TRUE(menu->monitor.releasePending);
}

TEST(ScreenInput, OpeningWhileOpenNeedsTheReopenFlag) {
    ScreenGame g;
    World& w = g.world();
    w.openOptions(Options::save);
    const std::shared_ptr<Options> menu = w.options();
    // While the save page is open, a plain request leaves it on "save".
    w.openOptions(Options::defaultFlag);
    EXPECT_EQ(menu->screen, "save");
    // The mustReload flag reopens the menu on its main page and replaces its flags.
    w.openOptions(Options::mustReload);
    EXPECT_EQ(menu->screen, "main");
    EXPECT_EQ(menu->flags, Options::mustReload);
    // A resumed menu (the credits over the game) does not block a new opening.
    menu->resumed = true;
    w.openOptions(Options::load);
    EXPECT_EQ(menu->screen, "load");
    // Opening the load page never runs CANNOT_SAVE.
    EXPECT_FALSE(g.refused());
}

TEST(ScreenInput, UnsafeSavingRefusesTheSavePageAndMarksTheRest) {
    struct Case {
        const char* why;
        std::function<void(ScreenGame&)> spoil;
    };
    // Each case makes saving unsafe in its own way. A fresh game per case keeps the cases apart.
    const std::vector<Case> cases{
        {"a grenade lies about", [](ScreenGame& g) { g.addGrenade(std::nullopt); }},
        {"the player carries a grenade", [](ScreenGame& g) { g.addGrenade("PLAYER"); }},
        {"a reload is forced", [](ScreenGame& g) { g.setGlobal("_forcing_reload", ScriptValue::ofInt(1)); }},
        {"the keyboard is captured", [](ScreenGame& g) { g.world().keyboardCaptured = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScreenGame g;
        World& w = g.world();
        c.spoil(g);
        // Key 17 is held to check that a refused save page leaves the held keys as they were.
        w.keysHeld = {17};
        // The save page is refused outright: CANNOT_SAVE runs and no menu is built.
        w.openOptions(Options::save);
        EXPECT_TRUE(g.refused());
        EXPECT_EQ(w.options(), nullptr);
        EXPECT_EQ(w.keysHeld, std::vector<std::int64_t>{17});

        g.setGlobal("_score", ScriptValue::ofInt(0));
        // The main page still opens, but CANNOT_SAVE runs again and the flags gain noSave.
        w.openOptions(Options::defaultFlag);
        EXPECT_TRUE(g.refused());
        ASSERT_TRUE(w.isOptionsOpen());
        EXPECT_EQ(w.options()->flags, Options::defaultFlag | Options::noSave);
        EXPECT_EQ(w.options()->screen, "main");

        // Other pages open marked, without the refusal.
        w.options()->closed = true;
        g.setGlobal("_score", ScriptValue::ofInt(0));
        w.openOptions(Options::load);
        EXPECT_FALSE(g.refused());
        EXPECT_EQ(w.options()->flags, Options::load | Options::noSave);
    }

    // The exit monitor of the scripts keeps every request away, the save refusal included.
    ScreenGame g;
    g.addGrenade(std::nullopt);
    // With the exit monitor running, even a loose grenade gives neither a menu nor a refusal.
    g.setGlobal("_isexitmonrunning", ScriptValue::ofInt(1));
    g.world().openOptions(Options::save);
    EXPECT_FALSE(g.refused());
    EXPECT_EQ(g.world().options(), nullptr);
}

TEST(ScreenInput, AFailedBuildWarnsOnceAndTheNextRequestTriesAgain) {
    MiniGame mini = MiniGame::standard();
    mini.monitors.erase("OPTS");
    ScreenGame g(mini);
    World& w = g.world();
    w.openOptions(Options::defaultFlag);
    // The second request tries the build again and fails again, yet the warning list still holds a
    // single entry.
    w.openOptions(Options::defaultFlag);
    EXPECT_EQ(w.options(), nullptr);
    ASSERT_EQ(w.warnings().size(), 1u);
    EXPECT_TRUE(w.warnings()[0].starts_with("options dialog unavailable: MONITORS/OPTS.CAM not found in "));

    // Once the screen file exists, the next request builds the menu without a new warning, so a
    // failed build is not remembered.
    g.folder.folder.write("MONITORS/OPTS.CAM", MiniGame::optionsScreen());
    w.openOptions(Options::defaultFlag);
    EXPECT_TRUE(w.isOptionsOpen());
    EXPECT_EQ(w.warnings().size(), 1u);
}

TEST(ScreenInput, TheCreditsPageResumesTheWorldAndItsSong) {
    ScreenGame g;
    World& w = g.world();
    // Tick 50 stamps both music requests, and frozenTicks comes out as 50 − frozenSince 40 = 10.
    g.vm().tick = 50;
    w.currentMusic = ScriptValue::ofInt(1);
    w.openOptions(Options::defaultFlag);  // notes song 1
    w.options()->closed = true;
    w.currentMusic = ScriptValue::ofInt(0);  // a dialog song played meanwhile
    w.show.frozen = true;
    w.show.frozenSince = 40;

    // The credits unpause and unfreeze the world, log a stop (-1) and then song 1 (the song noted
    // when the menu first opened), both at tick 50, and make song 1 current again.
    w.openOptions(Options::credits);
    const std::shared_ptr<Options> menu = w.options();
    EXPECT_EQ(menu->screen, "credits");
    EXPECT_TRUE(menu->resumed);
    EXPECT_FALSE(w.paused());
    EXPECT_FALSE(w.show.frozen);
    EXPECT_EQ(w.show.frozenTicks, 10);
    EXPECT_EQ(w.musicLog, (std::vector<MusicRequest>{{50, ScriptValue::ofInt(-1)}, {50, ScriptValue::ofInt(1)}}));
    EXPECT_EQ(w.currentMusic, ScriptValue::ofInt(1));

    // While a reload is forced the credits leave the game where it stands.
    menu->closed = true;
    w.currentMusic = ScriptValue::ofInt(0);
    w.show.frozen = true;
    // With a forced reload, the credits neither resume nor add to the music log, which stays at
    // its 2 requests.
    w.forcingReload = true;
    w.openOptions(Options::credits);
    EXPECT_FALSE(menu->resumed);
    EXPECT_TRUE(w.paused());
    EXPECT_TRUE(w.show.frozen);
    EXPECT_EQ(w.musicLog.size(), 2u);

    // The hook holds the world weakly.
    const std::function<void()> hook = menu->onCreditsPage;
    g.session.reset();
    hook();
}

TEST(ScreenInput, SlotUsedNeedsTheSaveFileItself) {
    ScreenGame g;
    World& w = g.world();
    w.openOptions(Options::load);
    const std::shared_ptr<Options> menu = w.options();
    // savesDir is unset, so even the used slot reads as empty.
    EXPECT_FALSE(menu->slotUsed(MiniGame::usedSlot));  // no saves folder yet
    // With the saves folder set, slot 3 has a save, slot 4 has none, and a negative slot is never
    // used.
    w.savesDir = g.folder.savesDir();
    EXPECT_TRUE(menu->slotUsed(3));
    EXPECT_FALSE(menu->slotUsed(4));
    EXPECT_FALSE(menu->slotUsed(-3));
    // Only a regular file counts, so a directory named GAME4.IM1 leaves slot 4 unused.
    std::filesystem::create_directories(*w.savesDir / "GAME4.IM1");  // a folder is no save
    EXPECT_FALSE(menu->slotUsed(4));
}

}  // namespace
}  // namespace quarvane
