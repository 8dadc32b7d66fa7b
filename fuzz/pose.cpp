// Reads any bytes as a body definition and as a skeleton and skin (both tags are searched in the
// same bytes), then poses and solves them with angles and a cosine table taken from the input:
// hostile parent numbers and links must never reach outside the limb lists.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/Bed.h"
#include "formats/SkeletonPose.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarvane;
    const ByteView bytes(data, size);
    const Bed bed(bytes);
    for (const auto& [key, values] : bed.entries)
        if (key.empty()) __builtin_trap();

    std::optional<Skeleton> skeleton;
    std::optional<Skin> skin;
    try {
        skeleton.emplace(bytes);
        skin.emplace(bytes);
    } catch (const FormatError&) {
    }
    if (!skeleton) return 0;

    CosTable table{};
    for (std::size_t q = 0; q < table.size(); ++q) table[q] = q < size ? data[q] : 0;
    MotionFrame frame;
    frame.pos = {0, 0, size > 0 ? data[0] : 0};
    for (std::size_t i = 0; i + 2 < size && frame.limbs.size() < skeleton->limbs.size(); i += 3)
        frame.limbs.push_back({static_cast<std::int8_t>(data[i]), static_cast<std::int8_t>(data[i + 1]),
                               static_cast<std::int8_t>(data[i + 2])});

    const SolvedPose solved = solve(*skeleton, frame);
    if (solved.start.size() != skeleton->limbs.size() || solved.rot.size() != skeleton->limbs.size()) __builtin_trap();
    if (skin) {
        std::vector<Vec3d> verts;
        for (std::size_t v = 0; v < skin->links.size(); ++v) verts.push_back({double(v), 1.0, -1.0});
        if (pose(*skeleton, verts, skin->links, frame).size() != verts.size()) __builtin_trap();
    }
    if (footDepth(*skeleton, table) < 0) __builtin_trap();
    return 0;
}
