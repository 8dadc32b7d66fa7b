#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/Vec3.h"
#include "world/EntityRecords.h"

namespace quarvane {

// The integer arithmetic that all movement code shares. Every shift, truncation and 32-bit cut
// below is the game's own: positions feed the state digest, so a different rounding would make a
// replay diverge. Inputs are small in play; for any other input the result is defined (wrapping
// arithmetic) and every loop ends, but carries no meaning. Floor division is floorDiv in
// formats/IntMath.h.

// An approximate 3-D length: with the magnitudes sorted big >= mid >= small,
// big + (small >> 2) - (mid >> 5) + (mid >> 3) + (mid >> 2). (3, 4, 0) gives 4.
std::int64_t approxLength(std::int64_t x, std::int64_t y, std::int64_t z);

// The 2-D length rounded down, through isqrt after scaling the vector into a fixed window; the
// squares lose their low 8 bits, so (4095, 0) gives 4094.
std::int64_t length2d(std::int64_t x, std::int64_t y);

// The distance of two positions in the plan (x and y), truncated to an integer: how far items and
// figures are from each other for the item and pick-up searches.
std::int64_t planDistance(const Vec3d& a, const Vec3d& b);

// The square root rounded down; values below 2 (negative ones too) come back unchanged.
std::int64_t isqrt(std::int64_t n);

// A per-tick velocity scaled to one motion frame of dt8/512 ticks, each component cut to 32 bits.
// At 512 the velocity comes back unchanged; 0 and 1 give zeros.
std::vector<std::int64_t> velocityStep(std::span<const std::int64_t> v, std::int64_t dt8);
IntVec3 velocityStep(const IntVec3& v, std::int64_t dt8);

// Every component times a / b, truncated toward zero, through 32-bit intermediates; b = 0 gives 0.
std::vector<std::int64_t> scaleStep(std::span<const std::int64_t> v, std::int64_t a, std::int64_t b);
IntVec3 scaleStep(const IntVec3& v, std::int64_t a, std::int64_t b);

// `target` moved horizontally onto the line from `other` through it, about r from `other`, when
// it lies nearer than r; x and y become whole numbers, z is kept. Unchanged when far enough away.
Vec3d pushOut(const Vec3d& target, const Vec3d& other, std::int64_t r);

}  // namespace quarvane
