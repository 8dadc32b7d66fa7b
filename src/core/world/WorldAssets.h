#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/FigureAssets.h"
#include "formats/FixedRotation.h"
#include "formats/Motion.h"
#include "formats/Vec3.h"

namespace quarvane {

// One figure type's loaded assets as the world uses them, shared by every figure of the type
// (std::shared_ptr) and kept by the game resources for the folder's life, with a cache of posed
// meshes that grows and is never cleared. Game thread only.
class WorldAssets {
public:
    WorldAssets(std::shared_ptr<const FigureAssets> assets, const CosTable& cosTable);
    WorldAssets(const WorldAssets&) = delete;
    WorldAssets& operator=(const WorldAssets&) = delete;

    // Immutable; figures share its motions and drawings its mesh through aliasing pointers.
    const std::shared_ptr<const FigureAssets> assets;
    // How far the type's feet reach below its first limb (from the fixed-point solve).
    const std::int64_t footOffset;

    // The motion of that name (any case), or null.
    const Motion* motion(std::string_view name) const;

    // The mesh posed for frame i of the motion, cached under the motion's name, "#" and the frame
    // index. An index past the frames is clamped to the last frame (a negative one to frame 0) and
    // cached under the clamped index; a motion without frames gives an empty list. The reference
    // stays valid as long as this object.
    const std::vector<Vec3d>& pose(const Motion& motion, std::int64_t i);
    // The mesh posed between frame i and frame i + 1, each integer of the frame blended by `fraction`
    // (truncated toward zero); not cached. A fraction of 0 or less, or no next frame, gives pose(motion, i).
    std::vector<Vec3d> pose(const Motion& motion, std::int64_t i, double fraction);

    // The cache, by key; for inspection.
    const std::map<std::string, std::vector<Vec3d>, std::less<>>& cache() const { return cache_; }

private:
    std::map<std::string, std::vector<Vec3d>, std::less<>> cache_;
};

// The blended frame between a and b: root position and limb angles (paired up to the shorter limb
// list) each a + (b - a) x t truncated toward zero; the root rotation is a's.
MotionFrame blendFrames(const MotionFrame& a, const MotionFrame& b, double t);

}  // namespace quarvane
