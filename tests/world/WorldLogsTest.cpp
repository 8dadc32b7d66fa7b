// The named logs and their time stamps, removing a figure for good, and the carrying test, run
// from script text through the machine and World::call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/ScriptFile.h"
#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/StatementScripts.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::I;
using testing::MiniGame;
using testing::runLines;
using testing::WorldHarness;

using Entries = std::vector<std::string>;
using Stamps = std::vector<std::int64_t>;

// Reads the integer at the given index of a figure's script record in the harness machine.
std::int64_t slot(WorldHarness& h, const std::string& key, std::size_t index) {
    return h.vm().objectRecord(key).at(index).asInt();
}

// Log names and entries are upper-cased before they are compared, so the four lines add only DOOR
// to MAP and KEY to HERO1. Each new entry is stamped with the current tick (4 here). It also
// starts the block named after the log, which runs once because the second HERO1 line is a
// duplicate.
TEST(WorldLogs, AnEntryIsAddedOnceWhateverItsCase) {
    WorldHarness h;
    World& world = h.world();
    // The log named after a figure starts that figure's block for each entry added.
    h.addScript("{ HERO1_LOG_ADDED\n\tCURFIG.~2 = CURFIG.~2 + 1\n}\n");
    h.tick(4);
    const std::int64_t before = slot(h, MiniGame::figure, 2);
    runLines(h, "ADDLOGENTRY map door\nADDLOGENTRY MAP Door\nADDLOGENTRY hero1 key\nADDLOGENTRY HERO1 KEY\n");
    EXPECT_EQ(world.logEntries.keys(), (Entries{"MAP", "HERO1"}));
    EXPECT_EQ(*world.logEntries.get("MAP"), Entries{"DOOR"});
    EXPECT_EQ(world.logEntryTimes.at("MAP"), Stamps{4});
    EXPECT_EQ(*world.logEntries.get("HERO1"), Entries{"KEY"});
    EXPECT_EQ(slot(h, MiniGame::figure, 2), before + 1);

    // The direct call returns true for a new entry and false for one already present in any case.
    EXPECT_TRUE(world.addLogEntry("map", "key"));
    EXPECT_FALSE(world.addLogEntry("Map", "KEY"));
}

// A stamp is the tick minus the frozen ticks, and while frozen the clock stands at frozenSince.
// Entry a at tick 5 gets 5 - 3 = 2, b two ticks later still gets 2, and c after unfreezing gets
// tick - 5.
TEST(WorldLogs, StampsLeaveOutFrozenTime) {
    WorldHarness h;
    World& world = h.world();
    h.tick(5);
    world.show.frozen = true;
    world.show.frozenSince = h.vm().tick;
    world.show.frozenTicks = 3;
    runLines(h, "ADDLOGENTRY map a\n");
    h.tick(2);
    runLines(h, "ADDLOGENTRY map b\n");
    world.show.frozen = false;
    world.show.frozenSince.reset();
    // 5 is the earlier 3 plus the 2 ticks spent frozen, which are then left out of later stamps.
    world.show.frozenTicks = 5;
    h.tick(1);
    runLines(h, "ADDLOGENTRY map c\n");
    EXPECT_EQ(world.logEntryTimes.at("MAP"), (Stamps{2, 2, h.vm().tick - 5}));
}

TEST(WorldLogs, RemovingKeepsTheOtherEntriesWithTheirStamps) {
    WorldHarness h;
    World& world = h.world();
    // Both DOOR entries go, and each remaining entry keeps the stamp at its own position (KEY
    // keeps 2).
    world.logEntries.set("MAP", {"DOOR", "KEY", "DOOR"});
    world.logEntryTimes["MAP"] = {1, 2, 3};
    // One stamp short: the entry without its stamp goes.
    world.logEntries.set("BAG", {"ROPE", "LAMP", "COIN"});
    world.logEntryTimes["BAG"] = {7, 8};
    // One line may name several entries: "bag x rope" removes ROPE, ignores the absent X, and
    // drops COIN because it has no stamp, which leaves LAMP with stamp 8.
    runLines(h, "REMOVELOGENTRY map door\nREMOVELOGENTRY bag x rope\nREMOVELOGENTRY new thing\n");
    EXPECT_EQ(*world.logEntries.get("MAP"), Entries{"KEY"});
    EXPECT_EQ(world.logEntryTimes.at("MAP"), Stamps{2});
    EXPECT_EQ(*world.logEntries.get("BAG"), Entries{"LAMP"});
    EXPECT_EQ(world.logEntryTimes.at("BAG"), Stamps{8});
    // A log that did not exist is created, empty, at the end.
    EXPECT_EQ(world.logEntries.keys(), (Entries{"MAP", "BAG", "NEW"}));
    EXPECT_TRUE(world.logEntries.get("NEW")->empty());
    EXPECT_TRUE(world.logEntryTimes.at("NEW").empty());
}

