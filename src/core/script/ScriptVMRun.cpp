// The scheduler: ticks, runs of one process, single instructions, ending and releasing processes.
#include "formats/IntMath.h"
#include "script/ScriptCode.h"
#include "script/ScriptVM.h"

namespace quarvane {

namespace {

// An instruction's expression; one made from a statement without arguments has none and counts as 0.
const ScriptExpr& operandOf(const Ins& ins) {
    static const ScriptExpr zero = ScriptExpr::num(0);
    return ins.expr ? *ins.expr : zero;
}

// Clears the walking flag however the walk ends.
struct WalkGuard {
    bool& walking;
    explicit WalkGuard(bool& w) : walking(w) { walking = true; }
    ~WalkGuard() { walking = false; }
};

}  // namespace

void ScriptVM::tickOnce() {
    if (engine_->paused()) return;
    {
        WalkGuard guard(walking);
        // A copy: processes started or ended during the walk do not disturb it.
        const std::vector<std::shared_ptr<ScriptProcess>> walk = procs.values();
        for (const std::shared_ptr<ScriptProcess>& held : walk) {
            ScriptProcess& p = *held;
            if (p.done || p.suspended) continue;
            if (p.hold && *p.hold == tick) continue;
            if (p.scene && !engine_->sceneAlive()) {
                finish(p);
                continue;
            }
            if (p.jumpOn && watchFires(p)) {  // a firing watch overrides every wait
                run(p);
                continue;
            }
            if (p.waitOn || tick < p.wake) continue;
            if (p.waitPred) {
                std::function<bool()> pred = std::move(p.waitPred);
                p.waitPred = nullptr;
                const bool ready = pred();
                if (!ready) {
                    if (!p.waitPred) p.waitPred = std::move(pred);
                    continue;
                }
            }
            run(p);
        }
        if (recording_) recording_->endOfWalk();
    }
    tick = satAdd(tick, 1);
}

void ScriptVM::runTicks(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) tickOnce();
}

void ScriptVM::run(ScriptProcess& p) {
    const std::shared_ptr<ScriptProcess> keep = p.shared_from_this();  // finishing must not free it under us
    if (p.gen) {
        // Called in place of a copy so that the generator's own state advances; it may replace itself.
        auto gen = std::move(p.gen);
        p.gen = nullptr;
        const std::optional<std::int64_t> sleep = gen();
        if (!p.gen) p.gen = std::move(gen);
        if (sleep) p.wake = satAdd(tick, *sleep);
        else finish(p);
        return;
    }
    if (p.done) return;
    if (running_ == 0) chainPasses_ = 0;
    const Nesting running(running_);
    std::shared_ptr<const ScriptCode> held;
    const bool fast = fastPaths;
    for (std::int64_t passes = 1;; ++passes, ++chainPasses_) {
        if (p.jumpOn) watchFires(p);
        if (passes >= statementBudget) {
            warn(p.block->name + ": statement budget exhausted (runaway loop?), forcing a yield");
            p.wake = satAdd(tick, 1);
            return;
        }
        if (!p.code || p.pc < 0 || static_cast<std::uint64_t>(p.pc) >= p.code->ins().size()) {
            finish(p);  // a position outside the code can only end
            return;
        }
        // The step may move p to other code, which must outlive the instruction being executed;
        // held again only when it changes.
        if (held != p.code) held = p.code;
        const Ins& ins = held->ins()[static_cast<std::size_t>(p.pc)];
        if (ins.ts) {  // timeline gate: offsets count from the first offset statement reached
            if (!p.timelineStart) p.timelineStart = tick;
            const std::int64_t due = satAdd(*p.timelineStart, *ins.ts);
            if (tick < due) {
                p.wake = due;
                return;
            }
        }
        // The commonest instructions are done here, without the general step. A condition or an
        // assigned value may run script code (a CALL, a PROCESS, a function of the world) that makes
        // p wait, or ends p, which then stops after this instruction as it would after any other.
        Step r;
        try {
            if (fast && ins.op == Ins::Op::jz) {
                p.pc = evalTruth(p, operandOf(ins)) ? wrapAdd(p.pc, 1) : ins.target;
                if (p.done) return;
                continue;
            }
            if (fast && ins.op == Ins::Op::jmp) {
                p.pc = ins.target;
                continue;
            }
            if (fast && ins.op == Ins::Op::stmt) {
                if (ins.code == Ins::Code::assign && assignLocal(p, ins)) {
                    p.pc = wrapAdd(p.pc, 1);
                    if (p.done) return;
                    continue;
                }
                // Neither this jump nor the plain one above runs script code, so p cannot have ended.
                if (ins.code == Ins::Code::jump && ins.labelHere) {
                    p.pc = ins.target;
                    if (p.waitPred) {
                        p.wake = satAdd(tick, 1);
                        return;
                    }
                    continue;
                }
            }
            r = step(p, ins);
        } catch (const Blocked&) {
            return;  // p now waits where the statement left it
        }
        switch (r.kind) {
            case Step::Kind::end: finish(p); return;
            case Step::Kind::yield: return;
            default:
                if (p.done) return;
                break;
        }
    }
}

