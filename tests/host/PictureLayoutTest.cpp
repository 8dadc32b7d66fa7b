// Placing the game picture in a window and mapping positions both ways.
#include <gtest/gtest.h>

#include <cmath>

#include "host/PictureLayout.h"

namespace quarvane {
namespace {

using Rect = PictureLayout::Rect;
using GamePoint = PictureLayout::GamePoint;
using WindowPoint = PictureLayout::WindowPoint;

// The picture is 320 game pixels wide and 200 high, or 240 units high when corrected. The scale is
// the largest that fits the window, and the rect centres the picture. At 1920 x 1440 uncorrected
// the scale is 6 and the picture 1200 high, with 120 spare above. At 1280 x 800 corrected the
// height sets the scale to 800 / 240, and the picture is centred sideways. A zero width gives
// scale 0 and an empty rect at the centre.
TEST(PictureLayout, ScaleAndRect) {
    struct Case {
        double width, height;
        bool correct;
        double scale;
        Rect rect;
    };
    const Case cases[] = {
        {1920, 1440, true, 6, {0, 0, 1920, 1440}},
        {1920, 1440, false, 6, {0, 120, 1920, 1200}},
        {1280, 800, true, 800.0 / 240.0, {(1280 - 320 * (800.0 / 240.0)) / 2, 0, 320 * (800.0 / 240.0), 800}},
        {1280, 800, false, 4, {0, 0, 1280, 800}},
        {640, 480, true, 2, {0, 0, 640, 480}},
        {0, 480, true, 0, {0, 240, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << (c.correct ? " corrected" : ""));
        const PictureLayout layout(c.width, c.height, c.correct);
        EXPECT_DOUBLE_EQ(layout.scale(), c.scale);
        const Rect r = layout.rect();
        EXPECT_DOUBLE_EQ(r.x, c.rect.x);
        EXPECT_DOUBLE_EQ(r.y, c.rect.y);
        EXPECT_DOUBLE_EQ(r.w, c.rect.w);
        EXPECT_DOUBLE_EQ(r.h, c.rect.h);
    }
    // The height comes out exactly 800, not just within rounding.
    EXPECT_EQ(PictureLayout(1280, 800, true).rect().h, 800);
}

TEST(PictureLayout, FittingArtScale) {
    struct Case {
        double scale;
        int preferred;
        int fitting;
    };
    // fittingArtScale gives the larger of 4 and 2 that exceeds neither the preferred value nor the
    // scale, else 0. Scale 3.9 with 4 preferred gives 2, scale 8 with 5 preferred gives 4, and a
    // preferred 1 gives 0.
    const Case cases[] = {
        {3.9, 4, 2}, {4.0, 4, 4}, {8, 5, 4}, {1.99, 4, 0}, {2, 4, 2},
        {8, 3, 2},   {8, 2, 2},   {1.5, 2, 0}, {8, 1, 0}, {8, 0, 0}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " preferred " << c.preferred);
        // Without correction the scale is width / 320 for a tall enough area.
        const PictureLayout layout(320 * c.scale, 10000, false);
        ASSERT_DOUBLE_EQ(layout.scale(), c.scale);
        EXPECT_EQ(layout.fittingArtScale(c.preferred), c.fitting);
    }
}

TEST(PictureLayout, GamePoint) {
    const PictureLayout layout(1920, 1440, false);  // rect (0, 120, 1920, 1200), scale 6
    // The rect is half-open: its left and top edges map in, but x 1920 and y 1320 are already
    // outside. Positions floor to game pixels, so (605.9, 423) is 100.98 and 50.5 pixels in, which
    // gives (100, 50).
    EXPECT_EQ(layout.gamePoint(0, 120), (GamePoint{0, 0}));
    EXPECT_EQ(layout.gamePoint(-1, 120), std::nullopt);
    EXPECT_EQ(layout.gamePoint(0, 119), std::nullopt);
    EXPECT_EQ(layout.gamePoint(1920, 500), std::nullopt);
    EXPECT_EQ(layout.gamePoint(0, 1320), std::nullopt);
    EXPECT_EQ(layout.gamePoint(1919.999, 1319.999), (GamePoint{319, 199}));
    EXPECT_EQ(layout.gamePoint(6 * 100 + 5.9, 120 + 6 * 50 + 3), (GamePoint{100, 50}));

    const PictureLayout corrected(1920, 1440, true);  // game pixels 6 wide, 7.2 high
    // Corrected, a game pixel is 1440 / 200 = 7.2 window units high, so y 7.2 starts row 1.
    EXPECT_EQ(corrected.gamePoint(0, 7.19), (GamePoint{0, 0}));
    EXPECT_EQ(corrected.gamePoint(0, 7.2), (GamePoint{0, 1}));
    EXPECT_EQ(corrected.gamePoint(1919.9999999, 1439.9999999), (GamePoint{319, 199}));

    // Just inside the right edge, dx / scale rounds up to 320: still the last column.
    const PictureLayout narrow(323, 207, false);  // scale 1.009375, rect (0, 2.5625, 323, 201.875)
    EXPECT_EQ(narrow.gamePoint(std::nextafter(323.0, 0.0), 100), (GamePoint{319, 96}));

    EXPECT_EQ(PictureLayout(0, 0, true).gamePoint(0, 0), std::nullopt);
    EXPECT_EQ(PictureLayout(640, 0, false).gamePoint(0, 0), std::nullopt);
}

TEST(PictureLayout, WindowPoint) {
    const PictureLayout layout(1920, 1440, false);
    // windowPoint gives the centre of the game pixel, so (0, 0) lies half of 6 in from the rect
    // corner, at (3, 123).
    EXPECT_EQ(layout.windowPoint(0, 0), (WindowPoint{3, 123}));
    EXPECT_EQ(layout.windowPoint(319, 199), (WindowPoint{1917, 1317}));
    const PictureLayout corrected(1920, 1440, true);
    const auto p = corrected.windowPoint(0, 0);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->y, 3.6);
    // Both ways: the centre of a game pixel maps back to that pixel.
    for (std::int64_t x : {0, 17, 319})
        for (std::int64_t y : {0, 99, 199}) {
            // An odd window size makes the scales fractional, so the round trip is tested where
            // rounding matters.
            const PictureLayout odd(1013, 777, true);
            const auto w = odd.windowPoint(x, y);
            ASSERT_TRUE(w);
            EXPECT_EQ(odd.gamePoint(w->x, w->y), (GamePoint{x, y}));
        }
    // A window with no area maps no point in either direction.
    EXPECT_EQ(PictureLayout(0, 0, true).windowPoint(0, 0), std::nullopt);
    EXPECT_EQ(PictureLayout(640, 0, true).windowPoint(5, 5), std::nullopt);
}

}  // namespace
}  // namespace quarvane
