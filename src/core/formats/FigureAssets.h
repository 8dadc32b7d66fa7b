#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/Bed.h"
#include "formats/EORMesh.h"
#include "formats/GameFolder.h"
#include "formats/Motion.h"
#include "formats/Skeleton.h"
#include "formats/Vec3.h"

namespace quarvane {

// Everything one figure type needs, loaded from "BODY/<type>.BED" and the files it names: the mesh,
// the skeleton, the skin, the motions and the collision volumes. Immutable once loaded.
struct FigureAssets {
    std::string type;  // exactly as passed to the loader
    EORMesh mesh;
    Skeleton skeleton;
    Skin skin;
    // In load order; names are upper-case and unique (the first motion of a name wins).
    std::vector<Motion> motions;
    // Empty when the type has no collision file.
    std::vector<ColVolume> col;

    // Loads a figure type. Throws FormatError (or FileReadError for a file that exists but cannot
    // be read); nothing partial is returned.
    FigureAssets(std::string type, const GameFolder& game);

    // The motion of that name, compared upper-cased; null when there is none.
    const Motion* motion(std::string_view name) const;
    // "STAND", else the first motion, else null.
    const Motion* initialMotion() const;
    // The mesh's vertices moved into the frame's pose, one per vertex (up to the shorter of the
    // vertex and link lists).
    std::vector<Vec3d> pose(const MotionFrame& frame) const;
};

// The motion files a body definition names, each a path below "BODY/": its LIST entry, else its
// MOTN entry, else none.
const std::vector<std::string>& motionFileNames(const Bed& bed);

}  // namespace quarvane
