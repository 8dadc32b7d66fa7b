/*
 * Converts CallKind to and from its text and gives RecordingEngine its link to a VM and its call
 * recording. attach keeps only a weak reference, so vm() yields null once the VM is gone. call
 * logs the tick, block, kind, name and arguments, then answers by name.
 */
#include "script/ScriptEngine.h"

#include "script/ScriptVM.h"

namespace quarvane {

std::string_view rawValue(CallKind kind) { return kind == CallKind::stmt ? "stmt" : "func"; }

std::optional<CallKind> callKind(std::string_view raw) {
    if (raw == "stmt") return CallKind::stmt;
    if (raw == "func") return CallKind::function;
    return std::nullopt;
}

ScriptVM* RecordingEngine::vm() const { return vm_.lock().get(); }

void RecordingEngine::attach(ScriptVM& vm) { vm_ = vm.weakSelf(); }

ScriptValue RecordingEngine::call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                                  ScriptProcess& process) {
    const ScriptVM* machine = vm();
    // log() and returns() are virtual, so a derived engine decides where entries go and what is
    // answered.
    log().push_back(Entry{machine ? machine->tick : 0, process.block->name, kind, name, args});
    const auto& answers = returns();
    const auto found = answers.find(name);
    return found != answers.end() ? found->second : ScriptValue::ofInt(0);
}

}  // namespace quarvane
