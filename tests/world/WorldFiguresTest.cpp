/*
 * Tests that World::figure builds figures from the TITLE level's definitions and the figure types,
 * upper-casing the name it is asked for and handing back the same figure on each later lookup.
 * Each test builds a fresh WorldGame from a MiniGame, so level records and type files can be
 * changed before or after the world is made. Lookups go by plain strings or by script values. The
 * player, killed figures and types whose assets are missing follow rules of their own. setLocal
 * writes a figure's script record only once a ScriptVM is attached to the world.
 */
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "support/FigureTypeWriter.h"
#include "support/LevelFileWriter.h"
#include "world/Figure.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldGame;

// Wraps a literal in an engaged optional so the string overload of World::figure is used; the
// empty optional is tested on its own.
std::optional<std::string> name(const char* text) { return std::string(text); }

TEST(WorldFigures, AFigureTakesItsDefinition) {
    WorldGame game;
    World& w = *game.world;
    const auto hero = w.figure(name("hero1"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->name, "HERO1");
    EXPECT_EQ(hero->type, "HERO");
    EXPECT_EQ(hero->assets, game.resources->asset("HERO"));
    EXPECT_EQ(hero->speed, 9);        // the instance's own MY_SPEED
    EXPECT_EQ(hero->elasticity, 50);  // the type's ELASTICITY
    EXPECT_EQ(hero->pos, (Vec3d{10, 20, 0}));
    EXPECT_DOUBLE_EQ(hero->heading, 90.0);  // matrix row 1 = (256, 0)
    EXPECT_EQ(hero->motion, "STAND");
    EXPECT_TRUE(hero->loop);
    EXPECT_EQ(hero->viewCams, std::vector<std::string>{"HALL"});
    EXPECT_EQ(hero->aiType, "HERO_AI");
    EXPECT_FALSE(hero->gravity);
    EXPECT_FALSE(hero->hidden || hero->noCollide || hero->bouncy);

    const auto guard = w.figure(name("GUARD"));
    ASSERT_NE(guard, nullptr);
    EXPECT_DOUBLE_EQ(guard->heading, 0.0);  // matrix row 1 = (0, 256)
    EXPECT_TRUE(guard->gravity);
    // The figure GUARD is a HERO, but FIGURES.SCP's block GUARD (for the figure type of that name)
    // matches its name first.
    EXPECT_EQ(guard->speed, 512);
    EXPECT_EQ(guard->viewCams, std::vector<std::string>{});
    EXPECT_EQ(guard->aiType, std::nullopt);
    // allFigures returns exactly these two, as the same shared objects the lookups gave, hero
    // first.
    EXPECT_EQ(w.allFigures(), (std::vector<std::shared_ptr<Figure>>{hero, guard}));
}

TEST(WorldFigures, TheUndefinedPlayer) {
    WorldGame game;
    World& w = *game.world;
    ScriptVM vm(game.world);
    w.setGodMode(true);
    const auto player = w.figure(name("player"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(w.playerName(), "PLAYER");
    EXPECT_EQ(vm.godKey, "PLAYER");  // naming the player refreshes the key
    EXPECT_EQ(player->name, "PLAYER");
    EXPECT_EQ(player->type, "PLR");
    EXPECT_EQ(player->speed, 6);
    EXPECT_EQ(player->elasticity, 80);
    // The undefined player has no level record to place it, so it starts with no position.
    EXPECT_EQ(player->pos, std::nullopt);
    EXPECT_EQ(player->motion, "STAND");
    EXPECT_FALSE(player->bouncy);
    EXPECT_EQ(w.figure(name("PLAYER")), player);
    // HERO1 and GUARD already exist after construction, so the player's figure makes the third
    // entry.
    EXPECT_EQ(w.figures.size(), 3u);
    EXPECT_EQ(w.player(), player);
}

TEST(WorldFigures, NamesThatGiveNoFigure) {
    WorldGame game;
    World& w = *game.world;
    EXPECT_EQ(w.figure(std::optional<std::string>()), nullptr);
    EXPECT_EQ(w.figure(name("")), nullptr);
    EXPECT_EQ(w.figure(name("NOBODY")), nullptr);
    // "PLAYER" names the player's figure once a name is set, even one that does not exist.
    w.setPlayerName("NOBODY");
    // PLAYER now resolves through the player name to NOBODY, which no level defines, so the PLR
    // figure is not made.
    EXPECT_EQ(w.figure(name("PLAYER")), nullptr);
    EXPECT_EQ(w.playerName(), "NOBODY");
    // A killed figure is not created again, though the level still defines it.
    w.figures.remove(MiniGame::guard);
    w.killedFigures.insert(MiniGame::guard);
    EXPECT_EQ(w.figure(name("guard")), nullptr);
    EXPECT_FALSE(w.figures.contains(MiniGame::guard));
}

TEST(WorldFigures, ScriptValuesNameFigures) {
    using namespace testing;
    MiniGame mini = MiniGame::standard();
    FigrRecord seven;
    seven.instance = "7";
    FigrRecord quoted;
    // Two instances whose names only script values of other kinds can produce: "7" and "['A']".
    quoted.instance = "['A']";
    mini.levels[MiniGame::title] =
        LevelFileWriter().record("FIGR", figrRecord(seven)).record("FIGR", figrRecord(quoted)).file();
    WorldGame game(mini);
    World& w = *game.world;
    // No value, the integer 0, the empty string and the empty list all give no figure.
    EXPECT_EQ(w.figure(std::optional<ScriptValue>()), nullptr);
    EXPECT_EQ(w.figure(std::optional<ScriptValue>(ScriptValue::ofInt(0))), nullptr);
    EXPECT_EQ(w.figure(std::optional<ScriptValue>(ScriptValue::ofStr(""))), nullptr);
    EXPECT_EQ(w.figure(std::optional<ScriptValue>(ScriptValue::ofList({}))), nullptr);
    // The integer 7 becomes the name "7", so the string "7" finds the same figure.
    const auto byNumber = w.figure(std::optional<ScriptValue>(ScriptValue::ofInt(7)));
    ASSERT_NE(byNumber, nullptr);
    EXPECT_EQ(byNumber->name, "7");
    EXPECT_EQ(w.figure(std::optional<ScriptValue>(ScriptValue::ofStr("7"))), byNumber);
    // The list ["a"] names the figure by its text form, upper-cased: "['A']".
    const auto byList = w.figure(std::optional<ScriptValue>(ScriptValue::ofList({ScriptValue::ofStr("a")})));
    ASSERT_NE(byList, nullptr);
    EXPECT_EQ(byList->name, "['A']");
}

TEST(WorldFigures, ATypeWithoutAssetsIsTriedAgain) {
    using namespace testing;
    MiniGame mini = MiniGame::standard();
    FigrRecord spook;
    spook.type = "GHOST";
    spook.instance = "SPOOK";
    // These flags are checked once the figure can be built, at the end of the test.
    spook.flags = 0x14;
    mini.levels[MiniGame::title] = LevelFileWriter().record("FIGR", figrRecord(spook)).file();
    WorldGame game(mini);
    World& w = *game.world;
    // GHOST has no type files yet, so construction skips SPOOK and records no warning.
    EXPECT_TRUE(w.figures.empty());  // the first visit could not make it
    EXPECT_EQ(w.figure(name("SPOOK")), nullptr);
    EXPECT_TRUE(w.warnings().empty());

    FigureTypeWriter ghost = FigureTypeWriter::sample();
    ghost.type = "GHOST";
    ghost.motionFiles[0].first = "GHOST.MTN";
    // Writing GHOST's files into the game folder lets the next lookup load the type and build
    // SPOOK, so the earlier failure was not kept as final.
    ghost.write(game.folder.folder);
    const auto figure = w.figure(name("spook"));
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(figure->hidden);
    EXPECT_TRUE(figure->bouncy);
    EXPECT_FALSE(figure->gravity);
    EXPECT_EQ(w.figure(name("SPOOK")), figure);
}

TEST(WorldFigures, SetLocalGoesThroughTheGodModeGuard) {
    WorldGame game;
    World& w = *game.world;
    const auto hero = w.figure(name(MiniGame::figure));
    const auto guard = w.figure(name(MiniGame::guard));
    w.setLocal(*hero, 0, 1);  // no VM: nothing
    ScriptVM vm(game.world);
    w.setPlayerName(MiniGame::figure);
    w.setGodMode(true);
    // HERO1 is the player here, and 50 would lower slot 0 from 100.
    w.setLocal(*hero, 0, 50);
    EXPECT_EQ(vm.objects.at(MiniGame::figure)[0], ScriptValue::ofInt(100));  // never lowered in god mode
    // Slots other than 0 take any value, even a negative one.
    w.setLocal(*hero, 3, -4);
    EXPECT_EQ(vm.objects.at(MiniGame::figure)[3], ScriptValue::ofInt(-4));
    // GUARD is not the player, so its slot 0 takes 5 and the other nine slots stay 0, ten in all.
    w.setLocal(*guard, 0, 5);
    EXPECT_EQ(vm.objects.at(MiniGame::guard), (std::vector<ScriptValue>{ScriptValue::ofInt(5), ScriptValue::ofInt(0), ScriptValue::ofInt(0),
                                                                         ScriptValue::ofInt(0), ScriptValue::ofInt(0), ScriptValue::ofInt(0),
                                                                         ScriptValue::ofInt(0), ScriptValue::ofInt(0), ScriptValue::ofInt(0),
                                                                         ScriptValue::ofInt(0)}));
    w.setLocal(*guard, 10, 5);  // outside the record: nothing
    EXPECT_EQ(vm.objects.at(MiniGame::guard).size(), 10u);
}

}  // namespace
}  // namespace quarvane
