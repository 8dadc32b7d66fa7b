/*
 * Tests how ScriptVM starts processes by name, by number, at a label or as fired events, how it
 * registers and forgets loaded scripts, and how it ends processes when a level changes. Most tests
 * read the VM's public state directly: handles, locals, owner, wake, the process table and the
 * warnings log. RecordingEngine subclasses stand in for the game world; their `call` overrides
 * re-enter the VM from inside a running statement. The LevelChange fixture follows the same order
 * as the game's LOADLEVEL: kill level-owned processes, unload scripts, load the new level, then
 * end the caller's chain if its scripts did not come back.
 */
#include <gtest/gtest.h>

#include "formats/FormatError.h"
#include "script/ScriptLibrary.h"
#include "script/ScriptVM.h"
#include "support/ScriptLibraryBuilder.h"
#include "support/ScriptMachine.h"

namespace quarvane {
namespace {

using V = ScriptValue;
using testing::I;
using testing::S;
using testing::decoded;
using Procs = std::vector<std::shared_ptr<ScriptProcess>>;

// Collects the first argument of every MUSIC call the engine logged, in call order, so a test can
// tell which statements ran.
std::vector<V> musicPlayed(RecordingEngine& engine) {
    std::vector<V> played;
    for (const auto& entry : engine.log())
        if (entry.name == "MUSIC") played.push_back(entry.args.at(0));
    return played;
}

// Block names match without regard to case, and a block named "12" can be started with the integer
// 12; a failed spawn uses up no handle.
TEST(ScriptVMSpawn, LocalsNamesAndHandles) {
    ScriptVM vm;
    vm.load(decoded("S.scr", "{TARGET\nWAIT 100\n}\n{12\nWAIT 100\n}\n"));
    const auto a = vm.spawn(S("target"), {I(5), S("x"), I(7)});
    EXPECT_EQ(vm.spawn(S("nope")), nullptr);  // takes no handle
    std::vector<V> twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back(I(i));
    // The boolean picks whether the new process runs at once: `a` and `b` run up to their WAIT,
    // while `c` passes false and stays at pc 0.
    const auto b = vm.spawn(I(12), twelve, ScriptContext{"HERO", "KEY", "global"}, true, "");
    const auto c = vm.spawn("TARGET", {}, ScriptContext{std::nullopt, std::nullopt, "global"}, false, "door");
    ASSERT_TRUE(a && b && c);

    // There are ten local slots: missing arguments are 0, the string "x" was stored as 0, and
    // arguments 11 and 12 of `b` were dropped.
    EXPECT_EQ(a->locals, (std::array<V, 10>{I(5), I(0), I(7), I(0), I(0), I(0), I(0), I(0), I(0), I(0)}));
    EXPECT_EQ(b->locals, (std::array<V, 10>{I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8), I(9), I(10)}));
    EXPECT_EQ(std::vector<std::int64_t>({a->handle, b->handle, c->handle}), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(vm.nextHandle, 4);
    EXPECT_EQ(b->owner, "global");  // an empty owner leaves the context's
    EXPECT_EQ(b->curFig, "HERO");
    EXPECT_EQ(c->owner, "door");
    // Spawned at tick 0, the process ran its WAIT 100 straight away, so it wakes at 0 + 100.
    EXPECT_EQ(a->wake, 100);  // ran at once up to its wait
    EXPECT_EQ(c->pc, 0);      // not run
    EXPECT_EQ(vm.warnings, std::vector<std::string>{"tick 0: unknown block 'nope'"});
}

// `fire` gives back an optional handle, while `spawnAt` starts a block just after a named label;
// both look up names without regard to case.
TEST(ScriptVMSpawn, FireAndSpawnAtLabel) {
    auto engine = std::make_shared<RecordingEngine>();
    ScriptVM vm(engine);
    vm.load(decoded("E.scr", "{EVENT\nMUSIC 1\n:LATER\nMUSIC ~0\nWAIT 5\n}\n"));
    const auto handle = vm.fire("event", "door");
    ASSERT_TRUE(handle);
    EXPECT_EQ(vm.process(*handle)->owner, "door");
    EXPECT_EQ(vm.fire("none"), std::nullopt);

    const auto later = vm.spawnAt("Event", "later", {I(4)});
    ASSERT_TRUE(later);
    EXPECT_EQ(later->handle, *handle + 1);
    // The fired EVENT plays 1, then ~0 with local 0 still 0; the spawn at LATER skips MUSIC 1 and
    // plays its argument 4.
    EXPECT_EQ(musicPlayed(*engine), (std::vector<V>{I(1), I(0), I(4)}));
    EXPECT_EQ(vm.spawnAt("EVENT", "nowhere"), nullptr);
    EXPECT_EQ(vm.spawnAt("NONE", "LATER"), nullptr);
    // Unknown labels and blocks in `spawnAt` leave no warning and take no handle.
    EXPECT_EQ(vm.warnings, std::vector<std::string>{"tick 0: unknown block 'none'"});  // from fire only
    EXPECT_EQ(vm.nextHandle, *handle + 2);
}

// A world whose statement starts an event at once, as a trigger handled inside a statement does.
struct EventWorld : RecordingEngine {
    // Logs the call first, then re-enters the VM while the statement is still running: APPLY
    // fires, CONTROL spawns and ANIMATE spawns at a label.
    ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                     ScriptProcess& p) override {
        const ScriptValue answer = RecordingEngine::call(kind, name, args, p);
        if (name == "APPLY") vm()->fire(args.at(0).asStr());
        else if (name == "CONTROL") vm()->spawn(args.at(0).asStr());
        else if (name == "ANIMATE") vm()->spawnAt(args.at(0).asStr(), args.at(1).asStr());
        return answer;
    }
};

// Each script starts EVENT again from inside its own first statement, so every run nests another;
// the VM caps the nesting at kMaxCallDepth (32) and warns once.
TEST(ScriptVMSpawn, EventsStartingThemselvesStopNestingAndWaitForTheScheduler) {
    for (const char* script : {"{EVENT\nAPPLY EVENT\nWAIT 1\n}\n", "{EVENT\n:AGAIN\nANIMATE EVENT AGAIN\nWAIT 1\n}\n",
                               "{EVENT\nCONTROL EVENT\nWAIT 1\n}\n"}) {
        auto world = std::make_shared<EventWorld>();
        ScriptVM vm(world);
        vm.load(decoded("E.scr", script));
        ASSERT_TRUE(vm.fire("EVENT"));
        // Handles 1 to 32 ran nested at once; the 33rd was only started and waits for the next tick.
        EXPECT_EQ(vm.nextHandle, ScriptVM::kMaxCallDepth + 2) << script;
        ASSERT_EQ(vm.warnings.size(), 1u) << script;
        EXPECT_NE(vm.warnings[0].find("nested deeper than 32 runs"), std::string::npos) << vm.warnings[0];
        vm.tickOnce();
        // On the next tick the waiting 33rd process runs, starts yet another process, and so takes
        // a new handle.
        EXPECT_GT(vm.nextHandle, ScriptVM::kMaxCallDepth + 2) << script;
    }
}

// The referent is asked for while the process still has the context's owner ("global" rather than
// "door") and local 0 is still 0 rather than the argument 5.
TEST(ScriptVMSpawn, ReferentIsAskedBeforeOwnerAndArgumentsAreSet) {
    struct World : RecordingEngine {
        std::shared_ptr<void> processReferent(ScriptProcess& p) override {
            seen.push_back(p.owner + " " + pyStr(p.locals[0]));
            return nullptr;
        }
        std::vector<std::string> seen;
    };
    auto world = std::make_shared<World>();
    ScriptVM vm(world);
    vm.load(decoded("S.scr", "{TARGET\nWAIT 100\n}\n"));
    vm.spawn("TARGET", {I(5)}, ScriptContext{std::nullopt, std::nullopt, "global"}, true, "door");
    EXPECT_EQ(world->seen, std::vector<std::string>{"global 0"});
}

TEST(ScriptVMSpawn, LoadRegistersFirstBlockOfANameAndUnloadForgetsScripts) {
    auto engine = std::make_shared<RecordingEngine>();
    ScriptVM vm(engine);
    // "TWO((" is still registered as TWO, which shows that extra text after the name on a block's
    // header line does not stop it from loading.
    const auto first = vm.load(decoded("A.scr", "{ONE\nMUSIC 1\nWAIT 1\nMUSIC 2\n}\n{TWO((\nMUSIC 3\n}\n"));
    vm.load(decoded("B.scr", "{THREE\n}\n\n{one\nMUSIC 9\n}\n"));
    std::vector<std::string> names;
    for (const auto& [name, block] : vm.blocks) names.push_back(name);
    // `blocks` iterates in sorted name order; the empty THREE block still counts, and B.scr's
    // "one" does not, because ONE came first.
    EXPECT_EQ(names, (std::vector<std::string>{"ONE", "THREE", "TWO"}));
    EXPECT_EQ(vm.blocks.at("ONE")->file(), first.get());
    // A duplicate records the name, the later file and its line (4, counting the blank line).
    EXPECT_EQ(vm.duplicates, (std::vector<ScriptVM::Duplicate>{{"ONE", "B.scr", 4}}));
    ASSERT_EQ(vm.files.size(), 2u);

    const auto one = vm.spawn("one");
    vm.spawn("two");
    vm.unloadScripts();
    EXPECT_TRUE(vm.blocks.empty() && vm.files.empty() && vm.duplicates.empty());
    EXPECT_EQ(vm.spawn("ONE"), nullptr);
    vm.runTicks(2);  // the live process goes on with the code it has
    // ONE played 1 and TWO played 3 when they spawned; after the unload ONE still wakes and plays
    // 2 from the code it already holds.
    EXPECT_EQ(musicPlayed(*engine), (std::vector<V>{I(1), I(3), I(2)}));
    EXPECT_TRUE(one->done);
}

// The five IDLE processes get handles 1 to 5; `pending` maps a slot to a called process, which
// `callChain` follows upward to find callers.
TEST(ScriptVMSpawn, CallChainAndKillLevelOwned) {
    ScriptVM vm;
    vm.load(decoded("K.scr", "{IDLE\nWAIT 100\n}\n"));
    Procs p;
    for (int i = 0; i < 5; ++i) p.push_back(vm.spawn("IDLE"));
    // p[2] was called by p[1], which both p[0] and p[3] hold: the first in table order counts.
    p[1]->pending[1] = p[2];
    p[3]->pending[7] = p[1];
    p[0]->pending[3] = p[1];
    p[1]->pending[2] = p[0];  // a cycle ends the chain
    // p[2]'s caller is p[1]; p[1] is held by p[0] and by p[3], and p[0] wins because it comes
    // first in table order; p[0]'s caller p[1] is already in the chain, so the walk stops.
    EXPECT_EQ(vm.callChain(*p[2]), (Procs{p[2], p[1], p[0]}));
    EXPECT_EQ(vm.callChain(*p[4]), (Procs{p[4]}));

    // The chain of p[2] (p[2], p[1], p[0]) and the kept handle of p[4] are spared, so only p[3] is
    // killed and the count is 1.
    EXPECT_EQ(vm.killLevelOwned(p[2].get(), p[4]->handle), 1);
    EXPECT_TRUE(p[3]->done);
    EXPECT_EQ(vm.processes(), (Procs{p[0], p[1], p[2], p[4]}));
    p[4]->owner = "global";  // the owner is not looked at
    EXPECT_EQ(vm.killLevelOwned(nullptr, std::nullopt), 4);
    EXPECT_TRUE(vm.processes().empty());
    for (const auto& q : p) EXPECT_TRUE(q->done);
    p[1]->pending.clear();  // the cycle above would keep both alive
}

// Killing processes that wait on each other, or dropping the VM while they still wait on each
// other or on themselves, leaves no shared_ptr cycle holding them alive.
TEST(ScriptVMSpawn, ProcessesWaitingForEachOtherAreFreed) {
    std::weak_ptr<ScriptProcess> killedA, killedB, selfWaiting, liveA, liveB;
    {
        ScriptVM vm;
        vm.load(decoded("K.scr", "{IDLE\nWAIT 100\n}\n"));
        auto a = vm.spawn("IDLE"), b = vm.spawn("IDLE");
        vm.waitFor(*a, b);
        vm.waitFor(*b, a);
        killedA = a, killedB = b;
        vm.killLevelOwned(nullptr, std::nullopt);
        a.reset(), b.reset();
        EXPECT_TRUE(killedA.expired() && killedB.expired());

        auto self = vm.spawn("IDLE"), c = vm.spawn("IDLE"), d = vm.spawn("IDLE");
        vm.waitFor(*self, self);
        vm.waitFor(*c, d);
        vm.waitFor(*d, c);
        selfWaiting = self, liveA = c, liveB = d;
    }
    EXPECT_TRUE(selfWaiting.expired() && liveA.expired() && liveB.expired());  // gone with the machine
}

// Handles run callee 1, mid 2, top 3 and outer 4; each `pending` link makes the one below it the
// caller of the next.
TEST(ScriptVMSpawn, EndUnloadedEndsTheChainWhoseScriptsAreGone) {
    ScriptVM vm;
    const char* gone = "{CALLEE\nWAIT 100\n}\n{MID\nWAIT 100\n}\n{OUTER\nWAIT 100\n}\n";
    const char* kept = "{TOP\nWAIT 100\n}\n";
    vm.load(decoded("Gone.scr", gone));
    vm.load(decoded("KEPT.scr", kept));
    const auto callee = vm.spawn("CALLEE"), mid = vm.spawn("MID"), top = vm.spawn("TOP");
    const auto outer = vm.spawn("OUTER", {}, std::nullopt, true, "hero");
    mid->pending[1] = callee;
    top->pending[1] = mid;
    outer->pending[1] = top;
    vm.waitFor(*top, mid);
    vm.unloadScripts();
    // Loading "kept.SCR" counts as bringing TOP's script back even though the file name differs in
    // case.
    vm.load(decoded("kept.SCR", kept));
    vm.endUnloaded(*callee);
    // `endUnloaded` only marks the process it is given; callers up the chain whose blocks are no
    // longer loaded are finished outright.
    EXPECT_TRUE(callee->ended);   // the caller ends after its statement, not at once
    EXPECT_FALSE(callee->done);
    EXPECT_TRUE(mid->done);
    EXPECT_FALSE(top->done);      // its script is loaded again
    EXPECT_FALSE(outer->done);    // not level-owned
    EXPECT_EQ(vm.processes(), (Procs{callee, top, outer}));
    EXPECT_EQ(top->waitOn, mid);  // keeps waiting, and the log says so
    EXPECT_EQ(vm.warnings, std::vector<std::string>{"tick 0: TOP: process 3 keeps waiting for ended process 2 (MID)"});
}

// A world that changes level as the game's LOADLEVEL does.
struct LevelWorld : RecordingEngine {
    explicit LevelWorld(const ScriptLibrary& library) : library(library) {}
    ScriptValue call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                     ScriptProcess& p) override {
        const ScriptValue answer = RecordingEngine::call(kind, name, args, p);
        if (name == "LOADLEVEL") {
            ScriptVM& vm = *this->vm();
            // Stores the kill count so the tests can check how many processes the level change
            // ended.
            killed = vm.killLevelOwned(&p, keep);
            vm.unloadScripts();
            vm.loadLevel(args.at(0).asStr(), library);
            vm.endUnloaded(p);
        }
        return answer;
    }
    const ScriptLibrary& library;
    std::optional<std::int64_t> keep;
    std::int64_t killed = -1;
};

