/*
 * Checks how ScriptCode lowers one parsed block into a flat instruction list whose jump targets
 * are indexes into that list, closed by an end. Text goes through ScriptParser into a ScriptFile,
 * and compile wraps the lines in a MAIN block and builds code from the block's retain(). The cases
 * cover IF and ELSE chains as jz and jmp, SWITCH tables with case, default, end and break targets,
 * labels and definition indexes, timestamp and line fields, and how the code keeps its file alive
 * until the code itself is destroyed.
 */
#include <gtest/gtest.h>

#include "script/ScriptCode.h"
#include "script/ScriptParser.h"

namespace quarvane {
namespace {

std::shared_ptr<ScriptFile> parseText(std::string_view text) {
    DecodedScript script;
    script.name = "T.scr";
    script.text.assign(text.begin(), text.end());
    ScriptDefs defs;
    return ScriptParser::parse(script, defs);
}

// The code of the one block of "{ MAIN" followed by the given lines.
ScriptCode compile(std::string_view lines) {
    auto file = parseText("{ MAIN\n" + std::string(lines) + "\n}");
    // A parse failure would leave no usable block, so its first message is shown.
    EXPECT_TRUE(file->failures.empty()) << file->failures.at(0).message;
    return ScriptCode(file->blocks().at(0)->retain());
}

// "jz>2 WAIT end": jumps with their targets, statements by their first argument.
std::string layout(const ScriptCode& code) {
    std::string out;
    for (const Ins& ins : code.ins()) {
        if (!out.empty()) out += " ";
        switch (ins.op) {
            case Ins::Op::end: out += "end"; break;
            case Ins::Op::jz: out += "jz>" + std::to_string(ins.target); break;
            case Ins::Op::jmp: out += "jmp>" + std::to_string(ins.target); break;
            case Ins::Op::switch_: out += "switch"; break;
            case Ins::Op::break_: out += "break>" + std::to_string(ins.target); break;
            case Ins::Op::stmt:
                out += ins.stmt->op;
                if (!ins.stmt->args.empty() && ins.stmt->args[0].kind == ScriptExpr::Kind::name) out += ":" + ins.stmt->args[0].s;
                break;
        }
    }
    return out;
}

TEST(ScriptCode, InstructionLayouts) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "end"},
        {"IF A THEN WAIT X", "jz>2 WAIT:X end"},
        {"IF A THEN WAIT X\nELSE WAIT Y", "jz>3 WAIT:X jmp>4 WAIT:Y end"},
        {"IF A THEN WAIT X\nELSE\n{\n}", "jz>3 WAIT:X jmp>3 end"},
        {"IF A THEN IF B THEN WAIT X\nELSE WAIT Y", "jz>4 jz>4 WAIT:X jmp>5 WAIT:Y end"},
        {"IF A THEN {\nIF B THEN WAIT X\nELSE WAIT Y\n}", "jz>5 jz>4 WAIT:X jmp>5 WAIT:Y end"},
        {"IF A\nIF B\nIF C THEN WAIT X\nELSE WAIT Y\nWAIT Z", "jz>5 jz>5 jz>5 WAIT:X jmp>6 WAIT:Y WAIT:Z end"},
        {"IF A THEN WAIT X\nELSE IF B THEN WAIT Y\nELSE WAIT Z", "jz>3 WAIT:X jmp>7 jz>6 WAIT:Y jmp>7 WAIT:Z end"},
        {"CASE 1:\nDEFAULT:\nBREAK\nWAIT X", "WAIT:X end"},
        {"SWITCH V\n{\nCASE 1:\nWAIT X\nBREAK\nCASE 2:\nWAIT Y\n}", "switch WAIT:X break>4 WAIT:Y end"},
        {"{\n:L\nWAIT X\n}\nJUMP L", "WAIT:X JUMP:L end"},
    };
    // In the plain IF/ELSE case, jz at 0 skips to WAIT Y at 3 and jmp at 2 skips over it to end at
    // 4. An empty ELSE block leaves both jz and jmp aiming at end. CASE, DEFAULT and BREAK outside
    // a SWITCH emit nothing.
    for (const auto& [text, expected] : cases) EXPECT_EQ(layout(compile(text)), expected) << text;
}

