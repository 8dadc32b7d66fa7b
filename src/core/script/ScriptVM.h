#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/IntMath.h"
#include "script/ScriptDefs.h"
#include "script/ScriptEngine.h"
#include "script/ScriptExpr.h"
#include "script/ScriptFile.h"
#include "script/ScriptProcess.h"
#include "script/ScriptValue.h"

namespace quarvane {

class ScriptCode;
class ScriptLibrary;
struct Ins;

// Runs compiled scripts as cooperative processes, one tick (1/30 s) at a time. Reaches the world
// only through its engine. Not copyable; hands out a weak reference of itself (weakSelf) that
// expires when it is destroyed.
class ScriptVM {
public:
    static constexpr std::int64_t ticksPerSecond = 30;
    // The 100,000th pass of one run executes nothing and forces a yield.
    static constexpr std::int64_t kStatementBudget = 100000;

    struct Change {  // a change of a global variable
        std::int64_t tick = 0;
        std::string name;
        ScriptValue old;
        ScriptValue value;
        bool operator==(const Change&) const = default;
    };
    struct Duplicate {  // a block not registered because its name was taken
        std::string name;
        std::string file;
        std::int64_t line = 0;
        bool operator==(const Duplicate&) const = default;
    };

    // The result of one instruction.
    struct Step {
        enum class Kind { next, yield, end, jump };
        Kind kind = Kind::next;
        std::shared_ptr<const ScriptCode> code;  // jump: where to continue; null: in the current code
        std::int64_t index = 0;
        static Step next() { return {}; }
        static Step yield() { return {Kind::yield, nullptr, 0}; }
        static Step end() { return {Kind::end, nullptr, 0}; }
        static Step jump(std::shared_ptr<const ScriptCode> code, std::int64_t index) {
            return {Kind::jump, std::move(code), index};
        }
        static Step here(std::int64_t index) { return {Kind::jump, nullptr, index}; }
    };
    // Where a JUMP goes: an instruction of some compiled code.
    struct JumpTarget {
        std::shared_ptr<const ScriptCode> code;
        std::int64_t index = 0;
    };

    // Without an engine the VM makes its own RecordingEngine with no answers. The globals start as
    // the definitions' variables. The engine is attached as the last step.
    explicit ScriptVM(std::shared_ptr<ScriptEngine> engine = nullptr, std::shared_ptr<ScriptDefs> defs = nullptr);
    ~ScriptVM();
    ScriptVM(const ScriptVM&) = delete;
    ScriptVM& operator=(const ScriptVM&) = delete;

    std::weak_ptr<ScriptVM> weakSelf() const { return self_; }
    const std::shared_ptr<ScriptDefs>& defs() const { return defs_; }
    ScriptEngine& engine() const { return *engine_; }
    const std::shared_ptr<ScriptEngine>& sharedEngine() const { return engine_; }

    // --- State ---
    std::map<std::string, ScriptValue> globals;                  // by lower-case name with its '_'
    std::map<std::string, std::vector<ScriptValue>> objects;     // object records by object key
    std::map<std::string, std::shared_ptr<ScriptBlock>> blocks;  // by upper-case name
    std::vector<std::shared_ptr<ScriptFile>> files;              // in load order
    ProcessTable procs;
    std::int64_t nextHandle = 1;
    std::int64_t tick = 0;
    bool walking = false;  // true while a tick walks the process table
    std::vector<Change> changes;
    std::vector<std::string> warnings;  // "tick <n>: <text>", each text once
    std::vector<Duplicate> duplicates;
    std::optional<std::string> godKey;  // the object whose first record value may not be lowered
    // The pass of one run that forces a yield: kStatementBudget, lowered only where many short runs
    // matter more than the game's own figure (fuzzing).
    std::int64_t statementBudget = kStatementBudget;
    // The run loop does the commonest instructions (conditional and plain jumps, assignments to
    // locals, jumps to a label of the same code) itself instead of through step. Both ways must
    // behave alike; off, every instruction goes through step, which tests compare against.
    bool fastPaths = true;

    std::vector<std::shared_ptr<ScriptProcess>> processes() const { return procs.values(); }
    std::vector<std::string> objectKeys() const;
    ScriptProcess* process(std::int64_t handle) const { return procs.find(handle); }
    // Logs a warning text the first time it is raised in the VM's life.
    void warn(const std::string& text);

    // --- Compiled code ---
    // The block's compiled code, built on first use and kept.
    std::shared_ptr<const ScriptCode> code(const std::shared_ptr<ScriptBlock>& block);
    std::int64_t instructionCount(const std::shared_ptr<ScriptBlock>& block);