// KILL sets the target's hit points to -666 and ends its AI process. It stops only sounds tied to
// that figure, recording one stop, and clears its movement, follow-up, avoid list and trigger
// state. The figure moves to deadFigures and killedFigures, and a later lookup no longer creates
// it.
TEST(WorldLogs, KillRemovesTheFigureForGood) {
    WorldHarness h;
    World& world = h.world();
    const auto hero = h.figure(MiniGame::figure);
    const auto guard = h.figure(MiniGame::guard);
    h.addScript("{ GUARDAI\n\tWAIT 100\n}\n");
    const auto ai = h.run("GUARDAI", MiniGame::guard);
    guard->aiProc = ai;
    guard->go = std::make_shared<Go>();
    guard->afterGo = Figure::AfterGo{"WALK", true, nullptr};
    guard->avoid = {{"DOOR", 5}};
    guard->inTrig = Bytes{1};
    // One sound is tied to each figure so the test can show only the killed figure's sound is
    // stopped.
    const std::int64_t guardSound = world.playSound(0, 100, 0, false, 1, guard.get(), nullptr);
    const std::int64_t heroSound = world.playSound(1, 100, 0, false, 1, hero.get(), nullptr);

    runLines(h, "KILL guard\n", MiniGame::figure);
    EXPECT_EQ(slot(h, MiniGame::guard, 0), -666);
    EXPECT_TRUE(ai->done);
    EXPECT_FALSE(world.soundPos.contains(guardSound));
    EXPECT_TRUE(world.soundPos.contains(heroSound));
    ASSERT_EQ(world.soundStops.size(), 1u);
    EXPECT_EQ(world.soundStops[0].handle, guardSound);
    EXPECT_FALSE(guard->aiProc.lock());
    EXPECT_FALSE(guard->go);
    EXPECT_FALSE(guard->afterGo);
    EXPECT_TRUE(guard->avoid.empty());
    EXPECT_FALSE(guard->inTrig);
    EXPECT_EQ(world.figures.keys(), Entries{MiniGame::figure});
    EXPECT_EQ(world.deadFigures.at(MiniGame::guard), guard);
    EXPECT_TRUE(world.killedFigures.contains(MiniGame::guard));
    EXPECT_FALSE(world.figure(std::optional<std::string>(MiniGame::guard)));

    // A name that finds no figure does nothing; KILL alone and KILL CURFIG take the current one.
    runLines(h, "KILL guard\nKILL nobody\n", MiniGame::figure);
    EXPECT_EQ(world.figures.keys(), Entries{MiniGame::figure});
    runLines(h, "KILL curfig\n", MiniGame::figure);
    EXPECT_TRUE(world.figures.empty());
}

// In god mode killing the player keeps its 40 hit points instead of writing -666, yet the figure
// is still removed and counted as killed.
TEST(WorldLogs, KillOfThePlayerInGodModeKeepsItsHitPoints) {
    WorldHarness h;
    World& world = h.world();
    h.place(MiniGame::playerType, "P1", {0, 0, 0}, 0);
    world.setPlayerName("P1");
    world.setGodMode(true);
    h.setRecord("P1", 40, 50);
    runLines(h, "KILL\n", "P1");
    EXPECT_EQ(slot(h, "P1", 0), 40);
    EXPECT_FALSE(world.figures.contains("P1"));
    EXPECT_TRUE(world.killedFigures.contains("P1"));
}

