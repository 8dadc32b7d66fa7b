// The world's answers to its script VM and the shared services: events, blocks for a figure, targets.
#include <gtest/gtest.h>

#include "render/FlicPlayer.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "support/FlcWriter.h"
#include "support/LevelFileWriter.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/WorldFixture.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;
using testing::WorldGame;

// Returns the first process whose block name equals `block` exactly, or null when no process runs
// that block.
std::shared_ptr<ScriptProcess> processOf(const ScriptVM& vm, const std::string& block) {
    for (const auto& p : vm.processes())
        if (p->block->name == block) return p;
    return nullptr;
}

// Pausing follows only the options screen: `setPaused` alone neither pauses nor unpauses. An open
// screen pauses until its `closed` or `resumed` flag is set, even while it stays installed.
TEST(WorldEngine, PausedIsComputedFromTheOptionsScreen) {
    SessionGame game;
    World& w = game.world();
    w.setPaused(true);
    EXPECT_FALSE(w.paused());

    w.openOptions(1);
    EXPECT_TRUE(w.paused());
    w.setPaused(false);
    EXPECT_TRUE(w.paused());
    // While paused the VM's tick stands still.
    game.session->tick();
    EXPECT_EQ(game.vm().tick, 0);

    w.options()->closed = true;  // closed but still installed
    EXPECT_FALSE(w.paused());
    w.options()->closed = false;
    w.options()->resumed = true;
    EXPECT_FALSE(w.paused());
}

// `objectKey` upper-cases a name, and "player" maps to PLAYER until a player name is set. `enemy`
// answers nothing for an unknown figure, for an empty enemy or for no enemy at all, and it never
// creates the figure it is asked about.
TEST(WorldEngine, ObjectKeyAndEnemy) {
    WorldGame game;
    World& w = *game.world;
    EXPECT_EQ(w.objectKey(""), "");
    EXPECT_EQ(w.objectKey("player"), "PLAYER");
    EXPECT_EQ(w.objectKey("hero1"), "HERO1");

    // GUARD is defined by the level but not created (entering the level made it; now it is gone
    // without being killed): no enemy, and asking creates nothing.
    w.figures.remove("GUARD");
    EXPECT_EQ(w.enemy("guard"), std::nullopt);
    EXPECT_FALSE(w.figures.contains("GUARD"));

    const auto hero = w.figure(std::optional<std::string>("HERO1"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(w.enemy("hero1"), std::nullopt);
    hero->enemy = "";
    EXPECT_EQ(w.enemy("hero1"), std::nullopt);
    hero->enemy = "GUARD";
    EXPECT_EQ(w.enemy("hero1"), "GUARD");
    EXPECT_EQ(w.enemy(""), std::nullopt);
    EXPECT_EQ(w.enemy("player"), std::nullopt);

    // After the player is named, "Player" in any case resolves to HERO1 and so reaches HERO1's
    // enemy.
    w.setPlayerName("HERO1");
    EXPECT_EQ(w.objectKey("player"), "HERO1");
    EXPECT_EQ(w.enemy("Player"), "GUARD");
    EXPECT_FALSE(w.figures.contains("GUARD"));
}

// The block name must match exactly, so "title_load" starts nothing and records no event. A
// started event is recorded with the VM tick at which it fired and runs at once. It is owned by
// the level and has no current figure.
TEST(WorldEngine, FireEventStartsOnlyALoadedBlockOfExactlyThatName) {
    SessionGame game;
    World& w = game.world();
    for (const char* name : {"NO_SUCH_EVENT", "title_load"}) {
        w.fireEvent(name);
        EXPECT_TRUE(w.events.empty()) << name;
    }
    game.vm().tick = 4;
    w.fireEvent("TITLE_LOAD");
    EXPECT_EQ(w.events, (std::vector<EventRecord>{{4, "TITLE_LOAD"}}));
    EXPECT_EQ(game.vm().globals.at("_score"), ScriptValue::ofInt(1));  // ran at once
    const auto p = processOf(game.vm(), "TITLE_LOAD");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->owner, "level");
    EXPECT_EQ(p->curFig, std::nullopt);

    // Without a VM nothing happens.
    WorldGame alone;
    alone.world->fireEvent("TITLE_LOAD");
    EXPECT_TRUE(alone.world->events.empty());
}

// `spawnFor` returns false and starts no process when no block of exactly that name is loaded.
TEST(WorldEngine, SpawnForRunsAFigureBlockWithTheFigureAndItem) {
    SessionGame game;
    World& w = game.world();
    const auto hero = w.figure(std::optional<std::string>("HERO1"));
    ASSERT_NE(hero, nullptr);
    auto key = std::make_shared<Item>("KEY", "KEY", std::nullopt);
    key->key = "KEY2";

    EXPECT_FALSE(w.spawnFor(*hero, "NO_SUCH_BLOCK"));
    EXPECT_FALSE(w.spawnFor(*hero, "figure_tick"));
    EXPECT_TRUE(game.vm().processes().empty());

    // The current item is the item's key (KEY2), not its name KEY. The referent is the figure
    // itself. The block runs at once, which raises slot 2 of HERO1's object record from 2 to 3.
    ASSERT_TRUE(w.spawnFor(*hero, "FIGURE_TICK", key.get()));
    const auto p = processOf(game.vm(), "FIGURE_TICK");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->curFig, "HERO1");
    EXPECT_EQ(p->curItem, "KEY2");
    EXPECT_EQ(p->owner, "level");
    EXPECT_EQ(p->referent.get(), hero.get());
    EXPECT_EQ(game.vm().objectRecord("HERO1")[2], ScriptValue::ofInt(3));  // the level's 2, plus 1 at once

    // Without an item argument the new process has no current item.
    ASSERT_TRUE(w.spawnFor(*hero, "FIGURE_TICK"));
    EXPECT_EQ(game.vm().processes().back()->curItem, std::nullopt);
}

