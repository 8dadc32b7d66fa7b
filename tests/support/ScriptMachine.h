#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/ScriptDetokenizer.h"
#include "script/ScriptVM.h"

namespace quarvane::testing {

// Short spellings of script values and decoded scripts for tests.
inline ScriptValue I(std::int64_t n) { return ScriptValue::ofInt(n); }
inline ScriptValue S(std::string s) { return ScriptValue::ofStr(std::move(s)); }
inline std::shared_ptr<const DecodedScript> decoded(std::string name, std::string_view text) {
    auto script = std::make_shared<DecodedScript>();
    script->name = std::move(name);
    script->text.assign(text.begin(), text.end());
    return script;
}

// The values a global took, by the tick in which it changed.
inline std::vector<std::pair<std::int64_t, ScriptValue>> changesOf(const ScriptVM& vm, const std::string& name) {
    std::vector<std::pair<std::int64_t, ScriptValue>> out;
    for (const auto& change : vm.changes)
        if (change.name == name) out.emplace_back(change.tick, change.value);
    return out;
}

// A script machine on a recording engine, with script text parsed straight into its block table.
struct ScriptMachine {
    // A machine with globals for the variables, on a new RecordingEngine with the canned answers.
    explicit ScriptMachine(std::map<std::string, std::int64_t> vars = {},
                           std::map<std::string, ScriptValue> returns = {});
    // A machine on the given engine (a RecordingEngine or one derived from it).
    ScriptMachine(std::shared_ptr<RecordingEngine> engine, std::map<std::string, std::int64_t> vars);

    // Parses decoded script text as one file and registers its blocks under their upper-case
    // names; a line the parser rejects throws std::runtime_error with its message.
    std::shared_ptr<ScriptFile> load(std::string_view text, const std::string& name = "TEST.scr");
    // Registers a block made from statements under its name, in one file of such blocks.
    void block(const std::string& name, ScriptStmtList body, const std::string& kind = "routine");
    // Starts the named block (run at once unless told otherwise) with integer or other arguments.
    std::shared_ptr<ScriptProcess> spawn(const std::string& name, std::vector<ScriptValue> args = {}, bool run = true);
    // The ticks at which the engine received calls of this name, and their arguments.
    std::vector<std::int64_t> ticksOf(const std::string& name) const;
    std::vector<std::vector<ScriptValue>> argsOf(const std::string& name) const;
    // The (tick, first argument or 0) of every call of this name the engine received.
    std::vector<std::pair<std::int64_t, ScriptValue>> calls(const std::string& name) const;

    std::shared_ptr<RecordingEngine> engine;
    ScriptVM vm;
    std::shared_ptr<ScriptFile> file;  // the blocks made with `block`, once there are any
};

}  // namespace quarvane::testing
