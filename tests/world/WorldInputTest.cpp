// The world's keyboard entry points and the replay-only controls, with the session recording lines
// they write.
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

// Scan codes fed to keyDown, keyUp and keyEvent; recorded session lines carry them as plain
// numbers, so keyC shows up as 46 and keyA as 30 in the expected JSON below.
constexpr std::int64_t keyI = 23, keyO = 24, keyP = 25, keyR = 19, keyS = 31, keyL = 38, keyX = 45, keyC = 46,
                       keyV = 47, keyEnter = 28, keySpace = 57, padUp = 72, padCentre = 76, keyFullStop = 52,
                       keyA = 30;
// Modifier masks for the second argument; they are recorded as numbers too, shift as 4 and alt as
// 64, as the setKeyMods line shows.
constexpr std::int64_t shift = 0x04, alt = 0x40;

// A session on TITLE with the player figure, the blocks PIMM and PIMM_INVENTORY (each leaving its
// mark in _SCORE, as the game's CANNOT_SAVE does) and a session recorder in a folder of its own.
struct InputGame : SessionGame {
    // Each test builds its own InputGame, so the script blocks, player record, _score and session
    // file start fresh every time.
    InputGame() {
        // PIMM and PIMM_INVENTORY leave different values in _SCORE, so score() reads 2 or 3 to
        // tell which block a key started, while a refused save leaves 1.
        addScript("{ PIMM\n\t_SCORE = 2\n}\n{ PIMM_INVENTORY\n\t_SCORE = 3\n}\n");
        hero = world().figure(std::optional<std::string>("player"));
        // Gives the player 50 hit points by default, so the load key's check for a living player
        // passes unless a test lowers it.
        setRecord("PLAYER", 50, 50);
        // Starting at 0 means any other value after a key press comes from a started block or the
        // save attempt.
        setGlobal("_score", ScriptValue::ofInt(0));
        // The recorder writes into logs, a folder apart from the game folder, so lines() sees only
        // this test's output.
        recorder = std::make_shared<SessionRecorder>(logs.path());
        // Only with the world's recorder set do the entry points write lines; the last test clears
        // it to show that nothing is written then.
        world().recorder = recorder;
    }
    // Every entry point brings the depth back, whichever way it left.
    ~InputGame() { EXPECT_EQ(recorder->depth, 0); }
    // The script assigns _SCORE while this reads _score; the tests rely on both reaching the same
    // global.
    std::int64_t score() const { return vm().globals.at("_score").asInt(); }
    // The lines of session.jsonl; the depth must be back at 0 whenever they are read.
    std::vector<std::string> lines() const {
        // Reading the file while the depth is above 0 fails the test, as the destructor does.
        EXPECT_EQ(recorder->depth, 0);
        std::vector<std::string> out;
        // The file is read again on every call, so each expected vector lists every line written
        // so far, in call order.
        std::ifstream in(logs.path() / "session.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // With a MonitorScreen set, ordinary keys go to it instead of keysHeld and keyPending.
    void showMonitor() { world().setMonitor(std::make_shared<MonitorScreen>("TEST", folder.game())); }
    // The options menu's request flags when it is open; 0 when it is not.
    std::int64_t openedFlags() const {
        // options() may be null, so a missing menu and a closed one both give 0.
        const auto& menu = world().options();
        // 0 stands for no open menu in every comparison below, for example Case{keyS, alt, 0}.
        return menu && !menu->closed ? menu->flags : 0;
    }
    void closeOptions() {
        // Marks the menu closed instead of removing it; openedFlags then gives 0 and a later hot
        // key can open a new menu.
        if (world().options()) world().options()->closed = true;
    }

    testing::TempGameFolder logs;
    // Shared with the world so depth can be checked after every entry point has returned.
    std::shared_ptr<SessionRecorder> recorder;
    // The player figure found at construction; tests set its combat, falling, vz and hold fields
    // directly.
    std::shared_ptr<Figure> hero;
};

// Pressing a key that is already held only updates keyMods: keysHeld stays {keyC} and keyPending
// holds a single combatToggle, yet both calls are still recorded as keyDown lines.
TEST(InputEntryPoints, ARepeatOfAHeldKeyOnlyChangesTheMaskAndIsRecorded) {
    InputGame g;
    World& w = g.world();
    ASSERT_NE(g.hero, nullptr);
    w.keyDown(keyC, 0);
    w.keyDown(keyC, shift);
    EXPECT_EQ(w.keyMods, shift);
    EXPECT_EQ(w.keysHeld, (std::vector<std::int64_t>{keyC}));
    EXPECT_EQ(w.keyPending, (std::vector<KeyAction>{KeyAction::combatToggle()}));
    // Two lines at tick 0, code 46 (keyC) with masks 0 and then 4 (shift).
    EXPECT_EQ(g.lines(), (std::vector<std::string>{R"({"a":[46,0],"e":"keyDown","t":0})",
                                                   R"({"a":[46,4],"e":"keyDown","t":0})"}));
}

TEST(InputEntryPoints, QueuedHeldAndIgnoredKeys) {
    InputGame g;
    World& w = g.world();
    w.keyDown(padCentre, 0);
    w.keyDown(keySpace, 0);
    w.keyDown(keyEnter, 0);
    w.keyDown(padUp, 0);  // a held motion: read at every step, not queued
    w.keyDown(keyA, 0);   // no meaning, but held
    // Only padCentre, Space and Enter queue actions, in press order: shoot, use, pickup.
    EXPECT_EQ(w.keyPending, (std::vector<KeyAction>{KeyAction::oneshot("shoot"), KeyAction::use(), KeyAction::pickup()}));
    EXPECT_EQ(w.keysHeld, (std::vector<std::int64_t>{padCentre, keySpace, keyEnter, padUp, keyA}));

    // In combat the same padCentre key queues atk_shoot instead of shoot.
    g.hero->combat = true;
    w.keyDown(padCentre, 0);  // held already: nothing
    // Releasing first is what lets the next press count as a new one.
    w.keyUp(padCentre);
    w.keyDown(padCentre, 0);
    EXPECT_EQ(w.keyPending.back(), KeyAction::oneshot("atk_shoot"));
}

TEST(InputEntryPoints, AMonitorScreenTakesTheKeysButNotTheHotKeys) {
    InputGame g;
    World& w = g.world();
    g.showMonitor();
    // While a screen is up these keys reach neither keysHeld nor keyPending, and keyO opens no
    // menu.
    w.keyDown(keyC, 0);
    w.keyDown(keyEnter, 0);
    w.keyDown(keyO, 0);
    EXPECT_TRUE(w.keysHeld.empty());
    EXPECT_TRUE(w.keyPending.empty());
    EXPECT_EQ(g.openedFlags(), 0);

    w.keyDown(keyL, 0);  // load without Alt while a screen is up: only held
    EXPECT_EQ(w.keysHeld, (std::vector<std::int64_t>{keyL}));
    EXPECT_EQ(g.openedFlags(), 0);
    w.keyDown(keyX, 0);  // X without Alt is no hot key: the screen keeps it
    EXPECT_EQ(w.keysHeld, (std::vector<std::int64_t>{keyL}));
    EXPECT_EQ(g.openedFlags(), 0);

    // Alt+X is a hot key even with a screen up and opens the menu with the exit flag.
    w.keyDown(keyX, alt);
    EXPECT_EQ(g.openedFlags(), Options::exit);
    EXPECT_TRUE(w.keysHeld.empty());  // opening the menu forgets the held keys

    // Once the first menu is closed, Alt+L can open another, this time on the load page.
    g.closeOptions();
    w.keyDown(keyL, alt);
    EXPECT_EQ(g.openedFlags(), Options::load);
}

TEST(InputEntryPoints, TheOpenScreenSeesKeysGoDownAndUp) {
    InputGame g;
    World& w = g.world();
    g.showMonitor();
    MonitorScreen& screen = *w.monitor();
    // Each fresh press is added to the screen's keysDown set.
    w.keyDown(keyC, 0);
    w.keyDown(keyL, 0);
    EXPECT_EQ(screen.keysDown, (std::set<std::int64_t>{keyC, keyL}));
    screen.keysDown.clear();
    w.keyDown(keyL, shift);  // a repeat of a held key does not reach the screen
    EXPECT_TRUE(screen.keysDown.empty());
    // keyC is still held from before, so this press is a repeat as well, and a release never adds
    // anything to keysDown.
    w.keyDown(keyC, 0);
    w.keyUp(keyC, 0);
    EXPECT_TRUE(screen.keysDown.empty());

    // The options menu's screen is the open one while the menu is up; it never gets Escape as a
    // key code (the menu takes "ESCAPE" by name instead).
    w.openOptions(Options::defaultFlag);
    MonitorScreen& menu = w.options()->monitor;
    // Code 1 is the key the tests treat as Escape; sent through keyDown it neither reaches
    // keysDown nor closes the menu.
    w.keyDown(1, 0);
    w.keyDown(keyC, 0);
    EXPECT_EQ(menu.keysDown, (std::set<std::int64_t>{keyC}));
    // The monitor under the menu gets nothing while the menu is up.
    EXPECT_TRUE(screen.keysDown.empty());
    EXPECT_FALSE(w.options()->closed);
}

TEST(InputEntryPoints, OptionsCreditsSaveAndLoadPages) {
    struct Case {
        std::int64_t scan, mods, flags;
    };
    // A fresh InputGame per case keeps a menu opened by one case from blocking the next; S opens
    // the save page with or without Shift, while Alt+S and a plain X open nothing.
    for (const Case c : {Case{keyO, 0, Options::defaultFlag}, Case{keyR, 0, Options::credits}, Case{keyS, 0, Options::save},
                         Case{keyS, shift, Options::save}, Case{keyL, 0, Options::load}, Case{keyS, alt, 0},
                         Case{keyX, 0, 0}}) {
        InputGame g;
        g.world().keyDown(c.scan, c.mods);
        EXPECT_EQ(g.openedFlags(), c.flags) << c.scan << " " << c.mods;
    }
}

TEST(InputEntryPoints, LoadNeedsALivingPlayerAndAScriptMachine) {
    InputGame g;
    World& w = g.world();
    // With 0 hit points Alt+L opens no menu and the key is only held.
    g.setRecord("PLAYER", 0, 50);
    w.keyDown(keyL, alt);
    EXPECT_EQ(g.openedFlags(), 0);
    EXPECT_EQ(w.keysHeld, (std::vector<std::int64_t>{keyL}));

    // Released first, since pressing a held key again would only change the mask.
    w.keyUp(keyL);
    // With 1 hit point the same key opens the load page, so any positive value counts as living.
    g.setRecord("PLAYER", 1, 50);
    w.keyDown(keyL, alt);
    EXPECT_EQ(g.openedFlags(), Options::load);

    // Without a VM the load key does nothing; the quit key still works.
    testing::WorldGame bare;
    bare.world->keyDown(keyL, 0);
    EXPECT_EQ(bare.world->options(), nullptr);
    bare.world->keyDown(keyX, alt);
    ASSERT_NE(bare.world->options(), nullptr);
    EXPECT_EQ(bare.world->options()->flags, Options::exit);
}

TEST(InputEntryPoints, AFallingPlayerCannotSaveAndItsActionsAreDropped) {
    InputGame g;
    World& w = g.world();
    // Each pass sets exactly one busy condition: on pass 0 the player is falling, on pass 1 vz is
    // -102, on pass 2 hold is 3.
    for (int busy = 0; busy < 3; ++busy) {
        g.hero->falling = busy == 0;
        g.hero->vz = busy == 1 ? -102 : 0;
        g.hero->hold = busy == 2 ? 3 : 0;
        g.setGlobal("_score", ScriptValue::ofInt(0));
        // S takes the cannot-save path, which writes 1 to _score, instead of opening the save
        // page.
        w.keyDown(keyS, 0);
        EXPECT_EQ(g.score(), 1) << busy;
        EXPECT_EQ(g.openedFlags(), 0);
        // While the player is busy, the combatToggle from keyC is dropped.
        w.keyDown(keyC, 0);
        EXPECT_TRUE(w.keyPending.empty());
        EXPECT_EQ(w.keysHeld, (std::vector<std::int64_t>{keyS, keyC}));  // held all the same
        // Clears both held keys so the next pass's presses count as new.
        w.releaseKeys();
    }
}

TEST(InputEntryPoints, ACapturedKeyboardKeepsTheMenuShut) {
    InputGame g;
    World& w = g.world();
    w.keyboardCaptured = true;
    // With the keyboard captured, O opens nothing; S still reaches the game but ends as a refused
    // save (score 1), not as a menu.
    w.keyDown(keyO, 0);
    EXPECT_EQ(g.openedFlags(), 0);
    EXPECT_EQ(g.score(), 0);
    w.keyDown(keyS, 0);
    EXPECT_EQ(g.openedFlags(), 0);
    EXPECT_EQ(g.score(), 1);
}

TEST(InputEntryPoints, PimmKeysStowTheLeftHandOrStartTheirPage) {
    InputGame g;
    World& w = g.world();
    ScriptVM& vm = g.vm();
    // Tick 40 is stamped on each keyLog entry below.
    vm.tick = 40;
    auto lamp = std::make_shared<Item>("LAMP", "LAMP", g.hero->name);
    lamp->slot = "LTHAND";
    w.addItem(lamp);
    auto key = std::make_shared<Item>("KEY", "KEY", g.hero->name);
    key->slot = "RTHAND";
    w.addItem(key);

    w.keyDown(keyI, 0);
    EXPECT_EQ(lamp->slot, "INVENTORY");
    EXPECT_EQ(key->slot, "RTHAND");
    EXPECT_EQ(g.score(), 0);  // no page block
    // P starts PIMM (score 2) and logs an empty page name.
    w.keyDown(keyP, 0);
    EXPECT_EQ(g.score(), 2);
    w.keyUp(keyI);
    w.keyDown(keyI, 0);
    EXPECT_EQ(g.score(), 3);
    EXPECT_EQ(w.keyLog, (std::vector<KeyLogEntry>{{40, "pimm", LogValue::text("INVENTORY")},
                                                  {40, "pimm", LogValue::text("")},
                                                  {40, "pimm", LogValue::text("INVENTORY")}}));
    // None of these keys queue player actions.
    EXPECT_TRUE(w.keyPending.empty());
}

TEST(InputEntryPoints, GammaAndVersionAreLoggedAndDoneAtOnce) {
    InputGame g;
    World& w = g.world();
    const std::int64_t before = w.settings->gamma;
    // Shift+full stop raises gamma by 10 at once in both the settings and the world, logging the
    // step 10; Alt+V logs version with no value.
    w.keyDown(keyFullStop, shift);
    EXPECT_EQ(w.settings->gamma, before + 10);
    EXPECT_EQ(w.gamma, before + 10);
    w.keyDown(keyV, alt);
    EXPECT_EQ(w.keyLog, (std::vector<KeyLogEntry>{{0, "gamma", LogValue::integer(10)}, {0, "version", LogValue::none()}}));
}

TEST(InputEntryPoints, KeyUpReleasesTheKeyAndKeepsTheMaskUnlessGiven) {
    InputGame g;
    World& w = g.world();
    w.keyDown(keyA, shift);
    // Set directly so the test can check that keyUp clears a captured key even when it is not
    // held.
    w.keysCaptured = {keyA, keyC};
    w.keyUp(keyC);  // not held: keysHeld unchanged, but it leaves the captured keys
    EXPECT_EQ(w.keysHeld, (std::vector<std::int64_t>{keyA}));
    EXPECT_EQ(w.keysCaptured, (std::vector<std::int64_t>{keyA}));
    EXPECT_EQ(w.keyMods, shift);
    // keyUp without a mask leaves keyMods as it was; only the call with a mask, below, sets it to
    // 0.
    w.keyUp(keyA);
    EXPECT_EQ(w.keyMods, shift);
    EXPECT_TRUE(w.keysHeld.empty());
    EXPECT_TRUE(w.keysCaptured.empty());
    w.keyUp(keyA, 0);
    EXPECT_EQ(w.keyMods, 0);
    w.setKeyMods(alt);
    EXPECT_EQ(w.keyMods, alt);
    // keyUp without a mask records only the code ([46], [30]), with a mask both ([30,0]);
    // setKeyMods records its mask, 64 for alt.
    EXPECT_EQ(g.lines(), (std::vector<std::string>{
                             R"({"a":[30,4],"e":"keyDown","t":0})", R"({"a":[46],"e":"keyUp","t":0})",
                             R"({"a":[30],"e":"keyUp","t":0})", R"({"a":[30,0],"e":"keyUp","t":0})",
                             R"({"a":[64],"e":"setKeyMods","t":0})"}));
}

TEST(InputEntryPoints, PlayerInputGodModeAndReleasedKeys) {
    InputGame g;
    World& w = g.world();
    // After two ticks every recorded line below carries t 2.
    g.tick(2);
    // Values are clamped to their sign: 5 becomes 1 and -3 becomes -1, while the recorded line
    // keeps the raw [5,-3,1,0].
    w.setPlayerInput(5, -3, true, false);
    EXPECT_EQ(w.playerInput, (World::PlayerInput{1, -1, true, false}));
    w.setPlayerInput(0, 7, false, true);
    EXPECT_EQ(w.playerInput, (World::PlayerInput{0, 1, false, true}));

    w.setGodMode(true);
    EXPECT_TRUE(w.godMode());
    // God mode stores the player's object key in godKey; turning it off resets godKey to nullopt.
    EXPECT_EQ(g.vm().godKey, w.objectKey("PLAYER"));
    w.setGodMode(false);
    EXPECT_EQ(g.vm().godKey, std::nullopt);

    // Both lists are filled by hand to show releaseKeys empties them however they were filled.
    w.keysHeld = {1, 2};
    w.keysCaptured = {3};
    w.releaseKeys();
    EXPECT_TRUE(w.keysHeld.empty());
    EXPECT_TRUE(w.keysCaptured.empty());
    w.refillHealth();
    // Booleans are recorded as 1 and 0; releaseKeys and refillHealth take no arguments, so their
    // lines have no "a".
    EXPECT_EQ(g.lines(), (std::vector<std::string>{
                             R"({"a":[5,-3,1,0],"e":"setPlayerInput","t":2})", R"({"a":[0,7,0,1],"e":"setPlayerInput","t":2})",
                             R"({"a":[1],"e":"setGodMode","t":2})", R"({"a":[0],"e":"setGodMode","t":2})",
                             R"({"e":"releaseKeys","t":2})", R"({"e":"refillHealth","t":2})"}));
}

TEST(InputEntryPoints, RefillHealthTakesTheMaximumOrAHundred) {
    struct Case {
        const char* what;
        std::vector<ScriptValue> record;
        std::int64_t hitPoints;
    };
    const auto ints = [](std::vector<std::int64_t> values) {
        std::vector<ScriptValue> out;
        for (const std::int64_t v : values) out.push_back(ScriptValue::ofInt(v));
        return out;
    };
    // Ten values with index 5 holding the text "40" instead of an int.
    std::vector<ScriptValue> texted = ints({3, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    texted[5] = ScriptValue::ofStr("40");
    // Index 5 holds the maximum and index 0 the hit points: a positive int maximum is used as it
    // is, while a zero, negative, text or missing maximum falls back to 100.
    const std::vector<Case> cases{
        {"maximum 40", ints({3, 0, 0, 0, 0, 40, 0, 0, 0, 0}), 40},
        {"maximum 1", ints({3, 0, 0, 0, 0, 1, 0, 0, 0, 0}), 1},
        {"maximum 0", ints({3, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 100},
        {"maximum -5", ints({3, 0, 0, 0, 0, -5, 0, 0, 0, 0}), 100},
        {"maximum a text", texted, 100},
        {"six values", ints({3, 0, 0, 0, 0, 60}), 60},
        {"five values", ints({3, 0, 0, 0, 0}), 100},
        {"no values", {}, 100},
    };
    for (const Case& c : cases) {
        InputGame g;
        const std::string key = g.world().objectKey("PLAYER");
        // Replaces the player's stored record with the case's values before the refill.
        g.vm().objects[key] = c.record;
        g.world().refillHealth();
        const std::vector<ScriptValue> after = g.vm().objects.at(key);
        ASSERT_FALSE(after.empty()) << c.what;
        EXPECT_EQ(after[0], ScriptValue::ofInt(c.hitPoints)) << c.what;
        // Records shorter than six values grow to ten; longer ones keep their size.
        EXPECT_EQ(after.size(), c.record.size() < 6 ? 10u : c.record.size()) << c.what;
    }

    // No stored record counts as ten zeros; god mode keeps higher hit points.
    InputGame g;
    const std::string key = g.world().objectKey("PLAYER");
    // With the record erased, refill starts from ten zeros and writes 100.
    g.vm().objects.erase(key);
    g.world().refillHealth();
    EXPECT_EQ(g.vm().objects.at(key)[0], ScriptValue::ofInt(100));
    // With god mode on, 90 hit points are kept instead of being lowered to the maximum.
    g.setRecord("PLAYER", 90, 40);
    g.world().setGodMode(true);
    g.world().refillHealth();
    EXPECT_EQ(g.vm().objects.at(key)[0], ScriptValue::ofInt(90));

    // Without a player figure or a VM nothing changes.
    g.world().setGodMode(false);
    // Without the player figure, refillHealth leaves the 7 in place.
    g.world().figures.remove(g.hero->name);
    g.setRecord("PLAYER", 7, 40);
    g.world().refillHealth();
    EXPECT_EQ(g.vm().objects.at(key)[0], ScriptValue::ofInt(7));
    testing::WorldGame bare;
    // A world without a VM must return from refillHealth with no effect.
    bare.world->refillHealth();
}

TEST(InputEntryPoints, AKeyTapIsRecordedOnceAsKeyEvent) {
    InputGame g;
    World& w = g.world();
    // keyEvent is a press and release in one call: the action is queued, keysHeld ends empty,
    // keyMods keeps shift, and one keyEvent line is written.
    w.keyEvent(keyC, shift);
    w.keyEvent(0, 0);  // nothing, not even a line
    EXPECT_TRUE(w.keysHeld.empty());
    EXPECT_EQ(w.keyMods, shift);  // the release carries no mask
    EXPECT_EQ(w.keyPending, (std::vector<KeyAction>{KeyAction::combatToggle()}));
    EXPECT_EQ(g.lines(), (std::vector<std::string>{R"({"a":[46,4],"e":"keyEvent","t":0})"}));
}

TEST(InputEntryPoints, EscapeGoesToTheOpenScreen) {
    InputGame g;
    World& w = g.world();
    w.keyEvent(1, 0);  // no screen: a plain key
    EXPECT_TRUE(w.keysHeld.empty());

    g.showMonitor();
    // With input disabled the screen ignores Escape; once enabled it records "ESCAPE" by name and
    // resets repeatState to 0.
    w.monitor()->inputEnabled = false;
    w.keyEvent(1, 0);
    EXPECT_EQ(w.monitor()->pressed, "");
    w.monitor()->inputEnabled = true;
    w.keyEvent(1, 0);
    EXPECT_EQ(w.monitor()->pressed, "ESCAPE");
    EXPECT_EQ(w.monitor()->repeatState, 0);

    w.monitor()->pressed.clear();
    w.openOptions(Options::defaultFlag);
    ASSERT_EQ(g.openedFlags(), Options::defaultFlag);
    // With the menu open, Escape goes to the menu's screen, which closes the menu; the monitor
    // below gets nothing.
    w.keyEvent(1, 0);
    EXPECT_TRUE(w.options()->closed);  // the menu's ESCAPE closes it
    EXPECT_EQ(w.monitor()->pressed, "");
    // Only the four keyEvent calls are recorded; openOptions writes no line.
    EXPECT_EQ(g.lines().size(), 4u);
}

TEST(InputEntryPoints, ACapturedKeyboardKeepsOnlyTheSaveKey) {
    InputGame g;
    World& w = g.world();
    w.keyboardCaptured = true;
    // A captured key is listed once in keysCaptured even if pressed twice, and reaches neither
    // keysHeld nor keyPending.
    w.keyEvent(keyC, 0);
    w.keyEvent(keyC, 0);
    EXPECT_EQ(w.keysCaptured, (std::vector<std::int64_t>{keyC}));
    EXPECT_TRUE(w.keysHeld.empty());
    EXPECT_TRUE(w.keyPending.empty());

    w.keyEvent(keyS, alt);  // Alt+S stays with the script
    EXPECT_EQ(g.score(), 0);
    EXPECT_EQ(w.keysCaptured, (std::vector<std::int64_t>{keyC, keyS}));
    w.keyEvent(keyS, shift);  // S goes on to the game too (which cannot save while captured)
    EXPECT_EQ(g.score(), 1);
    EXPECT_EQ(w.keysCaptured, (std::vector<std::int64_t>{keyC}));  // its release left the list

    w.keyboardCaptured = false;
    // Without capture, a plain S opens the save page as usual.
    w.keyEvent(keyS, 0);
    EXPECT_EQ(g.openedFlags(), Options::save);
    // Five keyEvent calls, one line each.
    EXPECT_EQ(g.lines().size(), 5u);
}

TEST(InputEntryPoints, TheTickDeliversQueuedKeysUnrecorded) {
    InputGame g;
    World& w = g.world();
    // Pairs of key code and mask, delivered by the next tick.
    w.show.keyQueue = {{keyC, 0}, {keySpace, shift}};
    g.tick();
    EXPECT_TRUE(w.show.keyQueue.empty());
    // Delivered as key presses, and the same tick's player control took the queued actions.
    EXPECT_TRUE(w.keyPending.empty());
    EXPECT_TRUE(w.inputWasActive);
    EXPECT_EQ(w.keyMods, shift);
    EXPECT_TRUE(w.keysHeld.empty());
    // Keys delivered from the queue write no lines.
    EXPECT_TRUE(g.lines().empty());
}

TEST(InputEntryPoints, WithoutARecorderEverythingWorksAndNothingIsWritten) {
    InputGame g;
    World& w = g.world();
    w.recorder = nullptr;
    w.keyDown(keyC, 0);
    w.keyUp(keyC, shift);
    w.keyEvent(keySpace, 0);
    w.setKeyMods(alt);
    w.setPlayerInput(-2, 0, false, false);
    w.setGodMode(true);
    w.refillHealth();
    w.releaseKeys();
    w.show.keyQueue = {{keyEnter, 0}};
    w.drainKeys();
    // Actions queue as they do with a recorder: combatToggle from keyDown C, use from the Space
    // event, pickup from the drained Enter.
    EXPECT_EQ(w.keyPending, (std::vector<KeyAction>{KeyAction::combatToggle(), KeyAction::use(), KeyAction::pickup()}));
    // setKeyMods(alt) is overridden by the drained Enter's mask, 0.
    EXPECT_EQ(w.keyMods, 0);
    // -2 is clamped to -1.
    EXPECT_EQ(w.playerInput.forward, -1);
    EXPECT_FALSE(std::filesystem::exists(g.logs.path() / "session.jsonl"));
}

}  // namespace
}  // namespace quarvane