// A non-empty current figure decides the referent alone, looked up by its exact key. An empty or
// absent figure falls back to the current item. None of these lookups creates a figure.
TEST(WorldEngine, ProcessReferentLooksUpTheCurrentFigureElseTheItem) {
    SessionGame game;
    World& w = game.world();
    const auto hero = w.figure(std::optional<std::string>("HERO1"));
    auto key = std::make_shared<Item>("KEY", "KEY", std::nullopt);
    w.items.set("KEY", key);
    const auto referentOf = [&](std::optional<std::string> fig, std::optional<std::string> item) {
        return game.vm().spawn("FIGURE_TICK", {}, ScriptContext{std::move(fig), std::move(item), "level"}, false)->referent;
    };
    EXPECT_EQ(referentOf("HERO1", "KEY").get(), hero.get());
    // A named current figure decides alone, even when it names nothing.
    EXPECT_EQ(referentOf("NOBODY", "KEY"), nullptr);
    EXPECT_EQ(referentOf("hero1", std::nullopt), nullptr);  // looked up as named
    EXPECT_EQ(referentOf("", "KEY").get(), key.get());
    EXPECT_EQ(referentOf(std::nullopt, "KEY").get(), key.get());
    EXPECT_EQ(referentOf(std::nullopt, "LOCK"), nullptr);
    EXPECT_EQ(referentOf(std::nullopt, std::nullopt), nullptr);
    EXPECT_FALSE(w.figures.contains("NOBODY"));
}

// The third field is true where a figure answered and false for a level point, in these cases. A
// placed figure answers its x, y and z. HERO1 without a position answers nothing.
TEST(WorldEngine, TargetFindsFiguresThenPointsThenCreatedFigures) {
    WorldGame game;
    World& w = *game.world;
    const auto hero = w.figure(std::optional<std::string>("HERO1"));
    hero->pos = Vec3d{1.5, -2, 7};
    EXPECT_EQ(w.target("hero1"), (TargetPoint{{1.5, -2}, 7, true}));
    w.setPlayerName("HERO1");
    EXPECT_EQ(w.target("PLAYER"), (TargetPoint{{1.5, -2}, 7, true}));
    hero->pos.reset();
    EXPECT_EQ(w.target("hero1"), std::nullopt);

    // A figure without a position falls through to the level point of its name.
    w.figures.set("DOOR", std::make_shared<Figure>("DOOR", "HERO", testing::sampleWorldAssets(), 64, 150, std::nullopt, 0.0));
    EXPECT_EQ(w.target("door"), (TargetPoint{{55, 0}, 0, false}));

    // A defined figure that is not in the table is created.
    w.figures.remove("GUARD");
    // GUARD is defined by the level, so asking for it recreates it at its defined point.
    EXPECT_EQ(w.target("guard"), (TargetPoint{{30, 20}, 0, true}));
    EXPECT_TRUE(w.figures.contains("GUARD"));
    EXPECT_EQ(w.target("nowhere"), std::nullopt);
}

