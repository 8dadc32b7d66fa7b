/*
 * Tests the script virtual machine from three sides: how it hands statements and function calls to
 * an engine, how it schedules processes across ticks, and how it evaluates expressions and assigns
 * to locals, globals and object records. Small helpers build statements by hand, while
 * ScriptMachine pairs a VM with a recording engine and parses script text. Most tests spawn a
 * block, which runs at once unless told not to, then advance ticks and compare the engine's call
 * log, process fields and warnings. A randomized test checks that the run loop's fast paths leave
 * exactly the state that plain stepping does, by comparing a text dump of both machines after
 * every tick.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/IntMath.h"
#include "script/ScriptParser.h"
#include "script/ScriptText.h"
#include "script/ScriptVM.h"
#include "support/RandomScript.h"
#include "support/ScriptMachine.h"

namespace quarvane {
namespace {

using E = ScriptExpr;
using V = ScriptValue;
using testing::I;
using testing::S;
using Stmts = ScriptStmtList;

// Builds a hand-made statement with the given arguments; ts is passed through as the fourth
// constructor argument and the last one is left empty.
std::shared_ptr<ScriptStmt> st(std::string op, std::vector<E> args = {}, std::optional<std::int64_t> ts = std::nullopt) {
    // Shared by every call in the test binary, so each statement gets a distinct line number,
    // counting up from 1 in the order statements are built.
    static std::int64_t line = 0;
    return std::make_shared<ScriptStmt>(std::move(op), std::move(args), ++line, ts, std::nullopt);
}
// ASSIGN keeps the target and value as its two arguments and the operator ("=", "+=", "/=", ...)
// separately in aop.
std::shared_ptr<ScriptStmt> assignStmt(E target, std::string aop, E value) {
    auto s = st("ASSIGN", {std::move(target), std::move(value)});
    s->aop = std::move(aop);
    return s;
}
// A label carries its name as a name expression, which is what JUMP and engine gotoLabel values
// resolve against.
std::shared_ptr<ScriptStmt> label(std::string name) { return st("LABEL", {E::name(std::move(name))}); }

using testing::ScriptMachine;

// Parsing accepts only the exact raw strings, so the longer spelling "function" gives no kind.
TEST(ScriptEngine, CallKindRawValues) {
    EXPECT_EQ(rawValue(CallKind::stmt), "stmt");
    EXPECT_EQ(rawValue(CallKind::function), "func");
    EXPECT_EQ(callKind("stmt"), CallKind::stmt);
    EXPECT_EQ(callKind("func"), CallKind::function);
    EXPECT_EQ(callKind("function"), std::nullopt);
}

// Shows which calls reach the engine and when: statements before a WAIT are logged at the spawn
// tick, and the rest at the tick the WAIT ends.
TEST(ScriptEngine, RecordsWorldStatementsAndAnswersFunctions) {
    // The second map presets engine answers: only the exact name COORDX answers 42, and any other
    // function answers 0.
    ScriptMachine m({}, {{"COORDX", I(42)}});
    m.block("MAIN", {st("PLAYSOUND", {E::name("BANG"), E::num(3)}), st("WAIT", {E::num(2)}),
                     assignStmt(E::local(0), "=", E::call("COORDX", {}, 1)),
                     assignStmt(E::local(1), "=", E::call("coordx", {}, 2)),
                     assignStmt(E::local(2), "=", E::call("HEALTH", {E::str("A")}, 3)), st("DONE", {E::local(0)})});
    // Two empty ticks move the clock to 2, so the spawn below runs at tick 2; WAIT 2 then sets
    // wake to 4, which runTicks(3) reaches by walking ticks 2, 3 and 4.
    m.vm.tickOnce();
    m.vm.tickOnce();
    const auto p = m.spawn("MAIN");  // runs at once, at tick 2, up to the WAIT
    m.vm.runTicks(3);
    using Entry = RecordingEngine::Entry;
    const std::vector<Entry> expected = {
        {2, "MAIN", CallKind::stmt, "PLAYSOUND", {S("BANG"), I(3)}},
        {4, "MAIN", CallKind::function, "COORDX", {}},
        {4, "MAIN", CallKind::function, "coordx", {}},
        {4, "MAIN", CallKind::function, "HEALTH", {S("A")}},
        {4, "MAIN", CallKind::stmt, "DONE", {I(42)}},
    };
    EXPECT_EQ(m.engine->log(), expected);
    // Lowercase coordx is not matched to COORDX and HEALTH has no preset answer, so both locals
    // receive 0.
    EXPECT_EQ(p->locals[1], I(0));
    EXPECT_EQ(p->locals[2], I(0));
    EXPECT_TRUE(p->done);
    // The engine keeps a pointer back to the VM that drives it.
    EXPECT_EQ(m.engine->vm(), &m.vm);
}

// An engine subclass that overrides call receives statements and functions alike; since it never
// calls the base, nothing is logged, and the VM clears the engine's back pointer when it is
// destroyed.
TEST(ScriptEngine, SubclassReceivesTheCallsAndVmReferenceExpires) {
    struct World : RecordingEngine {
        ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                         ScriptProcess& process) override {
            seen.push_back(name);
            (void)kind, (void)args, (void)process;
            return I(7);
        }
        std::vector<std::string> seen;
    };
    auto world = std::make_shared<World>();
    {
        ScriptVM vm(world);
        auto file = std::make_shared<ScriptFile>("W.scr");
        ScriptBlock& b = file->addBlock(std::make_unique<ScriptBlock>("MAIN", "routine", 1, std::nullopt));
        b.body = {st("HELLO"), assignStmt(E::variable("_x"), "=", E::call("ASK", {}, 1))};
        // retain gives the VM shared ownership of the block under its name; a spawn looks the
        // block up there.
        vm.blocks["MAIN"] = b.retain();
        // The block is found despite the lowercase name, and the spawn runs it at once, so both
        // calls have been seen before any tick.
        vm.spawn(S("main"));
        EXPECT_EQ(world->seen, (std::vector<std::string>{"HELLO", "ASK"}));
        // The answer 7 from the function call is stored under the global's name.
        EXPECT_EQ(vm.globals.at("_x"), I(7));
        EXPECT_TRUE(world->log().empty());
        EXPECT_EQ(world->vm(), &vm);
    }
    EXPECT_EQ(world->vm(), nullptr);
}

// Only a RecordingEngine is asked for a process referent and told when each walk ends; the
// referent is requested after the spawn context has been applied.
TEST(ScriptEngine, ReferentsAndEndOfWalkReachOnlyRecordingEngines) {
    struct World : RecordingEngine {
        std::shared_ptr<void> processReferent(ScriptProcess& p) override {
            return std::make_shared<std::string>(p.owner + "/" + std::to_string(p.handle));
        }
        void endOfWalk() override { ++walks; }
        int walks = 0;
    };
    auto world = std::make_shared<World>();
    ScriptVM vm(world);
    auto file = std::make_shared<ScriptFile>("W.scr");
    ScriptBlock& b = file->addBlock(std::make_unique<ScriptBlock>("MAIN", "routine", 1, std::nullopt));
    b.body = {st("WAIT", {E::num(5)})};
    vm.blocks["MAIN"] = b.retain();
    // The context's first field becomes the current figure and its third the owner, which the
    // referent reads together with handle 1.
    const auto p = vm.spawn(S("MAIN"), {}, ScriptContext{"HERO", std::nullopt, "global"});
    EXPECT_EQ(*std::static_pointer_cast<std::string>(p->referent), "global/1");  // seen with its context
    EXPECT_EQ(p->curFig, "HERO");
    vm.runTicks(3);
    world->setPaused(true);
    vm.runTicks(3);
    // Only the three unpaused ticks end a walk; paused ticks do not call endOfWalk.
    EXPECT_EQ(world->walks, 3);

    // Any engine will do; one that is no RecordingEngine simply gets neither call.
    struct Plain : ScriptEngine {
        ScriptValue call(CallKind, const std::string&, const std::vector<ScriptValue>&, ScriptProcess&) override {
            return I(1);
        }
    };
    ScriptVM plain(std::make_shared<Plain>());
    plain.blocks["MAIN"] = b.retain();
    // A plain engine gives no referent, but the block still runs.
    EXPECT_EQ(plain.spawn(S("MAIN"))->referent, nullptr);
    plain.runTicks(6);
    // WAIT 5 ends within six ticks, and the finished process is removed from the table.
    EXPECT_EQ(plain.tick, 6);
    EXPECT_TRUE(plain.processes().empty());
}

// Covers the initial globals, the default engine, warning deduplication, handle numbering, spawn
// defaults and the process table.
TEST(ScriptVMState, ConstructionWarningsAndTable) {
    ScriptMachine m({{"_door", 0}, {"_lives", 3}});
    // Integer initial values become integer script values under the same names.
    EXPECT_EQ(m.vm.globals, (std::map<std::string, V>{{"_door", I(0)}, {"_lives", I(3)}}));
    ScriptVM bare;  // makes its own recording engine
    EXPECT_NE(dynamic_cast<RecordingEngine*>(&bare.engine()), nullptr);

    m.vm.runTicks(5);
    m.vm.warn("odd");
    m.vm.runTicks(4);
    m.vm.warn("odd");
    m.vm.warn("other");
    // Each warning is stored with its tick prefix, but a message already seen is not stored again,
    // even at a later tick.
    EXPECT_EQ(m.vm.warnings, (std::vector<std::string>{"tick 5: odd", "tick 9: other"}));

    m.block("IDLE", {st("WAIT", {E::num(100)})});
    // Block lookup ignores case, so all three spawns find IDLE.
    const auto a = m.spawn("IDLE"), b = m.spawn("idle"), c = m.spawn("IDLE");
    // A failed spawn warns and does not use up a handle, so nextHandle is still 4 after handles 1
    // to 3.
    EXPECT_EQ(m.spawn("NOPE"), nullptr);
    EXPECT_EQ(m.vm.warnings.back(), "tick 9: unknown block 'NOPE'");
    EXPECT_EQ(std::vector<std::int64_t>({a->handle, b->handle, c->handle}), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(m.vm.nextHandle, 4);
    const ScriptVM& vm = m.vm;
    // Spawn defaults: owner "level", return value 0, and at least ten locals, all 0.
    EXPECT_EQ(b->owner, "level");
    EXPECT_EQ(b->retval, I(0));
    EXPECT_EQ(b->locals[9], I(0));
    // wake is the current tick plus the wait: 9 + 100.
    EXPECT_EQ(b->wake, 9 + 100);

    m.vm.procs.remove(7);  // not in the table: nothing
    m.vm.procs.remove(2);
    EXPECT_EQ(vm.process(2), nullptr);
    EXPECT_EQ(vm.processes(), (std::vector<std::shared_ptr<ScriptProcess>>{a, c}));
    m.vm.registerProcess(b);  // registered again: appended after the others
    m.vm.registerProcess(a);  // already present: keeps its place
    EXPECT_EQ(vm.processes(), (std::vector<std::shared_ptr<ScriptProcess>>{a, c, b}));
}

// While the engine is paused, ticks neither run processes nor advance the clock, so BEEP plays at
// 0 and 1 and then, after resuming, at 2 and 3.
TEST(ScriptVMScheduling, PausedEngineFreezesTheTick) {
    ScriptMachine m;
    m.block("TICKER", {label("TOP"), st("BEEP"), st("WAIT", {E::num(1)}), st("JUMP", {E::name("TOP")})});
    m.spawn("TICKER");
    m.vm.runTicks(2);
    m.engine->setPaused(true);
    m.vm.runTicks(5);
    EXPECT_EQ(m.vm.tick, 2);
    m.engine->setPaused(false);
    m.vm.runTicks(2);
    EXPECT_EQ(m.vm.tick, 4);
    EXPECT_EQ(m.ticksOf("BEEP"), (std::vector<std::int64_t>{0, 1, 2, 3}));
}

// Square brackets make SHOW a timeline whose time offsets count from the tick of its first offset
// statement; here 1:00 is 30 ticks.
TEST(ScriptVMScheduling, TimelineOffsetsCountFromTheFirstOffsetStatement) {
    ScriptMachine m;
    m.load("[SHOW\nMUSIC 9\n0:00 MUSIC 0\n1:00 MUSIC 30\n2:00 MUSIC 60\nMUSIC 61\n]\n");
    m.vm.runTicks(4);
    // The false flag registers the process without running it, so nothing is logged until the
    // tick-4 walk.
    const auto p = m.vm.spawn(S("SHOW"), {}, std::nullopt, false);
    EXPECT_TRUE(m.engine->log().empty());
    m.vm.runTicks(100);
    std::vector<std::pair<std::int64_t, V>> calls;
    for (const auto& entry : m.engine->log()) calls.emplace_back(entry.tick, entry.args.at(0));
    // MUSIC 9 and "0:00" run at tick 4; "1:00" is 4 + 30 = 34 and "2:00" is 4 + 60 = 64; MUSIC 61
    // has no offset and follows at once at 64.
    EXPECT_EQ(calls, (std::vector<std::pair<std::int64_t, V>>{{4, I(9)}, {4, I(0)}, {34, I(30)}, {64, I(60)}, {64, I(61)}}));
    EXPECT_TRUE(p->done);
}

// A loop without a wait is cut off once its statement budget is spent and forced to yield until
// the next tick; the warning text is stored only once although both ticks exhaust the budget.
TEST(ScriptVMScheduling, RunawayLoopSpendsItsBudgetAndWarnsOnce) {
    ScriptMachine m;
    m.load("{SPIN\n:TOP\n~0 += 1\nJUMP TOP\n}\n");
    const auto p = m.vm.spawn(S("SPIN"), {}, std::nullopt, false);
    m.vm.tickOnce();
    // 99,999 instructions alternate the increment and the jump, beginning with the increment.
    EXPECT_EQ(p->locals[0], I(50000));
    // The forced yield sets wake to the next tick, 1.
    EXPECT_EQ(p->wake, 1);
    m.vm.tickOnce();  // resumes at the jump it stopped before
    // The second run begins with the jump, so its 99,999 instructions hold only 49,999 increments.
    EXPECT_EQ(p->locals[0], I(50000 + 49999));
    EXPECT_EQ(m.vm.warnings, (std::vector<std::string>{"tick 0: SPIN: statement budget exhausted (runaway loop?), forcing a yield"}));
}

// A SUSPENDWHILE on a handle ties the waiter to that process; the waiter runs in the tick after
// the one in which the awaited process ends.
TEST(ScriptVMScheduling, WaiterLaterInTheTableResumesOnTheNextTick) {
    ScriptMachine m;
    m.block("A", {st("WAIT", {E::num(3)})});
    m.block("B", {st("SUSPENDWHILE", {E::local(0)}), st("RESUMED")});
    const auto a = m.spawn("A");                  // handle 1, ends in the walk of tick 3
    const auto b = m.spawn("B", {I(a->handle)});  // handle 2, waits for A
    // The handle in local 0 was resolved to the live process A.
    EXPECT_EQ(b->waitOn, a);
    m.vm.runTicks(5);
    EXPECT_EQ(m.ticksOf("RESUMED"), (std::vector<std::int64_t>{4}));

    // Ended between ticks by the world: the waiter runs in the next tick as usual.
    const auto c = m.spawn("A");
    const auto d = m.spawn("B", {I(c->handle)});
    // Stopping a process detaches its waiters at once, clearing both waitOn and hold, and they run
    // in the next walk (tick 5).
    m.vm.stop(*c);
    EXPECT_EQ(d->waitOn, nullptr);
    EXPECT_FALSE(d->hold);
    m.vm.tickOnce();
    EXPECT_EQ(m.ticksOf("RESUMED"), (std::vector<std::int64_t>{4, 5}));

    // Waiting on a process that has ended, or on a text, continues at once.
    m.spawn("B", {I(c->handle)});
    // The spawn runs at once and passes the SUSPENDWHILE on the ended c immediately, adding a
    // third RESUMED.
    EXPECT_EQ(m.ticksOf("RESUMED").size(), 3u);
}

// Covers IF/ELSE and SWITCH fall-through; each round spawns PICK with local 0 = 0 and also runs a
// second process with local 0 set to the round's value.
TEST(ScriptVMScheduling, ConditionsAndSwitches) {
    ScriptMachine m;
    m.load("{PICK\n"
           "IF ~0 > 1 THEN MUSIC 100\nELSE MUSIC 200\n"
           "SWITCH ~0\n{\n"
           "CASE 1:\nMUSIC 1\nBREAK\n"
           "CASE 2:\nMUSIC 2\n"
           "CASE \"two\":\nMUSIC 3\nBREAK 7\n"
           "DEFAULT:\nMUSIC 4\n"
           "}\nMUSIC 5\n}\n");
    std::vector<std::vector<std::int64_t>> played;
    // Traced: 2 > 1 gives 100 and CASE 2 falls through to CASE "two" (2, 3); "two" > 1 is false,
    // since a string compares below a number, giving 200, 3; 9 matches no case, so 100, 4.
    for (const V& arg : {I(1), I(2), V::ofStr("two"), I(9)}) {
        const std::size_t before = m.engine->log().size();
        // Spawn arguments fill the locals from index 0, and this process runs immediately.
        m.vm.spawn(S("PICK"), {I(0)});
        const auto p = m.vm.spawn(S("PICK"), {arg}, std::nullopt, false);
        p->locals[0] = arg;
        // run executes the process at once, outside a tick walk.
        m.vm.run(*p);
        std::vector<std::int64_t> music;
        for (std::size_t i = before; i < m.engine->log().size(); ++i) music.push_back(m.engine->log()[i].args.at(0).asInt());
        played.push_back(music);
    }
    // The first run of each round has local 0 = 0: the else branch and the default.
    EXPECT_EQ(played, (std::vector<std::vector<std::int64_t>>{{200, 4, 5, 200, 1, 5},
                                                              {200, 4, 5, 100, 2, 3, 5},
                                                              {200, 4, 5, 200, 3, 5},
                                                              {200, 4, 5, 100, 4, 5}}));
    // BREAK 7 still leaves the switch, and its warning appears only once although two rounds reach
    // it.
    EXPECT_EQ(m.vm.warnings, (std::vector<std::string>{"tick 0: PICK:13: BREAK 7 != innermost switch index 0"}));

    // Conditions and switch values missing from hand-made statements count as 0.
    auto bare = st("IF");
    bare->then = Stmts{st("MUSIC", {E::num(6)})};
    auto sw = st("SWITCH");
    sw->then = Stmts{st("CASE", {E::num(0)}), st("MUSIC", {E::num(7)})};
    m.block("BARE", {bare, sw});
    const std::size_t before = m.engine->log().size();
    m.spawn("BARE");
    ASSERT_EQ(m.engine->log().size(), before + 1);
    EXPECT_EQ(m.engine->log().back().args, std::vector<V>{I(7)});
}

// Waits near the int64 limit: a maximal wait saturates at kInt64Max instead of overflowing, and a
// seconds wait whose tick count wraps resumes on the very next tick.
TEST(ScriptVMScheduling, WaitsAtTheEdgesOfTheTickRange) {
    ScriptMachine m;
    m.block("LONG", {st("WAIT", {E::num(kInt64Max)}), st("NEVER")});
    m.block("WRAP", {st("WAIT", {E::num(kInt64Max / 30 + 1), E::name("seconds")}), st("SOON")});  // n x 30 wraps below 1
    m.block("SELF", {st("SUSPENDWHILE", {E::call("ME", {}, 1)}), st("NEVER")});
    // SELF is the third process spawned, so ME answers its own handle and SELF waits on itself.
    m.engine->returns()["ME"] = I(3);
    m.vm.runTicks(5);
    const auto a = m.spawn("LONG");
    m.spawn("WRAP");
    const auto self = m.spawn("SELF");
    // 5 + kInt64Max would overflow, so wake is clamped to the maximum.
    EXPECT_EQ(a->wake, kInt64Max);
    m.vm.runTicks(3);
    // Spawned at tick 5, WRAP resumes at tick 6.
    EXPECT_EQ(m.ticksOf("SOON"), (std::vector<std::int64_t>{6}));
    EXPECT_TRUE(m.ticksOf("NEVER").empty());
    EXPECT_EQ(self->waitOn, self);
    m.vm.stop(*self);  // leaves no reference cycle behind (the leak checker would report one)
    EXPECT_EQ(self->waitOn, nullptr);
}

// An engine can steer a process through its fields: gotoLabel jumps, yieldNow yields, waitPred
// holds it until the predicate is true, and ended finishes it.
TEST(ScriptVMScheduling, EngineDrivenEndYieldGotoAndWaitCondition) {
    struct World : RecordingEngine {
        ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                         ScriptProcess& p) override {
            if (name == "STOP") p.ended = true, p.gotoLabel = "TOP";
            if (name == "PAUSE") p.yieldNow = true;
            // AGAIN jumps back to TOP on its first two calls only, so it runs three times in all.
            if (name == "AGAIN" && ++again < 3) p.gotoLabel = "TOP";
            if (name == "HOLD") p.waitPred = [this] { return open; };
            return RecordingEngine::call(kind, name, args, p);
        }
        int again = 0;
        bool open = false;
    };
    auto world = std::make_shared<World>();
    ScriptVM vm(world);
    auto file = std::make_shared<ScriptFile>("W.scr");
    ScriptBlock& b = file->addBlock(std::make_unique<ScriptBlock>("MAIN", "routine", 1, std::nullopt));
    b.body = {label("TOP"), st("AGAIN"), st("PAUSE"), st("HOLD"), st("STOP"), st("NEVER")};
    vm.blocks["MAIN"] = b.retain();
    const auto p = vm.spawn(S("MAIN"));
    // AGAIN loops twice to TOP, then PAUSE yields.
    EXPECT_EQ(world->log().size(), 4u);
    vm.tickOnce();  // HOLD installs the condition and yields
    vm.runTicks(3);
    // While open is false the condition keeps HOLD's process parked, so nothing further is logged.
    EXPECT_EQ(world->log().back().name, "HOLD");
    world->open = true;
    vm.tickOnce();  // STOP ends the process although it also asked for a jump
    EXPECT_EQ(world->log().back().name, "STOP");
    EXPECT_TRUE(p->done);
    EXPECT_TRUE(vm.processes().empty());
}

// A process marked as scene is ended at the start of a walk once the engine reports the scene
// gone.
TEST(ScriptVMScheduling, SceneProcessesEndWhenTheSceneIsOver) {
    struct World : RecordingEngine {
        bool sceneAlive() const override { return alive; }
        bool alive = true;
    };
    auto world = std::make_shared<World>();
    ScriptVM vm(world);
    auto file = std::make_shared<ScriptFile>("W.scr");
    ScriptBlock& b = file->addBlock(std::make_unique<ScriptBlock>("LOOP", "routine", 1, std::nullopt));
    b.body = {label("TOP"), st("TICK"), st("WAIT", {E::num(1)}), st("JUMP", {E::name("TOP")})};
    vm.blocks["LOOP"] = b.retain();
    const auto p = vm.spawn(S("LOOP"));
    p->scene = true;
    vm.runTicks(2);
    world->alive = false;
    vm.tickOnce();
    EXPECT_TRUE(p->done);
    // TICK ran at ticks 0 and 1; at tick 2 the dead scene ended the process before it ran.
    EXPECT_EQ(world->log().size(), 2u);
}

// A jumpOn watch on a global releases a waiting process and sends it to the watched position when
// the global changes.
TEST(ScriptVMScheduling, FiringWatchReleasesAWait) {
    ScriptMachine m({{"_door", 0}});
    m.block("A", {st("WAIT", {E::num(1000)})});
    m.block("B", {st("SUSPENDWHILE", {E::local(0)}), st("NEVER"), label("OPENED"), st("OPENED")});
    const auto a = m.spawn("A");
    const auto b = m.spawn("B", {I(a->handle)});
    // The watch names the global, the code it belongs to and the instruction position to jump to.
    b->jumpOn = ScriptProcess::JumpOn{"_door", b->code, 2};
    m.vm.runTicks(3);
    EXPECT_TRUE(m.engine->log().empty());
    // setGlobal folds the name's case, so the watch on _door fires.
    m.vm.setGlobal("_DOOR", I(1));
    m.vm.tickOnce();
    EXPECT_EQ(m.ticksOf("OPENED"), (std::vector<std::int64_t>{3}));
    // Once the watch fires, B is no longer among A's waiters and its watch is cleared.
    EXPECT_TRUE(a->waiters.empty());
    EXPECT_FALSE(b->jumpOn);
}

// JUMPON DOOR watches the global _door; a write made during the same run, whether direct or inside
// a called block, diverts the process before its next instruction, so MUSIC 1 never plays.
TEST(ScriptVMScheduling, WatchFiresBeforeTheNextInstructionOfTheSameRun) {
    // The process itself, or a process it calls, sets the watched variable.
    for (const char* setter : {"_door = 1", "~0 = CALL OPENER"}) {
        SCOPED_TRACE(setter);
        ScriptMachine m({{"_door", 0}});
        m.load(std::string("{GATE\nJUMPON DOOR OPENED\n") + setter +
               "\nMUSIC 1\n:OPENED\nMUSIC 2\n}\n{OPENER\n_door = 1\nRETURN 0\n}\n");
        const auto p = m.spawn("GATE");
        EXPECT_TRUE(m.ticksOf("MUSIC") == std::vector<std::int64_t>{0});
        EXPECT_EQ(m.argsOf("MUSIC"), std::vector<std::vector<V>>{{I(2)}});
        EXPECT_TRUE(p->done);
    }
}

// When the process jumps while an engine wait condition is installed it yields with wake 1, then
// continues at the label in the next tick, as open is already true.
TEST(ScriptVMScheduling, JumpUnderAWaitConditionYieldsUntilTheNextTick) {
    struct World : RecordingEngine {
        ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                         ScriptProcess& p) override {
            if (name == "GO") p.gotoLabel = "THERE";  // a statement
            if (name == "GO" || name == "FADE") p.waitPred = [this] { return open; };  // FADE: a function
            return RecordingEngine::call(kind, name, args, p);
        }
        bool open = true;
    };
    // An engine jump, and a JUMP statement reached while the engine's condition is installed.
    for (const char* script : {"{P\nGO\nMUSIC 1\n:THERE\nMUSIC 2\n}\n",
                               "{P\n~0 = FADE\nJUMP THERE\nMUSIC 1\n:THERE\nMUSIC 2\n}\n"}) {
        SCOPED_TRACE(script);
        auto world = std::make_shared<World>();
        ScriptMachine m(world, {});
        m.load(script);
        const auto p = m.spawn("P");
        EXPECT_EQ(p->wake, 1);
        EXPECT_TRUE(m.ticksOf("MUSIC").empty());
        m.vm.runTicks(3);
        EXPECT_EQ(m.ticksOf("MUSIC"), std::vector<std::int64_t>{1});
        EXPECT_EQ(m.argsOf("MUSIC"), std::vector<std::vector<V>>{{I(2)}});
    }
}

// Scene processes end with the scene whether they wait on a process, on a condition or on time,
// while a process outside the scene keeps running.
TEST(ScriptVMScheduling, WaitingSceneProcessesEndWithTheScene) {
    struct World : RecordingEngine {
        ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                         ScriptProcess& p) override {
            if (name == "FREEZE") p.waitPred = [] { return false; };
            return RecordingEngine::call(kind, name, args, p);
        }
        bool sceneAlive() const override { return alive; }
        bool alive = true;
    };
    auto world = std::make_shared<World>();
    ScriptMachine m(world, {});
    m.load("{LONG\nWAIT 1000\n}\n{ONPROC\nSUSPENDWHILE ~0\n}\n{ONCOND\nFREEZE\n}\n{LATER\nWAIT 1000\n}\n");
    const auto longer = m.spawn("LONG");
    std::vector<std::shared_ptr<ScriptProcess>> scene{m.spawn("ONPROC", {I(longer->handle)}), m.spawn("ONCOND"),
                                                      m.spawn("LATER")};
    for (const auto& p : scene) p->scene = true;
    m.vm.runTicks(2);
    world->alive = false;
    m.vm.tickOnce();
    for (const auto& p : scene) EXPECT_TRUE(p->done) << p->block->name;
    EXPECT_FALSE(longer->done);
    // The ended waiter is either no longer listed or listed only as expired or done.
    EXPECT_TRUE(longer->waiters.empty() || longer->waiters[0].expired() || longer->waiters[0].lock()->done);
}

TEST(ScriptVMScheduling, ListsTooDeepToUseAreNotBuilt) {
    // One statement per pass wraps the list in itself; before the limit this overflowed the stack
    // comparing the old value with the new one.
    ScriptMachine m({{"_g", 0}});
    // Each pass wraps _g in one more list level.
    m.load("{DEEP\n:T\n_g = (_g 0)\nJUMP T\n}\n");
    m.spawn("DEEP");
    m.vm.runTicks(2);
    // The list depth never exceeds kMaxListDepth, because a list that would is replaced by 0 with
    // a warning.
    EXPECT_LE(m.vm.globals.at("_g").depth(), ScriptVM::kMaxListDepth);
    ASSERT_EQ(m.vm.warnings.size(), 2u);
    EXPECT_EQ(m.vm.warnings[0], "tick 0: DEEP:3: list nested deeper than 64 levels or holding more than 4096 values; 0 used");
    // Doubling reaches the value limit long before the depth limit.
    ScriptMachine wide({{"_g", 0}});
    // Each pass doubles the number of values, so the value count limit is what stops this one.
    wide.load("{WIDE\n:T\n_g = (_g _g)\nJUMP T\n}\n");
    wide.spawn("WIDE");
    EXPECT_LE(wide.vm.globals.at("_g").count(), ScriptVM::kMaxListCount);
    EXPECT_EQ(wide.vm.warnings.at(0), "tick 0: WIDE:3: list nested deeper than 64 levels or holding more than 4096 values; 0 used");
}

// Runs every variant both with and without fast paths; B is process 2, and C stops it while still
// inside the statement that reached C.
TEST(ScriptVMScheduling, ProcessKilledByAProcessItStartsEndsWithThatStatement) {
    // B wakes in tick 1 and starts C, which kills B: nothing after the starting statement runs,
    // however the statement reaches C.
    const char* starts[] = {"~3 = PROCESS C", "IF PROCESS(C) THEN MUSIC 4", "_g = PROCESS C", "~3 = CALL C",
                            "IF CALL(C) = 0 THEN MUSIC 4", "PROCESS(C)"};
    for (const bool fast : {true, false}) {
        for (const char* start : starts) {
            SCOPED_TRACE(std::string(start) + (fast ? "" : ", fast paths off"));
            ScriptMachine m({{"_h", 0}, {"_g", 0}, {"_n", 0}});
            m.vm.fastPaths = fast;
            m.load(std::string("{A\n_h = PROCESS B\n}\n{B\nWAIT 1\n") + start +
                   "\n_n += 1\nMUSIC 5\n}\n{C\nKILLPROCESS _h\n}\n");
            const auto a = m.spawn("A");
            // A spawns B at once, so B holds handle 2 and _h stores that handle.
            const auto b = m.vm.procs.get(2);
            ASSERT_TRUE(a->done && b);
            m.vm.runTicks(2);
            EXPECT_TRUE(b->done);
            // _n += 1 never ran, so no change record exists for it.
            EXPECT_TRUE(testing::changesOf(m.vm, "_n").empty());
            EXPECT_TRUE(m.engine->log().empty());
            EXPECT_TRUE(m.vm.processes().empty());
        }
    }
}

namespace {

// Everything a run of scripts can change that tickOnce leaves behind, as text: the tick, the next
// handle, the globals, the change records, warnings and engine calls made since `seen` (which it
// advances), and every live process with its position, locals and waits.
struct Seen {
    // Counts of change records, warnings and engine calls already printed, so each dump shows only
    // what is new.
    std::size_t changes = 0, warnings = 0, calls = 0;
};
// Builds the dump compared across the two machines; anything missing from it cannot be compared.
std::string stateOf(const ScriptMachine& m, Seen& seen) {
    const ScriptVM& vm = m.vm;
    std::string out = "tick " + std::to_string(vm.tick) + ", next handle " + std::to_string(vm.nextHandle) + "\n";
    for (const auto& [name, value] : vm.globals) out += name + " = " + pyRepr(value) + "\n";
    for (; seen.changes < vm.changes.size(); ++seen.changes) {
        const ScriptVM::Change& c = vm.changes[seen.changes];
        out += "change " + std::to_string(c.tick) + " " + c.name + " " + pyRepr(c.old) + " -> " + pyRepr(c.value) + "\n";
    }
    for (; seen.warnings < vm.warnings.size(); ++seen.warnings) out += "warning " + vm.warnings[seen.warnings] + "\n";
    const auto& log = m.engine->log();
    for (; seen.calls < log.size(); ++seen.calls) {
        const RecordingEngine::Entry& e = log[seen.calls];
        out += "call " + std::to_string(e.tick) + " " + e.block + " " + e.name + " " + pyRepr(V::ofList(e.args)) + "\n";
    }
    const auto handleOf = [](const std::shared_ptr<ScriptProcess>& p) { return p ? std::to_string(p->handle) : "-"; };
    for (const auto& p : vm.processes()) {
        out += "process " + std::to_string(p->handle) + " " + p->block->name + " pc " + std::to_string(p->pc) + " wake " +
               std::to_string(p->wake) + (p->suspended ? " suspended" : "") + (p->waitPred ? " condition" : "") +
               " on " + handleOf(p->waitOn) + " hold " + (p->hold ? std::to_string(*p->hold) : "-") + " timeline " +
               (p->timelineStart ? std::to_string(*p->timelineStart) : "-") + " returns " + pyRepr(p->retval) + " locals";
        for (const V& local : p->locals) out += " " + pyRepr(local);
        out += " waiters";
        for (const auto& w : p->waiters) out += " " + handleOf(w.lock());
        out += " calls";
        for (const auto& [id, callee] : p->pending) out += " " + std::to_string(id) + ":" + handleOf(callee);
        std::vector<std::int64_t> counts;  // LOOP counters, by instruction of each machine's own code
        for (const auto& entry : p->loops) counts.push_back(entry.second);
        // Counters are keyed by instructions of each machine's own code, so only their sorted
        // values can be compared between machines.
        std::sort(counts.begin(), counts.end());
        out += " loops";
        for (const std::int64_t c : counts) out += " " + std::to_string(c);
        out += "\n";
    }
    return out;
}

// A world whose FIRE ends the process of the handle it is given, whose FREEZE statement and FADE
// function make the caller wait two ticks on a condition, and whose GO jumps to a label.
struct KillingWorld : RecordingEngine {
    ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                     ScriptProcess& p) override {
        // The base call logs first, so the call is recorded even when it then stops a process.
        ScriptValue answer = RecordingEngine::call(kind, name, args, p);
        ScriptVM* machine = vm();
        if (name == "FIRE" && !args.empty() && args[0].isInt()) {
            // An unknown handle leaves the base answer unchanged.
            if (ScriptProcess* target = machine->process(args[0].asInt())) {
                machine->stop(*target);
                answer = I(1);
            }
        } else if (name == "FREEZE" || name == "FADE") {
            // The condition becomes true once the VM's clock reaches two ticks after the call.
            const std::int64_t until = machine->tick + 2;
            p.waitPred = [machine, until] { return machine->tick >= until; };
        } else if (name == "GO" && !args.empty()) {
            p.gotoLabel = pyStr(args[0]);
        }
        return answer;
    }
};

}  // namespace

TEST(ScriptVMScheduling, FastPathsRunRandomScriptsAsPlainStepsDo) {
    // Each script runs on two machines, one with the run loop's fast paths and one without; after
    // the start (every block registered in order, none run) and after every tick both must hold
    // the same state. The low statement budget keeps loops without waits cheap, and a script that
    // has started many processes is left there: it only repeats itself.
    constexpr int kScripts = 2000, kTicks = 8;
    for (int n = 0; n < kScripts; ++n) {
        // Seeding with the script number makes every failing script reproducible from n.
        testing::RandomScript random(static_cast<std::uint64_t>(n));
        const std::string text = random.text();
        std::vector<std::unique_ptr<ScriptMachine>> machines;
        for (const bool fast : {true, false}) {
            // Each machine gets its own world, and both start from the same variables and the same
            // script text.
            machines.push_back(std::make_unique<ScriptMachine>(std::make_shared<KillingWorld>(), random.variables()));
            ScriptMachine& m = *machines.back();
            m.vm.fastPaths = fast;
            m.vm.statementBudget = 10;
            m.load(text);
        }
        Seen seen[2];
        // Pass -1 is the start: every block is registered without running, and the two states are
        // compared before any tick.
        for (int t = -1; t < kTicks; ++t) {
            std::string states[2];
            for (int i = 0; i < 2; ++i) {
                ScriptMachine& m = *machines[static_cast<std::size_t>(i)];
                if (t < 0) {
                    for (const std::string& name : random.blocks()) m.spawn(name, {}, false);
                } else {
                    m.vm.tickOnce();
                }
                states[i] = stateOf(m, seen[i]);
            }
            // The first difference is reported together with the script text, and the test stops
            // there.
            if (states[0] != states[1]) {
                ADD_FAILURE() << "script " << n << " differs " << (t < 0 ? "after the start" : "after tick " + std::to_string(t))
                              << "; with fast paths first:\n" << text;
                EXPECT_EQ(states[0], states[1]);
                return;
            }
            if (machines[0]->vm.procs.size() > 20 || machines[0]->vm.nextHandle > 60) break;  // both alike so far
        }
    }
}

// 200,000 processes each hold the previous one through waitOn, so dropping the head releases the
// whole chain.
TEST(ScriptVMScheduling, LongWaitChainIsReleasedWithoutRecursion) {
    ScriptVM vm;
    auto block = std::make_shared<ScriptBlock>("NATIVE", "native", 0, std::nullopt);
    const auto code = vm.code(block);
    std::shared_ptr<ScriptProcess> head;
    for (std::int64_t h = 1; h <= 200000; ++h) {
        auto p = std::make_shared<ScriptProcess>(vm, h, block, code);
        p->waitOn = std::move(head);
        head = std::move(p);
    }
    head.reset();  // would overflow the stack if each process released the next from its destructor
    SUCCEED();
}

// ---- Expressions and assignment ----

struct Eval : ::testing::Test {
    // An empty block spawned without running keeps a live process to evaluate and assign against.
    Eval() {
        m.block("B", {});
        p = m.vm.spawn(S("B"), {}, std::nullopt, false);
    }
    V eval(const E& e) { return m.vm.eval(*p, e); }
    static E bin(const char* op, E a, E b) { return E::binary(op, std::move(a), std::move(b)); }
    ScriptMachine m;
    std::shared_ptr<ScriptProcess> p;
};

// Division truncates toward zero and the remainder takes the dividend's sign; division or
// remainder by zero gives 0; overflow wraps, as do kInt64Min / -1 and unary minus of kInt64Min;
// comparisons give 1 or 0.
TEST_F(Eval, IntegerArithmetic) {
    struct Case {
        const char* op;
        std::int64_t a, b, result;
    };
    const Case cases[] = {
        {"/", 7, 2, 3},          {"/", -7, 2, -3},        {"%", 7, -2, 1},         {"%", -7, 2, -1},
        {"/", 5, 0, 0},          {"%", 5, 0, 0},          {"+", kInt64Max, 1, kInt64Min},
        {"/", kInt64Min, -1, kInt64Min}, {"%", kInt64Min, -1, 0}, {"-", kInt64Min, 1, kInt64Max},
        {"*", kInt64Max, 2, -2}, {"*", kInt64Min, -1, kInt64Min}, {"<", -1, 0, 1}, {">=", 3, 3, 1},
        {">", 3, 3, 0},          {"<=", 4, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + c.op + " " + std::to_string(c.b));
        EXPECT_EQ(eval(bin(c.op, E::num(c.a), E::num(c.b))), I(c.result));
    }
    EXPECT_EQ(eval(E::unary("-", E::num(kInt64Min))), I(kInt64Min));
    // A string used as a number counts as 0.
    EXPECT_EQ(eval(E::unary("-", E::str("x"))), I(0));
}

// A string never equals a number, lists compare by content, and a string compares below a number;
// WITHIN treats a two-element list as an inclusive range in the given order, a longer list as a
// membership test, and a non-list as plain equality; true negates it; AND and OR give 1 or 0 by
// truth.
TEST_F(Eval, ValuesOfEveryKind) {
    const E list12 = E::list({E::num(1), E::num(2)});
    struct Case {
        E expr;
        V value;
    };
    const Case cases[] = {
        {bin("==", E::str("ab"), E::str("ab")), I(1)},
        {bin("==", E::str("1"), E::num(1)), I(0)},
        {bin("!=", E::str("1"), E::num(1)), I(1)},
        {bin("==", list12, list12), I(1)},
        {bin("<", E::str("x"), E::num(1)), I(1)},
        {bin("+", E::str("x"), E::num(2)), I(2)},
        {E::within(false, E::num(3), E::list({E::num(1), E::num(5)})), I(1)},
        {E::within(false, E::num(3), E::list({E::num(1), E::num(5), E::num(9)})), I(0)},
        {E::within(false, E::num(3), E::list({E::num(5), E::num(1)})), I(0)},
        {E::within(false, E::str("a"), E::list({E::num(1), E::str("a"), E::num(3)})), I(1)},
        {E::within(false, E::str("a"), E::list({E::num(1), E::num(5)})), I(0)},
        {E::within(false, E::num(0), E::num(0)), I(1)},
        {E::within(true, E::num(3), E::list({E::num(1), E::num(5)})), I(0)},
        {E::name("DOOR"), S("DOOR")},
        {E::variable("_none"), I(0)},
        {E::constant(12), I(12)},
        {E::defid(4), I(0)},
        {E::list({E::num(1), E::list({E::str("a")})}), V::ofList({I(1), V::ofList({S("a")})})},
        {bin("AND", E::num(2), E::str("x")), I(1)},
        {bin("OR", E::num(0), E::list({})), I(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pyRepr(c.expr));
        EXPECT_EQ(eval(c.expr), c.value);
    }
}

// The right side of AND or OR is evaluated only when the left side does not settle the result; the
// log shows just the one call made by the third evaluation.
TEST_F(Eval, AndOrDoNotEvaluateTheRightSideNeedlessly) {
    EXPECT_EQ(eval(bin("AND", E::num(0), E::call("FX", {}, 1))), I(0));
    EXPECT_EQ(eval(bin("OR", E::num(1), E::call("FX", {}, 2))), I(1));
    EXPECT_TRUE(m.engine->log().empty());
    EXPECT_EQ(eval(bin("OR", E::num(0), E::call("FX", {}, 3))), I(0));
    EXPECT_EQ(m.engine->log().size(), 1u);
}

// Global names are folded to lowercase, and a change record holding tick, name, old value and new
// value is kept only when the value actually changes.
TEST_F(Eval, AssignmentToLocalsGlobalsAndObjectRecords) {
    m.vm.assign(*p, E::local(3), S("t"));
    EXPECT_EQ(p->locals[3], S("t"));

    m.vm.runTicks(2);
    m.vm.assign(*p, E::variable("_x"), I(3));
    m.vm.assign(*p, E::variable("_x"), I(3));  // unchanged: no record
    m.vm.assign(*p, E::name("_Y"), I(0));      // absent and 0: created without a record
    m.vm.assign(*p, E::name("_Y"), I(5));
    EXPECT_EQ(m.vm.globals.at("_y"), I(5));
    const std::vector<ScriptVM::Change> changes = {{2, "_x", I(0), I(3)}, {2, "_y", I(0), I(5)}};
    EXPECT_EQ(m.vm.changes, changes);

    // Reading a member local stores a record of ten zeros for the key.
    EXPECT_EQ(eval(E::mlocal("GUARD", 4)), I(0));
    // The record is created on read, so the objects map holds it afterwards.
    EXPECT_EQ(m.vm.objects.at("GUARD"), std::vector<V>(10, I(0)));

    // CURFIG stands for the current figure; unset, it stays the word.
    m.vm.assign(*p, E::mlocal("CURFIG", 1), I(9));
    EXPECT_EQ(m.vm.objects.at("CURFIG")[1], I(9));
    p->curFig = "HERO";
    // An empty current item likewise leaves CURITEM as the key.
    p->curItem = "";
    m.vm.assign(*p, E::mlocal("CURFIG", 1), I(8));
    m.vm.assign(*p, E::mlocal("CURITEM", 0), I(7));
    EXPECT_EQ(m.vm.objects.at("HERO")[1], I(8));
    EXPECT_EQ(m.vm.objects.at("CURITEM")[0], I(7));
    EXPECT_EQ(eval(E::mlocal("CURFIG", 1)), I(8));

    // Targets that are not variables or records only produce a warning showing the expression's
    // form.
    m.vm.assign(*p, E::num(3), I(1));
    m.vm.assign(*p, E::binary("+", E::local(0), E::num(1)), I(1));
    EXPECT_EQ(m.vm.warnings, (std::vector<std::string>{"tick 2: B: cannot assign to ('num', 3)",
                                                       "tick 2: B: cannot assign to ('bin', '+', ('local', 0), ('num', 1))"}));
    // Indices outside the record have no place; nothing is stored.
    m.vm.assign(*p, E::mlocal("GUARD", 10), I(1));
    m.vm.assign(*p, E::local(-1), I(1));
    EXPECT_EQ(eval(E::mlocal("GUARD", 12)), I(0));
    EXPECT_EQ(eval(E::local(10)), I(0));
    EXPECT_EQ(m.vm.objects.at("GUARD").size(), 10u);
}

// Compound assignment wraps on overflow: kInt64Max += 1 gives kInt64Min, /= 0 gives 0, a string
// counts as 0 (5), kInt64Min /= -1 stays kInt64Min, and kInt64Min *= 2 gives 0.
TEST_F(Eval, CompoundAssignmentWraps) {
    m.block("C", {assignStmt(E::variable("_a"), "+=", E::num(1)), assignStmt(E::variable("_b"), "/=", E::num(0)),
                  assignStmt(E::variable("_c"), "+=", E::num(5)), assignStmt(E::variable("_d"), "/=", E::num(-1)),
                  assignStmt(E::local(0), "*=", E::num(2))});
    m.vm.globals["_a"] = I(kInt64Max);
    m.vm.globals["_b"] = I(9);
    m.vm.globals["_c"] = S("text");
    m.vm.globals["_d"] = I(kInt64Min);
    const auto c = m.vm.spawn(S("C"), {I(kInt64Min)});
    EXPECT_EQ(m.vm.globals.at("_a"), I(kInt64Min));
    EXPECT_EQ(m.vm.globals.at("_b"), I(0));
    EXPECT_EQ(m.vm.globals.at("_c"), I(5));
    EXPECT_EQ(m.vm.globals.at("_d"), I(kInt64Min));
    EXPECT_EQ(c->locals[0], I(0));
}

// Record keys come from the engine's objectKey, and objectKeys lists the keys actually stored.
TEST_F(Eval, ObjectKeysComeFromTheEngine) {
    struct World : RecordingEngine {
        std::string objectKey(const std::string& name) override { return "K:" + name; }
    };
    ScriptVM vm(std::make_shared<World>());
    vm.assign(*p, E::mlocal("DOOR", 2), I(1));  // p belongs to another VM; only its context is read
    EXPECT_EQ(vm.objectKeys(), (std::vector<std::string>{"K:DOOR"}));
}

// The god key's record keeps value 0 from going down through either assign or addToObject, while
// increases and the other values change freely.
TEST_F(Eval, GodModeGuardsTheFirstRecordValue) {
    m.vm.godKey = "PLAYER";
    m.vm.objects["PLAYER"] = {I(50), I(1)};
    m.vm.objects["OTHER"] = {I(50)};
    m.vm.assign(*p, E::mlocal("PLAYER", 0), I(40));
    EXPECT_EQ(m.vm.objects.at("PLAYER")[0], I(50));
    m.vm.addToObject("PLAYER", 0, -5);
    EXPECT_EQ(m.vm.objects.at("PLAYER")[0], I(50));
    m.vm.assign(*p, E::mlocal("PLAYER", 1), I(-3));  // other values change freely
    EXPECT_EQ(m.vm.objects.at("PLAYER")[1], I(-3));
    m.vm.assign(*p, E::mlocal("PLAYER", 0), I(60));
    EXPECT_EQ(m.vm.objects.at("PLAYER")[0], I(60));
    m.vm.addToObject("OTHER", 0, -5);
    EXPECT_EQ(m.vm.objects.at("OTHER")[0], I(45));
    // addToObject creates a missing record, and kInt64Min + -1 wraps to kInt64Max.
    m.vm.addToObject("FRESH", 2, kInt64Min);
    m.vm.addToObject("FRESH", 2, -1);
    EXPECT_EQ(m.vm.objects.at("FRESH")[2], I(kInt64Max));

    // Renaming moves the record to the new key and removes the old one.
    m.vm.renameObject("OTHER", "MOVED");
    EXPECT_EQ(m.vm.objects.count("OTHER"), 0u);
    EXPECT_EQ(m.vm.objects.at("MOVED")[0], I(45));
    m.vm.renameObject("NONE", "MOVED");  // no record under the old key: the new key's goes too
    EXPECT_EQ(m.vm.objects.count("MOVED"), 0u);
    // Reading an absent record returns ten zeros without storing anything.
    EXPECT_EQ(m.vm.objectRecord("NONE"), std::vector<V>(10, I(0)));
    EXPECT_EQ(m.vm.objects.count("NONE"), 0u);
}

}  // namespace
}  // namespace quarvane
