// Figure AI, the CONFRONTENEMY turn, TURNTOENEMY, avoidance points and INDIVIDUALIZE, run from
// script text and through real ticks on the DOJO level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/ItemState.h"
#include "world/StatementScripts.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::runLines;
using testing::WorldHarness;

constexpr double degreesPerRadian = 57.29577951308232;

// A session on DOJO: FIGHTER (with the AI block GUARD_AI) at the origin facing 0 degrees (along
// -y), RIVAL 4096 units ahead of it, REFEREE to the side.
struct Dojo : WorldHarness {
    Dojo() : WorldHarness(MiniGame::standard(), Start::built, MiniGame::dojo) {
        fighter = figure(MiniGame::fighter);
        rival = figure(MiniGame::rival);
        referee = figure(MiniGame::referee);
    }
    std::int64_t local(const std::string& object, std::size_t index) const {
        return vm().objectRecord(world().objectKey(object))[index].asInt();
    }
    bool warned(const std::string& text) const {
        const auto& all = world().warnings();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // Puts RIVAL at `bearing` degrees from FIGHTER's facing (positive to its left, +x), 4096 away.
    void rivalAt(double bearing) const {
        const double r = bearing / degreesPerRadian;
        rival->pos = Vec3d{4096 * std::sin(r), -4096 * std::cos(r), 0};
        fighter->enemy = MiniGame::rival;
    }
    double bearing() const { return world().relAngle(*fighter, *rival->pos); }

    std::shared_ptr<Figure> fighter, rival, referee;
};

TEST(FigureAI, AIOffAndOnCountTheHolds) {
    Dojo h;
    runLines(h, "AI OFF\nAI OFF\nAI ON\n", MiniGame::referee);
    EXPECT_EQ(h.referee->hold, 1);
    runLines(h, "AI ON\n", MiniGame::referee);
    EXPECT_EQ(h.referee->hold, 0);
    runLines(h, "AI ON\n", MiniGame::referee);
    EXPECT_EQ(h.referee->hold, 0);

    // The first hold stops the motion, unless NO_STOP_MOTION.
    h.referee->setMotion("WALK", true, false, false, false);
    runLines(h, "AI OFF NO_STOP_MOTION\n", MiniGame::referee);
    EXPECT_EQ(h.referee->hold, 1);
    EXPECT_FALSE(h.referee->stopped);
    EXPECT_EQ(h.referee->frames->size(), 4u);
    runLines(h, "AI ON\nAI OFF\n", MiniGame::referee);
    EXPECT_TRUE(h.referee->stopped);
    EXPECT_EQ(h.referee->frames->size(), 1u);
    // A second hold stops nothing more, and names another figure.
    h.referee->setMotion("WALK", true, false, false, false);
    runLines(h, "AI OFF REFEREE\n", MiniGame::fighter);
    EXPECT_EQ(h.referee->hold, 2);
    EXPECT_FALSE(h.referee->stopped);
    EXPECT_TRUE(h.world().warnings().empty());
}

TEST(FigureAI, AIOnKeepsADeadFigureHeld) {
    Dojo h;
    runLines(h, "AI OFF\n", MiniGame::referee);
    h.setRecord(MiniGame::referee, 0, 40);
    runLines(h, "AI ON\n", MiniGame::referee);
    EXPECT_TRUE(h.warned("AI ON: REFEREE is dead"));
    EXPECT_EQ(h.referee->hold, 1);

    // A figure with no object record yet is not dead.
    const auto newcomer = h.place(MiniGame::guardType, "NEWCOMER", {0, 4096, 0}, 0);
    ASSERT_FALSE(h.vm().objects.contains("NEWCOMER"));
    runLines(h, "AI OFF\nAI ON\n", "NEWCOMER");
    EXPECT_EQ(newcomer->hold, 0);
    EXPECT_FALSE(h.warned("AI ON: NEWCOMER is dead"));
}

TEST(FigureAI, AIBlockRestartsTheTickAfterItEnds) {
    Dojo h;
    EXPECT_TRUE(h.fighter->aiProc.expired());
    h.tick();  // the world starts GUARD_AI; the VM runs it in its next tick
    const std::shared_ptr<ScriptProcess> first = h.fighter->aiProc.lock();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->done);
    EXPECT_EQ(first->curFig, MiniGame::fighter);
    EXPECT_EQ(h.local(MiniGame::fighter, 2), 0);
    h.tick();
    EXPECT_TRUE(first->done);
    EXPECT_EQ(h.local(MiniGame::fighter, 2), 1);
    EXPECT_EQ(h.fighter->enemy, MiniGame::rival);
    const std::shared_ptr<ScriptProcess> second = h.fighter->aiProc.lock();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    h.tick(3);
    EXPECT_EQ(h.local(MiniGame::fighter, 2), 4);

