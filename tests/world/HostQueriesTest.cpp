// The questions the host asks the world between ticks (the running screen, the pointer warp, saving
// safety, the automatic save) and the operations shared with the options menu: ending a freeze and
// bringing back the song of the menu.
#include <gtest/gtest.h>

#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;
using testing::WorldGame;

TEST(HostQueries, TheRunningScreenAndItsPointerWarp) {
    SessionGame g;
    World& w = g.world();
    EXPECT_FALSE(w.isMonitorRunning());
    EXPECT_EQ(w.monitorName(), std::nullopt);
    EXPECT_EQ(w.takeMouseWarp(), std::nullopt);

    w.setMonitor(std::make_shared<MonitorScreen>("test", g.folder.game()));
    EXPECT_TRUE(w.isMonitorRunning());
    EXPECT_EQ(w.monitorName(), "TEST");
    w.monitor()->mouseWarp = ScreenPoint{10, 20};
    EXPECT_EQ(w.takeMouseWarp(), (ScreenPoint{10, 20}));
    EXPECT_EQ(w.takeMouseWarp(), std::nullopt);  // handed out once

    // The open menu's screen is asked instead; a closed menu leaves the monitor screen asked.
    w.monitor()->mouseWarp = ScreenPoint{1, 2};
    w.openOptions(Options::defaultFlag);
    w.options()->monitor.mouseWarp = ScreenPoint{3, 4};
    EXPECT_EQ(w.takeMouseWarp(), (ScreenPoint{3, 4}));
    EXPECT_EQ(w.takeMouseWarp(), std::nullopt);
    w.options()->closed = true;
    EXPECT_EQ(w.takeMouseWarp(), (ScreenPoint{1, 2}));
    EXPECT_EQ(w.options()->monitor.mouseWarp, std::nullopt);
}

TEST(HostQueries, SaveSafety) {
    SessionGame g;
    World& w = g.world();
    const std::shared_ptr<Figure> guard = g.figure(MiniGame::guard);
    EXPECT_TRUE(w.saveSafe());

    guard->invulnerable = true;
    g.setRecord(MiniGame::guard, 5, 5);
    EXPECT_FALSE(w.saveSafe());
    guard->hidden = true;
    EXPECT_TRUE(w.saveSafe());
    guard->hidden = false;
    g.setRecord(MiniGame::guard, 0, 5);
    EXPECT_TRUE(w.saveSafe());
    // Records come from saves too: one without hit points, or with a text there, is not alive.
    g.vm().objects[MiniGame::guard] = {};
    EXPECT_TRUE(w.saveSafe());
    g.vm().objects[MiniGame::guard] = {ScriptValue::ofStr("9")};
    EXPECT_TRUE(w.saveSafe());
    g.setRecord(MiniGame::guard, 1, 5);
    EXPECT_FALSE(w.saveSafe());
    g.setRecord(MiniGame::guard, 0, 5);

    w.keyboardCaptured = true;
    EXPECT_FALSE(w.saveSafe());
    w.keyboardCaptured = false;

    // A grenade anywhere, carried or lying about.
    const std::shared_ptr<Item> grenade =
        w.addItem(std::make_shared<Item>("pineapple", MiniGame::grenade, std::string(MiniGame::guard)));
    grenade->slot = "INVENTORY";
    EXPECT_FALSE(w.saveSafe());
    grenade->owner.reset();
    grenade->slot.reset();
    EXPECT_FALSE(w.saveSafe());
    w.items.remove(grenade->key);
    EXPECT_TRUE(w.saveSafe());

    // Without a script machine no figure counts as alive.
    WorldGame alone;
    const std::shared_ptr<Figure> lone = alone.world->figure(std::optional<std::string>(MiniGame::guard));
    ASSERT_NE(lone, nullptr);
    lone->invulnerable = true;
    EXPECT_TRUE(alone.world->saveSafe());
}

