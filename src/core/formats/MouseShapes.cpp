/*
 * Loads the cursor shapes through the font reader and copies one shape's non-zero pixels into a
 * 320 x 200 framebuffer, so that the shape's hot spot lands on the given point. The constructor
 * keeps the font's glyphs as the shapes. draw then clips each row and column on its own.
 */
#include "formats/MouseShapes.h"

#include <stdexcept>

namespace quarvane {

MouseShapes::MouseShapes(ByteView data) {
    CaptionFont font(data);
    boxWidth = font.height;
    boxHeight = font.maxWidth;
    // The glyphs are moved out of the local font, which is dropped when the constructor returns.
    shapes = std::move(font.glyphs);
}

void MouseShapes::draw(int shape, int x, int y, Framebuffer& into) const {
    if (shape < 0 || static_cast<std::size_t>(shape) >= shapes.size()) return;
    // The size is checked before any write, so the index ty * width + tx, which clipping keeps
    // inside 320 x 200, always falls inside pixels.
    if (into.pixels.size() != static_cast<std::size_t>(Framebuffer::width * Framebuffer::height))
        throw std::invalid_argument("Framebuffer pixels are not 320 x 200");
    const CaptionFont::Glyph& g = shapes[static_cast<std::size_t>(shape)];
    for (std::size_t r = 0; r < g.rows.size(); ++r) {
        // 64-bit so that no hot spot or position can overflow the target arithmetic.
        const std::int64_t ty = std::int64_t{y} + static_cast<std::int64_t>(r) - g.baseline;
        // For example, y 50 with baseline 3 puts glyph row 0 on row 47.
        if (ty < 0 || ty >= Framebuffer::height) continue;
        const Bytes& row = g.rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::uint8_t v = row[c];
            const std::int64_t tx = std::int64_t{x} + static_cast<std::int64_t>(c) - g.xAnchor;
            if (v == 0 || tx < 0 || tx >= Framebuffer::width) continue;
            into.pixels[static_cast<std::size_t>(ty * Framebuffer::width + tx)] = v;
        }
    }
}

}  // namespace quarvane
