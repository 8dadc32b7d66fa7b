#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"

namespace quarvane {
namespace {

using testing::ScriptMachine;
using E = ScriptExpr;
using V = ScriptValue;
using testing::changesOf;
using testing::I;
using testing::S;

TEST(ScriptVMCall, CallWithoutWaitingAnswersInTheSameRun) {
    ScriptMachine m({{"_x", 0}});
    m.load("{MAIN\n_x = CALL SUB (4 5 6)\nDEBUG _x\n}\n"
           "{SUB\nMUSIC ~0 ~1 ~2\nCURFIG.~0 = 1\nRETURN ~0 + ~1 + ~2 - 8\n}\n");
    m.vm.runTicks(2);
    const auto main = m.spawn("MAIN", {}, false);
    main->curFig = "HERO";
    m.vm.run(*main);
    EXPECT_EQ(m.vm.objects.at("HERO")[0], I(1));  // the callee has the caller's current figure
    // One list argument passes its items; the callee ran and ended inside the caller's statement.
    EXPECT_EQ(m.argsOf("MUSIC"), (std::vector<std::vector<V>>{{I(4), I(5), I(6)}}));
    EXPECT_EQ(m.argsOf("DEBUG"), (std::vector<std::vector<V>>{{I(7)}}));
    EXPECT_EQ(m.ticksOf("DEBUG"), (std::vector<std::int64_t>{2}));
    EXPECT_TRUE(main->done);
    EXPECT_TRUE(main->pending.empty());
    EXPECT_TRUE(m.vm.processes().empty());
}

TEST(ScriptVMCall, WaitingCalleeIsCollectedWhenTheStatementRunsAgain) {
    ScriptMachine m({{"_x", 0}});
    m.load("{MAIN\n_x = RANDOM(9) + CALL(SUB)\nDEBUG _x\n}\n"
           "{SUB\nWAIT 1\nRETURN 7\n}\n");
    const auto main = m.spawn("MAIN");
    ASSERT_NE(main->waitOn, nullptr);
    const auto callee = main->waitOn;
    EXPECT_EQ(main->pending.size(), 1u);
    EXPECT_TRUE(m.ticksOf("DEBUG").empty());
    m.vm.runTicks(3);
    // The callee returns in tick 1; the caller runs the whole statement again in tick 2 and the
    // call site takes the callee's value instead of starting another one.
    EXPECT_EQ(m.ticksOf("DEBUG"), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(m.ticksOf("RANDOM"), (std::vector<std::int64_t>{0, 2}));
    EXPECT_EQ(m.vm.globals.at("_x"), I(7));
    EXPECT_EQ(m.vm.nextHandle, 3);
    EXPECT_TRUE(callee->done);
    EXPECT_TRUE(main->pending.empty());
}

TEST(ScriptVMCall, CallOfAnUnknownBlockAnswersZeroAtOnce) {
    ScriptMachine m({{"_x", 5}});
    m.load("{MAIN\n_x = CALL \"nope\" 1\n_x += CALL\nDEBUG _x\n}\n");
    const auto main = m.spawn("MAIN");
    EXPECT_TRUE(main->done);
    EXPECT_EQ(m.vm.globals.at("_x"), I(0));
    EXPECT_EQ(m.vm.warnings, (std::vector<std::string>{"tick 0: unknown block 'nope'"}));
    EXPECT_EQ(m.vm.nextHandle, 2);
}

TEST(ScriptVMCall, RecursionThatNeverWaitsStopsAtTheDepthCap) {
    // A block that counts its runs in _depth and calls itself inside the given expression; the
    // innermost CALL answers 0 and each level adds what its expression adds.
    struct Case {
        std::string expr;    // around "CALL(REC)"
        std::int64_t runs;   // how many runs of REC there are
        std::int64_t added;  // what each level adds to the value of its call
        std::string warning;
    };
    const auto wrap = [](std::string before, std::string after, int times) {
        std::string expr = "CALL(REC)";
        for (int i = 0; i < times; ++i) expr = before + expr + after;
        return expr;
    };
    const Case cases[] = {
        {"1 + CALL(REC)", 33, 1, "REC: CALL 'REC' nested deeper than 32 runs"},
        // As deep as scripts can nest expressions: 96 or 191 levels open at each call, so fewer runs
        // fit below the expression limit (each takes the most stack an expression can take).
        {wrap("1 + (", ")", 95), 7, 95, "REC: CALL 'REC' inside more than 600 expression levels"},
        {wrap("RANDOM(", ")", 190), 4, 0, "REC: CALL 'REC' inside more than 600 expression levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runs);
        ScriptMachine m({{"_depth", 0}});
        m.load("{REC\n_depth += 1\nRETURN " + c.expr + "\n}\n");
        const auto top = m.spawn("REC");
        EXPECT_EQ(m.vm.globals.at("_depth"), I(c.runs));
        EXPECT_EQ(top->retval, I(c.added * c.runs));
        EXPECT_TRUE(m.vm.processes().empty());
        EXPECT_EQ(m.vm.warnings, std::vector<std::string>{"tick 0: " + c.warning});
    }

    // A block that calls itself twice stops fanning out once the runs under the outermost one have
    // spent 32 statement budgets.
    {
        ScriptMachine fan({{"_runs", 0}});
        fan.vm.statementBudget = 100;
        fan.load("{FAN\n_runs += 1\n~0 = CALL FAN\n~1 = CALL FAN\n}\n");
        fan.spawn("FAN");
        EXPECT_LT(fan.vm.globals.at("_runs").asInt(), 3200);
        EXPECT_TRUE(fan.vm.processes().empty());
        ASSERT_FALSE(fan.vm.warnings.empty());
        EXPECT_EQ(fan.vm.warnings.back(), "tick 0: FAN: CALL 'FAN' after more than 3200 statements in one run");
    }

    // PROCESS from a routine nests the same way; beyond the cap the new process is left to the
    // scheduler, which runs one more level per tick.
    ScriptMachine m({{"_depth", 0}});
    m.load("{SPAWNER\n_depth += 1\n~0 = PROCESS SPAWNER\n}\n");
    m.spawn("SPAWNER");
    EXPECT_EQ(m.vm.globals.at("_depth"), I(ScriptVM::kMaxCallDepth + 1));
    EXPECT_EQ(m.vm.warnings, std::vector<std::string>{"tick 0: SPAWNER: PROCESS 'SPAWNER' nested deeper than 32 runs"});
    EXPECT_EQ(m.vm.processes().size(), 1u);
}

TEST(ScriptVMCall, ProcessRunsAtOnceOnlyFromARoutine) {
    ScriptMachine m({{"_h", 0}, {"_v", 0}});
    m.load("{STARTER\n_h = PROCESS WORKER 5 \"text\" 7\n}\n"
           "[SHOW\n_h = PROCESS WORKER 6\n]\n"
           "{WORKER\nMUSIC ~0 ~1 ~2\nWAIT 10\n}\n");
    const auto starter = m.spawn("STARTER");
    EXPECT_EQ(m.vm.globals.at("_h"), I(2));
    EXPECT_EQ(m.argsOf("MUSIC"), (std::vector<std::vector<V>>{{I(5), I(0), I(7)}}));  // texts are not passed

    m.spawn("SHOW", {}, false);
    m.vm.tickOnce();  // the timeline starts its worker, which waits for the next tick
    EXPECT_EQ(m.vm.globals.at("_h"), I(4));
    EXPECT_EQ(m.ticksOf("MUSIC"), (std::vector<std::int64_t>{0}));
    m.vm.tickOnce();
    EXPECT_EQ(m.ticksOf("MUSIC"), (std::vector<std::int64_t>{0, 1}));

    const auto valid = [&](std::int64_t handle) { return m.vm.eval(*starter, E::call("ISPROCESSVALID", {E::num(handle)}, 1)); };
    EXPECT_EQ(valid(2), I(1));
    EXPECT_EQ(valid(3), I(0));  // the timeline itself has ended
    EXPECT_EQ(m.vm.eval(*starter, E::call("ISPROCESSVALID", {}, 2)), I(0));
    EXPECT_EQ(m.vm.eval(*starter, E::call("ISPROCESSVALID", {E::str("2")}, 3)), I(0));
    m.vm.runTicks(10);
    EXPECT_EQ(valid(2), I(0));
    EXPECT_EQ(m.engine->log().size(), 2u);  // the VM's own functions never reach the engine
}

TEST(ScriptVMCall, GetFlag) {
    ScriptMachine m;
    m.load("{B\n}\n");
    const auto p = m.spawn("B", {}, false);
    struct Case {
        std::vector<E> args;
        std::int64_t bit;
    };
    const Case cases[] = {
        {{E::num(5), E::num(0)}, 1},     {{E::num(5), E::num(1)}, 0},  {{E::num(5), E::num(-1)}, 0},
        {{E::num(-1), E::num(70)}, 1},   {{E::num(1), E::num(64)}, 0}, {{E::num(kInt64Min), E::num(63)}, 1},
        {{E::num(6), E::str("x")}, 0},   {{E::num(7), E::str("x")}, 1}, {{E::str("x"), E::num(0)}, 0},
        {{E::num(5)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pyRepr(E::call("GETFLAG", c.args, 1)));
        EXPECT_EQ(m.vm.eval(*p, E::call("GETFLAG", c.args, 1)), I(c.bit));
    }
}

TEST(ScriptVMCall, ModifyVarEveryNthSteps) {
    ScriptMachine m({{"_x", 0}, {"_y", 0}, {"_h", 0}});
    m.load("{SLOW\n_h = MODIFYVAREVERYNTH _x 1 0 10 3\nSUSPENDWHILE _h\nDEBUG\n}\n"
           "{FAST\n~1 = MODIFYVAREVERYNTH _y 4 0 10 0\n}\n"
           "{LOCAL\n~5 = MODIFYVAREVERYNTH ~0 -2 9 0 1\nWAIT 100\n}\n"
           "{SHORT\n~0 = MODIFYVAREVERYNTH _y 1 2 3\n}\n");
    const auto slow = m.spawn("SLOW");
    const std::int64_t handle = m.vm.globals.at("_h").asInt();
    const ScriptProcess* ramp = m.vm.process(handle);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->block->name, "MODIFYVAREVERYNTH");
    EXPECT_EQ(ramp->block->kind, "native");
    ASSERT_TRUE(ramp->ramp);
    EXPECT_EQ(std::vector<std::int64_t>({ramp->ramp->step, ramp->ramp->end, ramp->ramp->start, ramp->ramp->period}),
              (std::vector<std::int64_t>{1, 10, 0, 3}));
    m.spawn("FAST");  // the caller ends at once; its ramp goes on
    m.vm.runTicks(40);
    std::vector<std::pair<std::int64_t, V>> slowSteps;
    for (std::int64_t k = 1; k <= 10; ++k) slowSteps.emplace_back(3 * k, I(k));
    EXPECT_EQ(changesOf(m.vm, "_x"), slowSteps);
    EXPECT_EQ(changesOf(m.vm, "_y"), (std::vector<std::pair<std::int64_t, V>>{{1, I(4)}, {2, I(8)}, {3, I(12)}}));
    EXPECT_EQ(m.ticksOf("DEBUG"), (std::vector<std::int64_t>{31}));  // the ramp ended in tick 30
    EXPECT_TRUE(slow->done);
    EXPECT_TRUE(m.vm.processes().empty());

    // A local target is the caller's own local; the ramp passes end and stops there.
    const auto local = m.spawn("LOCAL");
    EXPECT_EQ(local->locals[0], I(9));
    m.vm.runTicks(6);
    EXPECT_EQ(local->locals[0], I(-1));
    EXPECT_EQ(m.vm.process(local->locals[5].asInt()), nullptr);

    // Fewer than five arguments start nothing.
    const auto shortCall = m.spawn("SHORT", {I(9)});
    EXPECT_EQ(shortCall->locals[0], I(0));
    EXPECT_EQ(m.vm.processes().size(), 1u);
}

TEST(ScriptVMCall, RampsStopWhenKilledAndKeepNoProcessAlive) {
    ScriptMachine m({{"_x", 0}, {"_h", 0}});
    m.load("{STOPPED\n~0 = MODIFYVAREVERYNTH _x 1 0 100 1\nWAIT 2\nKILLPROCESS ~0\n}\n"
           "{STARTER\n_h = MODIFYVAREVERYNTH _x 1 0 2 1\n}\n");
    const auto stopped = m.spawn("STOPPED");
    ASSERT_TRUE(m.vm.process(stopped->locals[0].asInt())->ramp);
    EXPECT_EQ(m.vm.process(stopped->locals[0].asInt())->ramp->value(), 0);
    m.vm.runTicks(5);
    EXPECT_EQ(m.vm.globals.at("_x"), I(1));  // killed in tick 2 before its turn came
    EXPECT_TRUE(m.vm.processes().empty());

    // A ramp does not keep its caller once that has ended, nor itself once it has ended.
    std::weak_ptr<ScriptProcess> caller = m.spawn("STARTER");
    std::weak_ptr<ScriptProcess> ramp = m.vm.procs.get(m.vm.globals.at("_h").asInt());
    EXPECT_TRUE(caller.expired());
    EXPECT_FALSE(ramp.expired());
    m.vm.runTicks(3);  // 0, 1, 2: the end
    EXPECT_EQ(m.vm.globals.at("_x"), I(2));
    EXPECT_TRUE(ramp.expired());
}

TEST(ScriptVMCall, CurrentFigureItemAndFilmCalls) {
    struct World : RecordingEngine {
        std::optional<std::string> enemy(const std::string& of) override {
            if (of == "GUARD") return "BOSS";
            if (of == "LONER") return "";
            return std::nullopt;
        }
        bool isGameWorld() const override { return world; }
        bool world = false;
    };
    auto world = std::make_shared<World>();
    ScriptMachine m(world, {{"_pos", 0}});
    m.load("{B\n}\n");
    const auto p = m.spawn("B", {}, false);
    const auto call = [&](const std::string& name, std::vector<E> args) { m.vm.eval(*p, E::call(name, std::move(args), 1)); };

    call("SETCURRENTFIGURE", {E::str("guard")});
    EXPECT_EQ(p->curFig, "GUARD");
    call("SETCURRENTFIGURE", {E::name("Enemy")});
    EXPECT_EQ(p->curFig, "BOSS");
    p->curFig = "LONER";
    call("SETCURRENTFIGURE", {E::str("ENEMY")});
    EXPECT_EQ(p->curFig, "ENEMY");  // no enemy known
    call("SETCURRENTFIGURE", {});
    EXPECT_EQ(p->curFig, "ENEMY");

    call("SETCURRENTITEM", {E::str("key")});
    EXPECT_EQ(p->curItem, "KEY");
    call("RUNFLIC", {E::str("INTRO"), E::num(1), E::variable("_pos")});
    world->world = true;  // the world sets the current item itself and learns the film's variable
    call("SETCURRENTITEM", {E::str("lamp")});
    EXPECT_EQ(p->curItem, "KEY");
    call("RUNFLIC", {E::str("INTRO"), E::num(1), E::variable("_pos")});
    call("RUNFLIC", {E::str("INTRO"), E::num(1), E::num(2)});

    // Every one of them still reaches the engine, with its arguments evaluated once.
    EXPECT_EQ(m.argsOf("SETCURRENTFIGURE"),
              (std::vector<std::vector<V>>{{S("guard")}, {S("Enemy")}, {S("ENEMY")}, {}}));
    EXPECT_EQ(m.argsOf("SETCURRENTITEM"), (std::vector<std::vector<V>>{{S("key")}, {S("lamp")}}));
    EXPECT_EQ(m.argsOf("RUNFLIC"), (std::vector<std::vector<V>>{{S("INTRO"), I(1), I(0)},
                                                               {S("INTRO"), I(1), I(0), S("_pos")},
                                                               {S("INTRO"), I(1), I(2)}}));
}

}  // namespace
}  // namespace quarvane
