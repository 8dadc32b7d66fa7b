// Option actions, the world's settings operations and the host queries they use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
using testing::WorldGame;

// Collects every VM process whose block name equals the given text exactly, in the order
// vm.processes() lists them; later tests rely on that order when they read started[1] as the
// second spawn.
std::vector<std::shared_ptr<ScriptProcess>> processesOf(const ScriptVM& vm, const std::string& block) {
    std::vector<std::shared_ptr<ScriptProcess>> found;
    for (const auto& p : vm.processes())
        if (p->block->name == block) found.push_back(p);
    return found;
}

// A WorldGame has no VM, so a difficulty action is returned unchanged and only appended to the log
// at tick 0, with no warning, exit request or file error.
TEST(WorldOptions, DifficultyWithoutAVmIsOnlyLogged) {
    WorldGame game;
    World& w = *game.world;
    EXPECT_EQ(w.recordOptionAction("difficulty:3"), "difficulty:3");
    EXPECT_EQ(w.optionActions, (std::vector<OptionAction>{{0, "difficulty:3"}}));
    EXPECT_TRUE(w.warnings().empty());
    EXPECT_FALSE(w.exitRequested);
    EXPECT_FALSE(w.fileError.has_value());

    // An absent action passes through as nullopt and is not logged, so the log still holds the
    // single difficulty entry.
    EXPECT_EQ(w.recordOptionAction(std::nullopt), std::nullopt);
    EXPECT_EQ(w.optionActions.size(), 1u);
}

TEST(WorldOptions, DifficultySetsTheVmGlobalFromADecimalInteger) {
    SessionGame game;
    World& w = game.world();
    ScriptVM& vm = game.vm();
    vm.tick = 12;
    // The fallback of -99 lies outside every level this test sets, so a missing global cannot pass
    // for a stored one.
    const auto level = [&] { return vm.globals.count("_difficulty_level") ? vm.globals.at("_difficulty_level") : ScriptValue::ofInt(-99); };
    w.recordOptionAction("difficulty:3");
    EXPECT_EQ(level(), ScriptValue::ofInt(3));
    EXPECT_EQ(w.optionActions.back(), (OptionAction{12, "difficulty:3"}));
    // Each text fails to read as a whole decimal integer: empty, letters, trailing letters, a
    // leading space, or a value beyond the 64-bit range. The global keeps 3 each time.
    for (const char* ignored : {"difficulty:", "difficulty:x", "difficulty:2x", "difficulty: 2", "difficulty:99999999999999999999"}) {
        w.recordOptionAction(ignored);
        EXPECT_EQ(level(), ScriptValue::ofInt(3)) << ignored;
    }
    // A leading sign is accepted either way: "-2" stores -2 and "+1" stores 1.
    w.recordOptionAction("difficulty:-2");
    EXPECT_EQ(level(), ScriptValue::ofInt(-2));
    w.recordOptionAction("difficulty:+1");
    EXPECT_EQ(level(), ScriptValue::ofInt(1));
    EXPECT_TRUE(vm.changes.empty());  // stored directly, not as a script assignment
    EXPECT_TRUE(w.warnings().empty());
}

TEST(WorldOptions, ExitNewGameAndUnsupportedActions) {
    WorldGame game;
    World& w = *game.world;
    // Only the exact text "exit" requests exit; a longer text starting with it does not.
    w.recordOptionAction("exit now");
    EXPECT_FALSE(w.exitRequested);
    w.recordOptionAction("exit");
    EXPECT_TRUE(w.exitRequested);

    w.recordOptionAction("unsupported:new");
    EXPECT_TRUE(w.newGameRequested);
    EXPECT_TRUE(w.warnings().empty());

    // The repeated "x:y" action warns once, and "whatever" has no known prefix and adds no
    // warning.
    w.recordOptionAction("unsupported:x:y");
    w.recordOptionAction("unsupported:x:y");
    w.recordOptionAction("unsupported:foo");
    w.recordOptionAction("whatever");
    EXPECT_EQ(w.warnings(), (std::vector<std::string>{"options unsupported x:y: not implemented in preview",
                                                      "options unsupported foo: not implemented in preview"}));
    // Every action is logged, ignored ones included: exit now, exit, new, x:y twice, foo and
    // whatever make 7.
    EXPECT_EQ(w.optionActions.size(), 7u);
}

