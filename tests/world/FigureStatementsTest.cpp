// The statements the dispatch leaves to the current figure, run from script text: the flags and
// fields set in place, sparring, turning and stopping, and the arguments the other rows pass on.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/StatementScripts.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::I;
using testing::MiniGame;
using testing::routinesOf;
using testing::runLines;
using testing::S;
using testing::statementOf;
using testing::WorldHarness;

// Heading goes down by the argument with no wrap into 0..360. From 45, TURN 90 gives -45. A quoted
// number and a bare TURN leave it at -45. TURN -400 then gives -45 - (-400) = 355.
TEST(FigureStatements, TurnSubtractsDegreesWithoutWrapping) {
    WorldHarness h;
    const auto hero = h.figure(MiniGame::figure);
    hero->heading = 45;
    runLines(h, "TURN 90\n", MiniGame::figure);
    EXPECT_EQ(hero->heading, -45);
    runLines(h, "TURN \"90\"\nTURN\n", MiniGame::figure);
    EXPECT_EQ(hero->heading, -45);
    runLines(h, "TURN -400\n", MiniGame::figure);
    EXPECT_EQ(hero->heading, 355);
}

// SETAI keeps its argument as the text "7". DEFINEENEMY upper-cases "guard" to "GUARD". The flags
// compare their word with ON without regard to case, so "on" sets INVULNERABLE.
TEST(FigureStatements, FieldsSetInPlace) {
    WorldHarness h;
    const auto hero = h.figure(MiniGame::figure);
    runLines(h, "SETAI 7\nDEFINEENEMY guard\nINVULNERABLE on\nCOMBATMODE ON\n", MiniGame::figure);
    EXPECT_EQ(hero->aiType, "7");
    EXPECT_EQ(hero->enemy, "GUARD");
    EXPECT_TRUE(hero->invulnerable);
    EXPECT_TRUE(hero->combat);

    // Any word but ON clears a flag; no argument leaves everything alone.
    runLines(h, "INVULNERABLE YES\nCOMBATMODE 1\nSETAI\nDEFINEENEMY\n", MiniGame::figure);
    EXPECT_FALSE(hero->invulnerable);
    EXPECT_FALSE(hero->combat);
    EXPECT_EQ(hero->aiType, "7");
    EXPECT_EQ(hero->enemy, "GUARD");
}

TEST(FigureStatements, SparWithPlayer) {
    WorldHarness h;
    World& world = h.world();
    const auto guard = h.figure(MiniGame::guard);

    // Without a player only the flag changes.
    runLines(h, "SPARWITHPLAYER\n", MiniGame::guard);
    EXPECT_TRUE(guard->spar);
    EXPECT_FALSE(guard->enemy);

    // With P1 named as player, the player sparring gets only the flag, since naming itself as an
    // enemy is skipped.
    const auto player = h.place(MiniGame::playerType, "P1", {0, 0, 0}, 0);
    world.setPlayerName("P1");
    runLines(h, "SPARWITHPLAYER\n", "P1");
    EXPECT_TRUE(player->spar);
    EXPECT_FALSE(player->enemy);

    // A non-player figure sparring while a player exists names "PLAYER" as its enemy and becomes
    // the player's enemy in turn.
    const auto hero = h.figure(MiniGame::figure);
    runLines(h, "SPARWITHPLAYER\n", MiniGame::figure);
    EXPECT_TRUE(hero->spar);
    EXPECT_EQ(hero->enemy, "PLAYER");
    EXPECT_EQ(player->enemy, MiniGame::figure);
}

// STOPMOTION clears the confront task, sets stopped and frozen, and takes the next motion id, one
// above the id before.
TEST(FigureStatements, StopMotionDropsTheConfrontTurn) {
    WorldHarness h;
    const auto hero = h.figure(MiniGame::figure);
    hero->confront = std::make_shared<ConfrontTask>();
    const std::int64_t motId = hero->motId;
    runLines(h, "STOPMOTION\n", MiniGame::figure);
    EXPECT_FALSE(hero->confront);
    EXPECT_TRUE(hero->stopped);
    EXPECT_TRUE(hero->frozen);
    EXPECT_EQ(hero->motId, motId + 1);
}

