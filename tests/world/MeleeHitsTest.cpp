// Melee hits: limb geometry and collision volumes, the striking window, hit zones and their margin,
// guards (strong hits and parries), and the player's automatic turn towards its enemy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "world/CombatFixture.h"

namespace quarvane {
namespace {

using testing::Dojo;
using testing::MiniGame;

constexpr double near = 1e-9;

void expectNear(const Vec3d& got, const Vec3d& want) {
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], near) << "component " << k;
}

// The zone label the target's stimulus block traced ("GOT_HIT_MR" and the like), or "".
std::string zoneTrace(const Dojo& d) {
    for (const std::string& line : d.traces())
        if (line.rfind("FENCER GOT_HIT_", 0) == 0) return line.substr(7, line.find(' ', 7) - 7);
    return "";
}

TEST(MeleeHits, LimbGeometryPlacesEndsAndDirectionsInTheWorld) {
    Dojo d;
    World& w = d.world();
    const LimbGeometry g = w.limbGeometry(*d.attacker);  // at (-1900, 1000, 0), heading 0
    ASSERT_EQ(g.ends.size(), 3u);
    ASSERT_EQ(g.dirs.size(), 3u);
    expectNear(g.ends[0], {-1900, 1000, 0});
    expectNear(g.ends[1], {-1900, 0, 0});
    expectNear(g.dirs[1], {0, -1, 0});
    EXPECT_EQ(g.ends[1][2], 0.0);  // a level arm keeps its height exactly
    expectNear(g.ends[2], {-1900, 1000, -1000});  // the leg reaches down to the feet

    d.attacker->heading = 90;  // facing -x
    const LimbGeometry turned = w.limbGeometry(*d.attacker);
    expectNear(turned.ends[1], {-2900, 1000, 0});
    expectNear(turned.dirs[1], {-1, 0, 0});

    // The frame index is clamped to the frames; no frames or no position give no geometry.
    d.attacker->idx = 99;
    EXPECT_EQ(w.limbGeometry(*d.attacker).ends.size(), 3u);
    d.attacker->pos.reset();
    EXPECT_TRUE(w.limbGeometry(*d.attacker).ends.empty());
    d.target->frames.reset();
    EXPECT_TRUE(w.limbGeometry(*d.target).ends.empty());
}

TEST(MeleeHits, CollisionCubesAreTestedStrictly) {
    Dojo d;
    World& w = d.world();
    const LimbGeometry g = w.limbGeometry(*d.target);  // its arm's end near (-2000, 0, 0)
    const Vec3d end = g.ends[1];
    EXPECT_TRUE(w.colHit(*d.target, end, g));
    EXPECT_TRUE(w.colHit(*d.target, {end[0] + 299, end[1] - 299, end[2] + 299.5}, g));
    EXPECT_FALSE(w.colHit(*d.target, {end[0], end[1], end[2] + 300}, g));
    EXPECT_FALSE(w.colHit(*d.target, {end[0], end[1], end[2] - 300}, g));
    // A volume on a limb the geometry has no end for is skipped.
    EXPECT_FALSE(w.colHit(*d.target, end, LimbGeometry{{g.ends[0]}, {g.dirs[0]}}));

    // A volume of another mode sits at the middle of its limb: GUARD's BODY (length 1000, half 300).
    const auto guard = d.place(MiniGame::guardType, "SENTRY", {0, 0, 0}, 0);
    const LimbGeometry body = w.limbGeometry(*guard);
    const Vec3d middle{body.ends[0][0] - body.dirs[0][0] * 500, body.ends[0][1] - body.dirs[0][1] * 500,
                       body.ends[0][2] - body.dirs[0][2] * 500};
    EXPECT_TRUE(w.colHit(*guard, {middle[0], middle[1] + 290, middle[2]}, body));
    EXPECT_FALSE(w.colHit(*guard, {middle[0], middle[1] + 310, middle[2]}, body));
}

TEST(MeleeHits, ANineFrameAttackStrikesOnlyOnFrameFour) {
    Dojo d;
    d.setRecord(MiniGame::fencer, 1000, 1000);
    d.attacker->setMotion("ATK_M1", true, false, false, false);
    std::vector<std::int64_t> struck;
    for (int i = 0; i < 70; ++i) {
        const std::size_t before = d.world().hits.size();
        d.tick();
        if (d.world().hits.size() != before) struck.push_back(d.attacker->idx);
    }
    // One blow a cycle of nine frames (about 20 ticks), each on frame 4.
    ASSERT_GE(struck.size(), 3u);
    EXPECT_EQ(std::count(struck.begin(), struck.end(), 4), static_cast<std::ptrdiff_t>(struck.size()));
    EXPECT_EQ(d.hp(MiniGame::fencer), 1000 - 12 * static_cast<std::int64_t>(struck.size()));
    EXPECT_EQ(d.world().hits.back(), (HitRecord{d.world().hits.back().tick, "RIVAL", "FENCER", "ATK_M1", "GOT_HIT"}));

    Dojo e;
    e.attacker->setMotion("ATK_M3", true, false, false, false);  // eight frames: no window
    e.tick(70);
    EXPECT_TRUE(e.world().hits.empty());
    EXPECT_EQ(e.hp(MiniGame::fencer), 100);
}

