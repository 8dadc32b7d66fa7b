// The export of a running game for the save writer: globals, lists, figures, items, missiles,
// the script machine's tasks with their script positions, the keyboard hook and parked levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/ScriptCode.h"
#include "script/ScriptDetokenizer.h"
#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"
#include "support/ScriptWriter.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/World.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::I;
using testing::MiniGame;
using testing::S;
using testing::WorldHarness;
using Ints = std::vector<std::int64_t>;

// A session on a MiniGame level whose test scripts are tokenised like the game's own, so that
// their statements have byte offsets.
struct ExportGame : WorldHarness {
    explicit ExportGame(const std::string& level = MiniGame::arena)
        : WorldHarness(MiniGame::standard(), Start::built, level) {}

    // Encodes the text the way the game stores scripts and decodes it again, so that every
    // statement gets a byte offset. It then loads the result into the session's VM and returns the
    // file. It throws on the first load failure, or when loading added a duplicate block name.
    std::shared_ptr<ScriptFile> load(const std::string& text, const std::string& name = "Export.scr") {
        const Bytes bytes = testing::encodeScript(text);
        auto source = std::make_shared<DecodedScript>(ScriptDetokenizer(ScriptSymbols()).decode(bytes, name));
        // The duplicate count is taken before loading, so any entry added afterwards means one of
        // this file's block names was already in use.
        const std::size_t taken = vm().duplicates.size();
        auto file = vm().load(source);
        if (!file->failures.empty()) throw std::runtime_error(name + ": " + file->failures[0].message);
        if (vm().duplicates.size() != taken) throw std::runtime_error(name + ": block name taken: " + vm().duplicates.back().name);
        // The harness holds its own reference to each loaded file, for the rest of the test.
        files.push_back(file);
        return file;
    }
    // The offset of the n-th statement (0-based, in offset order) of the file whose word is `op`.
    static std::int64_t offset(const ScriptFile& file, const std::string& op, int n = 0) {
        for (const auto& at : file.positions())
            if (at.stmt->op == op && n-- == 0) return at.offset;
        throw std::runtime_error("no statement " + op);
    }
    // Searches the exported tasks by handle. A null result is how tests check that a process was
    // left out of the export.
    const SaveWrite::TaskState* task(const ExportedState& state, std::int64_t handle) const {
        for (const auto& t : state.tasks)
            if (t.handle == handle) return &t;
        return nullptr;
    }

    std::vector<std::shared_ptr<ScriptFile>> files;
};

// With no VM attached, every script-side value is empty, but the world's own lists, figures and
// items are still exported.
TEST(StateExport, WithoutScriptMachineTheScriptValuesAreEmpty) {
    testing::WorldGame g;  // a world of TITLE with no VM attached
    ASSERT_NE(g.world->figure(std::string(MiniGame::figure)), nullptr);
    g.world->logEntries.set("QUESTS", {"KEY_FOUND"});
    g.world->logEntryTimes["QUESTS"] = {40};
    const ExportedState state = g.world->exportState();
    EXPECT_TRUE(state.vars.empty());
    EXPECT_TRUE(state.tasks.empty());
    EXPECT_TRUE(state.droppedTasks.empty());
    // The level is exported with ".IFF" appended to the world's level name.
    EXPECT_EQ(state.level, "TITLE.IFF");
    // Each list entry is paired with its time stamp, here 40.
    EXPECT_EQ(state.lists, (std::vector<LogList>{{"QUESTS", {{"KEY_FOUND", 40}}}}));
    ASSERT_TRUE(state.figureStates.contains("HERO1"));
    EXPECT_TRUE(state.figureStates.at("HERO1").locals.empty());
    EXPECT_EQ(state.figureStates.at("HERO1").type, "HERO");
    EXPECT_EQ(state.figures.at("HERO1"), (Vec3d{10, 20, 0}));
    EXPECT_EQ(state.figureOrder, (std::vector<std::string>{"HERO1", "GUARD"}));
    EXPECT_EQ(state.itemOrder, (std::vector<std::string>{"KEY"}));
    // With no VM there are no object records, so the item's extra locals are empty.
    EXPECT_EQ(state.itemExtra.at("KEY"), (ExportedState::ItemExtra{"KEY", {}}));
    EXPECT_EQ(state.items.at("KEY").pos, (Vec3d{20, 20, 0}));
    EXPECT_TRUE(state.missiles.empty());
}

