// The physics boxes of a level as one tick sees them, their areas, a figure's area, and the hulls
// of figures and items.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "script/ScriptVM.h"
#include "world/Item.h"
#include "world/PhysicsFixture.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::boxFigure;
using testing::MiniGame;
using testing::PhysicsGame;
using testing::physBox;
using testing::WorldHarness;

TEST(PhysBoxes, TheArenaFileGivesBoxesFlagsSurfacesAndAreas) {
    const WorldHarness h(MiniGame::standard(), WorldHarness::Start::built, MiniGame::arena);
    World& w = h.world();
    const std::vector<PhysBox> boxes = w.physBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[1], (PhysBox{"BLOCK", 1, {1024, 1024, 0}, {2048, 2048, 512}}));
    EXPECT_EQ(boxes[3], (PhysBox{"PIT", 0, {-8192, -8192, -2048}, {-4096, -4096, 0}}));

    const struct {
        std::size_t box;
        bool climbable;
        std::string surface;
    } records[] = {{0, false, ""}, {1, true, "STONE"}, {2, false, "WOOD"}, {3, false, ""}};
    for (const auto& r : records) {
        const Phys& phys = w.data.phys[r.box];
        EXPECT_EQ(phys.climbable(), r.climbable) << phys.name;
        EXPECT_FALSE(phys.reflecting()) << phys.name;
        EXPECT_EQ(phys.surface(), r.surface) << phys.name;
    }

    // ROOM and PIT are free space; PIT's area reaches ROOM (touching) but not BLOCK or QDOOR.
    EXPECT_EQ(w.physAreas(), (std::vector<PhysArea>{{0, {0, 1, 2, 3}}, {3, {0, 3}}}));
}

TEST(PhysBoxes, RecordFlagsAndSurfaceNamesAsFarAsTheRecordReaches) {
    const auto record = [](std::uint8_t flags, const std::string& tail) {
        Bytes raw(45, 0);
        raw[21] = flags;
        raw.insert(raw.end(), tail.begin(), tail.end());
        return Phys("BOX", {}, {}, 0, raw);
    };
    EXPECT_TRUE(record(0x04, "").reflecting());
    EXPECT_FALSE(record(0x04, "").climbable());
    EXPECT_TRUE(record(0x06, "").climbable());
    EXPECT_EQ(record(0, "ABC").surface(), "ABC");                  // cut by the record's end
    EXPECT_EQ(record(0, std::string("AB\0CD", 5)).surface(), "AB");  // up to the zero byte
    EXPECT_EQ(record(0, "ABCDEFGHIJKL").surface(), "ABCDEFGHI");    // nine bytes at most
    EXPECT_EQ(Phys("BOX", {}, {}, 0, Bytes(10, 0xFF)).surface(), "");  // too short to have one
    EXPECT_FALSE(Phys("BOX", {}, {}, 0, Bytes(10, 0xFF)).climbable());
    EXPECT_EQ(Phys("ÉTAGE", {}, {}, 0, {}).spaceGlobal(), "_étage_space");
}

TEST(PhysBoxes, StatesFollowTheSpaceGlobalsAndCornersAreTruncated) {
    PhysicsGame g({physBox("ROOM", {-1.7, 0, 0}, {2.9, -0.5, 4096}, 0), physBox("DOOR", {0, 0, 0}, {1, 1, 1}, 1),
                   physBox("LID", {0, 0, 0}, {1, 1, 1}, 1)});
    World& w = g.world();
    g.setGlobal("_room_space", ScriptValue::ofInt(0x102));
    g.setGlobal("_door_space", ScriptValue::ofStr("open"));
    g.setGlobal("_lid_space", ScriptValue::ofInt(-1));
    const std::vector<PhysBox> boxes = w.physBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], (PhysBox{"ROOM", 2, {-1, 0, 0}, {2, 0, 4096}}));
    EXPECT_EQ(boxes[1].state, 1);  // a text leaves the record's state
    EXPECT_EQ(boxes[2].state, 255);

    // Without a VM the record states hold.
    testing::WorldGame plain;
    plain.world->data.phys = w.data.phys;
    EXPECT_EQ(plain.world->physState(plain.world->data.phys[0]), 0);
}

