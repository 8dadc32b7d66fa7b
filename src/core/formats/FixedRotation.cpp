/*
 * Fixed-point rotation built on the cosine table copied out of the game's executable. cos8 and
 * sin8 reduce an angle to a quarter-degree index from 0 to 1439, then fold it onto the table's 0
 * to 90 degrees by symmetry. rot8 turns two matrix rows using those values through fixedScale, and
 * rotate8 chains three such turns in a fixed order.
 */
#include "formats/FixedRotation.h"

#include <stdexcept>

#include "formats/IntMath.h"

namespace quarvane {

namespace {

constexpr std::int64_t tableOffset = 0x106774;
constexpr std::int64_t tableEnd = tableOffset + 361;  // one past the last entry
constexpr std::int64_t quartersPerTurn = 1440;

std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Angles are in 1/256 degree, so dividing by 64 gives quarter degrees, and floorMod keeps negative
// angles in range: -64 gives -1, which becomes 1439.
std::int64_t quarter(std::int64_t angle) { return floorMod(floorDiv(angle, 64), quartersPerTurn); }

// Whole degrees, rounded down, of an angle in 1/256 of a turn, in 1/256 of a degree.
std::int64_t degreesOfTurnUnits(std::int32_t v) { return floorDiv(45 * std::int64_t{v}, 32) * 256; }

}  // namespace

CosTable cosTable(ByteView exe) {
    if (static_cast<std::int64_t>(exe.size()) < tableEnd)
        throw FormatError("QUARVANE.EXE too short for the cosine table");
    CosTable table{};
    for (std::int64_t q = 0; q < 361; ++q) table[q] = exe[tableOffset + q];
    return table;
}

std::int64_t cos8(const CosTable& t, std::int64_t angle) {
    const std::int64_t q = quarter(angle);
    if (q == 0) return 256;
    if (q < 360) return t[q];
    if (q == 360) return -t[360];
    // The second quadrant mirrors about 90 degrees: q = 400 (100 degrees) reads -t[320], which is
    // the 80-degree entry.
    if (q < 720) return -t[720 - q];
    if (q == 720) return -256;
    if (q < 1080) return -t[q - 720];
    if (q == 1080) return t[360];
    return t[1440 - q];
}

std::int64_t sin8(const CosTable& t, std::int64_t angle) {
    const std::int64_t q = quarter(angle);
    if (q == 0) return t[360];
    if (q < 360) return t[360 - q];
    if (q == 360) return 256;
    if (q < 720) return t[q - 360];
    if (q == 720) return -t[360];
    if (q < 1080) return -t[1080 - q];
    if (q == 1080) return -256;
    return -t[q - 1080];
}

std::int64_t fixedScale(std::int64_t a, std::int64_t b) {
    // Multiplying as unsigned wraps instead of overflowing, and the low 32 bits left after the
    // shift are the same either way.
    const auto product = static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(product >> 8)));
}

void rot8(const CosTable& table, FixedMat3& m, std::int64_t angle, int i, int j, int sign) {
    if (i < 0 || i > 2 || j < 0 || j > 2) throw std::out_of_range("rot8 row index outside 0..2");
    if (angle > -56 && angle < 56) return;
    const std::int64_t c = cos8(table, angle);
    const std::int64_t s = sin8(table, angle);
    // Both rows are copied first so that row j's update uses row i's old values, not the ones just
    // written.
    const auto rowI = m[i];
    const auto rowJ = m[j];
    for (int k = 0; k < 3; ++k) {
        m[i][k] = fixedScale(c, rowI[k]) + sign * fixedScale(s, rowJ[k]);
        m[j][k] = fixedScale(c, rowJ[k]) - sign * fixedScale(s, rowI[k]);
    }
}

void rotate8(const CosTable& table, FixedMat3& m, const Vec3i& angles) {
    rot8(table, m, degreesOfTurnUnits(angles[2]), 0, 1, 1);
    rot8(table, m, degreesOfTurnUnits(angles[0]), 1, 2, 1);
    rot8(table, m, degreesOfTurnUnits(angles[1]), 0, 2, -1);
}

}  // namespace quarvane
