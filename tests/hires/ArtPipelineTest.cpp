#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>

#include "hires/HiResPack.h"
#include "hires/PixelFilter.h"
#include "hires/PixelPackBuilder.h"
#include "support/StubUpscaler.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::StubUpscaler;
using testing::TempGameFolder;

PixelPackBuilder builder(const fs::path& root, int factor, std::shared_ptr<Upscaler> upscaler) {
    return PixelPackBuilder(GameFolder(root), root, factor, std::move(upscaler), std::nullopt, std::nullopt, std::nullopt,
                            std::nullopt, 0xC0000000, 24);
}

// A palette whose every entry has its own colour: entry i is (i, 255 - i, i / 2).
Bytes distinctPalette() {
    Bytes palette;
    for (int i = 0; i < 256; ++i) {
        palette.push_back(static_cast<std::uint8_t>(i));
        palette.push_back(static_cast<std::uint8_t>(255 - i));
        palette.push_back(static_cast<std::uint8_t>(i / 2));
    }
    return palette;
}

// Pictures as rows of digits, one byte per character.
Bytes rows(std::initializer_list<std::string_view> lines) {
    Bytes out;
    for (const auto line : lines)
        for (const char c : line) out.push_back(static_cast<std::uint8_t>(c - '0'));
    return out;
}

CAMFrame frameOf(int width, int height, Bytes pixels, Bytes mask, int hotX, int hotY) {
    return CAMFrame{width, height, hotX, hotY, std::move(pixels), std::move(mask)};
}

TEST(ArtPipeline, UpscalerInputsArePaddedToFewShapes) {
    struct Case {
        int width, height, upWidth, upHeight;
    };
    for (const int factor : {2, 4}) {
        for (const Case c : {Case{320, 200, 320, 200}, Case{100, 50, 128, 64}, Case{16, 193, 32, 200}, Case{400, 10, 400, 32},
                             Case{1, 1, 32, 32}, Case{33, 192, 64, 192}}) {
            const auto stub = std::make_shared<StubUpscaler>();
            const PixelPackBuilder b = builder("unused", factor, stub);
            Bytes rgb(3 * std::size_t(c.width) * std::size_t(c.height));
            for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 13 % 256);
            const auto guide = b.guide(rgb, c.width, c.height);
            ASSERT_EQ(stub->inputs(), (std::vector<std::pair<int, int>>{{c.upWidth, c.upHeight}})) << c.width << "x" << c.height;
            // The stub repeats pixels, so the cut-back guide is the picture itself, enlarged.
            ASSERT_EQ(guide.size(), rgb.size() * factor * factor);
            bool same = true;
            for (int y = 0; y < c.height * factor && same; ++y)
                for (int x = 0; x < c.width * factor && same; ++x)
                    for (int k = 0; k < 3; ++k)
                        same &= guide[3 * (std::size_t(y) * std::size_t(c.width * factor) + std::size_t(x)) + std::size_t(k)] ==
                                rgb[3 * (std::size_t(y / factor) * std::size_t(c.width) + std::size_t(x / factor)) + std::size_t(k)];
            EXPECT_TRUE(same) << c.width << "x" << c.height << " at " << factor;
        }
    }
}

// Gives 1.0 at even (x, y) and 2.0 elsewhere, or a fixed count of values.
class PatternUpscaler : public Upscaler {
public:
    std::optional<std::size_t> count;
    std::vector<float> upscale(ByteView, int width, int height) override {
        const std::size_t w = 4 * std::size_t(width), h = 4 * std::size_t(height);
        std::vector<float> out(count.value_or(3 * w * h));
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = (i / 3) % w % 2 == 0 && (i / 3) / w % 2 == 0 ? 1.0f : 2.0f;
        return out;
    }
};

