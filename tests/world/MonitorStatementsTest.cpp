// The MON_ statements, ADDENTRY and REMOVEENTRY: starting and stopping the monitor screen, its
// elements, lists and pointer, the jumps of the polling script, and the services a started screen
// is given (script variables, the game clock, camera views).
#include <gtest/gtest.h>

#include "game/Settings.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::I;
using testing::MiniGame;
using testing::S;
using testing::SessionGame;

// A session on TITLE and a process that waits, whose statements these are.
struct MonitorGame : SessionGame {
    // The script only waits, so the process stays alive for the whole test. It serves as the
    // calling process every statement needs, and tests read its curItem, gotoLabel, waitPred and
    // ended afterwards.
    MonitorGame() {
        addScript("{ IDLE\n\tWAIT 1000\n}\n");
        process = run("IDLE");
    }
    // Calls cmdMonitor directly with the waiting process, so any name reaches it, including
    // ADDENTRY, lower-case keywords and other statements' keywords, without the world's routing by
    // name.
    void mon(const std::string& name, const std::vector<ScriptValue>& args = {}) {
        world().cmdMonitor(name, args, *process);
    }
    // MON_START "TEST", which every statement test starts with.
    MonitorScreen& start() {
        // The lower-case "test" comes back as the name "TEST". The check is EXPECT_NE because
        // gtest's ASSERT_* macros can only be used in functions returning void, and this helper
        // returns a reference.
        mon("MON_START", {S("test")});
        EXPECT_NE(world().monitor(), nullptr);
        return *world().monitor();
    }
    // Builds the expected warning tail, for example missing("MONITORS/NOPE.CAM") gives
    // "MONITORS/NOPE.CAM not found in " followed by the displayed path of the game folder.
    std::string missing(const std::string& path) const {
        return path + " not found in " + displayPath(folder.game().url());
    }

    // Held by shared_ptr so tests can drop it, together with the session, and then check what
    // survives the world.
    std::shared_ptr<ScriptProcess> process;
};

TEST(MonitorStatements, StartBuildsTheScreenOrKeepsTheOldOne) {
    MonitorGame g;
    World& w = g.world();
    // Set before MON_START because the screen takes its language and readable-text setting when it
    // starts.
    w.settings->language = "G";
    w.setReadableText(true);
    // A start without a name leaves no screen and adds no warning; the warning list below holds
    // only the bad names.
    g.mon("MON_START");  // no name: nothing
    EXPECT_EQ(w.monitor(), nullptr);
    MonitorScreen& first = g.start();
    EXPECT_EQ(first.name(), "TEST");
    EXPECT_EQ(first.language(), "G");
    EXPECT_TRUE(first.readableText);
    ASSERT_TRUE(first.viewportFrame);

    // Names reach the disk only as one file name in the game's MONITORS folder.
    for (const char* bad : {"NOPE", "../TEST", "/TEST", "C:TEST", "..\\TEST", "MONITORS/TEST"}) {
        // Each bad name is tried twice, after an integer and alone, yet the list below holds one
        // warning per name.
        g.mon("MON_START", {I(3), S(bad)});
        g.mon("MON_START", {S(bad)});
        // A start that fails keeps the screen already running, the very same object.
        EXPECT_EQ(w.monitor().get(), &first) << bad;
    }
    // Each name is looked up as MONITORS/ plus the name plus .CAM inside the game folder, exactly
    // as typed. Separators and drive letters therefore only make a longer name that is not found.
    EXPECT_EQ(w.warnings(), (std::vector<std::string>{
                                "MON_START NOPE: " + g.missing("MONITORS/NOPE.CAM"),
                                "MON_START ../TEST: " + g.missing("MONITORS/../TEST.CAM"),
                                "MON_START /TEST: " + g.missing("MONITORS//TEST.CAM"),
                                "MON_START C:TEST: " + g.missing("MONITORS/C:TEST.CAM"),
                                "MON_START ..\\TEST: " + g.missing("MONITORS/..\\TEST.CAM"),
                                "MON_START MONITORS/TEST: " + g.missing("MONITORS/MONITORS/TEST.CAM"),
                            }));

    // Starting a real screen while one runs replaces it.
    g.mon("MON_START", {S(MiniGame::deskScreen)});
    EXPECT_EQ(w.monitorName(), MiniGame::deskScreen);
    // MON_STOP ends the screen with or without an argument, and a second stop with no screen
    // running changes nothing.
    g.mon("MON_STOP", {I(1)});
    EXPECT_EQ(w.monitor(), nullptr);
    g.mon("MON_STOP");
    EXPECT_EQ(w.monitor(), nullptr);
}

