/*
 * Sets up missiles as gravity-free items and gives the fixed-point vector rules for their flight,
 * all in 256 = 1.0 units. setRows updates the integer orientation and the item's double matrix
 * together, so the two agree whenever the orientation is set through it.
 */
#include "world/Missile.h"

#include <cmath>

#include "formats/Angles.h"
#include "formats/IntMath.h"

namespace quarvane {

Missile::Missile(std::string name_, std::string missileType) : Item(std::move(name_), std::move(missileType), std::nullopt) {
    gravity = false;
    pos = Vec3d{0, 0, 0};
    // setRows also fills matrix, so a new missile starts with both forms of the identity.
    setRows(fixedIdentity);
}

void Missile::setRows(const FixedMat3& turned) {
    rows = turned;
    Mat3 m;
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) m.r[r][c] = static_cast<double>(turned[r][c]) / 256;
    matrix = m;
}

namespace MissileRules {

std::vector<std::int64_t> unit24(std::span<const std::int64_t> v) {
    double squares = 0;
    for (const std::int64_t c : v) squares += static_cast<double>(c) * static_cast<double>(c);
    const double length = std::sqrt(squares);
    // A zero length gives three zeros whatever the size of v.
    if (length == 0) return {0, 0, 0};
    std::vector<std::int64_t> out;
    out.reserve(v.size());
    // An overflowing sum of squares gives an infinite length and so zeros: defined, if meaningless.
    for (const std::int64_t c : v) out.push_back(roundHalfEven(static_cast<double>(c) * 256 / length));
    return out;
}

IntVec3 unit24(const IntVec3& v) {
    const std::vector<std::int64_t> u = unit24(std::span<const std::int64_t>(v));
    return {u[0], u[1], u[2]};
}

IntVec3 cross24(std::span<const std::int64_t> a, std::span<const std::int64_t> b) {
    // Each product is shifted right by 8 before the subtraction, so (256,0,0) x (0,256,0) gives
    // (0,0,256).
    const auto at = [](std::span<const std::int64_t> v, std::size_t i) { return i < v.size() ? v[i] : 0; };
    const auto term = [&](std::size_t i, std::size_t j) { return shr(wrapMul(at(a, i), at(b, j)), 8); };
    return {wrapSub(term(1, 2), term(2, 1)), wrapSub(term(2, 0), term(0, 2)), wrapSub(term(0, 1), term(1, 0))};
}

// The angles turn about x, then y, then z, each acting on the previous result. All of this runs in
// double and is rounded only once at the end.
FixedMat3 spinRows(const FixedMat3& rows, const IntVec3& spin) {
    const double a = static_cast<double>(spin[0]) * radiansPerDegree;
    const double b = static_cast<double>(spin[1]) * radiansPerDegree;
    const double c = static_cast<double>(spin[2]) * radiansPerDegree;
    const double ca = std::cos(a), sa = std::sin(a);
    const double cb = std::cos(b), sb = std::sin(b);
    const double cc = std::cos(c), sc = std::sin(c);
    FixedMat3 out{};
    for (std::size_t r = 0; r < 3; ++r) {
        const double x = static_cast<double>(rows[r][0]);
        const double y = static_cast<double>(rows[r][1]);
        const double z = static_cast<double>(rows[r][2]);
        const double y1 = ca * y - sa * z;
        const double z1 = ca * z + sa * y;
        const double x2 = sb * z1 + cb * x;
        const double z2 = cb * z1 - sb * x;
        const double x3 = cc * x2 - sc * y1;
        const double y3 = cc * y1 + sc * x2;
        // An all-zero spin gives cos 1 and sin 0, and the rows come back unchanged.
        out[r] = {roundHalfEven(x3), roundHalfEven(y3), roundHalfEven(z2)};
    }
    return out;
}

}  // namespace MissileRules

}  // namespace quarvane
