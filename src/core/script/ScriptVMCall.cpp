// The functions the script machine answers itself: starting blocks with CALL and PROCESS, process
// and bit queries, variable ramps, and its share of the current-figure, current-item and film calls.
#include <span>

#include "formats/IntMath.h"
#include "script/ScriptText.h"
#include "script/ScriptVM.h"

namespace quarvane {

namespace {

using K = ScriptExpr::Kind;

}  // namespace

// ISPROCESSVALID and GETFLAG.
ScriptValue ScriptVM::query(ScriptProcess& p, std::string_view fn, std::span<const ScriptExpr> args) {
    if (fn == "ISPROCESSVALID") {
        if (args.empty()) return ScriptValue::ofInt(0);
        return ScriptValue::ofInt(procs.find(intValue(eval(p, args[0]))) ? 1 : 0);
    }
    if (args.size() < 2) return ScriptValue::ofInt(0);
    const std::int64_t v = intValue(eval(p, args[0]));
    const ScriptValue bit = eval(p, args[1]);
    return ScriptValue::ofInt(bitOf(v, bit.isInt() ? bit.asInt() : 0));
}

ScriptValue ScriptVM::engineFunction(ScriptProcess& p, const std::string& name, std::span<const ScriptExpr> args) {
    std::vector<ScriptValue> values = evalArgs(p, args);
    const std::string_view fn = name;
    if (fn == "SETCURRENTFIGURE" && !values.empty()) {
        const std::optional<std::string> old = p.curFig;
        p.curFig = scriptUpper(pyStr(values[0]));
        if (*p.curFig == "ENEMY") {
            const std::optional<std::string> enemy = engine_->enemy(old.value_or(""));
            if (enemy && !enemy->empty()) p.curFig = *enemy;
        }
    } else if (fn == "SETCURRENTITEM" && !values.empty()) {
        // The world sets the current item itself, to the key of the item it finds.
        if (!recording_ || !recording_->isGameWorld()) p.curItem = scriptUpper(pyStr(values[0]));
    } else if (fn == "RUNFLIC" && args.size() >= 3 && args[2].kind == K::variable && recording_ &&
               recording_->isGameWorld()) {
        values.push_back(ScriptValue::ofStr(scriptLower(args[2].s)));  // where the world reports the position
    }
    return engine_->call(CallKind::function, name, values, p);
}

ScriptValue ScriptVM::call(ScriptProcess& p, const std::string& name, std::span<const ScriptExpr> args,
                           std::int64_t id) {
    if (name == "CALL" || name == "PROCESS") return startBlock(p, name, args, id);
    if (name == "ISPROCESSVALID" || name == "GETFLAG") return query(p, name, args);
    if (name == "MODIFYVAREVERYNTH") return modifyVar(p, args);
    return engineFunction(p, name, args);
}

bool ScriptVM::mayNest(const std::string& what) {
    if (callDepth_ >= kMaxCallDepth) warn(what + " nested deeper than " + std::to_string(kMaxCallDepth) + " runs");
    else if (evalDepth_ > kMaxEvalDepth)
        warn(what + " inside more than " + std::to_string(kMaxEvalDepth) + " expression levels");
    else if (chainPasses_ > chainLimit())
        warn(what + " after more than " + std::to_string(chainLimit()) + " statements in one run");
    else return true;
    return false;
}

void ScriptVM::runNested(ScriptProcess& p, const std::string& what) {
    if (!mayNest(what)) return;
    const Nesting nested(callDepth_);
    run(p);
}

ScriptValue ScriptVM::startBlock(ScriptProcess& p, const std::string& name, std::span<const ScriptExpr> args,
                                 std::int64_t id) {
    if (args.empty()) return ScriptValue::ofInt(0);
    const ScriptValue target = eval(p, args[0]);
    std::span<const ScriptExpr> rest(args.begin() + 1, args.end());
    if (rest.size() == 1 && rest[0].kind == K::list) rest = rest[0].items;  // one list passes its items
    const auto values = [&] {
        std::vector<ScriptValue> out;
        out.reserve(rest.size());
        for (const ScriptExpr& arg : rest) out.push_back(eval(p, arg));
        return out;
    };
    const ScriptContext ctx{p.curFig, p.curItem, p.owner};
    const auto what = [&] { return p.block->name + ": " + name + " " + pyRepr(target); };

    if (name == "PROCESS") {
        const std::vector<ScriptValue> passed = values();
        // Started from a routine the new process runs at once; from a timeline it waits for the
        // scheduler, which first visits it in the next tick.
        const bool runNow = p.block->kind == "routine";
        const std::shared_ptr<ScriptProcess> started = start(target, passed, ctx, runNow, std::nullopt, what());
        return ScriptValue::ofInt(started ? started->handle : 0);
    }

    std::shared_ptr<ScriptProcess> callee;
    if (const auto found = p.pending.find(id); found != p.pending.end()) {
        callee = found->second;
    } else {
        if (!mayNest(what())) return ScriptValue::ofInt(0);
        callee = spawn(target, values(), ctx, false);
        if (!callee) return ScriptValue::ofInt(0);
        p.pending[id] = callee;
        const Nesting nested(callDepth_);
        run(*callee);
    }
    if (callee->done) {
        p.pending.erase(id);
        return callee->retval;
    }
    // Not finished: the caller waits and then runs this statement again from its start, when this
    // call site finds the finished callee in `pending`.
    waitFor(p, callee);
    throw Blocked{};
}

ScriptValue ScriptVM::modifyVar(ScriptProcess& p, std::span<const ScriptExpr> args) {
    if (args.size() < 5) return ScriptValue::ofInt(0);
    const std::int64_t step = intValue(eval(p, args[1]));
    const std::int64_t start = intValue(eval(p, args[2]));
    const std::int64_t end = intValue(eval(p, args[3]));
    const std::int64_t period = intValue(eval(p, args[4]));

    const std::shared_ptr<ScriptProcess> ramp = makeNative("MODIFYVAREVERYNTH", nextHandle, p.owner);
    nextHandle = wrapAdd(nextHandle, 1);
    ramp->curFig = p.curFig;
    ramp->curItem = p.curItem;

    struct State {
        std::int64_t c;
        bool started = false;
    };
    const auto state = std::make_shared<State>(State{start});
    // Neither process is held by the generator: the ramp owns it, and the caller may end first. The
    // target is assigned in the caller's context while the caller exists, else in the ramp's own
    // (a copy of the caller's at the start).
    std::weak_ptr<ScriptProcess> caller = p.weak_from_this();
    std::weak_ptr<ScriptProcess> self = ramp;
    ramp->gen = [this, state, caller, self, target = args[0], step, end,
                 period]() -> std::optional<std::int64_t> {
        if (state->started) state->c = wrapAdd(state->c, step);
        state->started = true;
        std::shared_ptr<ScriptProcess> context = caller.lock();
        if (!context) context = self.lock();
        if (context) assign(*context, target, ScriptValue::ofInt(state->c));
        if (state->c == end || wrapMul(wrapSub(state->c, end), step) >= 0) return std::nullopt;
        return std::max<std::int64_t>(period, 1);
    };
    ramp->ramp = ScriptProcess::Ramp{[state] { return state->c; }, step, end, start, period};
    registerProcess(ramp);
    run(*ramp);  // the target holds start before the calling statement goes on
    return ScriptValue::ofInt(ramp->handle);
}

}  // namespace quarvane