    // Held, the block runs out and is not started again; neither while hidden, dead or unplaced.
    const std::shared_ptr<ScriptProcess> ended = h.fighter->aiProc.lock();  // kept beyond its end
    h.fighter->hold = 1;
    h.tick(3);
    EXPECT_EQ(h.local(MiniGame::fighter, 2), 5);
    EXPECT_TRUE(ended->done);
    EXPECT_EQ(h.fighter->aiProc.lock(), ended);
    h.fighter->hold = 0;
    const Vec3d at = *h.fighter->pos;
    const std::vector<std::pair<const char*, std::function<void(bool)>>> conditions = {
        {"hidden", [&](bool on) { h.fighter->hidden = on; }},
        {"dead", [&](bool on) { h.setRecord(MiniGame::fighter, on ? 0 : 50, 50); }},
        {"unplaced", [&](bool on) { h.fighter->pos = on ? std::nullopt : std::optional<Vec3d>(at); }},
        {"held", [&](bool on) { h.fighter->hold = on ? 1 : 0; }},
    };
    for (const auto& [what, set] : conditions) {
        set(true);
        h.world().startEnabledAI(*h.fighter);
        EXPECT_EQ(h.fighter->aiProc.lock(), ended) << what;
        set(false);
    }
    h.world().startEnabledAI(*h.fighter);
    EXPECT_NE(h.fighter->aiProc.lock(), ended);
}

TEST(FigureAI, AIOffFromItsOwnProcessYieldsAndSuspends) {
    Dojo h;
    h.addScript("{ CALM_AI\n\tAI OFF NO_STOP_MOTION\n\tCURFIG.~3 = 7\n}\n");
    h.referee->aiType = "CALM";
    h.tick(2);  // started, then run up to its AI OFF
    const std::shared_ptr<ScriptProcess> ai = h.referee->aiProc.lock();
    ASSERT_TRUE(ai);
    EXPECT_EQ(h.referee->hold, 1);
    EXPECT_TRUE(ai->suspended);
    EXPECT_EQ(h.local(MiniGame::referee, 3), 0);
    h.tick(3);
    EXPECT_EQ(h.local(MiniGame::referee, 3), 0);
    EXPECT_EQ(h.referee->aiProc.lock(), ai);

    runLines(h, "AI ON\n", MiniGame::referee);
    EXPECT_FALSE(ai->suspended);
    h.tick();
    EXPECT_EQ(h.local(MiniGame::referee, 3), 7);
    EXPECT_TRUE(ai->done);
}

TEST(FigureAI, ConfrontWithinTheSettleAngleSettlesAtOnce) {
    Dojo h;
    h.rivalAt(8);
    const double heading = h.fighter->heading;
    const auto proc = runLines(h, "CONFRONTENEMY\nCURFIG.~4 = 1\n", MiniGame::fighter);
    const std::shared_ptr<ConfrontTask> task = h.fighter->confront;
    ASSERT_TRUE(task);
    EXPECT_FALSE(task->settled);
    h.tick();
    EXPECT_TRUE(task->settled);
    EXPECT_EQ(h.fighter->motion, "STAND");
    EXPECT_NEAR(h.fighter->heading, heading - 8, 1e-9);
    EXPECT_NEAR(h.bearing(), 0, 1e-9);
    h.tick();
    EXPECT_EQ(h.fighter->confront, task);
    h.tick();
    EXPECT_FALSE(h.fighter->confront);  // two ticks after it settled
    EXPECT_EQ(h.local(MiniGame::fighter, 4), 0);
    h.tick();
    EXPECT_EQ(h.local(MiniGame::fighter, 4), 1);
    EXPECT_TRUE(proc->done);
}

TEST(FigureAI, ConfrontInCombatLoopsTheTurningAttackUntilTheCorrectedBearingSettles) {
    Dojo h;
    h.fighter->combat = true;
    h.rivalAt(30);
    const double heading = h.fighter->heading;
    runLines(h, "CONFRONTENEMY\n", MiniGame::fighter);
    std::vector<std::pair<std::string, std::int64_t>> seen;  // motion and frame after each tick
    for (int i = 0; i < 20 && !h.fighter->confront->settled; ++i) {
        h.tick();
        seen.emplace_back(h.fighter->motion.value_or(""), h.fighter->idx);
    }
    ASSERT_TRUE(h.fighter->confront && h.fighter->confront->settled);
    // ATK_M4 turns 11.25 degrees a frame: at frame 1 the bearing is still 18.75, at frame 2 it is
    // 7.5, and the figure settles there, its turn baked into the heading and the rest made exactly.
    ASSERT_GE(seen.size(), 3u);
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i].first, "ATK_M4") << i;
    EXPECT_EQ(seen[seen.size() - 2].second, 2);
    EXPECT_NEAR(h.fighter->heading, heading - 30, 1e-9);
    EXPECT_NEAR(h.bearing(), 0, 1e-9);
}

