/*
 * Checks the trees ExprParser builds from tokenised text, printed with pyRepr as Python-style
 * tuples so each case compares as one string. The cases cover operator precedence and
 * associativity, folding of unary minus into literals, IN lists, how names with a leading
 * underscore resolve through ScriptDefs, calls with the calls flag on and off, and error messages.
 * Call ids are numbered through the ScriptDefs that parsers share, argSeq stops before a keyword
 * it cannot use, and kMaxDepth bounds nesting so that very deep input fails with a parse error.
 */
#include <gtest/gtest.h>

#include "script/ExprParser.h"

namespace quarvane {
namespace {

Bytes b(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The keys are lower case, yet "_MAXHP" resolves to const 100 and "_Health" to var '_health',
// while "_OTHER", which has no entry, stays a plain name.
ScriptDefs sampleDefs() {
    ScriptDefs d;
    d.consts["_maxhp"] = 100;
    d.vars["_health"] = 100;
    return d;
}

// Each call gets fresh defs, so call ids never carry over between cases. A ScriptParseError
// becomes an "error: " string, so failing and passing cases share one table.
std::string parse(std::string_view text, bool calls = true) {
    ScriptDefs defs = sampleDefs();
    ExprParser parser(tokenise(b(text), 0), defs, calls);
    try {
        return pyRepr(parser.full());
    } catch (const ScriptParseError& e) {
        return "error: " + e.message();
    }
}

TEST(ExprParser, Expressions) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "('num', 1)"},
        {"-5", "('num', -5)"},
        {"-X", "('un', '-', ('name', 'X'))"},
        {"- - 5", "('num', 5)"},
        {"+X", "('name', 'X')"},
        {"--", "error: unexpected '--'"},
        {"", "error: unexpected end of expression"},
        {")", "error: unexpected ')'"},
        {"1 +", "error: unexpected end of expression"},
        {"1 + 2 * 3", "('bin', '+', ('num', 1), ('bin', '*', ('num', 2), ('num', 3)))"},
        {"7 % 2 / 1", "('bin', '/', ('bin', '%', ('num', 7), ('num', 2)), ('num', 1))"},
        {"A OR B AND C", "('bin', 'OR', ('name', 'A'), ('bin', 'AND', ('name', 'B'), ('name', 'C')))"},
        {"A || B && C", "('bin', 'OR', ('name', 'A'), ('bin', 'AND', ('name', 'B'), ('name', 'C')))"},
        {"a = b", "('bin', '==', ('name', 'a'), ('name', 'b'))"},
        {"a =< b", "('bin', '<=', ('name', 'a'), ('name', 'b'))"},
        {"A < B < C", "('bin', '<', ('bin', '<', ('name', 'A'), ('name', 'B')), ('name', 'C'))"},
        {"X IN 1, 2, 3", "('in', False, ('name', 'X'), ('list', [('num', 1), ('num', 2), ('num', 3)]))"},
        {"X NOTIN (4)", "('in', True, ('name', 'X'), ('list', [('num', 4)]))"},
        {"X !IN (4)", "('in', True, ('name', 'X'), ('list', [('num', 4)]))"},
        {"X in (1, 2)", "('in', False, ('name', 'X'), ('list', [('num', 1), ('num', 2)]))"},
        {"()", "('list', [])"},
        {"(X -1)", "('list', [('name', 'X'), ('num', -1)])"},
        {"(X - 1)", "('bin', '-', ('name', 'X'), ('num', 1))"},
        {"(A B", "('list', [('name', 'A'), ('name', 'B')])"},
        {"X -1", "('bin', '-', ('name', 'X'), ('num', 1))"},
        {"\"it's\"", "('str', \"it's\")"},
        {"CURFIG.~3", "('mlocal', 'CURFIG', 3)"},
        {"curfig.~3", "('mlocal', 'CURFIG', 3)"},
        {"~4", "('local', 4)"},
        {"_MAXHP", "('const', 100)"},
        {"_Health", "('var', '_health')"},
        {"_OTHER", "('name', '_OTHER')"},
        {"COORDX PLAYER", "('call', 'COORDX', [('name', 'PLAYER')])"},
        {"coordx(PLAYER)", "('call', 'COORDX', [('name', 'PLAYER')])"},
        {"RANDOM A -1", "('call', 'RANDOM', [('name', 'A'), ('num', -1)])"},
        {"RANDOM A - 1", "('call', 'RANDOM', [('bin', '-', ('name', 'A'), ('num', 1))])"},
        {"RANDOM A-1", "('call', 'RANDOM', [('bin', '-', ('name', 'A'), ('num', 1))])"},
        {"RANDOM A, B, C", "('call', 'RANDOM', [('name', 'A'), ('name', 'B'), ('name', 'C')])"},
        {"RANDOM A B C", "('call', 'RANDOM', [('name', 'A'), ('name', 'B'), ('name', 'C')])"},
        {"RANDOM A AND B", "('bin', 'AND', ('call', 'RANDOM', [('name', 'A')]), ('name', 'B'))"},
        {"RANDOM A < 3", "('bin', '<', ('call', 'RANDOM', [('name', 'A')]), ('num', 3))"},
        {"RANDOM", "('call', 'RANDOM', [])"},
        {"RANDOM A THEN", "('call', 'RANDOM', [('name', 'A')])"},
        {"- 9223372036854775807", "('num', -9223372036854775807)"},
        {"- 9223372036854775808", "('num', 0)"},  // the literal does not fit and reads as 0
        {"- _MAXHP", "('un', '-', ('const', 100))"},
    };
    // A minus glued to a digit after a space reads as a negative literal inside a list or call
    // ("(X -1)", "RANDOM A -1") but as subtraction after a bare name ("X -1"). A call takes only
    // the arguments before AND or "<". "- - 5" folds to 5, but "- _MAXHP" keeps its unary node.
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse(text), expected) << text;
    // With calls off, COORDX stays a name and the result is that name alone.
    EXPECT_EQ(parse("COORDX PLAYER", false), "('name', 'COORDX')");
}

