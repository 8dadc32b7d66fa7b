// The world's key entry on a real session: Escape for the open screens, keyboard capture with its key
// hook, keys queued by ADDKEY, the recording of key presses, the keys a monitor screen takes, and
// GETOPTDATA over the MiniGame's INSTALL.OPT.
#include <gtest/gtest.h>

#include <fstream>

#include "diag/SessionRecorder.h"
#include "game/Settings.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "support/TempGameFolder.h"
#include "world/Figure.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;

constexpr std::int64_t keyA = 30, keyS = 31, keyEsc = 1, keyTab = 15;
constexpr std::int64_t alt = 0x40;

ScriptValue S(const std::string& text) { return ScriptValue::ofStr(text); }
ScriptValue I(std::int64_t n) { return ScriptValue::ofInt(n); }

// A session on TITLE with the player figure, a caller owned by "door", the hook blocks HOOK and
// HOOK2 (both wait) and a session recorder in a folder of its own. CANNOT_SAVE (the game's answer
// to S while captured) sets _SCORE to 1.
struct KeyGame : SessionGame {
    explicit KeyGame(const MiniGame& mini = MiniGame::standard()) : SessionGame(mini) {
        addScript("{ HOOK\n\tWAIT 1000\n}\n{ HOOK2\n\tWAIT 1000\n}\n{ CALLER\n\tWAIT 100000\n}\n");
        world().figure(std::optional<std::string>("player"));
        setRecord("PLAYER", 50, 50);
        setGlobal("_score", I(0));
        caller = vm().spawn("CALLER", {}, std::nullopt, true, "door");
        recorder = std::make_shared<SessionRecorder>(logs.path());
        world().recorder = recorder;
    }
    ~KeyGame() { EXPECT_EQ(recorder->depth, 0); }
    World& w() const { return world(); }
    void capture(const std::string& block) { w().cmdCaptureKeyboard(*caller, {S(block)}); }
    std::int64_t score() const { return vm().globals.at("_score").asInt(); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::ifstream in(logs.path() / "session.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    const std::shared_ptr<ScriptProcess>& hook() const { return w().show.keyHookProc; }

    std::shared_ptr<ScriptProcess> caller;
    testing::TempGameFolder logs;
    std::shared_ptr<SessionRecorder> recorder;
};

TEST(KeyEntry, EscapeWithTheOptionsMenuOpenOnlyReachesTheMenu) {
    KeyGame g;
    g.w().openOptions(Options::defaultFlag);
    ASSERT_FALSE(g.w().options()->closed);
    g.w().keyEvent(keyEsc, 0);
    EXPECT_TRUE(g.w().options()->closed);
    EXPECT_TRUE(g.w().options()->monitor.keysDown.empty());
    EXPECT_TRUE(g.w().keysHeld.empty());
    EXPECT_TRUE(g.w().keyPending.empty());
    EXPECT_EQ(g.lines(), (std::vector<std::string>{R"({"a":[1,0],"e":"keyEvent","t":0})"}));
}

TEST(KeyEntry, CapturedKeysRestartTheHookWithScanAndMods) {
    KeyGame g;
    g.capture("hook");
    ASSERT_TRUE(g.w().keyboardCaptured);
    EXPECT_EQ(g.w().show.keyHook, "HOOK");
    EXPECT_EQ(g.w().show.keyHookOwner, "door");

    g.w().keyEvent(keyA, 4);
    ASSERT_TRUE(g.hook());
    const std::shared_ptr<ScriptProcess> first = g.hook();
    EXPECT_EQ(first->locals[0], I(keyA));
    EXPECT_EQ(first->locals[1], I(4));
    EXPECT_EQ(first->locals[2], I(0));
    EXPECT_EQ(first->curFig, g.w().player()->name);
    EXPECT_EQ(first->curItem, std::nullopt);
    EXPECT_EQ(first->owner, "door");
    EXPECT_FALSE(first->done);

    // Escape while captured is a key for the hook, even with a monitor screen up; a second press in
    // the same tick ends the first hook process.
    g.w().setMonitor(std::make_shared<MonitorScreen>("TEST", g.folder.game()));
    g.w().keyEvent(keyEsc, 0);
    EXPECT_TRUE(first->done);
    EXPECT_EQ(g.hook()->locals[0], I(keyEsc));
    EXPECT_EQ(g.w().monitor()->pressed, "");
    g.w().keyEvent(keyA, 0);
    EXPECT_EQ(g.w().keysCaptured, (std::vector<std::int64_t>{keyA, keyEsc}));
    EXPECT_TRUE(g.w().keysHeld.empty());
    // Each press is one recorded line; what runs inside it is not recorded.
    EXPECT_EQ(g.lines().size(), 3u);
}

TEST(KeyEntry, ASecondCaptureWarnsAndReleaseEndsTheHook) {
    KeyGame g;
    g.capture("HOOK");
    g.capture("HOOK2");
    EXPECT_EQ(g.w().show.keyHook, "HOOK");
    const std::string warning = "CAPTUREKEYBOARD: the keyboard is already captured (error 0xd1)";
    EXPECT_EQ(std::count(g.w().warnings().begin(), g.w().warnings().end(), warning), 1);
    g.w().keyEvent(keyA, 0);
    const std::shared_ptr<ScriptProcess> hook = g.hook();
    ASSERT_TRUE(hook);

    // Released: the hook process ends; the captured keys stay. Through the script dispatch.
    g.addScript("{ LET_GO\n\tRELEASEKEYBOARD\n}\n{ GRAB\n\tCAPTUREKEYBOARD HOOK2\n}\n", "GRAB.scr");
    g.run("LET_GO");
    EXPECT_FALSE(g.w().keyboardCaptured);
    EXPECT_TRUE(hook->done);
    EXPECT_FALSE(g.hook());
    EXPECT_FALSE(g.w().show.keyHook);
    EXPECT_EQ(g.w().keysCaptured, (std::vector<std::int64_t>{keyA}));
    g.run("GRAB");
    EXPECT_EQ(g.w().show.keyHook, "HOOK2");
    EXPECT_EQ(g.w().show.keyHookOwner, "level");

    // A capture of no such block swallows the keys.
    g.w().cmdReleaseKeyboard();
    g.capture("NOSUCHBLOCK");
    EXPECT_TRUE(g.w().keyboardCaptured);
    EXPECT_FALSE(g.w().show.keyHook);
    g.w().keyEvent(keyA, 0);
    EXPECT_FALSE(g.hook());
}

TEST(KeyEntry, QueuedSaveKeyReachesTheHookAndTheGameUnlessAltOrAShow) {
    struct Case {
        std::vector<std::int64_t> numbers;  // ADDKEY's
        bool film;
        std::int64_t mods;
        std::int64_t score;  // 1 when the game saw S (it cannot save while captured)
        bool seen;           // the game's key handling got the press (and took its modifiers)
    };
    for (const Case& c : std::vector<Case>{{{keyS}, false, 0, 1, true},
                                           {{keyS, 0, alt}, false, alt, 0, false},
                                           {{keyS, 0, 0x80}, false, 0x80, 0, false},  // the other Alt bit
                                           {{keyS + 256, 1, 2, 4, 8, 16, 32}, false, 31, 1, true},  // five mods at most
                                           {{keyS}, true, 0, 0, false}}) {
        KeyGame g;
        g.capture("HOOK");
        if (c.film) g.w().startFlic(MiniGame::countFilm);
        std::vector<ScriptValue> args;
        for (const std::int64_t n : c.numbers) args.push_back(I(n));
        g.w().cmdShow("ADDKEY", args, *g.caller);
        EXPECT_EQ(g.w().show.keyQueue, (std::vector<QueuedKey>{{keyS, c.mods}}));
        g.tick();
        EXPECT_TRUE(g.w().show.keyQueue.empty());
        ASSERT_TRUE(g.hook());
        EXPECT_EQ(g.hook()->locals[0], I(keyS));
        EXPECT_EQ(g.hook()->locals[1], I(c.mods));
        EXPECT_EQ(g.score(), c.score) << c.numbers.size() << c.film;
        EXPECT_EQ(g.w().keyMods, c.seen ? c.mods : 0) << c.mods;
        EXPECT_TRUE(g.lines().empty());  // queued presses are not recorded
    }
}

TEST(KeyEntry, MonitorScreensTakeTabButTheMenuNotEscape) {
    KeyGame g;
    g.w().setMonitor(std::make_shared<MonitorScreen>(MiniGame::deskScreen, g.folder.game()));
    g.w().monitor()->defineButton("OKAB", "", 0, 0);  // the desk's one button, shown
    ASSERT_FALSE(g.w().monitor()->focus);
    g.w().keyDown(keyTab, 0);
    EXPECT_EQ(g.w().monitor()->focus, "OKAB");
    g.w().keyUp(keyTab);

    g.w().openOptions(Options::defaultFlag);
    g.w().keyDown(keyEsc, 0);
    EXPECT_FALSE(g.w().options()->closed);
    EXPECT_EQ(g.w().options()->monitor.pressed, "");
}

TEST(KeyEntry, GetOptDataReadsTheOptionsFile) {
    KeyGame g;
    struct Case {
        const char* option;
        std::int64_t expected;
    };
    for (const Case& c : std::vector<Case>{{"PORT", 220},
                                           {"quoted", 220},
                                           {"Card", 'S'},
                                           {"MIXED", 12},
                                           {"IRQ", 7},
                                           {"HUGE", 0},
                                           {"BLANK", 0},
                                           {"ABSENT", 0}})
        EXPECT_EQ(g.w().cmdShowFunc("GETOPTDATA", {S(c.option)}, *g.caller), c.expected) << c.option;
    for (const char* language : {"E", "G", "F"}) {
        g.w().settings->language = language;
        EXPECT_EQ(g.w().installOption("language"), language[0]);
    }
    // Read once: a later change of the file is not seen.
    g.folder.folder.write("INSTALL.OPT", std::string("PORT=1\r\n"));
    EXPECT_EQ(g.w().installOption("port"), 220);
    g.addScript("{ OPT\n\tRETURN GETOPTDATA PORT\n}\n", "OPT.scr");
    EXPECT_EQ(g.run("OPT")->retval, I(220));
}

TEST(KeyEntry, WithoutAnOptionsFileOnlyTheLanguageAnswers) {
    MiniGame mini = MiniGame::standard();
    mini.installOpt.reset();
    KeyGame g(mini);
    EXPECT_EQ(g.w().installOption("PORT"), 0);
    EXPECT_EQ(g.w().installOption("language"), 'E');
}

}  // namespace
}  // namespace quarvane