// Builds a temporary game folder with a small library and loads TITLE; idle gets handle 1, and
// waiter gets handle 2 and suspends while local 0, idle's handle, is alive.
struct LevelChange : ::testing::Test {
    LevelChange() {
        auto builder = testing::ScriptLibraryBuilder::small();
        builder.scripts = {
            {"GAME.SCP",
             "{ TOROOM\nMUSIC 1\nLOADLEVEL ROOM\nMUSIC 2\n}\n"
             "{ TOHALL\nMUSIC 3\nLOADLEVEL HALL\nMUSIC 4\n}\n"
             "{ IDLE\nWAIT 1000\n}\n"
             "{ WAITER\nSUSPENDWHILE ~0\nMUSIC 5\n}\n"},
            {"ROOM.SCP", "{ ROOMSTART\nWAIT 1\n}\n"},
            {"HALL.SCP", "{ HALLSTART\nWAIT 1\n}\n"},
        };
        // ROOM lists a file that does not exist, which produces a warning, and HALL names GAME's
        // file in lower case, so GAME's blocks come back.
        builder.levels = {{"TITLE", {"GAME.SCR"}}, {"ROOM", {"ROOM.SCR", "MISSING.SCR"}}, {"HALL", {"game.scr", "HALL.SCR"}}};
        builder.writeTo(folder);
        library = std::make_unique<ScriptLibrary>(GameFolder(folder.path()));
        world = std::make_shared<LevelWorld>(*library);
        vm = std::make_unique<ScriptVM>(world);
        vm->loadLevel("title", *library);
        idle = vm->spawn("IDLE");
        waiter = vm->spawn("WAITER", {I(idle->handle)});
        world->keep = waiter->handle;
    }
    std::vector<std::string> fileNames() const {
        std::vector<std::string> names;
        for (const auto& file : vm->files) names.push_back(file->name());
        return names;
    }