TEST(ArtPipeline, GuidesTruncateTheUpscaledValues) {
    const auto pattern = std::make_shared<PatternUpscaler>();
    const auto half = builder("unused", 2, pattern).guide(Bytes(3 * 32 * 32), 32, 32);
    EXPECT_EQ(half, std::vector<std::int32_t>(3 * 64 * 64, 1));  // (1 + 2 + 2 + 2) / 4 = 1.75
    const auto full = builder("unused", 4, pattern).guide(Bytes(3 * 32 * 32), 32, 32);
    EXPECT_EQ(full[0], 1);
    EXPECT_EQ(full[3], 2);

    pattern->count = 5;
    EXPECT_THROW(builder("unused", 4, pattern).guide(Bytes(3 * 32 * 32), 32, 32), FormatError);
}

TEST(ArtPipeline, GrowWidensSpansToMultiplesOf32) {
    EXPECT_EQ(PixelPackBuilder::grow(10, 50, 320), std::make_pair(10, 74));
    EXPECT_EQ(PixelPackBuilder::grow(300, 320, 320), std::make_pair(288, 320));
    EXPECT_EQ(PixelPackBuilder::grow(0, 200, 200), std::make_pair(0, 200));
    EXPECT_EQ(PixelPackBuilder::grow(180, 190, 200), std::make_pair(168, 200));
}

TEST(ArtPipeline, CanonMapsEqualColoursToTheirFirstIndex) {
    Bytes palette = distinctPalette();
    for (const int i : {0, 5, 9}) std::fill_n(palette.begin() + 3 * i, 3, 0);
    const auto canon = PixelFilter::canon(palette);
    EXPECT_EQ(canon[0], 0);
    EXPECT_EQ(canon[5], 0);
    EXPECT_EQ(canon[9], 0);
    EXPECT_EQ(canon[6], 6);
    EXPECT_THROW(PixelFilter::canon(Bytes(767)), std::invalid_argument);
}

// The guide of a w x h picture whose every high-resolution pixel has the colour of `index`.
std::vector<std::int32_t> flatGuide(const Bytes& palette, int index, std::size_t pixels) {
    std::vector<std::int32_t> guide;
    for (std::size_t i = 0; i < pixels; ++i)
        for (int k = 0; k < 3; ++k) guide.push_back(palette[3 * std::size_t(index) + std::size_t(k)]);
    return guide;
}