bool ScriptVM::assignLocal(ScriptProcess& p, const Ins& ins) {
    const auto& args = ins.stmt->args;
    if (args.size() < 2 || args[0].kind != ScriptExpr::Kind::local || args[0].n < 0 ||
        args[0].n >= static_cast<std::int64_t>(ScriptProcess::kLocals))
        return false;
    ScriptValue& local = p.locals[static_cast<std::size_t>(args[0].n)];
    if (ins.assign == Ins::Assign::set) {
        local = eval(p, args[1]);
        return true;
    }
    const std::int64_t value = evalInt(p, args[1]);
    const std::int64_t a = intValue(local);
    switch (ins.assign) {
        case Ins::Assign::add: local = ScriptValue::ofInt(wrapAdd(a, value)); break;
        case Ins::Assign::sub: local = ScriptValue::ofInt(wrapSub(a, value)); break;
        case Ins::Assign::mul: local = ScriptValue::ofInt(wrapMul(a, value)); break;
        default: local = ScriptValue::ofInt(truncDiv(a, value)); break;
    }
    return true;
}

ScriptVM::Step ScriptVM::step(ScriptProcess& p, const Ins& ins) {
    switch (ins.op) {
        case Ins::Op::end: return Step::end();
        case Ins::Op::jz:
            p.pc = truth(eval(p, operandOf(ins))) ? wrapAdd(p.pc, 1) : ins.target;
            return Step::next();
        case Ins::Op::jmp: p.pc = ins.target; return Step::next();
        case Ins::Op::switch_: {
            const ScriptValue v = eval(p, operandOf(ins));
            if (!ins.sw) {
                p.pc = wrapAdd(p.pc, 1);
                return Step::next();
            }
            const SwitchCtx& sw = *ins.sw;
            for (const auto& [value, target] : sw.cases) {
                if (eval(p, *value) == v) {
                    p.pc = target;
                    return Step::next();
                }
            }
            p.pc = sw.defaultTarget.value_or(sw.end);
            return Step::next();
        }
        case Ins::Op::break_: {
            if (ins.expr) {
                const ScriptValue v = eval(p, *ins.expr);
                const std::int64_t idx = ins.sw ? ins.sw->idx : 0;
                if (!v.isInt() || v.asInt() != idx)
                    warn(p.block->name + ":" + std::to_string(ins.line) + ": BREAK " + pyStr(v) +
                         " != innermost switch index " + std::to_string(idx));
            }
            p.pc = ins.target;
            return Step::next();
        }
        case Ins::Op::stmt: {
            Step r = stmt(p, ins, *ins.stmt);
            switch (r.kind) {
                case Step::Kind::next:
                case Step::Kind::yield: p.pc = wrapAdd(p.pc, 1); return r;
                case Step::Kind::end: return r;
                case Step::Kind::jump:
                    if (r.code) {
                        if (r.code->block().get() != p.block.get()) p.block = r.code->block();
                        p.code = std::move(r.code);
                    }
                    p.pc = r.index;
                    if (p.waitPred) {
                        p.wake = satAdd(tick, 1);
                        return Step::yield();
                    }
                    return Step::next();
            }
        }
    }
    return Step::end();
}

void ScriptVM::finish(ScriptProcess& p) {
    if (p.done) return;
    const std::shared_ptr<ScriptProcess> keep = p.shared_from_this();
    p.done = true;
    if (procs.find(p.handle) == &p) procs.remove(p.handle);
    if (p.waitOn.get() == &p) p.waitOn.reset();  // a process waiting for itself would keep itself alive
    std::vector<std::weak_ptr<ScriptProcess>> waiters = std::move(p.waiters);
    p.waiters.clear();
    for (const std::weak_ptr<ScriptProcess>& weak : waiters) {
        const std::shared_ptr<ScriptProcess> w = weak.lock();
        if (!w || w->waitOn.get() != &p || w->done) continue;
        w->waitOn.reset();
        if (walking) w->hold = tick;  // not again in this tick, even later in the walk
    }
}

void ScriptVM::waitFor(ScriptProcess& p, const std::shared_ptr<ScriptProcess>& q) {
    p.waitOn = q;
    q->waiters.push_back(p.weak_from_this());
}

bool ScriptVM::watchFires(ScriptProcess& p) {
    if (!p.jumpOn) return false;
    const auto found = globals.find(p.jumpOn->key);
    if (found == globals.end() || !truth(found->second)) return false;
    ScriptProcess::JumpOn watch = std::move(*p.jumpOn);
    p.jumpOn.reset();
    if (p.waitOn) {
        auto& list = p.waitOn->waiters;
        std::erase_if(list, [&p](const std::weak_ptr<ScriptProcess>& w) {
            const auto held = w.lock();
            return !held || held.get() == &p;
        });
        p.waitOn.reset();
    }
    p.waitPred = nullptr;
    if (watch.code) {
        if (watch.code->block().get() != p.block.get()) p.block = watch.code->block();
        p.code = std::move(watch.code);
    }
    p.pc = watch.pc;
    p.wake = tick;
    return true;
}

}  // namespace quarvane
