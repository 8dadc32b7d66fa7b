/*
 * Generates random script text by recursive descent. text() picks the routine count and whether
 * there is a timeline; block() writes each block; body() emits statements, with occasional labels;
 * statement() builds either control flow or a single line; and expr() builds nested expressions.
 * Every choice draws from the one seeded mt19937_64 through pick(). The output therefore depends
 * on the seed and on the exact order of the draws, so reordering any two calls changes every later
 * choice. current_ and routines_ steer which routines a call may name, and frame_ tracks the
 * timeline offsets within a block.
 */
#include "support/RandomScript.h"

namespace quarvane::testing {

std::map<std::string, std::int64_t> RandomScript::variables() {
    return {{"_g0", 0}, {"_g1", 0}, {"_g2", 0}, {"_h0", 1}, {"_h1", 2}};
}

// routines_ and timeline_ persist from the last text() call, so the names here match that call's
// output. Before any call, this returns just R0.
std::vector<std::string> RandomScript::blocks() const {
    std::vector<std::string> names;
    for (int i = 0; i < routines_; ++i) names.push_back("R" + std::to_string(i));
    if (timeline_) names.push_back("T0");
    return names;
}

std::string RandomScript::expr(int depth) {
    // At depth 2 or more, only the leaf cases 0 to 3 can be drawn, which bounds the recursion.
    // Below that depth, case 11 falls to default and gives a local.
    switch (pick(depth >= 2 ? 4 : 12)) {
        case 0: return std::to_string(pick(4));
        case 1: return local();
        case 2: return "_g" + std::to_string(pick(3));
        case 3: return handle();
        case 4:
        case 5: {
            // One draw per statement: the order in which operands of + are evaluated is unspecified.
            const std::string left = expr(depth + 1);
            const std::string op = pickOf({"+", "-", "*", "==", "<", "AND", "OR"});
            return "(" + left + " " + op + " " + expr(depth + 1) + ")";
        }
        case 6: {
            const std::string callee = routine();
            return "CALL(" + callee + (pick(2) ? " " + expr(depth + 1) : "") + ")";
        }
        case 7: return "PROCESS(" + routine() + ")";
        case 8: return "ISPROCESSVALID(" + handle() + ")";
        case 9: return "FIRE(" + handle() + ")";
        case 10: return "FADE()";
        default: return local();
    }
}

std::string RandomScript::statement(int depth, bool offset) {
    // Compound statements are drawn only at depth 0 or 1, one time in six. Their inner statements
    // run one level deeper or at depth 2, so nesting never exceeds two levels.
    if (depth < 2 && pick(6) == 0) {
        const std::string cond = expr(1);
        switch (pick(3)) {
            case 0: {
                // statement() ends in a newline, so an ELSE part starts on the next line.
                std::string out = "IF " + cond + " THEN " + statement(2, false);
                if (pick(2)) out += "ELSE " + statement(2, false);
                return out;
            }
            case 1: {
                const std::string then = body(depth + 1, 1 + pick(3), false);
                return "IF " + cond + "\n{\n" + then + "}\nELSE\n{\n" + body(depth + 1, 1 + pick(2), false) + "}\n";
            }
            default: {
                std::string out = "SWITCH " + cond + "\n{\n";
                // Cases 0 and 1 always appear. BREAK is optional, so one case may fall through
                // into the next.
                for (int value = 0; value < 2; ++value) {
                    out += "CASE " + std::to_string(value) + ":\n";
                    out += body(depth + 1, 1 + pick(2), false);
                    if (pick(2)) out += "BREAK\n";
                }
                if (pick(2)) out += "DEFAULT:\n" + body(depth + 1, 1 + pick(2), false);
                return out + "}\n";
            }
        }
    }
    std::string prefix;
    // Only where offsets are allowed, one statement in three gets a prefix. frame_ grows by 0 to 3
    // ticks, so offsets never decrease; the value 7 prints as 0:07.
    if (offset && pick(3) == 0) {
        frame_ += pick(4);
        prefix = "0:" + std::string(frame_ < 10 ? "0" : "") + std::to_string(frame_) + " ";
    }
    std::string line;
    // Draws cover 0..17, and 17 falls to default, which is another local assignment.
    switch (pick(18)) {
        case 0: line = "WAIT " + std::to_string(pick(3)); break;
        // The pieces are built in separate statements so that local() draws before expr().
        case 1: line = local() + " = "; line += expr(0); break;
        case 2: line = local() + " "; line += pickOf({"+=", "-="}) + " "; line += expr(0); break;
        case 3: line = "_g" + std::to_string(pick(3)) + " "; line += pickOf({"=", "+="}) + " "; line += expr(0); break;
        case 4: line = handle() + " = PROCESS("; line += routine() + ")"; break;
        case 5: line = local() + " = PROCESS("; line += routine() + ")"; break;
        case 6: line = "KILLPROCESS " + (pick(2) ? handle() : local()); break;
        case 7: line = "SUSPENDWHILE " + (pick(2) ? handle() : local()); break;
        case 8: line = pickOf({"SUSPENDPROCESS ", "RESUMEPROCESS "}); line += handle(); break;
        case 9: line = "JUMP " + label(); break;
        case 10: line = "LOOP " + label() + " "; line += std::to_string(pick(4)); break;
        case 11: line = "MUSIC " + expr(0); break;
        case 12: line = "RETURN " + expr(1); break;
        case 13: line = "CALL(" + routine() + ")"; break;
        case 14: line = "GO " + label(); break;
        case 15: line = "FREEZE"; break;
        // RESETREALTIME appears only in timeline blocks where an offset is allowed; elsewhere the
        // case becomes WAIT 1.
        case 16: line = timeline_ && offset ? "RESETREALTIME" : "WAIT 1"; break;
        default: line = local() + " = "; line += expr(0); break;
    }
    return prefix + line + "\n";
}

std::string RandomScript::body(int depth, int count, bool offset) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // Labels appear only at the top level of a block, before one statement in four.
        if (depth == 0 && pick(4) == 0) out += ":" + label() + "\n";
        out += statement(depth, offset);
    }
    return out;
}

std::string RandomScript::block(const std::string& name, bool timeline) {
    // Offsets restart from 0 in each block.
    frame_ = 0;
    const std::string text = body(0, 2 + pick(6), timeline);
    return (timeline ? "[" : "{") + name + "\n" + text + (timeline ? "]\n" : "}\n");
}

std::string RandomScript::text() {
    // A script has 2 to 4 routines, and a timeline half the time.
    routines_ = 2 + pick(3);
    timeline_ = pick(2) == 0;
    std::string out;
    // current_ tracks the block being written, so routine() prefers the routines after it.
    for (current_ = 0; current_ < routines_; ++current_) out += block("R" + std::to_string(current_), false);
    // The timeline counts as the last routine. With no later routine left, routine() picks among
    // all of them.
    current_ = routines_ - 1;
    if (timeline_) out += block("T0", true);
    return out;
}

}  // namespace quarvane::testing