TEST(StateExport, GlobalsListsAndPlacedFigures) {
    ExportGame g;
    // Only integer globals are exported, under upper-case names: foo becomes FOO = 5, while the
    // text and list globals are dropped. _SCORE appears even though this test never sets it.
    g.vm().globals["foo"] = I(5);
    g.vm().globals["_name"] = S("text");
    g.vm().globals["_list"] = ScriptValue::ofList({I(1)});
    // Both the list name and the entry are upper-cased, and the entry's stamp comes out as 0 here.
    g.world().addLogEntry("quests", "key_found");
    g.world().logEntries.set("EMPTY", {"A", "B"});  // no stamps: an empty list
    // Three stamps against two entries: X gets 1, Y gets 2, and the third stamp is dropped.
    g.world().logEntryTimes["SHORT"] = {1, 2, 3};
    g.world().logEntries.set("SHORT", {"X", "Y"});  // paired up to the shorter list
    const auto guard1 = g.figure(MiniGame::guard1);
    const auto guard2 = g.figure(MiniGame::guard2);
    // A figure with no position is left out of figureOrder, figures and figureStates.
    guard2->pos.reset();
    g.world().setPlayerName(std::string("HERO"));
    // An enemy that names the player figure is exported as "PLAYER"; other names are upper-cased.
    guard1->enemy = "hero";
    guard1->aiType = "patrol";
    guard1->viewCams = std::vector<std::string>{"arena_n"};
    guard1->avoid = {{"post1", 300}};
    guard1->combat = true;
    guard1->hidden = true;
    guard1->noCollide = true;

    // flagGravity shows up in the flags below even though this test never sets it.
    const ExportedState state = g.world().exportState();
    EXPECT_EQ(state.vars.at("FOO"), 5);
    EXPECT_FALSE(state.vars.contains("_NAME"));
    EXPECT_FALSE(state.vars.contains("_LIST"));
    EXPECT_TRUE(state.vars.contains("_SCORE"));
    ASSERT_EQ(state.lists.size(), 3u);
    EXPECT_EQ(state.lists[0], (LogList{"QUESTS", {{"KEY_FOUND", 0}}}));
    EXPECT_EQ(state.lists[1], (LogList{"EMPTY", {}}));
    EXPECT_EQ(state.lists[2], (LogList{"SHORT", {{"X", 1}, {"Y", 2}}}));

    EXPECT_EQ(state.figureOrder, (std::vector<std::string>{"GUARD1"}));
    EXPECT_FALSE(state.figures.contains("GUARD2"));
    EXPECT_FALSE(state.figureStates.contains("GUARD2"));
    const SaveWrite::FigureState& f = state.figureStates.at("GUARD1");
    EXPECT_EQ(f.enemy, "PLAYER");
    EXPECT_EQ(f.ai, "PATROL");
    EXPECT_EQ(f.viewCams, (std::vector<std::string>{"ARENA_N"}));
    EXPECT_EQ(f.avoid, (std::vector<SaveWrite::FigureState::Avoid>{{"POST1", 300}}));
    EXPECT_EQ(f.flags, SaveWrite::flagGravity | SaveWrite::flagNoCollide | SaveWrite::flagHidden | SaveWrite::flagCombat);
    EXPECT_EQ(f.locals, (Ints{50, 0, 0, 0, 0, 50, 0, 0, 0, 0}));  // the level's hit points
    EXPECT_EQ(f.vel, (Ints{0, 0, 0}));
    // The foot offset comes from the figure's assets.
    EXPECT_EQ(f.foot, guard1->assets->footOffset);
    EXPECT_EQ(f.aiHandle, 0);
    EXPECT_EQ(state.player, "HERO");
}