TEST(FigureAI, ConfrontChoosesTheTurnBySideAndStance) {
    struct Case {
        bool combat;
        double bearing;
        const char* motion;
    };
    for (const Case& c : {Case{false, 60, "TURN_LEFT"}, Case{false, -60, "TURN_RIGHT"}, Case{true, 60, "ATK_M4"},
                          Case{true, -60, "ATK_M6"}}) {
        Dojo h;
        h.fighter->combat = c.combat;
        h.rivalAt(c.bearing);
        runLines(h, "CONFRONTENEMY\n", MiniGame::fighter);
        h.tick();
        EXPECT_EQ(h.fighter->motion, c.motion) << c.bearing;
        EXPECT_TRUE(h.fighter->loop);
    }
    // REFEREE (a GUARD) has no turning attack: in combat it turns at once and the script goes on.
    Dojo h;
    h.referee->combat = true;
    h.referee->enemy = MiniGame::fighter;
    const auto proc = runLines(h, "CONFRONTENEMY\nCURFIG.~4 = 1\n", MiniGame::referee);
    EXPECT_TRUE(proc->done);
    EXPECT_FALSE(h.referee->confront);
    EXPECT_NEAR(h.world().relAngle(*h.referee, *h.fighter->pos), 0, 1e-9);
}

TEST(FigureAI, ANewConfrontReleasesThePreviousWaiter) {
    Dojo h;
    h.rivalAt(90);
    const auto first = runLines(h, "CONFRONTENEMY\nCURFIG.~4 = 1\n", MiniGame::fighter);
    const auto task = h.fighter->confront;
    h.tick();
    EXPECT_FALSE(first->done);
    const auto second = runLines(h, "CONFRONTENEMY\nCURFIG.~5 = 1\n", MiniGame::fighter);
    EXPECT_NE(h.fighter->confront, task);
    h.tick();
    EXPECT_TRUE(first->done);
    EXPECT_EQ(h.local(MiniGame::fighter, 4), 1);
    EXPECT_FALSE(second->done);
    // The figure leaving the table releases the waiter too.
    runLines(h, "KILL FIGHTER\n", MiniGame::referee);
    h.tick();
    EXPECT_TRUE(second->done);
}

TEST(FigureAI, TurnToEnemyTurnsTenDegreesWithAnyArgumentAndAllTheWayWithout) {
    struct Case {
        double bearing;
        const char* line;
        double turn;
    };
    for (const Case& c : {Case{30, "TURNTOENEMY 3\n", 10}, Case{30, "TURNTOENEMY 45\n", 10}, Case{-30, "TURNTOENEMY x\n", -10},
                          Case{5, "TURNTOENEMY 3\n", 5}, Case{30, "TURNTOENEMY\n", 30}}) {
        Dojo h;
        h.rivalAt(c.bearing);
        const double heading = h.fighter->heading;
        runLines(h, c.line, MiniGame::fighter);
        EXPECT_NEAR(h.fighter->heading, heading - c.turn, 1e-9) << c.line << c.bearing;
    }
    // No enemy, or an unplaced one: no turn.
    Dojo h;
    runLines(h, "TURNTOENEMY\n", MiniGame::fighter);
    h.rivalAt(30);
    h.rival->pos.reset();
    runLines(h, "TURNTOENEMY\n", MiniGame::fighter);
    EXPECT_EQ(h.fighter->heading, 0);
}

