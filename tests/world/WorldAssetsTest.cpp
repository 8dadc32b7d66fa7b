/*
 * Tests the per-type asset wrapper that a figure reads to pose itself. It checks the foot offset
 * taken from the skeleton, motion lookup by a name in any case, and a pose cache keyed by motion
 * name and frame index. Blended in-between poses are built fresh on each call and never enter that
 * cache. The last test pins how `blendFrames` rounds its values and pairs limbs.
 */
#include <gtest/gtest.h>

#include "formats/SkeletonPose.h"
#include "world/WorldAssets.h"
#include "WorldFixture.h"

namespace quarvane {
namespace {

using testing::sampleCosTable;
using testing::sampleWorldAssets;

TEST(WorldAssets, HoldsTheTypeAndItsFootOffset) {
    const auto wa = sampleWorldAssets();
    EXPECT_EQ(wa->footOffset, footDepth(wa->assets->skeleton, sampleCosTable()));
    EXPECT_GT(wa->footOffset, 0);
    ASSERT_NE(wa->motion("walk"), nullptr);
    EXPECT_EQ(wa->motion("walk"), wa->assets->motion("WALK"));
    EXPECT_EQ(wa->motion("RUN"), nullptr);
    EXPECT_TRUE(wa->cache().empty());
}

TEST(WorldAssets, PoseIsCachedUnderNameAndClampedIndex) {
    const auto wa = sampleWorldAssets();
    const Motion& walk = *wa->motion("WALK");

    // The first call for a frame poses it and stores the list, and later calls for the same frame
    // return that same stored list.
    const std::vector<Vec3d>& second = wa->pose(walk, 1);
    EXPECT_EQ(second, wa->assets->pose(walk.frames[1]));
    EXPECT_EQ(&wa->pose(walk, 1), &second);  // the cached list itself
    // An index past the frames (as after a form change) poses the last frame, cached under its index.
    EXPECT_EQ(&wa->pose(walk, 7), &second);
    EXPECT_EQ(wa->pose(walk, -3), wa->assets->pose(walk.frames[0]));
    std::vector<std::string> keys;
    for (const auto& [key, unused] : wa->cache()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"WALK#0", "WALK#1"}));

    // A motion with no frames poses to an empty list, with or without a fraction, and does not
    // fail.
    Motion empty;
    empty.name = "NONE";
    EXPECT_TRUE(wa->pose(empty, 0).empty());
    EXPECT_TRUE(wa->pose(empty, 0, 0.5).empty());
}

TEST(WorldAssets, PoseWithAFraction) {
    const auto wa = sampleWorldAssets();
    const Motion& walk = *wa->motion("WALK");

    EXPECT_EQ(wa->pose(walk, 0, 0), wa->pose(walk, 0));
    EXPECT_EQ(wa->pose(walk, 1, 0.5), wa->pose(walk, 1));  // the last frame has no next one
    const std::size_t cached = wa->cache().size();
    const std::vector<Vec3d> halfway = wa->pose(walk, 0, 0.5);
    EXPECT_EQ(halfway, wa->assets->pose(blendFrames(walk.frames[0], walk.frames[1], 0.5)));
    EXPECT_NE(halfway, wa->pose(walk, 0));
    EXPECT_EQ(wa->cache().size(), cached);  // blended poses are not cached
}

TEST(WorldAssets, BlendTruncatesTowardZeroAndPairsLimbsUpToTheShorterList) {
    MotionFrame a;
    a.pos = {0, 10, 30};
    a.rootAngle = {1, 2, 3};
    a.limbs = {{32, 0, -7}, {5, 5, 5}};
    MotionFrame b;
    b.pos = {-5, 13, 31};
    b.rootAngle = {9, 9, 9};
    b.limbs = {{-32, -3, 100}};

    // The limbs pair only up to the shorter list, so a's second limb is dropped. Each value
    // truncates toward zero: (0 + -32) / 2 = 0 with 32, -3 * 0.5 = -1.5 gives -1, and -7 + 107 *
    // 0.5 = 46.5 gives 46. The root angle is copied from a.
    const MotionFrame m = blendFrames(a, b, 0.5);
    EXPECT_EQ(m.pos, (Vec3i{-2, 11, 30}));  // -2.5 truncates to -2, not -3
    EXPECT_EQ(m.rootAngle, a.rootAngle);
    EXPECT_EQ(m.limbs, (std::vector<Vec3i>{{0, -1, 46}}));  // angles as plain numbers, no wrap
    EXPECT_EQ(blendFrames(a, b, 0.3).limbs[0][0], 12);       // 32 - 19.2
}

}  // namespace
}  // namespace quarvane
