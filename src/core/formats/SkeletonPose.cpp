/*
 * Forward kinematics, solved two ways. solveWith walks the limbs in list order in doubles, with or
 * without a motion frame. pose runs two such solves, rest and frame, and carries each skinned
 * vertex from its limb's rest frame into its posed frame. solveFixed repeats the walk in fixed
 * point with rotate8 and the cosine table, using the skeleton's own angles, and footDepth measures
 * its result. Each walk reads only earlier limbs, so the vectors being filled already hold every
 * parent it needs.
 */
#include "formats/SkeletonPose.h"

#include <algorithm>

namespace quarvane {

namespace {

// A negative parent, or one at or after the limb's own index, makes the limb a root. This is what
// lets both solves index their partly filled vectors by parent number.
bool hasEarlierParent(const Limb& limb, std::size_t index) {
    return limb.parent >= 0 && static_cast<std::size_t>(limb.parent) < index;
}

// The three angles are applied in the order z, then x, then y.
Mat3 turned(const Mat3& frame, const Vec3i& angles) {
    return frame.rotated(angles[2], 2).rotated(angles[0], 0).rotated(angles[1], 1);
}

SolvedPose solveWith(const Skeleton& skeleton, const MotionFrame* frame) {
    const std::size_t count = skeleton.limbs.size();
    SolvedPose out;
    out.start.reserve(count);
    out.rot.reserve(count);
    std::vector<Vec3d> ends;
    ends.reserve(count);
    // Every root starts at this height, not only limb 0.
    const double rootHeight = frame ? static_cast<double>(frame->pos[2]) : 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const Limb& limb = skeleton.limbs[i];
        const bool child = hasEarlierParent(limb, i);
        const Mat3& parentFrame = child ? out.rot[limb.parent] : Mat3::identity;
        const Vec3d parentPoint = child ? ends[limb.parent] : Vec3d{0, 0, rootHeight};

        const Vec3d offset = parentFrame.apply({static_cast<double>(limb.offset[0]), static_cast<double>(limb.offset[1]),
                                                static_cast<double>(limb.offset[2])});
        const Vec3d start{parentPoint[0] + offset[0], parentPoint[1] + offset[1], parentPoint[2] + offset[2]};
        Mat3 rot = turned(parentFrame, limb.rest);
        // Motion rotations are indexed by limb number, so a frame with fewer entries leaves the
        // later limbs at their rest rotation.
        if (frame && i < frame->limbs.size()) rot = turned(rot, frame->limbs[i]);

        const double length = static_cast<double>(limb.length);
        // The end is the start plus the length along row 1 of the limb's frame: length 10 with row
        // 1 = (0, 0, 1) puts the end 10 above the start. Only starts are returned; children attach
        // at these ends.
        ends.push_back({start[0] + rot.r[1][0] * length, start[1] + rot.r[1][1] * length, start[2] + rot.r[1][2] * length});
        out.start.push_back(start);
        out.rot.push_back(rot);
    }
    return out;
}

}  // namespace

SolvedPose solve(const Skeleton& skeleton) { return solveWith(skeleton, nullptr); }

SolvedPose solve(const Skeleton& skeleton, const MotionFrame& frame) { return solveWith(skeleton, &frame); }

std::vector<Vec3d> pose(const Skeleton& skeleton, const std::vector<Vec3d>& verts, const std::vector<std::int32_t>& links,
                        const MotionFrame& frame) {
    const SolvedPose rest = solve(skeleton);
    const SolvedPose current = solve(skeleton, frame);
    const std::size_t count = std::min(verts.size(), links.size());
    std::vector<Vec3d> out;
    out.reserve(count);
    for (std::size_t v = 0; v < count; ++v) {
        const std::int32_t l = links[v];
        // rest.start has one entry per limb, so this rejects any link that is not a limb number.
        if (l < 0 || static_cast<std::size_t>(l) >= rest.start.size()) {
            out.push_back(verts[v]);
            continue;
        }
        const Vec3d& p = verts[v];
        const Vec3d& s = rest.start[l];
        // The vertex is taken relative to its limb's rest start, expressed in the rest frame,
        // turned by the posed frame and placed at the posed start.
        const Vec3d local = rest.rot[l].inverseApply({p[0] - s[0], p[1] - s[1], p[2] - s[2]});
        const Vec3d moved = current.rot[l].apply(local);
        const Vec3d& c = current.start[l];
        out.push_back({c[0] + moved[0], c[1] + moved[1], c[2] + moved[2]});
    }
    return out;
}

FixedPose solveFixed(const Skeleton& skeleton, const CosTable& table) {
    const std::size_t count = skeleton.limbs.size();
    FixedPose out;
    out.pos.reserve(count);
    out.mat.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Limb& limb = skeleton.limbs[i];
        const bool child = hasEarlierParent(limb, i);
        const FixedMat3& parentMat = child ? out.mat[limb.parent] : fixedIdentity;
        // Unlike solveWith, pos holds end points, and a child begins at its parent's end. Roots
        // begin at 0 here, with no root height.
        FixedPoint3 point = child ? out.pos[limb.parent] : FixedPoint3{0, 0, 0};

        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 3; ++k) point[k] += fixedScale(limb.offset[a], parentMat[a][k]);
        FixedMat3 mat = parentMat;
        rotate8(table, mat, limb.rest);
        rotate8(table, mat, limb.angle);
        // The length runs along row 1 of the limb's own turned matrix, which moves the point from
        // the limb's start to its end.
        for (int k = 0; k < 3; ++k) point[k] += fixedScale(limb.length, mat[1][k]);

        out.pos.push_back(point);
        out.mat.push_back(mat);
    }
    return out;
}

std::int64_t footDepth(const Skeleton& skeleton, const CosTable& table) {
    if (skeleton.limbs.empty()) return 0;
    const FixedPose solved = solveFixed(skeleton, table);
    // top is the z of limb 0's end point, and d is limb 0's length projected on z. Each end is
    // tested as it is and shifted by d. Since lowest starts at top, the result is never negative.
    const std::int64_t top = solved.pos[0][2];
    const std::int64_t d = fixedScale(solved.mat[0][1][2], skeleton.limbs[0].length);
    std::int64_t lowest = top;
    for (const FixedPoint3& end : solved.pos) lowest = std::min({lowest, end[2], end[2] + d});
    return top - lowest;
}

}  // namespace quarvane
