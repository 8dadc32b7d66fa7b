#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "script/ScriptExpr.h"
#include "script/ScriptFile.h"

namespace quarvane {

// One SWITCH of compiled code: where each CASE and the DEFAULT begin and where the switch ends.
// Shared by the switch's `switch_` instruction and its `break_` instructions.
struct SwitchCtx {
    explicit SwitchCtx(std::int64_t idx) : idx(idx) {}

    std::int64_t idx;  // the SWITCH's number within its file (0 when it has none)
    std::vector<std::pair<const ScriptExpr*, std::int64_t>> cases;  // CASE value (in its statement), index where its statements begin
    std::vector<std::int64_t> breaks;                         // indexes of this switch's break_ instructions
    std::optional<std::int64_t> defaultTarget;               // the switch's `end` when it has no DEFAULT
    std::int64_t end = 0;                                     // index just after the switch's statements
};

// One instruction. A process's position is the index of an instruction in its ScriptCode.
struct Ins {
    enum class Op : std::uint8_t {
        end,      // the process has finished its block
        jz,       // continue at `target` when `expr` is false
        jmp,      // continue at `target`
        switch_,  // continue at the first case of `sw` matching `expr`, else at its default
        break_,   // continue at `target` (the switch's end); `expr`, when present, names the switch to leave
        stmt,     // execute `stmt`
    };

    // What a `stmt` instruction does, read from the statement's word once when the code is built:
    // one of the statements the machine runs itself, or `world` for every statement of the world.
    enum class Code : std::uint8_t {
        world, assign, expr, wait, suspend, suspendWhile, return_, jump, loop, localVar, killProcess,
        suspendProcess, resumeProcess, jumpOn, resetRealTime, setFlag, clearFlag, toggleFlag,
    };
    // An assignment's operator.
    enum class Assign : std::uint8_t { set, add, sub, mul, div };

    // ts and line are taken from the statement (absent and 0 without one); so are the code and
    // the assignment operator.
    Ins(Op op, const ScriptExpr* expr, ScriptStmt* stmt);

    Op op;
    Code code = Code::world;
    Assign assign = Assign::set;
    bool labelHere = false;  // jump and loop: `target` is the label of this code the target names
    std::int32_t target = 0;  // an instruction index
    // jz: the condition; switch_: the value; break_: the optional operand. Points into `stmt`.
    const ScriptExpr* expr = nullptr;
    const SwitchCtx* sw = nullptr;  // switch_ and break_: the switch they belong to, owned by the code
    // The statement it was made from; absent for end and jmp. The code keeps its block, and so the
    // statement, alive.
    ScriptStmt* stmt = nullptr;
    OptInt ts;          // the statement's timeline tick
    std::int64_t line;  // the statement's line number
};

// A block compiled to a flat instruction list: IF and SWITCH become conditional and computed jumps,
// and JUMP finds its target through `labels` and `defidx`. Built once per block and never changed;
// it keeps the block (and so the block's file) alive.
class ScriptCode {
public:
    // Compiles the block (which must not be null); never fails.
    explicit ScriptCode(std::shared_ptr<ScriptBlock> block);

    const std::shared_ptr<ScriptBlock>& block() const { return block_; }
    // The last instruction is always `end`.
    const std::vector<Ins>& ins() const { return ins_; }
    // Upper-cased label name to instruction index; the first label of a name wins.
    const std::map<std::string, std::int64_t>& labels() const { return labels_; }
    // Definition number (of a label, CASE or DEFAULT) to instruction index.
    const std::map<std::int64_t, std::int64_t>& defidx() const { return defidx_; }

private:
    void gen(const ScriptStmtList& body);
    std::int64_t append(Ins::Op op, const ScriptExpr* expr, ScriptStmt* stmt);

    std::shared_ptr<ScriptBlock> block_;
    std::vector<Ins> ins_;
    std::vector<std::unique_ptr<SwitchCtx>> switches_;
    std::map<std::string, std::int64_t> labels_;
    std::map<std::int64_t, std::int64_t> defidx_;
};

}  // namespace quarvane