TEST(StateExport, OneShotMotionsAreSavedAsTheirIdleStance) {
    ExportGame g;
    // TAUNT plays TAUNT1 and waits with FREEZE. TASK starts the same motion without waiting. DYING
    // plays DIE.
    g.load("{TAUNT\nMOTION TAUNT1 FREEZE\n}\n{TASK\nMOTION TAUNT1 CONTINUE\n}\n{DYING\nMOTION DIE FREEZE\n}\n");
    const auto guard1 = g.figure(MiniGame::guard1);
    const auto guard2 = g.figure(MiniGame::guard2);
    g.run("TAUNT", MiniGame::guard1);
    g.run("DYING", MiniGame::guard2);
    // Twelve ticks let TAUNT1 finish, and it does not loop.
    g.tick(12);
    ASSERT_EQ(guard1->motion, "TAUNT1");
    ASSERT_TRUE(guard1->finished);
    ASSERT_FALSE(guard1->loop);
    ASSERT_EQ(guard2->motion, "DIE");

    ExportedState state = g.world().exportState();
    const SaveWrite::FigureState& taunting = state.figureStates.at("GUARD1");
    // A finished one-shot motion is saved as the idle stance and not as a motion task.
    EXPECT_EQ(taunting.motion, "STAND");
    EXPECT_FALSE(taunting.motionTask);
    // The position carries the root height of STAND's first frame.
    EXPECT_EQ(taunting.pos, (Vec3d{(*guard1->pos)[0], (*guard1->pos)[1], (*guard1->pos)[2] + 900}));
    EXPECT_EQ(state.figureStates.at("GUARD2").motion, "STAND");  // 30 hit points: not dead

    // In combat the idle stance is ATK_STAND rather than STAND.
    guard1->combat = true;
    // After this record change GUARD2 counts as dead, so its DIE motion is kept.
    g.setRecord(MiniGame::guard2, 0, 50);
    state = g.world().exportState();
    EXPECT_EQ(state.figureStates.at("GUARD1").motion, "ATK_STAND");
    EXPECT_EQ(state.figureStates.at("GUARD2").motion, "DIE");
    g.vm().objects[g.world().objectKey(MiniGame::guard2)] = {S("gone")};  // not an integer: dead too
    EXPECT_EQ(g.world().exportState().figureStates.at("GUARD2").motion, "DIE");
    g.vm().objects[g.world().objectKey(MiniGame::guard2)] = {};  // an empty record: not dead
    EXPECT_EQ(g.world().exportState().figureStates.at("GUARD2").motion, "STAND");

    // A motion a script started without waiting runs as a task and is saved as it is.
    g.run("TASK", MiniGame::guard1);
    const SaveWrite::FigureState running = g.world().exportState().figureStates.at("GUARD1");
    EXPECT_EQ(running.motion, "TAUNT1");
    EXPECT_TRUE(running.motionTask);
}

