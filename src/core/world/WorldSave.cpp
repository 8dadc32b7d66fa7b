// The export of the running game for the save writer. (The save slots are in WorldSlots.cpp, a
// figure's state from its object record in WorldRecords.cpp.)
#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "save/ObjRec.h"
#include "script/ScriptCode.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameSession.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// Script values where the save wants integers: a text or a list counts as 0.
std::vector<std::int64_t> asIntegers(const std::vector<ScriptValue>& values) {
    std::vector<std::int64_t> out;
    out.reserve(values.size());
    for (const ScriptValue& v : values) out.push_back(intValue(v));
    return out;
}

std::vector<std::string> upperCased(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const std::string& name : names) out.push_back(latin1UpperCased(name));
    return out;
}

// The name of a script file as the save names it: without its extension, upper case, ".SCP".
std::string savedScriptName(const std::string& file) {
    const auto dot = file.rfind('.');
    return latin1UpperCased(dot == std::string::npos ? file : file.substr(0, dot)) + ".SCP";
}

// a - b, sticking at the ends of the range (wake ticks may hold saturated values).
std::int64_t satSub(std::int64_t a, std::int64_t b) {
    if (b == kInt64Min) return a >= 0 ? kInt64Max : a - b;
    return satAdd(a, -b);
}

// Only the class itself: a missile is never saved as a plain item, nor a kind of missile as a missile.
bool isMissile(const Item& item) { return typeid(item) == typeid(Missile); }

// The smallest byte offset of a statement of the block in its file; none without one.
std::optional<std::int64_t> firstOffset(const ScriptBlock& block) {
    const ScriptFile* file = block.file();
    if (!file) return std::nullopt;
    for (const ScriptFile::Position& at : file->positions())  // sorted by offset
        if (at.block == &block) return at.offset;
    return std::nullopt;
}

// A script process's block can be found again from a save: its file still has its source and its
// definition number still leads to it.
bool savableBlock(const ScriptBlock& block) {
    const ScriptFile* file = block.file();
    if (!file || !file->source || !block.defid) return false;
    const auto owner = file->defs.find(*block.defid);
    return owner != file->defs.end() && owner->second == &block;
}

}  // namespace

SaveWrite::ItemState World::exportItemState(const Item& item) {
    SaveWrite::ItemState state;
    state.owner = item.owner;
    state.slot = item.slot;
    state.pos = item.pos;
    if (item.matrix) {
        std::vector<std::vector<double>> rows;
        for (const Vec3d& row : item.matrix->r) rows.emplace_back(row.begin(), row.end());
        state.matrix = std::move(rows);
    }
    return state;
}

std::int64_t World::declaredLocals(const ScriptBlock& block, const std::vector<std::int64_t>& locals) {
    std::int64_t declared = 0;
    for (const auto& stmt : ScriptFile::walk(block.body))
        if (stmt->op == "LOCALVAR") ++declared;
    std::int64_t used = declared;
    for (std::size_t i = locals.size(); i > 0; --i) {
        if (locals[i - 1] != 0) {
            used = static_cast<std::int64_t>(i);
            break;
        }
    }
    return std::min<std::int64_t>(10, std::max(declared, used));
}