// With no savesDir set, a load fails with the no-save message and a save with the no-folder
// message.
TEST(WorldOptions, SaveAndLoadSlotsFailAtTheirFirstChecks) {
    WorldGame game;
    World& w = *game.world;
    w.recordOptionAction("load:");
    EXPECT_EQ(w.fileError, (FileError{true, 0, "There is no saved game in this slot."}));
    EXPECT_EQ(w.warnings().back(), "load: no save in slot 0");

    // Saving twice to slot 2 leaves a single save warning in the list.
    for (int i = 0; i < 2; ++i) w.recordOptionAction("save:2");
    EXPECT_EQ(w.takeFileError(), (FileError{false, 2, "There is no saves folder."}));
    EXPECT_EQ(w.warnings(), (std::vector<std::string>{"load: no save in slot 0", "save: no saves folder"}));

    // Texts that are no decimal integer mean slot 0.
    w.recordOptionAction("save:abc");
    EXPECT_EQ(w.takeFileError()->slot, 0);
    // Twenty digits overflow a 64-bit integer, so the slot falls back to 0; "-4" is a valid
    // integer and is kept as slot -4.
    w.recordOptionAction("load:99999999999999999999");
    EXPECT_EQ(w.takeFileError()->slot, 0);
    w.recordOptionAction("load:-4");
    EXPECT_EQ(w.takeFileError()->slot, -4);

    // The temporary folder is empty, so slot 7 has no save and loadNative(3) finds nothing to
    // read.
    testing::TempGameFolder saves;
    w.savesDir = saves.path();
    w.recordOptionAction("load:7");
    EXPECT_EQ(w.fileError, (FileError{true, 7, "There is no saved game in this slot."}));
    EXPECT_EQ(w.warnings().back(), "load: no save in slot 7");
    EXPECT_EQ(w.loadNative(3), nullptr);

    // A damaged archive fails the load (SaveSlotsTest has the rest).
    saves.write("GAME3.IM1", Bytes{1, 2, 3});
    // Three bytes are no valid archive: loadNative returns nullptr, nothing is queued in
    // pendingLoad, and the error is marked as a load. rfind with position 0 tests that the warning
    // starts with the slot prefix.
    EXPECT_EQ(w.loadNative(3), nullptr);
    EXPECT_EQ(w.pendingLoad, nullptr);
    EXPECT_TRUE(w.fileError->load);
    EXPECT_EQ(w.warnings().back().rfind("load: slot 3: ", 0), 0u);
    // Once a saves folder exists, a save writes GAME<slot>.IM1 there.
    w.recordOptionAction("save:1");
    EXPECT_TRUE(std::filesystem::is_regular_file(saves.path() / "GAME1.IM1"));
}

// The load fails either way because no saves folder is set. The options only reopen when the
// _forcing_reload global says a reload is forced.
TEST(WorldOptions, AFailedLoadDuringAForcedReloadReopensTheOptions) {
    SessionGame game;
    World& w = game.world();
    w.recordOptionAction("load:1");
    EXPECT_EQ(w.options(), nullptr);

    game.vm().globals["_forcing_reload"] = ScriptValue::ofInt(1);
    w.recordOptionAction("load:1");
    ASSERT_NE(w.options(), nullptr);
    EXPECT_FALSE(w.options()->closed);
    EXPECT_EQ(w.options()->flags, Options::mustReload | Options::noSave);  // no saving during a forced reload
}

// Only a non-zero integer global counts: 0 and the string "1" do not, while -1 does. The world's
// own forcingReload flag turns it on regardless of the global.
TEST(WorldOptions, ForcingReloadCountsOnlyANonZeroInteger) {
    SessionGame game;
    World& w = game.world();
    EXPECT_FALSE(w.forcingReloadOn());
    for (const auto& [value, forcing] : std::vector<std::pair<ScriptValue, bool>>{
             {ScriptValue::ofInt(0), false}, {ScriptValue::ofStr("1"), false}, {ScriptValue::ofInt(-1), true}}) {
        game.vm().globals["_forcing_reload"] = value;
        EXPECT_EQ(w.forcingReloadOn(), forcing) << pyRepr(value);
    }
    game.vm().globals["_forcing_reload"] = ScriptValue::ofInt(0);
    w.forcingReload = true;
    EXPECT_TRUE(w.forcingReloadOn());

    // Without a VM there is no global to read, so only the flag decides.
    WorldGame alone;
    EXPECT_FALSE(alone.world->forcingReloadOn());
    alone.world->forcingReload = true;
    EXPECT_TRUE(alone.world->forcingReloadOn());
}

