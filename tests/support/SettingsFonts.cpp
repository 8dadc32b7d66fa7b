/*
 * Builds a test FNT font from generated bitmaps. For each of 128 or 256 codes it draws a glyph,
 * turns it into glyph bytes with fntGlyph and tracks the widest glyph. It then passes the glyphs,
 * the line height and that width to fntFile.
 */
#include "support/SettingsFonts.h"

#include <algorithm>
#include <vector>

#include "support/FNTWriter.h"

namespace quarvane::testing {

Bytes settingsFontFile(int height, bool withCedilla) {
    const int count = withCedilla ? 256 : 128;
    std::vector<Bytes> glyphs;
    int maxWidth = 0;
    for (int code = 0; code < count; ++code) {
        CaptionFont::Glyph glyph;
        // Codes up to the space are 2 wide and stay blank; the others cycle through widths 3, 4
        // and 5, so 'A' (65) is 3 + 65 % 3 = 5 wide.
        glyph.width = code <= ' ' ? 2 : 3 + code % 3;
        // The max calls keep at least one row and a baseline of at least 0, even for a height of
        // 1.
        glyph.height = std::max(1, height - 1);
        glyph.baseline = std::max(0, height - 2);
        for (int r = 0; r < glyph.height; ++r) {
            Bytes row(static_cast<std::size_t>(glyph.width), 0);
            if (code > ' ')
                for (int c = 0; c < glyph.width; ++c) {
                    const bool frame = r == 0 || r == glyph.height - 1 || c == 0 || c == glyph.width - 1;
                    // Ink goes on the border, or where bit (r + c) % 8 of the code is set, so each
                    // row shifts the code's bit pattern by one column.
                    if (frame || ((code >> ((r + c) % 8)) & 1)) row[static_cast<std::size_t>(c)] = 15;
                }
            glyph.rows.push_back(row);
        }
        maxWidth = std::max(maxWidth, glyph.width);
        glyphs.push_back(fntGlyph(glyph));
    }
    return fntFile(height, maxWidth, glyphs);
}

CaptionFont settingsFont(int height, bool withCedilla) { return CaptionFont(settingsFontFile(height, withCedilla)); }

}  // namespace quarvane::testing
