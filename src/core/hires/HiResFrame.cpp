/*
 * Builds high-resolution palette-index pictures in three ways: by enlarging a 320 x 200
 * framebuffer, from blank, or by composing room cels over a blank frame with pictures from a
 * HiResPack. Composition paints sprites with paintFrame and sends triangles through fill, which
 * scales their corners and hands them to fillTriangle. drawGlyph and shift then work on the
 * finished pixels. Every constructor checks the scale first, so width() and height() size the
 * buffer from 2 or 4 only.
 */
#include "hires/HiResFrame.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "formats/FramePaint.h"
#include "formats/PictureShift.h"
#include "hires/HDArt.h"
#include "hires/HDText.h"
#include "hires/HiResPack.h"

namespace quarvane {

namespace {

void checkScale(int scale) {
    if (scale != 2 && scale != 4) throw std::invalid_argument("a high-resolution frame has scale 2 or 4");
}

// This is the column count handed to paintFrame for every sprite: the largest 64-bit value.
constexpr std::int64_t allColumns = INT64_MAX;

// A pack picture counts only at exactly `scale` times the size of the picture it stands for.
bool exactlyScaled(const CAMFrame& art, std::int64_t width, std::int64_t height, std::int64_t scale) {
    // For a 40 x 30 frame at scale 2, only an 80 x 60 picture qualifies; 81 x 60 falls back to
    // enlarging.
    return art.width == width * scale && art.height == height * scale;
}

}  // namespace

HiResFrame::HiResFrame(const Framebuffer& enlarging, int scale) : scale(scale) {
    checkScale(scale);
    if (enlarging.pixels.size() != static_cast<std::size_t>(Framebuffer::width * Framebuffer::height))
        throw std::invalid_argument("Framebuffer pixels are not 320 x 200");
    const auto w = static_cast<std::size_t>(width());
    pixels.resize(w * static_cast<std::size_t>(height()));
    for (int y = 0; y < Framebuffer::height; ++y) {
        const std::uint8_t* src = enlarging.pixels.data() + y * Framebuffer::width;
        // Source row y starts at output row y x scale: at scale 2, pixel (3, 5) first fills x 6-7
        // of row 10.
        std::uint8_t* first = pixels.data() + static_cast<std::size_t>(y * scale) * w;
        for (int x = 0; x < Framebuffer::width; ++x) std::fill_n(first + x * scale, scale, src[x]);
        // The finished first row is copied into the next scale - 1 rows, so row 11 equals row 10.
        for (int r = 1; r < scale; ++r) std::copy_n(first, w, first + r * w);
    }
}

HiResFrame::HiResFrame(int scale) : scale(scale) {
    checkScale(scale);
    pixels.assign(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()), 0);
}

