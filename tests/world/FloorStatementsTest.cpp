// SETFLOOROFPHYS and TELEPORTALLONPHYS on ATRIUM's boxes A (x and y 0..1000, z 0..1024) and B
// (x 5000..5500, y 0..1000, z 100..612), and FLOATATHEIGHT over BASTION's way points.
#include <gtest/gtest.h>

#include <algorithm>

#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/PhysTeleport.h"
#include "world/StatementScripts.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::runLines;
using testing::WorldHarness;

ScriptValue S(const std::string& s) { return ScriptValue::ofStr(s); }
ScriptValue I(std::int64_t i) { return ScriptValue::ofInt(i); }

struct FloorGame : WorldHarness {
    explicit FloorGame(const std::string& level = MiniGame::atrium) : WorldHarness(MiniGame::standard(), Start::built, level) {}

    bool warned(const std::string& text) const {
        const auto& all = world().warnings();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    const Phys& box(const std::string& name) const {
        const auto& phys = world().data.phys;
        return *std::find_if(phys.begin(), phys.end(), [&](const Phys& p) { return p.name == name; });
    }
    std::pair<double, double> heights(const std::string& name) const { return {box(name).lo[2], box(name).hi[2]}; }
    // A figure of the player's type (EXTENT 8 16 24: 163, 327 and 491 units) without gravity.
    std::shared_ptr<Figure> floater(const std::string& name, const Vec3d& at) {
        auto fig = place(MiniGame::playerType, name, at, 0);
        fig->gravity = false;
        return fig;
    }
    std::shared_ptr<Item> item(const std::string& name, const Vec3d& at) {
        auto thing = world().addItem(std::make_shared<Item>(name, "KEY", std::nullopt));
        thing->pos = at;
        thing->vel = {3, 3, 3};
        return thing;
    }
};

TEST(FloorStatements, ScriptWordsFlattenOneLevel) {
    const ScriptWords got =
        World::scriptWords({ScriptValue::ofList({S("b"), I(3), ScriptValue::ofList({S("deep"), I(9)})}), I(7), S("x")});
    EXPECT_EQ(got.words, (std::vector<std::string>{"B", "X"}));
    EXPECT_EQ(got.nums, (std::vector<std::int64_t>{3, 7}));
}

TEST(FloorStatements, SetFloorPutsAFreeSpacesBottomOrASolidsTopAtTheHeight) {
    const struct {
        const char* line;
        std::int64_t state;  // set through the box's space global
        std::pair<double, double> z;
    } cases[] = {
        {"SETFLOOROFPHYS B 3", 0, {768, 1280}},
        {"SETFLOOROFPHYS B 3", 1, {256, 768}},
        {"SETFLOOROFPHYS 3 b", 0, {768, 1280}},  // words upper-cased, in any order with the numbers
        {"SETFLOOROFPHYS B 65535", 0, {-256, 256}},
        {"SETFLOOROFPHYS B 65664", 0, {128 * 256, 128 * 256 + 512}},  // the low 16 bits
    };
    for (const auto& c : cases) {
        FloorGame g;
        World& w = g.world();
        if (c.state) g.setGlobal("_b_space", I(c.state));
        runLines(g, std::string("\t") + c.line + "\n");
        EXPECT_EQ(g.heights("B"), c.z) << c.line << " state " << c.state;
        EXPECT_EQ(g.box("B").lo[0], 5000);
        EXPECT_EQ(g.box("B").hi[1], 1000);
        EXPECT_FALSE(w.boxes) << "outside a tick the box list stays unbuilt";
        EXPECT_TRUE(w.warnings().empty()) << w.warnings().front();
    }

    // Inside a tick the box list and the areas are the tick's: the list is rebuilt, the areas dropped.
    FloorGame g;
    World& w = g.world();
    w.boxes = w.physBoxes();
    w.physAreas();
    ASSERT_TRUE(w.areaCache);
    runLines(g, "\tSETFLOOROFPHYS B 3\n");
    ASSERT_TRUE(w.boxes);
    EXPECT_EQ((*w.boxes)[2].lo[2], 768);
    EXPECT_EQ((*w.boxes)[2].hi[2], 1280);
    EXPECT_FALSE(w.areaCache);
}

TEST(FloorStatements, RefusalsWarnAndChangeNothing) {
    const struct {
        const char* line;
        std::int64_t bState;
        const char* warning;
    } cases[] = {
        {"SETFLOOROFPHYS 5", 0, "SETFLOOROFPHYS: needs a PHYS name (error 0xfc)"},
        {"SETFLOOROFPHYS \"\" 5 B", 0, "SETFLOOROFPHYS: needs a PHYS name (error 0xfc)"},
        {"SETFLOOROFPHYS B", 0, "SETFLOOROFPHYS B: needs a non-zero floor (error 0xfd)"},
        {"SETFLOOROFPHYS B 65536", 0, "SETFLOOROFPHYS B: needs a non-zero floor (error 0xfd)"},
        {"SETFLOOROFPHYS NONE 2", 0, "SETFLOOROFPHYS NONE: no such PHYS (error 0x8b)"},
        {"SETFLOOROFPHYS B 2", 3, "SETFLOOROFPHYS B: PHYS state 3 (error 0x100)"},
        {"TELEPORTALLONPHYS A", 0, "TELEPORTALLONPHYS: needs two PHYS names (error 0xff)"},
        {"TELEPORTALLONPHYS A \"\" B", 0, "TELEPORTALLONPHYS: needs two PHYS names (error 0xff)"},
        {"TELEPORTALLONPHYS NONE OTHER", 0, "TELEPORTALLONPHYS NONE: no such PHYS (error 0x15)"},
        {"TELEPORTALLONPHYS A NONE", 0, "TELEPORTALLONPHYS NONE: no such PHYS (error 0x15)"},
        {"TELEPORTALLONPHYS A B", 2, "TELEPORTALLONPHYS B: PHYS state 2"},
    };
    for (const auto& c : cases) {
        FloorGame g;
        World& w = g.world();
        if (c.bState) g.setGlobal("_b_space", I(c.bState));
        const auto fig = g.floater("INSIDE", {500, 500, 0});
        runLines(g, std::string("\t") + c.line + "\n");
        EXPECT_EQ(w.warnings(), (std::vector<std::string>{c.warning})) << c.line;
        EXPECT_EQ(g.heights("B"), (std::pair<double, double>{100, 612})) << c.line;
        EXPECT_EQ(*fig->pos, (Vec3d{500, 500, 0})) << c.line;
    }

    // Names are matched as stored: a box stored in lower case is not found by any word.
    FloorGame g;
    World& w = g.world();
    w.data.phys[2].name = "b";
    runLines(g, "\tSETFLOOROFPHYS b 2\n");
    EXPECT_TRUE(g.warned("SETFLOOROFPHYS B: no such PHYS (error 0x8b)"));
    EXPECT_EQ(w.data.phys[2].lo[2], 100);
}

TEST(FloorStatements, TeleportScalesWhatStandsStrictlyInsideOntoTheDestinationFloor) {
    FloorGame g;
    World& w = g.world();
    const auto inside = g.place(MiniGame::playerType, "INSIDE", {500, 400, 0}, 0);  // with gravity
    const auto touching = g.floater("TOUCHING", {163, 500, 0});  // its hull's low x on A's face
    const auto loose = g.item("LOOSE", {500, 500, 300});
    const auto edge = g.item("EDGE", {0, 500, 0});
    const auto held = w.addItem(std::make_shared<Item>("HELD", "KEY", std::optional<std::string>("INSIDE")));

    runLines(g, "\tTELEPORTALLONPHYS A B\n");
    EXPECT_TRUE(w.warnings().empty());
    // x scales by (500 x 256) / 1000 = 128: 5000 + (500 x 128) >> 8 = 5250; y keeps (scale 256).
    EXPECT_EQ((*inside->pos)[0], 5250);
    EXPECT_EQ((*inside->pos)[1], 400);
    // Placed with gravity: it stands on B's floor.
    EXPECT_EQ((*inside->pos)[2], 100 + footOffset(*inside));
    EXPECT_EQ(*loose->pos, (Vec3d{5250, 500, 100}));
    EXPECT_EQ(loose->vel, (IntVec3{0, 0, 0}));
    EXPECT_EQ(*edge->pos, (Vec3d{0, 500, 0}));
    EXPECT_EQ(edge->vel, (IntVec3{3, 3, 3}));
    EXPECT_EQ(*touching->pos, (Vec3d{163, 500, 0}));
    EXPECT_FALSE(held->pos);

    // Within one box: the same plan position, the hull's bottom on the free space's bottom, or on
    // the solid's top.
    for (const std::int64_t state : {0, 1}) {
        FloorGame h;
        if (state) h.setGlobal("_a_space", I(1));
        const auto fig = h.floater("HOVERER", {500, 500, 700});
        runLines(h, "\tTELEPORTALLONPHYS A a\n");
        EXPECT_EQ((*fig->pos)[0], 500);
        EXPECT_EQ((*fig->pos)[1], 500);
        EXPECT_EQ(h.world().hull(*fig, *fig->pos).lo[2], state ? 1024 : 0) << state;
    }
}

TEST(FloorStatements, ASourceOfNoWidthKeepsOffsets) {
    const PhysTeleport flat = PhysTeleport::between({2000, 0, 0}, {2000, 1000, 512}, {5000, 0, 100}, {5500, 2000, 612});
    EXPECT_EQ(flat.scale, (std::array<std::int64_t, 2>{256, 512}));
    EXPECT_EQ(flat.map(2007, 10), (std::array<std::int64_t, 2>{5007, 20}));
    const PhysTeleport half = PhysTeleport::between({0, 0, 0}, {1000, 1000, 0}, {5000, 0, 0}, {5500, 1000, 0});
    EXPECT_EQ(half.map(500, 500), (std::array<std::int64_t, 2>{5250, 500}));
    EXPECT_EQ(half.map(-3, 0), (std::array<std::int64_t, 2>{4998, 0}));  // an arithmetic shift

    // Nothing lies strictly inside such a box, so the statement moves nothing.
    FloorGame g;
    World& w = g.world();
    w.data.phys[1].hi[0] = 0;
    const auto fig = g.floater("INSIDE", {0, 500, 0});
    const auto thing = g.item("THING", {0, 500, 0});
    runLines(g, "\tTELEPORTALLONPHYS A B\n");
    EXPECT_TRUE(w.warnings().empty());
    EXPECT_EQ(*fig->pos, (Vec3d{0, 500, 0}));
    EXPECT_EQ(*thing->pos, (Vec3d{0, 500, 0}));
}

TEST(FloorStatements, ATeleportInTheSameScriptTickUsesTheHullsStoredByTheFloorChange) {
    FloorGame g;
    World& w = g.world();
    const auto fig = g.floater("RIDER", {500, 500, 2000});
    const Hull before = w.queryHull(*fig).hull();
    runLines(g, "\tSETFLOOROFPHYS B 3\n");
    ASSERT_TRUE(fig->storedHull);
    EXPECT_EQ(fig->storedHull->tick, g.vm().tick);
    EXPECT_EQ(fig->storedHull->lo, before.lo);
    EXPECT_EQ(fig->storedHull->hi, before.hi);
    // A second change in the same tick keeps the first hull.
    (*fig->pos)[2] = 400;  // moved by hand, not placed: the stored hull stays
    runLines(g, "\tSETFLOOROFPHYS B 4\n");
    EXPECT_EQ(fig->storedHull->lo, before.lo);

    // The teleport measures from the stored bottom (B now lies at 1024..1536).
    runLines(g, "\tTELEPORTALLONPHYS A B\n");
    EXPECT_EQ((*fig->pos)[0], 5250);
    EXPECT_EQ((*fig->pos)[2], 400 + (1024 - before.lo[2]));
    EXPECT_FALSE(fig->storedHull);  // placing drops it

    // In a later tick a hull stored earlier is not used.
    FloorGame h;
    const auto other = h.floater("RIDER", {500, 500, 2000});
    runLines(h, "\tSETFLOOROFPHYS B 3\n");
    (*other->pos)[2] = 400;
    h.tick();
    runLines(h, "\tTELEPORTALLONPHYS A B\n");
    EXPECT_EQ(h.world().hull(*other, *other->pos).lo[2], 768);
}

// FLOATATHEIGHT on BASTION, for a figure of the player's type standing over ROOF (floor 3000).
struct Hovering : FloorGame {
    Hovering() : FloorGame(MiniGame::bastion) { fig = place(MiniGame::playerType, "FLYER", {-2500, 5500, 3000}, 0); }
    std::shared_ptr<Figure> fig;
};

TEST(FloatAtHeight, TheWaypointsHeightAboveItsFloorBecomesTheHoverHeight) {
    const struct {
        const char* waypoint;
        std::int64_t height;
        const char* what;
    } cases[] = {
        {"HOVER", 500, "over a free space whose bottom is 1000"},
        {"hover \"\"", 500, "an empty second text is no second argument"},
        {"PERCH", 300, "over a solid's top at 1200"},
        {"INPILLAR", -500, "inside a solid: the Q space around it is passed over"},
        {"SINK", 250, "inside a Q space reaching below the floor"},
    };
    for (const auto& c : cases) {
        Hovering g;
        runLines(g, std::string("\tFLOATATHEIGHT ") + c.waypoint + "\n", "FLYER");
        EXPECT_EQ(g.fig->footOverride, c.height) << c.what;
        EXPECT_EQ((*g.fig->pos)[2], 3000 + c.height) << c.what;
        EXPECT_EQ((*g.fig->pos)[0], -2500);
        EXPECT_TRUE(g.world().warnings().empty()) << c.what;
    }

    // The figure keeps its height above the floor as the world steps.
    Hovering g;
    runLines(g, "\tFLOATATHEIGHT HOVER\n", "FLYER");
    g.tick(10);
    EXPECT_EQ((*g.fig->pos)[2], 3500);

    // An unplaced figure takes the height and stays unplaced.
    g.fig->pos.reset();
    runLines(g, "\tFLOATATHEIGHT PERCH\n", "FLYER");
    EXPECT_EQ(g.fig->footOverride, 300);
    EXPECT_FALSE(g.fig->pos);
}

TEST(FloatAtHeight, MaximumSetsOnlyTheHeightCap) {
    Hovering g;
    runLines(g, "\tFLOATATHEIGHT hover maximum\n", "FLYER");
    EXPECT_EQ(g.fig->zCap, 1500);  // above the bottom of HALL, the anchor of its area
    EXPECT_FALSE(g.fig->footOverride);
    EXPECT_EQ(*g.fig->pos, (Vec3d{-2500, 5500, 3000}));
    EXPECT_TRUE(g.world().warnings().empty());
}

TEST(FloatAtHeight, RefusalsWarnAndChangeNothing) {
    const struct {
        const char* line;
        const char* warning;
        bool placed;
    } cases[] = {
        {"FLOATATHEIGHT nowhere", "FLOATATHEIGHT nowhere: no such waypoint", true},
        {"FLOATATHEIGHT hover up", "FLOATATHEIGHT hover up: expected MAXIMUM", true},
        {"FLOATATHEIGHT HOVER MAXIMUM", "FLOATATHEIGHT HOVER MAXIMUM: FLYER has no area", false},
        {"FLOATATHEIGHT VOID", "FLOATATHEIGHT VOID: no floor under the waypoint", true},
    };
    for (const auto& c : cases) {
        Hovering g;
        if (!c.placed) g.fig->pos.reset();
        const std::optional<Vec3d> before = g.fig->pos;
        runLines(g, std::string("\t") + c.line + "\n", "FLYER");
        EXPECT_EQ(g.world().warnings(), (std::vector<std::string>{c.warning})) << c.line;
        EXPECT_FALSE(g.fig->footOverride) << c.line;
        EXPECT_EQ(g.fig->zCap, 0) << c.line;
        EXPECT_EQ(g.fig->pos, before) << c.line;
    }

    // Placed outside every box, a figure has no area either.
    Hovering g;
    g.fig->pos = Vec3d{20000, 20000, 0};
    runLines(g, "\tFLOATATHEIGHT HOVER MAXIMUM\n", "FLYER");
    EXPECT_TRUE(g.warned("FLOATATHEIGHT HOVER MAXIMUM: FLYER has no area"));
}

}  // namespace
}  // namespace quarvane