TEST(StateExport, MissilesAreSavedAsMissilesOnlyWhileTheirTaskRuns) {
    ExportGame g(MiniGame::range);
    // The bolt is fired with spin 5 6 7. WAIT 100 keeps SHOOT running while the bolt is looked at.
    g.load("{SHOOT\n~0 = FIRE BOLT GUN AT 10 0 0 1 5 6 7\nWAIT 100\n}\n");
    const auto shooter = g.run("SHOOT");
    g.tick();
    const std::shared_ptr<Item> item = *g.world().items.get("BOLT");
    const auto bolt = std::dynamic_pointer_cast<Missile>(item);
    ASSERT_NE(bolt, nullptr);
    ASSERT_FALSE(bolt->dead);
    ASSERT_EQ(bolt->spin, (IntVec3{5, 6, 7}));
    // The owner is exported under this figure's name, ARCHER.
    bolt->ownerFig = g.figure(MiniGame::archer);
    g.vm().setObject("BOLT", {I(9), I(9)});  // a missile's locals are never saved
    // A text local is exported as 0, so CROSSBOW's extra becomes {4, 0}.
    g.vm().setObject("CROSSBOW", {I(4), S("x")});

    ExportedState state = g.world().exportState();
    // CROSSBOW comes before BOLT in itemOrder.
    EXPECT_EQ(state.itemOrder, (std::vector<std::string>{"CROSSBOW", "BOLT"}));
    // A missile's extra always holds ten zeros, whatever its object record says.
    EXPECT_EQ(state.itemExtra.at("BOLT"), (ExportedState::ItemExtra{"BOLT", Ints(10, 0)}));
    EXPECT_EQ(state.itemExtra.at("CROSSBOW"), (ExportedState::ItemExtra{"CROSSBOW", {4, 0}}));
    EXPECT_FALSE(state.missiles.contains("CROSSBOW"));
    ASSERT_TRUE(state.missiles.contains("BOLT"));
    EXPECT_EQ(state.missiles.at("BOLT").vel, (Ints{bolt->vel[0], bolt->vel[1], bolt->vel[2]}));
    // Both the bouncy and the reflective bits are set on this bolt.
    EXPECT_EQ(state.missiles.at("BOLT").flags, SaveWrite::flagBouncy | SaveWrite::flagReflective);
    EXPECT_EQ(state.items.at("BOLT").pos, bolt->pos);
    const SaveWrite::TaskState* flight = g.task(state, bolt->handle);
    ASSERT_NE(flight, nullptr);
    ASSERT_TRUE(flight->missile);
    EXPECT_EQ(flight->missile->item, "BOLT");
    EXPECT_EQ(flight->missile->owner, "ARCHER");
    // The saved range is the missile's dist.
    EXPECT_EQ(flight->missile->range, bolt->dist);
    EXPECT_EQ(flight->missile->spin, (Ints{5, 6, 7}));
    // The missile tasks follow the script processes.
    EXPECT_EQ(state.tasks.back().handle, bolt->handle);
    EXPECT_NE(g.task(state, shooter->handle), nullptr);

    // Once its task has ended it is neither a missile nor a plain item of the save.
    g.vm().finish(*g.vm().process(bolt->handle));
    state = g.world().exportState();
    EXPECT_TRUE(g.world().savedMissiles().empty());
    EXPECT_FALSE(state.missiles.contains("BOLT"));
    EXPECT_FALSE(state.itemExtra.contains("BOLT"));
    // The bolt stays in the plain item positions, but it no longer has extra locals.
    EXPECT_TRUE(state.items.contains("BOLT"));
    EXPECT_EQ(g.task(state, bolt->handle), nullptr);
}

TEST(StateExport, TimersAndRamps) {
    ExportGame g;
    // Three processes are timed: one for 3 ticks and two for 10.
    const std::int64_t due = g.vm().timedHandle(3);
    const std::int64_t later = g.vm().timedHandle(10);
    const std::int64_t waiting = g.vm().timedHandle(10);
    // A process that waits on another process is not exported at all.
    g.vm().waitFor(*g.vm().process(waiting), g.vm().procs.get(later));
    g.load("{RAMP\n~0 = MODIFYVAREVERYNTH _SCORE 2 1 30 4\nWAIT 100\n}\n");
    g.run("RAMP");
    g.tick(3);  // the first timer wakes in the tick that comes next

    const ExportedState state = g.world().exportState();
    ASSERT_NE(g.task(state, due), nullptr);
    // After 3 ticks the 3-tick timer still shows 1, because it wakes in the coming tick. The
    // 10-tick timer shows 10 - 3 = 7.
    EXPECT_EQ(g.task(state, due)->timed, 1);
    EXPECT_EQ(g.task(state, later)->timed, 7);
    EXPECT_EQ(g.task(state, waiting), nullptr);
    std::shared_ptr<ScriptProcess> rampProcess;
    // The ramp runs as its own process, and is found by its block's name.
    for (const auto& p : g.vm().processes())
        if (p->block->name == "MODIFYVAREVERYNTH") rampProcess = p;
    ASSERT_NE(rampProcess, nullptr);
    const SaveWrite::TaskState* saved = g.task(state, rampProcess->handle);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->ramp);
    // Started at 1 in tick 0, stepped to 3 at tick 4: at tick 3 it holds 1 with one tick left.
    EXPECT_EQ(*saved->ramp, (SaveWrite::TaskState::Ramp{1, 2, 30, 1, 4, 1}));
    // A ramp task carries no script name.
    EXPECT_TRUE(saved->script.empty());

    rampProcess->ramp.reset();  // a ramp without its record is not written
    EXPECT_EQ(g.task(g.world().exportState(), rampProcess->handle), nullptr);
}

