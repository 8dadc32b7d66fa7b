#include "render/FlicPlayer.h"

#include <gtest/gtest.h>

#include "support/FlcWriter.h"

namespace quarvane {
namespace {

using testing::FlcChunk;
using testing::FlcWriter;

// A 2 x 1 film of three frames whose pixels are (f, f) for frame f = 1, 2, 3.
Bytes threeFrames() {
    FlcWriter writer(2, 1);
    for (std::uint8_t f = 1; f <= 3; ++f) writer.frame({FlcWriter::copyOf(Bytes{f, f})});
    return writer.bytes();
}

TEST(FlicPlayer, StartsIdleAndDecodesInOrder) {
    FlicPlayer player("INTRO", threeFrames());
    EXPECT_EQ(player.name, "INTRO");
    EXPECT_TRUE(player.running);
    EXPECT_FALSE(player.armed);
    EXPECT_EQ(player.interval, 2);
    EXPECT_EQ(player.index, 0);
    EXPECT_FALSE(player.frame.has_value());
    EXPECT_EQ(player.decoder.frameCount(), 3);

    player.draw();
    player.draw();
    ASSERT_TRUE(player.frame.has_value());
    EXPECT_EQ(player.frame->pixels, (Bytes{2, 2}));
    player.draw();
    player.draw();  // past the end: the last frame stays, the step still counts
    EXPECT_EQ(player.frame->pixels, (Bytes{3, 3}));
    EXPECT_EQ(player.index, 4);

    player.rewind(1);
    EXPECT_EQ(player.index, 1);
    EXPECT_EQ(player.frame->pixels, (Bytes{1, 1}));
}

TEST(FlicPlayer, ADamagedFrameIsSkippedAndTheFilmGoesOn) {
    FlcWriter writer(2, 1);
    writer.frame({FlcWriter::copyOf(Bytes{1, 1})});
    writer.frame({FlcChunk{0x77, Bytes{0, 0}}});  // a chunk no player knows
    writer.frame({FlcWriter::copyOf(Bytes{3, 3})});
    FlicPlayer player("DAMAGED", writer.bytes());
    player.draw();
    player.draw();
    EXPECT_EQ(player.frame->pixels, (Bytes{1, 1}));  // the previous picture stays
    EXPECT_EQ(player.index, 2);
    player.draw();
    EXPECT_EQ(player.frame->pixels, (Bytes{3, 3}));
}

TEST(FlicPlayer, RefusesAMalformedFilm) { EXPECT_THROW(FlicPlayer("BAD", Bytes(10, 0)), FormatError); }

}  // namespace
}  // namespace quarvane
