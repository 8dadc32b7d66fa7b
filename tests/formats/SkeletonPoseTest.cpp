#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formats/SkeletonPose.h"
#include "support/ExecutableWriter.h"

namespace quarvane {
namespace {

Limb limb(std::int32_t parent, Vec3i rest, std::int32_t length, Vec3i offset = {0, 0, 0}, Vec3i angle = {0, 0, 0}) {
    Limb l;
    l.name = "L";
    l.parent = parent;
    l.rest = rest;
    l.angle = angle;
    l.length = length;
    l.offset = offset;
    return l;
}

Skeleton skeletonOf(std::vector<Limb> limbs) {
    Skeleton s;
    s.limbs = std::move(limbs);
    return s;
}

void expectNear(const Vec3d& actual, const Vec3d& expected, const char* what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-9) << what << " component " << k;
}

TEST(SkeletonPose, RootStandsAtTheFrameHeightAndChildrenStartAtTheParentEnd) {
    // The second limb's start is the first limb's end.
    const Skeleton s = skeletonOf({limb(-1, {0, 0, 0}, 20, {0, 10, 0}), limb(0, {0, 0, 0}, 5)});
    MotionFrame frame;
    frame.pos = {7, -3, 100};       // only z enters
    frame.rootAngle = {64, 64, 64};  // does not enter
    const SolvedPose posed = solve(s, frame);
    expectNear(posed.start[0], {0, 10, 100}, "root start");
    expectNear(posed.start[1], {0, 30, 100}, "root end");
    expectNear(solve(s).start[1], {0, 30, 0}, "rest end");
}

TEST(SkeletonPose, FrameRotationsTurnAfterTheRestRotation) {
    // A quarter turn about z points the limb's second axis along -x.
    const Skeleton rested = skeletonOf({limb(-1, {0, 0, 64}, 10), limb(0, {0, 0, 0}, 0, {0, 3, 0})});
    const Skeleton plain = skeletonOf({limb(-1, {0, 0, 0}, 10), limb(0, {0, 0, 0}, 0, {0, 3, 0})});
    MotionFrame frame;
    frame.limbs = {{0, 0, 64}};  // one rotation only: limb 1 keeps its rest
    const SolvedPose a = solve(rested);
    const SolvedPose b = solve(plain, frame);
    for (int l = 0; l < 2; ++l) {
        expectNear(a.start[l], b.start[l], "start");
        for (int i = 0; i < 3; ++i) expectNear(a.rot[l].r[i], b.rot[l].r[i], "row");
    }
    // The child's offset is taken in the parent's turned frame: 3 along the parent's own y axis.
    expectNear(a.start[1], {-13, 0, 0}, "child start");
}

// Both solvers turn a limb about z, then x, then y. Quarter turns give exact rows; swapping any two
// of the axes gives other rows in every case.
TEST(SkeletonPose, RotationsAboutSeveralAxesTurnZThenXThenY) {
    const double h = std::sqrt(0.5);
    struct Case {
        Vec3i angles;  // x, y, z
        std::array<Vec3d, 3> rows;
    };
    const Case cases[] = {
        {{64, 0, 64}, {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}},
        {{64, 64, 0}, {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}},
        {{0, 64, 64}, {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}}},
        {{64, 64, 64}, {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}}},
        {{64, 0, 32}, {{{h, h, 0}, {0, 0, 1}, {h, -h, 0}}}},
    };
    const CosTable t = cosTable(testing::executableWithCosineTable());
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.angles[0]) + "," + std::to_string(c.angles[1]) + "," +
                                 std::to_string(c.angles[2]);
        MotionFrame frame;
        frame.limbs = {c.angles};
        const SolvedPose byRest = solve(skeletonOf({limb(-1, c.angles, 10)}));
        const SolvedPose byFrame = solve(skeletonOf({limb(-1, {0, 0, 0}, 10)}), frame);
        const FixedPose fixedByRest = solveFixed(skeletonOf({limb(-1, c.angles, 10)}), t);
        const FixedPose fixedByAngle = solveFixed(skeletonOf({limb(-1, {0, 0, 0}, 10, {}, c.angles)}), t);
        for (int i = 0; i < 3; ++i) {
            expectNear(byRest.rot[0].r[i], c.rows[i], ("rest " + what).c_str());
            expectNear(byFrame.rot[0].r[i], c.rows[i], ("frame " + what).c_str());
            for (int k = 0; k < 3; ++k) {
                // 256 x cos 45 degrees is 181.02; the game's table holds 181.
                const std::int64_t fixed = std::lround(c.rows[i][k] * 256);
                EXPECT_EQ(fixedByRest.mat[0][i][k], fixed) << "fixed rest " << what << " row " << i << " col " << k;
                EXPECT_EQ(fixedByAngle.mat[0][i][k], fixed) << "fixed angle " << what << " row " << i << " col " << k;
            }
        }
    }
}