// Ids go outer call first: COORDX 1, the nested COORDY 2, RANDOM 3. The second parser shares defs
// and goes on at 4, and nextCallID is left at 4.
TEST(ExprParser, CallIdsIncreaseOuterFirstAcrossFiles) {
    ScriptDefs defs;
    ExprParser first(tokenise(b("COORDX (COORDY PLAYER) + RANDOM 3"), 0), defs, true);
    const ScriptExpr e = first.full();
    ASSERT_EQ(e.kind, ScriptExpr::Kind::binary);
    EXPECT_EQ(e.items[0].id, 1);
    EXPECT_EQ(e.items[0].items[0].id, 2);
    EXPECT_EQ(e.items[1].id, 3);
    ExprParser second(tokenise(b("GETFLAG X"), 0), defs, true);
    EXPECT_EQ(second.full().id, 4);
    EXPECT_EQ(defs.nextCallID, 4);
}

// The arguments are A, -1, "s" and (2). p = 8 is the token index of THEN, where argSeq stopped,
// and sym is 0 there.
TEST(ExprParser, ArgumentSequencesAndLeftovers) {
    ScriptDefs defs;
    ExprParser parser(tokenise(b("A -1, \"s\" (2) THEN X"), 0), defs, true);
    const auto args = parser.argSeq();
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(pyRepr(args[1]), "('num', -1)");
    EXPECT_EQ(parser.p, 8u);  // stopped before THEN
    EXPECT_EQ(parser.sym, 0);
}

// Each input is 10000 levels deep, through parentheses, unary minus or an alternating AND and +
// chain. Every one must raise the depth error rather than overflow the stack.
TEST(ExprParser, DeepNestingFailsCleanly) {
    for (const std::string& text : {std::string(10000, '(') + "1", [] {
             std::string s;
             for (int i = 0; i < 10000; ++i) s += "- ";
             return s + "1";
         }(),
         [] {
             // A long flat chain builds a tree as deep as it is long.
             std::string s = "1";
             for (int i = 0; i < 10000; ++i) s += i % 2 ? "+1" : " AND 1";
             return s;
         }()}) {
        ScriptDefs defs;
        ExprParser parser(tokenise(b(text), 0), defs, true);
        try {
            parser.full();
            FAIL();
        } catch (const ScriptParseError& e) {
            EXPECT_EQ(e.message(), "expression nested too deeply");
        }
    }
    // One level under kMaxDepth still parses.
    std::string deep = std::string(ExprParser::kMaxDepth - 1, '(') + "1";
    EXPECT_EQ(parse(deep), "('num', 1)");
    std::string chain = "1";
    for (int i = 0; i < 150; ++i) chain += "*2";
    // A 150-long "*" chain parses and nests to the left: the root's left operand is itself a '*'
    // node.
    EXPECT_EQ(parse(chain).rfind("('bin', '*', ('bin', '*', ", 0), 0u);
}

}  // namespace
}  // namespace quarvane
