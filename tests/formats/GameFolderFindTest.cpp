/*
 * Tests GameFolder::find, which looks for a game folder: one holding QUARVANE.EXE and a Rooms
 * entry, with names matched ignoring case. The search covers the chosen folder and the folders up
 * to two levels below it, level by level, and skips hidden folders. A shallower game wins over a
 * deeper one. Between games on the same level, the one the file system lists first wins.
 */
#include "formats/GameFolder.h"

#include <gtest/gtest.h>

#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::TempGameFolder;

// A game (QUARVANE.EXE and a ROOMS folder) at a path below the temporary root.
fs::path placeGame(TempGameFolder& temp, const std::string& at, const std::string& exe = "QUARVANE.EXE") {
    temp.writeBeside(at + "/" + exe, Bytes{1});
    // Rooms is written in mixed case, while find matches names ignoring case.
    temp.mkdirBeside(at + "/Rooms");
    return temp.root() / at;
}

TEST(GameFolderFind, SearchesThreeLevelsBreadthFirst) {
    TempGameFolder temp;
    const fs::path game = placeGame(temp, "a/b/c/Quarvane");
    // A plain file beside the game folder must not stop the search from reaching the game one
    // level down.
    temp.writeBeside("a/b/c/notes.txt", Bytes{});
    const struct {
        fs::path chosen;
        bool found;
    } cases[] = {
        {game, true},
        {temp.root() / "a/b/c", true},   // the parent
        {temp.root() / "a/b", true},     // two levels up
        {temp.root() / "a", false},      // three levels up
        {temp.root() / "missing", false},
        {game / "QUARVANE.EXE", false},  // a file, not a folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.string());
        const auto found = GameFolder::find(c.chosen);
        // ASSERT ends the loop on a mismatch, so found is never dereferenced when it is empty.
        ASSERT_EQ(found.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(found->url(), game);
        }
    }
}

TEST(GameFolderFind, NamesMatchIgnoringCase) {
    TempGameFolder temp;
    const fs::path game = placeGame(temp, "games/q", "quarvane.exe");
    const auto found = GameFolder::find(temp.root() / "games");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->url(), game);
}

TEST(GameFolderFind, HiddenFoldersAreNotSearched) {
    TempGameFolder temp;
    placeGame(temp, "pick/.hidden");
    // The hidden folder holds a complete game, yet nothing is found, because dot-named folders are
    // not entered.
    EXPECT_EQ(GameFolder::find(temp.root() / "pick"), std::nullopt);
    const fs::path shown = placeGame(temp, "pick/shown/Quarvane");
    const auto found = GameFolder::find(temp.root() / "pick");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->url(), shown);
}

TEST(GameFolderFind, TheShallowerGameWinsAndTiesGoByListingOrder) {
    TempGameFolder temp;
    placeGame(temp, "pick/a/deep");
    const fs::path shallow = placeGame(temp, "pick/z");
    const auto found = GameFolder::find(temp.root() / "pick");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->url(), shallow);

    // Two on one level: the one the file system lists first.
    placeGame(temp, "pick/a");
    // directory_iterator gives no fixed order, so the expected winner is whichever entry the
    // listing actually yields first, not an assumed 'a' before 'z'.
    fs::path first;
    for (const auto& entry : fs::directory_iterator(temp.root() / "pick")) {
        first = entry.path();
        break;
    }
    // pick/a and pick/z are now both games one level down, so the deeper pick/a/deep can no longer
    // win.
    EXPECT_EQ(GameFolder::find(temp.root() / "pick")->url(), first);
}

}  // namespace
}  // namespace quarvane
