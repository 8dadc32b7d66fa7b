// The world's screen, show and presentation services in least form.
#include <gtest/gtest.h>

#include "game/Settings.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;

TEST(ScreenServices, OpenOptionsBuildsTheMenuOnce) {
    SessionGame game;
    World& w = game.world();
    w.keysHeld = {17, 30};
    w.currentMusic = ScriptValue::ofInt(3);
    w.openOptions(Options::save);
    const std::shared_ptr<Options> menu = w.options();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->screen, "save");
    EXPECT_FALSE(menu->closed);
    EXPECT_TRUE(w.keysHeld.empty());
    EXPECT_EQ(w.dialogSong, 3);
    EXPECT_EQ(menu->language, "E");

    // Open and not resumed: a second request waits, unless it asks to reopen (2).
    w.openOptions(Options::load);
    EXPECT_EQ(menu->screen, "save");
    w.openOptions(Options::load | Options::mustReload);
    EXPECT_EQ(menu->screen, "load");
    EXPECT_EQ(w.options(), menu);
    // The credits page keeps the song noted before (and its hook plays it again); other pages note
    // the song of the moment.
    w.currentMusic = ScriptValue::ofStr("x");
    menu->closed = true;
    w.openOptions(Options::credits);
    EXPECT_EQ(w.dialogSong, 3);
    EXPECT_EQ(w.currentMusic, ScriptValue::ofInt(3));
    w.currentMusic = ScriptValue::ofStr("x");
    menu->closed = true;
    w.openOptions(Options::defaultFlag);
    EXPECT_EQ(w.dialogSong, -1);

    // A closed menu of another language is built anew; an open one stays.
    w.settings->language = "G";
    w.openOptions(Options::mustReload);
    EXPECT_EQ(w.options(), menu);
    menu->closed = true;
    w.openOptions(Options::defaultFlag);
    ASSERT_NE(w.options(), menu);
    EXPECT_EQ(w.options()->language, "G");
    EXPECT_TRUE(w.warnings().empty());
}

TEST(ScreenServices, TheMenusActionsReachTheWorldWhileItLives) {
    SessionGame game;
    World& w = game.world();
    w.openOptions(Options::audio);
    const std::shared_ptr<Options> menu = w.options();
    ASSERT_NE(menu, nullptr);
    w.presentation.cp = {1, 2, 3};
    w.presentation.cpTicks = 4;
    w.presentation.cpAge = 1;
    menu->applyGamma(45);
    EXPECT_EQ(w.gamma, 45);
    EXPECT_EQ(w.presentation.cp, (std::vector<std::int64_t>{0, 0, 0}));
    EXPECT_EQ(w.presentation.cpTicks, 0);
    EXPECT_EQ(w.presentation.cpAge, std::nullopt);
    menu->applyAudio(40, 30);
    EXPECT_EQ(w.sfxLog.back().sfx, 40);
    EXPECT_EQ(w.musicVolLog.back().music, 30);

    EXPECT_FALSE(menu->slotUsed(2));  // no saves folder
    testing::TempGameFolder saves;
    saves.write("GAME2.IM1", Bytes{1});
    w.savesDir = saves.path();
    EXPECT_TRUE(menu->slotUsed(2));
    EXPECT_FALSE(menu->slotUsed(3));

    // The menu holds the world weakly: once the session is gone its actions do nothing.
    game.session.reset();
    menu->applyGamma(10);
    menu->applyAudio(0, 0);
    EXPECT_FALSE(menu->slotUsed(2));
}

TEST(ScreenServices, AMissingMenuWarnsOnce) {
    MiniGame mini = MiniGame::standard();
    mini.monitors.erase("OPTS");
    SessionGame game(mini);
    World& w = game.world();
    w.keysHeld = {17};
    w.openOptions(Options::defaultFlag);
    w.openOptions(Options::save);
    EXPECT_EQ(w.options(), nullptr);
    EXPECT_FALSE(w.paused());
    EXPECT_EQ(w.keysHeld, std::vector<std::int64_t>{17});
    EXPECT_EQ(w.warnings(), std::vector<std::string>{"options dialog unavailable: MONITORS/OPTS.CAM not found in " +
                                                     displayPath(game.folder.game().url())});
}

TEST(ScreenServices, PaletteOffsetsAgeOutAfterTheirTicks) {
    SessionGame game;
    World& w = game.world();
    w.presentation.cp = {5, -5, 9};
    w.stepPresentation();  // no tick count: the offsets last until changed
    EXPECT_EQ(w.presentation.cpAge, std::nullopt);
    // Set during tick T, they are cleared by the step of tick T + 3.
    w.presentation.cpTicks = 3;
    for (std::int64_t age = 0; age < 3; ++age) {
        w.stepPresentation();
        EXPECT_EQ(w.presentation.cpAge, age);
        EXPECT_EQ(w.presentation.cp, (std::vector<std::int64_t>{5, -5, 9}));
    }
    w.stepPresentation();
    EXPECT_EQ(w.presentation.cp, (std::vector<std::int64_t>{0, 0, 0}));
    EXPECT_EQ(w.presentation.cpTicks, 0);
    EXPECT_EQ(w.presentation.cpAge, std::nullopt);
}

TEST(ScreenServices, ShowStatementSetsCaptureAndCreditsState) {
    SessionGame game;
    World& w = game.world();
    game.addScript("{ NOTHING\n}\n");
    const auto process = game.run("NOTHING");
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(World::presentationStmts.size(), 5u);
    EXPECT_EQ(World::showStmts.size(), 9u);
    EXPECT_TRUE(World::showStmts.contains("ADDKEY") && World::presentationStmts.contains("SET_PTR_PRESS_TIME"));
    EXPECT_TRUE(w.viewportFrame("HALL").has_value());  // the room view draws it

    w.cmdCaptureKeyboard(*process, {});
    EXPECT_TRUE(w.keyboardCaptured);
    w.cmdReleaseKeyboard();
    EXPECT_FALSE(w.keyboardCaptured);

    // CREDITSSTATE reads the menu only while it is open on its credits page.
    EXPECT_EQ(w.cmdShowFunc("CREDITSSTATE", {}, *process), 0);
    w.openOptions(Options::credits);
    w.options()->creditsState = 2;
    EXPECT_EQ(w.cmdShowFunc("CREDITSSTATE", {}, *process), 2);
    w.options()->screen = "main";
    EXPECT_EQ(w.cmdShowFunc("CREDITSSTATE", {}, *process), 0);
    w.options()->screen = "credits";
    w.options()->closed = true;
    EXPECT_EQ(w.cmdShowFunc("CREDITSSTATE", {}, *process), 0);
}

}  // namespace
}  // namespace quarvane