    testing::TempGameFolder folder;
    std::unique_ptr<ScriptLibrary> library;
    std::shared_ptr<LevelWorld> world;
    std::unique_ptr<ScriptVM> vm;
    std::shared_ptr<ScriptProcess> idle, waiter;
};

// TOROOM gets handle 3; only idle is killed, because waiter is kept and TOROOM is the caller. ROOM
// has no TOROOM block, so MUSIC 2 never plays.
TEST_F(LevelChange, ProcessWhoseScriptIsNotReloadedEndsAfterItsStatement) {
    const auto mover = vm->spawn("TOROOM");
    EXPECT_EQ(world->killed, 1);
    EXPECT_TRUE(idle->done);
    EXPECT_TRUE(mover->done);
    EXPECT_EQ(musicPlayed(*world), std::vector<V>{I(1)});
    EXPECT_EQ(fileNames(), std::vector<std::string>{"ROOM.scr"});
    EXPECT_EQ(vm->blocks.count("ROOMSTART"), 1u);
    EXPECT_EQ(vm->blocks.count("TOROOM"), 0u);
    // The kept process still waits for the killed one and never goes on.
    EXPECT_EQ(vm->processes(), Procs{waiter});
    vm->runTicks(5);
    EXPECT_EQ(waiter->waitOn, idle);
    EXPECT_EQ(musicPlayed(*world), std::vector<V>{I(1)});
    EXPECT_EQ(vm->warnings, (std::vector<std::string>{
                                "tick 0: WAITER: process 2 keeps waiting for ended process 1 (IDLE)",
                                "tick 0: MISSING.SCR: not found in <scripts>",
                            }));
}

// With nothing kept, idle and waiter are both killed; TOHALL lives in GAME, which HALL loads
// again, so it goes on and plays 4.
TEST_F(LevelChange, ProcessWhoseScriptIsReloadedContinues) {
    world->keep.reset();
    const auto mover = vm->spawn("TOHALL");
    EXPECT_EQ(world->killed, 2);
    EXPECT_TRUE(waiter->done);
    EXPECT_TRUE(mover->done);  // ran to its end in the code it had
    EXPECT_EQ(musicPlayed(*world), (std::vector<V>{I(3), I(4)}));
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"GAME.scr", "HALL.scr"}));
    EXPECT_NE(vm->blocks.at("TOHALL"), mover->block);  // the new level's copy of the block
    EXPECT_TRUE(vm->warnings.empty());  // the waiter ended together with what it waited for
}

// For NOWHERE, `loadLevel` throws FormatError and leaves the VM with no files loaded.
TEST_F(LevelChange, UnreadableLevelListLoadsNothing) {
    vm->unloadScripts();
    EXPECT_THROW(vm->loadLevel("NOWHERE", *library), FormatError);
    EXPECT_TRUE(vm->files.empty());
}

}  // namespace
}  // namespace quarvane
