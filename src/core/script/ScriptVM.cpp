#include "script/ScriptVM.h"

#include "script/ScriptCode.h"
#include "script/ScriptText.h"

namespace quarvane {

ScriptVM::ScriptVM(std::shared_ptr<ScriptEngine> engine, std::shared_ptr<ScriptDefs> defs)
    : self_(this, [](ScriptVM*) {}),
      defs_(defs ? std::move(defs) : std::make_shared<ScriptDefs>()),
      engine_(engine ? std::move(engine) : std::make_shared<RecordingEngine>()) {
    recording_ = dynamic_cast<RecordingEngine*>(engine_.get());
    for (const auto& [name, value] : defs_->vars) globals.emplace(name, ScriptValue::ofInt(value));
    engine_->attach(*this);
}

ScriptVM::~ScriptVM() {
    // Weak references handed out (the engine's) expire before anything else goes.
    self_.reset();
    // Waits that loop back (a process waiting for itself, or two for each other) would otherwise
    // keep their processes, and the code they run, alive after the machine is gone.
    for (const std::shared_ptr<ScriptProcess>& p : procs.values()) p->waitOn.reset();
}

std::vector<std::string> ScriptVM::objectKeys() const {
    std::vector<std::string> keys;
    keys.reserve(objects.size());
    for (const auto& entry : objects) keys.push_back(entry.first);
    return keys;
}

void ScriptVM::warn(const std::string& text) {
    if (warned_.insert(text).second) warnings.push_back("tick " + std::to_string(tick) + ": " + text);
}

std::shared_ptr<const ScriptCode> ScriptVM::code(const std::shared_ptr<ScriptBlock>& block) {
    const auto found = codes_.find(block.get());
    if (found != codes_.end()) return found->second;
    auto compiled = std::make_shared<const ScriptCode>(block);
    codes_.emplace(block.get(), compiled);  // the code keeps its block, so the address stays its own
    return compiled;
}

std::int64_t ScriptVM::instructionCount(const std::shared_ptr<ScriptBlock>& block) {
    return static_cast<std::int64_t>(code(block)->ins().size());
}

std::shared_ptr<ScriptProcess> ScriptVM::spawn(const ScriptValue& target, const std::vector<ScriptValue>& args,
                                               const std::optional<ScriptContext>& ctx, bool runNow,
                                               const std::optional<std::string>& owner) {
    return start(target, args, ctx, runNow, owner, "start of " + pyRepr(target));
}

std::shared_ptr<ScriptProcess> ScriptVM::start(const ScriptValue& target, const std::vector<ScriptValue>& args,
                                               const std::optional<ScriptContext>& ctx, bool runNow,
                                               const std::optional<std::string>& owner, const std::string& what) {
    const auto found = blocks.find(scriptUpper(pyStr(target)));
    if (found == blocks.end()) {
        warn("unknown block " + pyRepr(target));
        return nullptr;
    }
    auto p = std::make_shared<ScriptProcess>(*this, nextHandle, found->second, code(found->second), ctx);
    nextHandle = wrapAdd(nextHandle, 1);
    if (recording_) p->referent = recording_->processReferent(*p);
    if (owner && !owner->empty()) p->owner = *owner;
    for (std::size_t i = 0; i < args.size() && i < ScriptProcess::kLocals; ++i)
        if (args[i].isInt()) p->locals[i] = args[i];
    registerProcess(p);
    if (runNow) {
        // Started from outside any run it is a run of its own; started inside one (the world
        // handling a statement), it nests like CALL.
        if (running_ == 0) run(*p);
        else runNested(*p, what);
    }
    return p;
}

}  // namespace quarvane
