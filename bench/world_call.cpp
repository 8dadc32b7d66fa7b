// The script dispatch: a mix of statements and functions through World::call from a process whose
// current figure exists, with the call log off, as the VM makes them every tick.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "script/ScriptProcess.h"
#include "support/MiniGame.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;

ScriptValue I(std::int64_t n) { return ScriptValue::ofInt(n); }
ScriptValue S(std::string s) { return ScriptValue::ofStr(std::move(s)); }

// One call of the mix: the kind tells World::call whether the name is a statement or a function,
// and args are passed to it as they stand.
struct Call {
    CallKind kind;
    std::string name;
    std::vector<ScriptValue> args;
};

void worldCall(benchmark::State& state) {
    const testing::MiniGameFolder folder;
    const auto resources = std::make_shared<GameResources>(folder.game());
    GameSession session(resources, MiniGame::title, std::nullopt, std::nullopt);
    World& world = session.world();
    // With recordLog false the calls are not recorded, so the timing covers the dispatch itself.
    world.recordLog = false;
    ScriptContext context;
    // curFig is set to the mini game's figure so that calls given "CURFIG" name a figure that
    // exists in this session.
    context.curFig = MiniGame::figure;
    // The process carries the context above; World::call receives it by reference on every call of
    // the loop.
    const auto process = std::make_shared<ScriptProcess>(session.vm(), 999999, nullptr, nullptr, context);

    const std::vector<Call> calls = {
        {CallKind::function, "RANDOM", {I(1), I(10)}},
        {CallKind::stmt, "GRAVITY", {S("CURFIG"), S("ON")}},
        {CallKind::function, "COORDX", {S("CURFIG")}},
        {CallKind::stmt, "COMBATMODE", {S("ON")}},
        {CallKind::function, "ISINCOMBATMODE", {}},
        {CallKind::stmt, "SETVELOCITY", {S("CURFIG"), I(1), I(2), I(3)}},
        {CallKind::function, "VELOCITYX", {S("CURFIG")}},
        {CallKind::stmt, "MUSIC", {I(1)}},
        {CallKind::function, "ISLEVEL", {S("TITLE")}},
        {CallKind::function, "COUNTBITS", {I(0x5A5A), I(0), I(15)}},
        {CallKind::stmt, "GO", {S("DOOR")}},
        {CallKind::function, "ISKEYPRESSED", {I(30)}},
    };
    // Every result is read with asInt and added to sum, and DoNotOptimize(sum) keeps the compiler
    // from dropping calls whose results are otherwise unused.
    std::int64_t sum = 0;
    for (auto _ : state) {
        for (const Call& call : calls) sum += world.call(call.kind, call.name, call.args, *process).asInt();
    }
    benchmark::DoNotOptimize(sum);
    // Each call counts as one item, so 12 calls per iteration over 1000 iterations report 12000
    // items.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(calls.size()));
    // A non-empty world.unmodelled after the loop fails the run instead of reporting a time for
    // the mix.
    if (!world.unmodelled.empty()) state.SkipWithError("a benchmark call is not modelled");
}
BENCHMARK(worldCall);

}  // namespace
