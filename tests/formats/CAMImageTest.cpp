#include <gtest/gtest.h>

#include <random>

#include "formats/CAMImage.h"
#include "support/CAMWriter.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using testing::camFrame;
using testing::camImage;
using testing::camRawFrame;

using testing::errorOf;

// The row bytes of a one-row frame, as the encoder writes them.
Bytes encodedRow(const Bytes& pixels, std::optional<Bytes> mask, bool rle, int minRun) {
    const int width = static_cast<int>(pixels.size());
    Bytes frame = CAMImage::encodeFrame(width, 1, pixels, 0, 0, rle,
                                        mask ? std::optional<ByteView>(*mask) : std::nullopt, minRun);
    return Bytes(frame.begin() + 12, frame.end());
}

TEST(CAMImage, PaletteWidensSixBitValues) {
    EXPECT_EQ(CAMImage::palette(Bytes{63, 32, 1, 0, 62}), (Bytes{255, 129, 4, 0, 250}));
    EXPECT_EQ(CAMImage::palette(Bytes(800, 63)), Bytes(768, 255));
    EXPECT_EQ(CAMImage::palette(Bytes{255}), Bytes{255});  // out-of-range values saturate
}

TEST(CAMImage, DecodesRowVectors) {
    struct Case {
        bool rle;
        int width, height;
        std::vector<Bytes> rows;
        Bytes pixels, mask;
    };
    const Case cases[] = {
        {false, 4, 1, {{1, 2, 10, 11, 1}}, {0, 10, 11, 0}, {0, 1, 1, 0}},
        {true, 3, 1, {{0, 7, 5}}, {5, 5, 5}, {1, 1, 1}},
        {true, 3, 1, {{0, 6, 1, 2, 3}}, {1, 2, 3}, {1, 1, 1}},
        // A skip of 255 reaches the end of a 100-pixel row: nothing more of it is read.
        {false, 100, 1, {{255}}, Bytes(100, 0), Bytes(100, 0)},
        // 255, 0 is a long skip with an empty item; the row goes on after it.
        {false, 300, 1, {{255, 0, 44, 1, 7}}, [] { Bytes b(300, 0); b[299] = 7; return b; }(),
         [] { Bytes b(300, 0); b[299] = 1; return b; }()},
        // A span that runs past its row's end fills the start of the next row.
        {false, 2, 2, {{1, 3, 4, 5, 6}, {2}}, {0, 4, 5, 6}, {0, 1, 1, 1}},
        // A run-length frame with an even count: literal bytes.
        {true, 4, 1, {{1, 4, 8, 9, 1}}, {0, 8, 9, 0}, {0, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        const Bytes image = camImage({camRawFrame(c.rle, c.width, c.height, -1, 2, c.rows)});
        const CAMFrame f = CAMImage::decodeFrame(image, 12);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.hotX, -1);
        EXPECT_EQ(f.hotY, 2);
        EXPECT_EQ(f.pixels, c.pixels);
        EXPECT_EQ(f.mask, c.mask);
    }
}

TEST(CAMImage, DecodeErrors) {
    struct Case {
        Bytes frame;
        std::string message;
    };
    const Case cases[] = {
        {camRawFrame(false, 2, 1, 0, 0, {{0, 3, 1, 2, 3}}), "span past end of frame"},
        {camRawFrame(true, 2, 1, 0, 0, {{1, 5, 9}}), "span past end of frame"},
        {camRawFrame(false, 4, 1, 0, 0, {{0, 3, 1}}), "read of 1 bytes at 15 outside 15-byte buffer"},
        {camRawFrame(true, 4, 1, 0, 0, {{0, 7}}), "read of 1 bytes at 14 outside 14-byte buffer"},
        {camRawFrame(false, 4, 1, 0, 0, {{0}}), "read of 1 bytes at 13 outside 13-byte buffer"},
        {camRawFrame(false, 4, 2, 0, 0, {}), "read of 2 bytes at 10 outside 10-byte buffer"},  // row offsets
        {Bytes{0, 0, 4, 0, 1}, "read of 2 bytes at 4 outside 5-byte buffer"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { CAMImage::decodeFrame(c.frame, 0); }), c.message);

    // Both the literal's bytes and the frame's end run out at the same byte: the read fails first.
    EXPECT_EQ(errorOf([&] { CAMImage::decodeFrame(camRawFrame(false, 2, 1, 0, 0, {{0, 3, 1, 2}}), 0); }),
              "read of 1 bytes at 16 outside 16-byte buffer");
}

TEST(CAMImage, FrameTable) {
    const Bytes a = camRawFrame(false, 1, 1, 0, 0, {{0, 1, 7}});
    const Bytes b = camRawFrame(true, 2, 1, 3, 4, {{0, 5, 9}});
    const Bytes image = camImage({a, b});
    EXPECT_EQ(CAMImage::frameOffsets(image), (std::vector<std::int64_t>{18, 18 + std::int64_t(a.size())}));
    const auto frames = CAMImage::frames(image);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].pixels, Bytes{7});
    EXPECT_EQ(frames[1].pixels, (Bytes{9, 9}));
    EXPECT_EQ(frames[1].hotX, 3);

    EXPECT_TRUE(CAMImage::frames(camImage({})).empty());
    Bytes truncated = image;
    truncated.resize(14);
    EXPECT_EQ(errorOf([&] { CAMImage::frameOffsets(truncated); }), "read of 4 bytes at 12 outside 14-byte buffer");
    Bytes badSecond = camImage({a, Bytes{0, 0, 1}});
    EXPECT_EQ(errorOf([&] { CAMImage::frames(badSecond); }), "read of 2 bytes at 35 outside 36-byte buffer");
}

