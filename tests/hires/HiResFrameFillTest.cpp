#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "hires/HDArt.h"
#include "hires/HDCel.h"
#include "hires/HDText.h"
#include "hires/HiResFrame.h"
#include "hires/HiResPack.h"
#include "support/CAMWriter.h"

namespace quarvane {
namespace {

std::uint8_t at(const HiResFrame& frame, int x, int y) {
    return frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width()) + static_cast<std::size_t>(x)];
}

std::int64_t count(const HiResFrame& frame, std::uint8_t value) {
    return std::count(frame.pixels.begin(), frame.pixels.end(), value);
}

// A background sprite of one colour over the whole picture, under the cels of a test.
HDCel ground(std::uint8_t value) { return HDCel::sprite(testing::solidFrame(320, 200, value), 0, 0, std::nullopt); }

std::shared_ptr<const Bytes> texels(Bytes values) { return std::make_shared<const Bytes>(std::move(values)); }

// The triangle (0, 0), (10, 0), (0, 10) in game pixels, its texture coordinates spanning a 2 x 2
// texture the same way.
HDCel corner(std::optional<HDTexture> texture, std::vector<HDCel::Point> uv = {{0, 0}, {2, 0}, {0, 2}}) {
    return HDCel::triangle({{0, 0}, {10, 0}, {0, 10}}, std::move(uv), std::move(texture), 9);
}

TEST(HiResFrameFill, EnlargingTurnsEveryIndexedPixelIntoABlock) {
    Framebuffer fb;
    fb.pixels[0] = 7;
    const HiResFrame frame(fb, 2);
    for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}) EXPECT_EQ(at(frame, x, y), 7);
    EXPECT_EQ(count(frame, 7), 4);
    EXPECT_EQ(HiResFrame(4), HiResFrame(Framebuffer{}, 4));
    EXPECT_THROW(HiResFrame(3), std::invalid_argument);
}

