// Flat sprite objects: MAKEFLATOBJECT's anchors, lookups and warnings, the per-tick playback and
// the cels handed to the room compositor.
#include <gtest/gtest.h>

#include <limits>

#include "script/ScriptVM.h"
#include "support/CAMWriter.h"
#include "support/WorldHarness.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldHarness;

// Short helpers for building MAKEFLATOBJECT argument lists: s makes a string argument and n makes
// an integer argument.
ScriptValue s(const char* text) { return ScriptValue::ofStr(text); }
ScriptValue n(std::int64_t v) { return ScriptValue::ofInt(v); }

// The room LAB: SPARK of five frames (widths 30, 10, 20, 4, 4; heights 2, 6, 4, 2, 2), PAIR of two,
// and ONE of one.
MiniGame labGame() {
    MiniGame mini = MiniGame::standard();
    // The palette is 768 zero bytes, which is 256 entries of three components each.
    Bytes palette(768, 0);
    using testing::camFrame;
    using testing::camImage;
    using testing::solidFrame;
    mini.rooms["LAB"] = testing::camFile(
        palette, {{camImage({camFrame(solidFrame(30, 2, 1)), camFrame(solidFrame(10, 6, 2)), camFrame(solidFrame(20, 4, 3)),
                             camFrame(solidFrame(4, 2, 4)), camFrame(solidFrame(4, 2, 5))}),
                   "SPARK", 0},
                  {camImage({camFrame(solidFrame(6, 6, 6)), camFrame(solidFrame(8, 4, 7))}), "PAIR", 0},
                  {camImage({camFrame(solidFrame(8, 8, 8))}), "ONE", 0}});
    return mini;
}

// A camera at `pos` looking along +y with z up.
Camera lookingNorth(const Point3& pos) {
    Camera camera;
    camera.name = "LOOK";
    camera.pos = pos;
    // With identity rows, camera axes equal world axes, so a point's depth is its y offset from
    // the camera.
    camera.rows = {Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1}};
    return camera;
}

// Each test gets a fresh harness with LAB loaded. The constructor runs the NOP block to get a live
// ScriptProcess, because cmdMakeFlatObject needs one as its caller.
struct FlatObjectsTest : ::testing::Test {
    WorldHarness h{labGame()};
    World& w = h.world();
    std::shared_ptr<ScriptProcess> process;

    FlatObjectsTest() {
        h.addScript("{ NOP\n}\n");
        process = h.run("NOP");
    }
    // Calls the command directly with an argument list, without going through script parsing.
    void make(const std::vector<ScriptValue>& args) { w.cmdMakeFlatObject(*process, args); }
};

TEST_F(FlatObjectsTest, LongSequencePlaysFromFrameOneAndGoesAfterItsLastFrame) {
    // The camera and sequence are given in lower case and stored upper-cased as LAB.
    make({s("lab"), s("spark"), n(100), n(50)});
    ASSERT_EQ(w.flatObjects.size(), 1u);
    const FlatObject& flat = w.flatObjects[0];
    EXPECT_EQ(flat.cam, "LAB");
    EXPECT_EQ(flat.frames.size(), 5u);
    EXPECT_EQ(flat.frame, 1);
    EXPECT_EQ(flat.screen, (FlatObject::Screen{100, 50, 0}));
    EXPECT_FALSE(flat.point);
    // The first frame (width 30) does not count: w 20, h 6.
    EXPECT_EQ(flat.w, 20);
    EXPECT_EQ(flat.h, 6);
    const auto cels = w.flatCels(lookingNorth({0, 0, 0}));
    ASSERT_EQ(cels.size(), 1u);
    // The cel is centred on the screen anchor: x is 100 - 20/2 = 90 and y is 50 - 6/2 = 47.
    EXPECT_EQ(cels[0].x, 90);
    EXPECT_EQ(cels[0].y, 47);
    // A screen-anchored cel takes its depth from the third screen value, which is 0 here, whatever
    // the camera's position.
    EXPECT_EQ(cels[0].depth, 0.0);
    EXPECT_EQ(cels[0].frame, flat.frames[1]);

    // Each tick advances one frame: 1 to 2, then two more ticks reach 4, the last index of five
    // frames.
    h.tick();
    ASSERT_EQ(w.flatObjects.size(), 1u);
    EXPECT_EQ(w.flatObjects[0].frame, 2);
    EXPECT_EQ(w.flatCels(lookingNorth({0, 0, 0}))[0].frame, w.flatObjects[0].frames[2]);
    h.tick(2);
    ASSERT_EQ(w.flatObjects.size(), 1u);
    EXPECT_EQ(w.flatObjects[0].frame, 4);
    // The tick after frame 4 removes the object instead of wrapping, and this gives no warning.
    h.tick();
    EXPECT_TRUE(w.flatObjects.empty());
    EXPECT_TRUE(w.warnings().empty());
}

