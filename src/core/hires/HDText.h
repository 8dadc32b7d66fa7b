#pragma once

#include <span>

#include "formats/Bytes.h"

namespace quarvane {

// Caption and screen glyphs at high resolution.
struct HDText {
    // A glyph enlarged: `mask` holds width x height flags (1 = ink), row by row.
    struct ScaledGlyph {
        int width = 0;
        int height = 0;
        Bytes mask;

        bool operator==(const ScaledGlyph&) const = default;
    };

    // Glyph rows (non-zero = ink; rows may differ in length) enlarged by `scale` (1 or more): the
    // width is the longest row's length times scale, the height the number of rows times scale,
    // and every ink pixel becomes a scale x scale block of ink. Throws std::invalid_argument for a
    // scale below 1.
    static ScaledGlyph scaledGlyph(std::span<const Bytes> rows, int scale);
};

}  // namespace quarvane
