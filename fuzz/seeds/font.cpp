/*
 * Registers seeds for the font target: one file of 70 generated glyphs, one with a single raw
 * glyph, and one with no glyphs.
 */
#include "Seeds.h"
#include "support/FNTWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::CaptionFont;
using namespace quarvane::testing;

const int registered = quarvane::seeds::add("font", [] {
    std::vector<Bytes> glyphs;
    for (int code = 0; code < 70; ++code) {
        // Widths cycle through 0..5, so zero-width glyphs occur; the third field code % 3 - 1 runs
        // over -1, 0 and 1.
        const int width = code % 6;
        CaptionFont::Glyph g{width, 3, code % 3 - 1, 2, {}};
        for (int r = 0; r < 3; ++r) {
            Bytes row(static_cast<std::size_t>(width), 0);
            // A pixel is 15 where (c + r + code) % 3 == 0 and 0 elsewhere.
            for (int c = 0; c < width; ++c) row[static_cast<std::size_t>(c)] = (c + r + code) % 3 ? 0 : 15;
            g.rows.push_back(row);
        }
        glyphs.push_back(fntGlyph(g));
    }
    return std::vector<quarvane::seeds::Seed>{
        {"font.fnt", fntFile(10, 5, glyphs)},
        {"runs.fnt", fntFile(4, 4, {fntRawGlyph(4, 2, -2, 3, {1, 2, 7, 8, 1, 0, 4, 1, 2, 3, 4})})},
        {"empty.fnt", fntFile(8, 0, {})},
    };
});

}  // namespace
