#pragma once

#include <cstdint>
#include <span>

#include "formats/Bytes.h"
#include "formats/Framebuffer.h"
#include "formats/TriangleFill.h"
#include "hires/HDCel.h"

namespace quarvane {

class HiResPack;

// A high-resolution picture of one moment: (320 x scale) x (200 x scale) palette indices, row by
// row, shown through the palette of the indexed picture it goes with.
struct HiResFrame {
    int scale = 2;  // 2 or 4
    Bytes pixels;

    // Every pixel of the indexed picture as a scale x scale block. Throws std::invalid_argument for
    // a scale other than 2 or 4, or a picture that is not 320 x 200.
    HiResFrame(const Framebuffer& enlarging, int scale);
    // A frame of palette index 0 everywhere. Throws std::invalid_argument for a scale other than
    // 2 or 4.
    explicit HiResFrame(int scale);
    // The cels of a room composed at the pack's scale over index 0, later cels over earlier ones.
    // A sprite takes its pack picture when the pack holds one of exactly scale times its size,
    // else its indexed frame enlarged; both are placed at scale times its position, masked pixels
    // only. A triangle's corners are scaled; a textured one samples the pack's texture of exactly
    // scale times its size (its texture coordinates scaled too) when there is one, else its own.
    // Each texture's key is computed and looked up once per composition. Throws
    // std::invalid_argument when the pack's scale is not 2 or 4.
    HiResFrame(std::span<const HDCel> cels, HiResPack& pack);

    int width() const { return Framebuffer::width * scale; }
    int height() const { return Framebuffer::height * scale; }

    // Draws glyph rows (non-zero = ink) with their top-left corner at (left, top) in 320 x 200
    // coordinates: every ink pixel becomes a scale x scale block of `colour`; whatever falls
    // outside the picture is clipped.
    void drawGlyph(std::span<const Bytes> rows, int left, int top, std::uint8_t colour);

    // The picture shake in place: (x, y) and the alternate-row offset xp are game pixels, moved
    // scale times as far, exactly as the indexed picture is shaken (formats/PictureShift.h), so the
    // result is the enlargement of the shaken indexed picture. Uncovered rows take `fill`. Throws
    // std::invalid_argument when the pixels are not width() x height().
    void shift(std::int64_t x, std::int64_t y, std::int64_t xp, std::uint8_t fill);

    bool operator==(const HiResFrame&) const = default;

private:
    // The texture a triangle is drawn with: its texels and the factor from the cel's texture
    // coordinates to that texture's.
    struct DrawTexture {
        TriangleTexels texels;
        double uvScale = 1;
    };

    // One triangle cel: its first three corners (game pixels, scaled here) with their pixel-centre
    // coverage; textured when `texture` is given and `uv` has one pair per corner, else flat in
    // `color`. A corner that is not finite, fewer than three corners or no area draw nothing.
    void fill(std::span<const HDCel::Point> points, std::span<const HDCel::Point> uv, const DrawTexture* texture,
              std::uint8_t color);
};

}  // namespace quarvane
