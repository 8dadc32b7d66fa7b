/*
 * Tests ScriptFile and the types it owns. walk flattens nested statement lists. positions turns
 * each statement's line and column into a raw file offset using the decoded source's lineStarts
 * and column pairs. ScriptBlock::retain keeps the owning file alive without a cycle. Parsed
 * statements and expressions remain usable through copies after their file is gone. The file also
 * checks pyRepr's text for expressions and ScriptParser::table's reading of "<...>" table lines.
 */
#include <gtest/gtest.h>

#include "script/ScriptFile.h"
#include "script/ScriptParser.h"

namespace quarvane {
namespace {

// Builds a statement with no arguments, a 1-based line, its fourth constructor argument empty, and
// an optional column.
std::shared_ptr<ScriptStmt> stmt(const char* op, std::int64_t line = 1, std::optional<std::int64_t> col = std::nullopt) {
    return std::make_shared<ScriptStmt>(op, std::vector<ScriptExpr>{}, line, std::nullopt, col);
}

// Lists only the op of each statement, in order.
std::vector<std::string> ops(const ScriptStmtList& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s->op);
    return out;
}

// Each statement comes before its then list, which comes before its else list, then the next
// sibling. An empty else list adds nothing.
TEST(ScriptFile, WalkIsPreOrderThenBeforeElse) {
    auto outer = stmt("IF");
    auto inner = stmt("IF2");
    inner->then = ScriptStmtList{stmt("A")};
    inner->els = ScriptStmtList{stmt("B")};
    outer->then = ScriptStmtList{inner, stmt("C")};
    outer->els = ScriptStmtList{stmt("D")};
    auto sw = stmt("SWITCH");
    sw->then = ScriptStmtList{stmt("CASE")};
    sw->els = ScriptStmtList{};
    EXPECT_EQ(ops(ScriptFile::walk({outer, sw, stmt("E")})),
              (std::vector<std::string>{"IF", "IF2", "A", "B", "C", "D", "SWITCH", "CASE", "E"}));
}

TEST(ScriptFile, PositionsMapDecodedColumnsToFileOffsets) {
    auto source = std::make_shared<DecodedScript>();
    source->lineStarts = {0, 100};
    source->columns = {{}, {{0, 0}, {5, 4}, {9, 10}}};
    auto file = std::make_shared<ScriptFile>("T.scr");
    file->source = source;
    auto& block = file->addBlock(std::make_unique<ScriptBlock>("MAIN", "routine", 1, 0));
    auto at7 = stmt("AT7", 2, 7);
    auto at4 = stmt("AT4", 2, 4);
    auto at2 = stmt("AT2", 2, 2);
    // NOCOL has no column, EMPTYLINE's row is empty and NOLINE's line has no row, so none of them
    // gets a position.
    block.body = {stmt("NOCOL", 2), stmt("EMPTYLINE", 1, 0), stmt("NOLINE", 3, 0), at7, at4, at2};
    const auto& positions = file->positions();
    ASSERT_EQ(positions.size(), 3u);
    // Positions are sorted by offset, whatever the body order. Column 2 uses pair {0,0}, giving
    // 100 + 0 + 2 = 102. Column 4 hits {5,4}, giving 105. Column 7 uses {5,4} plus 3, giving 108.
    EXPECT_EQ(positions[0].offset, 102);
    EXPECT_EQ(positions[0].stmt, at2);
    EXPECT_EQ(positions[1].offset, 105);
    EXPECT_EQ(positions[2].offset, 108);
    EXPECT_EQ(positions[2].block, &block);
    EXPECT_EQ(&file->positions(), &positions);  // computed once

    // statements(o) returns the positions at offset o or later. Offset 103 starts at AT4's 105,
    // and 109 is past the last offset, 108.
    EXPECT_EQ(file->statements(0).size(), 3u);
    EXPECT_EQ(file->statements(103).front().first, at4);
    EXPECT_TRUE(file->statements(109).empty());
    EXPECT_TRUE(ScriptFile("NoSource.scr").positions().empty());
}

// The file owns its blocks, while retain hands out a shared pointer that keeps the file alive.
// Once that pointer is reset the file goes, which shows the block holds no strong link back.
TEST(ScriptFile, BlocksKeepTheirFileAliveWithoutACycle) {
    std::weak_ptr<ScriptFile> watch;
    std::shared_ptr<ScriptBlock> kept;
    {
        auto file = std::make_shared<ScriptFile>("GAME.scr");
        watch = file;
        auto& block = file->addBlock(std::make_unique<ScriptBlock>("MAIN", "routine", 1, 0));
        // defs maps a definition index to the block it belongs to.
        file->defs[0] = &block;
        block.body.push_back(stmt("WAIT"));
        kept = block.retain();
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(kept->file()->name(), "GAME.scr");
    EXPECT_EQ(kept->file()->defs.at(0), kept.get());
    kept.reset();
    EXPECT_TRUE(watch.expired());  // nothing else holds the file: it is gone

    // A block with no file gives itself from retain, and file() is null.
    auto native = std::make_shared<ScriptBlock>("NATIVE", "native", 0, std::nullopt);
    EXPECT_EQ(native->retain(), native);
    EXPECT_EQ(native->file(), nullptr);
}

TEST(ScriptFile, ParsedStatementsLiveWithTheirFileAndCopiesOutliveIt) {
    // The parser keeps statements and their expression arrays in the file; a copy of an expression
    // is its own, and equal names share one text.
    ScriptDefs defs;
    DecodedScript script;
    script.name = "T.scr";
    const std::string text = "{ MAIN\nIF COORDX PLAYER + 1 < 5 THEN SOUND(\"long text of a sound name\")\n~1 = COORDX PLAYER\n}";
    script.text.assign(text.begin(), text.end());
    std::weak_ptr<ScriptFile> watch;
    ScriptExpr condition;
    ScriptStmt copied("NONE", {}, 0, std::nullopt, std::nullopt);
    {
        // The parser stores the statements and their expression arrays in this file, which is
        // destroyed at the end of this scope.
        const auto file = ScriptParser::parse(script, defs);
        watch = file;
        ASSERT_TRUE(file->failures.empty());
        const ScriptStmtList& body = file->blocks().at(0)->body;
        ASSERT_EQ(body.size(), 2u);
        condition = body[0]->args[0];
        copied = *(*body[0]->then)[0];
        const ScriptExpr& first = condition.items[0];
        const ScriptExpr& second = body[1]->args[1];
        // The two COORDX names share one stored text, so the addresses match.
        EXPECT_EQ(&first.s.str(), &second.s.str());  // both "COORDX"
    }
    EXPECT_TRUE(watch.expired());
    // These prints after the file has expired show that condition and copied hold their own data.
    EXPECT_EQ(pyRepr(condition), "('bin', '<', ('call', 'COORDX', [('bin', '+', ('name', 'PLAYER'), ('num', 1))]), ('num', 5))");
    EXPECT_EQ(copied.op, "EXPR");
    EXPECT_EQ(pyRepr(copied.args.at(0)), "('call', 'SOUND', [('str', 'long text of a sound name')])");
}

TEST(ScriptFile, ExpressionText) {
    // pyRepr mimics Python's repr of a tuple. A string holding a single quote is wrapped in double
    // quotes, a call's id does not print, and the flag of 'in' prints as True.
    EXPECT_EQ(pyRepr(ScriptExpr::binary("+", ScriptExpr::variable("x"), ScriptExpr::num(1))),
              "('bin', '+', ('var', 'x'), ('num', 1))");
    EXPECT_EQ(pyRepr(ScriptExpr::list({ScriptExpr::defid(3), ScriptExpr::mlocal("PLAYER", 2), ScriptExpr::constant(-1),
                                       ScriptExpr::local(0), ScriptExpr::str("a'b"),
                                       ScriptExpr::call("RANDOM", {}, 9),
                                       ScriptExpr::within(true, ScriptExpr::name("N"), ScriptExpr::list({})),
                                       ScriptExpr::unary("-", ScriptExpr::name("Y"))})),
              "('list', [('defid', 3), ('mlocal', 'PLAYER', 2), ('const', -1), ('local', 0), ('str', \"a'b\"), "
              "('call', 'RANDOM', []), ('in', True, ('name', 'N'), ('list', [])), ('un', '-', ('name', 'Y'))])");
}

// Each case starts the vector with one table, so the parsed line must add exactly one table at
// index 1, carrying the given line number 7.
TEST(ScriptTable, TableLines) {
    using V = ScriptValue;
    struct Case {
        const char* text;
        std::optional<std::string> name;
        std::vector<V> values;
    };
    // Values are split by spaces or commas, and parentheses are dropped. A "NAME =" prefix with or
    // without spaces names the table, split at the last '='. "<=5>" has no name, so "=5" is a
    // value. "+5" stays a string because pyInt rejects it, while "007" is 7. A quoted comma stays
    // inside its value.
    const Case cases[] = {
        {"<1 2 3>", std::nullopt, {V::ofInt(1), V::ofInt(2), V::ofInt(3)}},
        {"<(1, 2),(3)>", std::nullopt, {V::ofInt(1), V::ofInt(2), V::ofInt(3)}},
        {"<SPEED = 4 -2>", "SPEED", {V::ofInt(4), V::ofInt(-2)}},
        {"<SPEED=4 -2>", "SPEED", {V::ofInt(4), V::ofInt(-2)}},
        {"<A=B = 1>", "A=B", {V::ofInt(1)}},
        {"<A=B=1>", "A=B", {V::ofInt(1)}},
        {"<=5>", std::nullopt, {V::ofStr("=5")}},
        {"<NAME \"two words\" 7>", std::nullopt, {V::ofStr("NAME"), V::ofStr("two words"), V::ofInt(7)}},
        {"<+5 007>", std::nullopt, {V::ofStr("+5"), V::ofInt(7)}},
        {"<>", std::nullopt, {}},
        {"<   >", std::nullopt, {}},
        {"<<X = \"a,b\">>", "X", {V::ofStr("a,b")}},
        {"<\"abc>", std::nullopt, {V::ofStr("ab")}},
        {"<1 \">", std::nullopt, {V::ofInt(1), V::ofStr("")}},
        {"<N = \xe9t\xe9>", "N", {V::ofStr("\xc3\xa9t\xc3\xa9")}},
    };
    for (const auto& c : cases) {
        std::vector<ScriptTable> tables{ScriptTable{}};
        const std::string text = c.text;
        ScriptParser::table(Line{7, Bytes(text.begin(), text.end()), std::nullopt, 0}, tables);
        ASSERT_EQ(tables.size(), 2u);
        EXPECT_EQ(tables[1], (ScriptTable{c.name, c.values, 7})) << c.text;
    }
}

}  // namespace
}  // namespace quarvane
