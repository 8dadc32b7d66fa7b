// Carried payloads: where an item or a figure rides on a missile (its "ON_<type>" numbers, read as
// seven plain integers or as number words, a figure's from its own block or its type's), the
// placement after every move, and letting the payload go when the missile ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "world/CorridorGame.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::CorridorGame;
using testing::MiniGame;

// A quarter turn: the missile's x axis along world y.
const FixedMat3 quarter{{{0, 256, 0}, {-256, 0, 0}, {0, 0, 256}}};

std::shared_ptr<Missile> missileAt(const std::string& type, const Vec3d& pos, const FixedMat3& rows = fixedIdentity) {
    auto m = std::make_shared<Missile>(type, type);
    m->pos = pos;
    m->setRows(rows);
    return m;
}

std::shared_ptr<Item> itemOf(const std::string& type) { return std::make_shared<Item>(type, type, std::nullopt); }

void expectNear(const Vec3d& got, const Vec3d& want) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "axis " << i;
}

TEST(CarriedPayloads, WithoutNumbersThePayloadSitsOnTheMissile) {
    CorridorGame g;
    World& w = g.world();
    const auto bolt = missileAt("BOLT", {100, 200, 300}, quarter);
    // PEBBLE has no properties; ROCK has ON_BOLT but nothing for a DART.
    const auto dart = missileAt("DART", {100, 200, 300}, quarter);
    for (const auto& [m, type] : {std::pair{bolt, "PEBBLE"}, std::pair{dart, "ROCK"}}) {
        const ItemPose pose = w.carryPose(*m, Carried(itemOf(type)));
        EXPECT_EQ(pose.pos, (Vec3d{100, 200, 300})) << type;
        EXPECT_EQ(pose.matrix, *m->matrix) << type;
    }
}

TEST(CarriedPayloads, NumbersTurnAndMoveThePayload) {
    CorridorGame g;
    World& w = g.world();
    g.addScript("{ SIXER\n< ON_BOLT = 0 0 90 50 0 0 >\n}\n"
                "{ SEVENER\n< ON_BOLT = 0 0 90 50 0 0 0 >\n}\n"
                "{ NAMED\n< ON_BOLT = 0 0 90 10X 0 0 0 >\n}\n",
                "PAYLOADS.scr");
    const Mat3 turned = Mat3::identity.rotated(64, 2);  // K = 90 degrees: 64 of 256
    struct Case {
        const char* type;
        FixedMat3 rows;
        Vec3d pos;
        Mat3 matrix;
    };
    const std::vector<Case> cases{
        // 30X and -12Z: 614 and -245 world units, along the missile's own axes.
        {"ROCK", fixedIdentity, {1614, 0, 755}, Mat3::identity},
        {"ROCK", quarter, {1000, 614, 755}, Mat3{{Vec3d{0, 1, 0}, Vec3d{-1, 0, 0}, Vec3d{0, 0, 1}}}},
        // Seven plain integers: K = 90 and LENGTH = 50, 1024 units along row 1 of the turned matrix.
        {"SEVENER", fixedIdentity, {1000 - 1024, 0, 1000}, turned},
        // Six plain integers go through the number words: I, J and K from the first three, no LENGTH.
        {"SIXER", fixedIdentity, {1000, 0, 1000}, turned},
        // Seven words of which one is named: number words too (X = 10, 204 units).
        {"NAMED", fixedIdentity, {1204, 0, 1000}, turned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto m = missileAt("BOLT", {1000, 0, 1000}, c.rows);
        const ItemPose pose = w.carryPose(*m, Carried(itemOf(c.type)));
        expectNear(pose.pos, c.pos);
        for (std::size_t r = 0; r < 3; ++r) expectNear(pose.matrix.r[r], c.matrix.r[r]);
    }
}

TEST(CarriedPayloads, FigureTakesItsOwnNumbersElseItsTypes) {
    CorridorGame g;
    World& w = g.world();
    const auto m = missileAt("BOLT", {1000, 0, 1000});
    // RIDER's own block: K = 90, LENGTH = 50.
    expectNear(w.carryPose(*m, Carried(g.figure(MiniGame::rider))).pos, {1000 - 1024, 0, 1000});
    // SCARECROW has no block: DUMMY's Z = 50. SHIELD's block lacks ON_BOLT: KNIGHT's Z = 25.
    for (const auto& [name, z] : {std::pair{MiniGame::scarecrow, 2024.0}, std::pair{MiniGame::shield, 1512.0}}) {
        const ItemPose pose = w.carryPose(*m, Carried(g.figure(name)));
        EXPECT_EQ(pose.pos, (Vec3d{1000, 0, z})) << name;
        EXPECT_EQ(pose.matrix, Mat3::identity) << name;
    }
}

TEST(CarriedPayloads, CarriedFigureIsPlacedAfterEveryMove) {
    CorridorGame g;
    World& w = g.world();
    const auto rider = g.figure(MiniGame::rider);
    const double heading = rider->heading;
    const auto m = g.fire("BOLT GUNL FARL 10 CARRY RIDER");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(*rider->pos, (Vec3d{0, -3584, 0}));  // not moved before the missile's first move
    double lastX = -1e9;
    for (int t = 0; t < 4; ++t) {
        g.tick();
        ASSERT_FALSE(m->dead);
        const ItemPose pose = w.carryPose(*m, *m->carried);
        EXPECT_EQ(*rider->pos, pose.pos);
        EXPECT_EQ(*rider->prevPos, pose.pos);
        EXPECT_EQ(*rider->lastGood, pose.pos);
        EXPECT_EQ(rider->heading, heading);
        EXPECT_GT((*rider->pos)[0], lastX);  // down the corridor with the missile
        lastX = (*rider->pos)[0];
    }
    EXPECT_EQ(rider->carrier, m->name);
}

TEST(CarriedPayloads, DestroyingTheMissileLetsThePayloadGo) {
    CorridorGame g;
    World& w = g.world();
    const auto rock = w.itemByType(MiniGame::rock);
    ASSERT_NE(rock, nullptr);
    const auto withRock = g.fire("BOLT GUN FAR 10 CARRY ROCK");
    const auto rider = g.figure(MiniGame::rider);
    const auto withRider = g.fire("BOLT GUNL FARL 10 CARRY RIDER");
    ASSERT_TRUE(withRock && withRider);
    g.tick(2);
    const Vec3d rockAt = *rock->pos;
    const Mat3 rockTurn = *rock->matrix;
    const Vec3d riderAt = *rider->pos;

    w.destroyMissile(*withRock);
    EXPECT_FALSE(withRock->carried);
    EXPECT_FALSE(rock->owner);
    EXPECT_FALSE(rock->slot);
    EXPECT_EQ(*rock->pos, rockAt);
    EXPECT_EQ(*rock->matrix, rockTurn);

    // Put down raw: even a falling figure stays where it was instead of landing on the floor.
    rider->gravity = true;
    w.setPosTrace.emplace();
    w.destroyMissile(*withRider);
    EXPECT_FALSE(rider->carrier);
    EXPECT_EQ(*w.setPosTrace, (std::vector<Vec3d>{riderAt}));
    EXPECT_EQ(*rider->pos, riderAt);
    EXPECT_GT(riderAt[2], 0.0);
}

}  // namespace
}  // namespace quarvane