// An unknown block returns false and leaves no VM warning.
TEST(WorldOptions, RunAsPlayerStartsABlockWithThePlayerAsCurrentFigure) {
    SessionGame game;
    World& w = game.world();
    EXPECT_FALSE(w.runAsPlayer("NO_SUCH_BLOCK"));
    EXPECT_TRUE(game.vm().warnings.empty());

    // The lower-case name is accepted and the process appears under the upper-case block name,
    // owned by "level".
    ASSERT_TRUE(w.runAsPlayer("creditsrolling"));
    auto started = processesOf(game.vm(), "CREDITSROLLING");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->curFig, std::nullopt);  // no player figure yet
    EXPECT_EQ(started[0]->owner, "level");

    // After a player figure is named, a new run carries it as the current figure with no current
    // item.
    w.figure(std::optional<std::string>("HERO1"));
    w.setPlayerName("HERO1");
    ASSERT_TRUE(w.runAsPlayer("CREDITSROLLING"));
    started = processesOf(game.vm(), "CREDITSROLLING");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1]->curFig, "HERO1");
    EXPECT_EQ(started[1]->curItem, std::nullopt);

    // Without a VM no block can start.
    WorldGame alone;
    EXPECT_FALSE(alone.world->runAsPlayer("CREDITSROLLING"));
}

// Credits rolling starts only when an action arrives after the credits page has closed, and
// creditsMode is cleared so this happens once.
TEST(WorldOptions, ClosedCreditsStartCreditsRollingOnceWithTheNextAction) {
    SessionGame game;
    World& w = game.world();
    w.figure(std::optional<std::string>("HERO1"));
    w.setPlayerName("HERO1");
    auto screen = Options::make(game.resources->game(), 1, w.settings, nullptr, nullptr, nullptr);
    screen->creditsMode = true;
    screen->closed = false;
    w.setOptions(screen);

    w.recordOptionAction("anything");  // the credits page is still open
    EXPECT_TRUE(processesOf(game.vm(), "CREDITSROLLING").empty());
    EXPECT_TRUE(screen->creditsMode);

    screen->closed = true;
    w.recordOptionAction("unsupported:new");
    EXPECT_FALSE(screen->creditsMode);
    EXPECT_TRUE(w.newGameRequested);  // the action itself is carried out too
    const auto started = processesOf(game.vm(), "CREDITSROLLING");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->curFig, "HERO1");

    // creditsMode is already false, so exit starts no second credits block.
    w.recordOptionAction("exit");
    EXPECT_EQ(processesOf(game.vm(), "CREDITSROLLING").size(), 1u);

    // While a reload is forced the credits mode ends without the block.
    screen->creditsMode = true;
    game.vm().globals["_forcing_reload"] = ScriptValue::ofInt(1);
    w.recordOptionAction("exit");
    EXPECT_FALSE(screen->creditsMode);
    EXPECT_EQ(processesOf(game.vm(), "CREDITSROLLING").size(), 1u);
}

