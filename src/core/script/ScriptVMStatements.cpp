// The statements the script machine runs itself; every other statement goes to the engine.
#include "formats/IntMath.h"
#include "script/ScriptCode.h"
#include "script/ScriptText.h"
#include "script/ScriptVM.h"

namespace quarvane {

namespace {

using K = ScriptExpr::Kind;

// Matches a bare name SECOND or SECONDS in any letter case.
bool isSecondsWord(const ScriptExpr& e) {
    if (e.kind != K::name) return false;
    const std::string word = scriptUpper(e.s);
    return word == "SECOND" || word == "SECONDS";
}

// Any assign kind other than add, sub or mul falls to truncating division.
std::int64_t compound(Ins::Assign aop, std::int64_t a, std::int64_t b) {
    switch (aop) {
        case Ins::Assign::add: return wrapAdd(a, b);
        case Ins::Assign::sub: return wrapSub(a, b);
        case Ins::Assign::mul: return wrapMul(a, b);
        default: return truncDiv(a, b);
    }
}

}  // namespace

ScriptVM::Step ScriptVM::stmt(ScriptProcess& p, const Ins& ins, const ScriptStmt& s) {
    const auto& args = s.args;
    switch (ins.code) {
        case Ins::Code::assign: {
            // An assignment with fewer than two arguments does nothing.
            if (args.size() < 2) return Step::next();
            // The right-hand value is evaluated before the target is read. With a target of 7 and
            // "-=" 3, a is 7 and 4 is stored.
            const ScriptValue value = eval(p, args[1]);
            if (ins.assign == Ins::Assign::set) {
                assign(p, args[0], value);
            } else {
                const std::int64_t a = intValue(eval(p, args[0]));
                assign(p, args[0], ScriptValue::ofInt(compound(ins.assign, a, intValue(value))));
            }
            return Step::next();
        }
        case Ins::Code::expr:
            if (!args.empty()) eval(p, args[0]);
            return Step::next();
        case Ins::Code::wait: {
            if (args.empty()) return Step::next();
            // With a second word SECOND(S) the count is multiplied by ticksPerSecond. WAIT 5 at
            // tick 100 wakes at 105; WAIT 0 or a negative count still waits one tick.
            std::int64_t n = intValue(eval(p, args[0]));
            if (args.size() > 1 && isSecondsWord(args[1])) n = wrapMul(n, ticksPerSecond);
            p.wake = n < 1 ? satAdd(tick, 1) : satAdd(tick, n);
            return Step::yield();
        }
        case Ins::Code::suspend: p.wake = satAdd(tick, 1); return Step::yield();
        case Ins::Code::suspendWhile: {
            if (args.empty()) return Step::next();
            const ScriptValue handle = eval(p, args[0]);
            // A non-integer handle, an unknown handle or an already finished process lets the
            // script go straight on.
            if (!handle.isInt()) return Step::next();
            const std::shared_ptr<ScriptProcess> q = procs.get(handle.asInt());
            if (!q || q->done) return Step::next();
            waitFor(p, q);
            p.pc = wrapAdd(p.pc, 1);  // the wait resumes after this statement
            // Blocked bypasses step's own pc increment, so pc is advanced here; run catches it and
            // returns, leaving p waiting.
            throw Blocked{};
        }
        case Ins::Code::return_:
            // RETURN without an argument returns 0.
            p.retval = args.empty() ? ScriptValue::ofInt(0) : eval(p, args[0]);
            return Step::end();
        case Ins::Code::jump:
            if (args.empty()) return Step::next();
            return jumpStep(p, ins);
        case Ins::Code::world: break;
        default: return builtin(p, ins, s);
    }

    // A statement of the world.
    const std::vector<ScriptValue> values = evalArgs(p, args);
    // After the engine call, its flags are checked in a fixed order: ended, then yieldNow, then
    // gotoLabel, then waitPred. An ended process therefore ignores any requested jump or wait.
    engine_->call(CallKind::stmt, s.op, values, p);
    if (p.ended) return Step::end();
    if (p.yieldNow) {
        p.yieldNow = false;
        return Step::yield();
    }
    if (p.gotoLabel) {
        const std::string label = std::move(*p.gotoLabel);
        p.gotoLabel.reset();
        // A label missing from the current code is dropped silently, and the checks below still
        // apply.
        const auto found = p.code->labels().find(label);
        if (found != p.code->labels().end()) return Step::here(found->second);
    }
    // The engine left a predicate, so the process yields for a tick; tickOnce then polls the
    // predicate before running it again.
    if (p.waitPred) {
        p.wake = satAdd(tick, 1);
        return Step::yield();
    }
    return Step::next();
}

namespace {

// The literal value a jump target shows in warnings.
ScriptValue literal(const ScriptExpr& e) {
    // Used only for warning text. Numeric kinds show their number, within shows 1 when negated and
    // 0 otherwise, lists are rendered item by item, and any other kind shows its string.
    switch (e.kind) {
        case K::num:
        case K::constant:
        case K::local:
        case K::defid: return ScriptValue::ofInt(e.n);
        case K::within: return ScriptValue::ofInt(e.negated ? 1 : 0);
        case K::list: {
            ScriptValue::List items;
            for (const ScriptExpr& item : e.items) items.push_back(literal(item));
            return ScriptValue::ofList(std::move(items));
        }
        default: return ScriptValue::ofStr(e.s);
    }
}

}  // namespace

ScriptVM::Step ScriptVM::jumpStep(ScriptProcess& p, const Ins& ins) {
    // Resolved when the code was built, for an instruction of the code the process runs.
    const auto& all = p.code->ins();
    // The target resolved at build time is used only if this instruction lies in the instruction
    // array of the code p is running now. An instruction from other code is resolved by name
    // instead.
    if (ins.labelHere && &ins >= all.data() && &ins < all.data() + all.size()) return Step::here(ins.target);
    if (std::optional<JumpTarget> target = jump(p, ins.stmt->args[0], ins))
        return Step::jump(std::move(target->code), target->index);
    return Step::next();
}

// Names are tried in this order: a label in the process's own code, the block's own name (index
// 0), another block's name (its start, with a warning), then a label in a sibling block of the
// same file (with a warning). An unresolved target warns and returns nothing, so the script
// continues with the next statement.
std::optional<ScriptVM::JumpTarget> ScriptVM::jump(ScriptProcess& p, const ScriptExpr& target, const Ins& ins) {
    const auto prefix = [&] { return p.block->name + ":" + std::to_string(ins.line); };
    if (target.kind == K::name) {
        const std::string label = scriptUpper(target.s);
        if (const auto found = p.code->labels().find(label); found != p.code->labels().end())
            return JumpTarget{p.code, found->second};
        // A label with the block's own name takes precedence, so this restart at 0 applies only
        // when no such label exists.
        if (label == scriptUpper(p.block->name)) return JumpTarget{p.code, 0};
        if (const auto other = blocks.find(label); other != blocks.end()) {
            warn(prefix() + ": JUMP " + label + " targets another block");
            return JumpTarget{code(other->second), 0};
        }
        if (ScriptFile* file = p.block->file()) {
            for (const auto& sibling : file->blocks()) {
                if (sibling.get() == p.block.get()) continue;
                std::shared_ptr<const ScriptCode> siblingCode = code(sibling->retain());
                const auto found = siblingCode->labels().find(label);
                if (found == siblingCode->labels().end()) continue;
                warn(prefix() + ": JUMP " + label + " targets a label in block " + sibling->name);
                return JumpTarget{std::move(siblingCode), found->second};
            }
        }
    } else if (target.kind == K::defid) {
        if (ScriptFile* file = p.block->file()) {
            const auto owner = file->defs.find(target.n);
            if (owner != file->defs.end() && owner->second) {
                std::shared_ptr<const ScriptCode> ownerCode = code(owner->second->retain());
                const auto at = ownerCode->defidx().find(target.n);
                // A defid whose owner block has no index for it jumps to that block's start.
                return JumpTarget{ownerCode, at != ownerCode->defidx().end() ? at->second : std::int64_t{0}};
            }
        }
        warn(prefix() + ": JUMP #" + std::to_string(target.n) + " unresolved; ignored");
        return std::nullopt;
    }
    warn(prefix() + ": JUMP " + pyRepr(literal(target)) + " unresolved; ignored");
    return std::nullopt;
}

}  // namespace quarvane