TEST(ArtPipeline, ConstrainKeepsHalfOfEveryBlockNearestTheSource) {
    const Bytes palette = distinctPalette();
    // All candidates equal to B: B everywhere, whatever the guide says.
    EXPECT_EQ(PixelFilter::constrain(std::vector<int>(9, 7), 3, 3, flatGuide(palette, 200, 36), palette, std::nullopt, 2),
              std::vector<int>(36, 7));

    // A guide of B's own colour keeps B beside other indices.
    const std::vector<int> mixed{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const auto own = PixelFilter::constrain(mixed, 3, 3, flatGuide(palette, 5, 36), palette, std::nullopt, 2);
    for (const int at : {14, 15, 20, 21}) EXPECT_EQ(own[std::size_t(at)], 5);  // the centre block

    // A guide of a neighbour's colour: equal excess everywhere, so the first half of each block keeps B.
    const std::vector<int> pair{3, 8};
    EXPECT_EQ(PixelFilter::constrain(pair, 2, 1, flatGuide(palette, 8, 8), palette, std::nullopt, 2),
              (std::vector<int>{3, 3, 8, 8, 8, 8, 8, 8}));
    const auto four = PixelFilter::constrain(pair, 2, 1, flatGuide(palette, 8, 32), palette, std::nullopt, 4);
    EXPECT_EQ(std::vector<int>(four.begin(), four.begin() + 4), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(std::vector<int>(four.begin() + 8, four.begin() + 16), (std::vector<int>{3, 3, 3, 3, 8, 8, 8, 8}));
    EXPECT_EQ(std::vector<int>(four.begin() + 16, four.begin() + 24), std::vector<int>(8, 8));

    // A non-solid neighbour stands for B, so it is never chosen.
    const auto masked = PixelFilter::constrain(pair, 2, 1, flatGuide(palette, 8, 8), palette, Bytes{1, 0}, 2);
    EXPECT_EQ(std::vector<int>(masked.begin(), masked.begin() + 2), (std::vector<int>{3, 3}));
    EXPECT_EQ(std::vector<int>(masked.begin() + 4, masked.begin() + 6), (std::vector<int>{3, 3}));

    // Two indices of one colour: the lower is chosen, and it counts as B's own colour.
    Bytes twins = palette;
    std::copy_n(twins.begin() + 3 * 8, 3, twins.begin() + 3 * 3);
    EXPECT_EQ(PixelFilter::constrain(pair, 2, 1, flatGuide(twins, 8, 8), twins, std::nullopt, 2),
              (std::vector<int>{3, 3, 8, 8, 3, 3, 3, 3}));

    EXPECT_THROW(PixelFilter::constrain(pair, 2, 1, std::vector<std::int32_t>(3), palette, std::nullopt, 2),
                 std::invalid_argument);
}

TEST(ArtPipeline, Scale2xSmoothsDiagonals) {
    EXPECT_EQ(PixelPackBuilder::scale2x(Bytes{6}, 1, 1), (Bytes{6, 6, 6, 6}));
    EXPECT_EQ(PixelPackBuilder::scale2x(rows({"10", "01"}), 2, 2), rows({"1100", "1010", "0101", "0011"}));
    EXPECT_EQ(PixelPackBuilder::scale2x(rows({"10", "00"}), 2, 2), rows({"1100", "1000", "0000", "0000"}));
    EXPECT_EQ(PixelPackBuilder::scale2x(rows({"111"}), 3, 1), rows({"111111", "111111"}));
}

TEST(ArtPipeline, SmoothingFillsTheGainedOutlineFromDrawnNeighbours) {
    const PixelPackBuilder two = builder("unused", 2, std::make_shared<StubUpscaler>());
    const Bytes pixels = two.enlarge(rows({"73", "39"}), 2, 2);
    const auto none = two.smoothed(pixels, Bytes(4), 2, 2);
    EXPECT_EQ(none.pixels, pixels);
    EXPECT_EQ(none.mask, Bytes(16));

    const auto diagonal = two.smoothed(pixels, Bytes{1, 0, 0, 5}, 2, 2);
    EXPECT_EQ(diagonal.mask, rows({"1100", "1010", "0101", "0011"}));
    EXPECT_EQ(diagonal.pixels, rows({"7733", "7793", "3799", "3399"}));

    // At 4x the outline goes through Scale2x twice and every gained pixel is coloured by a drawn one.
    const PixelPackBuilder four = builder("unused", 4, std::make_shared<StubUpscaler>());
    const auto big = four.smoothed(four.enlarge(rows({"73", "39"}), 2, 2), Bytes{1, 0, 0, 1}, 2, 2);
    EXPECT_EQ(big.mask, PixelPackBuilder::scale2x(PixelPackBuilder::scale2x(Bytes{1, 0, 0, 1}, 2, 2), 4, 4));
    for (std::size_t i = 0; i < big.mask.size(); ++i)
        if (big.mask[i]) {
            EXPECT_TRUE(big.pixels[i] == 7 || big.pixels[i] == 9) << i;
        }
}

TEST(ArtPipeline, DilateColoursFromSolidNeighboursWrappingAround) {
    // One solid pixel colours everything.
    Bytes rgb(3 * 7 * 5);
    Bytes solid(7 * 5);
    solid[17] = 1;
    rgb[51] = 10, rgb[52] = 20, rgb[53] = 30;
    const Bytes all = PixelPackBuilder::dilate(rgb, solid, 7, 5);
    for (std::size_t i = 0; i < all.size(); i += 3) EXPECT_EQ(Bytes(all.begin() + std::ptrdiff_t(i), all.begin() + std::ptrdiff_t(i) + 3), (Bytes{10, 20, 30}));

    // Greys as single channels: the first column takes the last column's colour (left, wrapping)
    // before its right neighbour's, in the first pass.
    auto grey = [](const Bytes& values) {
        Bytes out;
        for (const auto v : values) out.insert(out.end(), {v, v, v});
        return out;
    };
    EXPECT_EQ(PixelPackBuilder::dilate(grey({0, 2, 0, 0, 4}), Bytes{0, 1, 0, 0, 1}, 5, 1), grey({4, 2, 2, 4, 4}));
    // Above, then below, then left, then right (rows and columns wrap).
    EXPECT_EQ(PixelPackBuilder::dilate(grey({0, 1, 0, 2, 0, 3, 0, 4, 0}), Bytes{0, 1, 0, 1, 0, 1, 0, 1, 0}, 3, 3),
              grey({2, 1, 3, 2, 1, 3, 2, 4, 3}));

    // Nothing, everything or no map solid: unchanged.
    const Bytes some = grey({5, 6, 7});
    EXPECT_EQ(PixelPackBuilder::dilate(some, Bytes{0, 0, 0}, 3, 1), some);
    EXPECT_EQ(PixelPackBuilder::dilate(some, Bytes{1, 2, 1}, 3, 1), some);
    EXPECT_EQ(PixelPackBuilder::dilate(some, Bytes{}, 3, 1), some);
}

TEST(ArtPipeline, RoomSpritesAreUpscaledWithTheirSurroundings) {
    TempGameFolder t;
    const Bytes palette = distinctPalette();
    Bytes finished(320 * 200, 9);
    // A 10 x 10 frame at (100, 50) with one transparent pixel, partly off screen in a second frame.
    Bytes mask(100, 1);
    mask[0] = 0;
    const CAMFrame inside = frameOf(10, 10, Bytes(100, 4), mask, -100, -50);
    const CAMFrame edge = frameOf(10, 10, Bytes(100, 4), Bytes(100, 1), -315, -195);
    const CAMFrame gone = frameOf(10, 10, Bytes(100, 4), Bytes(100, 1), -400, 0);
    const std::vector<PixelPackBuilder::RoomEntry> entries{{"LAMP", {inside, edge, gone}}};

    const auto stub = std::make_shared<StubUpscaler>();
    const PixelPackBuilder b = builder(t.path(), 2, stub);
    b.buildRoomFrame("rooms/HALL", palette, entries, finished, 0, 0);
    // Columns 76..134 grown to 76..140, rows 26..84 to 26..90.
    EXPECT_EQ(stub->inputs(), (std::vector<std::pair<int, int>>{{64, 64}}));
    HiResPack pack(t.path(), 2);
    const auto cel = pack.frame("rooms/HALL/LAMP.0");
    ASSERT_TRUE(cel);
    EXPECT_EQ(cel->width, 20);
    // The transparent pixel takes the scene behind it, except where the smoothed outline gains a
    // pixel, coloured from the frame below it.
    Bytes expected(400, 4);
    for (const int at : {0, 1, 20}) expected[std::size_t(at)] = 9;
    EXPECT_EQ(cel->pixels, expected);
    EXPECT_EQ(cel->mask, b.smoothed(b.enlarge(inside.pixels, 10, 10), mask, 10, 10).mask);

    // Only the part on screen is constrained; the rest keeps its enlarged pixels.
    b.buildRoomFrame("rooms/HALL", palette, entries, finished, 0, 1);
    EXPECT_EQ(stub->inputs().back(), std::make_pair(32, 32));
    EXPECT_EQ(pack.frame("rooms/HALL/LAMP.1")->pixels, Bytes(400, 4));

    // A sprite wholly off screen never reaches the upscaler.
    b.buildRoomFrame("rooms/HALL", palette, entries, finished, 0, 2);
    EXPECT_EQ(stub->inputs().size(), 2u);
    EXPECT_EQ(pack.frame("rooms/HALL/LAMP.2"), (CAMFrame{20, 20, 0, 0, Bytes(400, 4), Bytes(400, 1)}));
}

TEST(ArtPipeline, TexturesAndMonitorsAreBuiltAlone) {
    TempGameFolder t;
    const Bytes palette = distinctPalette();
    const auto stub = std::make_shared<StubUpscaler>();
    const PixelPackBuilder b = builder(t.path(), 4, stub);
    HiResPack pack(t.path(), 4);

    // A texture: 255 is transparent and stays so; the solid pixels keep their indices.
    const PixelPackBuilder::Texture texture{"tex/0000abcd", 3, 2, Bytes{1, 2, 255, 3, 255, 255}};
    b.buildTexture(texture, palette);
    EXPECT_EQ(stub->inputs().back(), std::make_pair(32, 32));
    const auto cel = pack.frame("tex/0000abcd");
    ASSERT_TRUE(cel);
    EXPECT_EQ(cel->width, 12);
    EXPECT_EQ(cel->height, 8);
    EXPECT_EQ(cel->mask, b.smoothed(Bytes(96), Bytes{1, 1, 0, 1, 0, 0}, 3, 2).mask);
    for (std::size_t i = 0; i < cel->pixels.size(); ++i) {
        const std::uint8_t source = texture.pixels[(i / 12 / 4) * 3 + i % 12 / 4];
        if (!cel->mask[i]) {
            EXPECT_EQ(cel->pixels[i], 255) << i;
        } else if (source != 255) {
            EXPECT_EQ(cel->pixels[i], source) << i;
        } else {
            EXPECT_NE(cel->pixels[i], 255) << i;  // gained by smoothing, coloured from a neighbour
        }
    }

    // A monitor element is keyed by the work's key; the background by the screen's name.
    const CAMFrame icon = frameOf(2, 2, Bytes{5, 6, 7, 8}, Bytes{1, 1, 1, 0}, 0, 0);
    b.buildMonitorFrame("DESK", palette, "monitors/DESK/ICONS.3", PixelPackBuilder::MonitorWork::element(icon));
    const auto element = pack.frame("monitors/DESK/ICONS.3");
    ASSERT_TRUE(element);
    EXPECT_EQ(element->pixels[0], 5);
    EXPECT_EQ(element->pixels[8 * 7 + 7], 255);

    const CAMFrame screen = frameOf(320, 200, Bytes(320 * 200, 6), Bytes(320 * 200, 1), 0, 0);
    b.buildMonitorFrame("DESK", palette, "monitors/DESK/DESK.0", PixelPackBuilder::MonitorWork::background(screen));
    EXPECT_EQ(stub->inputs().back(), std::make_pair(320, 200));
    EXPECT_EQ(pack.frame("monitors/DESK/DESK.0"), (CAMFrame{1280, 800, 0, 0, Bytes(1280 * 800, 6), Bytes(1280 * 800, 1)}));
}

TEST(ArtPipeline, UpscalerFailuresFailTheCelAndWriteNothing) {
    TempGameFolder t;
    const auto stub = std::make_shared<StubUpscaler>(2);
    const PixelPackBuilder b = builder(t.path(), 2, stub);
    const PixelPackBuilder::Texture texture{"tex/00000001", 2, 2, Bytes{1, 2, 3, 255}};
    b.buildTexture(texture, distinctPalette());
    try {
        b.buildTexture(PixelPackBuilder::Texture{"tex/00000002", 2, 2, Bytes{1, 2, 3, 4}}, distinctPalette());
        FAIL() << "the second upscaling should fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "stub upscaler failed on call 2");
    }
    EXPECT_TRUE(b.exists("tex/00000001"));
    EXPECT_FALSE(b.exists("tex/00000002"));
    EXPECT_FALSE(fs::exists(HiResPack::celPath(t.path(), "tex/00000002")));
}

}  // namespace
}  // namespace quarvane