// A child's offset runs along its parent's rows (x times row 0, y times row 1, z times row 2); a
// parent turned about two axes has rows that differ from its columns.
TEST(SkeletonPose, ChildOffsetsRunAlongTheTurnedParentsRows) {
    // Parent rows (0, 1, 0), (0, 0, -1), (-1, 0, 0): it points straight down, 20 long.
    const Skeleton s = skeletonOf({limb(-1, {-64, 0, 64}, 20), limb(0, {0, 0, 0}, 4, {1, 2, 3})});
    const CosTable t = cosTable(testing::executableWithCosineTable());
    const FixedPose fixed = solveFixed(s, t);
    EXPECT_EQ(fixed.pos[0], (FixedPoint3{0, 0, -20}));
    // Start (0, 0, -20) + (0, 1, 0) + 2 x (0, 0, -1) + 3 x (-1, 0, 0), then 4 along row 1.
    EXPECT_EQ(fixed.pos[1], (FixedPoint3{-3, 1, -26}));
    const SolvedPose solved = solve(s);
    expectNear(solved.start[1], {-3, 1, -22}, "child start");
    // Top -20; limb 0 drops 20 more (its row 1 z of -1 times its length), the child's end reaches
    // -26 and with that drop -46.
    EXPECT_EQ(footDepth(s, t), 26);
}

TEST(SkeletonPose, ParentsThatAreNotEarlierLimbsAreRoots) {
    const Skeleton s = skeletonOf({limb(0, {0, 0, 0}, 4, {1, 0, 0}), limb(7, {0, 0, 0}, 4, {2, 0, 0}),
                                   limb(-30000, {0, 0, 0}, 4, {3, 0, 0})});
    const SolvedPose posed = solve(s);
    expectNear(posed.start[0], {1, 0, 0}, "self parent");
    expectNear(posed.start[1], {2, 0, 0}, "later parent");
    expectNear(posed.start[2], {3, 0, 0}, "negative parent");
    const FixedPose fixed = solveFixed(s, cosTable(testing::executableWithCosineTable()));
    EXPECT_EQ(fixed.pos[1], (FixedPoint3{2, 4, 0}));
}

TEST(SkeletonPose, PoseMovesVerticesWithTheirLimbs) {
    const Skeleton s = skeletonOf({limb(-1, {0, 0, 0}, 10), limb(0, {0, 0, 0}, 10)});
    const std::vector<Vec3d> verts{{0, 5, 0}, {1, 12, 0}, {4, 4, 4}, {9, 9, 9}};
    const std::vector<std::int32_t> links{0, 1, 2};  // the third names no limb; the fourth has no link
    MotionFrame frame;
    frame.pos = {0, 0, 50};
    frame.limbs = {{0, 0, 64}, {0, 0, 0}};
    const std::vector<Vec3d> posed = pose(s, verts, links, frame);
    ASSERT_EQ(posed.size(), 3u);
    expectNear(posed[0], {-5, 0, 50}, "vertex on the turned root");
    // Limb 1 starts at the turned root's end (-10, 0, 50) and turns with it: local (1, 2, 0).
    expectNear(posed[1], {-12, 1, 50}, "vertex on the child");
    expectNear(posed[2], {4, 4, 4}, "vertex without a limb stays");
}

TEST(SkeletonPose, FootDepth) {
    const CosTable t = cosTable(testing::executableWithCosineTable());
    struct Case {
        const char* what;
        std::vector<Limb> limbs;
        std::int64_t depth;
    };
    const Case cases[] = {
        {"no limbs", {}, 0},
        {"one limb of length 0", {limb(-1, {0, 0, 0}, 0)}, 0},
        {"a leg turned down from the body", {limb(-1, {0, 0, 0}, 50), limb(0, {-64, 0, 0}, 30)}, 30},
        {"the skeleton's own angle turns too", {limb(-1, {0, 0, 0}, 50), limb(0, {0, 0, 0}, 30, {}, {-64, 0, 0})}, 30},
        {"a leg turned up", {limb(-1, {0, 0, 0}, 50), limb(0, {64, 0, 0}, 30)}, 0},
        // Limb 0 points down 40: its own end sets the top, and its drop is counted once more.
        {"a tilted first limb", {limb(-1, {-64, 0, 0}, 40)}, 40},
    };
    for (const auto& c : cases) EXPECT_EQ(footDepth(skeletonOf(c.limbs), t), c.depth) << c.what;

    const FixedPose leg = solveFixed(skeletonOf(cases[2].limbs), t);
    EXPECT_EQ(leg.pos[1], (FixedPoint3{0, 50, -30}));
    EXPECT_EQ(leg.mat[1], (FixedMat3{{{256, 0, 0}, {0, 0, -256}, {0, 256, 0}}}));
}

}  // namespace
}  // namespace quarvane
