/*
 * Checks the Item constructor's defaults and that the vx, vy and vz accessors read and write the
 * vel vector. It also checks that VelocityObject gives the same results whether it wraps a Figure
 * or an Item, and that LogValue equality compares both the case and the payload. The shared-view
 * test applies each move to a figure and an item that start from the same position. It compares
 * them after every move, so a divergence shows at the move that causes it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "world/Item.h"
#include "world/LogValue.h"
#include "world/VelocityObject.h"
#include "WorldFixture.h"

namespace quarvane {
namespace {

TEST(Item, ConstructorAndDefaults) {
    const Item item("KEY1", "KEY", "HERO1");
    EXPECT_EQ(item.name, "KEY1");
    EXPECT_EQ(item.key, "KEY1");
    EXPECT_EQ(item.type, "KEY");
    EXPECT_EQ(item.owner, "HERO1");
    EXPECT_FALSE(item.slot || item.pos || item.matrix);
    EXPECT_TRUE(item.gravity);
    EXPECT_EQ(item.elasticity, 200);
    EXPECT_EQ(item.vel, (IntVec3{0, 0, 0}));
    EXPECT_FALSE(item.physicsLoaded);
}

TEST(Item, VelocityLivesInVel) {
    Item item("ROCK", "ROCK", std::nullopt);
    item.vz() = -12;
    item.vx() += 3;
    EXPECT_EQ(item.vel, (IntVec3{3, 0, -12}));
    const Item& view = item;
    EXPECT_EQ(view.vz(), -12);
}

// The leap and velocity code works on either entity through the same view, with the same results.
TEST(Item, VelocityObjectBehavesAlikeForFiguresAndItems) {
    const std::function<void(VelocityObject)> moves[] = {
        [](VelocityObject v) { v.vx = 5; },
        [](VelocityObject v) { v.vy -= 7; },
        [](VelocityObject v) { v.vz = v.vx * 2; },
        [](VelocityObject v) { v.step = {1, 2, 3}; },
        [](VelocityObject v) { v.step[2] += v.pos ? static_cast<std::int64_t>((*v.pos)[2]) : 100; },
    };
    const auto figure = testing::sampleFigure();
    figure->pos = Vec3d{0, 0, 40};
    Item item("ROCK", "ROCK", std::nullopt);
    item.pos = Vec3d{0, 0, 40};
    for (const auto& move : moves) {
        move(VelocityObject(*figure));
        move(VelocityObject(item));
        EXPECT_EQ((IntVec3{figure->vx, figure->vy, figure->vz}), item.vel);
        EXPECT_EQ(figure->step, item.step);
    }
    // The totals: vx is 5, vy is 0 - 7, and vz is twice vx; the last step z is 3 plus the z of 40
    // from pos, giving 43.
    EXPECT_EQ(item.vel, (IntVec3{5, -7, 10}));
    EXPECT_EQ(item.step, (IntVec3{1, 2, 43}));
}

TEST(LogValue, SameCaseAndEqualPayload) {
    EXPECT_EQ(LogValue::integer(1), LogValue::integer(1));
    EXPECT_NE(LogValue::integer(1), LogValue::boolean(true));  // a different case
    EXPECT_NE(LogValue::text("1"), LogValue::integer(1));
    EXPECT_EQ(LogValue::none(), LogValue{});
    EXPECT_NE(LogValue::boolean(false), LogValue::none());
}

}  // namespace
}  // namespace quarvane
