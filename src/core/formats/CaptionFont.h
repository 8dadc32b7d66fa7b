#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// The game's bitmap font (FNT files): one glyph per character code, drawn by the captions, the
// monitor screens, the options menu and the settings overlay. The same file layout holds the
// mouse cursor shapes.
struct CaptionFont {
    struct Glyph {
        int width = 0;
        int height = 0;
        int xAnchor = 0;   // the glyph column that lines up with the drawing position (signed)
        int baseline = 0;  // vertical anchor
        std::vector<Bytes> rows;  // height rows of width palette indices; 0 is transparent

        bool operator==(const Glyph&) const = default;
    };

    // A font's glyph rows together may not take more than this many bytes (each row counted with
    // rowOverhead bytes besides its pixels): glyphs may share their bytes in the file, so the
    // file's size alone does not bound them.
    static constexpr std::int64_t maxGlyphBytes = std::int64_t{1} << 25;
    static constexpr std::int64_t rowOverhead = 32;

    CaptionFont() = default;
    // Reads a whole FNT file; throws FormatError naming the glyph and the fault.
    explicit CaptionFont(ByteView data);

    int height = 0;    // line height
    int maxWidth = 0;  // the widest glyph
    std::vector<Glyph> glyphs;  // glyph i is character code i

    // The glyph of a Unicode scalar; nullptr for codes below 32 and beyond the table.
    const Glyph* glyph(char32_t scalar) const;
    // The glyph's width + 1 (one column of spacing follows every character), or 1 without a glyph.
    int advance(char32_t scalar) const;
    // The sum of the advances of the scalars of a UTF-8 text; a byte that is not valid UTF-8
    // counts as U+FFFD.
    std::int64_t textWidth(std::string_view text) const;

    bool operator==(const CaptionFont&) const = default;
};

}  // namespace quarvane
