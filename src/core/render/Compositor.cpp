/*
 * Turns one room file into depth-placed layers and a full palette, then lays out each picture.
 * layout merges the layers, the flat objects and, with a camera, each figure's projected polygons
 * into one list sorted farthest first. render paints that list into the indexed framebuffer, and
 * hdCels turns the same list into high-resolution cels, so both pictures share one order and one
 * frame choice per layer. Figures are projected anew on each call; the compositor keeps only its
 * layers and palette.
 */
#include "render/Compositor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "formats/Latin1Case.h"
#include "render/Shading.h"

namespace quarvane {

namespace {

// A figure without a mesh acts as an empty one and adds no polygons; the static empty mesh
// outlives every reference returned.
const EORMesh& meshOf(const DrawFigure& figure) {
    static const EORMesh none;
    return figure.mesh ? *figure.mesh : none;
}

bool inFront(const Point3& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && p[2] > 0; }

// Screen points can be anything finite; out of a float's range they are pinned to its ends.
float toFloat(double v) {
    // Clamping first keeps the double-to-float conversion defined, since converting a finite
    // double beyond float's range is undefined.
    constexpr double top = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -top, top));
}

}  // namespace

Compositor::Compositor(const CAMFile& room) {
    // The palette entry can carry a depth too; every named depth counts.
    std::map<std::string, std::int64_t> depths;
    for (const FlexEntry& entry : room.flex.entries) {
        // Later entries overwrite earlier ones, so with repeated names the last depth wins; keys
        // are upper-cased so names match in any case.
        if (entry.depth) depths[latin1UpperCased(entry.name)] = *entry.depth;
    }
    for (const FlexEntry& image : room.images) {
        // Frames are decoded here, so one that does not decode throws out of the constructor; an
        // image with no frames gets no sprite.
        std::vector<CAMFrame> frames = room.frames(image);
        if (frames.empty()) continue;
        std::string name = latin1UpperCased(image.name);
        const auto depth = depths.find(name);
        sprites_.push_back(Sprite{depth == depths.end() ? noDepth : depth->second, std::move(name), std::move(frames)});
    }
    palette_ = room.palette;
    // A short palette entry leaves the rest of the colours black; a picture's palette is always whole.
    palette_.resize(768, 0);
}

std::vector<std::string> Compositor::spriteNames() const {
    std::vector<std::string> names;
    names.reserve(sprites_.size());
    for (const Sprite& sprite : sprites_) names.push_back(sprite.name);
    return names;
}

const std::vector<CAMFrame>* Compositor::frames(std::string_view named) const {
    for (const Sprite& sprite : sprites_) {
        if (sprite.name == named) return &sprite.frames;
    }
    return nullptr;
}

std::size_t Compositor::frameIndex(const Sprite& sprite, const SpriteFrames& spriteFrames) {
    const auto found = spriteFrames.find(sprite.name);
    const std::int64_t n = found == spriteFrames.end() ? 0 : found->second;
    const auto count = static_cast<std::int64_t>(sprite.frames.size());
    // With 3 frames, 5 gives 2, -1 gives 2 (3 - 1), and -5 gives 0 because 3 - 5 is raised to 0.
    std::int64_t i = std::min(n, count - 1);
    if (i < 0) i = std::max<std::int64_t>(0, count + i);
    return static_cast<std::size_t>(i);
}

