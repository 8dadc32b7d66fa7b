// Overlap scores, the floors under hulls and points, and putting figures and dropped items down.
#include <gtest/gtest.h>

#include "world/Item.h"
#include "world/PhysicsFixture.h"
#include "world/WorldAssets.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::boxFigure;
using testing::MiniGame;
using testing::PhysicsGame;
using testing::physBox;
using testing::WorldHarness;

// The expected scores fit a base of 256 for this hull, with each free box (flag 0) subtracting its
// overlap and each solid (flag 1) adding it. HALF covers half the cube, so it scores 256 - 128 =
// 128. Inside two free boxes the score is 256 - 2 * 256 = -256, and a solid alone scores 512. The
// flag-2 box and indices naming no box change nothing.
TEST(SupportFloors, OverlapScoresCancelFreeSpaceAndCountSolids) {
    PhysicsGame g({
        physBox("BIG", {-1000, -1000, -1000}, {1000, 1000, 1000}, 0),
        physBox("BIG2", {-1000, -1000, -1000}, {1000, 1000, 1000}, 0),
        physBox("SOLID", {-1000, -1000, -1000}, {1000, 1000, 1000}, 1),
        physBox("HALF", {0, -1000, -1000}, {128, 1000, 1000}, 0),
        physBox("WALL", {-1000, -1000, -1000}, {0, 1000, 1000}, 0),  // touches the hull's face only
        physBox("OFF", {-1000, -1000, -1000}, {1000, 1000, 1000}, 2),
    });
    World& w = g.world();
    const Hull cube{{0, 0, 0}, {256, 256, 256}};  // volume 256
    const struct {
        const char* what;
        Hull hull;
        std::vector<std::int64_t> members;
        std::int64_t score;
    } cases[] = {
        {"inside free space", cube, {0}, 0},
        {"inside two free boxes: fits, below 0", cube, {0, 1}, -256},
        {"inside a solid", cube, {2}, 512},
        {"a solid in free space", cube, {0, 2}, 256},
        {"half outside", cube, {3}, 128},
        {"touching faces share nothing", cube, {4}, 256},
        {"an inactive box counts nothing", cube, {5}, 256},
        {"no members", cube, {}, 256},
        {"an index of no box", cube, {99, -1}, 256},
        {"32-bit wrapping, as the game computes it", {{0, 0, 0}, {46341, 46341, 1}}, {}, 32768},
    };
    // Each case's label goes into the failure message, so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(w.collisionScore(c.hull, c.members), c.score) << c.what;
}

// The hull spans x and y from 0 to 100 and z from 100 to 300. A free box gives its bottom as a
// floor when it overlaps the hull in plan. A solid gives its top only when that top lies below the
// hull's top. Only a box whose name starts with an upper-case Q can lower the floor, and only
// where the hull fits inside it in plan and it reaches above the hull's bottom.
TEST(SupportFloors, SupportUnderAHull) {
    PhysicsGame g({});
    World& w = g.world();
    const IntVec3 lo{0, 0, 100};
    const IntVec3 hi{100, 100, 300};
    const Phys room = physBox("ROOM", {-1000, -1000, 0}, {1000, 1000, 1000}, 0);
    const Phys qpit = physBox("QPIT", {-1000, -1000, -500}, {1000, 1000, 200}, 0);
    const Phys touching = physBox("TOUCHING", {0, 0, 0}, {10, 10, 100}, 1);  // meets the hull's bottom
    const Phys below = physBox("BELOW", {0, 0, -1000}, {10, 10, -900}, 1);
    const struct {
        const char* what;
        std::vector<Phys> boxes;
        std::int64_t support;
    } cases[] = {
        {"standing in free space: its bottom", {room}, 0},
        {"a raised platform in the plan", {room, physBox("PLATFORM", {50, -1000, 50}, {1000, 1000, 1000}, 0)}, 50},
        {"a platform beside the hull", {room, physBox("PLATFORM", {101, -1000, 50}, {1000, 1000, 1000}, 0)}, 0},
        {"a block below the hull's top", {room, physBox("BLOCK", {0, 0, 0}, {100, 100, 200}, 1)}, 200},
        {"a block from the hull's top up", {room, physBox("BLOCK", {0, 0, 300}, {100, 100, 500}, 1)}, 0},
        {"nothing at all", {}, noFloorSupport},
        {"a Q box drops the floor where the hull fits", {room, qpit}, -500},
        {"a q box does not", {room, physBox("qpit", {-1000, -1000, -500}, {1000, 1000, 200}, 0)}, 0},
        {"a Q box too narrow for the hull", {room, physBox("QNARROW", {0, 0, -500}, {50, 50, 200}, 0)}, 0},
        {"a Q box entirely below the hull's bottom", {room, physBox("QDEEP", {-1000, -1000, -500}, {1000, 1000, 99}, 0)}, 0},
        {"the last solid does not touch: drop", {room, qpit, touching, below}, -500},
        {"the last solid touches: no drop", {room, qpit, below, touching}, 100},
    };
    // `support` reads the boxes straight from `w.data.phys`, so each case replaces the whole list
    // before asking.
    for (const auto& c : cases) {
        w.data.phys = c.boxes;
        EXPECT_EQ(w.support(lo, hi), c.support) << c.what;
    }

    // Within an area: only its members, starting from the anchor's floor even when it lies aside.
    w.data.phys = {physBox("ASIDE", {5000, 5000, 77}, {6000, 6000, 1000}, 0), room,
                   physBox("PLATFORM", {50, -1000, 50}, {1000, 1000, 1000}, 0),
                   physBox("CEILING", {5000, 5000, 5000}, {6000, 6000, 6000}, 1)};
    // The area is {anchor index, member indices}. Anchored on ASIDE, the floor starts at its
    // bottom (77) although it lies far away in plan. PLATFORM, index 2, is not a member, so it
    // cannot raise the floor to 50. Without an area, all boxes are searched and PLATFORM gives 50.
    const PhysArea aside{0, {0, 1}};
    EXPECT_EQ(w.support(lo, hi, &aside), 77);
    EXPECT_EQ(w.support(lo, hi), 50);
    // A solid anchor starts the floor at its top, 6000, and the room's bottom of 0 does not lower
    // it.
    const PhysArea onSolid{3, {1}};
    EXPECT_EQ(w.support(lo, hi, &onSolid), 6000);  // a solid anchor's top
}

