#pragma once

#include <array>
#include <cstdint>

#include "formats/Bytes.h"
#include "formats/Vec3.h"

namespace quarvane {

// The game's own cosine table: entry q is the cosine of q quarter degrees times 256, one unsigned
// byte each, for 0 to 90 degrees. Entry 0 is never read (256 does not fit a byte).
using CosTable = std::array<std::int32_t, 361>;

// Fixed-point frames and points: 256 stands for 1.0.
using FixedMat3 = std::array<std::array<std::int64_t, 3>, 3>;
using FixedPoint3 = std::array<std::int64_t, 3>;

inline constexpr FixedMat3 fixedIdentity{{{256, 0, 0}, {0, 256, 0}, {0, 0, 256}}};

// The cosine table inside the game's executable; throws FormatError
// "QUARVANE.EXE too short for the cosine table" when the file cannot hold it.
CosTable cosTable(ByteView exe);

// Cosine and sine (times 256) of an angle in 1/256 of a degree, cut down to its quarter degree.
std::int64_t cos8(const CosTable& table, std::int64_t angle);
std::int64_t sin8(const CosTable& table, std::int64_t angle);

// x shifted right by 8 (toward minus infinity) and cut to a signed 32-bit value, for the product
// a * b. The product is taken modulo 2^64, which leaves the bits that survive the cut exact.
std::int64_t fixedScale(std::int64_t a, std::int64_t b);

// Turns rows i and j of `m` by `angle` (1/256 of a degree); `sign` (1 or -1) multiplies the sine
// terms. Angles below 56 in magnitude leave the matrix unchanged. Row indices must be 0 to 2.
void rot8(const CosTable& table, FixedMat3& m, std::int64_t angle, int i, int j, int sign);

// Turns `m` by the angles (x, y, z) in 1/256 of a turn, each first cut down to whole degrees:
// z on rows 0 and 1, then x on rows 1 and 2, then y on rows 0 and 2 with the sine negated.
void rotate8(const CosTable& table, FixedMat3& m, const Vec3i& angles);

}  // namespace quarvane