TEST(MonitorStatements, ElementDefinitions) {
    MonitorGame g;
    MonitorScreen& screen = g.start();
    // The element exists in the loaded screen before any definition and stays inactive until one.
    // The reference is read again after each later statement.
    const MonitorScreen::Element& button = *screen.element("YESB");

    g.mon("MON_DEFINETEXT", {S("YESB")});  // one text: nothing
    EXPECT_FALSE(button.active);
    // Element names match whatever their case. A button defined with no text starts empty, in the
    // normal state and mode 0.
    g.mon("MON_DEFINEBUTTON", {S("yesb")});
    EXPECT_TRUE(button.active);
    EXPECT_EQ(button.text, "");
    EXPECT_EQ(button.state, MonitorScreen::State::normal);
    EXPECT_EQ(button.mode, 0);
    // Strings and integers are taken as two ordered lists: the second string is the text, and the
    // mode comes from the second integer, 4, not the first.
    g.mon("MON_DEFINEBUTTON", {S("YESB"), I(1), S("Yes"), I(4)});  // integers and texts each in order
    EXPECT_EQ(button.text, "Yes");
    EXPECT_EQ(button.mode, 4);
    // The list argument is skipped, so "Hello" still counts as the second string.
    g.mon("MON_DEFINETEXT", {S("YESB"), ScriptValue::ofList({S("x")}), S("Hello")});  // lists take no part
    EXPECT_EQ(button.text, "Hello");

    const MonitorScreen::Element& bars = *screen.element("VOLS");
    // The scale needs an index after the value; with two arguments the element stays inactive.
    g.mon("MON_SETSCALE", {S("VOLS"), I(150)});  // no index: nothing
    EXPECT_FALSE(bars.active);
    // The value 150 given for index 1 is stored as 100.
    g.mon("MON_SETSCALE", {S("VOLS"), I(150), I(1)});
    EXPECT_EQ(bars.scale, (std::map<std::int64_t, std::int64_t>{{1, 100}}));
    g.mon("MON_SETFRAME", {S("VOLS"), I(2)});
    EXPECT_EQ(bars.frame, 2);
    // An unknown element is ignored, and no warning is added (checked below).
    g.mon("MON_SETFRAME", {S("NONE"), I(2)});

    // Both names are upper-cased: the element CAMV is activated and the viewport shows HALL.
    g.mon("MON_DEFINEVIEWPORT", {S("camv"), S("hall")});
    EXPECT_TRUE(screen.element("CAMV")->active);
    EXPECT_EQ(screen.viewport, (std::pair<std::string, std::string>{"CAMV", "HALL"}));
    // An unknown element leaves the earlier viewport as it was.
    g.mon("MON_DEFINEVIEWPORT", {S("NONE"), S("ARENA_N")});
    EXPECT_EQ(screen.viewport->second, "HALL");

    // Deactivates every defined element and clears the viewport.
    g.mon("MON_HIDEALL");
    EXPECT_FALSE(button.active);
    EXPECT_FALSE(bars.active);
    EXPECT_EQ(screen.viewport, std::nullopt);
    EXPECT_TRUE(g.world().warnings().empty());
}

TEST(MonitorStatements, ListsFromTheLogsAndTheirEntries) {
    MonitorGame g;
    World& w = g.world();
    MonitorScreen& screen = g.start();
    // Logged keys B then A, with times 30 and 60 kept alongside in the same order.
    w.logEntries.set("ITEMS", {"B", "A"});
    w.logEntryTimes["ITEMS"] = {30, 60};
    // The list begins with the record's unkeyed "head" entry, which has no time. Then comes one
    // entry per logged key in log order, each with its own text and time.
    g.mon("MON_DEFINELIST", {S("LSTT"), S("items")});
    const MonitorScreen::Element& list = *screen.element("LSTT");
    EXPECT_EQ(list.entries, (std::vector<MonitorScreen::Entry>{{"", "head"}, {"B", "second"}, {"A", "first"}}));
    EXPECT_EQ(list.entryTimes, (std::vector<std::optional<std::int64_t>>{std::nullopt, 30, 60}));

    // ADDENTRY appends the key with its text at the end.
    g.mon("ADDENTRY", {S("LSTT"), S("KEY")});
    EXPECT_EQ(list.entries.back(), (MonitorScreen::Entry{"KEY", "a key"}));
    // Removing B takes the list from four entries to three.
    g.mon("REMOVEENTRY", {S("LSTT"), S("B")});
    EXPECT_EQ(list.entries.size(), 3u);
    g.mon("REMOVEENTRY", {S("LSTT")});  // no entry named: nothing
    EXPECT_EQ(list.entries.size(), 3u);

    // A log the world does not keep gives only the record's unkeyed entries.
    g.mon("MON_DEFINELIST", {S("LSTT"), S("ITEMS"), S("extra")});
    w.logEntries.remove("ITEMS");
    g.mon("MON_DEFINELIST", {S("LSTT"), S("ITEMS")});
    EXPECT_EQ(list.entries, (std::vector<MonitorScreen::Entry>{{"", "head"}}));
}