TEST(MeleeHits, AMissedSwingCanLandLaterInTheWindow) {
    Dojo d;
    d.attacker->setMotion("ATK_M2", true, false, false, false);  // ten frames; frame 4's arm is raised
    std::vector<std::int64_t> struck;
    bool clearOnFour = false;
    for (int i = 0; i < 25; ++i) {
        const std::size_t before = d.world().hits.size();
        d.tick();
        if (d.attacker->idx == 4 && !d.attacker->hitDone) clearOnFour = true;
        if (d.world().hits.size() != before) struck.push_back(d.attacker->idx);
    }
    EXPECT_TRUE(clearOnFour);
    EXPECT_EQ(struck, std::vector<std::int64_t>{5});
    // Strength 25 is a strong blow.
    const std::vector<std::string> traces = d.traces();
    EXPECT_EQ(std::count(traces.begin(), traces.end(), "FENCER SUPER_RECOIL 25"), 1);
}

TEST(MeleeHits, ZonesAreSplitByTheMarginStrictly) {
    // FENCER's foot override of 1000 makes a margin of 160 around its root height (0).
    const struct {
        double rise;
        const char* zone;
    } cases[] = {{0, "GOT_HIT_MR"}, {160, "GOT_HIT_MR"}, {161, "GOT_HIT_TR_STAND"},
                 {-160, "GOT_HIT_MR"}, {-161, "GOT_HIT_BR"}, {-299, "GOT_HIT_BR"}};
    for (const auto& c : cases) {
        Dojo d;
        d.target->footOverride = 1000;
        (*d.attacker->pos)[2] = c.rise;
        Dojo::pose(*d.attacker, "ATK_M1", 4);
        d.world().updateHit(*d.attacker);
        EXPECT_TRUE(d.attacker->hitDone) << c.rise;
        EXPECT_EQ(zoneTrace(d), c.zone) << c.rise;
    }

    // On the other side of the target the zones are the left ones.
    Dojo d;
    (*d.attacker->pos)[0] = -2100;
    Dojo::pose(*d.attacker, "ATK_M1", 4);
    d.world().updateHit(*d.attacker);
    EXPECT_EQ(zoneTrace(d), "GOT_HIT_ML");
}

TEST(MeleeHits, TheTipTouchesWhenTheEndFallsShort) {
    Dojo d;
    (*d.attacker->pos)[1] = 2000;  // the arm's end at y = 1000, its tip at y = 0
    Dojo::pose(*d.attacker, "ATK_M1", 4);
    d.world().updateHit(*d.attacker);
    EXPECT_TRUE(d.attacker->hitDone);
    EXPECT_EQ(d.world().hits.size(), 1u);

    // Out of reach of both: nothing happens and the swing may still land.
    Dojo e;
    (*e.attacker->pos)[1] = 3400;
    Dojo::pose(*e.attacker, "ATK_M1", 4);
    e.world().updateHit(*e.attacker);
    EXPECT_FALSE(e.attacker->hitDone);
    EXPECT_TRUE(e.world().hits.empty());
    (*e.attacker->pos)[1] = 1000;
    e.world().updateHit(*e.attacker);
    EXPECT_TRUE(e.attacker->hitDone);
    EXPECT_EQ(e.world().hits.size(), 1u);
    // A swing that has landed does not land again.
    e.world().updateHit(*e.attacker);
    EXPECT_EQ(e.world().hits.size(), 1u);
}

TEST(MeleeHits, AParryClanksAndLogsBlockedWithoutDamage) {
    Dojo d;
    Dojo::pose(*d.target, "ATK_M1", 0);  // its middle guard byte is 2
    Dojo::pose(*d.attacker, "ATK_M1", 4);
    d.world().updateHit(*d.attacker);
    EXPECT_TRUE(d.attacker->hitDone);
    EXPECT_EQ(d.hp(MiniGame::fencer), 100);
    EXPECT_TRUE(d.traces().empty());
    EXPECT_EQ(d.asked, std::vector<std::string>{"_metal_clank_1"});
    EXPECT_EQ(d.played(), std::vector<std::int64_t>{*Dojo::sample("_metal_clank_1")});
    ASSERT_EQ(d.world().hits.size(), 1u);
    EXPECT_EQ(d.world().hits[0], (HitRecord{d.vm().tick, "RIVAL", "FENCER", "ATK_M1", "BLOCKED"}));
}

