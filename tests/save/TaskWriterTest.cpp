// The task writer: the live tasks of the script machine as kernel objects of SCRIPT.DAT, copied from
// the class templates of GAMEDAT (suite TaskWriter).
#include <gtest/gtest.h>

#include <string>

#include "save/SaveWrite.h"
#include "support/Errors.h"
#include "support/MiniGame.h"
#include "support/SaveFolderBuilder.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::classNamePointer;
using testing::errorOf;
using testing::MiniGame;
using Words = std::vector<std::int64_t>;
using Task = SaveWrite::TaskState;

// This is the second half of every expected name pointer. ptr pairs it with the builder's offset
// for a class word, so a namePtrs entry matches only when the writer copied both words from
// GAMEDAT.
constexpr std::int64_t nameSegment = 0x2A5C;  // the builder's segment word

// A game folder with only GAMEDAT (MiniGame's, or a changed one) and the raw position scripts.
struct TaskFolder {
    // The optional change runs on MiniGame's GAMEDAT script builder after addGameDat and before
    // writeTo serialises it. A case can use it to remove or damage template objects; an empty
    // function leaves the shipped templates as they are.
    explicit TaskFolder(const std::function<void(testing::ScriptDatBuilder&)>& change = {}) {
        MiniGame game;
        game.addGameDat();
        if (change) change(game.gamedat->script);
        for (auto& [name, bytes] : MiniGame::positionScripts()) game.extraFiles.emplace_back("SCRIPT/" + name, bytes);
        game.writeTo(folder);
    }
    GameFolder game() const { return GameFolder(folder.path()); }

    // The template the writer builds on: a save in progress, whose slots from 6 on are dropped.
    ScriptDat templateDat = ScriptDat::parse(MiniGame::standardSave().script.file(), std::nullopt);

    // oids maps object names to ids, and motions maps object names to motion names. Both default
    // to empty, so most cases write tasks that refer to no object.
    SaveWrite::TaskScript write(const std::vector<Task>& tasks, const std::map<std::string, std::int64_t>& oids = {},
                                const std::map<std::string, std::string>& motions = {}) const {
        return SaveWrite::taskScriptDat(templateDat, game(), tasks, oids, motions);
    }

    testing::TempGameFolder folder;
};

// The name pointer the builder gives a class.
std::pair<std::int64_t, std::int64_t> ptr(std::uint16_t classWord) { return {classNamePointer(classWord), nameSegment}; }

// Builds a process object flagged as a timeline, at a chosen index and serial. It is used to place
// a 0x307F template where a case needs one.
testing::ScriptSlot timelineProcess(std::int64_t index, std::uint32_t serial) {
    testing::ProcessSlot p;
    p.index = index;
    p.serial = serial;
    p.timeline = true;
    return testing::processSlot(p);
}

// Reads the written bytes back with ScriptDat::parse, so the checks see the file as parsed rather
// than the writer's own structures.
ScriptDat parsed(const SaveWrite::TaskScript& result) { return ScriptDat::parse(result.bytes, std::nullopt); }

// Block 1 with pc 0 is a routine at the top of POS.SCP's first block; block 2 is its timeline TL.
Task process(std::int64_t handle, std::int64_t block = 1, std::int64_t pc = 0) {
    Task t(handle);
    t.script = "POS.SCP";
    t.block = block;
    t.pc = pc;
    return t;
}

// This task is written as a wait task and is counted under class 7 in
// RecountsClassesIdsAndLiveTasks.
Task timed(std::int64_t handle, std::int64_t ticks) {
    Task t(handle);
    t.timed = ticks;
    return t;
}

std::vector<std::int64_t> slotIndexes(const ScriptDat& dat) {
    std::vector<std::int64_t> out;
    for (const Slot& s : dat.slots) out.push_back(s.index);
    return out;
}

// The offset is in bytes, not words: word(s, 64) reads bytes 64 and 65.
std::int64_t word(const Slot& s, std::int64_t at) { return u16(s.a, at); }

