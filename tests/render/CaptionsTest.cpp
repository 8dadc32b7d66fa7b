// Captions: which caption shows at a tick, its layout, and its drawing over the indexed picture
// and a high-resolution frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/Settings.h"
#include "render/MonitorScreen.h"
#include "render/SubtitleRenderer.h"
#include "script/ScriptVM.h"
#include "support/WorldHarness.h"
#include "world/World.h"

namespace quarvane {
namespace {

using namespace testing;

// Every printable code a 3 x 5 box (advance 4) of ink, except W: 11 wide and 10 high, reaching 4
// rows below its baseline.
CaptionFont boxFont() {
    CaptionFont font;
    font.height = 10;
    font.maxWidth = 11;
    font.glyphs.resize(128);
    for (int code = 32; code < 128; ++code) {
        CaptionFont::Glyph& g = font.glyphs[static_cast<std::size_t>(code)];
        const bool wide = code == 'W';
        g.width = wide ? 11 : 3;
        g.height = wide ? 10 : 5;
        g.baseline = wide ? 5 : 4;
        g.rows.assign(static_cast<std::size_t>(g.height), Bytes(static_cast<std::size_t>(g.width), code == ' ' ? 0 : 1));
    }
    return font;
}

// A grey palette: entry i is (i, i, i).
Framebuffer greyPicture(std::uint8_t fill) {
    Framebuffer picture;
    for (std::size_t i = 0; i < 768; ++i) picture.palette[i] = static_cast<std::uint8_t>(i / 3);
    picture.clear(fill);
    return picture;
}

SubtitleEvent caption(std::string text, std::int64_t colour = 60) { return SubtitleEvent{0, 1, colour, std::move(text), 10}; }

std::uint8_t at(const Framebuffer& p, int x, int y) { return p.pixels[static_cast<std::size_t>(y * 320 + x)]; }

TEST(Captions, TheNewestActiveCaptionThatMayShow) {
    WorldHarness h;
    World& w = h.world();
    w.subtitleLog = {
        SubtitleEvent{0, 7, 117, "caption", 100},  // a CAPTION text
        SubtitleEvent{5, 8, 20, "speech", 50},
        SubtitleEvent{20, 9, 20, "later", 30},
    };
    w.captionHandles = {7};
    const auto shown = [&](std::int64_t tick) {
        h.vm().tick = tick;
        const auto event = w.captionEvent();
        return event ? event->text : std::string("(none)");
    };
    EXPECT_EQ(shown(4), "caption");
    EXPECT_EQ(shown(5), "speech");   // its tick is now: shown
    EXPECT_EQ(shown(20), "later");
    EXPECT_EQ(shown(30), "speech");  // its end is now: not shown
    EXPECT_EQ(shown(50), "caption");
    EXPECT_EQ(shown(100), "(none)");

    w.settings->subtitles = false;
    EXPECT_EQ(shown(20), "caption");  // speech hidden, the older CAPTION text still shows
    w.captionHandles.clear();
    EXPECT_EQ(shown(20), "(none)");
}

TEST(Captions, LayoutSplitsIntoAtMostThreeCentredLines) {
    const CaptionFont font = boxFont();
    using Line = SubtitleRenderer::Line;
    EXPECT_EQ(*SubtitleRenderer::layout(caption("a~bb~c~d"), font),
              (SubtitleRenderer::Layout{165, {Line{"a", 158, 174}, Line{"bb", 156, 184}, Line{"c~d", 154, 194}}}));
    EXPECT_EQ(*SubtitleRenderer::layout(caption("~x"), font),
              (SubtitleRenderer::Layout{175, {Line{"", 160, 184}, Line{"x", 158, 194}}}));
    EXPECT_EQ(*SubtitleRenderer::layout(caption(""), font), (SubtitleRenderer::Layout{185, {Line{"", 160, 194}}}));
    // 75 boxes are 300 pixels wide; a character without a glyph adds 1 (floor of -0.5 is -1).
    EXPECT_EQ(SubtitleRenderer::layout(caption(std::string(75, 'a')), font)->lines[0].x, 10);
    EXPECT_EQ(SubtitleRenderer::layout(caption(std::string(75, 'a') + "\x01"), font)->lines[0].x, 9);
}

TEST(Captions, DrawPlacesGlyphsByAnchorAndBaseline) {
    CaptionFont font = boxFont();
    font.glyphs['b'].xAnchor = 2;
    std::vector<std::array<int, 2>> corners;
    const int end = SubtitleRenderer::draw("a\x7f\xc3\xa9" "b", 10, 50, font, [&](const CaptionFont::Glyph&, int left, int top) {
        corners.push_back({left, top});
    });
    // 'a' (advance 4), DEL (a glyph of the table: 4), U+00E9 past the table (1), 'b' (anchor 2).
    EXPECT_EQ(corners, (std::vector<std::array<int, 2>>{{10, 46}, {14, 46}, {17, 46}}));
    EXPECT_EQ(end, 23);
}

TEST(Captions, TheBoxIsDarkenedInsideItsBoundsOnly) {
    const CaptionFont font = boxFont();
    for (const bool readable : {false, true}) {
        Framebuffer picture = greyPicture(200);
        SubtitleRenderer::render(caption(""), font, readable, picture);
        const std::uint8_t dark = readable ? 50 : 100;
        for (int y = 180; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(at(picture, x, y), y >= 185 && y <= 198 && x >= 5 && x <= 315 ? dark : 200) << x << "," << y;
    }
}

TEST(Captions, TextHasAShadowAndReadableTextIsBrighter) {
    const CaptionFont font = boxFont();
    for (const bool readable : {false, true}) {
        Framebuffer picture = greyPicture(200);
        SubtitleRenderer::render(caption("a", 60), font, readable, picture);
        // 'a' at x 158, rows 190 to 194; its shadow one right and down.
        const std::uint8_t colour = readable ? MonitorScreen::brighterIndex(60, picture.palette) : 60;
        EXPECT_EQ(at(picture, 158, 190), colour);
        EXPECT_EQ(at(picture, 161, 195), 0);
        EXPECT_EQ(at(picture, 161, 190), readable ? 50 : 100);
        if (readable) {
            EXPECT_GT(colour, 60);
        }
    }
    // A shadow may fall outside the box: column 316 and row 199.
    Framebuffer picture = greyPicture(200);
    SubtitleRenderer::render(caption("\x01\x01" + std::string(26, 'W')), font, false, picture);
    EXPECT_EQ(at(picture, 315, 190), 60);
    EXPECT_EQ(at(picture, 316, 189), 200);
    EXPECT_EQ(at(picture, 316, 190), 0);
    EXPECT_EQ(at(picture, 316, 199), 0);
    EXPECT_EQ(at(picture, 317, 199), 200);
}

TEST(Captions, RemapFindsTheNearestDarkerColour) {
    const Framebuffer grey = greyPicture(0);
    const auto half = SubtitleRenderer::remap(grey.palette, 2);
    EXPECT_EQ(half[200], 100);
    EXPECT_EQ(half[201], 100);
    EXPECT_EQ(SubtitleRenderer::remap(grey.palette, 4)[255], 63);
    // Ties go to the lowest index.
    Bytes twin = grey.palette;
    twin[3 * 100] = twin[3 * 100 + 1] = twin[3 * 100 + 2] = 50;
    EXPECT_EQ(SubtitleRenderer::remap(twin, 2)[100], 25);
    EXPECT_EQ(SubtitleRenderer::remap(twin, 2)[101], 50);
    // Too short a palette maps every colour to itself.
    const auto identity = SubtitleRenderer::remap(Bytes(767, 0), 2);
    for (int c = 0; c < 256; ++c) ASSERT_EQ(identity[static_cast<std::size_t>(c)], c);
}

TEST(Captions, TheHighResolutionCaptionIsTheEnlargedIndexedOne) {
    const CaptionFont font = boxFont();
    for (const int scale : {2, 4}) {
        for (const bool readable : {false, true}) {
            Framebuffer picture = greyPicture(180);
            HiResFrame hi(picture, scale);
            const SubtitleEvent text = caption("Two~lines and a W\x01", 90);
            SubtitleRenderer::render(text, font, picture.palette, readable, hi);
            SubtitleRenderer::render(text, font, readable, picture);
            EXPECT_EQ(hi, HiResFrame(picture, scale)) << scale << readable;
        }
    }
}

}  // namespace
}  // namespace quarvane
