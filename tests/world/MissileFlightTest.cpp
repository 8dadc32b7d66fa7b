// Missile flight: sub-steps against walls, missiles that pass everything, the end of a missile
// without speed, and destroying a missile once.
#include <gtest/gtest.h>

#include <memory>

#include "support/WorldHarness.h"
#include "world/Missile.h"
#include "world/PhysicsFixture.h"
#include "world/World.h"

namespace quarvane {
namespace {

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

}  // namespace
}  // namespace quarvane
