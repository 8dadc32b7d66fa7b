/*
 * Exercises how the VM handles WAIT, LOOP, the flag statements, process control, RESETREALTIME,
 * LOCALVAR, JUMPON and JUMP. Each test loads short scripts into a ScriptMachine and spawns a
 * block. It then reads back the ticks and arguments the recording engine logged, the process state
 * and the VM warnings. A normal spawn runs the new process at once until it waits or ends, so
 * several checks follow it directly. The last test swaps in an engine that ends, starts and stops
 * processes from inside a call.
 */
#include <gtest/gtest.h>

#include "formats/IntMath.h"
#include "script/ScriptCode.h"
#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"

namespace quarvane {
namespace {

using V = ScriptValue;
using testing::I;
using testing::S;
using testing::decoded;

// A VM on a recording engine that loads scripts from plain text.
using Machine = testing::ScriptMachine;

TEST(ScriptVMBuiltins, WaitCounts) {
    struct Case {
        const char* wait;
        std::int64_t ticks;
    };
    const Case cases[] = {
        {"WAIT 0", 1}, {"WAIT -5", 1}, {"WAIT 4", 4}, {"WAIT 2 SECONDS", 60}, {"WAIT 2 seconds", 60},
        {"WAIT 1 SECOND", 30}, {"WAIT 2 \"SECONDS\"", 2}, {"SUSPEND", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        Machine m;
        // The block is spawned after three ticks, so the MUSIC after the wait lands at 3 plus the
        // wait's length. 2 SECONDS is 60 ticks in any letter case. A quoted "SECONDS" is not the
        // keyword and leaves 2 ticks. A count of 0, a negative count and SUSPEND each wait one
        // tick.
        m.load(std::string("{W\n") + c.wait + "\nMUSIC 1\n}\n");
        m.vm.runTicks(3);
        m.vm.spawn("W");
        m.vm.runTicks(100);
        EXPECT_EQ(m.ticksOf("MUSIC"), std::vector<std::int64_t>{3 + c.ticks});
    }
}

TEST(ScriptVMBuiltins, LoopRunsItsBodyCountTimesAndAgainOnReentry) {
    struct Case {
        std::int64_t count;
        std::vector<V> played;
    };
    const Case cases[] = {
        {3, {I(1), I(1), I(1), I(2), I(1), I(1), I(1), I(2)}},
        {1, {I(1), I(2), I(1), I(2)}},
        {0, {I(1), I(2), I(1), I(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Machine m;
        // ~0 holds the count and ~1 the number of passes. With count 3, MUSIC 1 plays three times
        // before falling through to MUSIC 2. The later jump back to BODY meets the LOOP afresh and
        // repeats all three, so the loop's counter is gone once it falls through. Counts 1 and 0
        // both run the body once, since the body comes before the LOOP.
        m.load("{L\n:BODY\nMUSIC 1\nLOOP BODY ~0\nMUSIC 2\n~1 += 1\nIF ~1 < 2 THEN JUMP BODY\n}\n");
        const auto p = m.vm.spawn("L", {I(c.count)});
        std::vector<V> played;
        for (const auto& [tick, value] : m.calls("MUSIC")) played.push_back(value);
        EXPECT_EQ(played, c.played);
        EXPECT_TRUE(p->loops.empty());
        EXPECT_TRUE(p->done);
    }
}

TEST(ScriptVMBuiltins, LoopWithoutCountJumpsLikeJump) {
    Machine m;
    m.load("{L\n:TOP\nMUSIC 1\nWAIT 1\nLOOP TOP\n}\n");
    m.vm.spawn("L");
    m.vm.runTicks(3);
    // Without a count, LOOP jumps back every time, so with WAIT 1 in the body MUSIC plays once per
    // tick.
    EXPECT_EQ(m.ticksOf("MUSIC"), (std::vector<std::int64_t>{0, 1, 2}));
}

TEST(ScriptVMBuiltins, FlagStatements) {
    struct Case {
        const char* statement;
        std::int64_t before, after;
    };
    // Bit n is 1 << n. Setting bit 3 on 0 gives 8, clearing or toggling it on 15 gives 7, and
    // toggling bit 0 on 6 gives 7. Bits 64 and -1 change nothing, and a text bit counts as bit 0.
    // Bit 63 is the sign bit, so setting it on 0 gives kInt64Min and clearing it on -1 gives
    // kInt64Max.
    const Case cases[] = {
        {"SETFLAG ~0 3", 0, 8},
        {"CLEARFLAG ~0 3", 15, 7},
        {"TOGGLEFLAG ~0 3", 15, 7},
        {"TOGGLEFLAG ~0 0", 6, 7},
        {"TOGGLEFLAG ~0 64", 5, 5},
        {"SETFLAG ~0 -1", 5, 5},
        {"SETFLAG ~0 \"x\"", 0, 1},
        {"SETFLAG ~0 63", 0, kInt64Min},
        {"CLEARFLAG ~0 63", -1, kInt64Max},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        Machine m;
        m.load(std::string("{F\n") + c.statement + "\n}\n");
        EXPECT_EQ(m.vm.spawn("F", {I(c.before)})->locals[0], I(c.after));
    }
    // A text counts as 0 and the result is an integer; object members work as any other place.
    Machine m;
    m.load("{F\n~0 = \"text\"\nSETFLAG ~0 2\nSETFLAG HERO.~1 4\nTOGGLEFLAG HERO.~1 0\n}\n");
    EXPECT_EQ(m.vm.spawn("F")->locals[0], I(4));
    // Setting bit 4 on the member gives 16, and toggling bit 0 then gives 17.
    EXPECT_EQ(m.vm.objects.at("HERO")[1], I(17));
}

TEST(ScriptVMBuiltins, ProcessControl) {
    Machine m;
    m.load("{WORKER\n:TOP\nMUSIC 1\nWAIT 1\nJUMP TOP\n}\n"
           "{BOSS\nSUSPENDPROCESS ~0\nWAIT 3\nRESUMEPROCESS ~0\nWAIT 2\n"
           "KILLPROCESS ~0\nKILLPROCESS \"x\"\nKILLPROCESS 999\nRESUMEPROCESS 999\nKILLPROCESS ~1\nMUSIC 7\n}\n");
    const auto worker = m.vm.spawn("WORKER");
    // The boss is created without running so that its own handle can go into ~1 first; its last
    // KILLPROCESS ~1 then ends the boss itself.
    const auto boss = m.vm.spawn("BOSS", {I(worker->handle)}, std::nullopt, false);
    boss->locals[1] = I(boss->handle);
    m.vm.run(*boss);
    EXPECT_TRUE(worker->suspended);
    m.vm.runTicks(10);
    // Suspended in ticks 1 to 3 (resumed after the worker's turn in tick 3), killed in tick 5 after its turn.
    EXPECT_EQ(m.ticksOf("MUSIC"), (std::vector<std::int64_t>{0, 4, 5}));
    // KILLPROCESS with a text or an unknown handle, and RESUMEPROCESS of an unknown handle, did
    // not stop the boss from reaching its last KILLPROCESS.
    EXPECT_TRUE(worker->done);
    EXPECT_TRUE(boss->done);  // killed itself, so the statement after never ran
    EXPECT_TRUE(m.vm.processes().empty());
}

TEST(ScriptVMBuiltins, ResetRealTimeRestartsTimelineCounting) {
    Machine m;
    m.load("[T\n0:10 MUSIC 1\nRESETREALTIME\nWAIT 5\n0:10 MUSIC 2\n]\n");
    m.vm.spawn("T");
    m.vm.runTicks(40);
    // The second offset counts from tick 15, where the first offset statement after the reset is reached.
    EXPECT_EQ(m.ticksOf("MUSIC"), (std::vector<std::int64_t>{10, 25}));
}

TEST(ScriptVMBuiltins, LocalVarTakesItsInitialValue) {
    Machine m;
    m.load("{L\nLOCALVAR ~0 = 4 * 5\nLOCALVAR ~1\n}\n");
    // The initial value 4 * 5 = 20 replaces the argument in ~0, while LOCALVAR without one keeps
    // the 3 passed in ~1.
    const auto p = m.vm.spawn("L", {I(0), I(3)});
    EXPECT_EQ(p->locals[0], I(20));
    EXPECT_EQ(p->locals[1], I(3));
}

TEST(ScriptVMBuiltins, JumpOnWatchesAVariable) {
    Machine m({{"_door", 0}});
    m.load("{GATE\nJUMPON DOOR OPENED\n:IDLE\nWAIT 1\nJUMP IDLE\n:OPENED\nMUSIC 5\n}\n");
    const auto p = m.vm.spawn("GATE");
    // The world saw the statement, with its words as texts, before the watch was armed.
    ASSERT_EQ(m.engine->log().size(), 1u);
    EXPECT_EQ(m.engine->log()[0].args, (std::vector<V>{S("DOOR"), S("OPENED")}));
    ASSERT_TRUE(p->jumpOn);
    EXPECT_EQ(p->jumpOn->key, "_door");
    m.vm.runTicks(3);
    EXPECT_TRUE(m.ticksOf("MUSIC").empty());
    // Changing the watched global from outside any script ends the WAIT loop: MUSIC plays in tick
    // 3.
    m.vm.setGlobal("_door", I(1));
    m.vm.runTicks(2);
    EXPECT_EQ(m.ticksOf("MUSIC"), std::vector<std::int64_t>{3});
    EXPECT_TRUE(p->done);
    EXPECT_TRUE(m.vm.warnings.empty());
}

TEST(ScriptVMBuiltins, JumpOnErrorsLeaveNoWatch) {
    struct Case {
        const char* statement;
        const char* warning;
    };
    const Case cases[] = {
        {"JUMPON NOPE OPENED", "JUMPON NOPE: unknown variable (error 0x17)"},
        {"JUMPON door Nowhere", "JUMPON door Nowhere: unknown label (error 0x11)"},
        {"JUMPON _door OPENED", "JUMPON: needs a label (error 0x29)"},  // the variable's value is skipped
        {"JUMPON DOOR", "JUMPON: needs a label (error 0x29)"},
        {"JUMPON \"\" OPENED", "JUMPON: needs a variable (error 6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        Machine m({{"_door", 0}});
        // Each script arms a valid watch on its first line and then runs a failing JUMPON. The
        // WAIT keeps the process alive so its watch can be checked after spawn.
        m.load(std::string("{J\nJUMPON DOOR OPENED\n") + c.statement + "\nWAIT 1\n:OPENED\n}\n");
        const auto p = m.vm.spawn("J");
        EXPECT_FALSE(p->jumpOn);  // the first watch was dropped by the failing one
        EXPECT_EQ(m.vm.warnings, std::vector<std::string>{std::string("tick 0: ") + c.warning});
        EXPECT_EQ(m.engine->log().size(), 2u);  // both reached the world
    }
}

TEST(ScriptVMBuiltins, JumpTargets) {
    Machine m;
    m.load("{TOOTHER\nJUMP OTHER\n}\n"
           "{TOSIBLING\nJUMP inside\n}\n"
           "{SIBLING\nMUSIC 1\n:INSIDE\nMUSIC 2\n}\n"
           "{TONOWHERE\nJUMP Nowhere\nJUMP #99\nMUSIC 3\n}\n"
           "{RESTART\nMUSIC 4\n~0 += 1\nIF ~0 < 2 THEN JUMP restart\n}\n");
    m.load("{OTHER\nMUSIC 9\n}\n", "MORE.scr");
    for (const char* name : {"TOOTHER", "TOSIBLING", "TONOWHERE", "RESTART"}) m.vm.spawn(name);
    std::vector<std::pair<std::string, V>> played;
    for (const auto& entry : m.engine->log()) played.emplace_back(entry.block, entry.args.at(0));
    // A jump to another block's name runs that block, so MUSIC 9 is logged under OTHER. A jump to
    // a label elsewhere enters SIBLING at INSIDE and skips MUSIC 1. Unresolved jumps are skipped.
    // A jump to the block's own name restarts it, so MUSIC 4 plays twice while ~0 counts to 2.
    EXPECT_EQ(played, (std::vector<std::pair<std::string, V>>{
                          {"OTHER", I(9)}, {"SIBLING", I(2)}, {"TONOWHERE", I(3)}, {"RESTART", I(4)}, {"RESTART", I(4)}}));
    EXPECT_EQ(m.vm.warnings, (std::vector<std::string>{
                                  "tick 0: TOOTHER:2: JUMP OTHER targets another block",
                                  "tick 0: TOSIBLING:5: JUMP INSIDE targets a label in block SIBLING",
                                  "tick 0: TONOWHERE:13: JUMP 'Nowhere' unresolved; ignored",
                                  "tick 0: TONOWHERE:14: JUMP #99 unresolved; ignored",
                              }));
}

TEST(ScriptVMBuiltins, WorldMayEndOtherProcessesAndStartNewOnes) {
    struct World : RecordingEngine {
        ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                         ScriptProcess& p) override {
            // Each of these names acts on the VM from inside a call, before the call is passed on
            // to be logged.
            if (name == "STOPALLSOUNDS") vm()->killLevelOwned(&p, std::nullopt);
            if (name == "CAPTION") vm()->spawn("HELPER");
            if (name == "STOPFLIC") vm()->stop(p);
            return RecordingEngine::call(kind, name, args, p);
        }
    };
    auto world = std::make_shared<World>();
    ScriptVM vm(world);
    vm.load(decoded("W.scr", "{IDLE\nWAIT 100\n}\n{HELPER\nMUSIC 1\nWAIT 100\n}\n"
                             "{MAIN\nCAPTION 1\nSTOPALLSOUNDS\nSTOPFLIC\nMUSIC 2\n}\n"));
    const auto idle = vm.spawn("IDLE");
    const auto main = vm.spawn("MAIN");
    EXPECT_TRUE(idle->done);
    EXPECT_TRUE(main->done);  // stopped by the world in its own statement: nothing after it runs
    std::vector<std::string> names;
    for (const auto& entry : world->log()) names.push_back(entry.name);
    // HELPER's MUSIC 1 comes first because CAPTION starts HELPER before the call is logged. MUSIC
    // 2 never appears since STOPFLIC stopped MAIN.
    EXPECT_EQ(names, (std::vector<std::string>{"MUSIC", "CAPTION", "STOPALLSOUNDS", "STOPFLIC"}));
    EXPECT_TRUE(vm.processes().empty());
}

}  // namespace
}  // namespace quarvane
