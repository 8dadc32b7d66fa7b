// Missile flight: sub-steps against walls and figures, missiles that pass everything, the end of a
// missile without speed or flight, the figure a missile touches and what the hit test makes of it
// (a hit block, a deflection or nothing), destroying a missile once, and missiles flying down the
// MiniGame's corridor through real ticks.
#include <gtest/gtest.h>

#include <memory>

#include "formats/PyRandom.h"
#include "support/WorldHarness.h"
#include "world/CorridorGame.h"
#include "world/Missile.h"
#include "world/PhysicsFixture.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::boxFigure;
using testing::CorridorGame;
using testing::MiniGame;
using testing::physBox;
using testing::PhysicsGame;

// Free space from the floor up with a thin wall at x 500..510.
struct Lane : PhysicsGame {
    Lane()
        : PhysicsGame({physBox("LANE", {-20000, -20000, 0}, {20000, 20000, 20000}, freeSpaceState),
                       physBox("WALL", {500, -1000, 0}, {510, 1000, 5000}, solidState)}) {}

    std::shared_ptr<Missile> dart(const IntVec3& extent, const IntVec3& vel, bool noCollide = false) {
        auto m = std::make_shared<Missile>("DART", "DART");
        m->pos = Vec3d{0, 0, 1000};
        m->extent = extent;
        m->vel = vel;
        m->noCollide = noCollide;
        m->dist = 100000;
        world().addItem(m);
        return m;
    }
    // A figure whose hull is the point `at`, stored under `name`.
    std::shared_ptr<Figure> pin(const std::string& name, const Vec3d& at) {
        auto fig = boxFigure(at, 0, MiniGame::pinType);
        fig->name = name;
        world().figures.set(name, fig);
        return fig;
    }
};

TEST(MissileFlight, SubStepsStopAtTheLastFreePointAndEndTheMissile) {
    Lane lane;
    // Five sub-steps of 200: the box first meets the wall at 600, so the missile stops at 400.
    auto m = lane.dart({100, 100, 100}, {1000, 0, 0});
    lane.tick();
    EXPECT_EQ(*m->pos, (Vec3d{400, 0, 1000}));
    EXPECT_EQ(m->vel, (IntVec3{0, 0, 0}));
    EXPECT_EQ(m->step, (IntVec3{400, 0, 0}));
    EXPECT_TRUE(m->dead);
    EXPECT_EQ(lane.world().items.get("DART"), nullptr);
}

TEST(MissileFlight, PointMissileOnlyTestsItsTarget) {
    Lane lane;
    auto m = lane.dart({}, {100, 0, 0});
    lane.tick();
    EXPECT_EQ(*m->pos, (Vec3d{100, 0, 1000}));
    EXPECT_FALSE(m->dead);
}

TEST(MissileFlight, NoCollideMissilePassesWalls) {
    Lane lane;
    auto m = lane.dart({100, 100, 100}, {1000, 0, 0}, true);
    lane.tick();
    EXPECT_EQ(*m->pos, (Vec3d{1000, 0, 1000}));
    EXPECT_FALSE(m->dead);
}

TEST(MissileFlight, MissileWithoutSpeedEndsAtItsFirstTest) {
    Lane lane;
    auto m = lane.dart({}, {0, 0, 0});
    lane.tick();
    EXPECT_TRUE(m->dead);
    EXPECT_EQ(lane.world().items.get("DART"), nullptr);
}

TEST(MissileFlight, AFlightLengthUsedUpExactlyFliesOneMoreStep) {
    Lane lane;
    auto m = lane.dart({}, {100, 0, 0});
    m->dist = 200;
    lane.tick(2);
    EXPECT_EQ(m->dist, 0);
    EXPECT_FALSE(m->dead);
    lane.tick();
    EXPECT_TRUE(m->dead);
    EXPECT_EQ(*m->pos, (Vec3d{300, 0, 1000}));
}

TEST(MissileFlight, TheHullBelowAFigureFloorIsNotHit) {
    // A figure sunk 100 below the floor by its root: its hull reaches from -100 to 104, but only
    // the part above the floor at 0 can be hit.
    Lane lane;
    auto m = lane.dart({}, {0, 0, 0});
    auto sunk = boxFigure(Vec3d{0, 3000, 0}, -100);
    lane.world().figures.set(sunk->name, sunk);
    lane.world().missileTouch(*m, {0, 3000, -50});
    EXPECT_EQ(m->hit, nullptr);
    lane.world().missileTouch(*m, {0, 3000, 0});
    EXPECT_EQ(m->hit, sunk);
}