    // --- Processes and scheduling ---
    // Makes a process of the block (by name: an integer, text or list as text, upper-cased) with
    // integer arguments as locals and the context; registers it and, when `run` is set, runs it at
    // once. Unknown names log "unknown block <target>" and answer null.
    std::shared_ptr<ScriptProcess> spawn(const ScriptValue& target, const std::vector<ScriptValue>& args = {},
                                         const std::optional<ScriptContext>& ctx = std::nullopt, bool run = true,
                                         const std::optional<std::string>& owner = std::nullopt);
    // Stores a process under its handle in the table.
    void registerProcess(std::shared_ptr<ScriptProcess> process) { procs.add(std::move(process)); }

    // One scheduler tick: every live process in table order, then the tick counter advances.
    void tickOnce();
    void runTicks(std::int64_t count);
    // Runs one process until it yields, waits, ends or spends its statement budget.
    void run(ScriptProcess& p);
    // Executes one instruction; may throw Blocked.
    Step step(ScriptProcess& p, const Ins& ins);
    // Ends a process and releases its waiters.
    void finish(ScriptProcess& p);
    void stop(ScriptProcess& p) { finish(p); }
    // Tests a process's JUMPON watch and, when its variable is true, continues at the watch.
    bool watchFires(ScriptProcess& p);
    // Makes p wait until q ends.
    void waitFor(ScriptProcess& p, const std::shared_ptr<ScriptProcess>& q);

    // --- Statements and functions ---
    // Runs a statement the VM knows (assignment, expression, waits, return, jumps and loops, process
    // control, JUMPON, timeline reset, flags) or hands it to the engine and reads back what the
    // engine asked of the process (end, yield, goto, wait condition).
    Step stmt(ScriptProcess& p, const Ins& ins, const ScriptStmt& s);
    // The value of a function call. CALL, PROCESS, ISPROCESSVALID, GETFLAG and MODIFYVAREVERYNTH
    // are the machine's own; SETCURRENTFIGURE, SETCURRENTITEM and RUNFLIC do some work here before
    // the engine answers them; every other function is the engine's answer. A CALL whose callee
    // has to wait makes p wait for it and throws Blocked; the statement then runs again once the
    // callee has ended, and the same call site collects its result.
    ScriptValue call(ScriptProcess& p, const std::string& name, std::span<const ScriptExpr> args, std::int64_t id);
    // MODIFYVAREVERYNTH target step start end period: a native process that assigns start to the
    // target at once, then one step more every period ticks until it reaches or passes end.
    // Answers its handle, or integer 0 with fewer than five arguments.
    ScriptValue modifyVar(ScriptProcess& p, std::span<const ScriptExpr> args);
    // Resolves a JUMP target: a label of the current code, the current block, another block, or a
    // label of a sibling block of the same file; a label reference by its number. Null when unresolved.
    std::optional<JumpTarget> jump(ScriptProcess& p, const ScriptExpr& target, const Ins& ins);

    // --- Native processes ---
    // What a native process's generator answers each time it runs: ticks to sleep, or none to end.
    using Generator = std::function<std::optional<std::int64_t>()>;
    // Each of these registers a new native process under nextHandle, runs it once at once (which
    // sets its first wake) and answers its handle.
    // A timer "TIMED": sleeps max(ticks, 1) ticks once, then ends.
    std::int64_t timedHandle(std::int64_t ticks, const std::string& owner = "level");
    // A handle that lives until its owner ends it (it would end by itself after 10^9 ticks).
    std::int64_t nativeHandle(const std::string& name, const std::string& owner = "level");
    std::int64_t nativeGenerator(const std::string& name, const std::string& owner, Generator gen);

    // --- Saved processes ---
    // A script process of the block at an instruction index under a saved handle, not run before the
    // next tick; nextHandle is raised above the handle. An index outside the block's code installs
    // nothing: the reason is logged and the answer is null.
    std::shared_ptr<ScriptProcess> adopt(const std::shared_ptr<ScriptBlock>& block, std::int64_t index,
                                         std::int64_t handle, const std::optional<ScriptContext>& ctx = std::nullopt);
    // Timers, native handles and ramps under saved handles, owned by "level", run once at once so
    // that they resume their remaining time. They leave nextHandle alone (see reserveHandles).
    std::shared_ptr<ScriptProcess> adoptTimed(std::int64_t handle, std::int64_t ticks);
    std::shared_ptr<ScriptProcess> adoptNative(const std::string& name, std::int64_t handle);
    // A MODIFYVAREVERYNTH ramp at its saved value with `left` ticks to its next step. It keeps the
    // start value it was saved with, so that saving it again writes the same ramp.
    std::shared_ptr<ScriptProcess> adoptRamp(std::int64_t handle, const ScriptExpr& target, std::int64_t value,
                                             std::int64_t left, std::int64_t step, std::int64_t end,
                                             std::int64_t period, std::int64_t start);
    // The instruction index of the block's first statement at or after a byte offset of its
    // tokenised file; the end instruction when there is none there, or the block has no file.
    std::int64_t locate(const std::shared_ptr<ScriptBlock>& block, std::int64_t offset);
    // nextHandle becomes at least `upTo`.
    void reserveHandles(std::int64_t upTo) { nextHandle = std::max(nextHandle, upTo); }
    // Stores an object's record through the god-mode guard.
    void setObject(const std::string& key, std::vector<ScriptValue> record) {
        objects[key] = godGuarded(key, std::move(record));
    }

