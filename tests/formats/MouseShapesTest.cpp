/*
 * Tests MouseShapes, which reads pointer shapes from a caption-font file and draws one onto a
 * 320-pixel-wide Framebuffer, anchored at its hot spot. threeShapes builds a font of three filled
 * squares. The drawing cases count pixels of each shape's colour to check edge clipping and the
 * transparent hole. They also check that unknown shape indices or far-off positions draw nothing,
 * and that the palette is never touched.
 */
#include <gtest/gtest.h>

#include "formats/MouseShapes.h"
#include "support/FNTWriter.h"

namespace quarvane {
namespace {

using testing::fntFile;
using testing::fntGlyph;

// A square shape of the given size filled with one colour, hot spot (ax, ay).
CaptionFont::Glyph square(int size, std::uint8_t colour, int ax, int ay) {
    CaptionFont::Glyph g;
    g.width = size;
    g.height = size;
    // xAnchor and baseline act as the hot spot that draw places at the given point.
    g.xAnchor = ax;
    g.baseline = ay;
    g.rows.assign(static_cast<std::size_t>(size), Bytes(static_cast<std::size_t>(size), colour));
    return g;
}

MouseShapes threeShapes() {
    CaptionFont::Glyph arrow = square(3, 7, 0, 0);
    // Colour 0 is not drawn, so this pixel keeps whatever the framebuffer already had.
    arrow.rows[1][1] = 0;  // a transparent hole
    return MouseShapes(fntFile(16, 12, {fntGlyph(arrow), fntGlyph(square(5, 8, 2, 2)), fntGlyph(square(9, 9, 4, 4))}));
}

int count(const Framebuffer& fb, std::uint8_t value) {
    return static_cast<int>(std::count(fb.pixels.begin(), fb.pixels.end(), value));
}

// Pixels are row-major with 320 bytes per row.
std::uint8_t at(const Framebuffer& fb, int x, int y) { return fb.pixels[static_cast<std::size_t>(y * 320 + x)]; }

TEST(MouseShapes, ReadsTheFontLayout) {
    MouseShapes m = threeShapes();
    EXPECT_EQ(m.boxWidth, 16);
    EXPECT_EQ(m.boxHeight, 12);
    ASSERT_EQ(m.shapes.size(), 3u);
    // hourglass selects the third glyph, the 9-pixel square.
    EXPECT_EQ(m.shapes[MouseShapes::hourglass].width, 9);
    // The same checks and messages as the font reader.
    const Bytes truncated{1, 2};
    std::string fontError, shapeError;
    // Both readers run on the same two-byte input, so their error messages can be compared
    // directly.
    try { CaptionFont f(truncated); } catch (const FormatError& e) { fontError = e.what(); }
    try { MouseShapes s(truncated); } catch (const FormatError& e) { shapeError = e.what(); }
    EXPECT_FALSE(fontError.empty());
    EXPECT_EQ(shapeError, fontError);
}

TEST(MouseShapes, DrawsAtTheHotSpotWithClipping) {
    const MouseShapes m = threeShapes();
    struct Case {
        int shape, x, y;
        std::uint8_t colour;
        int drawn;
    };
    // Hourglass at (0, 0) with hot spot (4, 4) spans -4 to 4, so only 5 × 5 = 25 pixels land on
    // screen. The arrow at (318, 198) keeps 2 × 2 pixels, less its hole at (319, 199), giving 3.
    const Case cases[] = {
        {MouseShapes::hourglass, 0, 0, 9, 25},   // only the 5 x 5 part right of and below (4, 4)
        {MouseShapes::arrow, 318, 198, 7, 3},  // columns 318-319, rows 198-199 (less the hole)
        {MouseShapes::hourglass, 100, 100, 9, 81},
        {MouseShapes::marker, 160, 100, 8, 25},
        {MouseShapes::arrow, 10, 10, 7, 8},  // the hole stays transparent
        {3, 50, 50, 9, 0},
        {-1, 50, 50, 7, 0},
        {MouseShapes::hourglass, -5, 100, 9, 0},
        {MouseShapes::hourglass, 2000000000, -2000000000, 9, 0},
    };
    for (const auto& c : cases) {
        Framebuffer fb;
        const Bytes palette = fb.palette;
        m.draw(c.shape, c.x, c.y, fb);
        EXPECT_EQ(count(fb, c.colour), c.drawn) << c.shape << " at " << c.x << "," << c.y;
        EXPECT_EQ(fb.palette, palette);
    }
    Framebuffer fb;
    m.draw(MouseShapes::hourglass, 0, 0, fb);
    EXPECT_EQ(at(fb, 0, 0), 9);
    EXPECT_EQ(at(fb, 4, 4), 9);
    // Column 5 lies just past the clipped hourglass, which ends at column 4.
    EXPECT_EQ(at(fb, 5, 0), 0);
    fb = Framebuffer();
    m.draw(MouseShapes::arrow, 318, 198, fb);
    EXPECT_EQ(at(fb, 318, 198), 7);
    EXPECT_EQ(at(fb, 319, 198), 7);
    EXPECT_EQ(at(fb, 318, 199), 7);
    EXPECT_EQ(at(fb, 319, 199), 0);
    fb = Framebuffer();
    m.draw(MouseShapes::arrow, 10, 10, fb);
    // With hot spot (0, 0) the hole at (1, 1) falls on (11, 11).
    EXPECT_EQ(at(fb, 11, 11), 0);
    EXPECT_EQ(at(fb, 12, 12), 7);
}

}  // namespace
}  // namespace quarvane
