// Damage and combat reactions: difficulty and armour, blocks, hit points and their thresholds, the
// stimulus labels of both figures, recoils, death, the hit log, and the DAMAGE statement.
#include <gtest/gtest.h>

#include "script/ScriptProcess.h"
#include "world/CombatFixture.h"
#include "world/StatementScripts.h"

namespace quarvane {
namespace {

using testing::Dojo;
using testing::MiniGame;
using testing::runLines;
using testing::statementOf;

// Passed as the zone where none applies: such hits raise no zone label and start no recoil, even
// when strong.
constexpr std::int64_t noZone = 6;
// Zone 3 raises the _MR labels and, on a strong hit, the SUPER_REC_MR recoil.
constexpr std::int64_t zoneMR = 3;

// A hit-point count of 0 ends damage before anything else: no block, no sound, no label, no entry
// in hits.
TEST(DamageReactions, ATargetWithoutHitPointsTakesNothingAndLogsNothing) {
    Dojo d;
    d.setRecord(MiniGame::fencer, 0, 100);
    d.world().damage(*d.target, d.attacker.get(), 30, 0, zoneMR, true);
    EXPECT_EQ(d.hp(MiniGame::fencer), 0);
    EXPECT_TRUE(d.world().hits.empty());
    EXPECT_TRUE(d.traces().empty());
    EXPECT_EQ(d.target->motion, "STAND");
    EXPECT_FALSE(d.target->stopped);
    EXPECT_TRUE(d.played().empty());
}

// The amount 10 under each difficulty: the player takes 6 at level 0, and at -1 or with the global
// missing takes the same; at level 2 the player takes 18 while another figure takes only 2.
TEST(DamageReactions, DifficultyAdjustsTheAmount) {
    const struct {
        bool player;
        std::optional<std::int64_t> difficulty;
        std::int64_t taken;
    } cases[] = {
        {true, std::nullopt, 6}, {true, 0, 6},   {true, 2, 18},  {true, -1, 6},
        {false, std::nullopt, 10}, {false, 0, 10}, {false, 2, 2},
    };
    for (const auto& c : cases) {
        Dojo d;
        if (c.player) d.world().setPlayerName(std::string(MiniGame::fencer));
        // Removing the global that the fixture set to 0 tests the missing-global case.
        d.vm().globals.erase("_difficulty_level");
        if (c.difficulty) d.setGlobal("_DIFFICULTY_LEVEL", ScriptValue::ofInt(*c.difficulty));
        d.world().damage(*d.target, nullptr, 10, 0, noZone, false);
        EXPECT_EQ(d.hp(MiniGame::fencer), 100 - c.taken) << c.player << " " << c.difficulty.value_or(-99);
    }
}

TEST(DamageReactions, AnAmountAdjustedToNothingIsABlock) {
    Dojo d;
    d.target->enemy = MiniGame::rival;
    d.setGlobal("_DIFFICULTY_LEVEL", ScriptValue::ofInt(3));  // another figure takes 12 less
    d.world().damage(*d.target, d.attacker.get(), 12, 0, zoneMR, true);
    EXPECT_EQ(d.hp(MiniGame::fencer), 100);
    // The attacker's label comes before the target's, and it is HIT_PLAYER_FOR_ZERO even though
    // FENCER is not the player here.
    EXPECT_EQ(d.traces(), (std::vector<std::string>{"RIVAL HIT_PLAYER_FOR_ZERO 0", "FENCER HIT_FOR_ZERO 0"}));
    ASSERT_FALSE(d.asked.empty());
    EXPECT_EQ(d.asked.front(), "_BLOCK_METAL_METAL");
    // The first name asked joins both materials; the sample played is the shorter _BLOCK_METAL,
    // because the bank lacks the full name.
    EXPECT_EQ(d.played(), std::vector<std::int64_t>{*Dojo::sample("_BLOCK_METAL")});
    EXPECT_EQ(d.world().soundPos.size(), 0u);  // a block sound is tied to no one
    EXPECT_FALSE(d.target->stopped);  // a block leaves the motion alone
    ASSERT_EQ(d.world().hits.size(), 1u);
    // The fourth field is the attacker's motion, and the label is the last one raised.
    EXPECT_EQ(d.world().hits[0], (HitRecord{d.vm().tick, "RIVAL", "FENCER", "STAND", "HIT_FOR_ZERO"}));

    // An invulnerable target blocks whatever the amount; without an attacker the sound has no
    // attacker's material.
    Dojo e;
    e.target->invulnerable = true;
    e.world().damage(*e.target, nullptr, 50, 1, noZone, false);
    EXPECT_EQ(e.hp(MiniGame::fencer), 100);
    EXPECT_EQ(e.asked.front(), "_BLOCK_METAL");
    // With no attacker, the motion field reads "Unknown" and the attacker field is empty.
    EXPECT_EQ(e.world().hits.back(), (HitRecord{e.vm().tick, std::nullopt, "FENCER", "Unknown", "HIT_FOR_ZERO"}));
}

// Kind 1 is energy: 5 less ENERGY_ARMOR 5 leaves 0, yet unlike a block this still stops the figure
// and raises GOT_HIT.
TEST(DamageReactions, ArmourThatEatsTheWholeAmountIsNoBlock) {
    Dojo d;
    d.world().damage(*d.target, nullptr, 5, 1, noZone, false);  // ENERGY_ARMOR 5
    EXPECT_EQ(d.hp(MiniGame::fencer), 100);
    EXPECT_EQ(d.traces(), (std::vector<std::string>{"FENCER ENERGY_DAMAGE 0", "FENCER GOT_HIT 0", "WOUNDS 100"}));
    EXPECT_TRUE(d.target->stopped);
    EXPECT_EQ(d.world().hits.back().label, "GOT_HIT");

    // Impact damage is not lowered by the energy armour; a world override of a property wins.
    Dojo e;
    e.world().damage(*e.target, nullptr, 5, 0, noZone, false);
    EXPECT_EQ(e.hp(MiniGame::fencer), 95);
    e.world().propOverrides["IMPACT_ARMOR"] = 3;
    e.world().damage(*e.target, nullptr, 5, 0, noZone, false);
    // 5 less the overridden IMPACT_ARMOR 3 takes 2, so 95 becomes 93.
    EXPECT_EQ(e.hp(MiniGame::fencer), 93);
}

// A threshold of 75, 50 or 25 is crossed when the old count is at or above it and the new one
// below: 75 to 74 raises MY_HPS_75, but 74 to 73 raises none. Reaching 0 skips the hit labels and
// goes straight to WOUNDS and DEATH.
TEST(DamageReactions, ThresholdsAreRaisedInOrderWhenCrossed) {
    const struct {
        std::int64_t old;
        std::int64_t amount;
        std::vector<std::string> traces;
    } cases[] = {
        {80, 40, {"FENCER GOT_HIT 40", "FENCER MY_HPS_75 40", "FENCER MY_HPS_50 40", "WOUNDS 40"}},
        {75, 1, {"FENCER GOT_HIT 1", "FENCER MY_HPS_75 1", "WOUNDS 74"}},
        {74, 1, {"FENCER GOT_HIT 1", "WOUNDS 73"}},
        {30, 30, {"WOUNDS 0", "DEATH 0"}},
        {100, 80, {"FENCER GOT_HIT 80", "FENCER MY_HPS_75 80", "FENCER MY_HPS_50 80", "FENCER MY_HPS_25 80", "WOUNDS 20"}},
    };
    for (const auto& c : cases) {
        Dojo d;
        d.setRecord(MiniGame::fencer, c.old, 100);
        d.world().damage(*d.target, nullptr, c.amount, 0, noZone, false);
        // Each label carries the amount taken; WOUNDS carries the new hit points.
        EXPECT_EQ(d.traces(), c.traces) << c.old << " taking " << c.amount;
        EXPECT_EQ(d.hp(MiniGame::fencer), c.old - c.amount);
    }
}

// Zone 3 raises GOT_HIT_MR before the plain GOT_HIT, and the hit log keeps GOT_HIT, the later one.
TEST(DamageReactions, AWeakHitOnAFigureRaisesItsZoneAndLogsTheLastLabel) {
    Dojo d;
    d.setRecord(MiniGame::fencer, 100, 100);
    d.vm().tick = 42;
    d.world().damage(*d.target, d.attacker.get(), 12, 0, zoneMR, false);
    EXPECT_EQ(d.traces(), (std::vector<std::string>{"FENCER GOT_HIT_MR 12", "FENCER GOT_HIT 12", "WOUNDS 88"}));
    ASSERT_EQ(d.world().hits.size(), 1u);
    EXPECT_EQ(d.world().hits[0], (HitRecord{42, "RIVAL", "FENCER", "STAND", "GOT_HIT"}));
    // The hit sound: attacker's material, target's material and the camera, cut back to a sample
    // the bank has, tied to the target.
    const std::string camera = d.world().currentCamera().value_or("None");
    // The full name is asked first; the sample played is _METAL_HITS_METAL, with the camera part
    // dropped.
    EXPECT_EQ(d.asked.front(), "_METAL_HITS_METAL_" + camera);
    EXPECT_EQ(d.played(), std::vector<std::int64_t>{*Dojo::sample("_METAL_HITS_METAL")});
    ASSERT_EQ(d.world().soundPos.size(), 1u);
    EXPECT_EQ(d.world().soundPos.begin()->second.key, "FENCER");
    // The weak hit on MR recoils by RECOIL_TR and holds the recoil lock.
    EXPECT_EQ(d.target->motion, "RECOIL_TR");
    EXPECT_EQ(d.target->taskName, "RECOIL_TR");
    EXPECT_EQ(d.target->recoilId, d.target->motId);
    // Object slot 3 is set to 1 while the recoil lock is held.
    EXPECT_EQ(d.slot(MiniGame::fencer, 3), 1);

    // A label for the zone and the target's motion is preferred to the zone's own.
    Dojo e;
    // In zone 1, with the target in STAND, GOT_HIT_TR_STAND is raised in place of the zone's own
    // label.
    e.world().damage(*e.target, e.attacker.get(), 12, 0, 1, false);
    EXPECT_EQ(e.traces().front(), "FENCER GOT_HIT_TR_STAND 12");
}

// Zone 3 picks SUPER_REC_MR only when strong; zones 3 and 5 otherwise give RECOIL_TR, and zones 0
// and 2 give RECOIL_TL. A strong hit raises SUPER_RECOIL once whatever the zone, noZone included.
TEST(DamageReactions, RecoilsFollowTheZoneAndTheStrength) {
    const struct {
        std::int64_t zone;
        bool strong;
        const char* recoil;
    } cases[] = {
        {zoneMR, true, "SUPER_REC_MR"}, {zoneMR, false, "RECOIL_TR"}, {5, true, "RECOIL_TR"},
        {2, true, "RECOIL_TL"},         {0, false, "RECOIL_TL"},      {noZone, true, nullptr},
    };
    for (const auto& c : cases) {
        Dojo d;
        d.world().damage(*d.target, d.attacker.get(), 12, 0, c.zone, c.strong);
        if (c.recoil) {
            EXPECT_EQ(d.target->motion, c.recoil) << c.zone << " " << c.strong;
        } else {
            EXPECT_TRUE(d.target->stopped);
            EXPECT_FALSE(d.target->recoilId);
        }
        const std::vector<std::string> traces = d.traces();
        EXPECT_EQ(std::count(traces.begin(), traces.end(), "FENCER SUPER_RECOIL 12"), c.strong ? 1 : 0);
    }

    // While the recoil lock is held no further recoil starts; a figure walking a GO route does not
    // recoil at all.
    Dojo d;
    d.world().damage(*d.target, d.attacker.get(), 12, 0, zoneMR, true);
    const std::int64_t motId = d.target->motId;
    // The first strong hit holds the lock, so the second only stops the figure, which bumps motId
    // by one; both hits still count: 100 - 12 - 12 = 76.
    d.world().damage(*d.target, d.attacker.get(), 12, 0, zoneMR, true);
    EXPECT_EQ(d.target->motId, motId + 1);  // only stopped
    EXPECT_TRUE(d.target->stopped);
    EXPECT_EQ(d.hp(MiniGame::fencer), 76);
}

// After one tick the recoil is playing at frame 0 with the lock still held in recoilId and slot 3.
TEST(DamageReactions, TheRecoilLockHoldsWhileTheRecoilPlays) {
    Dojo d;
    d.world().damage(*d.target, d.attacker.get(), 12, 0, zoneMR, false);
    const std::int64_t recoil = d.target->motId;
    d.tick();
    ASSERT_EQ(d.target->motion, "RECOIL_TR");
    EXPECT_EQ(d.target->idx, 0);
    EXPECT_EQ(d.target->recoilId, recoil);
    EXPECT_EQ(d.slot(MiniGame::fencer, 3), 1);

    // A second hit while it plays only stops the figure; the stop ends the recoil and its lock.
    d.world().damage(*d.target, d.attacker.get(), 12, 0, zoneMR, false);
    // The hit stops the figure, and the next tick clears both recoilId and slot 3, which frees the
    // next hit to recoil.
    EXPECT_EQ(d.target->motId, recoil + 1);
    EXPECT_TRUE(d.target->stopped);
    d.tick();
    EXPECT_FALSE(d.target->recoilId);
    EXPECT_EQ(d.slot(MiniGame::fencer, 3), 0);
    // Then the next hit recoils again.
    d.world().damage(*d.target, d.attacker.get(), 12, 0, zoneMR, false);
    EXPECT_EQ(d.target->motion, "RECOIL_TR");
    EXPECT_EQ(d.target->recoilId, d.target->motId);
}

// A figure in DIE keeps its motion, frame and motId and takes no lock, though the hit points still
// drop: 100 - 12 = 88.
TEST(DamageReactions, ADyingFigureIsNotInterrupted) {
    Dojo d;
    d.target->setMotion("DIE", false, false, false, false);
    d.target->idx = 1;
    const std::int64_t motId = d.target->motId;
    d.world().damage(*d.target, d.attacker.get(), 12, 0, zoneMR, true);
    EXPECT_EQ(d.target->motion, "DIE");
    EXPECT_EQ(d.target->idx, 1);
    EXPECT_EQ(d.target->motId, motId);
    EXPECT_FALSE(d.target->stopped);
    EXPECT_FALSE(d.target->recoilId);
    EXPECT_EQ(d.slot(MiniGame::fencer, 3), 0);
    EXPECT_EQ(d.hp(MiniGame::fencer), 88);
}

// 10 - 12 leaves -2: death sets invulnerable and a hold of 1 and suspends the AI process, and no
// hit label is raised, so the logged label is empty.
TEST(DamageReactions, DeathMakesTheTargetInvulnerableAndSuspendsItsAI) {
    Dojo d;
    d.addScript("{ FENCER_AI\n\tWAIT 1000\n}\n");
    const std::shared_ptr<ScriptProcess> ai = d.run("FENCER_AI", std::string(MiniGame::fencer));
    d.target->aiProc = ai;
    d.setRecord(MiniGame::fencer, 10, 100);
    // Slot 7 starts at 4 so the damage would take it below 0.
    d.vm().objects[d.world().objectKey(MiniGame::fencer)][7] = ScriptValue::ofInt(4);
    d.world().damage(*d.target, d.attacker.get(), 12, 0, zoneMR, false);
    EXPECT_EQ(d.hp(MiniGame::fencer), -2);
    EXPECT_EQ(d.slot(MiniGame::fencer, 7), 0);  // the second pool never goes below 0
    EXPECT_TRUE(d.target->invulnerable);
    EXPECT_EQ(d.target->hold, 1);
    EXPECT_TRUE(ai->suspended);
    EXPECT_EQ(d.traces(), (std::vector<std::string>{"WOUNDS -2", "DEATH -2"}));
    EXPECT_EQ(d.world().hits.back().label, "");

    // Dead, it takes nothing more and nothing is logged.
    d.world().damage(*d.target, d.attacker.get(), 12, 0, zoneMR, false);
    EXPECT_EQ(d.world().hits.size(), 1u);
    EXPECT_EQ(d.hp(MiniGame::fencer), -2);
}

// 26 + 4 = 30 and 80 - 30 = 50, which crosses 75 but not 50, since 50 is not below itself. The
// attacker is then told the player's threshold, the super recoil and the hit, the last in a form
// naming its own ATK_M1 motion.
TEST(DamageReactions, ThePlayerHitByAFigureTellsTheAttacker) {
    Dojo d;
    d.world().setPlayerName(std::string(MiniGame::fencer));
    d.setGlobal("_DIFFICULTY_LEVEL", ScriptValue::ofInt(1));  // the player takes 4 more
    d.setRecord(MiniGame::fencer, 80, 100);
    d.attacker->setMotion("ATK_M1", true, false, false, false);
    d.world().damage(*d.target, d.attacker.get(), 26, 0, zoneMR, true);
    EXPECT_EQ(d.hp(MiniGame::fencer), 50);
    EXPECT_EQ(d.traces(), (std::vector<std::string>{"FENCER GOT_HIT_MR 30", "FENCER GOT_HIT 30", "FENCER MY_HPS_75 30",
                                                    "RIVAL PLAYERS_HPS_75 30", "RIVAL PLAYER_SUPER_RECOILED 30",
                                                    "RIVAL HIT_PLAYER 30", "RIVAL HIT_PLAYER_ATK_M1 30", "WOUNDS 50"}));
    EXPECT_EQ(d.world().hits.back(), (HitRecord{d.vm().tick, "RIVAL", "FENCER", "ATK_M1", "HIT_PLAYER_ATK_M1"}));

    // Killing the player holds the attacker and tells it.
    d.logMark = d.world().log().size();
    // 60 + 4 = 64 and 50 - 64 = -14; KILLED_PLAYER comes between WOUNDS and DEATH.
    d.world().damage(*d.target, d.attacker.get(), 60, 0, zoneMR, false);
    EXPECT_EQ(d.traces(), (std::vector<std::string>{"WOUNDS -14", "RIVAL KILLED_PLAYER 64", "DEATH -14"}));
    EXPECT_EQ(d.attacker->hold, 1);
    EXPECT_EQ(d.target->hold, 1);
}

// With no attacker, the player's enemy is told of the energy damage in its place.
TEST(DamageReactions, EnergyDamageOnThePlayerTellsItsEnemy) {
    Dojo d;
    d.world().setPlayerName(std::string(MiniGame::fencer));
    d.target->enemy = MiniGame::rival;
    d.setGlobal("_DIFFICULTY_LEVEL", ScriptValue::ofInt(1));
    // 21 + 4 for difficulty 1 = 25, less the armour of 5 = 20, so 100 - 20 = 80.
    d.world().damage(*d.target, nullptr, 21, 1, noZone, false);  // 25 less the energy armour of 5
    EXPECT_EQ(d.hp(MiniGame::fencer), 80);
    EXPECT_EQ(d.traces(), (std::vector<std::string>{"FENCER ENERGY_DAMAGE 20", "RIVAL PLAYER_ENERGY_DAMAGE 20",
                                                    "FENCER GOT_HIT 20", "WOUNDS 80"}));
    d.logMark = d.world().log().size();
    // 96 + 4 - 5 = 95 and 80 - 95 = -15, so the enemy hears KILLED_PLAYER.
    d.world().damage(*d.target, nullptr, 96, 1, noZone, false);
    EXPECT_EQ(d.traces(), (std::vector<std::string>{"FENCER ENERGY_DAMAGE 95", "RIVAL KILLED_PLAYER 95", "WOUNDS -15",
                                                    "DEATH -15"}));
}

// The attacker placed as "elite" leaves the hit points and motion alone, and only its own stimulus
// block's HIT_PLAYER_FOR_ZERO runs, getting the unadjusted 50.
TEST(DamageReactions, AnEliteAttackerLeavesHitPointsAlone) {
    Dojo d;
    d.addScript("{ ELITE_STIMULUS\n\tRETURN 0\n:HIT_PLAYER_FOR_ZERO\n\tDEBUG \"ELITE\" ~0\n\tRETURN 0\n}\n");
    const auto elite = d.place(MiniGame::fencerType, "elite", {0, 0, 0}, 0);
    d.world().damage(*d.target, elite.get(), 50, 0, zoneMR, true);
    EXPECT_EQ(d.hp(MiniGame::fencer), 100);
    EXPECT_EQ(d.traces(), std::vector<std::string>{"ELITE 50"});
    EXPECT_EQ(d.world().hits.back(), (HitRecord{d.vm().tick, "ELITE", "FENCER", "STAND", "HIT_PLAYER_FOR_ZERO"}));
    EXPECT_FALSE(d.target->stopped);
}

TEST(DamageReactions, ABouncyTargetIsKnockedBackAlongTheAttackersFacing) {
    Dojo d;
    d.target->bouncy = true;
    // A heading of 30 gives row 1 nonzero x and y, so a dropped or swapped component fails the
    // checks below.
    d.attacker->heading = 30;  // a facing with both x and y parts
    const FixedMat3 rows = d.world().orientation(*d.attacker);
    d.world().damage(*d.target, d.attacker.get(), 12, 0, zoneMR, false);
    // The knock-back is the attacker's orientation row 1, negated.
    EXPECT_EQ(d.target->vx, -rows[1][0]);
    EXPECT_EQ(d.target->vy, -rows[1][1]);
    EXPECT_EQ(d.target->vz, -rows[1][2]);
    EXPECT_NE(d.target->vx, 0);
    EXPECT_NE(d.target->vy, 0);
}

// The route passes the amount, the kind and noZone: "ENERGY" gives kind 1 (12 less armour 5 takes
// 7, leaving 93); a second number, such as 7, does not set the kind; a non-number amount is 0.
TEST(DamageReactions, TheDamageStatementActsFromScriptText) {
    const struct {
        const char* line;
        std::int64_t amount;
        std::int64_t kind;
        std::int64_t hp;
    } cases[] = {
        {"DAMAGE \"ENERGY\" 12\n", 12, 1, 93},
        {"DAMAGE 12 7\n", 12, 0, 88},
        {"DAMAGE \"x\"\n", 0, 0, 100},
    };
    for (const auto& c : cases) {
        Dojo d;
        const RecordingEngine::Entry stmt = statementOf(c.line);
        const std::optional<StatementRoute> route = d.world().figureRoute(stmt.name, stmt.args);
        ASSERT_TRUE(route) << c.line;
        EXPECT_EQ(route->routine, "damage") << c.line;
        EXPECT_EQ(route->passed, (std::vector<ScriptValue>{ScriptValue::ofInt(c.amount), ScriptValue::ofInt(c.kind),
                                                           ScriptValue::ofInt(noZone)}))
            << c.line;
        // The statement runs with FENCER as the current figure, so it is the one damaged.
        runLines(d, c.line, std::string(MiniGame::fencer));
        EXPECT_EQ(d.hp(MiniGame::fencer), c.hp) << c.line;
    }
}

TEST(DamageReactions, LabelsAndBlocksAreFoundOrAnsweredFalse) {
    Dojo d;
    World& w = d.world();
    // Label lookup ignores case; a missing label or a missing stimulus block both give false.
    EXPECT_TRUE(w.raiseLabel(*d.target, "got_hit", 7));
    EXPECT_FALSE(w.raiseLabel(*d.target, "NO_SUCH_LABEL", 7));
    const auto guard = d.place(MiniGame::fencerType, "NOBODY", {0, 0, 0}, 0);
    EXPECT_FALSE(w.raiseLabel(*guard, "GOT_HIT", 7));  // no NOBODY_STIMULUS
    EXPECT_TRUE(w.runFigureBlock(*d.target, "FENCER_WOUNDS"));
    EXPECT_FALSE(w.runFigureBlock(*d.target, "FENCER_NOTHING"));
    EXPECT_EQ(d.traces(), (std::vector<std::string>{"FENCER GOT_HIT 7", "WOUNDS 100"}));
    EXPECT_EQ(w.material(*d.target), "METAL");
    // GUARD1 has no material.
    EXPECT_EQ(w.material(*d.world().figure(std::optional<std::string>(MiniGame::guard1))), std::nullopt);
}

// VICTIM stands where FENCER stood, with FENCER removed, so RIVAL's ATK_M1 swing lands on VICTIM,
// whose GOT_HIT label kills both figures while the damage is still running.
TEST(DamageReactions, ALabelThatKillsTheAttackerMidwayLeavesAConsistentWorld) {
    Dojo d;
    d.addScript("{ VICTIM_STIMULUS\n\tRETURN 0\n:GOT_HIT\n\tKILL RIVAL\n\tKILL VICTIM\n\tRETURN 0\n}\n");
    const auto victim = d.place(MiniGame::fencerType, "VICTIM", {-2000, -1000, 0}, 180);
    d.setRecord("VICTIM", 100, 100);
    d.target.reset();
    d.world().figures.remove(MiniGame::fencer);
    d.attacker->enemy = "VICTIM";
    d.attacker->setMotion("ATK_M1", true, false, false, false);
    // With the fixture's pointers dropped, killing the figures frees them in the middle of the
    // damage call.
    d.attacker.reset();  // the world's tables hold the only references now
    d.tick(40);
    World& w = d.world();
    EXPECT_EQ(w.figures.get(MiniGame::rival), nullptr);
    EXPECT_EQ(w.figures.get("VICTIM"), nullptr);
    // Only the one hit survives in the log, with both names and the GOT_HIT label.
    ASSERT_EQ(w.hits.size(), 1u);
    EXPECT_EQ(w.hits[0].attacker, "RIVAL");
    EXPECT_EQ(w.hits[0].target, "VICTIM");
    EXPECT_EQ(w.hits[0].label, "GOT_HIT");
}

}  // namespace
}  // namespace quarvane