// Music is logged only when its level differs from the previous one. At 100, which matches the
// starting level, nothing is logged.
TEST(WorldOptions, ApplyAudioLogsChangedLevelsAndStopsSoundsAtZero) {
    SessionGame game;
    World& w = game.world();
    ScriptVM& vm = game.vm();
    vm.tick = 20;
    w.applyAudio(100, 100);
    EXPECT_EQ(w.sfxLog, (std::vector<SfxLevel>{{0, 100}}));
    EXPECT_TRUE(w.musicVolLog.empty());

    // first and second are live processes, gone is done, and 999 names no process at all.
    const std::int64_t first = vm.timedHandle(90);
    const std::int64_t second = vm.timedHandle(90);
    const std::int64_t gone = vm.timedHandle(1);
    vm.process(gone)->done = true;
    w.soundHandles = {{first, 0}, {gone, 1}, {second, 1}, {999, 0}};
    // A script waiting for a sound goes on once the sound is finished.
    const auto waiter = vm.spawn("CREDITSROLLING", {}, std::nullopt, false);
    // The waiter blocks on first, so stopping that sound must release it.
    vm.waitFor(*waiter, vm.procs.get(first));

    // A non-zero effects level stops nothing.
    w.applyAudio(40, 100);
    EXPECT_EQ(w.sfxLog.back(), (SfxLevel{21, 40}));
    EXPECT_TRUE(w.soundStops.empty());

    // Effects at 0 stop only the live listed handles, logged in list order at tick 20. They are
    // removed from the VM, and the waiter goes on.
    w.applyAudio(0, 60);
    EXPECT_EQ(w.sfxLog.back(), (SfxLevel{21, 0}));
    EXPECT_EQ(w.soundStops, (std::vector<TickHandle>{{20, first}, {20, second}}));
    EXPECT_EQ(vm.process(first), nullptr);
    EXPECT_EQ(vm.process(second), nullptr);
    EXPECT_FALSE(waiter->isWaiting());
    EXPECT_EQ(w.musicVolLog, (std::vector<MusicLevel>{{20, 60}}));

    // Repeating the same levels adds no entry to either log.
    w.applyAudio(0, 60);
    EXPECT_EQ(w.sfxLog.size(), 3u);
    EXPECT_EQ(w.musicVolLog.size(), 1u);

    WorldGame alone;
    alone.world->musicInitial = 70;
    alone.world->applyAudio(0, 70);
    alone.world->applyAudio(0, 30);
    EXPECT_EQ(alone.world->sfxLog.back(), (SfxLevel{1, 0}));
    EXPECT_EQ(alone.world->musicVolLog, (std::vector<MusicLevel>{{0, 30}}));
}

// Each applied step resets the palette offset cache and calls onChange once. A step up is ignored
// once gamma is 100 or more, and a step down is ignored at -5.
TEST(WorldOptions, GammaStepsAreUnboundedButStopAtTheEnds) {
    WorldGame game;
    World& w = *game.world;
    int changes = 0;
    w.settings->onChange = [&] { ++changes; };
    const auto dirtyCache = [&] {
        w.presentation.cp = {1, 2, 3};
        w.presentation.cpTicks = 5;
        w.presentation.cpAge = 7;
    };
    const auto cacheReset = [&] {
        return w.presentation.cp == std::vector<std::int64_t>{0, 0, 0} && w.presentation.cpTicks == 0 && !w.presentation.cpAge;
    };

    w.settings->gamma = 95;
    dirtyCache();
    // 95 + 10 = 105 is applied to both the settings and the world.
    w.adjustGamma(10);
    EXPECT_EQ(w.settings->gamma, 105);
    EXPECT_EQ(w.gamma, 105);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(cacheReset());

    dirtyCache();
    w.adjustGamma(10);
    EXPECT_EQ(w.settings->gamma, 105);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(cacheReset());

    w.adjustGamma(0);  // not ignored: resets the cache and reports the change
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(cacheReset());

    w.settings->gamma = 100;  // at exactly 100 a further step up is ignored too
    w.adjustGamma(10);
    EXPECT_EQ(w.settings->gamma, 100);
    EXPECT_EQ(changes, 2);
    w.settings->gamma = 105;

    // 105 - 110 = -5; the following step of -1 is then ignored.
    w.adjustGamma(-110);
    EXPECT_EQ(w.gamma, -5);
    w.adjustGamma(-1);
    EXPECT_EQ(w.gamma, -5);
    // From -5 the sum is INT64_MAX - 5, which fits in the type.
    w.adjustGamma(std::numeric_limits<std::int64_t>::max());  // kept from overflowing
    EXPECT_EQ(w.gamma, std::numeric_limits<std::int64_t>::max() - 5);
}