TEST(MissileFlight, DestroyingTwiceDoesTheWorkOnce) {
    Lane lane;
    auto m = lane.dart({}, {100, 0, 0});
    lane.world().destroyMissile(*m);
    EXPECT_TRUE(m->dead);
    EXPECT_EQ(lane.world().items.get("DART"), nullptr);
    auto other = lane.dart({}, {100, 0, 0});  // takes the freed name
    lane.world().destroyMissile(*m);
    EXPECT_NE(lane.world().items.get("DART"), nullptr);
}

TEST(MissileFlight, SubStepsAreTestedForFiguresToo) {
    // A box of extent 10 has no volume, so walls never stop it; the pins show which points are
    // tested. With a step of (100, 0, 0) the box goes to 20, 40, 60, 80 and 100, then the target.
    struct Case {
        IntVec3 extent;
        IntVec3 vel;
        Vec3d pin;
        bool touched;
    };
    const std::vector<Case> cases{
        {{10, 10, 10}, {100, 0, 0}, {23, 0, 1000}, true},
        {{10, 10, 10}, {100, 0, 0}, {43, 0, 1000}, true},
        {{10, 10, 10}, {100, 0, 0}, {63, 0, 1000}, true},
        {{10, 10, 10}, {100, 0, 0}, {83, 0, 1000}, true},
        {{10, 10, 10}, {100, 0, 0}, {103, 0, 1000}, true},
        {{10, 10, 10}, {100, 0, 0}, {111, 0, 1000}, false},
        // A point missile tests only its target.
        {{0, 0, 0}, {100, 0, 0}, {50, 0, 1000}, false},
        {{0, 0, 0}, {100, 0, 0}, {100, 0, 1000}, true},
        // Every component under the box size 20: no sub-steps (n would be 1, the target itself).
        {{10, 10, 10}, {15, 15, 15}, {4, 4, 1004}, false},
        {{10, 10, 10}, {15, 15, 15}, {25, 25, 1025}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pin[0] << " extent " << c.extent[0] << " step " << c.vel[0]);
        Lane lane;
        auto m = lane.dart(c.extent, c.vel);
        auto pin = lane.pin("PIN", c.pin);
        lane.world().moveMissile(*m);
        EXPECT_EQ(m->hit, c.touched ? pin : nullptr);
        EXPECT_EQ(*m->pos, (Vec3d{static_cast<double>(c.vel[0]), static_cast<double>(c.vel[1]),
                                  1000.0 + static_cast<double>(c.vel[2])}));
    }
}

TEST(MissileFlight, FirstFigureTouchedWinsAndHiddenOnesAreNot) {
    Lane lane;
    World& w = lane.world();
    auto m = lane.dart({10, 10, 10}, {100, 0, 0});
    auto far = lane.pin("FAR", {83, 0, 1000});
    auto hidden = lane.pin("HIDDEN", {23, 0, 1000});
    hidden->hidden = true;
    auto near = lane.pin("NEAR", {43, 0, 1000});  // later in the table, earlier on the way
    w.moveMissile(*m);
    EXPECT_EQ(m->hit, near);
    // At one point the table's order decides; a touch already recorded stays.
    auto twin = lane.pin("TWIN", {43, 0, 1000});
    w.missileTouch(*m, {100, 0, 1000});
    EXPECT_EQ(m->hit, near);
    m->hit.reset();
    w.missileTouch(*m, {40, 0, 1000});
    EXPECT_EQ(m->hit, near);
    (void)far;
    (void)twin;
}

TEST(MissileFlight, NoCollideMissileTouchesNoFigure) {
    Lane lane;
    auto m = lane.dart({10, 10, 10}, {100, 0, 0}, true);
    lane.pin("PIN", {43, 0, 1000});
    lane.world().moveMissile(*m);
    EXPECT_EQ(m->hit, nullptr);
    EXPECT_EQ(*m->pos, (Vec3d{100, 0, 1000}));
}

TEST(MissileFlight, TouchedFigureThatCannotBeHitLetsTheMissileFlyOn) {
    enum class Then { invulnerable, removed, replaced };
    for (const Then then : {Then::invulnerable, Then::removed, Then::replaced}) {
        SCOPED_TRACE(static_cast<int>(then));
        Lane lane;
        World& w = lane.world();
        auto m = lane.dart({10, 10, 10}, {100, 0, 0});
        auto pin = lane.pin("PIN", {43, 0, 1000});
        w.moveMissile(*m);
        ASSERT_EQ(m->hit, pin);  // touched all the same
        if (then == Then::invulnerable) pin->invulnerable = true;
        if (then == Then::removed) w.figures.remove("PIN");
        if (then == Then::replaced) lane.pin("PIN", {43, 0, 1000});
        w.tickMissile(*m);
        EXPECT_EQ(m->hit, nullptr);
        EXPECT_FALSE(m->dead);
        EXPECT_NE(w.items.get("DART"), nullptr);
        EXPECT_EQ(m->vel, (IntVec3{100, 0, 0}));
    }
}

