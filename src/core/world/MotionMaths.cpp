#include "world/MotionMaths.h"

#include <algorithm>
#include <cmath>

#include "formats/IntMath.h"

namespace quarvane {

namespace {

// |v|, with |INT64_MIN| taken as INT64_MAX: wrapping would leave it negative, and a negative
// magnitude never leaves the scaling loop of length2d.
std::int64_t magnitude(std::int64_t v) { return v == kInt64Min ? kInt64Max : wrapAbs(v); }

// The largest root of a 64-bit value: (root + 1)^2 is beyond the range, so isqrt must not test it.
constexpr std::int64_t largestRoot = 3037000499;

// The window length2d scales a vector into, so that its squares fit with room to spare.
constexpr std::int64_t smallLimit = 4095;
constexpr std::int64_t largeLimit = 262144;

std::int64_t velocityFactor(std::int64_t dt8) {
    const std::int64_t d = dt8 == 0 ? 1 : dt8;
    const std::int64_t rate = truncDiv(15360, d);  // 30 ticks x 512
    std::int64_t c = wrap32(wrapMul(rate, 256));
    if (c < 2) c = 1;
    return truncDiv(1966080, c);  // 0x1E0000
}

std::int64_t velocityComponent(std::int64_t v, std::int64_t factor) { return wrap32(shr(wrapMul(v, factor), 8)); }

std::int64_t scaleComponent(std::int64_t v, std::int64_t a, std::int64_t b) {
    const std::int64_t p = wrap32(wrapMul(a, v));
    return wrap32(truncDiv(wrapMul(p, 256), wrapMul(b, 256)));
}

// Bits 20 to 39 of (d x 256) x (k x 256), as a signed number: about d x k / 16.
std::int64_t pushOffset(std::int64_t d, std::int64_t k) {
    return shr(signExtend(wrapMul(wrapMul(d, 256), wrapMul(k, 256)), 40), 20);
}

}  // namespace

std::int64_t approxLength(std::int64_t x, std::int64_t y, std::int64_t z) {
    std::int64_t big = magnitude(x), mid = magnitude(y), small = magnitude(z);
    if (mid > big) std::swap(mid, big);
    if (small > big) std::swap(small, big);
    if (small > mid) std::swap(small, mid);
    std::int64_t length = wrapAdd(big, shr(small, 2));
    length = wrapSub(length, shr(mid, 5));
    length = wrapAdd(length, shr(mid, 3));
    return wrapAdd(length, shr(mid, 2));
}

std::int64_t planDistance(const Vec3d& a, const Vec3d& b) {
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    return truncToInt64(std::sqrt(dx * dx + dy * dy));
}

std::int64_t isqrt(std::int64_t n) {
    if (n < 2) return n;
    // The double root is within one of the true root (its argument may round up), never above
    // largestRoot, so r x r below cannot overflow.
    auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    while (wrapMul(r, r) > n) --r;
    while (r < largestRoot && wrapMul(r + 1, r + 1) <= n) ++r;
    return r;
}

std::int64_t length2d(std::int64_t x, std::int64_t y) {
    std::int64_t X = magnitude(x), Y = magnitude(y);
    if (X == 0 && Y == 0) return 0;

    std::int64_t up = 0;
    while (X <= smallLimit && Y <= smallLimit) {
        if (wrapMul(X, 2) > smallLimit || wrapMul(Y, 2) > smallLimit) {
            X = wrapMul(X, 2);
            Y = wrapMul(Y, 2);
            up += 1;
            break;
        }
        X = wrapMul(X, 4);
        Y = wrapMul(Y, 4);
        up += 2;
    }
    std::int64_t down = 0;
    if (up == 0) {
        while (X > largeLimit || Y > largeLimit) {
            if (shr(X, 1) <= largeLimit && shr(Y, 1) <= largeLimit) {
                X = shr(X, 1);
                Y = shr(Y, 1);
                down += 1;
                break;
            }
            X = shr(X, 2);
            Y = shr(Y, 2);
            down += 2;
        }
    }
    // Both now lie within 0 to 2 x largeLimit, so the squares are far inside the range.
    const std::int64_t n = shl(wrapAdd(shr(wrapMul(X, X), 8), shr(wrapMul(Y, Y), 8)), 8);
    const std::int64_t r = isqrt(n);
    return up > 0 ? shr(r, up) : shl(r, down);
}

std::vector<std::int64_t> velocityStep(std::span<const std::int64_t> v, std::int64_t dt8) {
    const std::int64_t factor = velocityFactor(dt8);
    std::vector<std::int64_t> out(v.size());
    std::transform(v.begin(), v.end(), out.begin(), [&](std::int64_t c) { return velocityComponent(c, factor); });
    return out;
}

IntVec3 velocityStep(const IntVec3& v, std::int64_t dt8) {
    const std::int64_t factor = velocityFactor(dt8);
    return {velocityComponent(v[0], factor), velocityComponent(v[1], factor), velocityComponent(v[2], factor)};
}

std::vector<std::int64_t> scaleStep(std::span<const std::int64_t> v, std::int64_t a, std::int64_t b) {
    std::vector<std::int64_t> out(v.size());
    std::transform(v.begin(), v.end(), out.begin(), [&](std::int64_t c) { return scaleComponent(c, a, b); });
    return out;
}

IntVec3 scaleStep(const IntVec3& v, std::int64_t a, std::int64_t b) {
    return {scaleComponent(v[0], a, b), scaleComponent(v[1], a, b), scaleComponent(v[2], a, b)};
}

Vec3d pushOut(const Vec3d& target, const Vec3d& other, std::int64_t r) {
    const std::int64_t ox = truncToInt64(other[0]), oy = truncToInt64(other[1]);
    const std::int64_t dx = wrapSub(ox, truncToInt64(target[0]));
    const std::int64_t dy = wrapSub(oy, truncToInt64(target[1]));
    const std::int64_t length = length2d(dx, dy);
    if (length >= r) return target;
    const std::int64_t k = truncDiv(wrapMul(r, 16), length == 0 ? 1 : length);
    return {static_cast<double>(wrapSub(ox, pushOffset(dx, k))), static_cast<double>(wrapSub(oy, pushOffset(dy, k))),
            target[2]};
}

}  // namespace quarvane