TEST_F(FlatObjectsTest, ShortSequencesStayUntilDeleteOfTheirCamera) {
    make({s("LAB"), s("PAIR"), ScriptValue::ofList({n(7), n(8), n(9)})});
    make({s("LAB"), s("ONE"), n(40), n(30), n(12)});
    // SPARK has five frames, so the ten ticks below remove it. The other two sequences are short
    // and stay.
    make({s("LAB"), s("SPARK"), n(7)});
    h.tick(10);
    ASSERT_EQ(w.flatObjects.size(), 2u);
    // PAIR stays on frame 1, while ONE stays on frame 0 with a size of 0 by 0.
    EXPECT_EQ(w.flatObjects[0].frame, 1);
    EXPECT_EQ(w.flatObjects[0].screen, (FlatObject::Screen{7, 8, 9}));  // a list gives its elements
    EXPECT_EQ(w.flatObjects[1].frame, 0);
    EXPECT_EQ(w.flatObjects[1].w, 0);
    EXPECT_EQ(w.flatObjects[1].h, 0);
    const auto cels = w.flatCels(lookingNorth({0, 0, 0}));
    ASSERT_EQ(cels.size(), 2u);
    // Since w and h are 0, nothing is subtracted from the anchor.
    EXPECT_EQ(cels[1].x, 40);  // a single frame sits on its anchor
    EXPECT_EQ(cels[1].y, 30);
    EXPECT_EQ(cels[1].depth, 12.0);

    // DELETE only removes objects of the named camera, so HALL leaves both LAB objects in place.
    make({s("HALL"), s("DELETE")});
    EXPECT_EQ(w.flatObjects.size(), 2u);
    // The camera and the DELETE word are both matched regardless of case.
    make({s("lab"), s("delete")});
    EXPECT_TRUE(w.flatObjects.empty());
    make({s("LAB"), s("DELETE")});  // nothing left: no change, no warning
    EXPECT_TRUE(w.warnings().empty());
}

TEST_F(FlatObjectsTest, MissingScreenValuesAreZero) {
    make({s("LAB"), s("SPARK"), n(7)});
    ASSERT_EQ(w.flatObjects.size(), 1u);
    EXPECT_EQ(w.flatObjects[0].screen, (FlatObject::Screen{7, 0, 0}));
}

TEST_F(FlatObjectsTest, PointAnchorIsProjectedThroughTheDrawingCamera) {
    // TITLE's way point DOOR is at (55, 0, 0).
    make({s("LAB"), s("ONE"), s("door"), n(1), n(2), n(3)});
    // The three numbers given after door are not used, because a point anchor leaves screen unset.
    make({s("LAB"), s("ONE"), s("NOWHERE")});  // names nothing: dropped without a warning
    ASSERT_EQ(w.flatObjects.size(), 1u);
    EXPECT_EQ(w.flatObjects[0].point, (IntVec3{55, 0, 0}));
    EXPECT_FALSE(w.flatObjects[0].screen);
    EXPECT_TRUE(w.warnings().empty());

    // Depth is 0 - (-1000) = 1000. z is 0, so y stays at the picture's vertical centre, 100.
    const auto cels = w.flatCels(lookingNorth({0, -1000, 0}));
    ASSERT_EQ(cels.size(), 1u);
    EXPECT_EQ(cels[0].x, 171);  // 160 + 204.5 * 55 / 1000 = 171.2475, truncated
    EXPECT_EQ(cels[0].y, 100);
    EXPECT_EQ(cels[0].depth, 1000.0);

    // Behind the camera, on its plane, or so near that the picture position passes 1e9: not drawn
    // in that drawing only.
    EXPECT_TRUE(w.flatCels(lookingNorth({0, 1000, 0})).empty());
    EXPECT_TRUE(w.flatCels(lookingNorth({0, 0, 0})).empty());
    // The depth is 1e-9, so 204.5 * 55 / 1e-9 goes far past 1e9 and the cel is dropped.
    EXPECT_TRUE(w.flatCels(lookingNorth({0, -1e-9, 0})).empty());
    // A NaN camera position also gives no cel.
    EXPECT_TRUE(w.flatCels(lookingNorth({std::numeric_limits<double>::quiet_NaN(), -1000, 0})).empty());
    // A skipped drawing leaves the object in place, so a sane camera draws it again.
    EXPECT_EQ(w.flatCels(lookingNorth({0, -1000, 0})).size(), 1u);
}