// Before any player name is set, asking for "player" creates a PLAYER figure with no position, so
// there is nothing to target yet. Once placed, it answers its position.
TEST(WorldEngine, TargetCreatesAFigureThatHasNoPoint) {
    WorldGame game;
    World& w = *game.world;
    // The player the game asks for before one is named is made on demand, unplaced.
    EXPECT_EQ(w.target("player"), std::nullopt);
    ASSERT_TRUE(w.figures.contains("PLAYER"));
    w.figures.get("PLAYER")->get()->pos = Vec3d{4, 5, 6};
    EXPECT_EQ(w.target("player"), (TargetPoint{{4, 5}, 6, true}));
}

// The first box named "Box", matched in any case, spans (0, 0, 0) to (3, -3, 5). Its centre of
// 1.5, -1.5 and 2.5 comes out as 1, -1 and 2, consistent with truncation toward zero. A plain
// `target` answers the box's first corner instead.
TEST(WorldEngine, GoTargetUsesTheCentreOfAnImagBox) {
    MiniGame mini = MiniGame::standard();
    mini.levels["BOXES"] = testing::LevelFileWriter()
                               .version()
                               .record("IMAG", testing::imagRecord("Box", {0, 0, 0}, {3, -3, 5}, false, "HALL"))
                               .record("IMAG", testing::imagRecord("BOX", {10, 10, 10}, {20, 20, 20}, false, "HALL"))
                               .record("WAYP", testing::waypRecord("GATE", {7, 8, 9}))
                               .record("IMAG", testing::imagRecord("GATE", {0, 0, 0}, {2, 2, 2}, false, "HALL"))
                               .file();
    WorldGame game(mini, "BOXES");
    World& w = *game.world;
    EXPECT_EQ(w.goTarget("box"), (TargetPoint{{1, -1}, 2, false}));  // the first box of the name
    EXPECT_EQ(w.target("box"), (TargetPoint{{0, 0}, 0, false}));    // a plain target is its point
    // A way point of the name wins over a box.
    EXPECT_EQ(w.goTarget("gate"), (TargetPoint{{7, 8}, 9, false}));
    EXPECT_EQ(w.goTarget("nowhere"), std::nullopt);

    WorldGame title;
    EXPECT_EQ(title.world->goTarget("doorway"), (TargetPoint{{55, 0}, 20, false}));
    const auto hero = title.world->figure(std::optional<std::string>("HERO1"));
    EXPECT_EQ(title.world->goTarget("hero1"), (TargetPoint{{10, 20}, 0, true}));
}

// A pending idle does not start on the tick it was set for. On the following tick it starts WALK
// as a looping motion and is cleared.
TEST(WorldEngine, EndOfWalkStartsPendingIdlesFromTheNextTick) {
    SessionGame game;
    World& w = game.world();
    const auto hero = w.figure(std::optional<std::string>("HERO1"));
    ASSERT_EQ(hero->motion, "STAND");
    hero->pendingIdle = Figure::PendingIdle{"WALK", 0};

    game.vm().tickOnce();  // the idle's own tick: it waits
    ASSERT_TRUE(hero->pendingIdle.has_value());
    EXPECT_EQ(hero->motion, "STAND");

    game.vm().tickOnce();
    EXPECT_FALSE(hero->pendingIdle.has_value());
    EXPECT_EQ(hero->motion, "WALK");
    EXPECT_TRUE(hero->loop);

    // Without a VM nothing happens.
    WorldGame alone;
    const auto other = alone.world->figure(std::optional<std::string>("HERO1"));
    other->pendingIdle = Figure::PendingIdle{"WALK", -5};
    // Without a VM, `endOfWalk` leaves the pending idle in place.
    alone.world->endOfWalk();
    EXPECT_TRUE(other->pendingIdle.has_value());
}

// The scene counts as alive exactly while a film is installed and its `running` flag is set.
TEST(WorldEngine, SceneIsAliveWhileAFilmRuns) {
    WorldGame game;
    World& w = *game.world;
    EXPECT_FALSE(w.sceneAlive());
    testing::FlcWriter film(2, 1);
    film.frame({testing::FlcWriter::copyOf(Bytes{1, 1})});
    w.show.flic = std::make_shared<FlicPlayer>("INTRO", film.bytes());
    EXPECT_TRUE(w.sceneAlive());
    w.show.flic->running = false;
    EXPECT_FALSE(w.sceneAlive());
}

}  // namespace
}  // namespace quarvane
