// Converting indexed pictures to RGBA bytes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "formats/Framebuffer.h"
#include "host/FrameRGBA.h"

namespace quarvane {
namespace {

// 768 bytes, three per index, with varied values, so a wrong index or a swapped channel shows in
// the comparison.
Bytes rampPalette() {
    Bytes palette(768);
    for (std::size_t i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
    return palette;
}

TEST(FrameRGBA, LooksEveryPixelUp) {
    Framebuffer frame;
    // Every pixel uses index 255, whose colour is palette bytes 765 to 767. The 256000 output
    // bytes are four per pixel.
    frame.clear(255);
    // Palette bytes are copied unchanged into the output, so 63 stays 63 and 255 stays 255.
    frame.palette[765] = 63;
    frame.palette[766] = 0;
    frame.palette[767] = 255;
    Bytes out;
    FrameRGBA::convert(frame, out);
    ASSERT_EQ(out.size(), 256000u);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        if (out[i] != 63 || out[i + 1] != 0 || out[i + 2] != 255 || out[i + 3] != 255) {
            FAIL() << "pixel " << i / 4;
        }
    }

    // Every index, in order, with alpha always 255.
    const Bytes palette = rampPalette();
    Bytes pixels(256);
    // Reversed indices: pixel i uses palette entry 255 - i, so the check exercises a mapping that
    // is not the identity.
    for (int i = 0; i < 256; ++i) pixels[i] = static_cast<std::uint8_t>(255 - i);
    FrameRGBA::convert(pixels, palette, out);
    ASSERT_EQ(out.size(), 1024u);
    for (int i = 0; i < 256; ++i) {
        const int c = 255 - i;
        EXPECT_EQ((Bytes{out.begin() + 4 * i, out.begin() + 4 * i + 4}),
                  (Bytes{palette[3 * c], palette[3 * c + 1], palette[3 * c + 2], 255}))
            << "pixel " << i;
    }
}

TEST(FrameRGBA, ReusesAnOutputOfTheRightLength) {
    const Bytes palette = rampPalette();
    const Bytes pixels = {1, 2, 3};
    Bytes out(12, 0xAA);
    // When out already holds four bytes per pixel it is written in place, so its storage pointer
    // is unchanged afterwards.
    const auto* storage = out.data();
    FrameRGBA::convert(pixels, palette, out);
    EXPECT_EQ(out.size(), 12u);
    EXPECT_EQ(out.data(), storage);
    const Bytes expected = {palette[3], palette[4], palette[5], 255, palette[6], palette[7], palette[8], 255,
                            palette[9], palette[10], palette[11], 255};
    EXPECT_EQ(out, expected);

    // Any other length is replaced, longer or shorter.
    Bytes longer(100, 0xAA);
    FrameRGBA::convert(pixels, palette, longer);
    EXPECT_EQ(longer, expected);
    Bytes shorter(4, 0xAA);
    FrameRGBA::convert(pixels, palette, shorter);
    EXPECT_EQ(shorter, expected);
}

TEST(FrameRGBA, EmptyPictureAndShortPalette) {
    Bytes out(8, 1);
    // An empty picture leaves an empty output, whatever out held before.
    FrameRGBA::convert(Bytes{}, rampPalette(), out);
    EXPECT_TRUE(out.empty());

    // A longer palette is fine; a shorter one is refused before anything is written.
    Bytes longPalette = rampPalette();
    longPalette.resize(1000, 9);
    FrameRGBA::convert(Bytes{0}, longPalette, out);
    EXPECT_EQ(out, (Bytes{longPalette[0], longPalette[1], longPalette[2], 255}));
    Bytes kept = out;
    // A palette shorter than 768 bytes throws invalid_argument before out is touched, so out still
    // equals the earlier result.
    EXPECT_THROW(FrameRGBA::convert(Bytes{0}, Bytes(767), out), std::invalid_argument);
    EXPECT_EQ(out, kept);
}

}  // namespace
}  // namespace quarvane
