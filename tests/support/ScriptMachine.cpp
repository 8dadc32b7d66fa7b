/*
 * Wraps a ScriptVM on a RecordingEngine for tests. Scripts go in either as parsed text through
 * load() or as statement lists through block(); both end up in the VM's block table and file list.
 * spawn() starts a block by name, and the query methods read back the engine's call log, filtered
 * by call name and kept in the order the engine logged the calls.
 */
#include "support/ScriptMachine.h"

#include <stdexcept>

#include "script/ScriptParser.h"
#include "script/ScriptText.h"

namespace quarvane::testing {

namespace {

std::shared_ptr<ScriptDefs> defsWith(std::map<std::string, std::int64_t> vars) {
    auto defs = std::make_shared<ScriptDefs>();
    defs->vars = std::move(vars);
    return defs;
}

}  // namespace

ScriptMachine::ScriptMachine(std::map<std::string, std::int64_t> vars, std::map<std::string, ScriptValue> returns)
    : ScriptMachine(std::make_shared<RecordingEngine>(std::move(returns)), std::move(vars)) {}

// The parameter `engine` has already been moved from when vm is built, so vm takes this->engine;
// this relies on the header declaring engine before vm.
ScriptMachine::ScriptMachine(std::shared_ptr<RecordingEngine> engine, std::map<std::string, std::int64_t> vars)
    : engine(std::move(engine)), vm(this->engine, defsWith(std::move(vars))) {}

std::shared_ptr<ScriptFile> ScriptMachine::load(std::string_view text, const std::string& name) {
    DecodedScript script;
    script.name = name;
    script.text.assign(text.begin(), text.end());
    auto file = ScriptParser::parse(script, *vm.defs());
    // The first failure throws before anything is registered, so a rejected text leaves the block
    // table and the file list unchanged.
    if (!file->failures.empty())
        throw std::runtime_error(file->failures[0].text + ": " + file->failures[0].message);
    // Keys are upper-cased, and try_emplace leaves a name that is already registered with its
    // earlier block.
    for (const auto& block : file->blocks()) vm.blocks.try_emplace(scriptUpper(block->name), block->retain());
    vm.files.push_back(file);
    return file;
}

void ScriptMachine::block(const std::string& name, ScriptStmtList body, const std::string& kind) {
    // All blocks made this way share one file, which is created and added to vm.files on the first
    // call.
    if (!file) {
        file = std::make_shared<ScriptFile>("TEST.scr");
        vm.files.push_back(file);
    }
    ScriptBlock& b = file->addBlock(std::make_unique<ScriptBlock>(name, kind, 1, std::nullopt));
    b.body = std::move(body);
    // Unlike load(), this uses the name as given and replaces any block already registered under
    // it.
    vm.blocks[name] = b.retain();
}

std::shared_ptr<ScriptProcess> ScriptMachine::spawn(const std::string& name, std::vector<ScriptValue> args, bool run) {
    return vm.spawn(ScriptValue::ofStr(name), args, std::nullopt, run);
}

std::vector<std::int64_t> ScriptMachine::ticksOf(const std::string& name) const {
    std::vector<std::int64_t> ticks;
    for (const auto& entry : engine->log())
        if (entry.name == name) ticks.push_back(entry.tick);
    return ticks;
}

std::vector<std::vector<ScriptValue>> ScriptMachine::argsOf(const std::string& name) const {
    std::vector<std::vector<ScriptValue>> args;
    for (const auto& entry : engine->log())
        if (entry.name == name) args.push_back(entry.args);
    return args;
}

}  // namespace quarvane::testing

namespace quarvane::testing {

std::vector<std::pair<std::int64_t, ScriptValue>> ScriptMachine::calls(const std::string& name) const {
    std::vector<std::pair<std::int64_t, ScriptValue>> out;
    for (const auto& entry : engine->log())
        if (entry.name == name) out.emplace_back(entry.tick, entry.args.empty() ? I(0) : entry.args[0]);
    return out;
}

}  // namespace quarvane::testing
