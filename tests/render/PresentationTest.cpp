// The output palette, the picture shake and the 16-bit formatter.
#include "render/Presentation.h"

#include <gtest/gtest.h>

#include <random>

#include "formats/Framebuffer.h"
#include "hires/HiResFrame.h"

namespace quarvane {
namespace {

const std::vector<std::int64_t> noOffsets{0, 0, 0};

Bytes allValues() {
    Bytes source(768);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i / 3);
    return source;
}

TEST(Presentation, NeutralGammaRoundsThroughSixBits) {
    const Bytes out = Presentation::palette(Bytes{4, 5, 255, 0, 128, 1}, 30, noOffsets, std::nullopt);
    // 4 -> 6-bit 1 -> 4; 5 -> 2 -> 8; 128 -> 32 -> 129; 1 rounds up to 6-bit 1 -> 4.
    EXPECT_EQ(out, (Bytes{4, 8, 255, 0, 129, 4}));
}

TEST(Presentation, GammaOffsetsAndFadesMoveEveryChannel) {
    const Bytes source = allValues();
    // Gamma 0 and 63 act as offsets of -9 and 10 six-bit steps on every channel.
    const std::vector<std::int64_t> down9{-9, -9, -9}, up10{10, 10, 10};
    EXPECT_EQ(Presentation::palette(source, 0, noOffsets, std::nullopt), Presentation::palette(source, 30, down9, std::nullopt));
    EXPECT_EQ(Presentation::palette(source, 63, noOffsets, std::nullopt), Presentation::palette(source, 30, up10, std::nullopt));
    EXPECT_EQ(Presentation::channelLUT(-9, std::nullopt)[255], 54 * 255 / 63);
    EXPECT_EQ(Presentation::channelLUT(10, std::nullopt)[0], 10 * 255 / 63);

    // Offsets clamp to the 6-bit range; each channel takes its own.
    const std::vector<std::int64_t> redUp{63, 0, -63};
    const Bytes clamped = Presentation::palette(source, 30, redUp, std::nullopt);
    for (std::size_t i = 0; i < clamped.size(); i += 3) {
        EXPECT_EQ(clamped[i], 255);
        EXPECT_EQ(clamped[i + 2], 0);
    }
    // Black ignores even positive offsets; a scale of 128 halves the 6-bit value (truncating).
    const std::vector<std::int64_t> allUp{63, 63, 63};
    EXPECT_EQ(Presentation::palette(source, 63, allUp, PaletteFade::black()), Bytes(768, 0));
    EXPECT_EQ(Presentation::channelLUT(0, PaletteFade::scale(128))[255], 31 * 255 / 63);
    EXPECT_EQ(Presentation::channelLUT(0, PaletteFade::scale(0))[255], 0);
    EXPECT_EQ(Presentation::channelLUT(0, PaletteFade::scale(256)), Presentation::channelLUT(0, std::nullopt));
    EXPECT_NE(PaletteFade::scale(0), PaletteFade::black());

    // The output has the source's length, whatever it is.
    for (const std::size_t length : {0u, 5u, 770u})
        EXPECT_EQ(Presentation::palette(Bytes(length, 200), 30, noOffsets, std::nullopt).size(), length);
}

TEST(Presentation, DarkestIndexIsTheFirstOfTheLeastBright) {
    Bytes palette(768, 255);
    palette[3 * 7] = 1;  // 1, 255, 255
    palette[3 * 9 + 1] = 10;
    palette[3 * 9 + 2] = 10;  // 255, 10, 10: darker
    palette[3 * 12 + 1] = 10;
    palette[3 * 12 + 2] = 10;  // the same again: the first wins
    EXPECT_EQ(Presentation::darkestIndexByEnergy(palette), 9);
    EXPECT_EQ(Presentation::darkestIndexByEnergy(Bytes{9, 9}), 0);
}

// A 4 x 4 picture whose pixel at (x, y) is 4y + x.
Bytes square() {
    Bytes pixels(16);
    for (std::size_t i = 0; i < 16; ++i) pixels[i] = static_cast<std::uint8_t>(i);
    return pixels;
}

TEST(Presentation, ShiftFrameMovesRowsByParity) {
    struct Case {
        std::int64_t x, y, xp;
        Bytes expected;
    };
    const std::uint8_t F = 99;
    const std::vector<Case> cases{
        // Down one: the bottom source row (2) and its parity move right by x, the others by xp.
        {1, 1, 0, {F, F, F, F, 4, 0, 1, 2, 4, 5, 6, 7, 12, 8, 9, 10}},
        // Up one: source rows of the parity of y (odd) move by x, left here; the bottom row fills.
        {-1, -1, 2, {5, 6, 7, 3, 4, 5, 8, 9, 13, 14, 15, 11, F, F, F, F}},
        {0, 2, -1, {F, F, F, F, F, F, F, F, 1, 2, 3, 11, 4, 5, 6, 7}},
        // No vertical move: odd rows by x; a whole width or more leaves a row as it is.
        {2, 0, -4, {0, 1, 2, 3, 4, 5, 4, 5, 8, 9, 10, 11, 12, 13, 12, 13}},
        {7, 0, -9, square()},
        {0, 4, 0, Bytes(16, F)},
        {3, -70, 1, Bytes(16, F)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Presentation::shiftFrame(square(), 4, 4, c.x, c.y, c.xp, F), c.expected)
            << "x " << c.x << " y " << c.y << " xp " << c.xp;
    EXPECT_THROW(Presentation::shiftFrame(Bytes(15), 4, 4, 0, 1, 0, F), std::invalid_argument);
}

TEST(Presentation, HiResShiftIsTheEnlargedIndexedShift) {
    Framebuffer fb;
    std::mt19937 random(7);
    for (std::uint8_t& p : fb.pixels) p = static_cast<std::uint8_t>(random() & 0xFF);
    const struct {
        std::int64_t x, y, xp;
    } shifts[] = {{3, -2, 0}, {-5, 4, 2}, {1, 1, -1}, {0, 0, 6}, {400, -300, -320}, {-2, 199, 3}};
    for (const int scale : {2, 4}) {
        for (const auto& s : shifts) {
            Framebuffer shaken = fb;
            shaken.pixels = Presentation::shiftFrame(fb.pixels, 320, 200, s.x, s.y, s.xp, 17);
            HiResFrame frame(fb, scale);
            frame.shift(s.x, s.y, s.xp, 17);
            EXPECT_TRUE(frame == HiResFrame(shaken, scale)) << "scale " << scale << " x " << s.x << " y " << s.y;
        }
    }
}

TEST(Presentation, Sprintf16FollowsTheSixteenBitConventions) {
    struct Case {
        std::string format;
        std::vector<std::int64_t> nums;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"%5d", {-3}, "   -3"},
        {"%-4x", {255}, "ff  "},
        {"%c", {233}, "\xC3\xA9"},  // e acute
        {"%05d", {-5}, "000-5"},
        {"%d %d", {5, 7}, "5 0"},  // the second reads the high half of 5
        {"%ld %ld", {5, 7}, "5 7"},
        {"%d", {65535}, "-1"},
        {"%u %lu", {-1, -1}, "65535 4294967295"},
        {"%lX/%lx", {48879, 0x12345678}, "BEEF/12345678"},
        {"%ld", {-70000}, "-70000"},
        {"%-05ld|%05c", {7, 65}, "7    |    A"},  // no zeros for a character
        {"a %q b", {}, "a %q b"},
        {"%-5q", {1}, "%-5q"},
        {"100%", {}, "100%"},
        {"%%d%d", {4}, "%d4"},
        {"%ld%ld%ld%ld%ld%ld%ld%ld%ld%ld %d", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "12345678910 0"},
        {"caf\xC3\xA9 %d", {1}, "caf\xC3\xA9 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Presentation::sprintf16(c.format, c.nums), c.expected) << c.format;
    // A huge width is capped at 351: enough for a caption that is dropped, never gigabytes.
    EXPECT_EQ(Presentation::sprintf16("%999999999d", std::vector<std::int64_t>{1}), std::string(350, ' ') + "1");
    EXPECT_EQ(Presentation::sprintf16("%99999999999999999999999x", std::vector<std::int64_t>{1}).size(), 351u);
}

}  // namespace
}  // namespace quarvane