TEST(CAMImage, EncodesRowVectors) {
    const Bytes row300(300, 6);
    Bytes plain300{0, 255};
    plain300.insert(plain300.end(), 255, 6);
    plain300.insert(plain300.end(), {0, 45});
    plain300.insert(plain300.end(), 45, 6);
    struct Case {
        Bytes pixels;
        std::optional<Bytes> mask;
        bool rle;
        int minRun;
        Bytes row;
    };
    const Case cases[] = {
        {{0, 10, 11, 0}, Bytes{0, 1, 1, 0}, false, 4, {1, 2, 10, 11, 1}},
        {{9, 9, 9, 9, 9, 1, 2, 3}, std::nullopt, true, 4, {0, 11, 9, 0, 6, 1, 2, 3}},
        {{9, 9, 9, 9, 9, 1, 2, 3}, std::nullopt, true, 6, {0, 16, 9, 9, 9, 9, 9, 1, 2, 3}},
        {Bytes(300, 1), Bytes(300, 0), true, 4, {255, 0, 45}},
        {row300, std::nullopt, true, 4, {0, 255, 6, 0, 255, 6, 0, 93, 6}},
        {row300, std::nullopt, false, 4, plain300},
        // Runs start mid-span, after a literal; a transparent gap ends the span.
        {{1, 2, 2, 2, 2, 3, 4, 4}, Bytes{1, 1, 1, 1, 1, 0, 1, 1}, true, 4, {0, 2, 1, 0, 9, 2, 1, 4, 4, 4}},
        // An opaque pixel after 260 transparent ones: a long skip, then the rest.
        {[] { Bytes b(261, 0); b[260] = 5; return b; }(), [] { Bytes b(261, 0); b[260] = 1; return b; }(), true, 4,
         {255, 0, 5, 2, 5}},
        {{}, std::nullopt, true, 4, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(encodedRow(c.pixels, c.mask, c.rle, c.minRun), c.row);
}

TEST(CAMImage, EncodedHeaderAndRowOffsets) {
    const Bytes pixels{1, 2, 3, 4, 4, 4, 4, 4};
    const Bytes frame = CAMImage::encodeFrame(4, 2, pixels, -2, 300, true, std::nullopt, 4);
    // flag 1, width 4, height 2, hot spot -2 and 300, then row offsets 4 and 2 + 6.
    const Bytes head{1, 0, 4, 0, 2, 0, 0xFE, 0xFF, 0x2C, 0x01, 4, 0, 8, 0};
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 14), head);
    EXPECT_EQ(Bytes(frame.begin() + 14, frame.end()), (Bytes{0, 8, 1, 2, 3, 4, 0, 9, 4}));
    EXPECT_EQ(CAMImage::encodeFrame(0, 3, {}, 0, 0, false, std::nullopt, 4),
              (Bytes{0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 6, 0, 4, 0, 2, 0}));
}

