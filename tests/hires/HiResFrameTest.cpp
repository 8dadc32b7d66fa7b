/*
 * Tests the enlarged frame: copying a 320 x 200 indexed framebuffer at scale 2 or 4, drawing glyph
 * ink as scale-sized blocks clipped to the frame, looking up pack frames by key, and comparing
 * textures. Scales other than 2 and 4 throw. A local helper renders a frame's top-left region as
 * rows of '#' and '.' so that glyph placement can be checked row by row. Each test builds its own
 * frames and shares no state.
 */
#include "hires/HiResFrame.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "hires/HDCel.h"
#include "hires/HiResPack.h"
#include "support/CAMWriter.h"

namespace quarvane {
namespace {

// The set pixels of a frame's top-left corner as rows of '#' and '.'.
std::vector<std::string> corner(const HiResFrame& frame, int width, int height, std::uint8_t ink) {
    // Each string is one output row read from y * width onward, so width and height must stay
    // inside the frame.
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) row += frame.pixels[static_cast<std::size_t>(y * frame.width() + x)] == ink ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(HiResFrame, EnlargingRepeatsEveryPixelScaleTimesEachWay) {
    Framebuffer fb;
    fb.pixels[0] = 7;
    fb.pixels[1] = 8;
    fb.pixels[320 + 319] = 9;
    for (const int scale : {2, 4}) {
        const HiResFrame frame(fb, scale);
        ASSERT_EQ(frame.pixels.size(), static_cast<std::size_t>(320 * scale * 200 * scale));
        EXPECT_EQ(frame.width(), 320 * scale);
        for (int y = 0; y < scale; ++y) {
            for (int x = 0; x < scale; ++x) {
                EXPECT_EQ(frame.pixels[static_cast<std::size_t>(y * frame.width() + x)], 7);
                EXPECT_EQ(frame.pixels[static_cast<std::size_t>(y * frame.width() + scale + x)], 8);
                // Index 320 + 319 is source pixel (319, 1), so its block starts at row scale and
                // column 319 * scale; at scale 2 that is rows 2-3, columns 638-639.
                EXPECT_EQ(frame.pixels[static_cast<std::size_t>((scale + y) * frame.width() + 319 * scale + x)], 9);
            }
        }
        // Three source pixels give three blocks of scale * scale pixels; at scale 4 that is 48 set
        // pixels, leaving 1,024,000 - 48 zeros.
        EXPECT_EQ(std::count(frame.pixels.begin(), frame.pixels.end(), 0), 320 * 200 * scale * scale - 3 * scale * scale);
    }
    EXPECT_THROW(HiResFrame(fb, 3), std::invalid_argument);
    EXPECT_THROW(HiResFrame(fb, 0), std::invalid_argument);
}

TEST(HiResFrame, GlyphInkBecomesScaleBlocksClippedToTheFrame) {
    HiResFrame frame(Framebuffer{}, 2);
    frame.drawGlyph(std::vector<Bytes>{{1, 0, 1}}, 0, 0, 5);
    EXPECT_EQ(corner(frame, 8, 3, 5), (std::vector<std::string>{"##..##..", "##..##..", "........"}));
    EXPECT_EQ(std::count(frame.pixels.begin(), frame.pixels.end(), 5), 8);

    // Rows of different lengths, any non-zero byte is ink, at a position.
    HiResFrame moved(Framebuffer{}, 2);
    // At (1, 1) and scale 2, row 0's ink at glyph column 1 lands on game (2, 1), so output columns
    // 4-5 and rows 2-3; row 1's ink lands on game (1, 2), so columns 2-3 and rows 4-5.
    moved.drawGlyph(std::vector<Bytes>{{0, 3}, {9}}, 1, 1, 6);
    EXPECT_EQ(corner(moved, 6, 6, 6), (std::vector<std::string>{"......", "......", "....##", "....##", "..##..", "..##.."}));

    // Clipped on every side; nothing wraps into another row.
    HiResFrame clipped(Framebuffer{}, 4);
    const std::vector<Bytes> block{{1, 1}, {1, 1}};
    clipped.drawGlyph(block, -1, -1, 3);  // only its bottom-right pixel lands
    clipped.drawGlyph(block, 319, 199, 4);  // only its top-left pixel lands
    clipped.drawGlyph(block, 400, -50, 4);  // wholly outside
    // Only one glyph pixel of each colour lands, and at scale 4 each pixel is a 4 x 4 block, so
    // each count is 16.
    EXPECT_EQ(std::count(clipped.pixels.begin(), clipped.pixels.end(), 3), 16);
    EXPECT_EQ(std::count(clipped.pixels.begin(), clipped.pixels.end(), 4), 16);
    EXPECT_EQ(corner(clipped, 5, 5, 3), (std::vector<std::string>{"####.", "####.", "####.", "####.", "....."}));
    EXPECT_EQ(clipped.pixels.back(), 4);
    // Index 1280 * 796 is column 0 of output row 796, the top row of the block drawn at game (319,
    // 199).
    EXPECT_EQ(clipped.pixels[static_cast<std::size_t>(1280 * 796)], 0);  // the next row's start is untouched
}

TEST(HiResFrame, PacksAnswerFromTheirFrames) {
    HiResPack empty;
    // A pack built without arguments reports scale 2.
    EXPECT_EQ(empty.scale(), 2);
    EXPECT_EQ(empty.frame("rooms/HALL/FLOOR.0"), std::nullopt);

    const CAMFrame floor = testing::solidFrame(8, 4, 3);
    HiResPack pack(4, {{"rooms/HALL/FLOOR.0", floor}});
    EXPECT_EQ(pack.scale(), 4);
    EXPECT_EQ(pack.frame("rooms/HALL/FLOOR.0"), floor);
    EXPECT_EQ(pack.frame("rooms/HALL/FLOOR.1"), std::nullopt);
    EXPECT_EQ(pack.frame("rooms/hall/FLOOR.0"), std::nullopt);  // keys compare exactly
}

TEST(HiResFrame, TexturesCompareByTheirPixelsWhereverTheyLive) {
    const auto a = std::make_shared<const Bytes>(Bytes{1, 2});
    const auto b = std::make_shared<const Bytes>(Bytes{1, 2});
    // Equality compares the sizes and the texel contents, not which buffer holds them. Two null
    // buffers are equal, but a null buffer never equals a filled one.
    EXPECT_EQ((HDTexture{2, 1, a}), (HDTexture{2, 1, b}));
    EXPECT_NE((HDTexture{2, 1, a}), (HDTexture{1, 2, a}));
    EXPECT_NE((HDTexture{2, 1, a}), (HDTexture{2, 1, nullptr}));
    EXPECT_EQ((HDTexture{2, 1, nullptr}), (HDTexture{2, 1, nullptr}));
}

}  // namespace
}  // namespace quarvane
