// Script machine throughput: instructions per second for one process in a tight loop (each tick
// runs its full statement budget), and for 200 processes that wait one to four ticks and wake.
#include <benchmark/benchmark.h>

#include "script/ScriptVM.h"

namespace {

using namespace quarvane;
using E = ScriptExpr;

std::shared_ptr<ScriptStmt> stmt(std::string op, std::vector<E> args, std::string aop = {}) {
    auto s = std::make_shared<ScriptStmt>(std::move(op), std::move(args), 1, std::nullopt, std::nullopt);
    s->aop = std::move(aop);
    return s;
}

// TOP: ~0 += 1; IF ~0 % 3 == 0 THEN ~1 += ~0; <wait>; JUMP TOP
std::shared_ptr<ScriptFile> loopScript(bool wait) {
    auto file = std::make_shared<ScriptFile>("BENCH.scr");
    ScriptBlock& b = file->addBlock(std::make_unique<ScriptBlock>("LOOP", "routine", 1, std::nullopt));
    auto when = stmt("IF", {E::binary("==", E::binary("%", E::local(0), E::num(3)), E::num(0))});
    when->then = ScriptStmtList{stmt("ASSIGN", {E::local(1), E::local(0)}, "+=")};
    b.body = {stmt("LABEL", {E::name("TOP")}), stmt("ASSIGN", {E::local(0), E::num(1)}, "+="), when};
    if (wait) b.body.push_back(stmt("WAIT", {E::local(2)}));
    b.body.push_back(stmt("JUMP", {E::name("TOP")}));
    return file;
}

void tightLoop(benchmark::State& state) {
    auto file = loopScript(false);
    ScriptVM vm;
    vm.files.push_back(file);
    vm.blocks["LOOP"] = file->blocks()[0]->retain();
    const auto p = vm.spawn(ScriptValue::ofStr("LOOP"), {}, std::nullopt, false);
    for (auto _ : state) vm.tickOnce();
    // Every tick spends the whole budget of one run; ~0 counts the passes through the loop.
    state.counters["instructions/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * (ScriptVM::kStatementBudget - 1), benchmark::Counter::kIsRate);
    state.counters["loops/s"] = benchmark::Counter(static_cast<double>(p->locals[0].asInt()), benchmark::Counter::kIsRate);
}
BENCHMARK(tightLoop)->Unit(benchmark::kMillisecond);

void waitingProcesses(benchmark::State& state) {
    auto file = loopScript(true);
    ScriptVM vm;
    vm.files.push_back(file);
    vm.blocks["LOOP"] = file->blocks()[0]->retain();
    std::vector<std::shared_ptr<ScriptProcess>> procs;
    for (int i = 0; i < 200; ++i)
        procs.push_back(vm.spawn(ScriptValue::ofStr("LOOP"), {ScriptValue::ofInt(0), ScriptValue::ofInt(0),
                                                              ScriptValue::ofInt(1 + i % 4)}));
    std::int64_t before = 0;
    for (const auto& p : procs) before += p->locals[0].asInt();
    for (auto _ : state) vm.tickOnce();
    // Each wake runs the jump, the increment, the test, a third of the time the sum, and the next wait.
    std::int64_t wakes = -before;
    for (const auto& p : procs) wakes += p->locals[0].asInt();
    const double perWake = 4.0 + 1.0 / 3.0;
    state.counters["wakes/s"] = benchmark::Counter(static_cast<double>(wakes), benchmark::Counter::kIsRate);
    state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(wakes) * perWake, benchmark::Counter::kIsRate);
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(waitingProcesses)->Unit(benchmark::kMicrosecond);

}  // namespace
