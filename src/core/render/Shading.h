#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"
#include "formats/EORMesh.h"

namespace quarvane {

// The per-mesh tables the polygon fill is fed with, computed once per figure per picture.
struct Shading {
    // A colour c belongs to a ramp when start <= c <= start + length.
    struct Ramp {
        int start;
        int length;
    };
    static constexpr std::array<Ramp, 8> ramps{{{112, 9}, {122, 5}, {128, 31}, {160, 31}, {192, 15}, {208, 15}, {224, 15}, {240, 14}}};

    // Whether a polygon is drawn textured: its texture number is one of the mesh's textures, it has
    // a (u, v) pair per corner, and the texture has at least one texel and all of its own pixels.
    // Meshes are outside data; every other polygon is drawn flat.
    static bool textured(const EORPoly& poly, const EORMesh& mesh);

    // One palette index per polygon, in mesh order: a flat polygon's colour folded to the start of
    // the first ramp that holds it (unchanged outside the ramps); a textured polygon's colour as
    // stored (it is not drawn).
    static std::vector<std::int32_t> colors(const EORMesh& mesh);

    // The key under which a texture's animation frame is looked up: the first eight characters of
    // its name, upper-cased.
    static std::string animationKey(std::string_view textureName);

    // The pixels to draw of each texture, in mesh order (pointers into the mesh, valid as long as
    // it is): the current frame of an animated texture, chosen by the frame number `anim` holds
    // under its animation key (0 when absent or negative, the last frame beyond the last), else the
    // texture's own pixels. A frame with fewer than width x height pixels is not used.
    static std::vector<const Bytes*> texturePixels(const EORMesh& mesh, const std::map<std::string, std::int64_t>& anim);
};

}  // namespace quarvane
