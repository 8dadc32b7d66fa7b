// Script tasks back from SCRIPT.DAT: script processes at their saved place with their locals,
// context, cameras and suspension; timed waits; pending CALLs and WAITs; MODIFYVAREVERYNTH ramps;
// missiles in flight. Slots are outside data: every read of them is bounds-checked, and a read that
// a slot of its class must allow fails the load with the reader's FormatError.
#include <fmt/format.h>

#include "formats/Bytes.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "save/SaveState.h"
#include "script/ScriptCode.h"
#include "script/ScriptLibrary.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/World.h"

namespace quarvane {

namespace {

// Slots whose vtable() equals this are read as wait tasks; those without an owner become timers,
// and those owned by a process give that process its remaining WAIT ticks.
constexpr std::int64_t waitTaskClass = 0x6677;
constexpr std::int64_t missileClass = 0x47A9;
constexpr std::int64_t rampType = 0x10E;
constexpr std::int64_t noSlot = 1032;  // a wait link that leads nowhere

// A value of part `a` that the slot may lack: 0 when it does.
std::int64_t optionalU32(const Bytes& a, std::int64_t at) {
    // For example, a part of 58 bytes has nothing at offset 56, since 58 < 60, so the value is 0.
    return static_cast<std::int64_t>(a.size()) >= at + 4 ? u32(a, at) : 0;
}
std::int64_t optionalU16(const Bytes& a, std::int64_t at) {
    return static_cast<std::int64_t>(a.size()) >= at + 2 ? u16(a, at) : 0;
}

// A saved local: the game keeps the low 32 bits of a signed value.
std::int64_t signed32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Upper-cases the name up to its last dot: "intro.scr" gives "INTRO", "a.b.scr" gives "A.B", and a
// name without a dot is kept whole.
std::string stem(const std::string& name) {
    const auto dot = name.rfind('.');
    return latin1UpperCased(dot == std::string::npos ? name : name.substr(0, dot));
}

}  // namespace

// Collects the call expressions of an expression tree in pre-order, so an outer call comes before
// the calls in its own arguments; names, numbers and variables end the descent.
std::vector<const ScriptExpr*> GameSession::calls(const ScriptExpr& expr) {
    std::vector<const ScriptExpr*> out;
    // Depth first without recursion: script expressions may nest deeply.
    std::vector<const ScriptExpr*> stack{&expr};
    while (!stack.empty()) {
        const ScriptExpr* e = stack.back();
        stack.pop_back();
        switch (e->kind) {
            case ScriptExpr::Kind::call: out.push_back(e); [[fallthrough]];
            case ScriptExpr::Kind::unary:
            case ScriptExpr::Kind::binary:
            case ScriptExpr::Kind::within:
            case ScriptExpr::Kind::list:
                // Pushing in reverse means items[0] is popped first, so calls come out in source
                // order.
                for (std::size_t i = e->items.size(); i > 0; --i) stack.push_back(&e->items[i - 1]);
                break;
            default: break;
        }
    }
    return out;
}

// Restores all tasks first and only then rebuilds waits, because a process may wait on a slot
// listed after it. Only slots with a Proc record appear in the returned table; timers, ramps and
// missiles are left out of it.
GameSession::SlotTable GameSession::processes(const SaveState& st, const Names& names) {
    struct Restored {
        std::int64_t index;
        std::shared_ptr<ScriptProcess> process;
        std::optional<Proc> rec;
    };
    std::vector<Restored> list;
    for (const Slot& slot : st.script.slots) {
        const std::int64_t cls = slot.vtable();
        if (cls == waitTaskClass) {
            // A wait of its own is a timer; one owned by a process is part of that process's wait.
            std::optional<Slot::Task> task;
            // A wait slot that does not parse as a task is skipped; it does not fail the load.
            try {
                task = slot.task();
            } catch (const FormatError&) {
            }
            if (task && task->owner == 0) {
                // A saved count of 0, or a slot too short to hold one, still waits 1 tick.
                const std::int64_t ticks = std::max<std::int64_t>(optionalU16(slot.a, 64), 1);
                list.push_back({slot.index, vm_->adoptTimed(optionalU32(slot.a, 56), ticks), std::nullopt});
            }
            continue;
        }
        if (const auto known = slotClasses().find(cls); known != slotClasses().end() && known->second.kind == SlotKind::proc) {
            Proc rec = Proc::parse(slot.a, slot.b);
            if (auto p = process(slot, rec, names)) list.push_back({slot.index, std::move(p), std::move(rec)});
            continue;
        }
        // This test is by the type word at byte 6 rather than by class, and it runs after the proc
        // check, so a proc slot is never taken as a ramp.
        if (slot.a.size() >= 8 && u16(slot.a, 6) == rampType) {
            if (auto p = ramp(slot)) list.push_back({slot.index, std::move(p), std::nullopt});
            continue;
        }
        if (cls == missileClass) {
            if (auto p = missile(slot, names)) list.push_back({slot.index, std::move(p), std::nullopt});
        }
    }

    SlotTable table;
    // This table holds every restored task of any kind, so waitState can link a process to a child
    // that is a timer, ramp or missile as well as to a process.
    for (const Restored& r : list) table[r.index] = r.process;
    for (const Restored& r : list)
        if (r.rec) waitState(st.script, *r.process, *r.rec, table);
    SlotTable out;
    for (const Restored& r : list)
        if (r.rec) out[r.index] = r.process;
    return out;
}

// The saved block number is one above the key in defs: block 3 is looked up as 2.
std::shared_ptr<ScriptProcess> GameSession::process(const Slot& slot, const Proc& rec, const Names& names) {
    World& w = *world_;
    ScriptVM& vm = *vm_;
    const std::string script = rec.script();
    const std::shared_ptr<ScriptFile> source = file(script);
    ScriptBlock* found = nullptr;
    if (source) {
        if (const auto def = source->defs.find(rec.block - 1); def != source->defs.end()) found = def->second;
    }
    if (!found) {
        w.warn("resume: slot " + std::to_string(slot.index) + ": block #" + std::to_string(rec.block) + " of " + script +
               " not found");
        return nullptr;
    }
    const std::shared_ptr<ScriptBlock> block = found->retain();

    ScriptContext ctx;
    // A curObj outside 1..names.count(), such as 0, falls back to objA.
    const std::int64_t c = rec.curObj >= 1 && rec.curObj <= names.count() ? rec.curObj : rec.objA;
    const std::optional<std::string> tag = names.tag(c);
    if (tag == "FIGR" || tag == "PLAY") ctx.curFig = names.name(c);
    if (tag == "ITEM") {
        const auto key = names.itemKeys.find(c);
        // An item prefers its itemKeys entry and otherwise uses its plain name.
        ctx.curItem = key != names.itemKeys.end() ? std::optional<std::string>(key->second) : names.name(c);
    }
    ctx.owner = "level";

    const std::shared_ptr<ScriptProcess> p = vm.adopt(block, vm.locate(block, rec.pc), optionalU32(slot.a, 56), ctx);
    // When adopt gives no process, the slot is dropped from the restore.
    if (!p) return nullptr;
    // Saved locals beyond kLocals are dropped; if fewer were saved, the remaining locals keep what
    // adopt gave them.
    for (std::size_t i = 0; i < rec.locals.size() && i < ScriptProcess::kLocals; ++i)
        p->locals[i] = ScriptValue::ofInt(signed32(rec.locals[i]));
    // An object without a name cannot be a camera; leaving it out keeps "" free to mean no camera.
    for (const std::int64_t n : rec.objs)
        if (std::optional<std::string> cam = names.name(n); cam && !cam->empty()) p->cameras.push_back(std::move(*cam));

    // A slot shorter than 16 bytes is neither suspended nor restarted on a timeline.
    if (slot.a.size() < 16) return p;
    p->suspended = (slot.a[14] & 1) != 0;
    if (rec.pc0 != rec.pc) {
        // The timeline statement the process was in is due again at once.
        const auto code = vm.code(block);
        const std::int64_t at = vm.locate(block, rec.pc0);
        const Ins& ins = code->ins()[static_cast<std::size_t>(at)];
        // For example, at tick 500 a statement stamped 120 gets timelineStart 380, so the elapsed
        // time equals its stamp.
        if (ins.ts) p->timelineStart = vm.tick - *ins.ts;
    }
    return p;
}

// Finds a loaded file whose stem matches regardless of case, or else loads "<STEM>.scr" from the
// library; it gives null when neither is found.
std::shared_ptr<ScriptFile> GameSession::file(const std::string& script) {
    const std::string wanted = stem(script);
    for (const std::shared_ptr<ScriptFile>& loaded : vm_->files)
        if (stem(loaded->name()) == wanted) return loaded;
    if (auto decoded = world_->resources->library().script(wanted + ".scr")) return vm_->load(std::move(decoded));
    return nullptr;
}

void GameSession::waitState(const ScriptDat& dat, ScriptProcess& p, const Proc& rec, const SlotTable& table) {
    World& w = *world_;
    const std::string name = p.block ? p.block->name : std::string();
    // Each link is either noSlot, a restored task to wait on, or a wait-task slot that gives a
    // wake tick; anything else only warns.
    for (const std::int64_t b : rec.l1) {
        if (b == noSlot) continue;
        const auto child = table.find(b);
        if (child == table.end()) {
            if (const std::optional<Slot> wait = dat.slot(b); wait && wait->vtable() == waitTaskClass) {
                // A WAIT in progress resumes with the ticks it had left.
                p.wake = satAdd(vm_->tick, optionalU16(wait->a, 64));
            } else {
                w.warn("resume: " + name + ": blocked on unknown task slot " + std::to_string(b));
            }
            continue;
        }
        const std::shared_ptr<ScriptProcess>& callee = child->second;
        vm_->waitFor(p, callee);
        // When pc and pc0 differ, only the wait link is kept and no CALL result is pending.
        if (rec.pc != rec.pc0) continue;
        // Stopped inside a statement: the CALL of the child collects its result when it ends.
        const std::string calleeName = latin1UpperCased(callee->block ? callee->block->name : std::string());
        const auto& ins = p.code->ins();
        // A pc outside the code gives no statement and so ends in the warning below.
        const ScriptStmt* stmt =
            p.pc >= 0 && p.pc < static_cast<std::int64_t>(ins.size()) ? ins[static_cast<std::size_t>(p.pc)].stmt : nullptr;
        std::optional<std::int64_t> id;
        // The first argument holding a matching CALL wins; both loops stop once an id is found.
        for (std::size_t i = 0; stmt && !id && i < stmt->args.size(); ++i) {
            for (const ScriptExpr* call : calls(stmt->args[i])) {
                if (call->s.str() != "CALL" || call->items.empty()) continue;
                const ScriptExpr& target = call->items[0];
                // The CALL's first argument must be a bare name equal, regardless of case, to the
                // callee's block name.
                if (target.kind != ScriptExpr::Kind::name || latin1UpperCased(target.s.str()) != calleeName) continue;
                id = call->id;
                break;
            }
        }
        // pending is keyed by the CALL expression's id, so that expression receives the child's
        // result.
        if (id) p.pending[*id] = callee;
        else
            w.warn("resume: " + name + ": CALL of " + (callee->block ? callee->block->name : std::string()) +
                   " not found at pc 0x" + fmt::format("{:x}", rec.pc));
    }
}

std::shared_ptr<ScriptProcess> GameSession::ramp(const Slot& slot) {
    const Bytes& a = slot.a;
    // These fixed offsets reach byte 82, so a ramp slot shorter than 83 bytes fails the load.
    const std::int64_t cur = s32(a, 69);
    const std::int64_t step = s16(a, 73);
    const std::int64_t end = s16(a, 75);
    const std::int64_t start = s16(a, 77);
    const std::int64_t period = u16(a, 79);
    const std::int64_t left = u16(a, 81);
    const std::int64_t handle = u32(a, 56);

    // The call site that made the ramp: the last one, in load order, with the same four numbers.
    const ScriptExpr* target = nullptr;
    const auto number = [](const ScriptExpr& e) { return e.kind == ScriptExpr::Kind::num ? std::optional(e.n) : std::nullopt; };
    // Every statement of every loaded file is scanned; a later match overwrites an earlier one.
    for (const std::shared_ptr<ScriptFile>& loaded : vm_->files) {
        for (const auto& block : loaded->blocks()) {
            for (const std::shared_ptr<ScriptStmt>& stmt : ScriptFile::walk(block->body)) {
                for (const ScriptExpr& arg : stmt->args) {
                    for (const ScriptExpr* call : calls(arg)) {
                        if (call->s.str() != "MODIFYVAREVERYNTH" || call->items.size() <= 4 ||
                            call->items[0].kind != ScriptExpr::Kind::variable)
                            continue;
                        // The call's arguments are in the order step, start, end, period, unlike
                        // the slot's order. A non-numeric argument gives no number, which never
                        // equals a saved value, so it never matches.
                        if (number(call->items[1]) == step && number(call->items[2]) == start &&
                            number(call->items[3]) == end && number(call->items[4]) == period)
                            target = &call->items[0];
                    }
                }
            }
        }
    }
    if (!target) {
        world_->warn(fmt::format("resume: MODIFYVAREVERYNTH task {}: no call site with args [\"{}\", \"{}\", \"{}\", \"{}\"]",
                                 handle, step, start, end, period));
        return nullptr;
    }
    // The saved start goes with it, so that the next save writes the ramp again.
    return vm_->adoptRamp(handle, *target, cur, left, step, end, period, start);
}

std::shared_ptr<ScriptProcess> GameSession::missile(const Slot& slot, const Names& names) {
    World& w = *world_;
    // Owner and item follow two lists of 16-bit entries whose counts are at a[24] and a[34]: with
    // 3 and 2 entries, lists is 10, the owner is at b[12] and the item at b[14].
    const std::int64_t lists = (u16(slot.a, 24) + u16(slot.a, 34)) * 2;
    const std::int64_t owner = u16(slot.b, lists + 2);
    const std::int64_t item = u16(slot.b, lists + 4);
    const std::int64_t handle = u32(slot.a, 56);
    const bool owned = u32(slot.a, 68) != 0;
    const std::int64_t dist = s32(slot.a, 72);
    const IntVec3 spin{s16(slot.a, 76), s16(slot.a, 78), s16(slot.a, 80)};

    std::string key;
    if (const auto known = names.itemKeys.find(item); known != names.itemKeys.end()) key = known->second;
    else key = names.name(item).value_or("");
    // Upper-casing both sides makes the match with world item keys case-insensitive; an item with
    // neither key nor name gives the empty key.
    key = latin1UpperCased(key);

    // Only a nonzero object tagged ITEM that has a record can be matched; any other object leads
    // to the warning.
    const ObjRec* rec = item != 0 && names.tag(item) == "ITEM" ? names.record(item) : nullptr;
    std::optional<std::string> existing;
    if (rec) {
        for (const std::string& k : w.items.keys()) {
            // World items that are already missiles are passed over.
            if (latin1UpperCased(k) == key && !dynamic_cast<const Missile*>(w.items.get(k)->get())) {
                existing = k;
                break;
            }
        }
    }
    if (!existing) {
        w.warn("resume: missile task " + std::to_string(handle) + ": item #" + std::to_string(item) + " not found");
        return nullptr;
    }

    auto m = std::make_shared<Missile>(*existing, latin1UpperCased(rec->name()));
    w.missileTypeProps(*m);
    const auto pos = rec->pos();
    m->pos = asDoubles(pos);
    m->setRows(rec->matrix());
    const auto vel = rec->velocity();
    m->vel = IntVec3{vel[0], vel[1], vel[2]};
    m->noCollide = (rec->flags() & ObjRec::flagCollisions) != 0;
    m->dist = dist;
    m->spin = spin;
    // The owner figure is set only when the owner number is nonzero, the word at 68 is nonzero,
    // and the name resolves to a figure in the world.
    if (owner != 0 && owned) {
        if (const std::optional<std::string> name = names.name(owner))
            if (const auto* fig = w.figures.get(*name)) m->ownerFig = *fig;
    }
    // The missile replaces the plain item under the same key.
    w.items.set(*existing, m);

    const std::shared_ptr<ScriptProcess> p = vm_->adoptNative("MISSILE", handle);
    // The missile and its native process share the saved handle.
    m->handle = handle;
    return p;
}

}  // namespace quarvane
