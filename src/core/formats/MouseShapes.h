#pragma once

#include <vector>

#include "formats/Bytes.h"
#include "formats/CaptionFont.h"
#include "formats/Framebuffer.h"

namespace quarvane {

// The game's mouse cursors: a file of the font layout whose glyphs are the cursor shapes. A shape's
// hot spot is its (xAnchor, baseline) point.
struct MouseShapes {
    static constexpr int arrow = 0;
    static constexpr int marker = 1;
    static constexpr int hourglass = 2;

    // Read exactly as a font is read (same checks, same messages).
    explicit MouseShapes(ByteView data);

    int boxWidth = 0;   // the header value a font calls its height
    int boxHeight = 0;  // the header value a font calls its widest glyph
    std::vector<CaptionFont::Glyph> shapes;

    // Draws a shape with its hot spot at column x and row y; pixel 0 is transparent, pixels
    // outside the picture are skipped, an index outside the set draws nothing.
    void draw(int shape, int x, int y, Framebuffer& into) const;
};

}  // namespace quarvane
