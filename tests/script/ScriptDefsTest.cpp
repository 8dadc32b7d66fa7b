/*
 * Tests ScriptDefs, which reads define and variable lines into maps from lower-cased names to
 * 64-bit integers, and pyInt, which parses decimal text. Defines come from text given to
 * readDefines or from DEFINES.DEF in a game folder and fill consts. VARS.DEF fills vars, and its
 * values may name a define. A folder without VARS.DEF makes the constructor throw FormatError.
 */
#include <gtest/gtest.h>

#include "script/ScriptDefs.h"
#include "support/ScriptWriter.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

// Copies each character of the text into a Bytes buffer so it can be fed to the byte-based
// readers.
Bytes b(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(ScriptDefs, DefineLines) {
    ScriptDefs d;
    // The expected map shows which lines survive. A name must start with '_' and be followed by
    // whitespace, so MAXHP, _NOSPACE=100 and the bare "_" are dropped. Leading blanks and a
    // trailing // comment are allowed. An out-of-range value removes the earlier _GONE entry
    // rather than keeping 1, and "12abc" keeps its leading 12. The later _LATER wins.
    d.readDefines(b("_MAXHP 100\r\n"
                    "_NOSPACE=100\r\n"
                    "MAXHP 7\r\n"
                    "  _NEG\t-5 // negative\r\n"
                    "_ 3\r\n"
                    "_Big 9223372036854775807\r\n"
                    "_Small -9223372036854775808\r\n"
                    "_GONE 1\n"
                    "_GONE 99999999999999999999\n"
                    "_WORD abc\n"
                    "_TAIL 12abc\n"
                    "_\xc9t\xc9 2\n"
                    "_LATER 1\n_LATER 2\n"));
    // Names come back lower-cased, and the Latin-1 name comes back as UTF-8.
    const std::map<std::string, std::int64_t> expected{{"_maxhp", 100},
                                                       {"_neg", -5},
                                                       {"_big", INT64_MAX},
                                                       {"_small", INT64_MIN},
                                                       {"_tail", 12},
                                                       {"_\xc3\xa9t\xc3\xa9", 2},
                                                       {"_later", 2}};
    EXPECT_EQ(d.consts, expected);
}

TEST(ScriptDefs, VariableLinesMayNameDefines) {
    testing::TempGameFolder t;
    testing::ScriptDefFiles files;
    files.defines = {{"_MAXHP", "100"}};
    files.writeTo(t);
    // Unlike defines, variables use '=' with or without spaces. A value that is neither an integer
    // nor a define becomes 0, so _x, _y ("12abc") and _s ("+5", which pyInt rejects) are all 0. An
    // empty value (_Z, _Q), a missing '=' (_R) and a name without '_' drop the line.
    t.write("SCRIPT/VARS.DEF",
            "_HEALTH = _MAXHP\r\n_X = abc\r\n_Y = 12abc\r\n_W\t=\t_maxhp // any case\r\n_N = -7\r\n"
            "_Z =\r\n_Q = \r\n_R 5\r\n_S=+5\r\nNOUNDERSCORE = 1\r\n");
    const ScriptDefs d{GameFolder(t.path())};
    EXPECT_EQ(d.consts, (std::map<std::string, std::int64_t>{{"_maxhp", 100}}));
    EXPECT_EQ(d.vars, (std::map<std::string, std::int64_t>{
                          {"_health", 100}, {"_x", 0}, {"_y", 0}, {"_w", 100}, {"_n", -7}, {"_s", 0}}));
    // No call ids are handed out while the definitions are read.
    EXPECT_EQ(d.nextCallID, 0);
}

TEST(ScriptDefs, MissingFile) {
    testing::TempGameFolder t;
    // DEFINES.DEF exists but is empty, so the only missing file is VARS.DEF, and the message names
    // it with the folder's display path.
    t.write("SCRIPT/DEFINES.DEF", "");
    try {
        ScriptDefs d{GameFolder(t.path())};
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.description(), "SCRIPT/VARS.DEF not found in " + displayPath(t.path()));
    }
}

TEST(ScriptDefs, PyInt) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"0", 0}, {"-0", 0}, {"007", 7}, {"-12", -12}, {"+5", std::nullopt}, {" 5", std::nullopt},
        {"5 ", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"1_000", std::nullopt},
        {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", INT64_MIN}, {"-9223372036854775809", std::nullopt},
    };
    // Only an optional '-' followed by decimal digits is accepted, leading zeros included. '+',
    // blanks, underscores, a lone '-' and values one past either int64 limit all give nullopt.
    for (const auto& [text, value] : cases) EXPECT_EQ(pyInt(text), value) << text;
}

}  // namespace
}  // namespace quarvane
