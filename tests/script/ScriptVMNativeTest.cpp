#include <gtest/gtest.h>

#include "script/ScriptCode.h"
#include "script/ScriptDetokenizer.h"
#include "script/ScriptParser.h"
#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"
#include "support/ScriptWriter.h"

namespace quarvane {
namespace {

using testing::ScriptMachine;
using E = ScriptExpr;
using V = ScriptValue;
using testing::changesOf;
using testing::I;

TEST(ScriptVMNative, TimersLiveTheirTicksAndReleaseTheirWaiters) {
    ScriptMachine m;
    m.load("{WAITER\nSUSPENDWHILE ~0\nDEBUG\n}\n");
    m.vm.runTicks(100);
    const std::int64_t timer = m.vm.timedHandle(30, "sound");
    const ScriptProcess* p = m.vm.process(timer);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->block->name, "TIMED");
    EXPECT_EQ(p->block->kind, "native");
    EXPECT_EQ(p->block->file(), nullptr);
    EXPECT_EQ(p->owner, "sound");
    EXPECT_EQ(p->wake, 130);
    m.spawn("WAITER", {I(timer)});
    m.vm.runTicks(30);  // through the walk of tick 129
    EXPECT_NE(m.vm.process(timer), nullptr);
    m.vm.tickOnce();
    EXPECT_EQ(m.vm.process(timer), nullptr);
    m.vm.tickOnce();
    EXPECT_EQ(m.ticksOf("DEBUG"), (std::vector<std::int64_t>{131}));

    // A timer of no ticks (or fewer) lives one tick.
    const std::int64_t brief = m.vm.timedHandle(-4);
    m.vm.tickOnce();
    EXPECT_NE(m.vm.process(brief), nullptr);
    m.vm.tickOnce();
    EXPECT_EQ(m.vm.process(brief), nullptr);
    EXPECT_EQ(m.vm.nextHandle, brief + 1);
}

TEST(ScriptVMNative, GeneratorsAndNativeHandles) {
    ScriptMachine m;
    m.vm.runTicks(3);
    std::vector<std::int64_t> calls;
    std::vector<std::optional<std::int64_t>> answers{5, 5, std::nullopt};
    const std::int64_t handle = m.vm.nativeGenerator("FADE", "level", [&]() -> std::optional<std::int64_t> {
        calls.push_back(m.vm.tick);
        return answers[calls.size() - 1];
    });
    m.vm.runTicks(20);
    EXPECT_EQ(calls, (std::vector<std::int64_t>{3, 8, 13}));
    EXPECT_EQ(m.vm.process(handle), nullptr);

    const std::int64_t sound = m.vm.nativeHandle("SOUND", "world");
    ScriptProcess* p = m.vm.process(sound);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->block->name, "SOUND");
    EXPECT_EQ(p->owner, "world");
    EXPECT_EQ(p->wake, m.vm.tick + 1000000000);
    m.vm.runTicks(50);
    ASSERT_EQ(m.vm.process(sound), p);
    const std::weak_ptr<ScriptBlock> block = p->block;
    m.vm.stop(*p);  // its owner ends it
    EXPECT_TRUE(m.vm.processes().empty());
    EXPECT_TRUE(block.expired());  // a native block goes with its process, not kept by the code cache
}

TEST(ScriptVMNative, AdoptedProcessesKeepTheirHandles) {
    ScriptMachine m;
    m.load("{GUARD\nTURN\nGO ~0\nWAIT 5\n}\n");
    const auto guard = m.vm.blocks.at("GUARD");
    m.spawn("GUARD");
    m.spawn("GUARD");
    EXPECT_EQ(m.vm.nextHandle, 3);

    // A timer leaves the next handle to the caller; a script process raises it above its own.
    m.vm.adoptTimed(40, 10);
    EXPECT_EQ(m.vm.process(40)->wake, 10);
    EXPECT_EQ(m.vm.process(40)->owner, "level");
    EXPECT_EQ(m.vm.nextHandle, 3);
    const auto adopted = m.vm.adopt(guard, 1, 40, ScriptContext{"HERO", "KEY", "global"});
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(m.vm.process(40), adopted.get());  // replaced the timer in its place
    EXPECT_EQ(m.vm.nextHandle, 41);
    EXPECT_EQ(adopted->curFig, "HERO");
    EXPECT_EQ(adopted->owner, "global");
    EXPECT_EQ(m.spawn("GUARD")->handle, 41);
    m.vm.adoptNative("SOUND", 50);
    m.vm.adoptRamp(51, E::variable("_x"), 0, 5, 1, 1, 1, 0);
    EXPECT_EQ(m.vm.nextHandle, 42);
    EXPECT_EQ(m.vm.process(50)->wake, 1000000000);
    const std::vector<std::int64_t> order{1, 2, 40, 41, 50, 51};
    std::vector<std::int64_t> handles;
    for (const auto& p : m.vm.processes()) handles.push_back(p->handle);
    EXPECT_EQ(handles, order);

    // The adopted process resumes at its instruction in the next tick.
    EXPECT_EQ(m.ticksOf("GO").size(), 3u);
    m.vm.tickOnce();
    EXPECT_EQ(m.ticksOf("GO").size(), 4u);
    EXPECT_EQ(m.ticksOf("TURN").size(), 3u);

    // A saved position outside the code installs nothing and says why.
    m.vm.reserveHandles(50);
    m.vm.reserveHandles(45);
    EXPECT_EQ(m.vm.nextHandle, 50);
    for (const std::int64_t index : {std::int64_t{4}, std::int64_t{-1}, kInt64Max}) EXPECT_EQ(m.vm.adopt(guard, index, 60), nullptr);
    EXPECT_EQ(m.vm.process(60), nullptr);
    EXPECT_EQ(m.vm.nextHandle, 50);
    EXPECT_EQ(m.vm.warnings.front(), "tick 1: saved process 60 of GUARD: instruction 4 outside its 4 instructions; not resumed");
    EXPECT_EQ(m.vm.warnings.size(), 3u);
    // The largest handle leaves the next handle at the largest integer instead of wrapping.
    m.vm.adopt(guard, 3, kInt64Max);
    EXPECT_EQ(m.vm.nextHandle, kInt64Max);
}

