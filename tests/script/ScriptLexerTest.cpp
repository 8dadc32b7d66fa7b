/*
 * Tests the lexer and text helpers. logicalLines cuts source bytes into numbered logical lines: it
 * drops comments and blank lines, records indentation, joins a string left open across newlines,
 * and numbers definitions through the file. tokenise yields tokens with kind, text, value, a
 * spaced-before flag and a column. scriptUpper, scriptLower and pyStrip handle Latin-1 letters and
 * extra whitespace bytes.
 */
#include <gtest/gtest.h>

#include "script/ScriptLexer.h"
#include "script/ScriptText.h"

namespace quarvane {
namespace {

Bytes b(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A Line holds the 1-based source line, the text, the definition index and the leading whitespace
// count. For example, "  CAPTION" has indentation 2 and "\tY" has 1.
TEST(ScriptLexer, LogicalLinesCutCommentsAndJoinOpenStrings) {
    const auto r = logicalLines(b("  CAPTION \"a // b\" // real comment\n"
                                  "//\n"
                                  ";\n"
                                  "X ; ;  \n"
                                  "CAPTION \"open\n"
                                  "still \" + 1 ; \n"
                                  "\n"
                                  "\tY"));
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0], (Line{1, b("CAPTION \"a // b\""), std::nullopt, 2}));
    // Lines holding only "//" or ";" are dropped. Only one trailing ';' with its spaces is cut, so
    // "X ; ;  " keeps "X ;".
    EXPECT_EQ(r.lines[1], (Line{4, b("X ;"), std::nullopt, 0}));
    EXPECT_EQ(r.lines[2], (Line{5, b("CAPTION \"open\nstill \" + 1"), std::nullopt, 0}));
    EXPECT_EQ(r.lines[3], (Line{8, b("Y"), std::nullopt, 1}));
    EXPECT_EQ(r.defs, 0);
    // A string still open at the end of the file drops the line.
    EXPECT_TRUE(logicalLines(b("A\nB \"x\n")).lines.size() == 1);
}

TEST(ScriptLexer, DefinitionsAreCountedThroughTheFile) {
    struct Case {
        std::string_view line;
        std::int64_t count;
    };
    // "{ name", "[", "CASE 3:" and "NAME:" each count one. A name starting with a digit, a bare
    // brace and a tick do not count, nor does anything inside a string. One line can hold several,
    // and its defid is the first index it uses.
    const Case cases[] = {
        {"{ MAIN", 1}, {"[", 1}, {"{ 9", 0}, {"{", 0}, {"12:30 WAIT", 0}, {"CASE 3:", 1},
        {"LBL: X", 1}, {"CAPTION \"[x: {A\"", 0}, {"[ T ] LBL: { _B", 3}, {"{\tx", 1},
    };
    for (const auto& c : cases) {
        const auto r = logicalLines(b(std::string("X\n") + std::string(c.line) + "\nY"));
        ASSERT_EQ(r.lines.size(), 3u) << c.line;
        EXPECT_EQ(r.defs, c.count) << c.line;
        EXPECT_EQ(r.lines[1].defid, c.count ? std::optional<std::int64_t>(0) : std::nullopt) << c.line;
    }
    // A bare ':' also counts, so the indexes run 0, 1 and then 2 across the file, skipping WAIT.
    const auto r = logicalLines(b("{ A\n:\nWAIT\n[ B\n"));
    EXPECT_EQ(r.lines[0].defid, 0);
    EXPECT_EQ(r.lines[1].defid, 1);
    EXPECT_EQ(r.lines[2].defid, std::nullopt);
    EXPECT_EQ(r.lines[3].defid, 2);
    EXPECT_EQ(r.defs, 3);
}

using K = Tok::Kind;

// base is added to every token column, as the A -1 case with base 10 shows.
std::vector<Tok> toks(std::string_view text, std::int64_t base = 0) { return tokenise(b(text), base); }

// Each Tok is {kind, text, numeric value, spaced-before flag, column}.
TEST(ScriptLexer, TokensAndSpacing) {
    EXPECT_EQ(toks("A-1"), (std::vector<Tok>{{K::ident, "A", 0, false, 0}, {K::op, "-", 0, false, 1}, {K::num, "1", 1, false, 2}}));
    // Only the '-' after a space is marked spaced. It stays an operator rather than joining the
    // number.
    EXPECT_EQ(toks("A -1", 10), (std::vector<Tok>{{K::ident, "A", 0, false, 10}, {K::op, "-", 0, true, 12}, {K::num, "1", 1, false, 13}}));
    // "!IN" becomes the single identifier NOTIN, spanning columns 2 to 4. "!INSIDE" (below) stays
    // '!' plus INSIDE.
    EXPECT_EQ(toks("X !IN (1,2)"),
              (std::vector<Tok>{{K::ident, "X", 0, false, 0}, {K::ident, "NOTIN", 0, true, 2}, {K::op, "(", 0, true, 6},
                                {K::num, "1", 1, false, 7}, {K::op, ",", 0, false, 8}, {K::num, "2", 2, false, 9},
                                {K::op, ")", 0, false, 10}}));
    EXPECT_EQ(toks("!INSIDE"), (std::vector<Tok>{{K::op, "!", 0, false, 0}, {K::ident, "INSIDE", 0, false, 1}}));
    // A number too large for int64 keeps its text but has value 0.
    EXPECT_EQ(toks("1234567890123456789012345"), (std::vector<Tok>{{K::num, "1234567890123456789012345", 0, false, 0}}));
    EXPECT_EQ(toks("9223372036854775807")[0].n, INT64_MAX);
    // A local takes one digit, so "~12" splits into ~1 and 2. A word starting with digits is an
    // identifier, and "1.5" is two numbers around '.'.
    EXPECT_EQ(toks("CURFIG.~3 ~12 12abc 2DDISTFROMITEM 1.5"),
              (std::vector<Tok>{{K::ident, "CURFIG.~3", 0, false, 0}, {K::ident, "~1", 0, true, 10},
                                {K::num, "2", 2, false, 12}, {K::ident, "12abc", 0, true, 14},
                                {K::ident, "2DDISTFROMITEM", 0, true, 20}, {K::num, "1", 1, true, 35},
                                {K::op, ".", 0, false, 36}, {K::num, "5", 5, false, 37}}));
    // A doubled quote gives an empty string token. A quote left unclosed becomes the operator '"',
    // with the rest tokenised normally.
    EXPECT_EQ(toks("\"a b\"\"\" \"x"),
              (std::vector<Tok>{{K::str, "a b", 0, false, 0}, {K::str, "", 0, false, 5}, {K::op, "\"", 0, true, 8},
                                {K::ident, "x", 0, false, 9}}));
    // Two-character operators are matched first, including "=<" and "=>". So "/==" gives "/=" at
    // 24 and "=" at 26.
    EXPECT_EQ(toks("a+=1<=>=!=&&||=<=>--++*=/=="),
              (std::vector<Tok>{{K::ident, "a", 0, false, 0}, {K::op, "+=", 0, false, 1}, {K::num, "1", 1, false, 3},
                                {K::op, "<=", 0, false, 4}, {K::op, ">=", 0, false, 6}, {K::op, "!=", 0, false, 8},
                                {K::op, "&&", 0, false, 10}, {K::op, "||", 0, false, 12}, {K::op, "=<", 0, false, 14},
                                {K::op, "=>", 0, false, 16}, {K::op, "--", 0, false, 18}, {K::op, "++", 0, false, 20},
                                {K::op, "*=", 0, false, 22}, {K::op, "/=", 0, false, 24}, {K::op, "=", 0, false, 26}}));
    // Latin-1 bytes become UTF-8 text; 0xD7 is an operator, not part of a word.
    EXPECT_EQ(toks("\xe9t\xe9\xd7"), (std::vector<Tok>{{K::ident, "\xc3\xa9t\xc3\xa9", 0, false, 0}, {K::op, "\xc3\x97", 0, false, 3}}));
}

TEST(ScriptText, CaseMappingOfLatin1Letters) {
    // Upper-casing can change length: one letter becomes "SS" and another maps outside Latin-1.
    // Non-letters pass through unchanged.
    EXPECT_EQ(scriptUpper("abc_\xc3\xa9\xc3\xbf\xc3\x9f\xc2\xb5\xc3\xb7"), "ABC_\xc3\x89\xc5\xb8SS\xce\x9c\xc3\xb7");
    EXPECT_EQ(scriptLower("ABC_\xc3\x89\xc5\xb8\xc3\x97\xe2\x82\xac"), "abc_\xc3\xa9\xc3\xbf\xc3\x97\xe2\x82\xac");
    // Besides ASCII blanks, pyStrip removes bytes 0x85, 0xA0 and 0x1C at both ends, leaving the 3
    // bytes "x y".
    EXPECT_EQ(pyStrip(b(" \x85\xa0x y\t\x1c")).size(), 3u);
}

}  // namespace
}  // namespace quarvane
