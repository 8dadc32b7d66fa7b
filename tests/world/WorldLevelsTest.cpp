/*
 * Tests how World loads levels: where level files are found (INITGAME, or only a state folder when
 * one is given), that a failed load leaves the world as it was, and what a change of level does to
 * figures. Each test starts on the mini game's TITLE level and switches with World::loadObjects.
 * On each switch the player goes along and the other figures are parked in levelFigures under the
 * level left. Returning brings the same figure objects back in their old order, and figures
 * removed before leaving come back only as names in killedFigures.
 */
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "support/LevelFileWriter.h"
#include "world/Figure.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldGame;
using testing::worldError;

// Returns the keys in the map's own order, so each comparison checks order as well as membership.
std::vector<std::string> keys(const OrderedMap<std::shared_ptr<Figure>>& map) { return map.keys(); }

TEST(WorldLevels, MissingOrBadLevelFiles) {
    MiniGame mini = MiniGame::standard();
    mini.levels.erase(MiniGame::title);
    // Seven bytes of value 1 are too little for a real level, so loading it must fail with the
    // format message below.
    mini.levels["BROKEN"] = Bytes(7, 1);
    testing::MiniGameFolder folder(mini);
    auto resources = std::make_shared<GameResources>(folder.game());
    EXPECT_EQ(worldError(resources, "title"), "TITLE.IFF not found");
    // A malformed file is reported with its full display path, while a missing file gives only the
    // upper-cased name with .IFF.
    EXPECT_EQ(worldError(resources, "broken"), displayPath(folder.folder.path() / "INITGAME" / "BROKEN.IFF") + ": not an IFF FORM");
    // worldError yields "(built)" when the level loads without error, so CELLAR proves the bad
    // files do not affect the good one.
    EXPECT_EQ(worldError(resources, "cellar"), "(built)");
}

// Both a missing and a malformed level must throw FormatError before any part of the world
// changes: level name, figures, definition order, object count and parked figures are all compared
// with their values from before.
TEST(WorldLevels, AFailedLoadChangesNothing) {
    MiniGame mini = MiniGame::standard();
    mini.levels["BROKEN"] = Bytes(7, 1);
    WorldGame game(mini);
    World& w = *game.world;
    const auto figuresBefore = w.figures;
    const auto orderBefore = w.data.figDefOrder;
    const auto objsBefore = w.data.objs.size();
    for (const char* level : {"nowhere", "broken"}) {
        EXPECT_THROW(w.loadObjects(level, {}, {}), FormatError) << level;
        EXPECT_EQ(w.level, "TITLE");
        EXPECT_EQ(w.figures, figuresBefore);
        EXPECT_EQ(w.data.figDefOrder, orderBefore);
        EXPECT_EQ(w.data.objs.size(), objsBefore);
        EXPECT_TRUE(w.levelFigures.empty());
    }
    // The thrown text upper-cases the asked name: "nowhere" becomes "NOWHERE.IFF not found".
    try {
        w.loadObjects("nowhere", {}, {});
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "NOWHERE.IFF not found");
    }
}

TEST(WorldLevels, AStateFolderReplacesInitgame) {
    WorldGame game;
    testing::TempGameFolder state;
    state.write("title.iff", MiniGame::cellarLevel());
    // The fourth argument is the state folder. Here its TITLE.IFF holds the cellar level, so only
    // the rat appears, and "Title" is stored upper-cased as "TITLE".
    World saved(game.resources, "Title", std::nullopt, state.path());
    EXPECT_EQ(saved.level, "TITLE");
    EXPECT_EQ(keys(saved.figures), std::vector<std::string>{MiniGame::rat});
    ASSERT_TRUE(saved.levelFile("title"));
    EXPECT_EQ(saved.levelFile("title")->parent_path(), state.path());
    // INITGAME is not consulted for a level the state folder lacks.
    EXPECT_EQ(saved.levelFile("cellar"), std::nullopt);
    EXPECT_EQ(worldError(game.resources, "cellar", state.path()), "CELLAR.IFF not found");
}

