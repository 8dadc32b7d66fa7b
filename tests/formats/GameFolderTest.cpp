/*
 * Tests how GameFolder maps game-relative names onto the disk. resolve matches each
 * slash-separated piece ignoring Latin-1 case and returns the spelling found on disk. It refuses
 * any piece that could leave the folder. read and list build on that lookup and report failures as
 * FormatError or FileReadError. The tests also cover isValid, initgame, gamedat beside the folder,
 * and fromEnvironment reading QUARVANE_DATA. WorkingDirectory restores the process's current
 * directory around the tests that resolve relative paths.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "formats/GameFolder.h"
#include "support/ScopedVariable.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::TempGameFolder;
namespace fs = std::filesystem;

// The working directory for the span of a test, then put back: a test that failed in its
// temporary folder must not leave the tests after it there.
struct WorkingDirectory {
    explicit WorkingDirectory(const fs::path& folder) { fs::current_path(folder); }
    ~WorkingDirectory() { fs::current_path(saved); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    // Member initialisers run before the constructor body, so saved captures the old directory
    // before the constructor changes it.
    const fs::path saved = fs::current_path();
};

TEST(GameFolder, ResolvesIgnoringCaseAndKeepsDiskCase) {
    TempGameFolder t;
    t.write("Rooms/x.CAM", "pic");
    GameFolder g(t.path());
    // Leading, doubled and trailing slashes only make empty pieces, which are skipped, so all four
    // spellings reach the same file.
    for (const char* p : {"rooms/x.cam", "ROOMS/X.CAM", "/ROOMS//X.CAM/", "Rooms/x.CAM"}) {
        auto r = g.resolve(p);
        ASSERT_TRUE(r) << p;
        EXPECT_EQ(*r, t.path() / "Rooms" / "x.CAM") << p;
    }
    // A backslash is not a separator, so this is a single name with no match.
    EXPECT_FALSE(g.resolve("ROOMS\\X.CAM"));
    EXPECT_FALSE(g.resolve("ROOMS/Y.CAM"));
    EXPECT_FALSE(g.resolve("ROOMS/X.CAM/MORE"));  // a file is not a folder
    EXPECT_EQ(g.read("rooms/X.cam"), (Bytes{'p', 'i', 'c'}));
}

TEST(GameFolder, BackslashIsPartOfAName) {
    TempGameFolder t;
    t.write("ROOMS\\X.CAM", "odd");
    EXPECT_EQ(GameFolder(t.path()).resolve("rooms\\x.cam"), t.path() / "ROOMS\\X.CAM");
}

TEST(GameFolder, EmptyPathIsTheFolderEvenWhenMissing) {
    GameFolder missing("/no/such/quarvane/folder");
    // The empty path returns the folder itself without checking that it exists. Any real piece, as
    // on the next line, fails because there is nothing on disk to match.
    EXPECT_EQ(missing.resolve(""), fs::path("/no/such/quarvane/folder"));
    EXPECT_EQ(missing.resolve("//"), fs::path("/no/such/quarvane/folder"));
    EXPECT_FALSE(missing.resolve("ROOMS"));
}

TEST(GameFolder, NeverLeavesTheGameFolder) {
    TempGameFolder t;
    t.mkdirBeside("GAMEDAT");
    t.writeBeside("secret.txt", Bytes{'s'});
    t.write("ROOMS/A.CAM", "a");
    GameFolder g(t.path());
    // A "." or ".." piece is refused outright, even where the walk would end back inside the
    // folder, as with ROOMS/../ROOMS/A.CAM. "/etc/passwd" fails only because no etc entry exists
    // in the game folder.
    for (const char* p : {"../GAMEDAT", "..", ".", "./ROOMS", "ROOMS/../ROOMS/A.CAM", "../secret.txt", "C:",
                          "C:/ROOMS", "/etc/passwd", "ROOMS/./A.CAM"}) {
        EXPECT_FALSE(g.resolve(p)) << p;
    }
    // read turns a failed resolve into a FormatError instead of reading outside the folder.
    EXPECT_THROW(g.read("../secret.txt"), FormatError);
    EXPECT_TRUE(g.resolve("/ROOMS/A.CAM"));  // a leading slash is only an empty piece
}

TEST(GameFolder, ListFiltersByExtensionAndSortsByCodePoint) {
    TempGameFolder t;
    for (const char* name : {"b.Iff", "C.IFF.BAK", "D", "A.IFF", "_Z.IFF", "a.iff", "0.IFF", "x.IFF"})
        t.write(std::string("InitGame/") + name, "");
    GameFolder g(t.path());
    // Extensions match ignoring case, and only the last one counts: C.IFF.BAK is out, and D has no
    // extension. The sort is by code point: '0' 0x30, 'A' 0x41, '_' 0x5F, 'a' 0x61, then 'b' and
    // 'x'.
    EXPECT_EQ(g.list("INITGAME", "iff"), (std::vector<std::string>{"0.IFF", "A.IFF", "_Z.IFF", "a.iff", "b.Iff", "x.IFF"}));
    // With no extension given, all eight entries are listed.
    EXPECT_EQ(g.list("initgame").size(), 8u);
    EXPECT_TRUE(g.list("MISSING").empty());
    EXPECT_TRUE(g.list("INITGAME/A.IFF").empty());  // a file cannot be listed
}

TEST(GameFolder, MissingFileMessageUsesBackslashes) {
    TempGameFolder t;
    GameFolder g(t.path());
    try {
        g.read("QUARVANE.EXE");
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "QUARVANE.EXE not found in " + displayPath(t.path()));
        // displayPath turns every slash into a backslash, as the displayPath check below shows.
        EXPECT_EQ(std::string(e.what()).find('/'), std::string::npos);
    }
    EXPECT_EQ(displayPath("/games/data"), "\\games\\data");
}

TEST(GameFolder, ValidityAndNamedFolders) {
    TempGameFolder t;
    GameFolder g(t.path());
    EXPECT_FALSE(g.isValid());
    t.write("quarvane.exe", "MZ");
    EXPECT_FALSE(g.isValid());
    // Only the entry's existence is checked, so a file named rooms satisfies isValid.
    t.write("rooms", "not a folder");  // any kind of entry counts
    EXPECT_TRUE(g.isValid());
    EXPECT_FALSE(g.initgame());
    t.mkdir("InitGame");
    EXPECT_EQ(g.initgame(), t.path() / "InitGame");
}

TEST(GameFolder, GamedatLiesBesideTheGameFolder) {
    TempGameFolder t;
    EXPECT_FALSE(GameFolder(t.path()).gamedat());
    t.mkdirBeside("GameDat");
    EXPECT_EQ(GameFolder(t.path()).gamedat(), t.root() / "GameDat");
    // Normalised first: "game/sub/.." is the game folder, and a trailing slash changes nothing.
    t.mkdir("sub");
    // The folder path is normalised before its parent is taken. Otherwise the parent of
    // game/sub/.. would be game/sub.
    EXPECT_EQ(GameFolder(t.path() / "sub" / "..").gamedat(), t.root() / "GameDat");
    EXPECT_EQ(GameFolder(t.path().string() + "/").gamedat(), t.root() / "GameDat");

    // A relative game folder is found from the working directory, as resolve finds it.
    {
        const WorkingDirectory inRoot(t.root());
        EXPECT_EQ(GameFolder(t.path().filename()).gamedat(), t.root() / "GameDat");
    }
    {
        const WorkingDirectory inGame(t.path());
        EXPECT_EQ(GameFolder(".").gamedat(), t.root() / "GameDat");
    }
}

TEST(GameFolder, UnreadableEntriesThrowFileReadError) {
    TempGameFolder t;
    t.mkdir("ROOMS");
    GameFolder g(t.path());
    try {
        g.read("rooms");
        FAIL() << "a folder was read";
    } catch (const FileReadError& e) {
        EXPECT_EQ(std::string(e.what()), "could not read " + displayPath(t.path() / "ROOMS") + ": it is a folder");
    }
    // Larger than one read buffer, so the file is read in several pieces.
    Bytes big(200000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    t.write("DATA/BIG.DAT", big);
    EXPECT_EQ(g.read("data/big.dat"), big);
}

TEST(GameFolder, FromEnvironment) {
    // An empty value is treated as unset.
    const testing::ScopedVariable data("QUARVANE_DATA", "");
    EXPECT_FALSE(GameFolder::fromEnvironment());
    ::setenv("QUARVANE_DATA", "/no/such/quarvane/folder", 1);
    auto g = GameFolder::fromEnvironment();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->url(), fs::path("/no/such/quarvane/folder"));
    EXPECT_FALSE(g->isValid());
    ::setenv("QUARVANE_DATA", "relative/data", 1);
    // A relative value is made absolute against the current directory.
    EXPECT_EQ(GameFolder::fromEnvironment()->url(), fs::current_path() / "relative/data");
    ::unsetenv("QUARVANE_DATA");
    EXPECT_FALSE(GameFolder::fromEnvironment());
}

TEST(GameFolder, NamesCompareIgnoringLatin1Case) {
    EXPECT_TRUE(namesEqualIgnoringCase("Caf\u00e9", "CAF\u00c9"));
    // These two differ only in bit 0x20, like a case pair, but they are not letters, so folding
    // leaves them apart.
    EXPECT_FALSE(namesEqualIgnoringCase("\u00d7", "\u00f7"));  // multiplication and division signs
    EXPECT_FALSE(namesEqualIgnoringCase("AB", "ABC"));
}

}  // namespace
}  // namespace quarvane
