#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/Vec3.h"

namespace quarvane {

// One bone of a figure's skeleton. Angles are in 1/256 of a turn, lengths in mesh units.
struct Limb {
    std::string name;         // at most 9 characters
    std::int32_t parent = -1; // limb number of the parent; negative for a root limb
    Vec3i rest{};             // rest rotation relative to the parent
    Vec3i angle{};            // the skeleton's own pose, applied after `rest` by the fixed-point solve
    std::int32_t length = 0;  // start to end along the limb's second axis
    Vec3i offset{};           // start in the parent's frame, at the parent's end

    bool operator==(const Limb&) const = default;
};

// A figure type's skeleton (".SKL"). A limb's position in `limbs` is its limb number. Parent
// numbers are stored as read and are not validated: users treat a parent that is not an earlier
// limb as a root.
struct Skeleton {
    std::vector<Limb> limbs;

    Skeleton() = default;
    // Decodes a skeleton file: the first "LIMB" tag anywhere in the bytes, a big-endian section
    // size, then 39-byte limb rows. Throws FormatError.
    explicit Skeleton(ByteView data);

    bool operator==(const Skeleton&) const = default;
};

// The binding of mesh vertices to limbs (".SKN"): one limb number per vertex, in vertex order.
// Links are not validated against a skeleton; users skip vertices whose link names no limb.
struct Skin {
    std::vector<std::int32_t> links;

    Skin() = default;
    // Decodes a skin file: the first "LINK" tag, a big-endian section size, then 16-bit links.
    // Throws FormatError.
    explicit Skin(ByteView data);

    bool operator==(const Skin&) const = default;
};

// A hit volume placed on a limb (".COL"). `half` is never 0.
struct ColVolume {
    std::int32_t limb = 0;
    std::int32_t mode = 0;
    std::int32_t half = 0;

    bool operator==(const ColVolume&) const = default;

    // Decodes a collision file: headerless 6-byte records, a trailing partial record ignored,
    // records with a zero half-size dropped. Never fails.
    static std::vector<ColVolume> load(ByteView data);
};

}  // namespace quarvane