TEST(MissileFlight, HitWithoutAVmStillDestroysTheMissile) {
    Lane lane;
    auto lone = std::make_shared<World>(lane.resources, MiniGame::title, std::nullopt, std::nullopt);
    ASSERT_EQ(lone->vm(), nullptr);
    auto m = std::make_shared<Missile>("DART", "DART");
    m->pos = Vec3d{0, 0, 1000};
    m->vel = {100, 0, 0};
    lone->addItem(m);
    auto pin = boxFigure(Vec3d{0, 0, 1000}, 0, MiniGame::pinType);
    lone->figures.set(pin->name, pin);
    m->hit = pin;
    EXPECT_TRUE(lone->missileHit(*m));
    EXPECT_TRUE(m->dead);
    EXPECT_EQ(lone->items.get("DART"), nullptr);
}

TEST(MissileFlight, FinishedMissileRunsItsWallBlockAtTheFirstTest) {
    CorridorGame g;
    World& w = g.world();
    // Even one that passes everything: the flight length marks it finished.
    auto m = w.spawnMissile("BOLT", {0, 0, 1024}, fixedIdentity, 20480, 5000, {}, nullptr);
    m->dist = Missile::finishedBeforeFlight;
    m->noCollide = true;
    const std::int64_t handle = m->handle;
    const std::int64_t travel = m->sound;
    ASSERT_NE(g.vm().process(handle), nullptr);
    ASSERT_NE(g.vm().process(travel), nullptr);
    g.tick();
    EXPECT_TRUE(m->dead);
    EXPECT_EQ(g.local("BOLT", 1), 3);  // BOLT_HIT_WALL, with the missile as current item
    EXPECT_EQ(g.vm().process(handle), nullptr);  // the placeholder is finished
    EXPECT_EQ(g.vm().process(travel), nullptr);  // and the looping travel sound stopped
    ASSERT_FALSE(w.soundStops.empty());
    EXPECT_EQ(w.soundStops.back().handle, travel);
}

TEST(MissileFlight, StandingMissileEndsWithItsWallBlockUnlessItTouchesAFigure) {
    CorridorGame g;
    World& w = g.world();
    auto inStatue = w.spawnMissile("BOLT", {4096, 0, 1024}, fixedIdentity, 0, 5000, {}, nullptr);
    g.tick();
    EXPECT_TRUE(inStatue->dead);
    EXPECT_EQ(g.local(MiniGame::statue, 8), 10);  // BOLT_HIT: STATUE has no block of its own
    EXPECT_EQ(g.local("BOLT", 1), 2);

    auto inTheOpen = w.spawnMissile("BOLT", {8192, 0, 1024}, fixedIdentity, 0, 5000, {}, nullptr);
    g.tick();
    EXPECT_TRUE(inTheOpen->dead);
    EXPECT_EQ(g.local("BOLT", 1), 3);  // BOLT_HIT_WALL
}

