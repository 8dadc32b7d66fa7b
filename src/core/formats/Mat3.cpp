/*
 * Applies frames to vectors and turns them about their own axes, taking cosines and sines from
 * JointAngleTable within its range.
 */
#include "formats/Mat3.h"

#include <cmath>
#include <numbers>

#include "formats/JointAngleTable.h"

namespace quarvane {

const Mat3 Mat3::identity{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};

Vec3d Mat3::apply(const Vec3d& v) const {
    Vec3d out{};
    for (int k = 0; k < 3; ++k) out[k] = v[0] * r[0][k] + v[1] * r[1][k] + v[2] * r[2][k];
    return out;
}

Vec3d Mat3::inverseApply(const Vec3d& v) const {
    Vec3d out{};
    for (int i = 0; i < 3; ++i) out[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
    return out;
}

std::pair<double, double> Mat3::cosSin(std::int64_t angle) {
    if (angle >= JointAngleTable::first && angle < JointAngleTable::first + JointAngleTable::count) {
        // For example, angle -256 is index 0 and 511 is index 767.
        const int index = static_cast<int>(angle - JointAngleTable::first);
        return {JointAngleTable::cosAt(index), JointAngleTable::sinAt(index)};
    }
    // The same evaluation order as the table: (2k) * pi, then * 1/256. Doubling a double is exact,
    // so 2.0 * k equals the double of the integer 2k without risking integer overflow.
    const double x = (2.0 * static_cast<double>(angle)) * std::numbers::pi * 0.00390625;
    return {std::cos(x), std::sin(x)};
}

Mat3 Mat3::rotated(std::int64_t angle, int axis) const {
    // A zero turn returns the frame unchanged rather than multiplying by cosine and sine.
    if (angle == 0) return *this;
    int i = 0;
    int j = 0;
    switch (axis) {
        case 0: i = 1; j = 2; break;
        case 1: i = 0; j = 2; break;
        case 2: i = 0; j = 1; break;
        default: return *this;
    }
    auto [c, s] = cosSin(angle);
    // Axis 1 pairs rows 0 and 2 rather than the cyclic 2 and 0; negating the sine gives the same
    // result as that swap.
    if (axis == 1) s = -s;
    Mat3 out = *this;
    for (int k = 0; k < 3; ++k) {
        // Both rows read the unchanged r, so row j uses row i's old values.
        out.r[i][k] = c * r[i][k] + s * r[j][k];
        out.r[j][k] = c * r[j][k] - s * r[i][k];
    }
    return out;
}

}  // namespace quarvane