// Each row checks the dispatch step (the statement goes to callFigure) and then the figure route
// (the routine and its decoded arguments). A null routine means figureRoute finds none, as for
// ADDAVOIDANCEPOINT without a number or a bare MOTION. Words are upper-cased only where the rows
// show it: GO's target, MOTION's mode and the new INDIVIDUALIZE name.
TEST(FigureStatements, RowsPassTheirRoutinesTheDecodedArguments) {
    struct Case {
        const char* line;
        const char* routine;  // none: the statement reaches no routine
        std::vector<ScriptValue> passed;
    };
    const std::vector<Case> cases = {
        {"DAMAGE \"energy\" 12", "damage", {I(12), I(1), I(6)}},
        {"DAMAGE 12 7", "damage", {I(12), I(0), I(6)}},
        {"DAMAGE \"blunt\"", "damage", {I(0), I(0), I(6)}},
        {"TURNTOENEMY 3", "turnToEnemy", {I(10)}},
        {"TURNTOENEMY", "turnToEnemy", {}},
        {"CONFRONTENEMY", "startConfront", {}},
        {"ADDAVOIDANCEPOINT door 5", "addAvoidance", {S("door"), I(5)}},
        {"ADDAVOIDANCEPOINT door", nullptr, {}},
        {"REMOVEAVOIDANCEPOINT door", "removeAvoidance", {S("door")}},
        {"MOTION walk continue 2", "cmdMotion", {S("walk"), S("CONTINUE"), S("2")}},
        {"MOTION", nullptr, {}},
        {"INDIVIDUALIZE OTHER bob", nullptr, {}},
        {"INDIVIDUALIZE CURFIG", nullptr, {}},
        {"GO DOOR RUN", "cmdGo", {S("DOOR"), S("RUN")}},
        {"FACE guard 3", "cmdFace", {S("guard")}},
        {"SNAPTOPOSE stand 2", "cmdSnapToPose", {S("stand"), I(2)}},
        {"FLOATATHEIGHT 5", "cmdFloatAtHeight", {I(5)}},
        {"DEBUG 5", nullptr, {}},
        // HERO1 is gone for good under its old name once renamed: last, so the rows above find it.
        {"INDIVIDUALIZE curfig bob", "renameFigure", {S("BOB")}},
    };
    WorldHarness h;
    // Running no lines still places the hero and returns it, so all rows act on one figure.
    const auto hero = runLines(h, "", MiniGame::figure);
    for (const Case& c : cases) {
        // Asked just before the line runs: a line changes what the next ones find.
        const RecordingEngine::Entry stmt = statementOf(c.line);
        EXPECT_EQ(h.world().statementRoutine(stmt.name, stmt.args, *hero), std::optional<std::string_view>("callFigure"))
            << c.line;
        const std::optional<StatementRoute> route = h.world().figureRoute(stmt.name, stmt.args);
        ASSERT_EQ(route.has_value(), c.routine != nullptr) << c.line;
        if (c.routine) {
            EXPECT_EQ(route->routine, c.routine) << c.line;
            EXPECT_EQ(route->passed, c.passed) << c.line;
        }
        // The line is run after the route is asked, so its effects, such as a rename, reach only
        // the later rows.
        runLines(h, std::string(c.line) + "\n", MiniGame::figure);
    }
}

// The World built here has no machine, yet DAMAGE still routes only to callFigure. The call itself
// is made with nothing checked after it but that it returns.
TEST(FigureStatements, DamageNeedsTheMachine) {
    WorldHarness h;
    const auto p = runLines(h, "", MiniGame::figure);
    auto lone = std::make_shared<World>(h.resources, MiniGame::title, std::nullopt, std::nullopt);
    EXPECT_EQ(routinesOf(*lone, *p, "DAMAGE", {I(5)}), std::vector<std::string>{"callFigure"});
    lone->call(CallKind::stmt, "DAMAGE", {I(5)}, *p);
}

}  // namespace
}  // namespace quarvane
