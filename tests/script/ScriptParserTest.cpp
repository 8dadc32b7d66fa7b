/*
 * Tests ScriptParser::parse, which turns decoded script text into a ScriptFile. It places blocks,
 * tables and statements, records failures with line, text and message, and numbers definitions,
 * ticks and call ids. dump prints each statement compactly for comparison. body wraps lines in a
 * "{ MAIN" block and appends any failures after " | ". The file also covers end-of-file cases,
 * deep or long input, and parsing scripts from a library whose positions lead back to raw token
 * bytes.
 */
#include <gtest/gtest.h>

#include "script/ScriptParser.h"
#include "script/ScriptText.h"
#include "script/ScriptLibrary.h"
#include "support/ScriptLibraryBuilder.h"

namespace quarvane {
namespace {

// Only the name and text are set, so the parsed file's positions have no line starts or columns to
// use.
std::shared_ptr<ScriptFile> parseText(std::string_view text, ScriptDefs& defs) {
    DecodedScript script;
    script.name = "T.scr";
    script.text.assign(text.begin(), text.end());
    return ScriptParser::parse(script, defs);
}

// _max as a const and _hp as a var let tests see ('const', 100) and ('var', '_hp') in place of
// plain names.
std::shared_ptr<ScriptFile> parseText(std::string_view text) {
    ScriptDefs defs;
    defs.consts["_max"] = 100;
    defs.vars["_hp"] = 5;
    return parseText(text, defs);
}

std::string dump(const ScriptStmtList& list);

// A compact text of one statement: op, arguments, tick and the fields the form sets.
std::string dump(const ScriptStmt& s) {
    std::string out = s.op;
    // An assignment shows its operator, e.g. "ASSIGN+=".
    if (s.op == "ASSIGN") out += s.aop;
    for (const auto& a : s.args) out += " " + pyRepr(a);
    if (s.ts) out += " @" + std::to_string(*s.ts);
    if (s.defid) out += " #" + std::to_string(*s.defid);
    if (s.idx) out += " idx" + std::to_string(*s.idx);
    if (s.initial) out += " = " + pyRepr(*s.initial);
    if (s.braced) out += " braced";
    if (s.then) out += " {" + dump(*s.then) + "}";
    if (s.els) out += " else {" + dump(*s.els) + "}";
    return out;
}

std::string dump(const ScriptStmtList& list) {
    std::string out;
    for (const auto& s : list) out += (out.empty() ? "" : "; ") + dump(*s);
    return out;
}

std::string failures(const ScriptFile& file) {
    std::string out;
    for (const auto& f : file.failures) out += std::to_string(f.line) + " " + f.text + ": " + f.message + "\n";
    return out;
}

// The body of the one block of "{ MAIN" followed by the given lines.
std::string body(std::string_view lines) {
    auto file = parseText("{ MAIN\n" + std::string(lines) + "\n}");
    EXPECT_EQ(file->blocks().size(), 1u);
    return dump(file->blocks().at(0)->body) + (file->failures.empty() ? "" : " | " + failures(*file));
}

// Lines outside any block fail as outside_block. "{MAIN" needs no space and ignores extra words. A
// nested "{" becomes a BLOCK statement, "[" opens a timeline, and a table goes to the block or, at
// top level, to the file.
TEST(ScriptParser, BlocksTablesAndLinesOutsideThem) {
    auto file = parseText(
        "stray\n"
        "<TOP = 1>\n"
        "{ {\n"
        "{MAIN extra words\n"
        "  WAIT 1\n"
        "  <INNER = 2>\n"
        "  {\n"
        "  {OTHER\n"    // inside a nested list a header is just a bad statement
        "  }\n"
        "{{\n"          // at top level '{{' does not end the block either
        "[ INTRO\n"     // MAIN was never closed: the next header ends it
        ":LOOP\n"
        "]\n"
        "after\n");
    ASSERT_EQ(file->blocks().size(), 2u);
    const ScriptBlock& main = *file->blocks()[0];
    const ScriptBlock& intro = *file->blocks()[1];
    EXPECT_EQ(main.name, "MAIN");
    EXPECT_EQ(main.kind, "routine");
    EXPECT_EQ(main.line, 4);
    EXPECT_EQ(intro.kind, "timeline");
    EXPECT_EQ(main.file(), file.get());
    EXPECT_EQ(dump(main.body), "WAIT ('num', 1); BLOCK {}");
    EXPECT_EQ(dump(intro.body), "LABEL ('name', 'LOOP') #3");
    ASSERT_EQ(main.tables.size(), 1u);
    EXPECT_EQ(main.tables[0].values, std::vector<ScriptValue>{ScriptValue::ofInt(2)});
    ASSERT_EQ(file->tables.size(), 1u);
    EXPECT_EQ(file->tables[0].name, "TOP");
    EXPECT_EQ(failures(*file),
              "1 stray: outside_block\n"
              "3 { {: outside_block\n"
              "8 {OTHER: unrecognised statement\n"
              "10 {{: unrecognised statement\n"
              "14 after: outside_block\n");
    // Definitions: '{MAIN' 0, '{OTHER' 1, '[ INTRO' 2, ':LOOP' 3 ('{ {' and '{{' count none).
    EXPECT_EQ(file->defCount, 4);
    EXPECT_EQ(file->defClaimed, 3);
    EXPECT_EQ(file->defs.at(0), &main);
    EXPECT_EQ(file->defs.at(3), &intro);
    EXPECT_FALSE(file->defs.count(1));
    EXPECT_EQ(file->name(), "T.scr");
    ASSERT_TRUE(file->source);
    EXPECT_EQ(file->source->name, "T.scr");
    EXPECT_EQ(file->endsInside, std::nullopt);  // INTRO is closed
}

TEST(ScriptParser, AFileCutShortEndsInsideItsLastBlock) {
    const struct {
        const char* text;
        std::optional<std::string> endsInside;
    } cases[] = {
        {"{ MAIN\n  WAIT 1\n}\n", std::nullopt},
        {"", std::nullopt},
        {"stray\n", std::nullopt},
        {"{ MAIN\n  WAIT 1\n", "MAIN"},
        // A closing line that belongs to a nested list does not close the block.
        {"{ MAIN\n  IF _hp THEN {\n    WAIT 1\n  }\n", "MAIN"},
        {"{ MAIN\n}\n[ LAST\n  WAIT 1", "LAST"},
        // A block that the next header ends is not cut short.
        {"{ MAIN\n  WAIT 1\n{ NEXT\n}\n", std::nullopt},
    };
    // endsInside names the block still open when the text runs out. A closing line for a nested
    // list does not count, and a block ended by the next header is not reported.
    for (const auto& c : cases) EXPECT_EQ(parseText(c.text)->endsInside, c.endsInside) << c.text;
}

TEST(ScriptParser, StatementForms) {
    // A tick m:s is m * 30 + s, so "2:15" gives 75. A tick on its own line times the next
    // statement, and a later tick replaces an earlier one. An overflowing first part counts as 0,
    // leaving @5.
    const std::pair<const char*, const char*> cases[] = {
        {"2:15 WAIT 5", "WAIT ('num', 5) @75"},
        {"1:00\nWAIT 5", "WAIT ('num', 5) @30"},
        {"1:00\n0:02\n0:07 WAIT 5", "WAIT ('num', 5) @7"},
        {"99999999999999999999:05 WAIT", "WAIT @5"},
        {"IF X THEN WAIT 1", "IF ('name', 'X') {WAIT ('num', 1)}"},
        {"IF X THEN {\nWAIT 1\n}", "IF ('name', 'X') braced {WAIT ('num', 1)}"},
        {"IF X\n{\nWAIT 1\n}", "IF ('name', 'X') braced {WAIT ('num', 1)}"},
        {"IF X\nWAIT 1", "IF ('name', 'X') {WAIT ('num', 1)}"},
        {"IF X\nELSE\nWAIT 2", "IF ('name', 'X') {} else {WAIT ('num', 2)}"},
        {"IF (A) THEN WAIT 1)", "IF ('name', 'A') {WAIT ('num', 1)}"},
        {"IF A) THEN WAIT 1", "IF ('name', 'A') {WAIT ('num', 1)}"},
        {"IF A THEN WAIT 1\nELSE IF B THEN WAIT 2\nelse WAIT 3",
         "IF ('name', 'A') {WAIT ('num', 1)} else {IF ('name', 'B') {WAIT ('num', 2)} else {WAIT ('num', 3)}}"},
        {"I X THEN WAIT 1\nELSE I Y THEN WAIT 2",
         "IF ('name', 'X') {WAIT ('num', 1)} else {IF ('name', 'Y') {WAIT ('num', 2)}}"},
        {"IF A THEN IF B THEN WAIT 1\nELSE WAIT 2",
         "IF ('name', 'A') {IF ('name', 'B') {WAIT ('num', 1)} else {WAIT ('num', 2)}}"},
        {"SWITCH ~1\n{\nCASE 3: WAIT 1\nDEFAULT:\n}\nSWITCH X\nWAIT 1\nSWITCH Y\n{\n}",
         "SWITCH ('local', 1) idx0 {BLOCK {CASE ('num', 3) #1; WAIT ('num', 1)}; DEFAULT #2}; WAIT ('num', 1); "
         "SWITCH ('name', 'Y') idx2 {} | 7 SWITCH X: SWITCH without {\n"},
        {"~1 = 5", "ASSIGN= ('local', 1) ('num', 5)"},
        {"~1 ++", "ASSIGN++ ('local', 1) ('num', 1)"},
        {"~1 =\n5", "ASSIGN= ('local', 1) ('num', 5)"},
        {"CURFIG.~3 += _max", "ASSIGN+= ('mlocal', 'CURFIG', 3) ('const', 100)"},
        {"_hp -= 1", "ASSIGN-= ('var', '_hp') ('num', 1)"},
        {"JUMP #12", "JUMP ('defid', 12)"},
        {"JUMP LABEL1", "JUMP ('name', 'LABEL1')"},
        {"SETFLAG _F = 1", "SETFLAG ('name', '_F') ('num', 1)"},
        {"WAIT (1, 2)", "WAIT ('num', 1) ('num', 2)"},
        {"LOCALVAR N = RANDOM 3", "LOCALVAR ('name', 'N') = ('call', 'RANDOM', [('num', 3)])"},
        {"LOCALVAR N", "LOCALVAR ('name', 'N')"},
        {"MOTION RANDOM", "MOTION ('name', 'RANDOM')"},
        {"random(5)", "EXPR ('call', 'RANDOM', [('num', 5)])"},
        {"SOUND BOOM)", "EXPR ('call', 'SOUND', [('name', 'BOOM')])"},
        {"IF X THEN WAIT 1\nELSEWHERE 2", "IF ('name', 'X') {WAIT ('num', 1)} | 3 ELSEWHERE 2: unrecognised statement\n"},
        {"~1 = RANDOM-1", "ASSIGN= ('local', 1) ('bin', '-', ('call', 'RANDOM', []), ('num', 1))"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(body(text), expected) << text;
}

TEST(ScriptParser, FailureMessages) {
    const std::pair<const char*, const char*> cases[] = {
        {": A B", "bad label"},
        {":", "bad label"},
        {"12 X", "unrecognised statement"},
        {"2:15WAIT", "unrecognised statement"},
        {"_X 5", "unrecognised statement"},
        {"_max = 5", "unrecognised statement"},
        {"~1 ! 5", "unrecognised statement"},
        {"ELSE WAIT 1", "ELSE without IF"},
        {"JUMP #", "bad JUMP #id"},
        {"JUMP # X", "bad JUMP #id"},
        {"LOCALVAR 5 = 1", "bad LOCALVAR"},
        {"WAIT = 1", "unexpected '=' in arguments"},
        {"WAIT 1 THEN", "unexpected 'THEN' in arguments"},
        {"RANDOM 5 = 3", "unexpected '=' after call"},
        {"~1 = 5 6", "unexpected 6 after assignment"},
        {"~1 ++ )", "unexpected ')' after assignment"},
        {"IF X Y THEN WAIT 1", "unexpected 'Y' in condition"},
        {"~1 = )", "unexpected ')'"},
        {"~1 = 1 +", "unexpected end of expression"},
        {"999999999999999999:00 WAIT", "tick out of range"},
    };
    for (const auto& [text, message] : cases) {
        auto file = parseText("{ MAIN\n" + std::string(text) + "\nWAIT 9\n}");
        ASSERT_EQ(file->failures.size(), 1u) << text << "\n" << failures(*file);
        EXPECT_EQ(file->failures[0].line, 2);
        EXPECT_EQ(file->failures[0].text, text);
        EXPECT_EQ(file->failures[0].message, message) << text;
        EXPECT_EQ(dump(file->blocks()[0]->body), "WAIT ('num', 9)") << text;  // parsing went on
    }
    // Failures at the end of the lines, and one that consumed nested lines.
    EXPECT_EQ(body("IF X"), " | 2 IF X: missing body\n");
    EXPECT_EQ(failures(*parseText("{ M\n~1 =")), "2 ~1 =: missing value\n");
    EXPECT_EQ(failures(*parseText("{ M\n1:00\n0:30")), "2 1:00: tick without statement\n");
    EXPECT_EQ(body("IF X THEN {\nWAIT 1\n}\nELSE WAIT 1 +\nWAIT 2"), "WAIT ('num', 2) | 2 IF X THEN {: unexpected '+' in arguments\n");
}

TEST(ScriptParser, ColumnsLinesAndCallNumbers) {
    ScriptDefs defs;
    auto file = parseText("{ MAIN\n\t  3:00   WAIT RANDOM 2\n  CASE 4: SOUND(X)\n}", defs);
    const auto& b = file->blocks()[0]->body;
    ASSERT_EQ(b.size(), 2u);
    // The column points at WAIT: the tab and two spaces are 3 characters, and "3:00   " is 7 more.
    // The CASE line's SOUND sits after the 8 characters "CASE 4: ".
    EXPECT_EQ(b[0]->col, 3 + 7);
    EXPECT_EQ(b[0]->line, 2);
    EXPECT_EQ(b[1]->col, 2);
    EXPECT_EQ((*b[1]->then)[1]->col, 2 + 8);
    EXPECT_EQ((*b[1]->then)[1]->ts, std::nullopt);
    // Each call takes the next id from defs.nextCallID, which starts at 0, so RANDOM gets 1, SOUND
    // gets 2 and the counter ends at 2.
    EXPECT_EQ(b[0]->args[0].id, 1);
    EXPECT_EQ((*b[1]->then)[1]->args[0].id, 2);
    EXPECT_EQ(defs.nextCallID, 2);
}

TEST(ScriptParser, LongAndDeepInputNeitherOverflowsNorHangs) {
    // 50,000 lines holding only a tick, then the statement they time.
    std::string ticks = "{ MAIN\n";
    // The last tick is 0:19, since 49999 % 30 = 19, and it replaces all the earlier ones.
    for (int k = 0; k < 50000; ++k) ticks += "0:" + std::to_string(k % 30) + "\n";
    auto file = parseText(ticks + "WAIT 1\n}");
    EXPECT_TRUE(file->failures.empty());
    EXPECT_EQ(dump(file->blocks()[0]->body), "WAIT ('num', 1) @" + std::to_string(49999 % 30));
    file = parseText(ticks);
    // With no statement after them, the whole run of ticks gives one failure, at the first tick
    // line.
    EXPECT_EQ(failures(*file), "2 0:0: tick without statement\n");

    // Deep nesting fails line by line with the parser's message and recovers at the closing lines.
    const int deep = 1000;
    std::string braces = "{ MAIN\n" + [&] {
        std::string s;
        for (int k = 0; k < deep; ++k) s += "{\n";
        s += "WAIT 1\n";
        for (int k = 0; k < deep; ++k) s += "}\n";
        return s;
    }() + "[ NEXT\nWAIT 2\n]\n";
    // The surplus closing lines end MAIN early, so "[ NEXT" still opens the second block and
    // parses normally.
    file = parseText(braces);
    // Every '{' beyond the limit and the statement inside them; the surplus closing lines then stand
    // outside any block.
    EXPECT_EQ(std::count_if(file->failures.begin(), file->failures.end(),
                            [](const auto& f) { return f.message == "statements nested too deeply"; }),
              deep - ScriptParser::kMaxNesting + 1);
    ASSERT_EQ(file->blocks().size(), 2u);
    EXPECT_EQ(dump(file->blocks()[1]->body), "WAIT ('num', 2)");

    std::string ifs = "{ MAIN\n";
    // Each repeat nests two IFs, 2000 in all, which runs past the nesting limit.
    for (int k = 0; k < 1000; ++k) ifs += "IF X THEN IF Y THEN ";
    file = parseText(ifs + "WAIT 1\n}\n");
    EXPECT_EQ(file->failures.at(0).message, "statements nested too deeply");
    // 100000 stray ')' are skipped one by one without failing the IF.
    file = parseText("{ MAIN\nIF X THEN WAIT 1" + std::string(100000, ')') + "\n}\n");
    EXPECT_EQ(dump(file->blocks()[0]->body), "IF ('name', 'X') {WAIT ('num', 1)}");
    // 10000 chained "+1" build a binary tree that deep, which runs past the expression limit.
    std::string sum = "{ MAIN\n~1 = 1";
    for (int k = 0; k < 10000; ++k) sum += "+1";
    file = parseText(sum + "\n}\n");
    EXPECT_EQ(file->failures.at(0).message, "expression nested too deeply");
}

TEST(ScriptParser, ParsesTheScriptsOfALibrary) {
    testing::TempGameFolder folder;
    const auto builder = testing::ScriptLibraryBuilder::small();
    builder.writeTo(folder);
    ScriptLibrary library(GameFolder(folder.path()));
    // The library's definitions make _health a var and _MAXHP the const 100 in the dump below.
    ScriptDefs defs(library.game());
    auto game = ScriptParser::parse(library.script("GAME.scr"), defs);
    EXPECT_TRUE(game->failures.empty()) << failures(*game);
    ASSERT_EQ(game->blocks().size(), 1u);
    EXPECT_EQ(dump(game->blocks()[0]->body),
              "IF ('bin', '<', ('var', '_health'), ('const', 100)) {SETFLAG ('mlocal', 'CURFIG', 1) ('num', 1)}; WAIT ('num', 30)");
    // Positions lead back to the statements' token bytes in the tokenised file.
    const Bytes raw = testing::encodeScript(builder.scripts[0].second, builder.defs.names());
    const auto& positions = game->positions();
    ASSERT_EQ(positions.size(), 3u);
    const std::uint8_t tokenBytes[] = {0x49, 0x61, 0x57};  // IF, SETFLAG, WAIT
    // Each position's offset indexes the raw encoding and must land on that statement's token
    // byte.
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(raw.at(static_cast<std::size_t>(positions[k].offset)), tokenBytes[k]);

    auto figures = ScriptParser::parse(library.script("FIGURES.scr"), defs);
    EXPECT_TRUE(figures->failures.empty());
    EXPECT_EQ(figures->tables.size(), 2u);
}

}  // namespace
}  // namespace quarvane
