/*
 * Tests ScriptLibrary over a temporary game folder. It lists the scripts under SCRIPT, sorted by
 * name, and reports a .scp file under a .scr name. It finds a script by name in any letter case,
 * reads per-level script lists from .LVL files, and fails with FormatError when the definition
 * files are missing.
 */
#include <gtest/gtest.h>

#include "script/ScriptLibrary.h"
#include "support/ScriptLibraryBuilder.h"

namespace quarvane {
namespace {

using testing::ScriptLibraryBuilder;
using testing::TempGameFolder;

std::string text(const DecodedScript& d) { return std::string(d.text.begin(), d.text.end()); }

TEST(ScriptLibrary, FindsScriptsInAnyCase) {
    TempGameFolder t;
    auto builder = ScriptLibraryBuilder::small();
    // The .scp file on disk is listed as Odd.Name.scr, and README.TXT is not listed.
    builder.scripts.emplace_back("Odd.Name.scp", "WAIT 1\n");
    builder.writeTo(t);
    t.write("SCRIPT/README.TXT", "not a script");
    const ScriptLibrary lib{GameFolder(t.path())};
    ASSERT_EQ(lib.scripts().size(), 3u);
    EXPECT_EQ(lib.scripts()[0]->name, "FIGURES.scr");
    EXPECT_EQ(lib.scripts()[1]->name, "GAME.scr");
    EXPECT_EQ(lib.scripts()[2]->name, "Odd.Name.scr");
    const auto figures = lib.script("figures.SCR");
    ASSERT_TRUE(figures);
    EXPECT_EQ(text(*figures), "< GUARD = 10 20 \"a guard\" >\n< SPEED = _SPEED >\n");
    EXPECT_EQ(text(*lib.script("GAME.scr")), "{ GAME\n\tIF _HEALTH < _MAXHP THEN SETFLAG CURFIG.~1 1\n\tWAIT 30\n}\n");
    EXPECT_EQ(lib.script("odd.name.scr"), lib.scripts()[2]);
    // Lookup needs the extension: "GAME" alone finds nothing.
    EXPECT_FALSE(lib.script("GAME"));
}

TEST(ScriptLibrary, LevelScriptLists) {
    TempGameFolder t;
    auto builder = ScriptLibraryBuilder::small();
    // List entries are trimmed and lose // comments. Only names ending in .scr in any case are
    // kept, with their own spelling, so NOTES.TXT, the blank entry and x.scrx are skipped.
    builder.levels.push_back({"ROOM1", {"  GAME.SCR  // the game", "NOTES.TXT", "", "// ROOM1.scr", "room1.Scr", "x.scrx"}});
    builder.writeTo(t);
    const ScriptLibrary lib{GameFolder(t.path())};
    EXPECT_EQ(lib.levelScripts("title"), (std::vector<std::string>{"GAME.SCR", "FIGURES.scr"}));
    EXPECT_EQ(lib.levelScripts("Room1"), (std::vector<std::string>{"GAME.SCR", "room1.Scr"}));
    try {
        lib.levelScripts("nowhere");
        FAIL();
    } catch (const FormatError& e) {
        // The level name is upper-cased in the looked-up path.
        EXPECT_EQ(e.description(), "SCRIPT/NOWHERE.LVL not found in " + displayPath(t.path()));
    }
}

// A folder with only the definition files yields no scripts. A folder with a script but no
// definition files throws.
TEST(ScriptLibrary, EmptyFolderAndMissingDefinitions) {
    TempGameFolder t;
    testing::ScriptDefFiles{}.writeTo(t);
    const ScriptLibrary lib{GameFolder(t.path())};
    EXPECT_TRUE(lib.scripts().empty());
    EXPECT_FALSE(lib.script("GAME.scr"));

    TempGameFolder bare;
    bare.write("SCRIPT/GAME.SCP", "WAIT 1");
    EXPECT_THROW(ScriptLibrary{GameFolder(bare.path())}, FormatError);
}

}  // namespace
}  // namespace quarvane
