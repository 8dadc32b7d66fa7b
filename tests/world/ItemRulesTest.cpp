#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "world/ItemRules.h"

namespace quarvane {
namespace {

using Numbers = std::map<std::string, std::int64_t>;

TEST(ItemRules, ParseNumbers) {
    const struct {
        std::vector<std::string> words;
        Numbers expected;
    } cases[] = {
        {{"90", "0", "45"}, {{"I", 90}, {"J", 0}, {"K", 45}}},
        {{"10X", "-5y", "30LENGTH"}, {{"X", 10}, {"Y", -5}, {"LENGTH", 30}}},
        // Names of anything but letters, a sign other than "-", and a name before the number.
        {{"12A_B", "+5X", "X5"}, {}},
        // A bare number from the fourth word on has no name to go under.
        {{"5", "6", "7", "8"}, {{"I", 5}, {"J", 6}, {"K", 7}}},
        // Positions count every word, the ignored ones too.
        {{"WORD", "-", "3"}, {{"K", 3}}},
        // A later word of the same name wins; digits stop at the first other character.
        {{"1Z", "2Z", "4ZÉ"}, {{"Z", 2}, {"ZÉ", 4}}},
        {{"7é"}, {{"É", 7}}},  // upper-cased before the letters are checked
        {{"3×"}, {}},          // × has no case
        // The 64-bit range, and one beyond it at either end.
        {{"9223372036854775807", "-9223372036854775808"}, {{"I", INT64_MAX}, {"J", INT64_MIN}}},
        {{"9223372036854775808", "-9223372036854775809", "1"}, {{"K", 1}}},
        {{"0042Q"}, {{"Q", 42}}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& w : c.words) shown += w + " ";
        EXPECT_EQ(ItemRules::parseNumbers(c.words), c.expected) << shown;
    }
}

TEST(ItemRules, RotTurnsByFractionsOfATurn) {
    const Mat3 m{{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}};
    EXPECT_EQ(ItemRules::rot(m, 0, 2), m);
    EXPECT_EQ(ItemRules::rot(m, 64, 3), m);  // no such axis

    // A quarter turn about axis 2: row 0 becomes row 1, row 1 minus row 0.
    const Mat3 quarter = ItemRules::rot(Mat3::identity, 64, 2);
    const Mat3 expected{{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(quarter.r[r][c], expected.r[r][c], 1e-12) << r << c;

    // Whole angles agree with Mat3::rotated on every axis (axis 1 negates the sine).
    for (int axis = 0; axis < 3; ++axis)
        for (const std::int64_t angle : {-100, 1, 37, 64, 200}) {
            const Mat3 a = ItemRules::rot(m, static_cast<double>(angle), axis);
            const Mat3 b = m.rotated(angle, axis);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.r[r][c], b.r[r][c], 1e-9) << axis << " " << angle;
        }

    // A fraction of a step is not rounded away: 45 degrees is 32 steps, 10 degrees 7.11 steps.
    const Mat3 tenDegrees = ItemRules::rot(Mat3::identity, 10.0 * 256 / 360, 0);
    EXPECT_NEAR(tenDegrees.r[1][2], std::sin(10 * std::numbers::pi / 180), 1e-12);
}

TEST(ItemRules, MotionsAndHands) {
    EXPECT_EQ(ItemRules::itemMotions(), (std::set<std::string, std::less<>>{"PICK_UP_LTHAND", "PICK_UP_RTHAND",
                                                                            "PUT_DOWN_LTHAND", "PUT_DOWN_RTHAND"}));
    EXPECT_EQ(ItemRules::hands[0], "LTHAND");
    EXPECT_EQ(ItemRules::hands[1], "RTHAND");
}

}  // namespace
}  // namespace quarvane
