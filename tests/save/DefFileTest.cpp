/*
 * Tests the saved .DEF form: a head of any bytes, then "{ " and a kind name ended by CR LF, then
 * tab-indented "NAME = value" items each ended by CR LF, and a closing "}" CR LF. DefFile::parse
 * and encode must round-trip such files byte for byte. Any other form is refused with one message.
 * defaultVars is a far looser reader of the game's script/vars.def.
 */
#include <gtest/gtest.h>

#include "formats/GameFolder.h"
#include "save/DefFile.h"
#include "support/Errors.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::errorOf;

// Copies the string's bytes unchanged, so escapes such as "\x01" and "\r\n" become exact file
// bytes.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(DefFile, ReadsAndWritesASavedFile) {
    // The bytes 1 and 2 before "{ " are not part of the body, so they must come back as the head
    // and be written out again unchanged.
    const Bytes file = text("\x01\x02{ ABC\r\n\tA = 1\r\n\tB = -20\r\n}\r\n");
    const DefFile def = DefFile::parse(file);
    EXPECT_EQ(def.head, (Bytes{1, 2}));
    EXPECT_EQ(def.kind, "ABC");
    EXPECT_EQ(def.items, (std::vector<DefFile::Item>{{"A", 1}, {"B", -20}}));
    EXPECT_EQ(def.encode(), file);

    const DefFile empty = DefFile::parse(text("{ VARS\r\n}\r\n"));
    EXPECT_TRUE(empty.head.empty());
    EXPECT_EQ(empty.kind, "VARS");
    EXPECT_TRUE(empty.items.empty());

    // Built values, with names of any bytes but blanks and the extreme values.
    const DefFile built{{0xFF, '{'}, "K_9", {{"\u00E9{=", -9223372036854775807 - 1}, {"x", 9223372036854775807}}};
    // Encoding then parsing must give the same value back, even for INT64_MIN and for names that
    // hold "{" and "=", which also appear in the file's own syntax.
    EXPECT_EQ(DefFile::parse(built.encode()), built);
}

TEST(DefFile, SearchSkipsABraceInTheHead) {
    // The two earlier "{ " runs do not start a valid body: "no body" holds a space, and "junk{" is
    // not ended by CR LF. Both stay in the head, and the body starts at the "{ " before S.
    const DefFile def = DefFile::parse(text("x{ no body\r\n{ junk{ S\r\n\tN = 3\r\n}\r\n"));
    EXPECT_EQ(def.head, text("x{ no body\r\n{ junk"));
    EXPECT_EQ(def.kind, "S");
    EXPECT_EQ(def.items, (std::vector<DefFile::Item>{{"N", 3}}));
}

TEST(DefFile, FormsThatAreNotSavedDefFiles) {
    for (std::string_view bad : {
             "{ K\r\n\tA = 1\r\n}\r\nX",             // bytes after the end
             "{ K\r\n\tA = 1\n}\r\n",                // an item line ending in LF
             "{ K\r\n\tA=1\r\n}\r\n",                // no spaces round "="
             "{ K\r\n\tA = +5\r\n}\r\n",             // a plus sign
             "{ K\r\n\tA  = 1\r\n}\r\n",             // two spaces before "="
             "{ K\r\n\tA = 9223372036854775808\r\n}\r\n",  // too large
             "{ K\r\n\t = 1\r\n}\r\n",               // no name
             "{ K\r\n\tA = \r\n}\r\n",               // no digits
             "{ \r\n}\r\n",                          // no kind
             "{ K-\r\n}\r\n",                        // kind not ended by CR LF
             "{ K\r\n}",                             // "}" without CR LF
             "",
         })
        EXPECT_EQ(errorOf([&] { DefFile::parse(text(bad)); }), "not a saved .DEF file") << bad;
}

TEST(DefFile, LaterValuesWinAndLeadingZerosAreDropped) {
    // values() folds duplicate names so the later value wins. items keeps every line in order, and
    // encode writes numbers without leading zeros, so "-007" comes back as "-7".
    const DefFile def = DefFile::parse(text("{ K\r\n\tA = 1\r\n\tA = 2\r\n\tB = -007\r\n}\r\n"));
    EXPECT_EQ(def.values(), (std::map<std::string, std::int64_t>{{"A", 2}, {"B", -7}}));
    EXPECT_EQ(def.encode(), text("{ K\r\n\tA = 1\r\n\tA = 2\r\n\tB = -7\r\n}\r\n"));
}

TEST(DefFile, DefaultVarsOfTheGameScript) {
    testing::TempGameFolder game;
    game.write("script/vars.def",
               std::string_view("   _alpha_2 = -7 ; text\r\n_beta\r\nx = 1\n\t_Gamma=12abc\x0b_d = 99999999999999999999"
                                "\x1c_e = - 3\x85_f =\r\r_A = 1\n_A = 2"));
    // Names are upper-cased. A name with no readable number, or one that overflows, gets 0. "x =
    // 1" is dropped, while "_Gamma=12abc" keeps its leading digits. Entries also start after
    // vertical tab, 0x1C and 0x85, as they do after line ends. Duplicate names stay as separate
    // items.
    EXPECT_EQ(defaultVars(GameFolder(game.path())),
              (std::vector<DefFile::Item>{{"_ALPHA_2", -7}, {"_BETA", 0}, {"_GAMMA", 12}, {"_D", 0}, {"_E", 0},
                                          {"_F", 0}, {"_A", 1}, {"_A", 2}}));

    testing::TempGameFolder none;
    // The error names the file in upper case and shows the folder as displayPath writes it.
    EXPECT_EQ(errorOf([&] { defaultVars(GameFolder(none.path())); }),
              "SCRIPT/VARS.DEF not found in " + displayPath(none.path()));
}

}  // namespace
}  // namespace quarvane