TEST(MonitorStatements, InventoryAndTheSelectedItem) {
    MonitorGame g;
    World& w = g.world();
    w.figure(std::optional<std::string>("player"));
    const auto give = [&](const std::string& type, std::optional<std::string> owner, const std::string& slot) {
        const std::shared_ptr<Item> item = w.addItem(std::make_shared<Item>(type, type, std::move(owner)));
        item->slot = slot;
    };
    // The sword is held in a hand and the first key belongs to another owner, so only the player's
    // key in INVENTORY counts. It is the third item added, and its key is KEY#3.
    give("SWORD", "PLAYER", "LTHAND");
    give("KEY", "GUARD", "INVENTORY");
    give("KEY", "PLAYER", "INVENTORY");
    MonitorScreen& screen = g.start();
    g.mon("MON_DEFINELIST", {S("LSTT"), S("ITEMS")});
    // Fills the list's items with item keys and its entries with the matching texts.
    g.mon("MON_MAKEINVENTORY", {S("LSTT")});
    const MonitorScreen::Element& list = *screen.element("LSTT");
    EXPECT_EQ(list.items, std::vector<std::string>{"KEY#3"});
    EXPECT_EQ(list.entries, (std::vector<MonitorScreen::Entry>{{"KEY", "a key"}}));

    // MON_SETITEM overwrites curItem with the list's selection, here its only item.
    g.process->curItem = "SWORD";
    g.mon("MON_SETITEM", {S("LSTT")});
    EXPECT_EQ(g.process->curItem, "KEY#3");
    // An element with nothing selected clears curItem rather than keeping it.
    g.mon("MON_SETITEM", {S("YESB")});  // nothing selected there
    EXPECT_EQ(g.process->curItem, std::nullopt);
    g.process->curItem = "SWORD";
    // With no screen running, MON_SETITEM also clears curItem.
    g.mon("MON_STOP");
    g.mon("MON_SETITEM", {S("LSTT")});
    EXPECT_EQ(g.process->curItem, std::nullopt);

    // Without a player name the items nobody holds are the player's.
    MonitorGame alone;
    // An item with no owner, in a game that never named a player.
    const std::shared_ptr<Item> loose = alone.world().addItem(std::make_shared<Item>("KEY", "KEY", std::nullopt));
    loose->slot = "INVENTORY";
    MonitorScreen& other = alone.start();
    alone.mon("MON_DEFINELIST", {S("LSTT"), S("ITEMS")});
    alone.mon("MON_MAKEINVENTORY", {S("LSTT")});
    EXPECT_EQ(other.element("LSTT")->items, std::vector<std::string>{loose->key});
}

TEST(MonitorStatements, PointerAndInput) {
    MonitorGame g;
    MonitorScreen& screen = g.start();
    // A glide is set so the test can see which pointer calls cancel it.
    screen.glide = MonitorScreen::Glide{};
    // A single coordinate is ignored, so the glide survives.
    g.mon("MON_SETPTRPOS", {I(5)});  // one coordinate: nothing
    EXPECT_TRUE(screen.glide);
    // Both coordinates move the pointer and end the glide.
    g.mon("MON_SETPTRPOS", {I(5), I(3)});
    EXPECT_EQ(screen.pointer, (ScreenPoint{5, 3}));
    EXPECT_EQ(screen.glide, std::nullopt);

    // Zero turns input off and queues no mouse warp.
    g.mon("MON_ENABLEINPUT", {I(0)});
    EXPECT_FALSE(screen.inputEnabled);
    EXPECT_EQ(screen.mouseWarp, std::nullopt);
    // Without an argument input stays off.
    g.mon("MON_ENABLEINPUT");
    EXPECT_FALSE(screen.inputEnabled);
    // Any nonzero value, even -2, turns input on and queues a warp to the pointer's position, here
    // (5, 3).
    g.mon("MON_ENABLEINPUT", {I(-2)});
    EXPECT_TRUE(screen.inputEnabled);
    EXPECT_EQ(g.world().takeMouseWarp(), (ScreenPoint{5, 3}));

    g.mon("MON_SETPTRFRAME", {I(3)});
    EXPECT_EQ(screen.pointerFrame, 3);
    // NOPOINTER leaves no pointer frames, while an empty name gives four.
    g.mon("MON_SETPTR", {S("NOPOINTER")});
    EXPECT_TRUE(screen.pointerFrames().empty());
    g.mon("MON_SETPTR", {S("")});
    EXPECT_EQ(screen.pointerFrames().size(), 4u);

    // MON_SIMULATE takes the low byte of its key code, even while input is off.
    screen.inputEnabled = false;
    // 283 is 256 + 27; the low byte 27 is the ASCII escape code, so the key pressed is ESCAPE.
    g.mon("MON_SIMULATE", {I(283)});
    EXPECT_EQ(screen.pressed, "ESCAPE");
}