TEST(StateExport, ScriptPositionsOfTasks) {
    ExportGame g;
    // WAITER declares three locals, sets slot 5 to 7, then waits. CALLER blocks on SLOW. MOVER
    // waits for a motion.
    const auto file = g.load("{WAITER\nLOCALVAR A\nLOCALVAR B\nLOCALVAR C\n~5 = 7\nWAIT 5\n_SCORE = 1\n}\n"
                             "{CALLER\n~1 = CALL SLOW\n_SCORE = 2\n}\n"
                             "{SLOW\nWAIT 10\n}\n"
                             "{MOVER\nMOTION TAUNT1\n_SCORE = 3\n}\n");
    g.figure(MiniGame::guard1);
    const auto waiter = g.run("WAITER", MiniGame::guard1);
    waiter->cameras = {"arena_n"};
    waiter->locals[7] = S("text");  // counts as 0
    const auto caller = g.run("CALLER");
    // Two of WAITER's five wait ticks pass before the export.
    g.tick(2);
    const auto walker = g.run("MOVER", MiniGame::guard1);
    ASSERT_FALSE(waiter->done);
    // CALLER has exactly one pending call, the SLOW process.
    ASSERT_EQ(caller->pending.size(), 1u);
    const std::int64_t slow = caller->pending.begin()->second->handle;

    ASSERT_FALSE(walker->done);
    const ExportedState state = g.world().exportState();
    const SaveWrite::TaskState* w = g.task(state, waiter->handle);
    ASSERT_NE(w, nullptr);
    // The source name "Export.scr" is exported upper-cased with the extension .SCP.
    EXPECT_EQ(w->script, "EXPORT.SCP");
    // The saved block number is the block's defid plus one.
    EXPECT_EQ(w->block, *waiter->block->defid + 1);
    // pc0 is the WAIT being resumed, and pc is the statement after it.
    EXPECT_EQ(w->pc0, ExportGame::offset(*file, "WAIT"));
    EXPECT_EQ(w->pc, ExportGame::offset(*file, "ASSIGN", 1));  // assignments 0 and 1 are WAITER's
    // 5 - 2 = 3 ticks are left to wait.
    EXPECT_EQ(w->wait, 3);
    // The text in slot 7 is saved as 0.
    EXPECT_EQ(w->locals, (Ints{0, 0, 0, 0, 0, 7, 0, 0, 0, 0}));
    // There are three LOCALVARs, but slot 5 is set, so the count reaches 5 + 1 = 6.
    EXPECT_EQ(w->nlocals, 6);
    EXPECT_EQ(w->cur, "GUARD1");
    // Camera names are upper-cased.
    EXPECT_EQ(w->cameras, (std::vector<std::string>{"ARENA_N"}));
    EXPECT_TRUE(w->blockers.empty());

    const SaveWrite::TaskState* c = g.task(state, caller->handle);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->pc, ExportGame::offset(*file, "ASSIGN", 2));  // the CALL statement runs again
    EXPECT_EQ(c->pc0, c->pc);
    EXPECT_EQ(c->blockers, (Ints{slow}));  // the pending call and the process waited on: once
    EXPECT_EQ(c->calls, (Ints{slow}));
    EXPECT_EQ(c->wait, 0);
    EXPECT_EQ(c->nlocals, 0);  // no LOCALVAR, no local set yet
    EXPECT_NE(g.task(state, slow), nullptr);

    const SaveWrite::TaskState* m = g.task(state, walker->handle);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(walker->waitPred);
    // Assignment 4 is "_SCORE = 3", the statement after MOTION in MOVER.
    EXPECT_EQ(m->pc, ExportGame::offset(*file, "ASSIGN", 4));
    EXPECT_EQ(m->pc0, m->pc);  // a wait condition: no statement to resume inside
    EXPECT_TRUE(state.droppedTasks.empty());
}