TEST(FigureAI, AvoidancePointsRefuseBadRadiiDuplicatesAndANinthPoint) {
    Dojo h;
    runLines(h, "ADDAVOIDANCEPOINT post 0\nADDAVOIDANCEPOINT post \"far\"\nADDAVOIDANCEPOINT NOWHERE 5\n", MiniGame::fighter);
    EXPECT_TRUE(h.fighter->avoid.empty());
    EXPECT_TRUE(h.warned("ADDAVOIDANCEPOINT POST 0: refused"));
    EXPECT_TRUE(h.warned("ADDAVOIDANCEPOINT POST far: refused"));
    EXPECT_TRUE(h.warned("ADDAVOIDANCEPOINT NOWHERE 5: refused"));

    runLines(h, "ADDAVOIDANCEPOINT post 5\nADDAVOIDANCEPOINT POST 9\n", MiniGame::fighter);
    ASSERT_EQ(h.fighter->avoid.size(), 1u);
    EXPECT_EQ(h.fighter->avoid[0].name, "POST");
    EXPECT_EQ(h.fighter->avoid[0].radius, 5);

    runLines(h,
             "ADDAVOIDANCEPOINT spot 1\nADDAVOIDANCEPOINT ROOM 2\nADDAVOIDANCEPOINT mat 3\nADDAVOIDANCEPOINT BELL 4\n"
             "ADDAVOIDANCEPOINT gong 5\nADDAVOIDANCEPOINT RIVAL 6\nADDAVOIDANCEPOINT referee 7\n"
             "ADDAVOIDANCEPOINT FIGHTER 8\n",
             MiniGame::fighter);
    EXPECT_EQ(h.fighter->avoid.size(), 8u);
    EXPECT_TRUE(h.warned("ADDAVOIDANCEPOINT FIGHTER 8: refused"));
    EXPECT_EQ(h.fighter->avoid.back().name, "REFEREE");

    // The eighth point can be removed; an unknown name removes nothing.
    runLines(h, "REMOVEAVOIDANCEPOINT referee\nREMOVEAVOIDANCEPOINT NOWHERE\n", MiniGame::fighter);
    ASSERT_EQ(h.fighter->avoid.size(), 7u);
    EXPECT_EQ(h.fighter->avoid.back().name, "RIVAL");
    runLines(h, "REMOVEAVOIDANCEPOINT Post\n", MiniGame::fighter);
    EXPECT_EQ(h.fighter->avoid.front().name, "SPOT");
}

TEST(FigureAI, IndividualizeRenamesTheFigureItsRecordAndTheCaller) {
    Dojo h;
    const std::vector<std::string> order = h.world().figures.keys();
    runLines(h, "INDIVIDUALIZE CURFIG fighter\n", MiniGame::fighter);
    EXPECT_EQ(h.world().figures.keys(), order);

    h.world().setPlayerName(std::string(MiniGame::referee));
    runLines(h, "INDIVIDUALIZE CURFIG judge\nCURFIG.~1 = 9\n", MiniGame::referee);
    EXPECT_EQ(h.referee->name, "JUDGE");
    EXPECT_EQ(h.world().figures.keys(), (std::vector<std::string>{"FIGHTER", "RIVAL", "JUDGE"}));
    EXPECT_EQ(h.world().playerName(), "JUDGE");
    EXPECT_EQ(h.world().player(), h.referee);
    EXPECT_FALSE(h.vm().objects.contains("REFEREE"));
    EXPECT_EQ(h.local("JUDGE", 0), 40);
    EXPECT_EQ(h.local("JUDGE", 1), 9);  // the caller's current figure followed

    // Onto a live figure's name: refused, nothing changes.
    runLines(h, "INDIVIDUALIZE CURFIG rival\n", MiniGame::fighter);
    EXPECT_TRUE(h.warned("INDIVIDUALIZE RIVAL: a figure of that name exists"));
    EXPECT_EQ(h.fighter->name, MiniGame::fighter);
    EXPECT_EQ(*h.world().figures.get(MiniGame::rival), h.rival);
    EXPECT_EQ(h.local(MiniGame::rival, 0), 50);

    // A figure without a record leaves none under its new name.
    h.place(MiniGame::guardType, "NEWCOMER", {0, 4096, 0}, 0);
    h.vm().objects["GHOST"] = {ScriptValue::ofInt(3)};
    runLines(h, "INDIVIDUALIZE CURFIG ghost\n", "NEWCOMER");
    EXPECT_TRUE(h.world().figures.contains("GHOST"));
    EXPECT_FALSE(h.vm().objects.contains("GHOST"));
}

