/*
 * Checks the caption font decoder. A font has a header of three 2-byte fields: height, widest
 * glyph and glyph count. A table of entries follows, each giving an offset and a size. Glyph
 * bodies store each row as alternating skip counts and pixel runs. Test fonts come from the writer
 * helpers, and errorOf returns the message a bad font throws so each failure can be matched
 * exactly. Width queries follow one rule: a glyph's advance is its width plus one, and anything
 * without a glyph takes one column.
 */
#include <gtest/gtest.h>

#include "formats/CaptionFont.h"
#include "support/FNTWriter.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using testing::fntFile;
using testing::fntGlyph;
using testing::fntRawGlyph;

using testing::errorOf;

// One row of `width` zero pixels; with width 0 that row is empty.
CaptionFont::Glyph blankGlyph(int width) {
    return CaptionFont::Glyph{width, 1, 0, 0, {Bytes(static_cast<std::size_t>(width), 0)}};
}

// A font of `count` blank glyphs whose widths are all `width`, then `extra` raw glyphs.
Bytes fontWith(int count, int width, const std::vector<Bytes>& extra = {}) {
    std::vector<Bytes> glyphs(static_cast<std::size_t>(count), fntGlyph(blankGlyph(width)));
    glyphs.insert(glyphs.end(), extra.begin(), extra.end());
    // Height 12 and widest 9 are fixed; callers of this helper look only at glyphs and errors.
    return fntFile(12, 9, glyphs);
}

TEST(CaptionFont, ReadsHeaderAndGlyphRows) {
    // Glyph 0's row {1, 2, 7, 8, 1} reads as skip 1, a run of 2 pixels (7 and 8), then skip 1,
    // giving {0, 7, 8, 0}, so skipped pixels are zero.
    const Bytes data = fntFile(14, 8,
                               {fntRawGlyph(4, 1, -2, 7, {1, 2, 7, 8, 1}),    // closing skip
                                fntRawGlyph(3, 1, 0, 0, {0, 3, 4, 5, 6}),     // ends with the run
                                fntRawGlyph(0, 2, 0, 0, {}),                  // empty rows read nothing
                                fntRawGlyph(3, 2, 1, 2, {0, 1, 9, 5, 255})}); // skips past the row end
    const CaptionFont font(data);
    EXPECT_EQ(font.height, 14);
    EXPECT_EQ(font.maxWidth, 8);
    ASSERT_EQ(font.glyphs.size(), 4u);
    EXPECT_EQ(font.glyphs[0], (CaptionFont::Glyph{4, 1, -2, 7, {{0, 7, 8, 0}}}));
    EXPECT_EQ(font.glyphs[1].rows, std::vector<Bytes>{(Bytes{4, 5, 6})});
    EXPECT_EQ(font.glyphs[2].rows, (std::vector<Bytes>{{}, {}}));
    EXPECT_EQ(font.glyphs[3].rows, (std::vector<Bytes>{{9, 0, 0}, {0, 0, 0}}));
}

TEST(CaptionFont, ErrorTexts) {
    // The table starts at byte 6, after the header, and glyph 0's entry holds a 4-byte offset at
    // bytes 6 to 9 and a 2-byte size at bytes 10 and 11, so these edits touch only that entry.
    Bytes outside = fontWith(1, 2);
    outside[10] = 0xFF;  // size runs past the file
    Bytes offsetOutside = fontWith(1, 2);
    offsetOutside[8] = 1;  // offset 0x10000 + ...
    Bytes emptyEntry = fontWith(1, 2);
    emptyEntry[10] = 0;
    struct Case {
        Bytes data;
        std::string message;
    };
    // Five bytes cannot hold the 6-byte header, and the 13-byte case claims two glyphs but has 7
    // table bytes where 12 are needed. Glyph numbers in messages count every table entry, so 65
    // blank glyphs put the bad one at 65. At width 3, a run of 4 overflows the row, and a
    // zero-length run and a run whose pixels are missing both count as invalid. Bytes left after
    // the last row do not match the entry size.
    const Case cases[] = {
        {Bytes(5, 0), "FNT header is truncated"},
        {Bytes{1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, "FNT glyph table is truncated"},
        {outside, "FNT glyph 0 is outside the file"},
        {offsetOutside, "FNT glyph 0 is outside the file"},
        {emptyEntry, "FNT glyph 0 header is truncated"},
        {fntFile(1, 1, {Bytes(9, 0)}), "FNT glyph 0 header is truncated"},
        {fntFile(1, 1, {Bytes{0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}}), "FNT glyph 0 row offsets are truncated"},
        {fontWith(0, 0, {fntRawGlyph(4, 1, 0, 0, {1, 2, 7, 8})}), "FNT glyph 0 row is truncated"},
        {fontWith(65, 3, {fntRawGlyph(4, 1, 0, 0, {1, 2, 7, 8})}), "FNT glyph 65 row is truncated"},
        {fontWith(0, 0, {fntRawGlyph(4, 1, 0, 0, {1})}), "FNT glyph 0 run count is truncated"},
        {fontWith(0, 0, {fntRawGlyph(3, 1, 0, 0, {0, 4, 4, 5, 6, 7})}), "FNT glyph 0 has an invalid run"},
        {fontWith(0, 0, {fntRawGlyph(3, 1, 0, 0, {0, 0, 1})}), "FNT glyph 0 has an invalid run"},
        {fontWith(0, 0, {fntRawGlyph(3, 1, 0, 0, {0, 3, 4, 5})}), "FNT glyph 0 has an invalid run"},
        {fontWith(0, 0, {fntRawGlyph(3, 1, 0, 0, {0, 3, 4, 5, 6, 0, 0, 0, 0})}),
         "FNT glyph 0 size does not match its rows"},
    };
    // Constructing inside errorOf turns the thrown error into its message text.
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { CaptionFont{c.data}; }), c.message);
}