TEST(MeleeHits, GuardOneMakesAnyBlowStrongAndThreeDoesNothing) {
    const struct {
        double rise;
        std::int32_t strength;
        bool strong;
    } cases[] = {{200, 1, true}, {200, 12, true}, {-200, 12, false}, {-200, 20, true}, {-200, 19, false}};
    for (const auto& c : cases) {
        Dojo d;
        Dojo::pose(*d.target, "ATK_M1", 0);  // top guard 1, bottom guard 3
        (*d.attacker->pos)[2] = c.rise;
        Dojo::pose(*d.attacker, "ATK_M1", 4);
        auto weaker = std::make_shared<Motion>(*d.attacker->motionInfo);
        weaker->strength = c.strength;
        d.attacker->motionInfo = weaker;
        d.world().updateHit(*d.attacker);
        EXPECT_EQ(d.hp(MiniGame::fencer), 100 - c.strength) << c.rise << " " << c.strength;
        const std::vector<std::string> traces = d.traces();
        const bool superRecoil =
            std::find(traces.begin(), traces.end(), "FENCER SUPER_RECOIL " + std::to_string(c.strength)) != traces.end();
        EXPECT_EQ(superRecoil, c.strong) << c.rise << " " << c.strength;
    }
}

// Moves the attacker along x, by the smallest steps there are, until the target sees it exactly
// `degrees` off its front; the arm's end stays within the target's cube.
void bearExactly(Dojo& d, double degrees) {
    World& w = d.world();
    const auto off = [&](double x) {
        (*d.attacker->pos)[0] = x;
        return std::fabs(w.relAngle(*d.target, *d.attacker->pos));
    };
    double lo = (*d.attacker->pos)[0] - 1e-3;
    double hi = (*d.attacker->pos)[0] + 1e-3;
    if (off(lo) > off(hi)) std::swap(lo, hi);
    ASSERT_LT(off(lo), degrees);
    ASSERT_GT(off(hi), degrees);
    while (std::nextafter(lo, hi) != hi) {
        const double mid = lo + (hi - lo) / 2;
        (off(mid) < degrees ? lo : hi) = mid;
    }
    ASSERT_EQ(off(hi), degrees);
}

TEST(MeleeHits, ParryNeedsTheAttackerWithin110DegreesOfTheFront) {
    // FENCER, moved to the origin (where the smallest steps of the attacker's position turn the
    // bearing by less than the bearing's own smallest step), faces +y; its arm's end C is at
    // (0, 1000, 0). The attacker stands 400 from it at the bearing and faces C, its arm's end 197
    // short of C.
    const auto setUp = [](Dojo& d, const char* motion, std::int64_t idx, double bearing = 110) {
        const double b = bearing * 0.017453292519943295;
        d.target->pos = Vec3d{0, 0, 0};
        const Vec3d at{-400 * std::sin(b), 400 * std::cos(b), 0};
        d.attacker->pos = at;
        d.attacker->heading = std::atan2(at[0], -(1000 - at[1])) * 57.29577951308232;
        Dojo::pose(*d.target, "ATK_M1", 0);  // middle guard 2
        Dojo::pose(*d.attacker, motion, idx);
    };
    {
        Dojo d;
        setUp(d, "ATK_M1", 4);
        bearExactly(d, 110);
        d.world().updateHit(*d.attacker);
        EXPECT_TRUE(d.attacker->hitDone);
        ASSERT_EQ(d.world().hits.size(), 1u);
        EXPECT_NE(d.world().hits[0].label, "BLOCKED");
        EXPECT_EQ(d.hp(MiniGame::fencer), 88);
        const std::vector<std::string> traces = d.traces();
        EXPECT_EQ(std::count(traces.begin(), traces.end(), "FENCER SUPER_RECOIL 12"), 0);
    }
    {
        Dojo d;
        setUp(d, "ATK_M2", 5);  // strength 25
        bearExactly(d, 110);
        d.world().updateHit(*d.attacker);
        const std::vector<std::string> traces = d.traces();
        EXPECT_EQ(d.hp(MiniGame::fencer), 75);
        EXPECT_EQ(std::count(traces.begin(), traces.end(), "FENCER SUPER_RECOIL 25"), 1);
    }
    {
        Dojo d;
        setUp(d, "ATK_M1", 4, 109.9);
        d.world().updateHit(*d.attacker);
        ASSERT_EQ(d.world().hits.size(), 1u);
        EXPECT_EQ(d.world().hits[0].label, "BLOCKED");
        EXPECT_EQ(d.hp(MiniGame::fencer), 100);
    }
}