TEST(MonitorStatements, JumpsFollowTheScreensEvents) {
    MonitorGame g;
    World& w = g.world();
    // Without a screen MON_JUMP ends the calling process.
    g.mon("MON_JUMP");  // no screen: the process ends
    EXPECT_TRUE(g.process->ended);

    g.process->ended = false;
    MonitorScreen& screen = g.start();
    // With a screen but no event the process gets no label and no wait.
    g.mon("MON_JUMP");
    EXPECT_FALSE(g.process->ended);
    EXPECT_EQ(g.process->gotoLabel, std::nullopt);
    EXPECT_FALSE(g.process->waitPred);

    // A key for "yesb" makes the jump target the element name upper-cased plus _BUTTON. The wait
    // it sets is false at the jump's tick 40 and true from tick 41.
    w.monitorKey("yesb");
    g.vm().tick = 40;
    g.mon("MON_JUMP");
    EXPECT_EQ(g.process->gotoLabel, "YESB_BUTTON");
    ASSERT_TRUE(g.process->waitPred);
    EXPECT_FALSE(g.process->waitPred());
    g.vm().tick = 41;
    EXPECT_TRUE(g.process->waitPred());

    // The pause before a repeat: no label, ten ticks.
    g.process->gotoLabel.reset();
    // The jump comes at tick 41, and its wait first answers true at 51, ten ticks later.
    g.mon("MON_JUMP");
    EXPECT_EQ(g.process->gotoLabel, std::nullopt);
    g.vm().tick = 50;
    EXPECT_FALSE(g.process->waitPred());
    g.vm().tick = 51;
    EXPECT_TRUE(g.process->waitPred());
    EXPECT_EQ(screen.repeatState, 2);

    // The wait answers true once the world is gone.
    g.vm().tick = 0;
    // The predicate is copied out, then the process and the session are dropped, so the call must
    // work without a world.
    g.mon("MON_JUMP");
    const std::function<bool()> wait = g.process->waitPred;
    g.process.reset();
    g.session.reset();
    EXPECT_TRUE(wait());
}

TEST(MonitorStatements, AScriptPollsItsTerminal) {
    MonitorGame g;
    // The script writes _SCORE and the test reads "_score", so both spellings name the same
    // global.
    g.setGlobal("_score", I(0));
    g.addScript("{ TERMINAL\n"
                "\tMON_START \"TEST\"\n"
                "\tMON_DEFINEBUTTON \"YESB\" \"Yes\"\n"
                ":POLL\n"
                "\tMON_JUMP\n"
                "\tWAIT 1\n"
                "\tJUMP POLL\n"
                ":YESB_BUTTON\n"
                "\t_SCORE = 7\n"
                "\tMON_STOP\n"
                "}\n",
                "TERMINAL.scr");
    const std::shared_ptr<ScriptProcess> terminal = g.run("TERMINAL");
    // Three ticks let the script start the screen and loop through MON_JUMP and WAIT with no event
    // yet.
    g.tick(3);
    ASSERT_TRUE(g.world().isMonitorRunning());
    EXPECT_EQ(g.vm().globals.at("_score"), I(0));
    // The key sends the next MON_JUMP to :YESB_BUTTON. That branch sets the score, stops the
    // screen and ends the script.
    g.world().monitorKey("YESB");
    g.tick(3);
    EXPECT_EQ(g.vm().globals.at("_score"), I(7));
    EXPECT_FALSE(g.world().isMonitorRunning());
    EXPECT_TRUE(terminal->done);
}

