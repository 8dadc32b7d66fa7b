// Native processes (table entries driven by a generator instead of instructions) and the
// re-creation of a saved game's processes under their saved handles.
#include <unordered_map>

#include "formats/IntMath.h"
#include "script/ScriptCode.h"
#include "script/ScriptVM.h"

namespace quarvane {

namespace {

// A native handle sleeps this long: in practice until its owner ends it.
constexpr std::int64_t kNativeHandleTicks = 1000000000;

ScriptVM::Generator sleepOnce(std::int64_t ticks) {
    return [ticks, slept = false]() mutable -> std::optional<std::int64_t> {
        if (slept) return std::nullopt;
        slept = true;
        return std::max<std::int64_t>(ticks, 1);
    };
}

}  // namespace

std::shared_ptr<ScriptProcess> ScriptVM::makeNative(const std::string& name, std::int64_t handle,
                                                    const std::string& owner) {
    auto block = std::make_shared<ScriptBlock>(name, "native", 0, std::nullopt);
    // Not through the code cache: a cached code would keep its block (one per native process) for
    // the machine's whole life.
    auto compiled = std::make_shared<const ScriptCode>(block);
    auto p = std::make_shared<ScriptProcess>(*this, handle, std::move(block), std::move(compiled));
    p->owner = owner;
    return p;
}

std::int64_t ScriptVM::nativeGenerator(const std::string& name, const std::string& owner, Generator gen) {
    const std::shared_ptr<ScriptProcess> p = makeNative(name, nextHandle, owner);
    nextHandle = wrapAdd(nextHandle, 1);
    p->gen = std::move(gen);
    registerProcess(p);
    run(*p);
    return p->handle;
}

std::int64_t ScriptVM::timedHandle(std::int64_t ticks, const std::string& owner) {
    return nativeGenerator("TIMED", owner, sleepOnce(ticks));
}

std::int64_t ScriptVM::nativeHandle(const std::string& name, const std::string& owner) {
    return nativeGenerator(name, owner, sleepOnce(kNativeHandleTicks));
}

std::shared_ptr<ScriptProcess> ScriptVM::adopt(const std::shared_ptr<ScriptBlock>& block, std::int64_t index,
                                               std::int64_t handle, const std::optional<ScriptContext>& ctx) {
    if (!block) return nullptr;
    std::shared_ptr<const ScriptCode> compiled = code(block);
    const auto count = static_cast<std::int64_t>(compiled->ins().size());
    if (index < 0 || index >= count) {
        warn("saved process " + std::to_string(handle) + " of " + block->name + ": instruction " +
             std::to_string(index) + " outside its " + std::to_string(count) + " instructions; not resumed");
        return nullptr;
    }
    auto p = std::make_shared<ScriptProcess>(*this, handle, block, std::move(compiled), ctx);
    p->pc = index;
    registerProcess(p);
    nextHandle = std::max(nextHandle, satAdd(handle, 1));
    return p;
}

std::shared_ptr<ScriptProcess> ScriptVM::adoptTimed(std::int64_t handle, std::int64_t ticks) {
    const std::shared_ptr<ScriptProcess> p = makeNative("TIMED", handle, "level");
    p->gen = sleepOnce(ticks);
    registerProcess(p);
    run(*p);
    return p;
}

std::shared_ptr<ScriptProcess> ScriptVM::adoptNative(const std::string& name, std::int64_t handle) {
    const std::shared_ptr<ScriptProcess> p = makeNative(name, handle, "level");
    p->gen = sleepOnce(kNativeHandleTicks);
    registerProcess(p);
    run(*p);
    return p;
}

std::shared_ptr<ScriptProcess> ScriptVM::adoptRamp(std::int64_t handle, const ScriptExpr& target, std::int64_t value,
                                                   std::int64_t left, std::int64_t step, std::int64_t end,
                                                   std::int64_t period, std::int64_t start) {
    const std::shared_ptr<ScriptProcess> p = makeNative("MODIFYVAREVERYNTH", handle, "level");
    struct State {
        std::int64_t c;
        std::int64_t sleep;
        bool first = true;
    };
    const auto state = std::make_shared<State>(State{value, left});
    // The first call only waits out the ticks that were left when the game was saved; later calls
    // step exactly as the ramp did before. The target is assigned in the ramp's own context; the
    // generator refers to its process weakly, since the process owns the generator.
    std::weak_ptr<ScriptProcess> self = p;
    p->gen = [this, state, self, target, step, end, period]() -> std::optional<std::int64_t> {
        if (!state->first) {
            state->sleep = period;
            state->c = wrapAdd(state->c, step);
            if (const std::shared_ptr<ScriptProcess> context = self.lock())
                assign(*context, target, ScriptValue::ofInt(state->c));
        }
        state->first = false;
        if (state->c == end || wrapMul(wrapSub(state->c, end), step) >= 0) return std::nullopt;
        return std::max<std::int64_t>(state->sleep, 1);
    };
    // Saving the game again writes this ramp as it was loaded.
    p->ramp = ScriptProcess::Ramp{[state] { return state->c; }, step, end, start, period};
    registerProcess(p);
    run(*p);
    return p;
}

std::int64_t ScriptVM::locate(const std::shared_ptr<ScriptBlock>& block, std::int64_t offset) {
    if (!block) return 0;
    const std::shared_ptr<const ScriptCode> compiled = code(block);
    const auto& ins = compiled->ins();
    const auto endIndex = static_cast<std::int64_t>(ins.size()) - 1;
    const ScriptFile* file = block->file();
    if (!file) return endIndex;
    std::unordered_map<const ScriptStmt*, std::int64_t> first;
    for (std::size_t i = 0; i < ins.size(); ++i)
        if (ins[i].stmt) first.try_emplace(ins[i].stmt, static_cast<std::int64_t>(i));
    for (const auto& [stmt, owner] : file->statements(offset)) {
        if (owner != block.get()) break;
        if (const auto found = first.find(stmt.get()); found != first.end()) return found->second;
    }
    return endIndex;
}

}  // namespace quarvane
