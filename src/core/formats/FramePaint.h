#pragma once

#include <cstdint>

#include "formats/CAMFrame.h"

namespace quarvane {

// A picture being drawn: width x height palette indices, row by row.
struct PaintCanvas {
    std::uint8_t* pixels;
    std::int64_t width;
    std::int64_t height;
};

// Draws a frame with its top-left pixel at (left, top) of the canvas, every frame pixel enlarged to
// an e x e block (stepping source columns along each row, no division per pixel), only where the
// mask is set, at most `columns` canvas columns from `left`, clipped to the canvas. Translucent
// drawing skips source 255 and shades a source of 1 to 223 over a target of 128 to 159 with the
// picture's translucency table, exactly as Framebuffer::blitTranslucent does.
void paintFrame(PaintCanvas c, const CAMFrame& f, std::int64_t left, std::int64_t top, std::int64_t e,
                std::int64_t columns, bool translucent);

}  // namespace quarvane
