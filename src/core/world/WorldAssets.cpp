#include "world/WorldAssets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "formats/SkeletonPose.h"

namespace quarvane {

namespace {

// a + (b - a) x t truncated toward zero. A fraction above 1 can leave the 32-bit range of a frame
// value; such results are held at its ends rather than overflowing.
std::int32_t blend(std::int32_t a, std::int32_t b, double t) {
    const double v = std::trunc(static_cast<double>(a) + static_cast<double>(static_cast<std::int64_t>(b) - a) * t);
    if (std::isnan(v)) return a;
    return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

Vec3i blend(const Vec3i& a, const Vec3i& b, double t) { return {blend(a[0], b[0], t), blend(a[1], b[1], t), blend(a[2], b[2], t)}; }

}  // namespace

WorldAssets::WorldAssets(std::shared_ptr<const FigureAssets> assets_, const CosTable& cosTable)
    : assets(std::move(assets_)), footOffset(footDepth(assets->skeleton, cosTable)) {}

const Motion* WorldAssets::motion(std::string_view name) const { return assets->motion(name); }

const std::vector<Vec3d>& WorldAssets::pose(const Motion& motion, std::int64_t i) {
    static const std::vector<Vec3d> none;
    if (motion.frames.empty()) return none;
    const std::int64_t last = static_cast<std::int64_t>(motion.frames.size()) - 1;
    const std::int64_t index = std::clamp<std::int64_t>(i, 0, last);

    // The key is built on the stack (names longer than the buffer, which no motion file holds, on
    // the heap): a cached pose is looked up without allocating.
    char buffer[64];
    std::string longKey;
    std::string_view lookup;
    if (motion.name.size() + 22 <= sizeof buffer) {
        std::copy_n(motion.name.data(), motion.name.size(), buffer);
        buffer[motion.name.size()] = '#';
        const char* end = std::to_chars(buffer + motion.name.size() + 1, buffer + sizeof buffer, index).ptr;
        lookup = std::string_view(buffer, static_cast<std::size_t>(end - buffer));
    } else {
        longKey = motion.name + "#" + std::to_string(index);
        lookup = longKey;
    }

    if (const auto found = cache_.find(lookup); found != cache_.end()) return found->second;
    return cache_.emplace(std::string(lookup), assets->pose(motion.frames[static_cast<std::size_t>(index)])).first->second;
}

std::vector<Vec3d> WorldAssets::pose(const Motion& motion, std::int64_t i, double fraction) {
    if (fraction > 0 && i >= 0 && i + 1 < static_cast<std::int64_t>(motion.frames.size())) {
        const auto at = static_cast<std::size_t>(i);
        return assets->pose(blendFrames(motion.frames[at], motion.frames[at + 1], fraction));
    }
    return pose(motion, i);
}

MotionFrame blendFrames(const MotionFrame& a, const MotionFrame& b, double t) {
    MotionFrame out;
    out.pos = blend(a.pos, b.pos, t);
    out.rootAngle = a.rootAngle;
    const std::size_t count = std::min(a.limbs.size(), b.limbs.size());
    out.limbs.reserve(count);
    for (std::size_t l = 0; l < count; ++l) out.limbs.push_back(blend(a.limbs[l], b.limbs[l], t));
    return out;
}

}  // namespace quarvane