    // --- Expressions and assignment ---
    ScriptValue eval(ScriptProcess& p, const ScriptExpr& expr);
    void assign(ScriptProcess& p, const ScriptExpr& target, const ScriptValue& value);
    void setGlobal(const std::string& name, const ScriptValue& value);
    // The object key a member-local reference means for a process (CURFIG, CURITEM resolved).
    std::string objectName(const ScriptProcess& p, const std::string& name);
    // The stored record, or a new record of ten integer zeros (not stored).
    std::vector<ScriptValue> objectRecord(const std::string& key) const;
    void addToObject(const std::string& key, std::int64_t index, std::int64_t delta);
    void renameObject(const std::string& from, const std::string& to);
    // The record as it may be stored under the key: while godKey names the key, its first value
    // is not lowered below the stored one.
    std::vector<ScriptValue> godGuarded(const std::string& key, std::vector<ScriptValue> record) const;

    // --- Starting blocks, events and level scripts ---
    // spawn with the block named by a text.
    std::shared_ptr<ScriptProcess> spawn(const std::string& name, const std::vector<ScriptValue>& args = {},
                                         const std::optional<ScriptContext>& ctx = std::nullopt, bool run = true,
                                         const std::optional<std::string>& owner = std::nullopt);
    // Starts the named block now, without arguments or context; its handle, or none without such a block.
    std::optional<std::int64_t> fire(const std::string& name, const std::optional<std::string>& owner = std::nullopt);
    // Starts a block at one of its labels and runs it; null (and no warning) when either is missing.
    std::shared_ptr<ScriptProcess> spawnAt(const std::string& name, const std::string& label,
                                           const std::vector<ScriptValue>& args = {},
                                           const std::optional<ScriptContext>& ctx = std::nullopt,
                                           const std::optional<std::string>& owner = std::nullopt);
    // Parses a decoded script and registers its blocks; a name already taken keeps its first block
    // and the newcomer is listed in `duplicates`.
    std::shared_ptr<ScriptFile> load(std::shared_ptr<const DecodedScript> script);
    // Loads the scripts the level lists; scripts the library lacks are logged and skipped. Throws
    // when the level's list cannot be read.
    std::vector<std::shared_ptr<ScriptFile>> loadLevel(std::string_view level, const ScriptLibrary& library);
    // Forgets every loaded script; live processes keep running the code they have.
    void unloadScripts();
    // The process, the process whose pending CALL holds it, that one's caller, and so on.
    std::vector<std::shared_ptr<ScriptProcess>> callChain(ScriptProcess& p) const;
    // Ends every live process outside the caller's call chain except the kept handle, without
    // releasing their waiters; answers how many ended.
    std::int64_t killLevelOwned(ScriptProcess* caller, std::optional<std::int64_t> keep);
    // Ends the processes at once without releasing their waiters, which keep waiting (saves may hold
    // such waits); a waiter that lives on is logged as a warning.
    void endKeepingWaiters(const std::vector<std::shared_ptr<ScriptProcess>>& ending);
    // Ends the level-owned processes of the caller's chain whose script is no longer loaded; the
    // caller itself ends after its current statement.
    void endUnloaded(ScriptProcess& caller);

    // Arms the process's JUMPON watch from the statement's values (the first two texts: variable,
    // label), or logs why it cannot; any earlier watch is dropped either way.
    void jumpOn(ScriptProcess& p, const std::vector<ScriptValue>& values);

