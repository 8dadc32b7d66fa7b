#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/IntMath.h"
#include "world/MotionMaths.h"

namespace quarvane {
namespace {

constexpr std::int64_t MIN = kInt64Min;
constexpr std::int64_t MAX = kInt64Max;

TEST(MotionMaths, FloorDiv) {
    struct Case {
        std::int64_t a, b, expected;
    };
    const Case cases[] = {{7, 2, 3}, {-7, 2, -4}, {-8, 2, -4}, {-1, 512, -1}, {511, 512, 0}, {5, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(floorDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(MotionMaths, ApproxLength) {
    struct Case {
        std::int64_t x, y, z, expected;
    };
    const Case cases[] = {
        {3, 4, 0, 4},  // not 5
        {100, 100, 100, 159},
        {1000, 500, 250, 1234},
        {-10, 0, 0, 10},
        {250, -1000, 500, 1234},  // the order of the arguments does not matter
    };
    for (const Case& c : cases) EXPECT_EQ(approxLength(c.x, c.y, c.z), c.expected) << c.x << ", " << c.y << ", " << c.z;
    // Far outside play: defined, and the smallest integer counts as the largest.
    EXPECT_EQ(approxLength(MIN, 0, 0), MAX);
    EXPECT_EQ(approxLength(MIN, MIN, MIN), approxLength(MAX, MAX, MAX));
}

TEST(MotionMaths, Length2d) {
    struct Case {
        std::int64_t x, y, expected;
    };
    const Case cases[] = {
        {0, 0, 0},          {3, 4, 5},       {-3, -4, 5},
        {1, 1, 1},          {4095, 0, 4094},  // the squares lose their low 8 bits after scaling
        {5000, 5000, 7071}, {300000, 400000, 500000},
        {100, 7, 100},      {0, -4096, 4096},
    };
    for (const Case& c : cases) EXPECT_EQ(length2d(c.x, c.y), c.expected) << c.x << ", " << c.y;

    // Plain wrapping would keep |INT64_MIN| negative and scale it up for ever; both ends finish.
    EXPECT_EQ(length2d(MIN, 0), length2d(MAX, 0));
    EXPECT_EQ(length2d(0, MIN), length2d(MAX, 0));
    EXPECT_EQ(length2d(MIN, MIN), length2d(MAX, MAX));
    (void)length2d(MAX, 1);
}

TEST(MotionMaths, PlanDistance) {
    EXPECT_EQ(planDistance({3, 4, 100}, {0, 0, -7}), 5);  // heights do not count
    EXPECT_EQ(planDistance({0, 0, 0}, {1.5, 1.5, 0}), 2);  // 2.12 truncated
    EXPECT_EQ(planDistance({-1, 0, 0}, {-1, -0.9, 0}), 0);
}

TEST(MotionMaths, Isqrt) {
    struct Case {
        std::int64_t n, expected;
    };
    const Case cases[] = {
        {-5, -5},
        {0, 0},
        {1, 1},
        {2, 1},
        {17, 4},
        {std::int64_t{1} << 62, std::int64_t{1} << 31},
        {MAX, 3037000499},  // (r + 1)^2 would overflow
        {3037000499LL * 3037000499LL, 3037000499},
        {3037000499LL * 3037000499LL - 1, 3037000498},  // the double root rounds up to the next integer
        {MIN, MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(isqrt(c.n), c.expected) << c.n;
}

TEST(MotionMaths, VelocityStep) {
    const std::vector<std::int64_t> v{512, -512, 100};
    struct Case {
        std::int64_t dt8;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {100, {100, -100, 19}},
        {512, {512, -512, 100}},                     // one tick: unchanged
        {256, {256, -256, 50}},                      // halved
        {1024, {1024, -1024, 200}},                  // doubled
        {0, {0, 0, 0}},                              // factor 0
        {1, {0, 0, 0}},                              // factor 0
        {15361, {512 * 7680, -512 * 7680, 768000}},  // rate 0: the factor sticks at 1966080
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dt8 " + std::to_string(c.dt8));
        EXPECT_EQ(velocityStep(v, c.dt8), c.expected);
        EXPECT_EQ(velocityStep(IntVec3{v[0], v[1], v[2]}, c.dt8), (IntVec3{c.expected[0], c.expected[1], c.expected[2]}));
    }
    // Halving rounds toward minus infinity; the list keeps its length; components are cut to 32 bits.
    EXPECT_EQ(velocityStep(std::vector<std::int64_t>{-1, 1, -3, 7}, 256), (std::vector<std::int64_t>{-1, 0, -2, 3}));
    EXPECT_TRUE(velocityStep(std::vector<std::int64_t>{}, 100).empty());
    EXPECT_EQ(velocityStep(IntVec3{std::int64_t{1} << 31, MIN, MAX}, 512), (IntVec3{-(std::int64_t{1} << 31), 0, -1}));
    EXPECT_EQ(velocityStep(IntVec3{1, 1, 1}, MIN), (IntVec3{7680, 7680, 7680}));  // rate 0, as above 15360
}

TEST(MotionMaths, ScaleStep) {
    const std::vector<std::int64_t> v{100, -100, 7};
    struct Case {
        std::int64_t a, b;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {3, 2, {150, -150, 10}},
        {1, 3, {33, -33, 2}},
        {5, 0, {0, 0, 0}},  // b = 0 gives 0, never a trap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
        EXPECT_EQ(scaleStep(v, c.a, c.b), c.expected);
        EXPECT_EQ(scaleStep(IntVec3{v[0], v[1], v[2]}, c.a, c.b), (IntVec3{c.expected[0], c.expected[1], c.expected[2]}));
    }
    // a x c is cut to 32 bits before the division.
    EXPECT_EQ(scaleStep(IntVec3{65536, 65537, MIN}, 65536, 1), (IntVec3{0, 65536, 0}));
}

TEST(MotionMaths, PushOut) {
    struct Case {
        Vec3d target, other;
        std::int64_t r;
        Vec3d expected;
    };
    const Case cases[] = {
        {{0, 0, 5}, {3, 0, 9}, 10, {-6, 0, 5}},
        {{0, 0, 5}, {30, 0, 9}, 10, {0, 0, 5}},             // far enough: unchanged
        {{0.75, 0.5, 5}, {30, 0, 9}, 10, {0.75, 0.5, 5}},   // unchanged means the very target
        {{3.7, -2.2, 1}, {3.2, -2.9, 4}, 10, {3, -2, 1}},  // L = 0: the other's whole x and y
        {{0, 0, 5}, {0, 3, 9}, 10, {0, -6, 5}},
        {{0.9, -0.9, 2}, {-3.5, 4.5, 7}, 10, {3, -4, 2}},  // whole numbers, on the far side
    };
    for (const Case& c : cases) {
        const Vec3d got = pushOut(c.target, c.other, c.r);
        EXPECT_EQ(got, c.expected) << c.target[0] << "," << c.target[1] << " from " << c.other[0] << "," << c.other[1];
    }
    // Hostile positions give a defined answer.
    const double nan = std::nan("");
    EXPECT_EQ(pushOut({nan, 1e300, 3}, {0, 0, 0}, 10)[2], 3);
    (void)pushOut({0, 0, 0}, {-1e300, 1e300, 0}, MAX);
}

}  // namespace
}  // namespace quarvane