std::map<std::string, SaveWrite::FigureState> World::figureStates(const OrderedMap<std::shared_ptr<Figure>>& figs) const {
    const ScriptVM* machine = vm();
    std::map<std::string, SaveWrite::FigureState> out;
    for (const std::string& key : figs.keys()) {
        const Figure& f = **figs.get(key);
        if (!f.pos) continue;
        const std::string object = objectKeyOf(key);
        const std::vector<ScriptValue>* record = nullptr;
        if (machine) {
            if (const auto found = machine->objects.find(object); found != machine->objects.end()) record = &found->second;
        }

        std::string motion = f.motion.value_or("");
        const bool task = !motion.empty() && f.unwaited && f.taskName == motion && !f.finished;
        const bool dead = motion == "DIE" && record && !record->empty() &&
                          (!record->front().isInt() || record->front().asInt() < 1);
        const std::string idle = f.combat ? "ATK_STAND" : "STAND";
        // A one-shot motion is saved as the stance it ends in, unless a script waits on it or it is a death.
        if (!motion.empty() && !f.loop && !task && !dead && f.assets && f.assets->motion(idle)) motion = idle;
        std::int64_t z0 = 0;
        if (!motion.empty() && f.assets) {
            if (const Motion* chosen = f.assets->motion(motion); chosen && !chosen->frames.empty())
                z0 = chosen->frames.front().pos[2];
        }

        SaveWrite::FigureState state;
        state.type = f.type;
        state.pos = {(*f.pos)[0], (*f.pos)[1], (*f.pos)[2] + static_cast<double>(z0)};
        state.heading = f.heading;
        state.motion = motion;
        state.flags = (f.gravity ? SaveWrite::flagGravity : 0) | (f.noCollide ? SaveWrite::flagNoCollide : 0) |
                      (f.hidden ? SaveWrite::flagHidden : 0) | (f.invulnerable ? SaveWrite::flagInvulnerable : 0) |
                      (f.bouncy ? SaveWrite::flagBouncy : 0) | (f.combat ? SaveWrite::flagCombat : 0);
        if (machine) state.locals = asIntegers(machine->objectRecord(object));
        if (f.enemy) {
            const std::string enemy = latin1UpperCased(*f.enemy);
            state.enemy = playerName_ && enemy == *playerName_ ? "PLAYER" : enemy;
        }
        state.hold = f.hold;
        state.inTrig = f.inTrig;
        state.ai = f.aiType ? latin1UpperCased(*f.aiType) : "";
        state.vel = std::vector<std::int64_t>{f.vx, f.vy, f.vz};
        if (f.viewCams) state.viewCams = upperCased(*f.viewCams);
        state.motionTask = task;
        state.teeter = f.teeter;
        state.zCap = f.zCap;
        if (f.footOverride) state.foot = f.footOverride;
        else if (f.assets) state.foot = f.assets->footOffset;
        std::vector<SaveWrite::FigureState::Avoid> avoid;
        for (const Figure::Avoid& a : f.avoid) avoid.push_back({latin1UpperCased(a.name), a.radius});
        state.avoid = std::move(avoid);
        if (const std::shared_ptr<ScriptProcess> ai = f.aiProc.lock(); ai && !ai->done) state.aiHandle = ai->handle;
        out.emplace(latin1UpperCased(key), std::move(state));
    }
    return out;
}

std::vector<std::pair<std::string, std::shared_ptr<Missile>>> World::savedMissiles() const {
    std::vector<std::pair<std::string, std::shared_ptr<Missile>>> out;
    const ScriptVM* machine = vm();
    if (!machine) return out;
    for (const std::string& key : items.keys()) {
        const std::shared_ptr<Item>& item = *items.get(key);
        if (!item || !isMissile(*item)) continue;
        auto missile = std::static_pointer_cast<Missile>(item);
        if (missile->dead || !missile->pos) continue;
        const ScriptProcess* placeholder = machine->process(missile->handle);
        if (!placeholder || placeholder->done) continue;
        out.emplace_back(key, std::move(missile));
    }
    return out;
}