    // CALL and PROCESS run the new process inside the caller's run, and so do events, label starts
    // and spawns with `run` that the world asks for while handling a statement, so a block that starts itself
    // without ever waiting would nest without end. A start that would run its process deeper than
    // kMaxCallDepth nested runs, or while more than kMaxEvalDepth expression levels are being
    // evaluated (deep expressions in every run of a chain take stack too), does not run it: it logs
    // a warning; CALL answers 0, the others leave the new process to the scheduler. A block that
    // starts itself twice would still fan out to 2^32 runs within the depth: once the runs under one
    // outermost run have passed kMaxCallDepth statement budgets in all, nothing more starts nested there.
    static constexpr int kMaxCallDepth = 32;
    static constexpr int kMaxEvalDepth = 600;

    // A script can wrap a list in itself once per statement. A list expression whose value would
    // be nested deeper than kMaxListDepth, or hold more than kMaxListCount values through all its
    // levels, is not built: it logs a warning naming the statement and stands for integer 0. Lists
    // within these limits compare and print in time proportional to their size.
    static constexpr std::uint32_t kMaxListDepth = 64;
    static constexpr std::uint64_t kMaxListCount = 4096;

private:
    // Whether a process may run inside the current run now; logs why not, naming `what`.
    bool mayNest(const std::string& what);
    // The passes under one outermost run after which nothing more starts nested.
    std::int64_t chainLimit() const {
        return statementBudget > kInt64Max / kMaxCallDepth ? kInt64Max : statementBudget * kMaxCallDepth;
    }
    // Runs a process inside the current run when mayNest allows it, counting one nesting level.
    void runNested(ScriptProcess& p, const std::string& what);
    // spawn, naming the start as `what` when it runs nested inside another run.
    std::shared_ptr<ScriptProcess> start(const ScriptValue& target, const std::vector<ScriptValue>& args,
                                         const std::optional<ScriptContext>& ctx, bool run,
                                         const std::optional<std::string>& owner, const std::string& what);
    // "<block>:<line>" of the statement a process is executing.
    std::string where(const ScriptProcess& p) const;
    std::vector<ScriptValue> evalArgs(ScriptProcess& p, std::span<const ScriptExpr> args);
    // intValue(eval(...)) and truth(eval(...)) without making values on the way.
    std::int64_t evalInt(ScriptProcess& p, const ScriptExpr& e);
    bool evalTruth(ScriptProcess& p, const ScriptExpr& e);
    // A binary expression whose own level is already counted: an arithmetic or comparison
    // operator, or one of OR, AND, == and !=.
    std::int64_t arithmeticOf(ScriptProcess& p, const ScriptExpr& e);
    bool logicOf(ScriptProcess& p, const ScriptExpr& e);
    [[gnu::noinline]] ScriptValue evalOther(ScriptProcess& p, const ScriptExpr& e);
    // The loop, process control, watch, timeline and flag statements, for stmt.
    Step builtin(ScriptProcess& p, const Ins& ins, const ScriptStmt& s);
    // An assignment to a local, done at once; false for any other target.
    bool assignLocal(ScriptProcess& p, const Ins& ins);
    // JUMP and LOOP to the instruction's first argument; the next instruction when unresolved.
    Step jumpStep(ScriptProcess& p, const Ins& ins);
    ScriptValue startBlock(ScriptProcess& p, const std::string& name, std::span<const ScriptExpr> args,
                           std::int64_t id);
    ScriptValue query(ScriptProcess& p, std::string_view fn, std::span<const ScriptExpr> args);
    ScriptValue engineFunction(ScriptProcess& p, const std::string& name, std::span<const ScriptExpr> args);
    // A native process of its own block (compiled without the cache, so that it goes with the process).
    std::shared_ptr<ScriptProcess> makeNative(const std::string& name, std::int64_t handle, const std::string& owner);

    std::shared_ptr<ScriptVM> self_;  // non-owning; only its weak references are handed out
    std::shared_ptr<ScriptDefs> defs_;
    std::shared_ptr<ScriptEngine> engine_;
    RecordingEngine* recording_ = nullptr;  // the engine, when it is a RecordingEngine
    std::map<const ScriptBlock*, std::shared_ptr<const ScriptCode>> codes_;
    std::set<std::string> warned_;
    int callDepth_ = 0;  // nested runs (CALL, PROCESS, events, label starts) not returned yet
    int evalDepth_ = 0;  // expression levels being evaluated, across nested runs
    int running_ = 0;    // runs of script code in progress, nested or not
    std::int64_t chainPasses_ = 0;  // passes made since the outermost run in progress began

    // Counts one level for as long as it lives.
    class Nesting {
    public:
        explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
        ~Nesting() { --depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int& depth_;
    };
};

// The integer a value stands for where an integer is needed: texts and lists count as 0.
inline std::int64_t intValue(const ScriptValue& v) { return v.isInt() ? v.asInt() : 0; }

}  // namespace quarvane