TEST(MonitorStatements, OptionsCodes) {
    MonitorGame g;
    World& w = g.world();
    // A string "4" is not taken as the code, so no options screen opens.
    g.mon("MON_CODE", {S("4")});  // no integer: nothing
    EXPECT_EQ(w.options(), nullptr);
    g.mon("MON_CODE", {I(4)});
    ASSERT_TRUE(w.isOptionsOpen());
    EXPECT_EQ(w.options()->screen, "load");
    g.mon("MON_DESTROYOPTIONS");
    EXPECT_FALSE(w.isOptionsOpen());
    // After a destroy the options object stays reachable with closed set, and a second destroy
    // keeps it so.
    g.mon("MON_DESTROYOPTIONS");
    EXPECT_TRUE(w.options()->closed);
}

TEST(MonitorStatements, TheScreensServices) {
    MonitorGame g;
    World& w = g.world();
    MonitorScreen& screen = g.start();
    // The clock runs at 1800 ticks a minute, 108000 an hour and 2592000 a day. Day 1 + 9 h + 5 min
    // + 1799 ticks therefore reads 1-0905, because the spare ticks are dropped. The day is not
    // padded.
    EXPECT_EQ(screen.expand("%time%", 0), "0-0000");
    EXPECT_EQ(screen.expand("%time%", 2592000 + 1800), "1-0001");
    EXPECT_EQ(screen.expand("%time%", 2592000 + 9 * 108000 + 5 * 1800 + 1799), "1-0905");
    EXPECT_EQ(screen.expand("%time%", 10 * 2592000 + 23 * 108000 + 59 * 1800), "10-2359");

    // The game clock leaves out the time spent frozen, and stands still while frozen.
    g.vm().tick = 2 * 108000 + 3 * 1800;
    // 2 h 3 min of ticks reads 0-0203. Taking off 1800 frozen ticks gives 0-0202. Once frozen
    // since 11 minutes, the clock reads 11 − 1 = 10 minutes, 0-0010.
    EXPECT_EQ(screen.expand("%time%", std::nullopt), "0-0203");
    w.show.frozenTicks = 1800;
    EXPECT_EQ(screen.expand("%time%", std::nullopt), "0-0202");
    w.show.frozenSince = 11 * 1800;
    EXPECT_EQ(screen.expand("%time%", std::nullopt), "0-0010");

    g.setGlobal("_score", I(12));
    g.vm().globals["_name"] = S("Ann");
    g.vm().globals["_list"] = ScriptValue::ofList({I(1), S("a")});
    // Names match whatever their case, a list prints as [1, 'a'], and an unknown variable gives 0.
    EXPECT_EQ(screen.expand("%_SCORE% %_Name% %_list% %_nothing%", std::nullopt), "12 Ann [1, 'a'] 0");

    // With the world gone the variables have no value and the clock reads 0.
    const MonitorScreen* kept = &screen;
    // The shared_ptr keeps the screen alive after the session is dropped, so both kept and held
    // can still be used.
    const std::shared_ptr<MonitorScreen> held = w.monitor();
    g.process.reset();
    g.session.reset();
    // With no world, the variable placeholder is left as written and the clock reads zero.
    EXPECT_EQ(kept->expand("%_score% %time%", std::nullopt), "%_score% 0-0000");
    EXPECT_EQ(held->viewportFrame("HALL"), std::nullopt);
}

TEST(MonitorStatements, OnlyTheirOwnKeywords) {
    MonitorGame g;
    World& w = g.world();
    g.start();
    std::vector<std::string> routes;
    for (const auto& [name, args] : {std::pair<std::string, std::vector<ScriptValue>>{"ADDLOGENTRY", {S("ITEMS"), S("A")}},
                                     {"MON_STOP", {}}}) {
        // statementRoutine names the routine a keyword goes to; then the statement is run through
        // the world's normal call.
        if (const std::optional<std::string_view> routine = w.statementRoutine(name, args, *g.process))
            routes.emplace_back(*routine);
        w.call(CallKind::stmt, name, args, *g.process);
    }
    EXPECT_EQ(routes, (std::vector<std::string>{"cmdAddLogEntry", "cmdMonitor"}));

    // Keywords match exactly as passed.
    g.start();
    // cmdMonitor matches keywords exactly, so "mon_stop" leaves the screen running. ADDLOGENTRY
    // given to cmdMonitor adds no log either.
    g.mon("mon_stop");
    g.mon("ADDLOGENTRY", {S("QUESTS"), S("A")});
    EXPECT_TRUE(w.isMonitorRunning());
    EXPECT_FALSE(w.logEntries.contains("QUESTS"));
    // Those ignored keywords leave no warning and no unmodelled entry.
    EXPECT_TRUE(w.warnings().empty());
    EXPECT_TRUE(w.unmodelled.empty());
}

}  // namespace
}  // namespace quarvane
