/*
 * Checks the user-facing strings HostText builds: the capped list of missing file names, title and
 * body pairs for alerts, one-line notices, and the key that identifies a set of unrecognised files
 * in a folder. Expected strings hold typographic quotes and apostrophes, so they must match
 * exactly.
 */
#include "host/HostText.h"

#include <gtest/gtest.h>

namespace quarvane {
namespace {

// Makes F1 to F<count>, so lists longer than five can be checked against their "and N more" tail.
std::vector<std::string> names(int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) out.push_back("F" + std::to_string(i));
    return out;
}

TEST(HostText, MissingListShowsFiveNamesAndCountsTheRest) {
    EXPECT_EQ(HostText::missingList({}), "");
    EXPECT_EQ(HostText::missingList(names(2)), "F1, F2");
    // Five names fit exactly; from six on the first five stay and the rest are counted, so twelve
    // gives five names and "and 7 more".
    EXPECT_EQ(HostText::missingList(names(5)), "F1, F2, F3, F4, F5");
    EXPECT_EQ(HostText::missingList(names(6)), "F1, F2, F3, F4, F5 and 1 more");
    EXPECT_EQ(HostText::missingList(names(12)), "F1, F2, F3, F4, F5 and 7 more");
}

TEST(HostText, TwoPartTexts) {
    using T = HostText::TwoPart;
    // The pair is compared whole, title then body; the joined list ends with a full stop in the
    // body.
    EXPECT_EQ(HostText::incompleteAlert("Quarvane", {"ROOMS/A.CAM", "DATA/1.FNT"}),
              (T{"The game data is incomplete.",
                 "Missing from “Quarvane”: ROOMS/A.CAM, DATA/1.FNT.\n\nReinstall the game or choose another folder."}));
    EXPECT_EQ(HostText::unknownDataNotice(names(6)),
              (T{"The game files differ from the tested release.",
                 "These files aren’t the ones in the release Quarvane was tested with: F1, F2, F3, F4, F5 and 1 more. "
                 "The game may still work."}));
    EXPECT_EQ(HostText::notAGameFolder("Downloads"),
              (T{"“Downloads” isn’t a Quarvane game folder.",
                 "Choose the folder that contains QUARVANE.EXE and a ROOMS folder."}));
    // The bool picks loading (true) or saving (false); only the save error adds the line saying
    // the earlier save is kept.
    EXPECT_EQ(HostText::fileError(true, 2, "bad file"), (T{"The saved game couldn’t be loaded.", "Slot 2: bad file"}));
    EXPECT_EQ(HostText::fileError(false, 3, "disk full"),
              (T{"The game couldn’t be saved.", "Slot 3: disk full\n\nAny earlier save in that slot is unchanged."}));
    EXPECT_EQ(HostText::unreadableAlert("ROOMS/A.CAM: bad frame", "\\games\\q"),
              (T{"Quarvane couldn’t read the game data.", "ROOMS/A.CAM: bad frame\n\nFolder: \\games\\q"}));
}

TEST(HostText, OneLineTexts) {
    EXPECT_EQ(HostText::folderGone("/games/q"),
              "The game folder used last time can’t be found: /games/q. If you moved it, choose it again.");
    EXPECT_EQ(HostText::unreadableData("Q"),
              "The game data in “Q” couldn’t be read. Make sure the installation is complete, or choose another folder.");
    EXPECT_EQ(HostText::incompleteEmptyState("Q", {}), "The game data in “Q” is incomplete:  are missing. Choose another folder.");
    // One name takes "is" and two or more take "are", joined as in missingList.
    EXPECT_EQ(HostText::incompleteEmptyState("Q", names(1)),
              "The game data in “Q” is incomplete: F1 is missing. Choose another folder.");
    EXPECT_EQ(HostText::incompleteEmptyState("Q", names(2)),
              "The game data in “Q” is incomplete: F1, F2 are missing. Choose another folder.");
}

TEST(HostText, FingerprintChangesWithTheUnknownFiles) {
    // The fingerprint is the folder followed by each file on its own line, so any added file
    // changes it.
    EXPECT_EQ(HostText::unknownDataFingerprint("/games/q", {}), "/games/q");
    const std::string one = HostText::unknownDataFingerprint("/games/q", {"DATA/1.FNT"});
    const std::string two = HostText::unknownDataFingerprint("/games/q", {"DATA/1.FNT", "ROOMS/A.CAM"});
    EXPECT_EQ(one, "/games/q\nDATA/1.FNT");
    EXPECT_EQ(two, "/games/q\nDATA/1.FNT\nROOMS/A.CAM");
    EXPECT_NE(one, two);
}

}  // namespace
}  // namespace quarvane
