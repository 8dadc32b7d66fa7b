/*
 * Enlarges glyph bitmaps by an integer scale into one flat ink mask; rows shorter than the longest
 * are padded with no ink.
 */
#include "hires/HDText.h"

#include <algorithm>
#include <stdexcept>

namespace quarvane {

HDText::ScaledGlyph HDText::scaledGlyph(std::span<const Bytes> rows, int scale) {
    if (scale < 1) throw std::invalid_argument("a glyph is enlarged by a scale of 1 or more");
    std::size_t longest = 0;
    for (const Bytes& row : rows) longest = std::max(longest, row.size());
    const auto s = static_cast<std::size_t>(scale);
    ScaledGlyph out;
    out.width = static_cast<int>(longest * s);
    out.height = static_cast<int>(rows.size() * s);
    const auto width = static_cast<std::size_t>(out.width);
    out.mask.assign(width * static_cast<std::size_t>(out.height), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Example: rows {1,0} and {1} at scale 2 give a 4 x 4 mask, and the second row inks
        // columns 0-1 and leaves 2-3 at 0.
        std::uint8_t* first = out.mask.data() + i * s * width;
        for (std::size_t j = 0; j < rows[i].size(); ++j)
            if (rows[i][j] != 0) std::fill_n(first + j * s, s, std::uint8_t{1});
        // Each enlarged row is built once, then copied into the scale - 1 rows below it.
        for (std::size_t r = 1; r < s; ++r) std::copy_n(first, width, first + r * width);
    }
    return out;
}

}  // namespace quarvane