TEST(HostQueries, TheLevelsAutomaticSave) {
    SessionGame g;
    World& w = g.world();
    EXPECT_FALSE(w.levelAutosaveDue());  // no player figure yet
    const std::shared_ptr<Figure> hero = w.figure(std::optional<std::string>("player"));
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(w.levelAutosaveDue());
    w.autosavedLevel = MiniGame::title;
    EXPECT_FALSE(w.levelAutosaveDue());
    w.autosavedLevel = MiniGame::cellar;  // saved on the level before: due again here
    EXPECT_TRUE(w.levelAutosaveDue());

    struct Case {
        const char* why;
        std::function<void()> spoil, mend;
    };
    const std::vector<Case> blockers{
        {"a save is being written", [&] { w.saveBusy = true; }, [&] { w.saveBusy = false; }},
        {"the player falls", [&] { hero->falling = true; }, [&] { hero->falling = false; }},
        {"the player moves up", [&] { hero->vz = 3; }, [&] { hero->vz = 0; }},
        {"the player is held", [&] { hero->hold = 2; }, [&] { hero->hold = 0; }},
        {"the keyboard is captured", [&] { w.keyboardCaptured = true; }, [&] { w.keyboardCaptured = false; }},
        {"a reload is forced", [&] { g.setGlobal("_forcing_reload", ScriptValue::ofInt(2)); },
         [&] { g.setGlobal("_forcing_reload", ScriptValue::ofInt(0)); }},
        {"the exit monitor runs", [&] { g.setGlobal("_isexitmonrunning", ScriptValue::ofInt(1)); },
         [&] { g.setGlobal("_isexitmonrunning", ScriptValue::ofInt(0)); }},
        {"the options menu is open", [&] { w.openOptions(Options::defaultFlag); }, [&] { w.options()->resumed = true; }},
    };
    for (const Case& c : blockers) {
        c.spoil();
        EXPECT_FALSE(w.levelAutosaveDue()) << c.why;
        c.mend();
        EXPECT_TRUE(w.levelAutosaveDue()) << c.why;
    }

    // Flags count only as non-zero integers.
    g.setGlobal("_forcing_reload", ScriptValue::ofStr("1"));
    g.setGlobal("_isexitmonrunning", ScriptValue::ofStr("yes"));
    EXPECT_FALSE(w.forcingReloadOn());
    EXPECT_TRUE(w.levelAutosaveDue());
}

TEST(HostQueries, ResumingTheWorld) {
    SessionGame g;
    World& w = g.world();
    g.vm().tick = 100;
    w.show.frozenSince = 60;
    w.show.frozenTicks = 5;
    w.resumeWorld();  // not frozen: nothing changes
    EXPECT_EQ(w.show.frozenSince, 60);
    EXPECT_EQ(w.show.frozenTicks, 5);

    w.show.frozen = true;
    w.resumeWorld();
    EXPECT_FALSE(w.show.frozen);
    EXPECT_EQ(w.show.frozenSince, std::nullopt);
    EXPECT_EQ(w.show.frozenTicks, 45);

    w.show.frozen = true;  // frozen with no start noted: only the flag goes
    w.resumeWorld();
    EXPECT_FALSE(w.show.frozen);
    EXPECT_EQ(w.show.frozenTicks, 45);
}

TEST(HostQueries, RestartingTheDialogSong) {
    SessionGame g;
    World& w = g.world();
    g.vm().tick = 9;
    const auto song = [](std::int64_t tick, std::int64_t value) { return MusicRequest{tick, ScriptValue::ofInt(value)}; };

    w.currentMusic = ScriptValue::ofInt(2);
    w.dialogSong = 2;
    w.restartDialogSong();  // the same song plays on
    EXPECT_TRUE(w.musicLog.empty());

    w.dialogSong = -1;
    w.restartDialogSong();  // none noted: the music stops
    EXPECT_EQ(w.musicLog, std::vector<MusicRequest>{song(9, -1)});
    EXPECT_EQ(w.currentMusic, ScriptValue::ofInt(-1));
    w.restartDialogSong();
    EXPECT_EQ(w.musicLog.size(), 1u);

    w.dialogSong = 4;
    w.currentMusic = ScriptValue::ofStr("x");  // no song number: counts as none
    w.restartDialogSong();
    EXPECT_EQ(w.musicLog, (std::vector<MusicRequest>{song(9, -1), song(9, -1), song(9, 4)}));
    EXPECT_EQ(w.currentMusic, ScriptValue::ofInt(4));

    WorldGame alone;  // without a machine the requests are stamped 0
    alone.world->dialogSong = 1;
    alone.world->restartDialogSong();
    EXPECT_EQ(alone.world->musicLog, (std::vector<MusicRequest>{song(0, -1), song(0, 1)}));
}

}  // namespace
}  // namespace quarvane