TEST_F(FlatObjectsTest, ScreenAnchorsBeyondTheCelRangeAreClampedNotWrapped) {
    // The extreme int64 anchors would wrap if they were narrowed to int directly.
    make({s("LAB"), s("SPARK"), n(std::numeric_limits<std::int64_t>::min()), n(std::numeric_limits<std::int64_t>::max())});
    const auto cels = w.flatCels(lookingNorth({0, 0, 0}));
    ASSERT_EQ(cels.size(), 1u);
    EXPECT_EQ(cels[0].x, std::numeric_limits<int>::min());
    // y is 3 below the int maximum, which is half of h 6, so the half-height is still subtracted
    // after the clamp.
    EXPECT_EQ(cels[0].y, std::numeric_limits<int>::max() - 3);  // h 6
}

TEST_F(FlatObjectsTest, RefusalsWarnOnceAndAddNothing) {
    struct Case {
        std::vector<ScriptValue> args;
        std::string warning;
    };
    const std::vector<Case> cases{
        {{}, "MAKEFLATOBJECT: needs a CAM and a sequence"},
        {{s("LAB"), n(1), n(2)}, "MAKEFLATOBJECT: needs a CAM and a sequence"},
        {{s("LAB"), s("FIZZLE")}, "MAKEFLATOBJECT LAB FIZZLE: no such sequence"},
        // The sequence is upper-cased and the sprite's name matched exactly.
        {{s("LAB"), s("spar")}, "MAKEFLATOBJECT LAB SPAR: no such sequence"},
        {{s("LAB"), s("SPARKS")}, "MAKEFLATOBJECT LAB SPARKS: no such sequence"},
        {{s("NOROOM"), s("SPARK")}, "MAKEFLATOBJECT NOROOM SPARK: no such sequence"},
        // The camera name never leaves the game's ROOMS folder.
        {{s("../LAB"), s("SPARK")}, "MAKEFLATOBJECT ../LAB SPARK: no such sequence"},
        {{s("ROOMS/../LAB"), s("SPARK")}, "MAKEFLATOBJECT ROOMS/../LAB SPARK: no such sequence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        const std::size_t before = w.warnings().size();
        // Each refusal is issued twice. The count below checks that the same text is warned only
        // once.
        make(c.args);
        make(c.args);
        EXPECT_TRUE(w.flatObjects.empty());
        const auto& warnings = w.warnings();
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), c.warning), 1);
        // The second call must add no further warning at all, not even a different text.
        EXPECT_LE(warnings.size(), before + 1);
    }
}

TEST_F(FlatObjectsTest, ScriptStatementReachesTheWorldAndALevelLoadClearsThem) {
    // The lower-case quoted arguments still give the upper-cased camera LAB.
    h.addScript("{ FLATS\n\tMAKEFLATOBJECT \"lab\" \"pair\" 1 2 3\n}\n", "FLATS.scr");
    h.run("FLATS");
    ASSERT_EQ(w.flatObjects.size(), 1u);
    EXPECT_EQ(w.flatObjects[0].cam, "LAB");
    h.addScript("{ AWAY\n\tLOADLEVEL \"CELLAR\"\n}\n", "AWAY.scr");
    h.run("AWAY");
    // The flat objects are gone two ticks after the level load.
    h.tick(2);
    EXPECT_TRUE(h.world().flatObjects.empty());
}

}  // namespace
}  // namespace quarvane