TEST(PhysBoxes, AreasGatherEveryBoxWithinTheMarginOfEachAnchor) {
    PhysicsGame g({
        physBox("HALL", {0, 0, 0}, {1000, 1000, 1000}, 0),
        physBox("NEAR", {5096, 0, 0}, {6000, 1000, 1000}, 1),     // exactly 4096 off: a member
        physBox("FAR", {5097, 0, 0}, {6000, 1000, 1000}, 1),      // one unit further: not
        physBox("SWITCHED", {-900, 0, 0}, {-100, 1000, 1000}, 0),  // switched to 2: still an anchor
        physBox("TEXTED", {20000, 0, 0}, {21000, 1000, 1000}, 1),  // its global exists: an anchor
        physBox("SOLID", {20000, 0, 0}, {21000, 1000, 1000}, 1),   // no global: not an anchor
    });
    World& w = g.world();
    g.setGlobal("_switched_space", ScriptValue::ofInt(2));
    g.setGlobal("_texted_space", ScriptValue::ofStr("x"));
    EXPECT_EQ(w.physAreas(), (std::vector<PhysArea>{{0, {0, 1, 3}}, {3, {0, 3}}, {4, {4, 5}}}));

    // A switched anchor is ignored by scores and floors: a hull inside it only counts its own volume.
    const std::optional<PhysArea> switched = w.physAreas()[1];
    const Hull inside{{-800, 100, 100}, {-544, 356, 356}};
    EXPECT_EQ(w.collisionScore(inside, switched->members), 256);
    EXPECT_EQ(w.support(inside.lo, inside.hi, &*switched), noFloorSupport);
}

TEST(PhysBoxes, AreasAreKeptOnlyWithinTheTick) {
    PhysicsGame g({physBox("HALL", {0, 0, 0}, {1000, 1000, 1000}, 0), physBox("ANNEX", {0, 0, 0}, {1, 1, 1}, 1)});
    World& w = g.world();
    const std::vector<PhysArea> before{{0, {0, 1}}};
    EXPECT_EQ(w.physAreas(), before);
    EXPECT_FALSE(w.areaCache);  // outside a tick nothing is stored

    // Inside the tick the first areas and the snapshot of the boxes hold, whatever scripts switch.
    w.boxes = w.physBoxes();
    EXPECT_EQ(w.physAreas(), before);
    EXPECT_TRUE(w.areaCache);
    g.setGlobal("_annex_space", ScriptValue::ofInt(0));
    EXPECT_EQ(w.physAreas(), before);
    EXPECT_EQ(w.physBoxes()[1].state, 1);

    w.boxes.reset();
    EXPECT_EQ(w.physAreas(), (std::vector<PhysArea>{{0, {0, 1}}, {1, {0, 1}}}));

    // The step ends with neither cache.
    g.tick();
    EXPECT_FALSE(w.boxes);
    EXPECT_FALSE(w.areaCache);
}

TEST(PhysBoxes, ALevelWithoutBoxesHasNoAreasAndBlocksEveryHull) {
    PhysicsGame g({});
    World& w = g.world();
    const auto figure = boxFigure(Vec3d{0, 0, 0});
    EXPECT_TRUE(w.physAreas().empty());
    EXPECT_EQ(w.updateArea(*figure, {0, 0, 0}), std::nullopt);
    EXPECT_EQ(w.area(*figure), std::nullopt);
    EXPECT_TRUE(w.figureBlocked(*figure, {0, 0, 0}));
    EXPECT_EQ(figure->area, std::nullopt);
}

