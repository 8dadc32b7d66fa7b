#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/EORMesh.h"
#include "formats/Scene.h"

namespace quarvane {

// A figure for the room compositor to draw: its mesh and the mesh's vertices already posed and
// placed in world space (one per mesh vertex, in mesh order). Made by the stage and the item cels
// before any drawing happens, and drawn unchanged by the compositor.
struct DrawFigure {
    std::string name;  // the figure's instance name
    // Shares the mesh of the assets that own it (an aliasing pointer): no picture copies a mesh.
    std::shared_ptr<const EORMesh> mesh;
    std::vector<Point3> world;
    // Animation frame per texture name; empty when the figure's textures do not animate.
    std::map<std::string, std::int64_t> anim;
};

}  // namespace quarvane
