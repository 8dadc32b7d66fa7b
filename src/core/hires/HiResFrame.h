#pragma once

#include <cstdint>
#include <span>

#include "formats/Bytes.h"
#include "formats/Framebuffer.h"

namespace quarvane {

// A high-resolution picture of one moment: (320 x scale) x (200 x scale) palette indices, row by
// row, shown through the palette of the indexed picture it goes with.
struct HiResFrame {
    int scale = 2;  // 2 or 4
    Bytes pixels;

    // Every pixel of the indexed picture as a scale x scale block. Throws std::invalid_argument for
    // a scale other than 2 or 4, or a picture that is not 320 x 200.
    HiResFrame(const Framebuffer& enlarging, int scale);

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
};

}  // namespace quarvane
