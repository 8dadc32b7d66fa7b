// Starting blocks by name, loading and unloading level scripts, and clearing processes on a level change.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "script/ScriptCode.h"
#include "script/ScriptLibrary.h"
#include "script/ScriptParser.h"
#include "script/ScriptText.h"
#include "script/ScriptVM.h"

namespace quarvane {

// Wraps the name in a string value and hands every argument through unchanged to the overload that
// takes a ScriptValue.
std::shared_ptr<ScriptProcess> ScriptVM::spawn(const std::string& name, const std::vector<ScriptValue>& args,
                                               const std::optional<ScriptContext>& ctx, bool runNow,
                                               const std::optional<std::string>& owner) {
    return spawn(ScriptValue::ofStr(name), args, ctx, runNow, owner);
}

// Spawns without running at once, then runs the new process nested under the label "event NAME".
// Returns no handle only when spawn gives no process. A process that finishes during that nested
// run still reports its handle.
std::optional<std::int64_t> ScriptVM::fire(const std::string& name, const std::optional<std::string>& owner) {
    const std::shared_ptr<ScriptProcess> p = spawn(name, {}, std::nullopt, false, owner);
    if (!p) return std::nullopt;
    runNested(*p, "event " + name);
    return p->handle;
}

// The block and the label are both looked up upper-cased before anything is spawned, so an unknown
// name or label creates no process. The process is spawned with runNow false, so it has not yet
// executed instruction 0 when pc is moved to the label's index.
std::shared_ptr<ScriptProcess> ScriptVM::spawnAt(const std::string& name, const std::string& label,
                                                 const std::vector<ScriptValue>& args,
                                                 const std::optional<ScriptContext>& ctx,
                                                 const std::optional<std::string>& owner) {
    const auto found = blocks.find(scriptUpper(name));
    if (found == blocks.end()) return nullptr;
    const std::shared_ptr<const ScriptCode> compiled = code(found->second);
    const auto at = compiled->labels().find(scriptUpper(label));
    if (at == compiled->labels().end()) return nullptr;
    std::shared_ptr<ScriptProcess> p = spawn(name, args, ctx, false, owner);
    if (!p) return nullptr;
    p->pc = at->second;
    runNested(*p, name + " at " + label);
    return p;
}

std::shared_ptr<ScriptFile> ScriptVM::load(std::shared_ptr<const DecodedScript> script) {
    std::shared_ptr<ScriptFile> file = ScriptParser::parse(std::move(script), *defs_);
    files.push_back(file);
    // The first block registered under a key wins. Any later block with the same key is only
    // recorded in duplicates with its file and line.
    for (const auto& block : file->blocks()) {
        // A header written as a call ("NAME(") names the block NAME.
        std::string key = scriptUpper(block->name);
        while (!key.empty() && key.back() == '(') key.pop_back();
        if (blocks.contains(key)) duplicates.push_back(Duplicate{key, file->name(), block->line});
        else blocks.emplace(std::move(key), block->retain());
    }
    return file;
}

// The returned files follow the library's order of names. A name the library cannot supply is
// warned about and skipped, so the result can be shorter than the list.
std::vector<std::shared_ptr<ScriptFile>> ScriptVM::loadLevel(std::string_view level, const ScriptLibrary& library) {
    const std::vector<std::string> names = library.levelScripts(level);
    std::vector<std::shared_ptr<ScriptFile>> loaded;
    for (const std::string& name : names) {
        if (std::shared_ptr<const DecodedScript> script = library.script(scriptLower(name)))
            loaded.push_back(load(std::move(script)));
        else
            warn(name + ": not found in <scripts>");
    }
    return loaded;
}

// Only the script tables and the compiled-code cache are cleared here; the process table is left
// as it is.
void ScriptVM::unloadScripts() {
    blocks.clear();
    files.clear();
    codes_.clear();
    duplicates.clear();
}

std::vector<std::shared_ptr<ScriptProcess>> ScriptVM::callChain(ScriptProcess& p) const {
    // Each process's caller: the first live process, in table order, whose pending CALLs hold it.
    std::unordered_map<const ScriptProcess*, std::shared_ptr<ScriptProcess>> callerOf;
    // try_emplace keeps the first holder in table order, so a process held by two callers gets the
    // earlier one.
    for (const std::shared_ptr<ScriptProcess>& q : procs.values())
        for (const auto& entry : q->pending)
            if (entry.second) callerOf.try_emplace(entry.second.get(), q);

    std::vector<std::shared_ptr<ScriptProcess>> chain{p.shared_from_this()};
    std::set<const ScriptProcess*> seen{&p};
    // Walks from p up through its callers. If A's pending CALLs hold B and B's hold C,
    // callChain(C) is [C, B, A]. The seen set stops the walk when the callers loop back.
    for (;;) {
        const auto found = callerOf.find(chain.back().get());
        if (found == callerOf.end() || !seen.insert(found->second.get()).second) break;
        chain.push_back(found->second);
    }
    return chain;
}

// Unlike finish, this never releases waiters: a process outside the set that waits for one inside
// keeps its waitOn and is only warned about. Processes inside the set are not warned about.
void ScriptVM::endKeepingWaiters(const std::vector<std::shared_ptr<ScriptProcess>>& ending) {
    std::set<const ScriptProcess*> gone;
    for (const auto& q : ending) gone.insert(q.get());
    // Saved games may hold such a wait, so it is kept as it is; the log shows that it can no longer end.
    for (const auto& q : ending) {
        for (const std::weak_ptr<ScriptProcess>& weak : q->waiters) {
            const std::shared_ptr<ScriptProcess> w = weak.lock();
            if (!w || w->done || w->waitOn != q || gone.contains(w.get())) continue;
            warn(w->block->name + ": process " + std::to_string(w->handle) + " keeps waiting for ended process " +
                 std::to_string(q->handle) + " (" + q->block->name + ")");
        }
    }
    for (const auto& q : ending) {
        q->done = true;
        q->waiters.clear();
        // An ended process waits for nothing; holding on would keep waits that loop back alive.
        q->waitOn.reset();
        // The table entry is removed only if that handle still maps to this very process.
        if (procs.find(q->handle) == q.get()) procs.remove(q->handle);
    }
}

// Every live process counts here, whatever its owner, except the kept handle and the caller's
// whole call chain. The caller's chain is kept so the statement running this can continue. Returns
// how many were ended.
std::int64_t ScriptVM::killLevelOwned(ScriptProcess* caller, std::optional<std::int64_t> keep) {
    const std::vector<std::shared_ptr<ScriptProcess>> chain = caller ? callChain(*caller)
                                                                     : std::vector<std::shared_ptr<ScriptProcess>>{};
    std::vector<std::shared_ptr<ScriptProcess>> ending;
    for (const std::shared_ptr<ScriptProcess>& q : procs.values()) {
        if (q->done || (keep && q->handle == *keep)) continue;
        if (std::find(chain.begin(), chain.end(), q) != chain.end()) continue;
        ending.push_back(q);
    }
    endKeepingWaiters(ending);
    return static_cast<std::int64_t>(ending.size());
}

// Only processes in the caller's call chain are considered, and only those owned by "level" whose
// file is no longer among the loaded files, compared upper-cased.
void ScriptVM::endUnloaded(ScriptProcess& caller) {
    std::set<std::string> loaded;
    for (const auto& file : files) loaded.insert(scriptUpper(file->name()));
    std::vector<std::shared_ptr<ScriptProcess>> ending;
    for (const std::shared_ptr<ScriptProcess>& q : callChain(caller)) {
        const ScriptFile* file = q->block ? q->block->file() : nullptr;
        if (q->owner != "level" || !file || loaded.contains(scriptUpper(file->name()))) continue;
        // The caller cannot be ended mid-statement; stmt checks ended after the engine call and
        // returns Step::end.
        if (q.get() == &caller) caller.ended = true;  // ends after the statement it is executing
        else ending.push_back(q);
    }
    endKeepingWaiters(ending);
}

}  // namespace quarvane