// A figure that kills itself from its own AI does not end that process. After the WAIT 2 runs out
// during three ticks, the block still sets _score to 7.
TEST(WorldLogs, KillFromTheFiguresOwnAILeavesThatProcessRunning) {
    WorldHarness h;
    World& world = h.world();
    const auto guard = h.figure(MiniGame::guard);
    h.addScript("{ SELFKILL\n\tKILL\n\tWAIT 2\n\t_SCORE = 7\n}\n");
    const auto ai = h.vm().spawn("SELFKILL", {}, ScriptContext{MiniGame::guard, std::nullopt, "level"}, false, "level");
    guard->aiProc = ai;
    h.vm().run(*ai);
    EXPECT_FALSE(world.figures.contains(MiniGame::guard));
    EXPECT_FALSE(ai->done);
    h.tick(3);
    EXPECT_EQ(h.vm().globals.at("_score"), I(7));
}

TEST(WorldLogs, KillWithoutAMachineTouchesNoRecordAndNoSound) {
    WorldHarness h;
    // Empty text only yields a finished process whose current figure is the guard, for use as the
    // caller below.
    const auto p = runLines(h, "", MiniGame::guard);
    const auto recordBefore = h.vm().objectRecord(MiniGame::guard);
    // This World is built directly and is tied to no script machine, so KILL can change only the
    // figure and world state.
    auto lone = std::make_shared<World>(h.resources, MiniGame::title, std::nullopt, std::nullopt);
    const auto guard = lone->figure(std::optional<std::string>(MiniGame::guard));
    ASSERT_TRUE(guard);
    guard->go = std::make_shared<Go>();
    guard->avoid = {{"DOOR", 5}};
    lone->soundPos[5] = PositionedSound{MiniGame::guard, 100};

    lone->call(CallKind::stmt, "KILL", {}, *p);
    EXPECT_FALSE(lone->figures.contains(MiniGame::guard));
    EXPECT_TRUE(lone->killedFigures.contains(MiniGame::guard));
    EXPECT_FALSE(guard->go);
    EXPECT_TRUE(guard->avoid.empty());
    // Without a machine the positioned sound is kept and the harness record is unchanged, even
    // though the figure is removed and its movement cleared.
    EXPECT_TRUE(lone->soundPos.contains(5));
    EXPECT_EQ(h.vm().objectRecord(MiniGame::guard), recordBefore);
}

// ANYWHERE matches an item in any slot, even one without a slot. A named slot matches only an item
// held in it, and a type narrows the match further. An empty slot name or a null figure gives
// false.
TEST(WorldLogs, CarryingTest) {
    WorldHarness h;
    World& world = h.world();
    const auto hero = h.figure(MiniGame::figure);
    const auto guard = h.figure(MiniGame::guard);
    auto sword = std::make_shared<Item>("SWORD", "SWORD", hero->name);
    sword->slot = "LTHAND";
    world.addItem(sword);
    world.addItem(std::make_shared<Item>("LAMP", "LAMP", guard->name));  // no slot

    struct Case {
        const Figure* figure;
        const char* slot;
        std::optional<std::string> type;
        bool expected;
    };
    const std::vector<Case> cases = {
        {hero.get(), "ANYWHERE", std::nullopt, true},   {hero.get(), "LTHAND", std::nullopt, true},
        {hero.get(), "LTHAND", "SWORD", true},          {hero.get(), "ANYWHERE", "LAMP", false},
        {hero.get(), "RTHAND", std::nullopt, false},    {guard.get(), "ANYWHERE", std::nullopt, true},
        {guard.get(), "INVENTORY", std::nullopt, false}, {guard.get(), "", std::nullopt, false},
        {nullptr, "ANYWHERE", std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(world.isCarrying(c.figure, c.slot, c.type), c.expected)
            << (c.figure ? c.figure->name : "none") << " " << c.slot << " " << c.type.value_or("-");

    // The script statement turns the same test into 1 or 0 as the process's return value.
    const auto asked = runLines(h, "RETURN ISCARRYINGANYTHING anywhere\n", MiniGame::guard);
    EXPECT_EQ(asked->retval, I(1));
    const auto handed = runLines(h, "RETURN ISCARRYINGANYTHING RTHAND\n", MiniGame::figure);
    EXPECT_EQ(handed->retval, I(0));
}

}  // namespace
}  // namespace quarvane
