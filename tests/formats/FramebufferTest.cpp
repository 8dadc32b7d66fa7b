#include <gtest/gtest.h>

#include "formats/Framebuffer.h"
#include "support/CAMWriter.h"

namespace quarvane {
namespace {

using testing::solidFrame;

// A frame whose pixel (c, r) is r * width + c + 1, so every written pixel tells where it came from.
CAMFrame numberedFrame(int width, int height, int hotX, int hotY) {
    CAMFrame f = solidFrame(width, height, 0, hotX, hotY);
    for (int i = 0; i < width * height; ++i) f.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    return f;
}

int writtenCount(const Framebuffer& fb, std::uint8_t background) {
    return static_cast<int>(std::count_if(fb.pixels.begin(), fb.pixels.end(), [&](auto v) { return v != background; }));
}

TEST(Framebuffer, NewPictureIsBlackAndClearKeepsPalette) {
    Framebuffer fb;
    EXPECT_EQ(fb.pixels, Bytes(64000, 0));
    EXPECT_EQ(fb.palette, Bytes(768, 0));
    fb.palette[5] = 9;
    fb.clear(7);
    EXPECT_EQ(fb.pixels, Bytes(64000, 7));
    EXPECT_EQ(fb.palette[5], 9);
}

TEST(Framebuffer, ShadeTable) {
    const auto& t = Framebuffer::translucent();
    EXPECT_EQ(t[0][16], 16);
    EXPECT_EQ(t[10][15], 20);
    EXPECT_EQ(t[16][16], 24);
    EXPECT_EQ(t[5][31], 31);
    for (int s = 0; s < 32; ++s) {
        EXPECT_EQ(t[s][0], s);
        EXPECT_EQ(t[s][31], 31);
        for (int d = 1; d < 32; ++d) EXPECT_GE(t[s][d], t[s][d - 1]) << s << "," << d;
    }
    EXPECT_EQ(&t, &Framebuffer::translucent());
}

TEST(Framebuffer, BlitPlacesHotSpotAndClips) {
    // A 10 x 10 frame with hot spot (5, 5) at (0, 0): only its lower-right quarter lands.
    Framebuffer fb;
    fb.clear(200);
    fb.blit(numberedFrame(10, 10, 5, 5), 0, 0);
    EXPECT_EQ(writtenCount(fb, 200), 25);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(fb.pixels[y * 320 + x], (y + 5) * 10 + (x + 5) + 1) << x << "," << y;

    struct Case {
        int x, y, hotX, hotY, written;
    };
    const Case cases[] = {
        {400, 50, 0, 0, 0},     // wholly right of the picture
        {-50, 50, 0, 0, 0},     // wholly left
        {100, -10, 0, 0, 0},    // wholly above
        {100, 200, 0, 0, 0},    // wholly below
        {315, 195, 0, 0, 25},   // lower-right corner: 5 x 5
        {310, 190, 0, 0, 100},  // exactly inside
        {0, 0, -3, -2, 100},    // negative hot spot moves the frame right and down
        {-5, 100, 0, 0, 50},    // half over the left edge
    };
    for (const auto& c : cases) {
        Framebuffer f;
        f.clear(200);
        f.blit(numberedFrame(10, 10, c.hotX, c.hotY), c.x, c.y);
        EXPECT_EQ(writtenCount(f, 200), c.written) << c.x << "," << c.y;
    }
    Framebuffer neg;
    neg.blit(numberedFrame(10, 10, -3, -2), 0, 0);
    EXPECT_EQ(neg.pixels[2 * 320 + 3], 1);
}

TEST(Framebuffer, BlitWritesOnlyMaskedPixelsAndLeavesPalette) {
    Framebuffer fb;
    fb.clear(9);
    fb.palette[0] = 1;
    CAMFrame f = solidFrame(2, 1, 0);  // two pixels of 0: one masked in, one out
    f.mask = {1, 0};
    fb.blit(f, 10, 10);
    EXPECT_EQ(fb.pixels[10 * 320 + 10], 0);
    EXPECT_EQ(fb.pixels[10 * 320 + 11], 9);
    EXPECT_EQ(fb.palette[0], 1);
}

TEST(Framebuffer, TranslucentBlit) {
    struct Case {
        std::uint8_t source, target, expected;
    };
    const Case cases[] = {
        {0x45, 159, 0x5F},             // ramp 0x40 + T[5][31]
        {0x45, 128, 0x45},             // T[5][0] = 5
        {0x4A, 143, 0x40 + 20},        // T[10][15]
        {0x45, 100, 0x45},             // target outside the shaded colours: copied
        {0x45, 160, 0x45},
        {0x45, 127, 0x45},
        {0xFF, 150, 150},              // transparent
        {0xFF, 3, 3},
        {0, 150, 0},                   // 0 and 224 ... 254 are copied unchanged
        {224, 150, 224},
        {254, 130, 254},
        {223, 159, 0xC0 + 31},
        {1, 144, 0x00 + 16 + 0},       // T[1][16] = 1 + (51 * 30 + 50) / 100 = 16
    };
    for (const auto& c : cases) {
        Framebuffer fb;
        fb.clear(c.target);
        fb.blitTranslucent(solidFrame(1, 1, c.source), 5, 5);
        EXPECT_EQ(fb.pixels[5 * 320 + 5], c.expected) << int(c.source) << " over " << int(c.target);
        EXPECT_EQ(fb.pixels[5 * 320 + 6], c.target);
    }
    // Unmasked pixels and clipping are the same as for the plain blit.
    Framebuffer fb;
    CAMFrame f = solidFrame(4, 4, 0x45, 2, 2);
    f.mask[0] = 0;
    fb.clear(159);
    fb.blitTranslucent(f, 0, 0);
    EXPECT_EQ(writtenCount(fb, 159), 4);
}

TEST(Framebuffer, BlitRejectsFrameWithShortBuffers) {
    Framebuffer fb;
    CAMFrame f = solidFrame(4, 4, 1);
    f.pixels.resize(15);
    EXPECT_THROW(fb.blit(f, 0, 0), std::invalid_argument);
    EXPECT_THROW(fb.blitTranslucent(f, 0, 0), std::invalid_argument);
}

}  // namespace
}  // namespace quarvane
