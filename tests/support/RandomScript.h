#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace quarvane::testing {

// Random script text of the statement shapes the machine runs itself, for comparing two ways of
// running the same scripts. One script is a file of routines R0 .. R<n-1> and, sometimes, the
// timeline T0; they share the globals in `variables()` (_g0 .. _g2 for values, _h0 and _h1 for
// process handles, which start as 1 and 2: the handles of R0 and R1 when a fresh machine starts
// the blocks in order) and jump to the labels L0 and L1 (in their own block, a sibling's, or none).
// Statements: WAIT, PROCESS and CALL (to handles, locals, conditions and as statements), KILLPROCESS,
// SUSPENDWHILE, SUSPENDPROCESS and RESUMEPROCESS, LOOP, JUMP, IF and ELSE, SWITCH with CASE, BREAK
// and DEFAULT, RETURN, RESETREALTIME, assignments to locals and globals, timeline offsets, and the
// world's MUSIC, GO <label> and FREEZE statements and FIRE(<handle>) and FADE functions, which a test
// engine may give a meaning (ending a process, jumping, waiting on a condition). The same seed
// gives the same text on every platform.
class RandomScript {
public:
    explicit RandomScript(std::uint64_t seed) : rng_(seed) {}

    // The text of one script file.
    std::string text();
    // The blocks of the last text, routines first.
    std::vector<std::string> blocks() const;
    // The script's global variables with their start values.
    static std::map<std::string, std::int64_t> variables();

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    std::string pickOf(std::initializer_list<const char*> words) { return *(words.begin() + pick(static_cast<int>(words.size()))); }
    // Mostly a routine after the current block, so that few scripts start themselves over and
    // over (those only spend their budgets); sometimes any.
    std::string routine() {
        const int later = routines_ - current_ - 1;
        return "R" + std::to_string(later > 0 && pick(4) != 0 ? current_ + 1 + pick(later) : pick(routines_));
    }
    std::string local() { return "~" + std::to_string(pick(3)); }
    std::string handle() { return "_h" + std::to_string(pick(2)); }
    std::string label() { return "L" + std::to_string(pick(2)); }
    std::string expr(int depth);
    // One statement as one or more lines, each ending in a newline; `offset` allows a timeline tick.
    std::string statement(int depth, bool offset);
    std::string body(int depth, int count, bool offset);
    std::string block(const std::string& name, bool timeline);

    std::mt19937_64 rng_;
    int routines_ = 1;
    int current_ = 0;  // the index of the routine being written; the timeline counts as the last
    bool timeline_ = false;
    int frame_ = 0;  // the last timeline offset, in ticks
};

}  // namespace quarvane::testing
