// The task writer: every live task of the script machine becomes a kernel object in SCRIPT.DAT, in
// the form the game itself writes, copied from the class templates of the shipped save GAMEDAT.
#include <algorithm>
#include <charconv>

#include "formats/Latin1Case.h"
#include "save/SaveState.h"
#include "save/SaveWrite.h"
#include "save/ScriptPositions.h"

namespace quarvane {

namespace {

constexpr std::int64_t waitClass = 0x6677;
constexpr std::int64_t rampClass = 0x2EA0;
constexpr std::int64_t motionClass = 0x46F5;
constexpr std::int64_t missileClass = 0x47A9;
constexpr std::int64_t routineClass = 0x3031;
constexpr std::int64_t timelineClass = 0x307F;

constexpr std::int64_t handlerSlots = 6;  // slots 0 to 5: the kernel's own handlers, kept
constexpr std::int64_t listEnd = 0x408;   // ends a non-empty kernel list
constexpr std::int64_t waiterFlag = 0x4000;
constexpr std::int64_t awaitedFlag = 0x2000;
constexpr std::int64_t liveTasksAt = 16;  // kernel word "live_tasks"

const char* const tooManyTasks = "more tasks than kernel slots";

void putWord(Bytes& a, std::int64_t at, std::int64_t value) { put(a, at, le(value, 2)); }
void putLong(Bytes& a, std::int64_t at, std::int64_t value) { put(a, at, le(value, 4)); }

std::string hex(std::int64_t value) {
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    return std::string(digits, end);
}

// The byte at `at`, 0 past the end of the object (as the slot views read short objects).
std::int64_t byteOr0(const Bytes& a, std::int64_t at) {
    return at < static_cast<std::int64_t>(a.size()) ? a[static_cast<std::size_t>(at)] : 0;
}

// A task's `b` block: the words of list 1 and list 2, then the owner word.
Bytes taskB(const std::vector<std::int64_t>& l1, const std::vector<std::int64_t>& l2, std::int64_t owner) {
    Bytes b;
    for (std::int64_t word : l1) appendLe(b, word, 2);
    for (std::int64_t word : l2) appendLe(b, word, 2);
    appendLe(b, owner, 2);
    return b;
}

// Who waits for whom, as (waiter slot, awaited slot) in the order found.
struct WaitEdges {
    std::vector<std::pair<std::int64_t, std::int64_t>> edges;