TEST(PhysBoxes, AreaUpdatesKeepTheCurrentAnchorThenTakeTheFirst) {
    // WEST and EAST share the face x = 1000.
    PhysicsGame g({physBox("WEST", {0, 0, 0}, {1000, 1000, 1000}, 0),
                   physBox("EAST", {1000, 0, 0}, {2000, 1000, 1000}, 0)});
    World& w = g.world();
    const struct {
        const char* what;
        std::optional<std::int64_t> current;
        Vec3d at;
        std::int64_t root;
        std::optional<std::int64_t> answer;  // the anchor answered, none for no area
        std::optional<std::int64_t> after;   // the figure's area afterwards
    } cases[] = {
        {"shared face, current kept", 1, {1000, 500, 500}, 0, 1, 1},
        {"shared face, first wins", std::nullopt, {1000, 500, 500}, 0, 0, 0},
        {"rounded to even, onto the face", 0, {1000.5, 500, 500}, 0, 0, 0},
        {"current no longer holds it", 0, {1500, 500, 500}, 0, 1, 1},
        {"the root height lifts point and hull out", 1, {500, 500, 900}, 200, 1, 1},
        {"only the hull reaches EAST", std::nullopt, {2100, 500, 500}, 0, 1, 1},
        {"nothing found keeps the current", 0, {9000, 500, 500}, 0, 0, 0},
        {"nothing found and none current", std::nullopt, {9000, 500, 500}, 0, std::nullopt, std::nullopt},
        {"a current anchor of no area", 5, {9000, 500, 500}, 0, std::nullopt, 5},
    };
    for (const auto& c : cases) {
        const auto figure = boxFigure(c.at, c.root);
        figure->area = c.current;
        const std::optional<PhysArea> found = w.updateArea(*figure, c.at);
        EXPECT_EQ(found ? std::optional(found->anchor) : std::nullopt, c.answer) << c.what;
        EXPECT_EQ(figure->area, c.after) << c.what;
    }

    // A given hull is used in place of the figure's own.
    const auto figure = boxFigure(Vec3d{5000, 500, 500});
    const Hull reaching{{1900, 0, 0}, {5000, 10, 10}};
    EXPECT_EQ(w.updateArea(*figure, {5000, 500, 500}, &reaching)->anchor, 1);
    EXPECT_EQ(w.area(*figure)->anchor, 1);
}

TEST(PhysBoxes, EnteringAnotherAreaClearsTheTriggersOutsideIt) {
    const auto trigger = [](const char* name, std::int64_t x0, std::int64_t x1) {
        return Trigger{name, {x0, 0, 0}, {x1, 100, 100}, false, ""};
    };
    PhysicsGame g({physBox("WEST", {0, 0, 0}, {1000, 1000, 1000}, 0),
                   physBox("EAST", {2000, 0, 0}, {3000, 1000, 1000}, 0)},
                  {trigger("INWEST", 100, 200), trigger("INEAST", 2100, 2200), trigger("SPAN", 900, 2100)});
    World& w = g.world();
    const auto figure = boxFigure(Vec3d{0, 0, 0});
    figure->inTrig = Bytes{1, 1, 1, 1};  // a fourth flag of no trigger of the level is cleared too
    w.assignArea(*figure, 1);
    EXPECT_EQ(figure->inTrig, (Bytes{0, 1, 1, 0}));
    EXPECT_EQ(figure->area, 1);

    // The same area again clears nothing.
    figure->inTrig = Bytes{1, 1, 1, 1};
    w.assignArea(*figure, 1);
    EXPECT_EQ(figure->inTrig, (Bytes{1, 1, 1, 1}));

    // Through an update: the move into WEST clears INEAST.
    w.updateArea(*figure, {500, 500, 500});
    EXPECT_EQ(figure->inTrig, (Bytes{1, 0, 1, 0}));
    EXPECT_EQ(figure->area, 0);
}

