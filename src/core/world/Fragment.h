#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formats/EORMesh.h"
#include "formats/Vec3.h"
#include "world/EntityRecords.h"

namespace quarvane {

// A flying piece of an exploded figure: a few of the figure's polygons that fly, bounce inside the
// physics box the figure stood in, spin and vanish. A reference object; the world's list owns it
// (World::fragments) and only the explosion code changes it.
struct Fragment {
    // The piece's own polygons and vertices (the vertices equal `rel`); the figure mesh's lines,
    // textures, frames, detail list and attributes come along unchanged. Shared with the drawings.
    std::shared_ptr<const EORMesh> mesh;
    std::vector<Vec3d> rel;     // vertices relative to the centre, fixed at birth
    IntVec3 pos{};              // the centre, world units
    IntVec3 vel{};              // a step moves a coordinate by (velocity x 25) >> 8
    std::int64_t end = 0;       // expiry in half ticks of unfrozen time; 0 marks a dead piece
    std::int64_t angle = 0;     // spin about the piece's x axis, degrees
    std::optional<std::int64_t> area;  // index of the PHYS object that holds the piece
};

}  // namespace quarvane