    struct Lists {
        std::vector<std::int64_t> l1, l2;
    };
    // List 1: the slots this one waits for. List 2: the slots waiting for it (flagged 0x4000),
    // then those it waits for (flagged 0x2000). Each ends with 0x408 when it has anything.
    Lists lists(std::int64_t slot) const {
        Lists out;
        for (const auto& [waiter, awaited] : edges)
            if (waiter == slot) out.l1.push_back(awaited);
        for (const auto& [waiter, awaited] : edges)
            if (awaited == slot) out.l2.push_back(waiter | waiterFlag);
        for (const auto& [waiter, awaited] : edges)
            if (waiter == slot) out.l2.push_back(awaited | awaitedFlag);
        for (std::vector<std::int64_t>* list : {&out.l1, &out.l2})
            if (!list->empty()) list->push_back(listEnd);
        return out;
    }
};

// The class counts (byte 8 of each object, low five bits), the id bitmap (the template's length;
// id 0 and each object's id at byte 4, ids beyond it dropped) and the live-task count.
void recount(ScriptDat& dat, bool bitmap) {
    dat.classCounts.assign(32, 0);
    for (const Slot& slot : dat.slots) ++dat.classCounts[static_cast<std::size_t>(byteOr0(slot.a, 8) & 0x1F)];
    if (bitmap) {
        std::fill(dat.bitmap.begin(), dat.bitmap.end(), 0);
        auto mark = [&](std::int64_t id) {
            if (id / 8 < static_cast<std::int64_t>(dat.bitmap.size()))
                dat.bitmap[static_cast<std::size_t>(id / 8)] |= static_cast<std::uint8_t>(1u << (id % 8));
        };
        mark(0);
        for (const Slot& slot : dat.slots) mark(slot.group());
    }
    // A kernel record too short for the word has no such word (kernelFields reads it as 0).
    if (static_cast<std::int64_t>(dat.kernel.size()) >= liveTasksAt + 2)
        putWord(dat.kernel, liveTasksAt, static_cast<std::int64_t>(dat.slots.size()));
}

void keepHandlers(ScriptDat& dat) {
    std::erase_if(dat.slots, [](const Slot& slot) { return slot.index >= handlerSlots; });
}

// A script file read and scanned once per call.
struct ScannedScript {
    Bytes text;
    std::vector<ScriptBlockStart> starts;
};


using Task = SaveWrite::TaskState;
using Oids = std::map<std::string, std::int64_t>;

// A wait task's object: its ticks (at most 0xFFFF) in both tick words; 1 at 62 marks one owned by a
// waiting process.
Bytes waitObject(Bytes a, std::int64_t index, std::int64_t serial, const WaitEdges::Lists& lists, std::int64_t ticks,
                 bool owned) {
    putWord(a, 2, index);
    putLong(a, 56, serial);
    SaveWrite::setLists(a, lists.l1, lists.l2);
    const std::int64_t t = std::min<std::int64_t>(ticks, 0xFFFF);
    putWord(a, 64, t);
    putWord(a, 66, t);
    putWord(a, 60, 0);
    putWord(a, 62, owned ? 1 : 0);
    return a;
}

// A missile starts as a motion task does (the first 56 bytes of its template) and has a class of its
// own; `b` ends with the owner figure's and the item's object numbers.
std::pair<Bytes, Bytes> missileObject(const Bytes& motionTemplate, std::int64_t s, const Task& task,
                                      const WaitEdges::Lists& lists, const Oids& oids) {
    const Task::MissileTask& missile = *task.missile;
    Bytes a = slice(motionTemplate, 0, 56);
    a.resize(86, 0);
    putWord(a, 0, missileClass);
    putWord(a, 2, s);
    putWord(a, 6, 0x10C);
    putLong(a, 56, task.handle);
    SaveWrite::setLists(a, lists.l1, lists.l2);
    auto oid = [&](const std::string& name) {
        const auto found = oids.find(latin1UpperCased(name));
        return found == oids.end() ? 0 : found->second;
    };
    const std::int64_t ownerId = oid(missile.owner.value_or(""));
    const std::int64_t itemId = oid(missile.item);
    putLong(a, 60, 0);
    putLong(a, 64, 0);
    putLong(a, 68, ownerId != 0 ? 1 : 0);
    putLong(a, 72, missile.range);
    // A spin of fewer than three values writes 0 for the missing ones.
    for (std::size_t i = 0; i < 3; ++i)
        putWord(a, 76 + 2 * static_cast<std::int64_t>(i), i < missile.spin.size() ? missile.spin[i] : 0);
    putLong(a, 82, itemId != 0 ? 1 : 0);
    Bytes b = taskB(lists.l1, lists.l2, 0);
    appendLe(b, ownerId, 2);
    appendLe(b, itemId, 2);
    return {std::move(a), std::move(b)};
}

Bytes rampObject(Bytes a, std::int64_t s, const Task& task) {
    const Task::Ramp& ramp = *task.ramp;
    putWord(a, 2, s);
    putLong(a, 56, task.handle);
    SaveWrite::setLists(a, {}, {});
    putLong(a, 69, ramp.cur);
    putWord(a, 73, ramp.step);
    putWord(a, 75, ramp.end);
    putWord(a, 77, ramp.start);
    putWord(a, 79, ramp.period);
    putWord(a, 81, ramp.left);
    return a;
}

// A script process from a clean process template: its place (`script` upper case), nesting, calls,
// locals and objects.
std::pair<Bytes, Bytes> processObject(Bytes a, std::int64_t s, const Task& task, const std::string& script,
                                      const SaveWrite::Nesting& nesting, const WaitEdges::Lists& lists,
                                      std::int64_t callerSlot, const Oids& oids) {
    putWord(a, 2, s);
    putLong(a, 56, task.handle);
    SaveWrite::setLists(a, lists.l1, lists.l2);
    putWord(a, 14, (u16(a, 14) & ~std::int64_t{1}) | (task.suspended ? 1 : 0));
    putLong(a, 60, 0);
    a[64] = 0xFF;
    a[65] = static_cast<std::uint8_t>(nesting.depth);
    putWord(a, 66, task.figIndex);
    putWord(a, 68, 0);
    a[70] = task.calls.empty() ? 0 : 1;
    putLong(a, 71, 0);
    // The count is one byte in the object: more locals than it holds would leave the record longer
    // than the object says, and the save unreadable.
    const auto given = static_cast<std::int64_t>(task.locals.size());
    const std::int64_t n = std::clamp<std::int64_t>(task.nlocals.value_or(given), 0, 255);
    putLong(a, 108, n != 0 ? 1 : 0);
    a[112] = static_cast<std::uint8_t>(n);
    putWord(a, 113, callerSlot);
    putWord(a, 115, 0);
    std::fill(a.begin() + 117, a.begin() + 3707, 0);

    Proc proc;
    proc.l1 = lists.l1;
    proc.l2 = lists.l2;
    const auto cur = oids.find(task.cur);
    proc.objA = proc.curObj = cur == oids.end() ? 0 : cur->second;
    proc.waitSlot = callerSlot;
    proc.block = task.block;
    proc.scriptRaw = padded(clampedRange(latin1Bytes(script), 0, 12), 13);
    proc.fileIdx = 1000;
    proc.pc = task.pc;
    proc.pc0 = task.pc0;
    for (std::int64_t i = 0; i < n; ++i)
        proc.locals.push_back(i < given ? task.locals[static_cast<std::size_t>(i)] & 0xFFFFFFFF : 0);
    for (const std::string& camera : task.cameras)
        if (const auto found = oids.find(camera); found != oids.end()) proc.objs.push_back(found->second);
    return {std::move(a), proc.encode()};
}

}  // namespace

std::filesystem::path SaveWrite::gamedatFolder(const GameFolder& game) {
    const auto folder = game.gamedat();
    if (!folder) throw FormatError("GAMEDAT not found next to " + displayPath(game.url()));
    return *folder;
}

void SaveWrite::setLists(Bytes& a, const std::vector<std::int64_t>& l1, const std::vector<std::int64_t>& l2) {
    for (const auto& [base, list] : {std::pair{22, &l1}, std::pair{32, &l2}}) {
        putWord(a, base + 2, static_cast<std::int64_t>(list->size()));
        putWord(a, base + 4, 0);
        putWord(a, base + 6, 0);
        putWord(a, base + 8, list->empty() ? 0 : 1);
    }
}

SaveWrite::TaskTemplates SaveWrite::taskTemplates(const GameFolder& game) {
    const ScriptDat dat = SaveState::load(gamedatFolder(game), std::nullopt).script;
    TaskTemplates templates;
    for (const Slot& slot : dat.slots) {
        const std::int64_t word = slot.vtable();
        if (slot.index >= 0 && slot.index < static_cast<std::int64_t>(dat.namePtrs.size()))
            templates.ptrs[word] = dat.namePtrs[static_cast<std::size_t>(slot.index)];
        if (slot.index < handlerSlots || templates.slots.contains(word)) continue;
        const auto cls = slotClasses().find(word);
        // The writer patches known classes up to their full size; a shorter object cannot serve.
        if (cls != slotClasses().end() && static_cast<std::int64_t>(slot.a.size()) < cls->second.size) continue;
        if (slot.kind() == SlotKind::proc) {
            const Proc proc = *slot.proc();
            const bool clean = proc.l1.empty() && proc.l2.empty() && slot.a[112] == 0 && slot.a[65] == 1 &&
                               std::all_of(slot.a.begin() + 117, slot.a.begin() + 127,
                                           [](std::uint8_t b) { return b == 0; });
            if (!clean) continue;
        }
        templates.slots.emplace(word, slot);
    }
    return templates;
}

Bytes SaveWrite::systemScriptDat(const ScriptDat& templateDat) {
    ScriptDat dat = templateDat;
    keepHandlers(dat);
    recount(dat, false);
    return dat.encode();
}

SaveWrite::TaskScript SaveWrite::taskScriptDat(const ScriptDat& templateDat, const GameFolder& game,
                                               const std::vector<TaskState>& tasks, const Oids& oids,
                                               const std::map<std::string, std::string>& motions) {
    const TaskTemplates templates = taskTemplates(game);
    ScriptDat dat = templateDat;
    keepHandlers(dat);
    if (dat.namePtrs.size() < static_cast<std::size_t>(ScriptDat::nSlots))
        dat.namePtrs.resize(static_cast<std::size_t>(ScriptDat::nSlots), {0, 0});

    // Slots in task order from 6; a task that waits for time takes the next one for its wait task.
    std::map<std::int64_t, std::int64_t> slotOf, waitSlotOf;
    std::int64_t next = handlerSlots;
    for (const TaskState& task : tasks) {
        if (next >= ScriptDat::nSlots) throw FormatError(tooManyTasks);
        slotOf[task.handle] = next++;
        if (task.wait != 0) {
            if (next >= ScriptDat::nSlots) throw FormatError(tooManyTasks);
            waitSlotOf[task.handle] = next++;
        }
    }
    std::int64_t nextSerial = 1;
    for (const TaskState& task : tasks) nextSerial = std::max(nextSerial, task.handle + 1);

    WaitEdges wait;
    for (const TaskState& task : tasks) {
        const std::int64_t s = slotOf.at(task.handle);
        for (std::int64_t blocker : task.blockers)
            if (const auto found = slotOf.find(blocker); found != slotOf.end()) wait.edges.emplace_back(s, found->second);
        if (const auto found = waitSlotOf.find(task.handle); found != waitSlotOf.end())
            wait.edges.emplace_back(s, found->second);
    }
    std::map<std::int64_t, std::int64_t> callerOf;  // callee slot -> the first caller's slot
    for (const TaskState& task : tasks)
        for (std::int64_t callee : task.calls)
            if (const auto found = slotOf.find(callee); found != slotOf.end())
                callerOf.try_emplace(found->second, slotOf.at(task.handle));

    auto templateOf = [&](std::int64_t cls) -> const Bytes& {
        const auto found = templates.slots.find(cls);
        if (found == templates.slots.end())
            throw FormatError("the shipped GAMEDAT has no task of class 0x" + hex(cls));
        return found->second.a;
    };
    TaskScript result;
    auto add = [&](std::int64_t index, std::pair<Bytes, Bytes> blocks, std::int64_t serial, std::int64_t ptrClass) {
        dat.slots.push_back(Slot{index, std::move(blocks.first), std::move(blocks.second), std::nullopt});
        result.serials[index] = serial;
        if (const auto ptr = templates.ptrs.find(ptrClass); ptr != templates.ptrs.end())
            dat.namePtrs[static_cast<std::size_t>(index)] = ptr->second;
    };

    std::map<std::string, std::optional<ScannedScript>> scanned;  // by upper-case file name
    for (const TaskState& task : tasks) {
        const std::int64_t s = slotOf.at(task.handle);
        if (task.missile) {
            add(s, missileObject(templateOf(motionClass), s, task, wait.lists(s), oids), task.handle, motionClass);
        } else if (task.timed) {
            const WaitEdges::Lists lists = wait.lists(s);
            add(s,
                {waitObject(templateOf(waitClass), s, task.handle, lists, *task.timed, false),
                 taskB(lists.l1, lists.l2, 0)},
                task.handle, waitClass);
        } else if (task.ramp) {
            add(s, {rampObject(templateOf(rampClass), s, task), taskB({}, {}, 0)}, task.handle, rampClass);
        } else {
            // An unreadable file or an unknown block gives a routine process at depth 1.
            const std::string script = latin1UpperCased(task.script);
            Nesting nesting;
            const auto [entry, fresh] = scanned.try_emplace(script);
            if (fresh)
                if (std::optional<Bytes> text = readScriptFile(game, script)) {
                    std::vector<ScriptBlockStart> starts = scriptBlockStarts(*text);
                    entry->second = ScannedScript{std::move(*text), std::move(starts)};
                }
            if (entry->second) nesting = blockNestingIn(entry->second->text, entry->second->starts, task.block, task.pc);
            const std::int64_t cls = nesting.timeline ? timelineClass : routineClass;
            const auto caller = callerOf.find(s);
            add(s,
                processObject(templateOf(cls), s, task, script, nesting, wait.lists(s),
                              caller == callerOf.end() ? 0 : caller->second, oids),
                task.handle, cls);

            if (const auto w = waitSlotOf.find(task.handle); w != waitSlotOf.end()) {
                const WaitEdges::Lists lists = wait.lists(w->second);
                add(w->second,
                    {waitObject(templateOf(waitClass), w->second, nextSerial, lists, task.wait, true),
                     taskB(lists.l1, lists.l2, s)},
                    nextSerial, waitClass);
                ++nextSerial;
            }
        }
    }

    for (const auto& [figure, motion] : motions) {
        const auto oid = oids.find(figure);
        if (oid == oids.end()) continue;
        if (next >= ScriptDat::nSlots) throw FormatError(tooManyTasks);
        const std::int64_t m = next++;
        Bytes a = templateOf(motionClass);
        putWord(a, 2, m);
        putLong(a, 56, nextSerial);
        setLists(a, {}, {});
        put(a, 50, padded(clampedRange(latin1Bytes(latin1LowerCased(motion)), 0, 24), 25));
        a[75] = 1;
        a[76] = 0;
        add(m, {std::move(a), le(oid->second, 2)}, nextSerial, motionClass);
        result.motionSlots[figure] = m;
        ++nextSerial;
    }

    std::stable_sort(dat.slots.begin(), dat.slots.end(), [](const Slot& x, const Slot& y) { return x.index < y.index; });
    recount(dat, true);
    result.bytes = dat.encode();
    result.nextSerial = nextSerial;
    return result;
}

}  // namespace quarvane