TEST(CaptionFont, GlyphLookupAndMeasuring) {
    // Six bytes give height 10, widest 8 and zero glyphs, so every character falls back to one
    // column and the empty string measures 0.
    const CaptionFont none(Bytes{10, 0, 8, 0, 0, 0});
    EXPECT_TRUE(none.glyphs.empty());
    EXPECT_EQ(none.advance(U'A'), 1);
    EXPECT_EQ(none.textWidth("abc"), 3);
    EXPECT_EQ(none.textWidth(""), 0);

    const CaptionFont wide(fontWith(40, 2));
    // The table holds 40 entries, yet code 31 still gets no glyph while 32 does.
    EXPECT_EQ(wide.glyph(31), nullptr);  // control codes have no glyph, whatever the table holds
    ASSERT_NE(wide.glyph(32), nullptr);
    EXPECT_EQ(wide.advance(31), 1);

    const CaptionFont upToA(fontWith(65, 2));
    // 65 entries cover indices 0 to 64, so 'A' (65) lies past the table and takes the one-column
    // fallback.
    EXPECT_EQ(upToA.glyph(65), nullptr);
    EXPECT_EQ(upToA.advance(65), 1);

    std::vector<Bytes> glyphs(256, fntGlyph(blankGlyph(1)));
    glyphs['A'] = fntGlyph(blankGlyph(5));
    glyphs['B'] = fntGlyph(blankGlyph(3));
    glyphs[0xE9] = fntGlyph(blankGlyph(7));
    const CaptionFont font(fntFile(10, 7, glyphs));
    // A advances 5 + 1 = 6 and B advances 3 + 1 = 4, so AB measures 10.
    EXPECT_EQ(font.textWidth("AB"), 10);
    EXPECT_EQ(font.advance(U'A'), 6);
    EXPECT_EQ(font.textWidth("\xC3\xA9"), 8);  // U+00E9 is one character: glyph 233
    EXPECT_EQ(font.textWidth("\xC3"), 1);      // a broken sequence counts as U+FFFD, beyond the table
    EXPECT_EQ(font.textWidth("A\n"), 7);       // a control code takes one column
}

TEST(CaptionFont, WriterRoundTrip) {
    // At width 300, the 298 zeros before a[299] and the 270-pixel run in row b both exceed 255 and
    // cannot be stored as one count each; row c is all zeros.
    CaptionFont::Glyph g{300, 3, -4, 9, {}};
    Bytes a(300, 0), b(300, 0), c(300, 0);
    a[0] = 1;
    a[299] = 2;  // after a gap longer than a skip byte
    for (int i = 10; i < 280; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    g.rows = {a, b, c};
    const CaptionFont font(fntFile(20, 300, {fntGlyph(g), fntGlyph(blankGlyph(0))}));
    EXPECT_EQ(font.glyphs[0], g);
}

TEST(CaptionFont, SharedGlyphBytesAreBounded) {
    // Many table entries naming one tall glyph: the rows would add up to gigabytes.
    // Each costs 20000 x (255 + 32) bytes; the sixth passes the limit.
    const Bytes tall = fntRawGlyph(255, 20000, 0, 0, Bytes(20000, 255));
    // Height 1, widest 1 and 65535 glyphs, with every entry pointing at offset 6 + 6 × 65535, just
    // past the table, where the one tall glyph sits.
    Bytes data{1, 0, 1, 0, 0xFF, 0xFF};
    const std::int64_t at = 6 + 6 * 65535;
    for (int i = 0; i < 65535; ++i)
        data.insert(data.end(), {static_cast<std::uint8_t>(at & 0xFF), static_cast<std::uint8_t>((at >> 8) & 0xFF),
                                 static_cast<std::uint8_t>(at >> 16), 0, static_cast<std::uint8_t>(tall.size() & 0xFF),
                                 static_cast<std::uint8_t>(tall.size() >> 8)});
    data.insert(data.end(), tall.begin(), tall.end());
    // At 20000 × 287 = 5,740,000 bytes each, five glyphs total 28,700,000. The sixth, index 5,
    // brings the total to 34,440,000, which is over the limit, so decoding stops there instead of
    // expanding all 65535 entries.
    EXPECT_EQ(errorOf([&] { CaptionFont{data}; }), "FNT glyph 5 exceeds the font size limit");
}

}  // namespace
}  // namespace quarvane