// Overlap tests count touching faces; the box two boxes share needs volume on every axis.
TEST(PhysBoxes, BoxesOverlapWithTouchingFacesButShareOnlyVolume) {
    const IntVec3 lo{0, 0, 0}, hi{100, 100, 100};
    const struct {
        IntVec3 lo, hi;
        bool overlap, inPlan;
        std::optional<Hull> shared;
    } cases[] = {
        {{50, 50, 50}, {150, 150, 150}, true, true, Hull{{50, 50, 50}, {100, 100, 100}}},
        {{100, 0, 0}, {200, 100, 100}, true, true, std::nullopt},       // a shared face
        {{100, 100, 100}, {200, 200, 200}, true, true, std::nullopt},   // a shared corner
        {{101, 0, 0}, {200, 100, 100}, false, false, std::nullopt},     // apart in x
        {{0, -50, 0}, {100, -1, 100}, false, false, std::nullopt},      // apart in y
        {{0, 0, 101}, {100, 100, 200}, false, true, std::nullopt},      // above: apart in z only
        {{20, 20, 20}, {30, 30, 30}, true, true, Hull{{20, 20, 20}, {30, 30, 30}}},  // inside
    };
    for (const auto& c : cases) {
        const std::string at = ::testing::PrintToString(c.lo) + ".." + ::testing::PrintToString(c.hi);
        EXPECT_EQ(boxesOverlap(lo, hi, c.lo, c.hi), c.overlap) << at;
        EXPECT_EQ(boxesOverlap(c.lo, c.hi, lo, hi), c.overlap) << at;
        EXPECT_EQ(boxesOverlap<2>(lo, hi, c.lo, c.hi), c.inPlan) << at;
        EXPECT_EQ(sharedBox(lo, hi, c.lo, c.hi), c.shared) << at;
    }
    // Corners of doubles follow the same closed rule.
    EXPECT_TRUE(boxesOverlap(Vec3d{0, 0, 0}, Vec3d{1, 1, 1}, Vec3d{1, 1, 1}, Vec3d{2, 2, 2}));
    EXPECT_FALSE(boxesOverlap(Vec3d{0, 0, 0}, Vec3d{1, 1, 1}, Vec3d{1.5, 0, 0}, Vec3d{2, 1, 1}));
}

TEST(PhysBoxes, HullsFromTheExtentFootDepthRootHeightAndRoundedPosition) {
    PhysicsGame g({});
    World& w = g.world();
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* what;
        const char* type;
        std::int64_t root;
        std::optional<std::int64_t> foot;
        Vec3d at;
        std::optional<double> z;
        Hull hull;
    } cases[] = {
        {"default extent: 204 units", "BOX", 0, std::nullopt, {0, 0, 0}, std::nullopt, {{-204, -204, 0}, {204, 204, 204}}},
        {"a foot of 1000 reaches 983 below", "BOX", 0, 1000, {0, 0, 0}, std::nullopt, {{-204, -204, -983}, {204, 204, 204}}},
        {"a negative foot rounds down", "BOX", 0, -1000, {0, 0, 0}, std::nullopt, {{-204, -204, 1003}, {204, 204, 204}}},
        {"halves round to even", "BOX", 0, std::nullopt, {2.5, 3.5, -2.5}, std::nullopt, {{-202, -200, -2}, {206, 208, 202}}},
        {"the type's EXTENT, root height and z", "HERO", 50, std::nullopt, {100, 0, 0}, 7.4, {{-104, -409, 57}, {304, 409, 671}}},
        {"a NaN coordinate counts as 0", "BOX", 0, std::nullopt, {std::nan(""), 0, 0}, std::nullopt, {{-204, -204, 0}, {204, 204, 204}}},
        {"an infinite one sticks at the end", "BOX", 0, std::nullopt, {inf, 0, 0}, std::nullopt, {{max - 204, -204, 0}, {max, 204, 204}}},
    };
    for (const auto& c : cases) {
        const auto figure = boxFigure(c.at, c.root, c.type);
        figure->footOverride = c.foot;
        EXPECT_EQ(w.hull(*figure, c.at, c.z), c.hull) << c.what;
    }
    // Without frames the root height is 0.
    auto bare = boxFigure(Vec3d{0, 0, 0}, 300);
    bare->frames = nullptr;
    EXPECT_EQ(w.hull(*bare, {0, 0, 0}), (Hull{{-204, -204, 0}, {204, 204, 204}}));
}