TEST(TaskWriter, NoTasksKeepTheHandlersOnly) {
    const TaskFolder f;
    const SaveWrite::TaskScript result = f.write({});
    const ScriptDat dat = parsed(result);
    // With no tasks, only the template's slots 0 to 5 come out, byte for byte, and nextSerial is 1
    // because no serial was given out.
    EXPECT_EQ(slotIndexes(dat), (Words{0, 1, 2, 3, 4, 5}));
    for (const Slot& s : dat.slots) EXPECT_EQ(s.a, f.templateDat.slot(s.index)->a);
    EXPECT_EQ(dat.kernelFields().at("live_tasks"), 6);
    EXPECT_TRUE(result.serials.empty());
    EXPECT_EQ(result.nextSerial, 1);
    EXPECT_TRUE(result.motionSlots.empty());
    EXPECT_EQ(dat.namePtrs, f.templateDat.namePtrs);
    EXPECT_EQ(dat.ident, f.templateDat.ident);
    EXPECT_EQ(dat.activeList, f.templateDat.activeList);

    // The system's own SCRIPT.DAT: handlers, recounted, the bitmap and everything else kept.
    const ScriptDat system = ScriptDat::parse(SaveWrite::systemScriptDat(f.templateDat), std::nullopt);
    EXPECT_EQ(slotIndexes(system), (Words{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(system.kernelFields().at("live_tasks"), 6);
    Words counts(32, 0);
    for (std::size_t c = 1; c <= 6; ++c) counts[c] = 1;
    EXPECT_EQ(system.classCounts, counts);
    EXPECT_EQ(system.bitmap, f.templateDat.bitmap);
}

TEST(TaskWriter, LinksWaitsAsThePartsExample) {
    // A process in slot 6 that runs a WAIT (its wait task in slot 7) and waits for the task in slot 8.
    const TaskFolder f;
    Task waiting = process(1);
    waiting.wait = 5;
    waiting.blockers = {2};
    const SaveWrite::TaskScript result = f.write({waiting, timed(2, 3)});
    const ScriptDat dat = parsed(result);
    EXPECT_EQ(slotIndexes(dat), (Words{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    const Proc proc = *dat.slot(6)->proc();
    // l1 names the blocker 8 before the wait task 7, and l2 holds the same slots with 0x2000
    // added. Each list ends with 0x408.
    EXPECT_EQ(proc.l1, (Words{8, 7, 0x408}));
    EXPECT_EQ(proc.l2, (Words{0x2008, 0x2007, 0x408}));
    // Each waited-on task links back through 0x4000 plus 6, the waiting slot. The third field is 6
    // only for the wait task.
    EXPECT_EQ(dat.slot(7)->task(), (Slot::Task{{}, {0x4006, 0x408}, 6}));
    EXPECT_EQ(dat.slot(8)->task(), (Slot::Task{{}, {0x4006, 0x408}, 0}));

    // The list headers follow the lists; the word before each is the template's.
    const Slot six = *dat.slot(6);
    // Word 24 holds the length of l1 and word 34 the length of l2: 3 and 3 here, and 0 and 2 for
    // slot 7 below.
    EXPECT_EQ((Words{word(six, 22), word(six, 24), word(six, 26), word(six, 28), word(six, 30)}),
              (Words{0x1234, 3, 0, 0, 1}));
    EXPECT_EQ((Words{word(six, 32), word(six, 34), word(six, 40)}), (Words{0x1234, 3, 1}));
    const Slot seven = *dat.slot(7);
    EXPECT_EQ((Words{word(seven, 24), word(seven, 30), word(seven, 34), word(seven, 40)}), (Words{0, 0, 2, 1}));

    // The wait task: the process's ticks, owned (1 at 62), a serial above every handle.
    EXPECT_EQ((Words{word(seven, 2), word(seven, 60), word(seven, 62), word(seven, 64), word(seven, 66)}),
              (Words{7, 0, 1, 5, 5}));
    const Slot eight = *dat.slot(8);
    EXPECT_EQ((Words{word(eight, 2), word(eight, 62), word(eight, 64), word(eight, 66)}), (Words{8, 0, 3, 3}));
    // The process keeps its handle 1 as serial and the timed task its handle 2. The wait task
    // therefore gets 3, and nextSerial is 4.
    EXPECT_EQ(result.serials, (std::map<std::int64_t, std::int64_t>{{6, 1}, {7, 3}, {8, 2}}));
    EXPECT_EQ((Words{six.serial(), seven.serial(), eight.serial()}), (Words{1, 3, 2}));
    EXPECT_EQ(result.nextSerial, 4);
    EXPECT_EQ(dat.namePtrs[7], ptr(0x6677));
    EXPECT_EQ(dat.namePtrs[6], ptr(0x3031));
}

// Each process blocks the other, so each gets the other's slot in l1, and both its 0x4000 and
// 0x2000 forms in l2.
TEST(TaskWriter, TwoTasksBlockingEachOther) {
    const TaskFolder f;
    Task first = process(1);
    first.blockers = {2};
    Task second = process(2);
    second.blockers = {1, 99};  // a handle without a task adds no link
    const ScriptDat dat = parsed(f.write({first, second}));
    EXPECT_EQ(dat.slot(6)->proc()->l1, (Words{7, 0x408}));
    EXPECT_EQ(dat.slot(6)->proc()->l2, (Words{0x4007, 0x2007, 0x408}));
    EXPECT_EQ(dat.slot(7)->proc()->l1, (Words{6, 0x408}));
    EXPECT_EQ(dat.slot(7)->proc()->l2, (Words{0x4006, 0x2006, 0x408}));
}

// Six handler slots plus 94 tasks fill slots 0 to 99. A 95th task, a wait task or a motion task
// would each need one more.
TEST(TaskWriter, RefusesMoreTasksThanKernelSlots) {
    const TaskFolder f;
    std::vector<Task> tasks;
    for (std::int64_t h = 1; h <= 94; ++h) tasks.push_back(timed(h, 1));
    const ScriptDat dat = parsed(f.write(tasks));
    EXPECT_EQ(dat.slots.size(), 100u);
    EXPECT_EQ(dat.kernelFields().at("live_tasks"), 100);

    std::vector<Task> more = tasks;
    more.push_back(timed(95, 1));
    EXPECT_EQ(errorOf([&] { f.write(more); }), "more tasks than kernel slots");

    // A waiting process in slot 99 has no slot for its wait task.
    std::vector<Task> waiting(tasks.begin(), tasks.end() - 1);
    Task last = process(94);
    last.wait = 1;
    waiting.push_back(last);
    EXPECT_EQ(errorOf([&] { f.write(waiting); }), "more tasks than kernel slots");
    // Nor is there one for a motion task after 94 tasks.
    EXPECT_EQ(errorOf([&] { f.write(tasks, {{"HERO", 5}}, {{"HERO", "walk"}}); }), "more tasks than kernel slots");
}

// 70000 does not fit in 16 bits, so both tick words hold 65535. Slot 6 is timed(1, 70000), and
// slot 8 is the wait task of the process in slot 7.
TEST(TaskWriter, CapsTicksAt65535) {
    const TaskFolder f;
    Task waiting = process(2);
    waiting.wait = 70000;
    const ScriptDat dat = parsed(f.write({timed(1, 70000), waiting}));
    for (std::int64_t slot : {6, 8}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(word(*dat.slot(slot), 64), 65535);
        EXPECT_EQ(word(*dat.slot(slot), 66), 65535);
    }
}

// Byte 112 holds the local count, and the 32-bit word at 108 is 1 whenever that count is nonzero.
// Without nlocals the count is the size of locals (5); a declared count truncates the list (3) or
// pads it with zeros (10).
TEST(TaskWriter, WritesTheDeclaredLocals) {
    const TaskFolder f;
    const struct {
        std::optional<std::int64_t> nlocals;
        std::int64_t count, flag;
        Words locals;
    } cases[] = {
        {std::nullopt, 5, 1, {1, 2, 3, 4294967295, 5}},
        {3, 3, 1, {1, 2, 3}},
        {10, 10, 1, {1, 2, 3, 4294967295, 5, 0, 0, 0, 0, 0}},
        {0, 0, 0, {}},
        {300, 255, 1, {}},  // the count is one byte: the record keeps to it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Task t = process(1);
        // -1 is stored as a 32-bit value, so it reads back as 4294967295.
        t.locals = {1, 2, 3, -1, 5};
        t.nlocals = c.nlocals;
        const ScriptDat dat = parsed(f.write({t}));
        const Slot s = *dat.slot(6);
        EXPECT_EQ(s.a[112], c.count);
        EXPECT_EQ(u32(s.a, 108), c.flag);
        const Proc proc = *s.proc();
        EXPECT_EQ(static_cast<std::int64_t>(proc.locals.size()), c.count);
        // The 300 case lists no expected locals, so only its clamped count of 255 is checked.
        if (!c.locals.empty()) {
            EXPECT_EQ(proc.locals, c.locals);
        }
    }
}

TEST(TaskWriter, WritesAProcessFromItsTemplate) {
    const TaskFolder f;
    const Bytes text = MiniGame::positionScripts().at("POS.SCP");
    const std::string s(text.begin(), text.end());
    Task routine = process(7, 1, static_cast<std::int64_t>(s.find("X = ")));
    routine.script = "verylongscriptname.scp";  // no such file: a routine at depth 1
    routine.pc0 = 0x1234567;
    routine.cur = "HERO";
    routine.cameras = {"HALL", "NOWHERE", "DOOR"};
    routine.figIndex = 3;
    routine.suspended = true;
    Task inner = routine;
    inner.handle = 8;
    inner.script = "pos.scp";
    inner.suspended = false;
    inner.cur = "hero";  // looked up as it is
    Task timeline = process(9, 2, static_cast<std::int64_t>(s.find("Y = 2")));
    const std::map<std::string, std::int64_t> oids{{"HERO", 5}, {"HALL", 1}, {"DOOR", 4}};
    const ScriptDat dat = parsed(f.write({routine, inner, timeline}, oids));

    // The script name is upper-cased and cut to 12 characters plus a NUL, and since that file does
    // not exist, nesting byte 65 is 1. HERO gives objA and curObj 5. Of the three cameras, only
    // HALL and DOOR have ids, so objs is {1, 4}.
    const Slot a = *dat.slot(6);
    EXPECT_EQ(a.vtable(), 0x3031);
    EXPECT_EQ(a.a.size(), 3746u);
    // Word 2 holds the object's own slot index 6, and the serial is the handle 7.
    EXPECT_EQ(word(a, 2), 6);
    EXPECT_EQ(a.serial(), 7);
    EXPECT_EQ(word(a, 14), 0x0107);  // the template's flags with bit 0 = suspended
    EXPECT_EQ((Words{a.a[64], a.a[65], word(a, 66), word(a, 68), a.a[70], u32(a.a, 71)}), (Words{0xFF, 1, 3, 0, 0, 0}));
    EXPECT_EQ((Words{word(a, 113), word(a, 115)}), (Words{0, 0}));
    EXPECT_EQ(a.a[10], 0xA5);  // the template's own bytes stay
    EXPECT_EQ(a.a[150], 0);     // bytes 117 to 3706 are cleared
    EXPECT_EQ(a.a[3706], 0);
    EXPECT_EQ(a.a[3707], 0x5A);
    const Proc p = *a.proc();
    EXPECT_EQ(Bytes(p.scriptRaw.begin(), p.scriptRaw.end()), Bytes({'V', 'E', 'R', 'Y', 'L', 'O', 'N', 'G', 'S', 'C', 'R', 'I', 0}));
    EXPECT_EQ((Words{p.owner, p.objA, p.objB, p.curObj, p.waitSlot, p.block, p.label2, p.fileIdx, p.pc0}),
              (Words{0, 5, 0, 5, 0, 1, 0, 1000, 0x1234567}));
    EXPECT_EQ(p.objs, (Words{1, 4}));

    // pos.scp is found ignoring case, so nesting at the same pc is 2. Bit 0 of the flags is clear
    // because this copy is not suspended, and lower-case hero matches no key of oids, leaving
    // curObj 0.
    const Slot b = *dat.slot(7);
    EXPECT_EQ(b.vtable(), 0x3031);
    EXPECT_EQ(b.a[65], 2);  // inside "IF 1 {"
    EXPECT_EQ(word(b, 14), 0x0106);
    EXPECT_EQ(b.proc()->script(), "POS.SCP");
    EXPECT_EQ(b.proc()->curObj, 0);

    // Block 2 makes a timeline, built from the 3754-byte 0x307F template rather than the 3746-byte
    // 0x3031 one.
    const Slot c = *dat.slot(8);
    EXPECT_EQ(c.vtable(), 0x307F);
    EXPECT_EQ(c.a.size(), 3754u);
    EXPECT_EQ(c.a[65], 2);
    EXPECT_EQ(c.a[3753], 0x5A);
    EXPECT_EQ(dat.namePtrs[8], ptr(0x307F));
    EXPECT_EQ(c.proc()->blockName(f.game()), "TL");
}

// Process 3 in slot 8 records its first caller's slot 6, both at word 113 and as waitSlot, and
// that caller gets byte 70 set to 1. Slot 7 is called by nobody and keeps word 113 at 0. Handle 42
// has no task.
TEST(TaskWriter, RecordsTheFirstCaller) {
    const TaskFolder f;
    Task first = process(1);
    first.calls = {3};
    Task second = process(2);
    second.calls = {3, 42};
    const ScriptDat dat = parsed(f.write({first, second, process(3)}));
    EXPECT_EQ(dat.slot(6)->a[70], 1);
    EXPECT_EQ(dat.slot(8)->a[70], 0);
    EXPECT_EQ(word(*dat.slot(8), 113), 6);
    EXPECT_EQ(dat.slot(8)->proc()->waitSlot, 6);
    EXPECT_EQ(word(*dat.slot(7), 113), 0);
}

TEST(TaskWriter, WritesRampsAndMissiles) {
    const TaskFolder f;
    Task ramp(4);
    ramp.ramp = Task::Ramp{.cur = -70000, .step = -2, .end = 10, .start = 90, .period = 5, .left = 2};
    Task missile(9);
    missile.missile = Task::MissileTask{.item = "bolt", .owner = "hero", .range = 123456, .spin = {7, -8}};
    Task stray(10);
    stray.missile = Task::MissileTask{.item = "LOST", .owner = std::nullopt, .range = 1, .spin = {1, 2, 3, 4}};
    stray.timed = 5;  // a missile first
    const SaveWrite::TaskScript result = f.write({ramp, missile, stray}, {{"HERO", 5}, {"BOLT", 7}, {"", 9}});
    const ScriptDat dat = parsed(result);

    const Slot r = *dat.slot(6);
    EXPECT_EQ(r.vtable(), 0x2EA0);
    EXPECT_EQ(r.serial(), 4);
    // The ramp takes its start value (cur) as a signed 32-bit value at 69, its step as signed
    // 16-bit at 73, and end, start, period and left as words 75 to 81. It links to nothing.
    EXPECT_EQ((Words{s32(r.a, 69), s16(r.a, 73), word(r, 75), word(r, 77), word(r, 79), word(r, 81)}),
              (Words{-70000, -2, 10, 90, 5, 2}));
    EXPECT_EQ(r.task(), (Slot::Task{{}, {}, 0}));

    const Slot m = *dat.slot(7);
    EXPECT_EQ(m.a.size(), 86u);
    EXPECT_EQ((Words{m.vtable(), word(m, 2), m.type(), m.serial()}), (Words{0x47A9, 7, 0x10C, 9}));
    EXPECT_EQ(m.a[8], 9);       // from the motion task's first 56 bytes
    EXPECT_EQ(m.a[10], 0xA5);
    EXPECT_EQ((Words{u32(m.a, 60), u32(m.a, 64), u32(m.a, 68), u32(m.a, 72)}), (Words{0, 0, 1, 123456}));
    EXPECT_EQ((Words{s16(m.a, 76), s16(m.a, 78), s16(m.a, 80), u32(m.a, 82)}), (Words{7, -8, 0, 1}));
    // b carries the owner id 5 at byte 2 and the item id 7 at byte 4, both looked up upper-cased.
    // The range sits at 72, and the two spin values sit at 76 and 78, with the third spin word at
    // 80 left 0.
    EXPECT_EQ(m.b, (Bytes{0, 0, 5, 0, 7, 0}));
    EXPECT_EQ(dat.namePtrs[7], ptr(0x46F5));

    const Slot s = *dat.slot(8);
    EXPECT_EQ(s.vtable(), 0x47A9);
    // No owner looks up the empty name; an item without a number gives 0 and no flag.
    EXPECT_EQ((Words{u32(s.a, 68), u32(s.a, 82), s16(s.a, 80)}), (Words{1, 0, 3}));
    // Of the stray's four spin values only three are written, the count 3 landing at 80, and b
    // carries 9, the id given to the empty name.
    EXPECT_EQ(s.b, (Bytes{0, 0, 9, 0, 0, 0}));
}

TEST(TaskWriter, WritesMotionTasks) {
    const TaskFolder f;
    const std::string longName = "Walk_Slowly_Towards_The_Light_";  // 30 characters
    const SaveWrite::TaskScript result =
        f.write({timed(3, 1)}, {{"HERO", 5}, {"GUARD", 6}}, {{"HERO", longName}, {"GHOST", "float"}, {"GUARD", "STAND"}});
    const ScriptDat dat = parsed(result);
    // GHOST has no object id and gets no slot. GUARD and HERO take slots 7 and 8 in key order,
    // with serials 4 and 5 after the timed task's 3. The names are lower-cased and cut to 24
    // characters at offset 50, with byte 74 left 0.
    EXPECT_EQ(slotIndexes(dat), (Words{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(result.motionSlots, (std::map<std::string, std::int64_t>{{"GUARD", 7}, {"HERO", 8}}));
    EXPECT_EQ(result.serials, (std::map<std::int64_t, std::int64_t>{{6, 3}, {7, 4}, {8, 5}}));
    EXPECT_EQ(result.nextSerial, 6);
    const Slot hero = *dat.slot(8);
    EXPECT_EQ(hero.vtable(), 0x46F5);
    EXPECT_EQ(cString(hero.a, 50, 75), "walk_slowly_towards_the_");
    EXPECT_EQ((Words{hero.a[74], hero.a[75], hero.a[76], word(hero, 24), word(hero, 34)}), (Words{0, 1, 0, 0, 0}));
    EXPECT_EQ(hero.b, (Bytes{5, 0}));
    EXPECT_EQ(cString(dat.slot(7)->a, 50, 75), "stand");
}

TEST(TaskWriter, RecountsClassesIdsAndLiveTasks) {
    TaskFolder f;
    Task ramp(1);
    ramp.ramp = Task::Ramp{};
    const ScriptDat dat = parsed(f.write({ramp, timed(2, 1), timed(3, 1)}));
    Words counts(32, 0);
    for (std::size_t c = 1; c <= 6; ++c) counts[c] = 1;
    counts[7] = 2;  // wait tasks
    counts[8] = 1;  // the ramp
    EXPECT_EQ(dat.classCounts, counts);
    EXPECT_EQ(dat.kernelFields().at("live_tasks"), 9);
    // Ids: 0, the handlers' 1 to 6 and the templates' own (wait task 7, ramp 8).
    Bytes bitmap(16, 0);
    // Bit n of the bitmap marks id n, counting from the low bit of byte 0. The ids 0 to 7 fill
    // byte 0, and id 8 is bit 0 of byte 1. live_tasks is 6 + 3 = 9.
    bitmap[0] = 0xFF;
    bitmap[1] = 0x01;
    EXPECT_EQ(dat.bitmap, bitmap);

    // Ids beyond the template's bitmap are dropped.
    f.templateDat.bitmap = Bytes{0};
    // A one-byte bitmap holds only ids 0 to 7, so the ramp's id 8 is dropped. With no wait task,
    // bit 7 stays clear, giving 0x7F.
    EXPECT_EQ(parsed(f.write({ramp})).bitmap, Bytes{0x7F});
}

TEST(TaskWriter, NeedsUsableTemplates) {
    const std::string noTimeline = "the shipped GAMEDAT has no task of class 0x307f";
    const struct {
        const char* what;
        std::function<void(testing::ScriptDatBuilder&)> change;
    } cases[] = {
        {"none", [](auto& s) { std::erase_if(s.slots, [](const auto& slot) { return slot.index == 11; }); }},
        {"too short", [](auto& s) { s.slots.back().a.resize(3706); }},
        {"running", [](auto& s) { s.slots.back().a[65] = 2; }},
        {"with locals", [](auto& s) { s.slots.back().a[120] = 1; }},
        {"in the handlers' slots", [](auto& s) {
             std::erase_if(s.slots, [](const auto& slot) { return slot.index == 11 || slot.index == 5; });
             s.slots.push_back(timelineProcess(5, 1));
         }},
    };
    // Each change leaves no usable 0x307F template: it is removed, cut to 3706 bytes, set running
    // at byte 65, given byte 120, or found only at handler index 5. A block 2 process then fails,
    // while a block 1 routine still writes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TaskFolder f(c.change);
        EXPECT_EQ(errorOf([&] { f.write({process(1, 2, 100)}); }), noTimeline);
        EXPECT_NO_THROW(f.write({process(1, 1, 10)}));  // a routine process needs no timeline
    }
    // A later clean object serves when an earlier one is running.
    const TaskFolder later([](auto& s) {
        s.slots.back().a[65] = 2;
        s.slots.push_back(timelineProcess(12, 30));
    });
    // The clean template at index 12 wins over the running one, and the serial still comes from
    // handle 1, not the template's 30.
    EXPECT_EQ(parsed(later.write({process(1, 2, 100)})).slot(6)->serial(), 1);
    EXPECT_EQ(SaveWrite::taskTemplates(later.game()).slots.at(0x307F).index, 12);

    // Removing index 7 loses the 0x2EA0 template. Only a ramp needs it, so a timed task still
    // writes.
    const TaskFolder noRamp([](auto& s) { std::erase_if(s.slots, [](const auto& slot) { return slot.index == 7; }); });
    Task ramp(1);
    ramp.ramp = Task::Ramp{};
    EXPECT_EQ(errorOf([&] { noRamp.write({ramp}); }), "the shipped GAMEDAT has no task of class 0x2ea0");
    EXPECT_NO_THROW(noRamp.write({timed(1, 1)}));
}

TEST(TaskWriter, NeedsGameDat) {
    testing::TempGameFolder bare;
    const GameFolder game(bare.path());
    EXPECT_EQ(errorOf([&] { SaveWrite::taskTemplates(game); }), "GAMEDAT not found next to " + displayPath(bare.path()));
    const ScriptDat templ = ScriptDat::parse(testing::ScriptDatBuilder::handlers().file(), std::nullopt);
    // GAMEDAT is needed even with no tasks: taskScriptDat fails the same way as taskTemplates,
    // naming the folder.
    EXPECT_EQ(errorOf([&] { SaveWrite::taskScriptDat(templ, game, {}, {}, {}); }),
              "GAMEDAT not found next to " + displayPath(bare.path()));
}

TEST(TaskWriter, ReadsTheTemplatesOfGameDat) {
    const TaskFolder f;
    const SaveWrite::TaskTemplates t = SaveWrite::taskTemplates(f.game());
    std::vector<std::int64_t> classes;
    for (const auto& [word, slot] : t.slots) classes.push_back(word);
    // These are the six template classes, in ascending order of class word.
    EXPECT_EQ(classes, (Words{0x2EA0, 0x3031, 0x307F, 0x46F5, 0x47A9, 0x6677}));
    EXPECT_EQ(t.ptrs.size(), 12u);  // the handlers' classes too
    EXPECT_EQ(t.ptrs.at(0x9AA6), ptr(0x9AA6));
}

}  // namespace
}  // namespace quarvane