// The point is tested against the vertical segment from 100 to 300. Box edges count as inside, as
// the case at (1000, -1000) shows. Unlike `support`, a Q box drops the floor for any point over
// it, however narrow the box is.
TEST(SupportFloors, FloorUnderAPoint) {
    PhysicsGame g({});
    World& w = g.world();
    const Phys room = physBox("ROOM", {-1000, -1000, 0}, {1000, 1000, 1000}, 0);
    const Phys narrow = physBox("QNARROW", {0, 0, -500}, {50, 50, 200}, 0);
    const struct {
        const char* what;
        std::vector<Phys> boxes;
        std::int64_t x, y;
        std::int64_t floor;
    } cases[] = {
        {"outside every box", {room}, 5000, 5000, noFloorSupport},
        {"no boxes", {}, 0, 0, noFloorSupport},
        {"inside free space", {room}, 0, 0, 0},
        {"on the box's edge", {room}, 1000, -1000, 0},
        {"a Q box under the point drops without a fit test", {room, narrow}, 10, 10, -500},
        {"a Q box beside the point", {room, narrow}, 60, 10, 0},
        {"a solid's top under the segment's top", {room, physBox("BLOCK", {-10, -10, 0}, {10, 10, 150}, 1)}, 0, 0, 150},
    };
    for (const auto& c : cases) {
        w.data.phys = c.boxes;
        EXPECT_EQ(w.pointFloor(c.x, c.y, 100, 300), c.floor) << c.what;
    }
    // PLATFORM's bottom of 40 raises the floor only when it is searched. The area holding ROOM
    // alone answers ROOM's bottom, 0.
    w.data.phys = {room, physBox("PLATFORM", {-10, -10, 40}, {10, 10, 1000}, 0)};
    const PhysArea roomOnly{0, {0}};
    EXPECT_EQ(w.pointFloor(0, 0, 100, 300), 40);
    EXPECT_EQ(w.pointFloor(0, 0, 100, 300, &roomOnly), 0);
}