Compositor::Layout Compositor::layout(const std::optional<Camera>& camera, std::span<const DrawFigure> figures,
                                      std::span<const FlatCel> flats) const {
    Layout out;
    out.cels.reserve(sprites_.size() + flats.size());
    // Sprites use their index as the order key and flats use 1,000,000 plus theirs, so at equal
    // depth layers paint before flats; poly holds the sprite or flat index.
    for (std::size_t i = 0; i < sprites_.size(); ++i)
        out.cels.push_back(Cel{static_cast<double>(sprites_[i].depth), 0, static_cast<std::int64_t>(i), 0, i, false});
    for (std::size_t i = 0; i < flats.size(); ++i) {
        // A depth that is not finite has no place in the order (and would break the sort).
        if (!std::isfinite(flats[i].depth)) continue;
        out.cels.push_back(Cel{flats[i].depth, 0, 1'000'000 + static_cast<std::int64_t>(i), 0, i, true});
    }
    if (camera) {
        out.screen.resize(figures.size());
        out.colors.reserve(figures.size());
        out.textures.reserve(figures.size());
        for (std::size_t f = 0; f < figures.size(); ++f) {
            const DrawFigure& figure = figures[f];
            const EORMesh& mesh = meshOf(figure);
            std::vector<Point3>& screen = out.screen[f];
            screen.reserve(figure.world.size());
            for (const Point3& point : figure.world) screen.push_back(Scene::project(point, *camera));
            out.colors.push_back(Shading::colors(mesh));
            out.textures.push_back(Shading::texturePixels(mesh, figure.anim));
            for (std::size_t p = 0; p < mesh.polys.size(); ++p) {
                const EORPoly& poly = mesh.polys[p];
                // A polygon with fewer than three corners, a corner index outside the projected
                // points, or a non-finite depth gets no cel. The others stand at the mean corner
                // depth: 2, 4 and 6 give 4. Polygons behind the camera still get cels; draw and
                // hdCels drop them triangle by triangle.
                if (poly.vi.size() < 3) continue;
                double sum = 0;
                bool drawn = true;
                for (const std::int32_t v : poly.vi) {
                    if (v < 0 || static_cast<std::size_t>(v) >= screen.size() || !std::isfinite(screen[static_cast<std::size_t>(v)][2])) {
                        drawn = false;
                        break;
                    }
                    sum += screen[static_cast<std::size_t>(v)][2];
                }
                if (!drawn) continue;
                const double depth = sum / static_cast<double>(poly.vi.size());
                out.cels.push_back(Cel{depth, 1, 100'000 * static_cast<std::int64_t>(f) + static_cast<std::int64_t>(p), f, p, false});
            }
        }
    }
    // Farther cels come first. At equal depth, picture cels (kind 0) come before polygons, and
    // then lower order comes first, so a figure's polygons keep mesh order.
    std::stable_sort(out.cels.begin(), out.cels.end(), [](const Cel& a, const Cel& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.order < b.order;
    });
    return out;
}

void Compositor::render(const std::optional<Camera>& camera, std::span<const DrawFigure> figures, const SpriteFrames& spriteFrames,
                        std::span<const FlatCel> flats, Framebuffer& into) const {
    const Layout laid = layout(camera, figures, flats);
    into.palette = palette_;
    // Clearing first means a picture with no cels is all index 0; each cel then overwrites
    // whatever lies behind it.
    into.clear(0);
    for (const Cel& cel : laid.cels) {
        if (cel.flat) {
            const FlatCel& flat = flats[cel.poly];
            into.blit(flat.frame, flat.x, flat.y);
        } else if (cel.kind == 1) {
            const EORMesh& mesh = meshOf(figures[cel.fig]);
            draw(mesh.polys[cel.poly], mesh, laid.colors[cel.fig][cel.poly], laid.textures[cel.fig], laid.screen[cel.fig], into);
        } else {
            const Sprite& sprite = sprites_[cel.poly];
            // Room layers are blitted at 0, 0 with the frame chosen by frameIndex.
            into.blit(sprite.frames[frameIndex(sprite, spriteFrames)], 0, 0);
        }
    }
}

std::vector<HDCel> Compositor::hdCels(std::string_view room, const std::optional<Camera>& camera, std::span<const DrawFigure> figures,
                                      const SpriteFrames& spriteFrames, std::span<const FlatCel> flats) const {
    const Layout laid = layout(camera, figures, flats);
    std::vector<HDCel> out;
    out.reserve(laid.cels.size());
    for (const Cel& cel : laid.cels) {
        if (cel.flat) {
            const FlatCel& flat = flats[cel.poly];
            // Flats are placed at their position minus the frame's hot spot and get no art-pack
            // key.
            out.push_back(HDCel::sprite(flat.frame, flat.x - flat.frame.hotX, flat.y - flat.frame.hotY, std::nullopt));
        } else if (cel.kind == 1) {
            const DrawFigure& figure = figures[cel.fig];
            const EORMesh& mesh = meshOf(figure);
            const EORPoly& poly = mesh.polys[cel.poly];
            const std::vector<Point3>& screen = laid.screen[cel.fig];
            std::optional<HDTexture> texture;
            if (Shading::textured(poly, mesh)) {
                const auto tex = static_cast<std::size_t>(*poly.tex);
                const EORTexture& source = mesh.textures[tex];
                // Shares the figure's mesh: the texture lives as long as any cel that uses it.
                texture = HDTexture{source.width, source.height, std::shared_ptr<const Bytes>(figure.mesh, laid.textures[cel.fig][tex])};
            }
            // Only the low byte of the shaded colour is kept, as in draw.
            const auto color = static_cast<std::uint8_t>(laid.colors[cel.fig][cel.poly] & 0xFF);
            // Each polygon becomes one or two triangles; a triangle with any corner not in front
            // of the camera is left out on its own, so the polygon's other triangle can still
            // appear.
            for (const std::array<std::size_t, 3>& corners : triangles(poly)) {
                std::vector<HDCel::Point> points, uv;
                bool inside = true;
                for (const std::size_t c : corners) {
                    const Point3& p = screen[static_cast<std::size_t>(poly.vi[c])];
                    if (!inFront(p)) inside = false;
                    points.push_back({toFloat(p[0]), toFloat(p[1])});
                    if (texture) uv.push_back({static_cast<float>((*poly.uv)[2 * c]), static_cast<float>((*poly.uv)[2 * c + 1])});
                }
                if (inside) out.push_back(HDCel::triangle(std::move(points), std::move(uv), texture, color));
            }
        } else {
            const Sprite& sprite = sprites_[cel.poly];
            const std::size_t i = frameIndex(sprite, spriteFrames);
            const CAMFrame& frame = sprite.frames[i];
            // The key has the prefix/name.frame form that buildRoomFrame writes, with the frame
            // index actually shown.
            std::string key = "rooms/" + std::string(room) + "/" + sprite.name + "." + std::to_string(i);
            out.push_back(HDCel::sprite(frame, -frame.hotX, -frame.hotY, std::move(key)));
        }
    }
    return out;
}

}  // namespace quarvane