// A first visit creates each figure the level defines, in definition order, and resets per-level
// state. The camera, forced camera, disabled set, selection, killed figures and area trigger cache
// entry 0 are set beforehand so the reset is visible.
TEST(WorldLevels, FirstVisitCreatesEveryDefinedFigureAndResetsTheLevelState) {
    WorldGame game;
    World& w = *game.world;
    EXPECT_EQ(keys(w.figures), (std::vector<std::string>{MiniGame::figure, MiniGame::guard}));
    EXPECT_EQ(w.data.phys.size(), 1u);
    // On TITLE, entry 0 of the area trigger cache holds the single value 0. After the switch it
    // must be empty.
    EXPECT_EQ(w.areaTriggerCache.at(0), std::vector<std::int64_t>{0});

    w.camera = "HALL";
    w.forcedCamera = "HALL";
    w.disabled.insert("HALL");
    w.selected = true;
    w.killedFigures.insert("X");
    w.loadObjects(MiniGame::cellar, {}, {});
    EXPECT_EQ(w.level, "CELLAR");
    EXPECT_EQ(keys(w.figures), std::vector<std::string>{MiniGame::rat});
    EXPECT_EQ(w.camera, std::nullopt);
    EXPECT_EQ(w.forcedCamera, std::nullopt);
    EXPECT_TRUE(w.disabled.empty());
    EXPECT_FALSE(w.selected);
    EXPECT_TRUE(w.killedFigures.empty());
    EXPECT_TRUE(w.areaTriggerCache.at(0).empty());
}

TEST(WorldLevels, ThePlayerGoesAlongAndParkedFiguresComeBackInOrder) {
    WorldGame game;
    World& w = *game.world;
    // Asking for "player" when no figure has that role creates one, keyed "PLAYER" as the later
    // key lists show.
    const auto player = w.figure(std::optional<std::string>("player"));  // the undefined player
    ASSERT_NE(player, nullptr);
    // Area and trigger state are set so the test can show a level switch clears them on the figure
    // that travels.
    player->area = 3;
    player->inTrig = Bytes{1};
    const auto hero = *w.figures.get(MiniGame::figure);
    const auto guard = *w.figures.get(MiniGame::guard);

    // After the move PLAYER comes first, followed by CELLAR's rat. TITLE's two figures are parked
    // under TITLE.
    w.loadObjects(MiniGame::cellar, {}, {});
    EXPECT_EQ(keys(w.figures), (std::vector<std::string>{"PLAYER", MiniGame::rat}));
    EXPECT_EQ(w.player(), player);
    EXPECT_EQ(player->area, std::nullopt);
    EXPECT_EQ(player->inTrig, std::nullopt);
    EXPECT_EQ(keys(w.levelFigures.at(MiniGame::title)), (std::vector<std::string>{MiniGame::figure, MiniGame::guard}));

    // Coming back restores the very same figure objects, compared by pointer. TITLE's parked entry
    // is dropped and CELLAR's rat is parked in turn.
    w.loadObjects(MiniGame::title, {}, {});
    EXPECT_EQ(keys(w.figures), (std::vector<std::string>{"PLAYER", MiniGame::figure, MiniGame::guard}));
    EXPECT_EQ(*w.figures.get(MiniGame::figure), hero);
    EXPECT_EQ(*w.figures.get(MiniGame::guard), guard);
    EXPECT_EQ(w.levelFigures.count(MiniGame::title), 0u);
    EXPECT_EQ(keys(w.levelFigures.at(MiniGame::cellar)), std::vector<std::string>{MiniGame::rat});
    EXPECT_TRUE(w.killedFigures.empty());
}

TEST(WorldLevels, FiguresRemovedBeforeLeavingAreKilledOnReturn) {
    WorldGame game;
    World& w = *game.world;
    // Making a defined figure the player lets it travel, so after the round trip it is the only
    // figure left.
    w.setPlayerName(MiniGame::figure);  // a defined figure as the player
    // The guard is removed while still on TITLE. On return it must not be re-created from the
    // level's definitions but counted as killed.
    w.figures.remove(MiniGame::guard);
    w.loadObjects(MiniGame::cellar, {}, {});
    w.loadObjects(MiniGame::title, {}, {});
    EXPECT_EQ(w.killedFigures, std::set<std::string>{MiniGame::guard});
    EXPECT_EQ(w.figure(std::optional<std::string>(MiniGame::guard)), nullptr);
    // The player went along: it is not counted as removed, and stays reachable.
    ASSERT_NE(w.figure(std::optional<std::string>("player")), nullptr);
    EXPECT_EQ(keys(w.figures), std::vector<std::string>{MiniGame::figure});
}