TEST(SupportFloors, PlacementLandsOnTheSupportAmongAllBoxesUnlessRaw) {
    // HIGH lies beyond ROOM's area, yet its bottom is under the figure in the plan.
    PhysicsGame g({physBox("ROOM", {-5000, -5000, 0}, {5000, 5000, 4096}, 0),
                   physBox("HIGH", {-5000, -5000, 10000}, {5000, 5000, 12000}, 0)});
    World& w = g.world();
    // The area holds only ROOM, so the landing on HIGH below proves that placement searches boxes
    // outside the figure's area.
    ASSERT_EQ(w.physAreas()[0].members, (std::vector<std::int64_t>{0}));
    // An engaged, empty trace makes each `setPos` call record the position it was handed.
    w.setPosTrace = std::vector<Vec3d>{};

    const Vec3d at{100, 200, 500};
    const auto figure = boxFigure(Vec3d{1, 1, 1});
    figure->footOverride = 30;
    figure->vx = figure->vy = figure->vz = 7;
    figure->step = {1, 2, 3};
    figure->storedHull = Figure::StoredHull{};
    figure->rawSetPos = true;
    // The `raw` argument is false. The figure's own `rawSetPos` flag, set above, does not stop the
    // landing and is cleared afterwards. The placement also zeroes the velocity and step and drops
    // the stored hull.
    w.setPos(*figure, at, false);
    // HIGH's bottom of 10000 plus the foot override of 30 gives 10030.
    const Vec3d landed{100, 200, 10030};
    EXPECT_EQ(figure->pos, landed);
    EXPECT_EQ(figure->prevPos, landed);
    EXPECT_EQ(figure->lastGood, landed);
    EXPECT_EQ(figure->area, 0);
    EXPECT_EQ((IntVec3{figure->vx, figure->vy, figure->vz}), (IntVec3{0, 0, 0}));
    EXPECT_EQ(figure->step, (IntVec3{0, 0, 0}));
    EXPECT_FALSE(figure->storedHull);
    EXPECT_FALSE(figure->rawSetPos);

    // Each of these keeps the z it is handed.
    const struct {
        const char* what;
        Vec3d at;
        bool raw;
        void (*setUp)(Figure&);
    } kept[] = {
        {"raw", at, true, [](Figure&) {}},
        {"no gravity", at, false, [](Figure& f) { f.gravity = false; }},
        {"rising", at, false, [](Figure& f) { f.rises = true; }},
        {"no frames", at, false, [](Figure& f) { f.frames = nullptr; }},
        {"no area", {9000, 9000, 500}, false, [](Figure&) {}},
    };
    // Each case starts from a fresh figure, so only its own set-up decides whether the z is kept.
    for (const auto& c : kept) {
        const auto f = boxFigure();
        c.setUp(*f);
        w.setPos(*f, c.at, c.raw);
        EXPECT_EQ(f->pos, c.at) << c.what;
        EXPECT_EQ(f->lastGood, c.at) << c.what;
        EXPECT_FALSE(f->rawSetPos) << c.what;
    }
    // One placement above and five in the loop make six entries. The first entry is the handed z
    // of 500, not the landed 10030.
    ASSERT_EQ(w.setPosTrace->size(), 6u);  // the positions handed in, not the landed ones
    EXPECT_EQ(w.setPosTrace->front(), at);
}

// On the arena the first landing is the floor at 512 plus the type's foot offset. In the pit the
// figure takes area 3, but the floor stays at 0, so z becomes the foot offset alone.
TEST(SupportFloors, PlacementOnTheArenaBlock) {
    WorldHarness h(MiniGame::standard(), WorldHarness::Start::built, MiniGame::arena);
    World& w = h.world();
    const auto walker = h.place(MiniGame::guardType, "WALKER", {0, 0, 0}, 0);
    w.setPos(*walker, {1500, 1500, 2000}, false);
    EXPECT_EQ(walker->pos, (Vec3d{1500, 1500, 512 + static_cast<double>(walker->assets->footOffset)}));
    EXPECT_EQ(walker->area, 0);
    // Down in the pit it takes the pit's area, but the room's floor above is the higher bottom:
    // only a pit whose name begins with "Q" lowers the floor.
    w.setPos(*walker, {-6000, -6000, -1000}, false);
    EXPECT_EQ(walker->pos, (Vec3d{-6000, -6000, static_cast<double>(walker->assets->footOffset)}));
    EXPECT_EQ(walker->area, 3);
}

// STAGE is a free box with its bottom at 300. The drop keeps the held item's x and y and rests it
// so that its lowest vertex touches the floor: 300 + 10 = 310.
TEST(SupportFloors, ADropOverAFloorRestsTheLowestTurnedVertexOnIt) {
    WorldHarness h;
    World& w = h.world();
    // Emptying the item table leaves KEY as the only item the drop can involve.
    w.items = {};
    w.data.phys = {physBox("STAGE", {-1000, -1000, 300}, {1000, 1000, 4000}, 0)};
    const auto player = w.figure(std::optional<std::string>("player"));
    player->pos = Vec3d{100, 200, 350};
    player->heading = 90;
    auto key = std::make_shared<Item>("KEY", "KEY", std::nullopt);
    key->owner = player->name;
    key->slot = "RTHAND";
    w.addItem(key);
    // The grip pose is read before the drop, because the drop changes the item's owner and
    // position.
    const Vec3d grip = w.itemWorldPose(*key)->pos;

    // KEY lies turned a quarter turn about y: its lowest vertex is 10 below its origin.
    w.dropItem(*player, *key);
    ASSERT_TRUE(key->pos);
    EXPECT_NEAR((*key->pos)[0], grip[0], 1e-9);
    EXPECT_NEAR((*key->pos)[1], grip[1], 1e-9);
    EXPECT_EQ((*key->pos)[2], 310);
}

}  // namespace
}  // namespace quarvane
