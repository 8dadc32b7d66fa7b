#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptValue.h"

namespace quarvane {

class ScriptVM;
class ScriptProcess;

// Why the VM hands a name to its engine.
enum class CallKind { stmt, function };

// "stmt" or "func".
std::string_view rawValue(CallKind kind);
// The case of "stmt" or "func"; any other text has none.
std::optional<CallKind> callKind(std::string_view raw);

// Everything the VM cannot do itself goes out through this interface: statements and functions it
// does not run, and the questions it asks each tick. Implementations are reference objects owned
// by shared_ptr; the VM keeps its engine alive.
class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    // A statement (kind stmt; the answer is dropped) or a function (kind function; the answer is its
    // value) with the upper-case name, the arguments evaluated left to right (a bare word as its
    // text) and the calling process. While handling a statement the engine may set on the caller
    // `ended` (it ends after the statement, whatever else was asked), `yieldNow`, `gotoLabel` (a
    // label of its current code), `waitPred` (tested from the next tick on) and `hold`, and it may
    // start, stop or clear other processes (a level change does all of that). JUMPON arrives here
    // before the VM arms its watch.
    virtual ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                             ScriptProcess& process) = 0;
    // Told once, as the last step of building the VM.
    virtual void attach(ScriptVM& vm) { (void)vm; }
    // While true, ticks do nothing and the tick counter stands still.
    virtual bool paused() const { return false; }
    // The key under which the record of a script object is kept.
    virtual std::string objectKey(const std::string& name) { return name; }
    // The enemy of a figure, if it has one.
    virtual std::optional<std::string> enemy(const std::string& of) {
        (void)of;
        return std::nullopt;
    }
    // False once the current scene is over; scene processes then end.
    virtual bool sceneAlive() const { return true; }
};

// The engine of a VM without a world: records every call and answers canned values. The game world
// derives from it and overrides what it models. The VM also gives a RecordingEngine (and only one)
// the two extra calls processReferent and endOfWalk.
class RecordingEngine : public ScriptEngine {
public:
    struct Entry {
        std::int64_t tick = 0;
        std::string block;  // name of the calling process's block
        CallKind kind = CallKind::stmt;
        std::string name;
        std::vector<ScriptValue> args;
        bool operator==(const Entry&) const = default;
    };

    explicit RecordingEngine(std::map<std::string, ScriptValue> returns = {}) : returns_(std::move(returns)) {}

    // One entry per call received; only grows.
    virtual std::vector<Entry>& log() { return log_; }
    // Answers by exact (case-sensitive) call name; calls not listed answer integer 0.
    virtual std::map<std::string, ScriptValue>& returns() { return returns_; }
    // The attached VM, or null when none is attached or it no longer exists.
    virtual ScriptVM* vm() const;
    virtual void setPaused(bool paused) { paused_ = paused; }

    void attach(ScriptVM& vm) override;
    bool paused() const override { return paused_; }
    std::string objectKey(const std::string& name) override { return name; }
    std::optional<std::string> enemy(const std::string& of) override { return ScriptEngine::enemy(of); }
    bool sceneAlive() const override { return true; }
    ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                     ScriptProcess& process) override;

    // The engine object a newly spawned process refers to, kept in the process; none here.
    virtual std::shared_ptr<void> processReferent(ScriptProcess& process) {
        (void)process;
        return nullptr;
    }
    // Called once per tick after every process has had its turn, before the tick counter advances.
    virtual void endOfWalk() {}
    // True only for the game world, which sets a process's current item itself (to the key of the
    // item it finds) and takes the name of the variable a film reports its position in.
    virtual bool isGameWorld() const { return false; }

private:
    std::vector<Entry> log_;
    std::map<std::string, ScriptValue> returns_;
    std::weak_ptr<ScriptVM> vm_;
    bool paused_ = false;
};

}  // namespace quarvane
