#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/ScriptValue.h"

namespace quarvane {

class ScriptBlock;
class ScriptCode;
class ScriptVM;
struct Ins;

// What a new process inherits from whoever starts it.
struct ScriptContext {
    std::optional<std::string> curFig;
    std::optional<std::string> curItem;
    std::string owner = "level";
};

// One running script: a position in a block's compiled code, ten locals and its wait state.
// Made only by ScriptVM and owned by shared_ptr (the VM's table, CALL callers, engine objects).
// The engine reads and writes the fields directly.
class ScriptProcess : public std::enable_shared_from_this<ScriptProcess> {
public:
    static constexpr std::size_t kLocals = 10;

    struct Ramp {  // a MODIFYVAREVERYNTH process's progress, kept for saving
        std::function<std::int64_t()> value;
        std::int64_t step = 0, end = 0, start = 0, period = 0;
    };
    struct JumpOn {  // an armed JUMPON watch
        std::string key;
        std::shared_ptr<const ScriptCode> code;
        std::int64_t pc = 0;
    };

    // Every field takes its start value; the context, when given, sets curFig, curItem and owner;
    // wake is the VM's current tick.
    ScriptProcess(ScriptVM& vm, std::int64_t handle, std::shared_ptr<ScriptBlock> block,
                  std::shared_ptr<const ScriptCode> code, const std::optional<ScriptContext>& ctx = std::nullopt);
    ~ScriptProcess();
    ScriptProcess(const ScriptProcess&) = delete;
    ScriptProcess& operator=(const ScriptProcess&) = delete;

    // The owning VM. A process kept beyond its VM's life must not use it.
    ScriptVM& vm;
    const std::int64_t handle;
    std::shared_ptr<ScriptBlock> block;  // keeps the block (and its file) alive
    std::shared_ptr<const ScriptCode> code;
    std::int64_t pc = 0;
    std::array<ScriptValue, kLocals> locals{};
    std::optional<std::string> curFig;
    std::optional<std::string> curItem;
    std::int64_t figIndex = 0;  // the engine's; the VM does not read it
    std::string owner = "level";
    std::function<bool()> waitPred;         // an engine wait condition
    std::optional<std::string> gotoLabel;   // a label the engine asks the process to continue at
    bool ended = false;                     // end after the current statement
    bool yieldNow = false;                  // yield after the current statement
    std::shared_ptr<void> referent;         // the engine object the process refers to
    std::int64_t wake = 0;                  // not resumed before this tick
    bool suspended = false;
    bool done = false;                      // has ended; never cleared
    ScriptValue retval;
    std::shared_ptr<ScriptProcess> waitOn;  // the process this one waits for
    // The processes waiting for this one. Held weakly: a waiter holds what it waits on, not back.
    std::vector<std::weak_ptr<ScriptProcess>> waiters;
    std::map<std::int64_t, std::shared_ptr<ScriptProcess>> pending;  // uncollected CALL callees by call id
    std::map<const Ins*, std::int64_t> loops;                        // LOOP counters by instruction
    std::optional<std::int64_t> timelineStart;
    std::function<std::optional<std::int64_t>()> gen;  // a native process's generator
    std::optional<Ramp> ramp;
    std::optional<JumpOn> jumpOn;
    bool scene = false;                  // lives only as long as the current scene
    std::optional<std::int64_t> hold;    // a tick in which the process must not run
    std::vector<std::string> cameras;    // the engine's; the VM does not read it

    bool isWaiting() const { return waitOn != nullptr; }
};

// The live processes by handle, visited in registration order.
class ProcessTable {
public:
    ProcessTable() = default;
    ProcessTable(const ProcessTable&) = delete;
    ProcessTable& operator=(const ProcessTable&) = delete;

    // The live processes in registration order.
    std::vector<std::shared_ptr<ScriptProcess>> values() const;
    // Stores the process under its handle; a handle already present keeps its place in the order.
    void add(std::shared_ptr<ScriptProcess> process);
    // Drops the handle's entry; nothing happens when there is none.
    void remove(std::int64_t handle);
    ScriptProcess* find(std::int64_t handle) const;
    std::shared_ptr<ScriptProcess> get(std::int64_t handle) const;
    std::size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }

private:
    struct Entry {
        std::shared_ptr<ScriptProcess> process;
        std::list<std::int64_t>::iterator at;
    };
    std::map<std::int64_t, Entry> map_;
    std::list<std::int64_t> order_;
};

}  // namespace quarvane
