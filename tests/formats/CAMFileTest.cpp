/*
 * Tests CAMFile. It reads a palette entry widened from six-bit values and the named entries that
 * hold image data. Frames are decoded only when asked for, and background looks up an image by
 * name or else takes the largest. The test writer's camFile and camImage build each input, so
 * every case sets its own names, depths and data.
 */
#include <gtest/gtest.h>

#include "formats/CAMFile.h"
#include "support/CAMWriter.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using testing::camFile;
using testing::camFrame;
using testing::camImage;
using testing::solidFrame;

using testing::errorOf;

// Builds an image of one frame of width by height pixels, all set to value.
Bytes imageOf(int width, int height, std::uint8_t value) { return camImage({camFrame(solidFrame(width, height, value))}); }

TEST(CAMFile, ReadsPaletteImagesAndFrames) {
    const Bytes back = imageOf(20, 10, 3);
    const Bytes sprite = camImage({camFrame(solidFrame(2, 2, 7, 1, 1)), camFrame(solidFrame(3, 1, 8))});
    Bytes palette(768, 0);
    palette[0] = 63;
    palette[1] = 32;
    const CAMFile cam(camFile(palette, {{back, "back", 0}, {{}, "gap", 5}, {sprite, "Lamp", -3}}));
    EXPECT_EQ(cam.palette.size(), 768u);
    // Six-bit values are widened: 63 becomes 255 and 32 becomes 129.
    EXPECT_EQ(cam.palette[0], 255);
    EXPECT_EQ(cam.palette[1], 129);
    // index is not the position in images: Lamp is images[1] yet its index is 3.
    ASSERT_EQ(cam.images.size(), 2u);  // the entry without data is no image
    EXPECT_EQ(cam.images[0].name, "back");
    // A depth of 0 in the file comes back as 99999, while -3 is kept as it is.
    EXPECT_EQ(cam.images[0].depth, 99999);
    EXPECT_EQ(cam.images[1].index, 3);
    EXPECT_EQ(cam.images[1].depth, -3);
    const auto frames = cam.frames(cam.images[1]);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], solidFrame(2, 2, 7, 1, 1));
    EXPECT_EQ(frames[1], solidFrame(3, 1, 8));

    // A short palette entry widens only what it has.
    EXPECT_EQ(CAMFile(camFile({1, 2, 3}, {})).palette, (Bytes{4, 8, 12}));
}

TEST(CAMFile, Errors) {
    testing::FlexWriter empty(21);
    EXPECT_EQ(errorOf([&] { CAMFile{empty.write()}; }), "CAM without palette entry");
    // Fifty zero bytes are too short for the file layout, so the reader's bounds error comes
    // through.
    EXPECT_EQ(errorOf([&] { CAMFile{Bytes(50, 0)}; }), "read of 4 bytes at 84 outside 50-byte buffer");
    // A broken image fails when its frames are decoded, not when the file is read.
    const CAMFile cam(camFile(Bytes(768, 0), {{Bytes{0, 0, 0, 0, 1, 0}, "bad", 0}}));
    EXPECT_EQ(errorOf([&] { cam.frames(cam.images[0]); }), "read of 4 bytes at 6 outside 6-byte buffer");
}

TEST(CAMFile, BackgroundByNameElseLargest) {
    const CAMFile cam(camFile(Bytes(768, 0), {{imageOf(4, 4, 1), "small", 0},
                                               {imageOf(30, 30, 2), "bigA", 0},
                                               {imageOf(30, 30, 3), "bigB", 0},
                                               {imageOf(2, 2, 4), "room1", 0},
                                               {imageOf(2, 2, 5), "ROOM1", 0}}));
    struct Case {
        std::string name, found;
    };
    const Case cases[] = {
        {"ROOM1", "room1"},  // the first match ignoring case
        {"Small", "small"},
        {"nothing", "bigA"},  // the first of the equal largest
        {"", "bigA"},
    };
    for (const auto& c : cases) {
        const auto e = cam.background(c.name);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->name, c.found) << c.name;
    }
    EXPECT_FALSE(CAMFile(camFile(Bytes(768, 0), {})).background("ROOM1"));
}

}  // namespace
}  // namespace quarvane