TEST(StateExport, ProcessesWhoseBlockCannotBeFoundAgainAreReported) {
    ExportGame g;
    const auto lost = g.load("{LOST\nWAIT 50\n}\n", "Lost.scr");
    const auto moved = g.load("{MOVED\nWAIT 50\n}\n", "Moved.scr");
    const auto a = g.run("LOST");
    const auto b = g.run("MOVED");
    // Removing the file's source, or its block definition, leaves a process with no script
    // position.
    lost->source.reset();
    moved->defs.erase(*b->block->defid);
    const ExportedState state = g.world().exportState();
    EXPECT_EQ(g.task(state, a->handle), nullptr);
    EXPECT_EQ(g.task(state, b->handle), nullptr);
    // Dropped tasks are reported with their handle and block name, in the order the processes were
    // started.
    EXPECT_EQ(state.droppedTasks,
              (std::vector<ExportedState::DroppedTask>{{a->handle, "LOST"}, {b->handle, "MOVED"}}));
    EXPECT_TRUE(b->block->file());  // nothing in the world changed
    EXPECT_FALSE(a->done);
}

TEST(StateExport, KeyboardHookIsTheLastTaskWithTheLargestHandle) {
    ExportGame g;
    const auto file = g.load("{HOOK\nLOCALVAR K\n_SCORE = 4\n}\n{EMPTY\n}\n{IDLE\nWAIT 50\n}\n");
    g.run("IDLE");
    // A timed process also counts toward the largest handle.
    g.vm().timedHandle(5);
    g.world().keyboardCaptured = true;
    g.world().show.keyHook = "HOOK";
    ExportedState state = g.world().exportState();
    ASSERT_FALSE(state.tasks.empty());
    const SaveWrite::TaskState& hook = state.tasks.back();
    EXPECT_TRUE(hook.hook);
    // The largest is taken over nextHandle and every task before the hook; the hook's handle is
    // one above it.
    std::int64_t largest = g.vm().nextHandle;
    for (std::size_t i = 0; i + 1 < state.tasks.size(); ++i) largest = std::max(largest, state.tasks[i].handle);
    EXPECT_EQ(hook.handle, largest + 1);
    EXPECT_EQ(hook.script, "EXPORT.SCP");
    // The hook starts at its block's first statement.
    EXPECT_EQ(hook.pc, ExportGame::offset(*file, "LOCALVAR"));
    EXPECT_EQ(hook.pc0, hook.pc);
    // The one LOCALVAR K gives nlocals 1; locals holds three zeros.
    EXPECT_EQ(hook.locals, (Ints{0, 0, 0}));
    EXPECT_EQ(hook.nlocals, 1);
    EXPECT_EQ(hook.wait, 0);

    g.world().show.keyHook = "EMPTY";  // a block without statements gives no hook task
    EXPECT_FALSE(g.world().exportState().tasks.back().hook);
    g.world().show.keyHook = "HOOK";
    // Without keyboard capture there is no hook task.
    g.world().keyboardCaptured = false;
    EXPECT_FALSE(g.world().exportState().tasks.back().hook);
}

TEST(StateExport, DeclaredLocals) {
    ExportGame g;
    g.load("{THREE\nLOCALVAR A\nLOCALVAR B\nIF _SCORE THEN LOCALVAR C\n}\n{MANY\nLOCALVAR A\nLOCALVAR B\n"
           "LOCALVAR C\nLOCALVAR D\nLOCALVAR E\nLOCALVAR F\nLOCALVAR G\nLOCALVAR H\nLOCALVAR I\nLOCALVAR J\n"
           "LOCALVAR K\n}\n");
    const ScriptBlock& three = *g.vm().blocks.at("THREE");
    const ScriptBlock& many = *g.vm().blocks.at("MANY");
    struct Case {
        const ScriptBlock* block;
        Ints locals;
        std::int64_t declared;
    };
    // The declared count is the larger of the block's LOCALVAR count, including a LOCALVAR under
    // IF, and the last nonzero slot plus one, capped at 10. For example, {1, 2, 0, 0} gives max(3,
    // 2) = 3, slot 7 = -1 gives 8, and twelve ones give 12 capped to 10.
    for (const Case& c : {Case{&three, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 6}, Case{&three, {1, 2, 0, 0}, 3},
                          Case{&three, {}, 3}, Case{&three, Ints(12, 1), 10}, Case{&many, {}, 10},
                          Case{&three, {0, 0, 0, 0, 0, 0, 0, -1}, 8}})
        EXPECT_EQ(World::declaredLocals(*c.block, c.locals), c.declared) << c.block->name << " " << c.locals.size();
}