TEST(ScriptVMNative, AdoptedRampsResumeAndCanBeSavedAgain) {
    ScriptMachine m({{"_x", 5}, {"_y", 8}});
    m.vm.runTicks(10);
    const auto ramp = m.vm.adoptRamp(7, E::variable("_x"), 5, 2, 1, 8, 3, 2);
    ASSERT_EQ(m.vm.process(7), ramp.get());
    EXPECT_EQ(ramp->block->name, "MODIFYVAREVERYNTH");
    EXPECT_EQ(ramp->owner, "level");
    // What saving it again writes: the current value, step, end, the start it was saved with,
    // period, and the ticks left.
    ASSERT_TRUE(ramp->ramp);
    const auto saved = [&] {
        const ScriptProcess::Ramp& r = *ramp->ramp;
        return std::vector<std::int64_t>{r.value(), r.step, r.end, r.start, r.period, ramp->wake - m.vm.tick};
    };
    EXPECT_EQ(saved(), (std::vector<std::int64_t>{5, 1, 8, 2, 3, 2}));
    m.vm.runTicks(3);
    EXPECT_EQ(saved(), (std::vector<std::int64_t>{6, 1, 8, 2, 3, 2}));
    m.vm.runTicks(20);
    EXPECT_EQ(changesOf(m.vm, "_x"), (std::vector<std::pair<std::int64_t, V>>{{12, I(6)}, {15, I(7)}, {18, I(8)}}));
    EXPECT_TRUE(ramp->done);

    // At its end already: ends at once without assigning.
    const std::weak_ptr<ScriptProcess> finished = m.vm.adoptRamp(8, E::variable("_y"), 8, 4, 1, 8, 3, 0);
    EXPECT_TRUE(finished.expired());  // ended, and not kept alive by its own generator
    EXPECT_TRUE(m.vm.processes().empty());
    EXPECT_TRUE(changesOf(m.vm, "_y").empty());

    // Hostile saved numbers wrap and saturate instead of overflowing.
    const auto wild = m.vm.adoptRamp(9, E::variable("_y"), kInt64Max, kInt64Max, kInt64Max, kInt64Min, kInt64Min, 0);
    EXPECT_EQ(wild->wake, kInt64Max);
}

TEST(ScriptVMNative, LocatingSavedPositions) {
    // A tokenised file, so that statements have their byte offsets.
    const std::string text = "{FIRST\nGO\nIF ~0 THEN TURN\n:MARK\nKILL\n}\n{SECOND\nDAMAGE\n}\n";
    const Bytes bytes = testing::encodeScript(text);
    auto decoded = std::make_shared<DecodedScript>(ScriptDetokenizer(ScriptSymbols()).decode(bytes, "LOC.scr"));
    ScriptDefs defs;
    const auto file = ScriptParser::parse(decoded, defs);
    ASSERT_TRUE(file->failures.empty());
    ScriptVM vm;
    const auto first = file->blocks()[0]->retain();
    const auto code = vm.code(first);
    const auto indexOf = [&](const char* op) {
        for (std::size_t i = 0; i < code->ins().size(); ++i)
            if (code->ins()[i].stmt && code->ins()[i].stmt->op == op) return static_cast<std::int64_t>(i);
        return std::int64_t{-1};
    };
    const std::int64_t end = static_cast<std::int64_t>(code->ins().size()) - 1;
    std::map<std::string, std::int64_t> offsets;
    for (const auto& position : file->positions()) offsets.emplace(position.stmt->op, position.offset);

    EXPECT_EQ(vm.locate(first, 0), indexOf("GO"));
    EXPECT_EQ(vm.locate(first, offsets.at("GO") + 1), indexOf("IF"));
    EXPECT_EQ(vm.locate(first, offsets.at("LABEL")), indexOf("KILL"));  // a label has no instruction
    EXPECT_EQ(vm.locate(first, offsets.at("KILL") + 1), end);  // the next statement is another block's
    EXPECT_EQ(vm.locate(first, kInt64Max), end);

    auto loose = std::make_shared<ScriptBlock>("LOOSE", "routine", 1, std::nullopt);
    loose->body = file->blocks()[1]->body;
    EXPECT_EQ(vm.locate(loose, 0), 1);  // no file: the end instruction
}

TEST(ScriptVMNative, SetObjectGoesThroughTheGodModeGuard) {
    ScriptVM vm;
    vm.godKey = "HERO";
    vm.setObject("HERO", {I(50), I(1)});
    vm.setObject("HERO", {I(20), I(2)});
    vm.setObject("GUARD", {I(50)});
    vm.setObject("GUARD", {I(20)});
    EXPECT_EQ(vm.objects.at("HERO"), (std::vector<V>{I(50), I(2)}));
    EXPECT_EQ(vm.objects.at("GUARD"), (std::vector<V>{I(20)}));
}

}  // namespace
}  // namespace quarvane
