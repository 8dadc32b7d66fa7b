#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "formats/JointAngleTable.h"
#include "formats/Mat3.h"

namespace quarvane {
namespace {

double libraryCos(int k) { return std::cos((2.0 * k) * std::numbers::pi * 0.00390625); }
double librarySin(int k) { return std::sin((2.0 * k) * std::numbers::pi * 0.00390625); }

std::int64_t ulpDistance(double a, double b) {
    auto key = [](double d) {
        const auto bits = std::bit_cast<std::int64_t>(d);
        return bits < 0 ? INT64_MIN - bits : bits;
    };
    const std::int64_t ka = key(a), kb = key(b);
    return ka > kb ? ka - kb : kb - ka;
}

TEST(Mat3, CosSinComesFromTheStoredTableInsideItsBand) {
    auto [c64, s64] = Mat3::cosSin(64);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c64), JointAngleTable::cosBits[64 + 256]);
    EXPECT_EQ(s64, 1.0);
    EXPECT_NE(c64, 0.0);
    EXPECT_LT(std::abs(c64), 1e-15);

    // Minus one full turn: the library sine of the double -2 pi is a tiny non-zero value.
    auto [cTurn, sTurn] = Mat3::cosSin(-256);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(sTurn), JointAngleTable::sinBits[0]);
    EXPECT_EQ(cTurn, 1.0);
    EXPECT_NE(sTurn, 0.0);
    EXPECT_LT(std::abs(sTurn), 1e-15);

    // Outside the band the values are computed from the same expression.
    auto [c512, s512] = Mat3::cosSin(512);
    EXPECT_EQ(c512, libraryCos(512));
    EXPECT_EQ(s512, librarySin(512));
    EXPECT_EQ(Mat3::cosSin(-257).second, librarySin(-257));
}

TEST(Mat3, StoredTableAgreesWithTheMathLibraryToTheLastBit) {
    // Another libm may round a few entries the other way; more than one unit in the last place
    // would mean a damaged table.
    for (int i = 0; i < JointAngleTable::count; ++i) {
        const int k = i + JointAngleTable::first;
        EXPECT_LE(ulpDistance(JointAngleTable::cosAt(i), libraryCos(k)), 1) << "cos " << k;
        EXPECT_LE(ulpDistance(JointAngleTable::sinAt(i), librarySin(k)), 1) << "sin " << k;
    }
}

TEST(Mat3, QuarterTurnAboutEachAxis) {
    struct Case {
        int axis;
        Mat3 expected;
    };
    const Case cases[] = {
        {0, {{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}}},
        {1, {{{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}}},
        {2, {{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}}},
    };
    for (const auto& c : cases) {
        const Mat3 m = Mat3::identity.rotated(64, c.axis);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.r[i][k], c.expected.r[i][k], 1e-15) << c.axis << " " << i << k;
    }
    EXPECT_EQ(Mat3::identity.rotated(64, 7), Mat3::identity);
}

TEST(Mat3, InverseApplyUndoesApply) {
    const Mat3 frame = Mat3::identity.rotated(37, 2).rotated(-90, 0).rotated(300, 1);
    const Vec3d v{12.5, -7.0, 3.25};
    const Vec3d back = frame.inverseApply(frame.apply(v));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], v[k], 1e-12);
    // apply maps the local axes onto the rows.
    const Vec3d y = frame.apply({0, 1, 0});
    for (int k = 0; k < 3; ++k) EXPECT_EQ(y[k], frame.r[1][k]);
}

}  // namespace
}  // namespace quarvane