TEST(WorldLevels, ReloadingTheLoadedLevelKeepsItsFigures) {
    WorldGame game;
    World& w = *game.world;
    const auto before = w.figures;
    // The name differs only in case from the loaded level, so the figures stay and nothing is
    // parked or killed.
    w.loadObjects("Title", {}, {});
    EXPECT_EQ(w.figures, before);
    EXPECT_TRUE(w.levelFigures.empty());
    EXPECT_TRUE(w.killedFigures.empty());
}

// Parking settles each figure's motion. The non-looping WALK jumps to its last frame (index 1) and
// the guard's task, area and request flags are cleared. The hero, whose DIE comes with a zero
// hit-point record, is also frozen, marked noIdle and stopped.
TEST(WorldLevels, ParkingBringsFiguresToRest) {
    WorldGame game;
    World& w = *game.world;
    ScriptVM vm(game.world);
    const auto hero = *w.figures.get(MiniGame::figure);
    const auto guard = *w.figures.get(MiniGame::guard);
    ASSERT_TRUE(guard->setMotion("WALK", false, false, false, false));
    guard->unwaited = true;
    guard->idleRequest = true;
    guard->taskName = "T";
    guard->area = 1;
    ASSERT_TRUE(hero->setMotion("DIE", false, false, false, false));
    // Slot 0 of the script record is the figure's hit points, so 0 marks the hero as dead.
    vm.objects[MiniGame::figure][0] = ScriptValue::ofInt(0);  // dead by its record

    w.loadObjects(MiniGame::cellar, {}, {});
    EXPECT_EQ(guard->idx, 1);  // the last frame of a motion that does not loop back
    EXPECT_TRUE(guard->finished);
    EXPECT_FALSE(guard->loop);
    EXPECT_FALSE(guard->frozen);
    EXPECT_FALSE(guard->unwaited || guard->idleRequest || guard->taskName || guard->area);
    EXPECT_EQ(hero->idx, 1);
    EXPECT_TRUE(hero->finished && hero->frozen && hero->noIdle && hero->stopped);
    EXPECT_FALSE(hero->loop);

    // A figure standing in a cycle stays as it was; a living DIE is only brought to its end.
    const auto rat = *w.figures.get(MiniGame::rat);
    const auto rat2 = w.figure(std::optional<std::string>(MiniGame::rat));
    EXPECT_EQ(rat, rat2);
    ASSERT_TRUE(rat->setMotion("DIE", false, false, false, false));
    // The rat's record holds 10 in slot 0, so its DIE is a living one: parking only finishes it,
    // without freezing or stopping it.
    EXPECT_EQ(vm.objects.at(MiniGame::rat)[0], ScriptValue::ofInt(10));
    w.loadObjects(MiniGame::title, {}, {});
    EXPECT_TRUE(rat->finished);
    EXPECT_FALSE(rat->frozen || rat->stopped);
    // The hero parked on TITLE returns as the same object, still frozen and not looping.
    const auto again = w.figure(std::optional<std::string>(MiniGame::figure));
    EXPECT_EQ(again, hero);
    EXPECT_TRUE(again->loop == false && again->frozen);
}

// A looping STAND is left as it stood, at frame 0, still looping and not finished.
TEST(WorldLevels, StandingFiguresAreParkedUnchanged) {
    WorldGame game;
    World& w = *game.world;
    const auto guard = *w.figures.get(MiniGame::guard);
    ASSERT_EQ(guard->motion, "STAND");
    w.loadObjects(MiniGame::cellar, {}, {});
    EXPECT_TRUE(guard->loop);
    EXPECT_FALSE(guard->finished);
    EXPECT_EQ(guard->idx, 0);
}

}  // namespace
}  // namespace quarvane
