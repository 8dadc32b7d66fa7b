/*
 * Checks that allMusicArrangements holds exactly generalMIDI then adlib, that musicArrangement
 * turns each rawValue back into its arrangement, and that any other spelling, case or trailing
 * space gives no value.
 */
#include "game/MusicArrangement.h"

#include <gtest/gtest.h>

namespace quarvane {

TEST(MusicArrangement, RawTextsInOrderAndRoundTrip) {
    ASSERT_EQ(allMusicArrangements.size(), 2u);
    EXPECT_EQ(rawValue(allMusicArrangements[0]), "generalMIDI");
    EXPECT_EQ(rawValue(allMusicArrangements[1]), "adlib");
    for (MusicArrangement arrangement : allMusicArrangements) {
        EXPECT_EQ(musicArrangement(rawValue(arrangement)), arrangement);
    }
}

TEST(MusicArrangement, OtherTextsGiveNoValue) {
    for (const char* raw : {"", "midi", "GeneralMIDI", "ADLIB", "adlib ", "off"}) {
        EXPECT_FALSE(musicArrangement(raw).has_value()) << raw;
    }
}

} // namespace quarvane
