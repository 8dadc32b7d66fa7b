/*
 * Checks fixed-point rotation built on a 361-entry cosine byte table read out of the game
 * executable, where 256 stands for 1. cos8 and sin8 map an angle, at 64 units per quarter degree,
 * onto table entries by quadrant. fixedScale multiplies and shifts, and rot8 and rotate8 turn
 * matrix rows with those values. The marker table makes any wrong index show as a wrong number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "formats/FixedRotation.h"
#include "formats/Mat3.h"
#include "support/ExecutableWriter.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using testing::executableWithCosineTable;
using testing::plausibleCosineBytes;

using testing::errorOf;

// A table whose neighbouring entries all differ, so a wrong index shows.
std::array<std::uint8_t, 361> markerBytes() {
    std::array<std::uint8_t, 361> bytes{};
    // Neighbouring entries differ by 5 modulo 256: entry 1 is 8, entry 359 is 6 and entry 360 is
    // 11.
    for (int q = 0; q < 361; ++q) bytes[q] = static_cast<std::uint8_t>((q * 5 + 3) % 256);
    return bytes;
}

TEST(CosTable, ReadFromTheExecutable) {
    const Bytes exe = executableWithCosineTable(markerBytes());
    const CosTable table = cosTable(exe);
    for (int q = 0; q < 361; ++q) ASSERT_EQ(table[q], (q * 5 + 3) % 256) << q;

    const Bytes shortExe(exe.begin(), exe.end() - 1);
    // All 361 bytes must exist where the table sits; one byte less fails, as does an empty file.
    EXPECT_EQ(errorOf([&] { cosTable(shortExe); }), "QUARVANE.EXE too short for the cosine table");
    EXPECT_EQ(errorOf([&] { cosTable(Bytes{}); }), "QUARVANE.EXE too short for the cosine table");
}

TEST(CosTable, Cos8AndSin8InEveryQuadrant) {
    const CosTable t = cosTable(executableWithCosineTable(markerBytes()));
    struct Case {
        std::int64_t angle;
        std::int64_t cos, sin;
    };
    // 360 quarter degrees of 64 units make a right angle (23040), so a full turn is 1440 quarter
    // degrees. In the first quadrant, quarter degree q has cos t[q] and sin t[360 - q], except
    // that q = 0 gives cos 256; later quadrants swap and negate these.
    const std::int64_t quarterDeg = 64, ninety = 23040;
    // INT64_MIN is -2^63, which is -2^57 quarter degrees; 2^57 mod 1440 is 512, so the angle lands
    // on 1440 - 512 = 928. That is 720 + 208, in the third quadrant, giving -t[208] and -t[152].
    const Case cases[] = {
        {0, 256, t[360]},
        {63, 256, t[360]},  // cut down to the quarter degree
        {quarterDeg, t[1], t[359]},
        {ninety - 1, t[359], t[1]},
        {ninety, -t[360], 256},
        {ninety + quarterDeg, -t[359], t[1]},
        {2 * ninety, -256, -t[360]},
        {2 * ninety + quarterDeg, -t[1], -t[359]},
        {3 * ninety, t[360], -256},
        {3 * ninety + quarterDeg, t[359], -t[1]},
        {-1, t[1], -t[359]},  // quarter degree 1439
        {4 * ninety, 256, t[360]},
        {-4 * ninety - 1, t[1], -t[359]},
        {INT64_MIN, -t[208], -t[152]},  // quarter degree 928, no overflow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cos8(t, c.angle), c.cos) << c.angle;
        EXPECT_EQ(sin8(t, c.angle), c.sin) << c.angle;
    }
}

TEST(FixedRotation, ScaleShiftsTowardMinusInfinityAndCutsTo32Bits) {
    // (a × b) >> 8 rounds toward minus infinity, so -1 stays -1 and 255 becomes 0.
    EXPECT_EQ(fixedScale(-1, 1), -1);
    EXPECT_EQ(fixedScale(255, 1), 0);
    EXPECT_EQ(fixedScale(256, -300), -300);
    // 2^40 >> 8 is 2^32, whose low 32 bits are 0; 2^39 >> 8 is 2^31, which as a signed 32-bit
    // value is INT32_MIN.
    EXPECT_EQ(fixedScale(std::int64_t{1} << 40, 1), 0);
    EXPECT_EQ(fixedScale(std::int64_t{1} << 39, 1), INT32_MIN);
    EXPECT_EQ(fixedScale(INT64_MAX, INT64_MAX), 0);  // wraps, never overflows
}

TEST(FixedRotation, Rot8LeavesSmallAnglesAndTurnsFromAQuarterDegree) {
    const CosTable t = cosTable(executableWithCosineTable());
    for (std::int64_t angle : {55, -55, 0}) {
        FixedMat3 m = fixedIdentity;
        rot8(t, m, angle, 0, 1, 1);
        EXPECT_EQ(m, fixedIdentity) << angle;
    }
    FixedMat3 m = fixedIdentity;
    // Angle 64 is quarter degree 1, and the default table gives t[1] = 255 and t[359] = 1. The
    // last three arguments pick the two rows and which one receives the positive sine.
    rot8(t, m, 64, 0, 1, 1);
    EXPECT_EQ(m, (FixedMat3{{{255, 1, 0}, {-1, 255, 0}, {0, 0, 256}}}));
    m = fixedIdentity;
    rot8(t, m, 56, 0, 2, -1);
    EXPECT_EQ(m, (FixedMat3{{{256, 0, 0}, {0, 256, 0}, {0, 0, 256}}}));  // quarter degree 0: cos 256, sin T[360] = 0
    m = fixedIdentity;
    rot8(t, m, 64, 0, 2, -1);
    EXPECT_EQ(m, (FixedMat3{{{255, 0, -1}, {0, 256, 0}, {1, 0, 255}}}));

    // From -56 down to -63 the angle turns, in quarter degree 1439 (rounded toward minus infinity):
    // cos T[1], sin -T[359].
    const CosTable marked = cosTable(executableWithCosineTable(markerBytes()));
    ASSERT_EQ(marked[1], 8);
    ASSERT_EQ(marked[359], 6);
    // floor(-56 / 64) is -1, which is quarter degree 1439, so every angle from -56 to -63 gives
    // cos t[1] = 8 and sin -t[359] = -6, while -55 is skipped.
    for (std::int64_t angle = -56; angle >= -63; --angle) {
        m = fixedIdentity;
        rot8(marked, m, angle, 0, 1, 1);
        EXPECT_EQ(m, (FixedMat3{{{8, -6, 0}, {6, 8, 0}, {0, 0, 256}}})) << angle;
    }
    m = fixedIdentity;
    rot8(marked, m, -55, 0, 1, 1);
    EXPECT_EQ(m, fixedIdentity);
}

TEST(FixedRotation, Rotate8CutsToWholeDegrees) {
    const CosTable t = cosTable(executableWithCosineTable());
    struct Case {
        std::int32_t z;
        int quarterDegrees;  // signed turn of rows 0 and 1
    };
    // floor(45v / 32) degrees: 1 -> 1, 2 -> 2, -1 -> -2, and a whole turn more changes nothing.
    const Case cases[] = {{1, 4}, {2, 8}, {-1, -8}, {257, 4}, {-257, -8}};
    for (const auto& c : cases) {
        FixedMat3 m = fixedIdentity;
        rotate8(t, m, {0, 0, c.z});
        // Expected cos and sin come from the table by quarter degree, with the sine negated for a
        // negative turn.
        const std::int64_t cq = t[std::abs(c.quarterDegrees)];
        const std::int64_t sq = (c.quarterDegrees < 0 ? -1 : 1) * t[360 - std::abs(c.quarterDegrees)];
        EXPECT_EQ(m[0], (std::array<std::int64_t, 3>{cq, sq, 0})) << c.z;
        EXPECT_EQ(m[1], (std::array<std::int64_t, 3>{-sq, cq, 0})) << c.z;
    }
}

TEST(FixedRotation, Rotate8FollowsTheFloatingPointAxesAndSigns) {
    const CosTable t = cosTable(executableWithCosineTable());
    for (int axis = 0; axis < 3; ++axis) {
        Vec3i angles{0, 0, 0};
        // rotate8 uses 256 units per turn (45 × 256 / 32 = 360 degrees), so 64 is exactly 90
        // degrees and the float matrix scaled by 256 rounds to the same integers.
        angles[axis] = 64;  // a quarter turn: exactly 90 degrees
        FixedMat3 m = fixedIdentity;
        rotate8(t, m, angles);
        const Mat3 expected = Mat3::identity.rotated(64, axis);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(m[i][k], std::lround(expected.r[i][k] * 256)) << axis << " " << i << k;
    }
}

}  // namespace
}  // namespace quarvane