TEST(MissileFlight, ReflectiveFigureTurnsAReflectiveMissileAway) {
    struct Case {
        std::int64_t seed;  // draws A = 180 and then B
        std::int64_t b;
        IntVec3 vel;
    };
    // B = 20: x = round(-256 cos 20) = -241 and z = round(256 sin 20) = 88, each x 1000 >> 8.
    const std::vector<Case> cases{{14667, 0, {-1000, 0, 0}}, {6663, 20, {-942, 0, 343}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        PyRandom draws(c.seed);
        ASSERT_EQ(draws.randbelow(351) + 5, 180);
        ASSERT_EQ(draws.randbelow(41) - 20, c.b);

        CorridorGame g;
        World& w = g.world();
        auto m = w.spawnMissile("BOLT", {6144 - 1024, -2048, 1024}, fixedIdentity, 0, 5000, {}, nullptr);
        ASSERT_TRUE(m->reflective);
        m->vel = {1000, 0, 0};
        m->hit = g.figure(MiniGame::shield);
        w.rng = PyRandom(c.seed);
        EXPECT_FALSE(w.missileHit(*m));
        EXPECT_EQ(m->vel, c.vel);
        EXPECT_FALSE(m->dead);
        EXPECT_EQ(g.local(MiniGame::shield, 8), 0);  // no block ran
    }
}

TEST(MissileFlight, PlainMissileHitsAReflectiveFigureWithoutDrawing) {
    CorridorGame g;
    World& w = g.world();
    auto m = w.spawnMissile("DART", {6144 - 1024, -2048, 1024}, fixedIdentity, 0, 5000, {}, nullptr);
    m->vel = {1000, 0, 0};
    m->hit = g.figure(MiniGame::shield);
    const PyRandom::State before = w.rng.state();
    EXPECT_TRUE(w.missileHit(*m));
    EXPECT_TRUE(m->dead);
    EXPECT_EQ(w.rng.state(), before);
}

// --- Down the corridor, through real ticks ---

TEST(MissileFlight, BoltHitsTheFirstFigureThatCanBeHit) {
    CorridorGame g;
    World& w = g.world();
    // GHOST is hidden, so the first bolt hits STATUE, which has no block of its own.
    auto first = g.fire("BOLT GUN FAR 10");
    ASSERT_NE(first, nullptr);
    for (int t = 0; t < 20 && !first->dead; ++t) g.tick();
    ASSERT_TRUE(first->dead);
    EXPECT_EQ(g.local(MiniGame::statue, 8), 10);
    EXPECT_EQ(g.local(MiniGame::ghost, 8), 0);
    EXPECT_EQ(g.local("BOLT", 1), 2);  // BOLT_HIT saw the missile as its current item
    EXPECT_LT((*first->pos)[0], 4096.0);

    // Made invulnerable, STATUE lets the next bolt through to DUMMY1 and its own block.
    g.run("HARDEN", MiniGame::statue);
    ASSERT_TRUE(g.figure(MiniGame::statue)->invulnerable);
    auto second = g.fire("BOLT GUN FAR 10");
    ASSERT_NE(second, nullptr);
    bool passedStatue = false;
    for (int t = 0; t < 20 && !second->dead; ++t) {
        g.tick();
        passedStatue = passedStatue || (!second->dead && (*second->pos)[0] > 4096.0);
    }
    ASSERT_TRUE(second->dead);
    EXPECT_TRUE(passedStatue);
    EXPECT_EQ(g.local(MiniGame::dummy, 8), 1);   // BOLT_HIT_DUMMY1 with DUMMY1 as current figure
    EXPECT_EQ(g.local(MiniGame::statue, 8), 10);  // not hit again
    EXPECT_EQ(g.local("BOLT", 1), 1);
    EXPECT_EQ(w.items.get("BOLT"), nullptr);
}

TEST(MissileFlight, DartStopsAtTheMirrorAndRunsItsWallBlock) {
    CorridorGame g;
    World& w = g.world();
    // From NEAR towards (15360, 0, 1024) at 1365 a tick: the third step reaches into the mirror.
    auto dart = g.fire("DART NEAR AT 60 0 4 20");
    ASSERT_NE(dart, nullptr);
    ASSERT_EQ(dart->vel, (IntVec3{1365, 0, 0}));
    g.tick(2);
    EXPECT_FALSE(dart->dead);
    EXPECT_EQ(*dart->pos, (Vec3d{11730, 0, 1024}));
    const std::size_t soundsBefore = w.soundHandles.size();
    g.tick();
    EXPECT_TRUE(dart->dead);
    EXPECT_EQ(*dart->pos, (Vec3d{11730, 0, 1024}));  // the last free point
    EXPECT_EQ(g.local("DART", 1), 4);              // DART_HIT_WALL
    ASSERT_EQ(w.soundHandles.size(), soundsBefore + 1);
    EXPECT_EQ(w.soundHandles.back().index, CorridorGame::sample("_DART_BONK"));  // no GLASS of its own

    // A bouncy bolt comes back off the mirror instead and flies on.
    auto bolt = g.fire("BOLT NEAR AT 60 0 4 20");
    ASSERT_NE(bolt, nullptr);
    g.tick(3);
    EXPECT_FALSE(bolt->dead);
    EXPECT_LT(bolt->vel[0], 0);
}

TEST(MissileFlight, ReflectiveBoltGlancesOffTheShield) {
    CorridorGame g;
    auto bolt = g.fire("BOLT GUNL FARL 10");
    ASSERT_NE(bolt, nullptr);
    const IntVec3 launched = bolt->vel;
    for (int t = 0; t < 20 && bolt->vel == launched && !bolt->dead; ++t) g.tick();
    EXPECT_FALSE(bolt->dead);
    EXPECT_NE(bolt->vel, launched);
    EXPECT_EQ(g.local(MiniGame::shield, 8), 0);
}

}  // namespace
}  // namespace quarvane
