/*
 * Tests IntMath's fixed-width integer helpers. Wrapping arithmetic is checked at 64, 32 and 16
 * bits, along with saturating addition. Truncating and floor division return 0 for a zero divisor.
 * Shifts accept counts outside 0..63, and bitOf accepts any index. Double-to-integer conversion
 * clamps out-of-range values and maps NaN to 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "formats/IntMath.h"

namespace quarvane {
namespace {

constexpr std::int64_t MIN = kInt64Min;
constexpr std::int64_t MAX = kInt64Max;

TEST(IntMath, WrappingArithmeticAtTheEdges) {
    EXPECT_EQ(wrapAdd(MAX, 1), MIN);
    EXPECT_EQ(wrapSub(MIN, 1), MAX);
    EXPECT_EQ(wrapMul(MAX, 2), -2);
    // +2^63 does not fit, so MIN * -1 wraps back to MIN; wrapNeg and wrapAbs of MIN do the same.
    EXPECT_EQ(wrapMul(MIN, -1), MIN);
    EXPECT_EQ(wrapNeg(MIN), MIN);
    EXPECT_EQ(wrapAbs(MIN), MIN);
    EXPECT_EQ(wrapAbs(-7), 7);

    EXPECT_EQ(wrap32(0x80000000LL), -2147483648LL);
    // Only the low 32 bits are kept, and here they are all ones, giving -1.
    EXPECT_EQ(wrap32(0x1FFFFFFFFLL), -1);
    EXPECT_EQ(wrapAdd32(2147483647, 1), -2147483648LL);
    EXPECT_EQ(wrapMul32(65536, 65536), 0);
    EXPECT_EQ(wrap16(0x8000), -32768);
    EXPECT_EQ(wrapAdd16(32767, 1), -32768);
    EXPECT_EQ(wrapSub16(-32768, 1), 32767);
    // 90000 is 0x15F90; the low 16 bits 0x5F90 are 24464, that is 90000 - 65536.
    EXPECT_EQ(wrapMul16(300, 300), 90000 - 65536);
    EXPECT_EQ(wrapMul16(200, 200), 40000 - 65536);
    EXPECT_EQ(signExtend(MIN, 64), MIN);
    // Bit 39 is set, so every bit above it becomes one, and shifting out the 20 zero bits leaves
    // -1.
    EXPECT_EQ(signExtend(0xFFFFF00000LL, 40) >> 20, -1);  // bits 20..39 of a 40-bit value
    EXPECT_EQ(signExtend(5, 0), 0);

    EXPECT_EQ(satAdd(MAX, 1), MAX);
    EXPECT_EQ(satAdd(MIN, -1), MIN);
    EXPECT_EQ(satAdd(MAX - 5, 3), MAX - 2);
    // MIN + MAX is -1, which is in range, so no clamping happens.
    EXPECT_EQ(satAdd(MIN, MAX), -1);
}

TEST(IntMath, DivisionRules) {
    struct Case {
        std::int64_t a, b, quotient, remainder, floor;
    };
    // A zero divisor yields 0 for all three results, and MIN / -1 yields MIN. The remainder takes
    // the dividend's sign, while floor rounds down: -7 / 2 is -3.5, giving -3 and -4. MIN is -MAX
    // - 1, so MIN / MAX truncates to -1 with remainder -1 and floors to -2.
    const Case cases[] = {
        {7, 2, 3, 1, 3},         {-7, 2, -3, -1, -4},     {7, -2, -3, 1, -4},
        {-7, -2, 3, -1, 3},      {-8, 2, -4, 0, -4},      {5, 0, 0, 0, 0},
        {MIN, -1, MIN, 0, MIN},  {MIN, 1, MIN, 0, MIN},   {MAX, -1, -MAX, 0, -MAX},
        {-1, 512, 0, -1, -1},    {511, 512, 0, 511, 0},   {MIN, 2, MIN / 2, 0, MIN / 2},
        {MIN + 1, MAX, -1, 0, -1}, {MIN, MAX, -1, -1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
        EXPECT_EQ(truncDiv(c.a, c.b), c.quotient);
        EXPECT_EQ(truncRem(c.a, c.b), c.remainder);
        EXPECT_EQ(floorDiv(c.a, c.b), c.floor);
    }
}

TEST(IntMath, ShiftsAndBits) {
    // The arithmetic shift fills with the sign bit. Counts of 64 or more give 0 or -1, and a
    // negative count leaves the value unchanged.
    EXPECT_EQ(shr(-7, 1), -4);
    EXPECT_EQ(shr(-1, 64), -1);
    EXPECT_EQ(shr(MIN, 200), -1);
    EXPECT_EQ(shr(MAX, 64), 0);
    EXPECT_EQ(shr(12, -3), 12);
    EXPECT_EQ(shl(1, 63), MIN);
    EXPECT_EQ(shl(-1, 8), -256);
    // Left shifts by 64 or more give 0.
    EXPECT_EQ(shl(5, 64), 0);
    EXPECT_EQ(shl(5, MAX), 0);
    EXPECT_EQ(bitOf(5, 0), 1);
    EXPECT_EQ(bitOf(5, 1), 0);
    EXPECT_EQ(bitOf(5, -1), 0);
    // An index of 64 or above reads the sign bit, and a negative index reads 0.
    EXPECT_EQ(bitOf(-1, 70), 1);
    EXPECT_EQ(bitOf(1, 70), 0);
    EXPECT_EQ(bitOf(MIN, 63), 1);
}

TEST(IntMath, RoundHalfEvenAndTruncation) {
    struct Case {
        double x;
        std::int64_t expected;
    };
    // Exact halves go to the even neighbour. 0.49999999999999994 is the largest double below 0.5;
    // adding 0.5 in double arithmetic would round it up to 1.0. Values beyond the int64 range
    // clamp, and NaN gives 0.
    const Case cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {0.49999999999999994, 0},
        {-0.49999999999999994, 0},
        {2.5000000000000004, 3},
        {-7.75, -8},
        {4503599627370497.0, 4503599627370497},  // 2^52 + 1: already whole
        {-23040.0 * 1.5, -34560},
        {9223372036854775808.0, MAX},  // 2^63
        {1e300, MAX},
        {-9223372036854775808.0, MIN},
        {-1e300, MIN},
        {INFINITY, MAX},
        {-INFINITY, MIN},
        {NAN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.x), c.expected) << c.x;
}

TEST(IntMath, TruncToInt64IsDefinedForEveryDouble) {
    struct Case {
        double x;
        std::int64_t expected;
    };
    // The conversion rounds toward zero. 9223372036854774784 is 2^63 - 1024, the largest double
    // below 2^63, so it converts exactly; 2^63 and above clamp to MAX.
    const Case cases[] = {
        {-1.5, -1},
        {-2.9, -2},
        {2.9, 2},
        {-0.0, 0},
        {NAN, 0},
        {-NAN, 0},
        {INFINITY, MAX},
        {-INFINITY, MIN},
        {1e300, MAX},
        {-1e300, MIN},
        {1e19, MAX},
        {9223372036854775808.0, MAX},   // 2^63: the first value out of range
        {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
        {-9223372036854775808.0, MIN},  // -2^63 itself is in range
        {-9223372036854777856.0, MIN},  // the next double below
    };
    for (const Case& c : cases) EXPECT_EQ(truncToInt64(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace quarvane