namespace {

// The byte offset of every statement of a script file, made once per file for a whole export.
class StatementOffsets {
public:
    const std::unordered_map<const ScriptStmt*, std::int64_t>& of(const ScriptFile& file) {
        auto [at, made] = offsets_.try_emplace(&file);
        if (made)
            for (const ScriptFile::Position& p : file.positions()) at->second[p.stmt.get()] = p.offset;  // a later one wins
        return at->second;
    }

private:
    std::map<const ScriptFile*, std::unordered_map<const ScriptStmt*, std::int64_t>> offsets_;
};

// The task of a native process (one without a script file): a TIMED wait that waits on nothing,
// or a MODIFYVAREVERYNTH ramp with its generator; none for any other.
std::optional<SaveWrite::TaskState> nativeTask(const ScriptProcess& p, std::int64_t now) {
    const ScriptBlock& block = *p.block;
    if (block.name == "TIMED") {
        if (p.waitOn) return std::nullopt;
        SaveWrite::TaskState task(p.handle);
        task.timed = std::max<std::int64_t>(satSub(p.wake, now), 1);
        return task;
    }
    if (block.name == "MODIFYVAREVERYNTH") {
        if (!p.gen || !p.ramp) return std::nullopt;
        SaveWrite::TaskState task(p.handle);
        task.ramp = SaveWrite::TaskState::Ramp{p.ramp->value ? p.ramp->value() : 0, p.ramp->step, p.ramp->end,
                                               p.ramp->start, p.ramp->period,
                                               std::max<std::int64_t>(satSub(p.wake, now), 0)};
        return task;
    }
    return std::nullopt;
}

// The task of a script process, resumed at its statement; none when it has no statement to resume
// at (the caller then lists it as dropped).
std::optional<SaveWrite::TaskState> scriptTask(const ScriptProcess& p, const ScriptFile& file, std::int64_t now,
                                               StatementOffsets& offsets) {
    const ScriptBlock& block = *p.block;
    // The resume point: the first statement with an offset at or after pc, and the last before it.
    const auto& known = offsets.of(file);
    const auto& ins = p.code->ins();
    const auto count = static_cast<std::int64_t>(ins.size());
    const std::int64_t at = std::clamp<std::int64_t>(p.pc, 0, count);
    const auto offsetAt = [&](std::int64_t i) -> std::optional<std::int64_t> {
        const ScriptStmt* stmt = ins[static_cast<std::size_t>(i)].stmt;
        if (!stmt) return std::nullopt;
        const auto found = known.find(stmt);
        return found == known.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
    };
    std::optional<std::int64_t> next;
    for (std::int64_t i = at; i < count && !next; ++i) next = offsetAt(i);
    std::optional<std::int64_t> previous;
    for (std::int64_t i = at - 1; i >= 0 && !previous; --i) previous = offsetAt(i);
    if (!next && !previous) return std::nullopt;

    SaveWrite::TaskState task(p.handle);
    task.pc = next ? *next : satAdd(*previous, 1);
    // A process stopped inside a statement (a WAIT) records that statement as well.
    task.pc0 = p.pending.empty() && previous && !p.waitPred ? *previous : task.pc;
    for (const auto& [id, callee] : p.pending) {
        if (!callee) continue;
        task.calls.push_back(callee->handle);
        if (std::find(task.blockers.begin(), task.blockers.end(), callee->handle) == task.blockers.end())
            task.blockers.push_back(callee->handle);
    }
    if (p.waitOn && std::find(task.blockers.begin(), task.blockers.end(), p.waitOn->handle) == task.blockers.end())
        task.blockers.push_back(p.waitOn->handle);
    task.script = savedScriptName(file.name());
    task.block = satAdd(*block.defid, 1);
    task.locals = asIntegers(std::vector<ScriptValue>(p.locals.begin(), p.locals.end()));
    if (p.curItem && !p.curItem->empty()) task.cur = latin1UpperCased(*p.curItem);
    else if (p.curFig && !p.curFig->empty()) task.cur = latin1UpperCased(*p.curFig);
    task.cameras = upperCased(p.cameras);
    task.wait = !p.waitOn && p.pending.empty() ? std::max<std::int64_t>(satSub(p.wake, now), 0) : 0;
    task.nlocals = World::declaredLocals(block, task.locals);
    task.figIndex = p.figIndex;
    task.suspended = p.suspended;
    return task;
}

// The task of a missile in flight: its item, its owner figure's name, its range and spin.
SaveWrite::TaskState missileTask(const World& world, const std::string& key, const Missile& missile) {
    SaveWrite::TaskState task(missile.handle);
    SaveWrite::TaskState::MissileTask flight;
    flight.item = latin1UpperCased(key);
    if (missile.ownerFig) {
        for (const std::string& name : world.figures.keys()) {
            if (*world.figures.get(name) == missile.ownerFig) {
                flight.owner = latin1UpperCased(name);
                break;
            }
        }
    }
    flight.range = missile.dist;
    flight.spin = std::vector<std::int64_t>(missile.spin.begin(), missile.spin.end());
    task.missile = std::move(flight);
    return task;
}

// The keyboard hook is no process of the machine; it is saved as a task of its own, whose handle
// must not collide with any other. None while the keyboard is not captured or the hook's block has
// no statement in a script file with source.
std::optional<SaveWrite::TaskState> keyHookTask(const World& world, const ScriptVM& machine,
                                                const std::vector<SaveWrite::TaskState>& tasks) {
    if (!world.keyboardCaptured || !world.show.keyHook) return std::nullopt;
    const auto found = machine.blocks.find(*world.show.keyHook);
    if (found == machine.blocks.end() || !found->second) return std::nullopt;
    const ScriptBlock& block = *found->second;
    const ScriptFile* file = block.file();
    const std::optional<std::int64_t> first = file && file->source && block.defid ? firstOffset(block) : std::nullopt;
    if (!first) return std::nullopt;
    std::int64_t largest = machine.nextHandle;
    for (const SaveWrite::TaskState& t : tasks) largest = std::max(largest, t.handle);
    SaveWrite::TaskState task(satAdd(largest, 1));
    task.hook = true;
    task.script = savedScriptName(file->name());
    task.block = satAdd(*block.defid, 1);
    task.pc = task.pc0 = *first;
    task.locals = {0, 0, 0};
    task.nlocals = World::declaredLocals(block, {});
    return task;
}

}  // namespace