TEST(StateExport, ItemStatesAndParkedLevels) {
    ExportGame g;
    // A held item is exported with its holder and slot, and with no position or matrix.
    auto lamp = std::make_shared<Item>("lamp", "LAMP", std::string("guard1"));
    lamp->slot = "LTHAND";
    auto key = std::make_shared<Item>("key", "KEY", std::nullopt);
    key->pos = Vec3d{1, 2, 3};
    key->matrix = Mat3::identity;
    const SaveWrite::ItemState lying = World::exportItemState(*key);
    EXPECT_EQ(lying.pos, (Vec3d{1, 2, 3}));
    // The identity matrix is exported as three rows.
    EXPECT_EQ(lying.matrix, (std::vector<std::vector<double>>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(World::exportItemState(*lamp), (SaveWrite::ItemState{"guard1", "LTHAND", std::nullopt, std::nullopt}));

    // LAMP appears twice in the parked list but only once in the order, which keeps first
    // appearance: LAMP, then KEY.
    const std::vector<ParkedItem> parked{{lamp, {I(1), S("x"), I(3)}}, {key, {}}, {lamp, {I(1)}}};
    ExportedState::OtherLevel level = g.world().levelItemStates("CELLAR", parked);
    EXPECT_EQ(level.order, (std::vector<std::string>{"LAMP", "KEY"}));
    EXPECT_EQ(level.states.at("KEY"), lying);
    EXPECT_EQ(level.extra.at("KEY"), (ExportedState::ItemExtra{"KEY", {}}));
    EXPECT_EQ(level.extra.at("LAMP").type, "LAMP");
    // Item states alone carry no figures.
    EXPECT_FALSE(level.figures);
    EXPECT_TRUE(level.figureOrder.empty());

    // Leaving the arena for TITLE parks its figures and items under its name.
    g.figure(MiniGame::guard1);
    g.world().addItem(std::make_shared<Item>("torch", "TORCH", std::nullopt))->pos = Vec3d{5, 6, 7};
    // The torch's object record {2, 7} becomes its extra locals when the level is parked.
    g.vm().setObject("torch", {I(2), I(7)});
    g.tick();
    // Loading TITLE parks the arena's items and figures under the name ARENA.
    g.world().loadObjects(MiniGame::title, {}, {});
    ASSERT_EQ(g.world().level, "TITLE");
    const ExportedState state = g.world().exportState();
    ASSERT_TRUE(state.otherLevels.contains("ARENA"));
    const ExportedState::OtherLevel& arena = state.otherLevels.at("ARENA");
    EXPECT_EQ(arena.order, (std::vector<std::string>{"TORCH"}));
    EXPECT_EQ(arena.states.at("TORCH").pos, (Vec3d{5, 6, 7}));
    EXPECT_EQ(arena.extra.at("TORCH"), (ExportedState::ItemExtra{"TORCH", {2, 7}}));
    ASSERT_TRUE(arena.figures);
    EXPECT_TRUE(arena.figures->contains("GUARD1"));
    EXPECT_EQ(arena.figureOrder, (std::vector<std::string>{"GUARD1", "GUARD2"}));
    // The current level is now TITLE, exported as TITLE.IFF.
    EXPECT_EQ(state.level, "TITLE.IFF");
}

}  // namespace
}  // namespace quarvane
