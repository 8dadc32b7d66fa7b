#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"
#include "formats/CAMFile.h"
#include "formats/CAMFrame.h"
#include "formats/DrawFigure.h"
#include "formats/EORMesh.h"
#include "formats/Framebuffer.h"
#include "formats/Scene.h"
#include "hires/HDCel.h"
#include "render/FlatCel.h"

namespace quarvane {

// One room camera's picture as layers ("sprites") standing at fixed depths in front of the camera,
// built once per camera and kept for the folder's life. A plain value, immutable once built, so one
// compositor is shared by every picture of its room.
//
// A picture is drawn back to front (there is no depth buffer): the room's layers, the scene's flat
// objects and the figures' polygons are sorted by depth, farthest first, and painted in that order.
class Compositor {
public:
    struct Sprite {
        std::int64_t depth = 0;  // camera-space depth units; 99999 when the room file gives none
        std::string name;        // upper-case
        std::vector<CAMFrame> frames;  // never empty
    };

    // The current frame number of each animated room layer, by layer name; a layer not named shows
    // frame 0.
    using SpriteFrames = std::map<std::string, std::int64_t, std::less<>>;

    // Depth of a layer whose name has no depth in the room file.
    static constexpr std::int64_t noDepth = 99999;

    // One sprite per image entry of the room that has frames, in entry order, its depth taken from
    // the archive table entry of the same name (any case; the last such entry). Throws the
    // FormatError of the first frame that does not decode.
    explicit Compositor(const CAMFile& room);

    const std::vector<Sprite>& sprites() const { return sprites_; }
    // The room's palette, 256 entries of 8-bit red, green, blue.
    const Bytes& palette() const { return palette_; }
    // The sprites' names, in sprite order.
    std::vector<std::string> spriteNames() const;
    // The frames of the first sprite whose name equals `named` exactly; null when none does.
    const std::vector<CAMFrame>* frames(std::string_view named) const;

    // Draws one picture of the room: sets the room's palette, clears the picture to index 0 and
    // paints the layers (each at its current frame), the flat objects and, with a camera, the
    // figures' polygons back to front. Without a camera no figure is drawn.
    void render(const std::optional<Camera>& camera, std::span<const DrawFigure> figures, const SpriteFrames& spriteFrames,
                std::span<const FlatCel> flats, Framebuffer& into) const;

    // The same picture as high-resolution cels in drawing order. `room` is the room's camera name,
    // upper-case; it names the layers' frames in the art pack ("rooms/HALL/FLOOR.0"). Triangles
    // not wholly in front of the camera are left out.
    std::vector<HDCel> hdCels(std::string_view room, const std::optional<Camera>& camera, std::span<const DrawFigure> figures,
                              const SpriteFrames& spriteFrames, std::span<const FlatCel> flats) const;

    // Fills one mesh polygon into the picture: a triangle, or a quadrilateral as the triangles of
    // corners (0, 1, 2) and (0, 2, 3). `color` is the polygon's entry of Shading::colors,
    // `textures` the mesh's Shading::texturePixels and `screen` the projected mesh vertices
    // (x, y, depth). Every pixel whose centre lies inside or on the edge of a triangle is written,
    // with the flat colour or the affinely mapped texel (255 is transparent); a triangle not wholly
    // in front of the camera, not finite or without area draws nothing, nor does a polygon with a
    // vertex index outside `screen`.
    static void draw(const EORPoly& poly, const EORMesh& mesh, std::int32_t color, std::span<const Bytes* const> textures,
                     std::span<const Point3> screen, Framebuffer& into);

    // The corner triples a mesh polygon is drawn as, in both pictures: none for fewer than three
    // corners, (0, 1, 2) for a triangle, then (0, 2, 3) for four corners or more (a fifth corner
    // and beyond is never drawn).
    static std::span<const std::array<std::size_t, 3>> triangles(const EORPoly& poly);

private:
    friend struct CompositorProbe;  // the tests' view of the layout

    // One entry of the drawing order.
    struct Cel {
        double depth = 0;       // larger is farther
        int kind = 0;           // 0: a picture cel (room layer or flat object); 1: a figure polygon
        std::int64_t order = 0; // tie-break within equal depth and kind
        std::size_t fig = 0;    // the figure (0 for picture cels)
        std::size_t poly = 0;   // the sprite, the flat or the polygon of the figure's mesh
        bool flat = false;
    };

    // The sorted cels and, per figure, its projected vertices, polygon colours and texture pixels
    // (all empty without a camera).
    struct Layout {
        std::vector<Cel> cels;
        std::vector<std::vector<Point3>> screen;
        std::vector<std::vector<std::int32_t>> colors;
        std::vector<std::vector<const Bytes*>> textures;
    };

    Layout layout(const std::optional<Camera>& camera, std::span<const DrawFigure> figures, std::span<const FlatCel> flats) const;
    // The frame index shown of a sprite: its number in `spriteFrames` (0 when absent), the last
    // frame beyond the last, and counted from the end when negative (the first below that).
    static std::size_t frameIndex(const Sprite& sprite, const SpriteFrames& spriteFrames);

    std::vector<Sprite> sprites_;
    Bytes palette_;
};

}  // namespace quarvane
