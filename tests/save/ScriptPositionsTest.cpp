// Block starts, block names and nesting of saved script positions in the raw bytes of a script file
// (suite ScriptPositions).
#include <gtest/gtest.h>

#include "save/ScriptPositions.h"
#include "support/MiniGame.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using Names = std::vector<std::string>;
using testing::MiniGame;

// A game folder holding the position scripts under SCRIPT/.
struct PositionsFolder {
    PositionsFolder() {
        for (const auto& [name, bytes] : MiniGame::positionScripts()) folder.write("SCRIPT/" + name, bytes);
    }
    GameFolder game() const { return GameFolder(folder.path()); }
    testing::TempGameFolder folder;
};

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(ScriptPositions, NamesTheBlocksOfEachRule) {
    const PositionsFolder f;
    const struct {
        const char* file;
        Names names;
    } cases[] = {
        {"POS.SCP", {"MAIN", "TL"}},
        // A brace and word inside a string before the first block is no block start.
        {"STRING.SCP", {"Main"}},
        // A quote without a closing one starts no string.
        {"UNCLOSED.SCP", {"Open"}},
        // "{" before a line break, after blanks or not, is no block start.
        {"BRACES.SCP", {"Main"}},
        // "[" alone is named "#" and its index.
        {"TIMELINE.SCP", {"A", "#1", "#2", "T"}},
        // Tick prefixes and ":" next to a digit hold no label; the look-behind sees the "1" that the
        // timeline start before it took.
        {"LABELS.SCP", {"x", "#1", "1"}},
        {"COMMENTS.SCP", {"B"}},
        // 0xC0, 0xFF, 0xAA, 0xB5 and 0xBA are word characters; 0xD7, 0xF7 and 0xB2 are not.
        {"LATIN1.SCP", {"\u00C0\u00FF", "a", "\u00AA\u00B5\u00BA", "#3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(scriptBlocks(c.file, f.game()), c.names);
    }
    // Looked up ignoring case.
    EXPECT_EQ(scriptBlocks("pos.scp", f.game()), (Names{"MAIN", "TL"}));
}

TEST(ScriptPositions, FindsStartOffsetsAndKinds) {
    EXPECT_EQ(scriptBlockStarts(bytesOf("x { A\n[ B\n:C")),
              (std::vector<ScriptBlockStart>{{2, false, "A"}, {6, true, "B"}, {10, false, "C"}}));
    EXPECT_TRUE(scriptBlockStarts(bytesOf("")).empty());
    EXPECT_EQ(scriptBlockNames(bytesOf(":")), (Names{"#0"}));
    EXPECT_EQ(scriptBlockNames(bytesOf("12:30 { B")), (Names{"B"}));
}

TEST(ScriptPositions, GivesTheNestingAtAnOffset) {
    const PositionsFolder f;
    const Bytes text = MiniGame::positionScripts().at("POS.SCP");
    const std::string s(text.begin(), text.end());
    auto after = [&](std::string_view piece) { return static_cast<std::int64_t>(s.find(piece) + piece.size()); };
    const std::int64_t main = static_cast<std::int64_t>(s.find("{ MAIN"));
    const std::int64_t tl = static_cast<std::int64_t>(s.find("[ TL"));
    using N = SaveWrite::Nesting;
    const struct {
        std::int64_t block, pc;
        N nesting;
    } cases[] = {
        {1, main, {1, false}},                    // at the block start: nothing counted
        {1, 0, {1, false}},                       // before it
        {1, after("{ MAIN"), {1, false}},         // the block's own brace
        {1, after("IF 1 {"), {2, false}},         // one more unclosed brace
        {1, after("// }"), {2, false}},           // a brace in a comment does not close
        {1, after("X = \"}\""), {2, false}},      // nor one in a string
        {1, after("\t}"), {1, false}},
        {2, tl, {1, true}},                       // a timeline's "[" is the first level
        {2, after("10: {"), {2, true}},
        {2, 1 << 20, {2, true}},                  // beyond the end: up to the end
        {0, after("IF 1 {"), {1, false}},         // block numbers outside the file
        {3, after("IF 1 {"), {1, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::pair{c.block, c.pc}));
        EXPECT_EQ(SaveWrite::blockNesting(f.game(), "POS.SCP", c.block, c.pc), c.nesting);
    }
    // The cut may fall inside a string: what is left of it is none, and its brace counts.
    EXPECT_EQ(SaveWrite::blockNesting(f.game(), "pos.scp", 1, after("X = \"}")), (N{1, false}));
}

TEST(ScriptPositions, AnUnreadableFileHasNoBlocks) {
    PositionsFolder f;
    f.folder.mkdir("SCRIPT/DIR.SCP");
    for (const char* file : {"MISSING.SCP", "DIR.SCP", ""}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(scriptBlocks(file, f.game()).empty());
        EXPECT_EQ(SaveWrite::blockNesting(f.game(), file, 1, 10), (SaveWrite::Nesting{1, false}));
    }
}

TEST(ScriptPositions, NamesAProcessBlock) {
    const PositionsFolder f;
    Proc proc;
    proc.scriptRaw = padded(bytesOf("POS.SCP"), 13);
    proc.block = 2;
    EXPECT_EQ(proc.blockName(f.game()), "TL");
    for (std::int64_t block : {0, 3}) {
        proc.block = block;
        EXPECT_EQ(proc.blockName(f.game()), std::nullopt);
    }
    proc.block = 1;
    proc.scriptRaw = padded(bytesOf("NONE.SCP"), 13);
    EXPECT_EQ(proc.blockName(f.game()), std::nullopt);
}

}  // namespace
}  // namespace quarvane