TEST(CAMImage, DecodeOfEncodeKeepsMaskedPixels) {
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 60; ++trial) {
        const int width = static_cast<int>(rng() % 700);
        const int height = 1 + static_cast<int>(rng() % 6);
        const int colours = 1 + static_cast<int>(rng() % 4) * 60;  // runs are common with few colours
        const unsigned density = rng() % 5;                        // 0: no mask at all
        const bool rle = trial % 3 != 0;
        const int minRun = 1 + static_cast<int>(rng() % 6);
        Bytes pixels(static_cast<std::size_t>(width * height));
        Bytes mask(pixels.size());
        for (auto& p : pixels) p = static_cast<std::uint8_t>(rng() % colours);
        // Transparent stretches of every length, including ones longer than a skip byte.
        for (std::size_t i = 0; i < mask.size();) {
            const std::size_t len = 1 + rng() % (rng() % 2 ? 8 : 400);
            const bool on = density == 0 || rng() % 5 < density;
            for (std::size_t k = i; k < std::min(mask.size(), i + len); ++k) mask[k] = on;
            i += len;
        }
        const Bytes encoded = CAMImage::encodeFrame(width, height, pixels, 7, -7, rle,
                                                    density ? std::optional<ByteView>(mask) : std::nullopt, minRun);
        const CAMFrame f = CAMImage::decodeFrame(encoded, 0);
        ASSERT_EQ(f.width, width);
        ASSERT_EQ(f.height, height);
        EXPECT_EQ(f.hotX, 7);
        EXPECT_EQ(f.hotY, -7);
        Bytes expected = pixels;
        for (std::size_t i = 0; i < pixels.size(); ++i) expected[i] = mask[i] ? pixels[i] : 0;
        EXPECT_EQ(f.mask, mask) << "trial " << trial;
        EXPECT_EQ(f.pixels, expected) << "trial " << trial;
    }
}

TEST(CAMImage, RowOffsetOverflowOfAFullScreenPicture) {
    // One odd pixel then four equal ones: 6 bytes per 5 pixels, 384 bytes a row. The offset of row
    // 171 is 2 x 29 + 171 x 384.
    Bytes pixels(320 * 200);
    for (int i = 0; i < 320 * 200; ++i) pixels[static_cast<std::size_t>(i)] = (i % 320) % 5 == 0 ? 1 : 2;
    EXPECT_EQ(errorOf([&] { CAMImage::encodeFrame(320, 200, pixels, 0, 0, true, std::nullopt, 4); }),
              "row offset 65722 does not fit a u16");

    // Noise in all 256 colours rarely has runs: about 326 bytes a row, which still fits.
    std::mt19937 rng(7);
    for (auto& p : pixels) p = static_cast<std::uint8_t>(rng());
    EXPECT_NO_THROW(CAMImage::encodeFrame(320, 200, pixels, 0, 0, true, std::nullopt, 4));
}

TEST(CAMImage, HostileFramesAreRefusedWithoutHugeWork) {
    // 65535 x 65535 pixels from a handful of bytes; 1024 x 1025 is just too large.
    EXPECT_EQ(errorOf([&] { CAMImage::decodeFrame(Bytes{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 0); }),
              "CAM frame of 65535 x 65535 pixels exceeds the size limit");
    EXPECT_EQ(errorOf([&] { CAMImage::decodeFrame(Bytes{0, 0, 0, 4, 1, 4, 0, 0, 0, 0}, 0); }),
              "CAM frame of 1024 x 1025 pixels exceeds the size limit");
    EXPECT_EQ(errorOf([&] { CAMImage::decodeFrame(Bytes{0, 0, 0, 4, 0, 4, 0, 0, 0, 0}, 0); }),
              "read of 2 bytes at 10 outside 10-byte buffer");  // 1024 x 1024 is allowed

    // Twenty table entries naming one frame of 254 x 4096 pixels whose rows all read one shared byte
    // (offset 254 points each row at the low byte of a later row offset, 0xFE, which ends the row).
    // Sixteen such frames fit the image's limit; the seventeenth does not.
    Bytes big = camRawFrame(false, 254, 4096, 0, 0, {});
    for (int r = 0; r < 4096; ++r) big.insert(big.end(), {0xFE, 0});
    big.insert(big.end(), 254, 0xFE);
    Bytes image{0, 0, 0, 0, 20, 0};
    for (int k = 0; k < 20; ++k) image.insert(image.end(), {126, 0, 0, 0, 0, 0});
    image.insert(image.end(), big.begin(), big.end());
    EXPECT_EQ(CAMImage::decodeFrame(image, 126).mask, Bytes(254 * 4096, 0));
    EXPECT_EQ(errorOf([&] { CAMImage::frames(image); }), "CAM image frames exceed the size limit");
    image[4] = 16;
    EXPECT_EQ(CAMImage::frames(image).size(), 16u);

    // Every row pointing at one long stretch of empty items.
    Bytes idle = camRawFrame(false, 10, 1000, 0, 0, {});
    for (int r = 0; r < 1000; ++r) {
        const int value = 2 * (1000 - r);
        idle.insert(idle.end(), {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)});
    }
    idle.insert(idle.end(), 20000, 0);
    idle.push_back(255);
    EXPECT_EQ(errorOf([&] { CAMImage::decodeFrame(idle, 0); }), "CAM frame has too many empty items");
}

}  // namespace
}  // namespace quarvane