// Delegating to HiResFrame(int) checks the pack's scale and clears the frame to index 0 before any
// cel is drawn.
HiResFrame::HiResFrame(std::span<const HDCel> cels, HiResPack& pack) : HiResFrame(pack.scale()) {
    const std::int64_t s = scale;
    const PaintCanvas canvas{pixels.data(), width(), height()};
    // Per texture buffer: the pack's picture of it (when it has one of the right size), looked up
    // once for this picture however many triangles share the texture.
    struct Chosen {
        std::optional<CAMFrame> art;
        DrawTexture texture;
        bool usable = false;
    };
    // Keyed by buffer address, which works because a picture's triangles share their texture
    // buffers; the shared_ptrs held in cels keep every key alive through the loop.
    std::map<const Bytes*, Chosen> chosen;
    for (const HDCel& cel : cels) {
        if (const HDCel::Sprite* sprite = cel.asSprite()) {
            const CAMFrame& frame = sprite->frame;
            // Computed in 64 bits, because s is 64-bit.
            const std::int64_t left = s * sprite->x, top = s * sprite->y;
            std::optional<CAMFrame> art = sprite->pack ? pack.frame(*sprite->pack) : std::nullopt;
            if (art && exactlyScaled(*art, frame.width, frame.height, s))
                paintFrame(canvas, *art, left, top, 1, allColumns, false);
            else
                paintFrame(canvas, frame, left, top, s, allColumns, false);
            continue;
        }
        const HDCel::Triangle& triangle = *cel.asTriangle();
        const DrawTexture* texture = nullptr;
        if (triangle.texture && triangle.texture->pixels) {
            const HDTexture& own = *triangle.texture;
            // Only the first triangle of a buffer adds the entry and runs the checks and the pack
            // lookup; later triangles reuse pick as it was left, usable or not.
            auto [it, added] = chosen.try_emplace(own.pixels.get());
            Chosen& pick = it->second;
            // A buffer shorter than width x height leaves pick unusable, and every triangle of
            // that buffer is drawn flat.
            if (added && own.width > 0 && own.height > 0 &&
                static_cast<std::int64_t>(own.pixels->size()) >= std::int64_t{own.width} * own.height) {
                pick.usable = true;
                pick.texture = DrawTexture{TriangleTexels{own.pixels->data(), own.width, own.height}, 1};
                // The key hashes the whole buffer, including any bytes past width x height.
                std::optional<CAMFrame> art = pack.frame(HDArt::textureKey(*own.pixels));
                if (art && exactlyScaled(*art, own.width, own.height, s) &&
                    art->pixels.size() >= static_cast<std::size_t>(art->width) * static_cast<std::size_t>(art->height)) {
                    pick.art = std::move(art);
                    // The pack texture is s times larger, so texture coordinates are multiplied by
                    // s: texel (10, 4) of the own texture becomes (40, 16) at scale 4.
                    pick.texture = DrawTexture{TriangleTexels{pick.art->pixels.data(), pick.art->width, pick.art->height},
                                               static_cast<double>(s)};
                }
            }
            if (pick.usable) texture = &pick.texture;
        }
        fill(triangle.points, triangle.uv, texture, triangle.color);
    }
}

void HiResFrame::fill(std::span<const HDCel::Point> points, std::span<const HDCel::Point> uv, const DrawTexture* texture,
                      std::uint8_t color) {
    // Only the first three corners are read; any further points are ignored.
    if (points.size() < 3) return;
    // Turning a value that is not finite into a pixel position is undefined: skip the triangle.
    for (const HDCel::Point& p : points)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return;
    // uv must pair one-for-one with points; otherwise the triangle is drawn flat in color even
    // when a texture is given.
    const bool textured = texture && uv.size() == points.size();
    const double s = scale, t = textured ? texture->uvScale : 0;
    std::array<TriangleCorner, 3> corners;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        corners[i].x = double{points[i][0]} * s;
        corners[i].y = double{points[i][1]} * s;
        if (textured) {
            corners[i].u = double{uv[i][0]} * t;
            corners[i].v = double{uv[i][1]} * t;
        }
    }
    // Flat triangles pass empty texels and leave u and v at their defaults.
    fillTriangle(pixels, width(), height(), corners, textured ? texture->texels : TriangleTexels{}, color);
}

void HiResFrame::drawGlyph(std::span<const Bytes> rows, int left, int top, std::uint8_t colour) {
    const HDText::ScaledGlyph glyph = HDText::scaledGlyph(rows, scale);
    const std::int64_t w = width(), h = height();
    // The products are taken in 64 bits, because left and top may be any int.
    const std::int64_t x0 = std::int64_t{left} * scale, y0 = std::int64_t{top} * scale;
    // Only the part of the glyph inside the picture is walked.
    const std::int64_t i0 = std::max<std::int64_t>(0, -y0), i1 = std::min<std::int64_t>(glyph.height, h - y0);
    const std::int64_t j0 = std::max<std::int64_t>(0, -x0), j1 = std::min<std::int64_t>(glyph.width, w - x0);
    for (std::int64_t i = i0; i < i1; ++i) {
        const std::uint8_t* mask = glyph.mask.data() + i * glyph.width;
        std::uint8_t* row = pixels.data() + (y0 + i) * w;
        // Only ink overwrites; zero mask pixels leave the picture as it was.
        for (std::int64_t j = j0; j < j1; ++j)
            if (mask[j]) row[x0 + j] = colour;
    }
}

void HiResFrame::shift(std::int64_t x, std::int64_t y, std::int64_t xp, std::uint8_t fill) {
    // The base 320 x 200 size and the scale are passed, not width() and height(); shiftPicture
    // moves everything scale times as far itself.
    shiftPicture(pixels, Framebuffer::width, Framebuffer::height, scale, x, y, xp, fill);
}

}  // namespace quarvane
