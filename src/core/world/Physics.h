#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/IntMath.h"
#include "world/EntityRecords.h"

namespace quarvane {

class Figure;

// The collision geometry the play code derives from a level's physics boxes (LevelData::phys):
// the boxes of one tick with their effective states, the groups of boxes around the free-space
// boxes (areas), and the integer volumes of figures and items that are tested against them.
// Corners are in world units (2048 to the metre), z up; tests of containment and overlap include
// the faces.

// What a box is, by its effective state; any other state is inactive and ignored by the overlap
// score and the floor searches.
inline constexpr std::int64_t freeSpaceState = 0;  // figures stand and move inside; its bottom is a floor
inline constexpr std::int64_t solidState = 1;      // a block inside free space; its top is a floor

// The support when nothing below counts as a floor: -400 m.
inline constexpr std::int64_t noFloorSupport = -819200;

// One physics box as the current tick sees it; one per LevelData::phys entry, same index.
struct PhysBox {
    std::string name;
    std::int64_t state = 0;  // the effective state (World::physState)
    IntVec3 lo{};            // the box's corners, each truncated toward zero
    IntVec3 hi{};
    bool operator==(const PhysBox&) const = default;
};

// The boxes around one anchor box (a free-space box, or a box a script may switch): every box, of
// any state, that overlaps the anchor grown by `areaMargin` on all six faces.
struct PhysArea {
    static constexpr std::int64_t areaMargin = 4096;
    std::int64_t anchor = 0;            // index of the anchor box
    std::vector<std::int64_t> members;  // ascending box indices; the anchor is one of them
    bool operator==(const PhysArea&) const = default;
};

// The integer corners of a figure's or an item's collision volume.
struct Hull {
    IntVec3 lo{};
    IntVec3 hi{};
    bool operator==(const Hull&) const = default;
};

// Two boxes, each given by its lowest and highest corner, overlap on the first `axes` axes (3: in
// space; 2: in the plan, x and y), touching faces included. Works for integer and double corners
// alike; a NaN corner does not keep boxes apart. The axes are a template argument so that the
// comparisons, made for every box of an area, unroll.
template <std::size_t axes = 3, class T>
constexpr bool boxesOverlap(const std::array<T, 3>& aLo, const std::array<T, 3>& aHi, const std::array<T, 3>& bLo,
                            const std::array<T, 3>& bHi) {
    static_assert(axes >= 1 && axes <= 3);
    for (std::size_t i = 0; i < axes; ++i)
        if (aLo[i] > bHi[i] || bLo[i] > aHi[i]) return false;
    return true;
}

// The box two boxes share, when it has volume on every axis: unlike boxesOverlap, boxes that only
// touch share nothing.
// Inline: the collision and support scores call it for every box of a figure's area, each tick.
inline std::optional<Hull> sharedBox(const IntVec3& aLo, const IntVec3& aHi, const IntVec3& bLo, const IntVec3& bHi) {
    Hull shared;
    for (std::size_t i = 0; i < 3; ++i) {
        shared.lo[i] = std::max(aLo[i], bLo[i]);
        shared.hi[i] = std::min(aHi[i], bHi[i]);
        if (shared.hi[i] <= shared.lo[i]) return std::nullopt;
    }
    return shared;
}

// A figure's hull with the floor height under it (`supt`); the bottom may have been raised onto it.
struct QueryHull {
    IntVec3 lo{};
    IntVec3 hi{};
    std::int64_t supt = 0;
    Hull hull() const { return {lo, hi}; }
    bool operator==(const QueryHull&) const = default;
};

// The box a figure has run into (World::collider): its index in the box list and its corners.
struct CollisionBox {
    std::int64_t index = 0;
    IntVec3 lo{};
    IntVec3 hi{};
    bool operator==(const CollisionBox&) const = default;
};

// A length in whole centimetres as world units, truncating toward zero.
constexpr std::int64_t cmToUnits(std::int64_t cm) { return truncDiv(wrapMul(cm, 2048), 100); }

// The volume of the box from a to b in world units cubed / 65536, as the game computes it: signed
// 32-bit differences and products, wrapping, with arithmetic shifts; its absolute value.
std::int64_t boxVolume(const IntVec3& a, const IntVec3& b);

// The root z of the figure's current frame (the frame index capped at the last); 0 without frames.
std::int64_t rootHeight(const Figure& figure);

// How far below its position a figure's feet reach: its override when set, else its type's foot
// offset; 0 without assets.
std::int64_t footOffset(const Figure& figure);

}  // namespace quarvane
