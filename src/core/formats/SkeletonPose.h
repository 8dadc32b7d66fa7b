#pragma once

#include <cstdint>
#include <vector>

#include "formats/FixedRotation.h"
#include "formats/Mat3.h"
#include "formats/Motion.h"
#include "formats/Skeleton.h"
#include "formats/Vec3.h"

namespace quarvane {

// Forward kinematics over a skeleton. A limb whose parent is not an earlier limb is solved as a
// root, so no solve ever looks outside the limb list.

// The floating-point solve: per limb in limb order, its start point and its frame.
struct SolvedPose {
    std::vector<Vec3d> start;
    std::vector<Mat3> rot;
};

// The skeleton at rest (no motion frame): roots start at the origin.
SolvedPose solve(const Skeleton& skeleton);
// The skeleton in one motion frame: roots stand at the frame's root height (`pos` z) and every limb
// the frame has a rotation for is turned by it after its rest rotation.
SolvedPose solve(const Skeleton& skeleton, const MotionFrame& frame);

// Mesh vertices moved from the rest pose into the frame's pose, one per vertex up to the shorter of
// the vertex and link lists. A vertex whose link names no limb is left where the mesh has it.
std::vector<Vec3d> pose(const Skeleton& skeleton, const std::vector<Vec3d>& verts, const std::vector<std::int32_t>& links,
                        const MotionFrame& frame);

// The fixed-point solve of the skeleton's own pose (`rest`, then `angle`; motions do not enter):
// per limb in limb order, its end point and its frame, 256 standing for 1.0.
struct FixedPose {
    std::vector<FixedPoint3> pos;
    std::vector<FixedMat3> mat;
};

FixedPose solveFixed(const Skeleton& skeleton, const CosTable& table);

// How far the figure's lowest limb end reaches below the top of its first limb; 0 for a skeleton
// without limbs.
std::int64_t footDepth(const Skeleton& skeleton, const CosTable& table);

}  // namespace quarvane