// The live processes in the machine's order (native ones, then resumable script ones; the rest
// dropped), then the missiles in flight, then the keyboard hook.
ProcessStates World::processStates() const {
    ProcessStates out;
    const ScriptVM* machine = vm();
    if (!machine) return out;
    const std::int64_t now = machine->tick;
    StatementOffsets offsets;
    for (const std::shared_ptr<ScriptProcess>& held : machine->processes()) {
        const ScriptProcess& p = *held;
        if (p.done || !p.block) continue;
        const ScriptFile* file = p.block->file();
        std::optional<SaveWrite::TaskState> task;
        if (!file) task = nativeTask(p, now);
        else if (savableBlock(*p.block) && p.code) task = scriptTask(p, *file, now, offsets);
        if (task) out.tasks.push_back(std::move(*task));
        else if (file) out.dropped.push_back({p.handle, p.block->name});
    }
    for (const auto& [key, missile] : savedMissiles()) out.tasks.push_back(missileTask(*this, key, *missile));
    if (auto hook = keyHookTask(*this, *machine, out.tasks)) out.tasks.push_back(std::move(*hook));
    return out;
}

ExportedState::OtherLevel World::levelItemStates(const std::string& level, const std::vector<ParkedItem>& parked) const {
    ExportedState::OtherLevel out;
    for (const ParkedItem& kept : parked) {
        if (!kept.item) continue;
        const std::string key = latin1UpperCased(kept.item->key);
        out.states[key] = exportItemState(*kept.item);
        out.extra[key] = ExportedState::ItemExtra{kept.item->type, asIntegers(kept.locals)};
        if (std::find(out.order.begin(), out.order.end(), key) == out.order.end()) out.order.push_back(key);
    }
    if (const auto figs = levelFigures.find(level); figs != levelFigures.end() && !figs->second.empty()) {
        out.figures = figureStates(figs->second);
        for (const std::string& key : figs->second.keys())
            if ((*figs->second.get(key))->pos) out.figureOrder.push_back(latin1UpperCased(key));
    }
    return out;
}

ExportedState World::exportState() const {
    const ScriptVM* machine = vm();
    ExportedState out;
    if (machine) {
        for (const auto& [name, value] : machine->globals)
            if (value.isInt()) out.vars[latin1UpperCased(name)] = value.asInt();
    }
    for (const std::string& name : logEntries.keys()) {
        LogList list{name, {}};
        const std::vector<std::string>& entries = *logEntries.get(name);
        const auto times = logEntryTimes.find(name);
        if (times != logEntryTimes.end()) {
            const std::size_t n = std::min(entries.size(), times->second.size());
            for (std::size_t i = 0; i < n; ++i) list.items.push_back({entries[i], times->second[i]});
        }
        out.lists.push_back(std::move(list));
    }
    for (const std::string& key : figures.keys()) {
        const Figure& f = **figures.get(key);
        if (!f.pos) continue;
        out.figures[key] = *f.pos;
        out.figureOrder.push_back(latin1UpperCased(key));
    }
    for (const std::string& key : items.keys()) {
        const Item& item = **items.get(key);
        out.items[key] = exportItemState(item);
        if (isMissile(item)) continue;
        out.itemExtra[latin1UpperCased(key)] =
            ExportedState::ItemExtra{item.type, machine ? asIntegers(machine->objectRecord(key)) : std::vector<std::int64_t>{}};
    }
    out.figureStates = figureStates(figures);
    // A missile's script locals are not saved: a save gives it ten zeros.
    for (const auto& [key, missile] : savedMissiles()) {
        const std::string upper = latin1UpperCased(key);
        out.itemExtra[upper] = ExportedState::ItemExtra{missile->type, std::vector<std::int64_t>(10, 0)};
        const std::int64_t flags = (missile->gravity ? SaveWrite::flagGravity : 0) |
                                   (missile->noCollide ? SaveWrite::flagNoCollide : 0) |
                                   (missile->bouncy ? SaveWrite::flagBouncy : 0) |
                                   (missile->reflective ? SaveWrite::flagReflective : 0);
        out.missiles[upper] = ExportedState::MissileState{std::vector<std::int64_t>(missile->vel.begin(), missile->vel.end()), flags};
    }
    out.level = level + ".IFF";
    out.camera = currentCamera();
    out.autoCamera = scriptAuto;
    out.player = playerName_;
    ProcessStates work = processStates();
    out.tasks = std::move(work.tasks);
    out.droppedTasks = std::move(work.dropped);
    out.killed = killedFigures;
    out.itemOrder = items.keys();
    for (const auto& [name, parked] : levelItems) out.otherLevels[name] = levelItemStates(name, parked);
    return out;
}

}  // namespace quarvane