TEST(FigureAI, IndividualizeTakesEveryLinkToTheFigureAlongToItsNewName) {
    // On ATRIUM: PORTER, the player, carries two items, is held by the arm of BEARER (in the lift,
    // so it travels to BASTION with the player) and is its enemy; it holds LODGER by its own arm
    // (which lifts LODGER out of the lift) and is LODGER's enemy too; a process of its own works
    // on it.
    WorldHarness h(MiniGame::standard(), WorldHarness::Start::built, MiniGame::atrium);
    World& w = h.world();
    const std::string old = MiniGame::porter;
    const auto hero = h.figure(old);
    const auto lodger = h.figure(MiniGame::lodger);
    const auto warden = h.figure(MiniGame::warden);
    const auto bearer = h.place(MiniGame::guardType, "BEARER", {-2000, 0, 0}, 0);
    w.setPlayerName(old);
    for (const char* name : {MiniGame::porter, MiniGame::lodger, MiniGame::warden, "BEARER"}) h.setRecord(name, 50, 50);
    const auto blade = w.addItem(std::make_shared<Item>("BLADE", "SWORD", old));
    blade->slot = "RTHAND";
    const auto charm = w.addItem(std::make_shared<Item>("CHARM", "KEY", old));
    charm->slot = "INVENTORY";
    hero->limbHolder = Figure::LimbHolder{"BEARER", "ARM"};
    bearer->enemy = old;
    lodger->limbHolder = Figure::LimbHolder{old, "ARM"};
    lodger->enemy = old;
    warden->enemy = "PLAYER";
    h.addScript("{ WATCH\n\tWAIT 1000\n}\n", "WATCH.scr");
    const auto watcher = h.run("WATCH", old);
    w.follow = old;
    w.itemState->pickTargets[old] = "CHARM";
    w.itemState->cueSeen[old] = ItemState::CueProgress{7, 1, 2};
    w.soundPos[99] = PositionedSound{old, 10};

    runLines(h, "INDIVIDUALIZE CURFIG champion\n", old);
    ASSERT_EQ(hero->name, "CHAMPION");
    EXPECT_EQ(w.player(), hero);
    // Its hands and inventory are still its own.
    EXPECT_EQ(w.heldItem(*hero, "RTHAND"), blade);
    EXPECT_TRUE(w.isCarryingItem(hero.get(), "INVENTORY", "CHARM"));
    // Links by name follow it; "PLAYER" already means it.
    EXPECT_EQ(bearer->enemy, "CHAMPION");
    EXPECT_EQ(lodger->enemy, "CHAMPION");
    EXPECT_EQ(lodger->limbHolder->holder, "CHAMPION");
    EXPECT_EQ(warden->enemy, "PLAYER");
    EXPECT_EQ(watcher->curFig, "CHAMPION");
    EXPECT_EQ(w.follow, "CHAMPION");
    EXPECT_EQ(w.itemState->pickTargets, (std::map<std::string, std::string>{{"CHAMPION", "CHARM"}}));
    EXPECT_TRUE(w.itemState->cueSeen.contains("CHAMPION"));
    EXPECT_FALSE(w.itemState->cueSeen.contains(old));
    EXPECT_EQ(w.soundPos.at(99).key, "CHAMPION");
    // The old name builds no second figure from the level's definition.
    EXPECT_EQ(w.figure(std::optional<std::string>(old)), nullptr);

    // Both holds last.
    h.tick(2);
    EXPECT_FALSE(w.figures.contains(old));
    ASSERT_TRUE(lodger->limbHolder);
    EXPECT_EQ(lodger->limbHolder->holder, "CHAMPION");
    ASSERT_TRUE(hero->limbHolder);

    // Its items, its hold and its enemy travel with it: nothing is parked with ATRIUM under the old
    // name.
    runLines(h, "\tLOADLEVEL BASTION LIFT ARRIVE\n");
    ASSERT_EQ(w.level, MiniGame::bastion);
    EXPECT_EQ(*w.figures.get("CHAMPION"), hero);
    EXPECT_EQ(*w.figures.get("BEARER"), bearer);
    EXPECT_EQ(w.heldItem(*hero, "RTHAND"), blade);
    EXPECT_EQ(*w.items.get("CHARM"), charm);
    for (const ParkedItem& parked : w.levelItems[MiniGame::atrium])
        EXPECT_NE(parked.item->owner, old) << parked.item->key;
    h.tick();
    ASSERT_TRUE(hero->limbHolder);
    EXPECT_EQ(hero->limbHolder->holder, "BEARER");
    EXPECT_EQ(bearer->enemy, "CHAMPION");

    // Back in ATRIUM the old name stays gone.
    runLines(h, "\tLOADLEVEL ATRIUM\n");
    ASSERT_EQ(w.level, MiniGame::atrium);
    EXPECT_EQ(w.figure(std::optional<std::string>(old)), nullptr);
    EXPECT_FALSE(w.figures.contains(old));
    EXPECT_EQ(w.player(), hero);
}

}  // namespace
}  // namespace quarvane