TEST(MeleeHits, ASwingClaimsThePlayersAttentionEvenWhenItMisses) {
    Dojo d;
    const auto hero = d.place(MiniGame::fencerType, "HERO9", {3000, 3000, 0}, 0);
    d.world().setPlayerName(std::string("HERO9"));
    (*d.attacker->pos)[1] = 5000;  // far out of reach
    Dojo::pose(*d.attacker, "ATK_M1", 4);
    d.world().updateHit(*d.attacker);
    EXPECT_EQ(hero->enemy, "RIVAL");
    EXPECT_FALSE(d.attacker->hitDone);

    // Outside the window nothing is claimed.
    Dojo e;
    const auto other = e.place(MiniGame::fencerType, "HERO9", {3000, 3000, 0}, 0);
    e.world().setPlayerName(std::string("HERO9"));
    Dojo::pose(*e.attacker, "ATK_M1", 3);
    e.world().updateHit(*e.attacker);
    EXPECT_FALSE(other->enemy);
}

TEST(MeleeHits, NothingStrikesWithoutAnAttackAnEnemyOrAVM) {
    Dojo d;
    Dojo::pose(*d.attacker, "STAND", 0);
    d.world().updateHit(*d.attacker);
    EXPECT_FALSE(d.attacker->hitDone);
    Dojo::pose(*d.attacker, "ATK_M1", 4);
    d.attacker->frozen = true;
    d.world().updateHit(*d.attacker);
    EXPECT_FALSE(d.attacker->hitDone);
    d.attacker->frozen = false;
    d.attacker->enemy = "NOBODY";
    d.world().updateHit(*d.attacker);
    EXPECT_FALSE(d.attacker->hitDone);
    d.attacker->enemy = MiniGame::fencer;
    d.target->pos.reset();
    d.world().updateHit(*d.attacker);
    EXPECT_FALSE(d.attacker->hitDone);
    EXPECT_TRUE(d.world().hits.empty());
}

// Puts RIVAL's enemy FENCER at a bearing of `degrees` from RIVAL (the player, in combat, at the
// origin facing -y, in ATK_STAND).
void enemyAt(Dojo& d, double degrees) {
    d.world().setPlayerName(std::string(MiniGame::rival));
    d.attacker->pos = Vec3d{0, 0, 0};
    d.attacker->heading = 0;
    d.attacker->combat = true;
    Dojo::pose(*d.attacker, "ATK_STAND", 0);
    const double b = degrees * 0.017453292519943295;
    d.target->pos = Vec3d{2000 * std::sin(b), -2000 * std::cos(b), 0};
}

TEST(MeleeHits, AutoTurnTurnsThePlayerTowardsItsEnemy) {
    const struct {
        double bearing;
        double turn;
    } cases[] = {{5, -2}, {13, -6}, {40, -6}, {-7, 3}, {2, 0}, {55, 0}, {54, -6}, {3, -1}, {14, -6}, {-13, 6}, {-60, 0}};
    for (const auto& c : cases) {
        Dojo d;
        enemyAt(d, c.bearing);
        d.world().autoTurn(*d.attacker);
        EXPECT_EQ(d.attacker->heading, c.turn) << c.bearing;
    }
}

TEST(MeleeHits, AutoTurnWaitsForItsSpeedAndNeedsTheStance) {
    Dojo d;
    enemyAt(d, 40);
    d.world().propOverrides["AUTO_TURN_SPEED"] = 2;
    d.world().autoTurn(*d.attacker);
    EXPECT_EQ(d.attacker->heading, 0);
    d.world().autoTurn(*d.attacker);
    EXPECT_EQ(d.attacker->heading, -6);

    // Not in a fighting stance, out of combat, or not the player: no turn.
    Dojo e;
    enemyAt(e, 40);
    Dojo::pose(*e.attacker, "STAND", 0);
    e.world().autoTurn(*e.attacker);
    e.attacker->combat = false;
    Dojo::pose(*e.attacker, "ATK_STAND", 0);
    e.world().autoTurn(*e.attacker);
    e.attacker->combat = true;
    e.world().setPlayerName(std::string(MiniGame::fencer));
    e.world().autoTurn(*e.attacker);
    EXPECT_EQ(e.attacker->heading, 0);

    // Through the tick.
    Dojo t;
    enemyAt(t, 40);
    t.tick();
    EXPECT_EQ(t.attacker->heading, -6);
}

}  // namespace
}  // namespace quarvane
