#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundEvents.h"
#include "formats/Bytes.h"
#include "formats/CaptionFont.h"
#include "formats/Framebuffer.h"
#include "hires/HiResFrame.h"

namespace quarvane {

// Draws the current caption at the bottom of the picture: up to three lines centred on column 160,
// over a box darkened through the palette, each line with a one-pixel shadow in index 0. Stateless;
// everything is computed for every drawn frame.
struct SubtitleRenderer {
    struct Line {
        std::string text;
        int x = 0;         // left column
        int baseline = 0;  // row
        bool operator==(const Line&) const = default;
    };
    struct Layout {
        int top = 0;  // first row of the darkened box
        std::vector<Line> lines;
        bool operator==(const Layout&) const = default;
    };
    // Receives each glyph drawn and the picture position of its top-left corner.
    using Put = std::function<void(const CaptionFont::Glyph& glyph, int left, int top)>;

    // The darkened box reaches from `top` to this row and across these columns (inclusive).
    static constexpr int boxBottom = 198;
    static constexpr int boxLeft = 5;
    static constexpr int boxRight = 315;

    // The text split at the first two "~" (a third line keeps any further "~"), each line centred
    // within columns 10 to 310 on baselines 194, 184, 174 counted from the bottom line; the box
    // begins at row 185, 175 or 165 for one, two or three lines. Always a layout.
    static std::optional<Layout> layout(const SubtitleEvent& caption, const CaptionFont& font);
    // For each colour, the palette colour nearest (squared RGB distance, lowest index on ties) to
    // its channels divided by `divisor`. The identity map for a palette shorter than 768 bytes or a
    // divisor below 1.
    static std::array<std::uint8_t, 256> remap(ByteView palette, int divisor);
    // Walks the text's scalars from x: a scalar of 32 or more with a glyph goes to `put` at (x minus
    // the glyph's anchor, baseline minus its baseline) and advances by its width + 1; any other
    // advances by 1. Answers the x after the last character.
    static int draw(std::string_view text, int x, int baseline, const CaptionFont& font, const Put& put);
    // The caption over the indexed picture: the box darkened to a half of each channel (a quarter
    // when readable), then each line's shadow and text in the caption's colour (brightened when
    // readable), clipped to the picture.
    static void render(const SubtitleEvent& caption, const CaptionFont& font, bool readable, Framebuffer& into);
    // The same over a high-resolution frame shown through `palette`: the box scaled (rows s x top to
    // s x 199 - 1, columns s x 5 to s x 316 - 1), glyphs drawn as s x s blocks.
    static void render(const SubtitleEvent& caption, const CaptionFont& font, ByteView palette, bool readable,
                       HiResFrame& into);
};

}  // namespace quarvane