TEST(PhysBoxes, QueryHullsRaiseTheBottomOntoTheSupportInTheWindowOnly) {
    PhysicsGame g({physBox("ROOM", {-5000, -5000, 0}, {5000, 5000, 5000}, 0)});
    World& w = g.world();
    // The window: support + root height <= bottom < support (so only a negative root height opens it).
    const struct {
        std::int64_t root;
        std::optional<std::int64_t> foot;
        double z;
        std::int64_t bottom;
    } cases[] = {
        {-100, std::nullopt, 50, 0},       // bottom -50: raised
        {-100, std::nullopt, 0, 0},        // bottom -100, the window's low end: raised
        {-100, std::nullopt, -10, -110},   // below the window
        {-100, std::nullopt, 150, 50},     // above the support already
        {0, 2048, 100, -1948},             // no window without a negative root height
    };
    for (const auto& c : cases) {
        const auto figure = boxFigure(Vec3d{0, 0, c.z}, c.root);
        figure->footOverride = c.foot;
        const QueryHull q = w.queryHull(*figure);
        EXPECT_EQ(q.lo[2], c.bottom) << c.root << " at " << c.z;
        EXPECT_EQ(q.supt, 0);
        EXPECT_EQ(q.hi, w.hull(*figure, *figure->pos).hi);
    }
    // An explicit position, and the support of the figure's area.
    const auto figure = boxFigure(Vec3d{0, 0, 0});
    EXPECT_EQ(w.queryHull(*figure, Vec3d{10, 20, 30}), (QueryHull{{-194, -184, 30}, {214, 224, 234}, 0}));
}

TEST(PhysBoxes, ObjectHullsOfItemsAndFigures) {
    PhysicsGame g({physBox("ROOM", {-5000, -5000, 0}, {5000, 5000, 5000}, 0)});
    World& w = g.world();
    g.addScript("{ CRATE\n< EXTENT = 10 20 1 >\n}\n", "CRATE.scr");
    auto item = std::make_shared<Item>("CRATE", "CRATE", std::nullopt);
    item->pos = Vec3d{10.5, -3.5, 7};
    w.addItem(item);
    // The item's physics are read first: EXTENT 10 20 1 cm are 204, 409 and 20 units.
    EXPECT_EQ(w.objectHull(nullptr, item.get()), (Hull{{-194, -413, -13}, {214, 405, 27}}));
    EXPECT_TRUE(item->physicsLoaded);
    item->extent = {5, 6, 7};
    const auto figure = boxFigure(Vec3d{0, 0, 100});
    EXPECT_EQ(w.objectHull(figure.get(), item.get()), (Hull{{5, -10, 0}, {15, 2, 14}}));  // the item first
    item->owner = "NOBODY";  // held by no figure of the world: nowhere
    EXPECT_EQ(w.objectHull(figure.get(), item.get()), std::nullopt);

    EXPECT_EQ(w.objectHull(figure.get(), nullptr), w.queryHull(*figure).hull());
    figure->frames = nullptr;
    EXPECT_EQ(w.objectHull(figure.get(), nullptr), std::nullopt);
    EXPECT_EQ(w.objectHull(boxFigure().get(), nullptr), std::nullopt);
    EXPECT_EQ(w.objectHull(nullptr, nullptr), std::nullopt);
}

TEST(PhysBoxes, BlockedOutsideFreeSpaceInsideSolidsAndBelowTheSupport) {
    PhysicsGame g({physBox("ROOM", {-5000, -5000, 0}, {5000, 5000, 5000}, 0),
                   physBox("STEP", {1000, -5000, 100}, {5000, 5000, 5000}, 0),
                   physBox("CRATE", {-3000, -3000, 0}, {-2000, -2000, 1000}, 1)});
    World& w = g.world();
    const struct {
        const char* what;
        Vec3d at;
        bool blocked;
    } cases[] = {
        {"standing on the floor", {0, 0, 0}, false},
        {"sunk into the floor", {0, 0, -10}, true},
        {"through the wall", {-4900, 0, 1000}, true},
        {"through the wall where two free boxes overlap: counted twice, it fits", {4900, 0, 1000}, false},
        {"inside the crate", {-2500, -2500, 100}, true},
        {"below the step's floor, though in free space", {2000, 0, 50}, true},
        {"on the step", {2000, 0, 100}, false},
    };
    for (const auto& c : cases) {
        const auto figure = boxFigure(c.at);
        EXPECT_EQ(w.figureBlocked(*figure, c.at), c.blocked) << c.what;
        EXPECT_TRUE(figure->area) << c.what;
    }
}

}  // namespace
}  // namespace quarvane