TEST(ScriptCode, SwitchTables) {
    const ScriptCode code = compile(
        "SWITCH V\n{\n"
        "CASE 1:\nWAIT X\nBREAK\n"
        "CASE 2: WAIT Y\n"
        "SWITCH W\n{\nDEFAULT:\nBREAK 1\n}\n"
        "DEFAULT\nDEFAULT:\nBREAK\n"
        "}\nWAIT Z");
    // The indexes are: 0 outer switch, 1 WAIT X, 2 break, 3 WAIT Y, 4 inner switch, 5 its BREAK 1,
    // 6 the second DEFAULT's break, 7 WAIT Z, 8 end. The outer breaks therefore land on 7 and the
    // inner one on 6.
    EXPECT_EQ(layout(code), "switch WAIT:X break>7 WAIT:Y switch break>6 break>7 WAIT:Z end");
    const auto& outer = *code.ins()[0].sw;
    EXPECT_EQ(outer.idx, 0);
    ASSERT_EQ(outer.cases.size(), 2u);
    EXPECT_EQ(*outer.cases[0].first, ScriptExpr::num(1));
    EXPECT_EQ(outer.cases[0].second, 1);
    EXPECT_EQ(outer.cases[1].second, 3);
    EXPECT_EQ(outer.defaultTarget, 6);  // the later DEFAULT wins
    EXPECT_EQ(outer.end, 7);
    EXPECT_EQ(outer.breaks, (std::vector<std::int64_t>{2, 6}));
    EXPECT_EQ(*code.ins()[0].expr, ScriptExpr::name("V"));
    const auto& inner = *code.ins()[4].sw;
    // Switches are numbered in the order met, so the inner one has idx 1. BREAK 1 at 5 points at
    // the inner table and keeps its argument as expr, while the plain BREAK at 2 has no expr.
    EXPECT_EQ(inner.idx, 1);
    EXPECT_EQ(inner.defaultTarget, 5);
    EXPECT_EQ(inner.end, 6);
    EXPECT_EQ(code.ins()[5].sw, &inner);
    EXPECT_EQ(*code.ins()[5].expr, ScriptExpr::num(1));
    EXPECT_FALSE(code.ins()[2].expr);

    // Without a DEFAULT the default target is the end.
    const ScriptCode plain = compile("SWITCH V\n{\nCASE 1:\nBREAK\n}");
    EXPECT_EQ(plain.ins()[0].sw->defaultTarget, 2);
    EXPECT_EQ(plain.ins()[0].sw->end, 2);
}

TEST(ScriptCode, LabelsDefinitionsAndInstructionFields) {
    const ScriptCode code = compile("2:00 WAIT X\n:loop\nWAIT Y\n:LOOP\n:other\nJUMP #1");
    EXPECT_EQ(code.labels(), (std::map<std::string, std::int64_t>{{"LOOP", 1}, {"OTHER", 2}}));
    // Definitions: the header 0, then the three labels 1 to 3.
    EXPECT_EQ(code.defidx(), (std::map<std::int64_t, std::int64_t>{{1, 1}, {2, 2}, {3, 2}}));
    const Ins& wait = code.ins()[0];
    EXPECT_EQ(wait.ts, 60);
    EXPECT_EQ(wait.line, 2);
    EXPECT_EQ(code.ins().back().line, 0);
    EXPECT_FALSE(code.ins().back().stmt);
    EXPECT_EQ(code.block()->name, "MAIN");
}

TEST(ScriptCode, LongElseIfChainsParseAndCompile) {
    std::string chain = "{ MAIN\nIF ~1 = 0 THEN WAIT 0\n";
    const int links = 10000;
    for (int k = 1; k < links; ++k) chain += "ELSE IF ~1 = " + std::to_string(k) + " THEN WAIT " + std::to_string(k) + "\n";
    std::weak_ptr<ScriptFile> watch;
    std::unique_ptr<ScriptCode> code;
    {
        auto file = parseText(chain + "ELSE WAIT 1\n}");
        watch = file;
        ASSERT_TRUE(file->failures.empty());
        EXPECT_EQ(ScriptFile::walk(file->blocks()[0]->body).size(), static_cast<std::size_t>(2 * links + 1));
        code = std::make_unique<ScriptCode>(file->blocks()[0]->retain());
    }
    // The file went out of scope above but stays alive through the block the code retained.
    // Resetting the code releases it.
    ASSERT_FALSE(watch.expired());
    // Each link: jz, its statement, jmp; then the last else statement and end.
    ASSERT_EQ(code->ins().size(), static_cast<std::size_t>(3 * links + 2));
    // Link k occupies instructions 3k to 3k+2. The final ELSE statement is at 3*links and end at
    // 3*links+1, which every jmp targets.
    EXPECT_EQ(code->ins()[0].target, 3);
    EXPECT_EQ(code->ins()[2].target, 3 * links + 1);
    EXPECT_EQ(code->ins()[3 * links - 1].target, 3 * links + 1);
    code.reset();
    EXPECT_TRUE(watch.expired());

    // Synthetic blocks compile too: a native block is the single end.
    auto native = std::make_shared<ScriptBlock>("NATIVE", "native", 0, std::nullopt);
    EXPECT_EQ(layout(ScriptCode(native)), "end");
}

}  // namespace
}  // namespace quarvane
