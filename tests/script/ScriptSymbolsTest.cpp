/*
 * Checks how script symbol names are read. pySplitLines breaks raw bytes into lines, and
 * definitionNames takes the leading name from each definition line. A ScriptSymbols built over a
 * GameFolder collects variables, defines and sounds from its SCRIPT files, alongside the statement
 * and function tables. A missing file must surface as a FormatError.
 */
#include <gtest/gtest.h>

#include "script/ScriptSymbols.h"
#include "support/ScriptWriter.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::ScriptDefFiles;
using testing::TempGameFolder;

Bytes b(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::vector<Bytes> names(std::initializer_list<std::string_view> list) {
    std::vector<Bytes> out;
    for (auto s : list) out.push_back(b(s));
    return out;
}

TEST(ScriptSymbols, SplitLinesLikePython) {
    struct Case {
        std::string_view in;
        std::vector<Bytes> out;
    };
    // A trailing break adds no empty last line, and empty input gives no lines, but a blank line
    // between two breaks is kept. Besides \r, \n and \r\n, the bytes \x0b, \x0c, \x1c to \x1e and
    // \x85 also end a line, while tab and \x1f do not.
    const Case cases[] = {
        {"a\r\nb", names({"a", "b"})},
        {"a\n", names({"a"})},
        {"a\n\n", names({"a", ""})},
        {"", {}},
        {"a\rb\nc\r\n\r\nd", names({"a", "b", "c", "", "d"})},
        {std::string_view("a\x0b" "b\x0c" "c\x1c" "d\x1d" "e\x1e" "f\x85g", 13), names({"a", "b", "c", "d", "e", "f", "g"})},
        {"a\tb\x1f", names({"a\tb\x1f"})},
    };
    for (const auto& c : cases) EXPECT_EQ(pySplitLines(b(c.in)), c.out) << c.in;
}

TEST(ScriptSymbols, DefinitionLinesGiveNamesOrNothing) {
    const Bytes file = b("  MAXHP = 100 // hit points\r\n"
                         "// a comment\r\n"
                         "\r\n"
                         "9LIVES = 3\r"
                         "_Under\xe9z\xd7y\n"
                         "\t\x85 Second=2\n"
                         "=x\n"
                         "last");
    // Leading space is skipped, and a name ends at the first byte that cannot belong to one. So
    // \xe9 stays in the name while \xd7 ends it. Comment lines, blank lines, a name starting with
    // a digit and a line starting with '=' give nothing, and the last line counts without a break.
    EXPECT_EQ(ScriptSymbols::definitionNames(file), names({"MAXHP", "_Under\xe9z", "Second", "last"}));
}

TEST(ScriptSymbols, ReadsTheFourFilesOfAGameFolder) {
    TempGameFolder t;
    ScriptDefFiles defs;
    defs.defines = {{"_MAXHP", "100"}, {"_MINHP", "1"}};
    defs.variables = {{"HEALTH", "0"}};
    for (int i = 0; i < 40; ++i) defs.sounds.push_back("SND" + std::to_string(i));
    defs.sounds2 = {"EXTRA", "MORE"};
    defs.writeTo(t);
    const ScriptSymbols s(GameFolder(t.path()));
    EXPECT_EQ(s.variables, names({"HEALTH"}));
    EXPECT_EQ(s.defines, names({"_MAXHP", "_MINHP"}));
    // The two SOUNDS2 entries follow the 40 read from the first sound file, so EXTRA sits at index
    // 40.
    ASSERT_EQ(s.sounds.size(), 42u);
    EXPECT_EQ(s.sounds[40], b("EXTRA"));
    EXPECT_EQ(s.statements.size(), 145u);
    EXPECT_EQ(s.statements.at(0x57), b("WAIT"));
    EXPECT_EQ(s.functions.size(), 80u);
    EXPECT_EQ(s.functions.at(64), b("2DDISTFROMITEM"));
    // Function ids run from 1 to 80, so neither 0 nor 81 is a key.
    EXPECT_FALSE(s.functions.count(0));
    EXPECT_FALSE(s.functions.count(81));
}

TEST(ScriptSymbols, MissingFileNamesThePathAndFolder) {
    TempGameFolder t;
    ScriptDefFiles{}.writeTo(t);
    std::filesystem::remove(t.path() / "SCRIPT" / "SOUNDS2.DEF");
    try {
        ScriptSymbols s{GameFolder(t.path())};
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.description(), "SCRIPT/SOUNDS2.DEF not found in " + displayPath(t.path()));
    }
}

}  // namespace
}  // namespace quarvane
