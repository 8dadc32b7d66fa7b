#pragma once

// Integer arithmetic with the game's own rules, free of undefined behaviour for every input.
// The script machine and all movement code take their "wrapping", truncating and shifting results
// from here, never from raw signed operators that could overflow: the same inputs must give the
// same results on every build, and out-of-range inputs from hostile scripts must not be UB.

#include <cmath>
#include <cstdint>
#include <limits>

namespace quarvane {

inline constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// Two's-complement 64-bit arithmetic modulo 2^64.
constexpr std::int64_t wrapAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrapSub(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrapMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrapNeg(std::int64_t a) { return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a)); }

// The low `bits` bits (1 to 64) of a value read as a signed number of that width.
constexpr std::int64_t signExtend(std::int64_t value, int bits) {
    if (bits <= 0) return 0;
    if (bits >= 64) return value;
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    const std::uint64_t low = static_cast<std::uint64_t>(value) & mask;
    return static_cast<std::int64_t>((low ^ sign) - sign);
}

// A value taken as a signed 32-bit or 16-bit number (its low bits, sign-extended).
constexpr std::int64_t wrap32(std::int64_t value) { return signExtend(value, 32); }
constexpr std::int64_t wrap16(std::int64_t value) { return signExtend(value, 16); }

// A value that fits 32 bits (a field taken by the byte readers) as the int32 the records hold; any
// other value keeps its low 32 bits.
constexpr std::int32_t narrow(std::int64_t value) { return static_cast<std::int32_t>(value); }

// Arithmetic of signed 32-bit and 16-bit registers: the exact result taken in that width.
constexpr std::int64_t wrapAdd32(std::int64_t a, std::int64_t b) { return wrap32(wrapAdd(a, b)); }
constexpr std::int64_t wrapSub32(std::int64_t a, std::int64_t b) { return wrap32(wrapSub(a, b)); }
constexpr std::int64_t wrapMul32(std::int64_t a, std::int64_t b) { return wrap32(wrapMul(a, b)); }
constexpr std::int64_t wrapAdd16(std::int64_t a, std::int64_t b) { return wrap16(wrapAdd(a, b)); }
constexpr std::int64_t wrapSub16(std::int64_t a, std::int64_t b) { return wrap16(wrapSub(a, b)); }
constexpr std::int64_t wrapMul16(std::int64_t a, std::int64_t b) { return wrap16(wrapMul(a, b)); }

// Addition that sticks at the ends of the 64-bit range instead of wrapping (tick arithmetic).
constexpr std::int64_t satAdd(std::int64_t a, std::int64_t b) {
    if (b > 0 && a > kInt64Max - b) return kInt64Max;
    if (b < 0 && a < kInt64Min - b) return kInt64Min;
    return a + b;
}

// Division truncating toward zero, as the script language divides: x / 0 is 0 and the smallest
// integer / -1 is the smallest integer.
constexpr std::int64_t truncDiv(std::int64_t a, std::int64_t b) {
    if (b == 0) return 0;
    if (b == -1) return wrapNeg(a);
    return a / b;
}

// The remainder a - truncDiv(a, b) * b, with the sign of the dividend: x % 0 is 0 and
// the smallest integer % -1 is 0.
constexpr std::int64_t truncRem(std::int64_t a, std::int64_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// The floor of a / b (rounding toward minus infinity). Callers pass b > 0; for any b the result is
// the exact floor of the quotient taken modulo 2^64, and b = 0 gives 0, so no input is undefined.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    if (b == 0) return 0;
    const std::int64_t q = truncDiv(a, b);
    const bool inexact = truncRem(a, b) != 0;
    return inexact && ((a < 0) != (b < 0)) ? q - 1 : q;
}

// Arithmetic shift right (rounds toward minus infinity). Shifts of 64 or more give -1 for negative
// values and 0 otherwise; a negative count shifts nothing.
constexpr std::int64_t shr(std::int64_t a, std::int64_t n) {
    if (n <= 0) return a;
    if (n >= 64) return a < 0 ? -1 : 0;
    return a >> n;  // arithmetic for signed operands (C++20)
}

// Shift left modulo 2^64. Shifts of 64 or more give 0; a negative count shifts nothing.
constexpr std::int64_t shl(std::int64_t a, std::int64_t n) {
    if (n <= 0) return a;
    if (n >= 64) return 0;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << n);
}

// Bit n of a (bit 0 the lowest): the sign bit for n >= 64, 0 for n < 0.
constexpr std::int64_t bitOf(std::int64_t a, std::int64_t n) {
    if (n < 0) return 0;
    if (n >= 64) return a < 0 ? 1 : 0;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(a) >> n) & 1);
}

// The absolute value modulo 2^64 (the smallest integer stays itself).
constexpr std::int64_t wrapAbs(std::int64_t a) { return a < 0 ? wrapNeg(a) : a; }

// x truncated toward zero. NaN gives 0; values beyond the 64-bit range, infinities included, stick
// at its ends.
inline std::int64_t truncToInt64(double x) {
    if (std::isnan(x)) return 0;
    constexpr double twoTo63 = 9223372036854775808.0;
    if (x >= twoTo63) return kInt64Max;
    if (x < -twoTo63) return kInt64Min;
    return static_cast<std::int64_t>(x);  // the conversion truncates
}

// The nearest integer to x, halves to the even neighbour (2.5 gives 2, -0.5 gives 0), whatever the
// floating-point rounding mode; NaN and out-of-range values as truncToInt64. Positions and angles
// of the world are rounded through this one function.
inline std::int64_t roundHalfEven(double x) {
    const std::int64_t whole = truncToInt64(x);
    if (!(std::fabs(x) < 4503599627370496.0)) return whole;  // 2^52 and beyond (or NaN): no fraction
    const double fraction = x - std::trunc(x);                // exact, with the sign of x
    const bool odd = (whole & 1) != 0;
    if (fraction > 0.5 || (fraction == 0.5 && odd)) return whole + 1;
    if (fraction < -0.5 || (fraction == -0.5 && odd)) return whole - 1;
    return whole;
}

}  // namespace quarvane