TEST(HiResFrameFill, SpritesTakePackArtOnlyAtExactlyTheScale) {
    const CAMFrame indexed = testing::solidFrame(3, 2, 5);
    struct Case {
        const char* name;
        int artWidth;
        int artHeight;
        std::uint8_t expected;
    } cases[] = {{"exact", 6, 4, 9}, {"one pixel too narrow", 5, 4, 5}, {"one row too short", 6, 3, 5}, {"twice too big", 12, 8, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HiResPack pack(2, {{"rooms/HALL/DESK.0", testing::solidFrame(c.artWidth, c.artHeight, 9)}});
        const std::vector<HDCel> cels{HDCel::sprite(indexed, 10, 20, "rooms/HALL/DESK.0")};
        const HiResFrame frame(cels, pack);
        EXPECT_EQ(at(frame, 20, 40), c.expected);
        EXPECT_EQ(at(frame, 25, 43), c.expected);
        EXPECT_EQ(at(frame, 26, 43), 0);
        EXPECT_EQ(at(frame, 25, 44), 0);
        EXPECT_EQ(count(frame, c.expected), 24);
    }

    // No key, or a key the pack lacks: the enlarged frame. Masked pixels only, later over earlier.
    HiResPack empty(4);
    const CAMFrame holed = testing::painted(2, 1, 0, 0, [](int x, int) { return x == 0 ? -1 : 6; });
    const std::vector<HDCel> cels{ground(1), HDCel::sprite(indexed, 0, 0, std::nullopt),
                                  HDCel::sprite(holed, 0, 0, "rooms/HALL/HOLE.0")};
    const HiResFrame frame(cels, empty);
    EXPECT_EQ(frame.scale, 4);
    EXPECT_EQ(at(frame, 0, 0), 5);  // the hole shows the sprite beneath
    EXPECT_EQ(at(frame, 4, 3), 6);
    EXPECT_EQ(at(frame, 11, 7), 5);
    EXPECT_EQ(at(frame, 12, 0), 1);
    EXPECT_EQ(count(frame, 6), 16);
}

TEST(HiResFrameFill, SpritesAreClippedAtThePictureEdges) {
    // Column c of the frame holds c + 1.
    const CAMFrame frame = testing::painted(15, 2, 0, 0, [](int x, int) { return x + 1; });
    HiResPack pack(2);
    const HiResFrame left(std::vector<HDCel>{HDCel::sprite(frame, -10, 5, std::nullopt)}, pack);
    EXPECT_EQ(at(left, 0, 10), 11);  // the first 20 output columns fell off the left edge
    EXPECT_EQ(at(left, 1, 10), 11);
    EXPECT_EQ(at(left, 9, 13), 15);
    EXPECT_EQ(at(left, 10, 10), 0);
    EXPECT_EQ(at(left, 0, 9), 0);
    EXPECT_EQ(at(left, 0, 14), 0);
    EXPECT_EQ(std::count_if(left.pixels.begin(), left.pixels.end(), [](std::uint8_t v) { return v != 0; }), 10 * 4);

    const HiResFrame right(std::vector<HDCel>{HDCel::sprite(frame, 315, 199, std::nullopt)}, pack);
    EXPECT_EQ(at(right, 639, 399), 5);
    EXPECT_EQ(std::count_if(right.pixels.begin(), right.pixels.end(), [](std::uint8_t v) { return v != 0; }), 10 * 2);
    const HiResFrame away(std::vector<HDCel>{HDCel::sprite(frame, 2000000000, -2000000000, std::nullopt)}, pack);
    EXPECT_EQ(away, HiResFrame(2));
}

TEST(HiResFrameFill, FlatTrianglesCoverCentresInsideOrOnAnEdge) {
    HiResPack pack(2);
    // (0, 0), (8, 0), (0, 8) at scale 2: the centres with X + Y <= 7, the diagonal ones on the edge.
    const HiResFrame frame(std::vector<HDCel>{HDCel::triangle({{0, 0}, {4, 0}, {0, 4}}, {}, std::nullopt, 9)}, pack);
    EXPECT_EQ(count(frame, 9), 36);
    EXPECT_EQ(at(frame, 3, 4), 9);
    EXPECT_EQ(at(frame, 7, 0), 9);
    EXPECT_EQ(at(frame, 4, 4), 0);
    // The other winding draws the same pixels.
    EXPECT_EQ(HiResFrame(std::vector<HDCel>{HDCel::triangle({{0, 0}, {0, 4}, {4, 0}}, {}, std::nullopt, 9)}, pack), frame);

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<HDCel::Point>> nothing{
        {{0, 0}, {5, 5}, {10, 10}},           // collinear
        {{1, 1}, {1, 1}, {1, 1}},             // one point
        {{0, 0}, {4, 0}},                     // too few points
        {{0, 0}, {nan, 0}, {0, 4}},           // not finite
        {{0, 0}, {4, 0}, {0, 4}, {inf, 0}},   // a further point not finite
        {{-50, -50}, {-10, -50}, {-50, -10}}, // off the picture
    };
    for (const auto& points : nothing) {
        const HiResFrame none(std::vector<HDCel>{HDCel::triangle(points, {}, std::nullopt, 9)}, pack);
        EXPECT_EQ(count(none, 9), 0) << points.size();
    }
    // Huge but finite corners around the picture cover all of it.
    const HiResFrame all(std::vector<HDCel>{HDCel::triangle({{-1e9f, -1e9f}, {3e9f, -1e9f}, {-1e9f, 3e9f}}, {}, std::nullopt, 9)}, pack);
    EXPECT_EQ(count(all, 9), 640 * 400);
}

TEST(HiResFrameFill, TexturesComeFromThePackAtExactlyTheScale) {
    const auto own = texels({1, 2, 3, 4});
    const HDTexture texture{2, 2, own};
    const std::string key = HDArt::textureKey(*own);
    EXPECT_EQ(key.size(), 12u);
    // The pack's 4 x 4 texture: row r, column c holds 10 + 4r + c.
    const CAMFrame art = testing::painted(4, 4, 0, 0, [](int x, int y) { return 10 + 4 * y + x; });
    // At scale 2 the triangle spans (0, 0) to (20, 20); the corner pixels sample texel
    // (0, 0), (1, 0) or (0, 1) of the own texture, (0, 0), (3, 0), (0, 3) of the pack's.
    const auto samples = [](const HiResFrame& f) { return std::array{at(f, 0, 0), at(f, 15, 0), at(f, 0, 15)}; };

    HiResPack none(2);
    EXPECT_EQ(samples(HiResFrame(std::vector<HDCel>{corner(texture)}, none)), (std::array<std::uint8_t, 3>{1, 2, 3}));
    HiResPack exact(2, {{key, art}});
    EXPECT_EQ(samples(HiResFrame(std::vector<HDCel>{corner(texture)}, exact)), (std::array<std::uint8_t, 3>{10, 13, 22}));
    HiResPack wrong(4, {{key, art}});  // 4 x 4 is not four times 2 x 2
    const HiResFrame own4(std::vector<HDCel>{corner(texture)}, wrong);
    EXPECT_EQ((std::array{at(own4, 0, 0), at(own4, 30, 0), at(own4, 0, 30)}), (std::array<std::uint8_t, 3>{1, 2, 3}));

    // Another triangle of the same texture buffer and one with equal texels elsewhere agree.
    const std::vector<HDCel> two{corner(texture), HDCel::triangle({{20, 0}, {30, 0}, {20, 10}}, {{0, 0}, {2, 0}, {0, 2}},
                                                                  HDTexture{2, 2, texels({1, 2, 3, 4})}, 9)};
    const HiResFrame both(two, exact);
    EXPECT_EQ(at(both, 40, 0), 10);
    EXPECT_EQ(at(both, 55, 0), 13);

    // Texel 255 leaves the pixel beneath; texture coordinates far outside are held to the edge.
    const HDTexture holed{2, 2, texels({255, 2, 3, 4})};
    const HiResFrame hole(std::vector<HDCel>{ground(7), corner(holed)}, none);
    EXPECT_EQ(samples(hole), (std::array<std::uint8_t, 3>{7, 2, 3}));
    const HiResFrame held(std::vector<HDCel>{corner(texture, {{-1e6f, -1e6f}, {1e6f, -1e6f}, {-1e6f, 1e6f}})}, none);
    EXPECT_EQ(at(held, 0, 0), 1);
    EXPECT_EQ(at(held, 19, 0), 2);
}

TEST(HiResFrameFill, TrianglesThatFailTheTextureRuleAreFlat) {
    HiResPack pack(2);
    const HDTexture texture{2, 2, texels({1, 2, 3, 4})};
    const std::vector<HDCel> flat{
        corner(std::nullopt),                         // no texture
        corner(texture, {}),                          // no texture coordinates
        corner(texture, {{0, 0}, {2, 0}}),            // fewer pairs than points
        corner(HDTexture{2, 2, texels({1, 2, 3})}),   // fewer texels than its size
        corner(HDTexture{0, 2, texels({})}),          // no size
        corner(HDTexture{2, 2, nullptr}),             // no pixels
    };
    for (const HDCel& cel : flat) {
        const HiResFrame frame(std::vector<HDCel>{cel}, pack);
        EXPECT_EQ(at(frame, 0, 0), 9);
        EXPECT_EQ(at(frame, 15, 0), 9);
    }
}

TEST(HiResFrameFill, GlyphsScaleEveryInkPixelToABlock) {
    const std::vector<Bytes> rows{{1, 0, 1}};
    const HDText::ScaledGlyph two = HDText::scaledGlyph(rows, 2);
    EXPECT_EQ(two.width, 6);
    EXPECT_EQ(two.height, 2);
    EXPECT_EQ(two.mask, (Bytes{1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1}));
    // Rows of different lengths: the longest sets the width; any non-zero byte is ink.
    const HDText::ScaledGlyph ragged = HDText::scaledGlyph(std::vector<Bytes>{{7}, {0, 0, 3}, {}}, 1);
    EXPECT_EQ(ragged, (HDText::ScaledGlyph{3, 3, {1, 0, 0, 0, 0, 1, 0, 0, 0}}));
    EXPECT_EQ(HDText::scaledGlyph({}, 4), (HDText::ScaledGlyph{0, 0, {}}));
    EXPECT_THROW(HDText::scaledGlyph(rows, 0), std::invalid_argument);

    HiResFrame frame(2);
    frame.drawGlyph(rows, 0, 0, 5);
    for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {4, 0}, {5, 0}, {4, 1}, {5, 1}}) EXPECT_EQ(at(frame, x, y), 5);
    EXPECT_EQ(count(frame, 5), 8);
    frame.drawGlyph(rows, 2000000000, -2000000000, 6);
    EXPECT_EQ(count(frame, 6), 0);
}

TEST(HiResFrameFill, ShiftWithoutOffsetsKeepsTheFrameAndFillsUncoveredRows) {
    Framebuffer fb;
    for (std::size_t i = 0; i < fb.pixels.size(); ++i) fb.pixels[i] = static_cast<std::uint8_t>(i % 251);
    for (const int s : {2, 4}) {
        const HiResFrame original(fb, s);
        HiResFrame still = original;
        still.shift(0, 0, 0, 255);
        EXPECT_EQ(still, original);
        HiResFrame down = original;
        down.shift(0, 3, 0, 255);
        const auto w = static_cast<std::size_t>(original.width());
        EXPECT_TRUE(std::all_of(down.pixels.begin(), down.pixels.begin() + static_cast<std::ptrdiff_t>(3 * s * w),
                                [](std::uint8_t v) { return v == 255; }));
        EXPECT_TRUE(std::equal(original.pixels.begin(), original.pixels.end() - static_cast<std::ptrdiff_t>(3 * s * w),
                               down.pixels.begin() + static_cast<std::ptrdiff_t>(3 * s * w)));
    }
}

}  // namespace
}  // namespace quarvane