// Codes are single upper-case letters and case-sensitive. "E" is already current, so choosing it
// again counts as no change.
TEST(WorldOptions, LanguageTakesOnlyANewKnownCode) {
    WorldGame game;
    World& w = *game.world;
    int changes = 0;
    w.settings->onChange = [&] { ++changes; };
    auto screen = std::make_shared<MonitorScreen>("TEST", game.resources->game());
    w.setMonitor(screen);
    for (const char* ignored : {"e", "E", "X", "", "GG"}) w.setLanguage(ignored);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(w.settings->language, "E");

    // A new known code updates the settings, the attached monitor and onChange.
    w.setLanguage("G");
    EXPECT_EQ(w.settings->language, "G");
    EXPECT_EQ(screen->language(), "G");
    EXPECT_EQ(changes, 1);
    // Without a monitor the language still changes.
    w.setMonitor(nullptr);
    w.setLanguage("F");
    EXPECT_EQ(w.settings->language, "F");
    EXPECT_EQ(changes, 2);
}

// The text is 49 characters split once by '~'. The first part ends with the version string and the
// second part is not empty.
TEST(WorldOptions, VersionTextAndCaption) {
    const std::string_view text = World::versionText;
    EXPECT_EQ(text.size(), 49u);
    const auto breakAt = text.find('~');
    ASSERT_NE(breakAt, std::string_view::npos);
    EXPECT_EQ(text.find('~', breakAt + 1), std::string_view::npos);
    EXPECT_TRUE(text.substr(0, breakAt).ends_with("  ver f1.01"));
    EXPECT_GT(text.size(), breakAt + 1);

    // Captions are not shown yet: the version caption leaves the log alone.
    WorldGame game;
    game.world->showVersion();
    EXPECT_TRUE(game.world->subtitleLog.empty());
    // A subtitle returns 0 and logs nothing.
    EXPECT_EQ(game.world->subtitle({ScriptValue::ofInt(1), ScriptValue::ofStr("x")}, false, 30), 0);
}

// A default difficulty is picked only when the options exist, are open and show the "difficulty"
// page. The three calls before the reopen fail one condition each.
TEST(WorldOptions, DefaultDifficultyOnlyOnAnOpenDifficultyPage) {
    SessionGame game;
    World& w = game.world();
    const auto level = [&] {
        const auto found = game.vm().globals.find("_difficulty_level");
        return found == game.vm().globals.end() ? ScriptValue::ofInt(-99) : found->second;
    };
    const ScriptValue before = level();
    w.chooseDefaultDifficulty();  // no menu
    w.openOptions(Options::defaultFlag);
    const std::shared_ptr<Options> menu = w.options();
    ASSERT_NE(menu, nullptr);
    w.chooseDefaultDifficulty();  // the main page
    EXPECT_EQ(menu->screen, "main");
    menu->closed = true;
    menu->screen = "difficulty";
    w.chooseDefaultDifficulty();  // closed
    EXPECT_TRUE(w.optionActions.empty());
    EXPECT_EQ(level(), before);

    // The closed menu object is reused rather than rebuilt, and it now shows the difficulty page.
    w.openOptions(Options::newGame);
    ASSERT_EQ(w.options(), menu);
    EXPECT_EQ(menu->screen, "difficulty");
    game.vm().tick = 5;
    // Level 1 is logged at tick 5 and stored in the global, and the menu closes with choice 1.
    w.chooseDefaultDifficulty();
    EXPECT_EQ(w.optionActions, (std::vector<OptionAction>{{5, "difficulty:1"}}));
    EXPECT_EQ(level(), ScriptValue::ofInt(1));
    EXPECT_TRUE(menu->closed);
    EXPECT_EQ(menu->difficultyChoice, 1);
    // The menu is closed now, so a second call does nothing.
    w.chooseDefaultDifficulty();
    EXPECT_EQ(w.optionActions.size(), 1u);
}

TEST(WorldOptions, OpenOptionsWaitsForTheExitMonitor) {
    SessionGame game;
    World& w = game.world();
    // A running exit monitor (integer 1) holds back the options.
    game.vm().globals["_isexitmonrunning"] = ScriptValue::ofInt(1);
    w.openOptions(1);
    EXPECT_EQ(w.options(), nullptr);
    game.vm().globals["_isexitmonrunning"] = ScriptValue::ofStr("yes");  // only an integer counts
    // The flags are kept as given, and opening the options pauses the world.
    w.openOptions(8);
    ASSERT_NE(w.options(), nullptr);
    EXPECT_FALSE(w.options()->closed);
    EXPECT_EQ(w.options()->flags, 8);
    EXPECT_TRUE(w.paused());
}

}  // namespace
}  // namespace quarvane
