// The figure mechanics statements: CHANGEMYFORM, SETREFERENT, the referent of a new process, the
// ending of processes tied to a removed item, INCVIRTUALSECONDS and FORCERELOAD; and the rule by
// which a script value names a figure or an item.
#include <gtest/gtest.h>

#include <algorithm>

#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/WorldAssets.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;

// Wraps each text as a script string value, the form the world commands take as arguments.
std::vector<ScriptValue> words(std::initializer_list<const char*> texts) {
    std::vector<ScriptValue> out;
    for (const char* t : texts) out.push_back(ScriptValue::ofStr(t));
    return out;
}

// A session on TITLE with a block whose processes wait a long time, for the world to act on.
struct MechanicsGame : SessionGame {
    // Each WAITER process waits 1000 ticks, so it stays alive while a test acts on it.
    MechanicsGame() { addScript("{ WAITER\n\tWAIT 1000\n}\n"); }
    // Starts a WAITER and then sets its current figure and item, which is what the commands under
    // test read.
    std::shared_ptr<ScriptProcess> waiter(std::optional<std::string> fig, std::optional<std::string> item = std::nullopt) {
        const auto p = run("WAITER");
        p->curFig = std::move(fig);
        p->curItem = std::move(item);
        return p;
    }
    // Counts the exact matches of a warning text, so a test can check that a repeated fault is
    // warned of only once.
    std::size_t warned(const std::string& text) const {
        const auto& all = world().warnings();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), text));
    }
};

TEST(WorldMechanics, ChangeMyFormKeepsAMotionTheNewFormHas) {
    // Frame 1 exists in the new form's 5-frame WALK and is kept. Frame 7 does not, so it falls
    // back to 0. Phase and looping survive and the motion id goes up by one.
    for (const std::int64_t frame : {1, 7}) {
        MechanicsGame g;
        const auto hero = g.figure(MiniGame::figure);
        ASSERT_TRUE(hero->setMotion("WALK", true, false, false, false));
        hero->idx = frame;
        hero->phase = 100;
        const std::int64_t motId = hero->motId;
        g.world().cmdChangeMyForm(*g.waiter(MiniGame::figure), words({"beast"}));
        EXPECT_EQ(hero->type, MiniGame::otherForm);
        EXPECT_EQ(hero->assets, g.world().asset(MiniGame::otherForm));
        EXPECT_EQ(hero->motion, "WALK");
        ASSERT_TRUE(hero->frames);
        EXPECT_EQ(hero->frames->size(), 5u);
        EXPECT_EQ(hero->motionInfo.get(), hero->assets->motion("WALK"));
        EXPECT_EQ(hero->idx, frame < 5 ? frame : 0) << frame;
        EXPECT_EQ(hero->motId, motId + 1);
        EXPECT_EQ(hero->phase, 100);
        EXPECT_TRUE(hero->loop);
    }
}

TEST(WorldMechanics, ChangeMyFormFoldsTheTurnAndClearsTheBodysExtras) {
    MechanicsGame g;
    const auto hero = g.figure(MiniGame::figure);
    // A twin on the same turning frame shows where the turn folds to.
    const auto twin = g.place(MiniGame::sampleType, "TWIN", {0, 0, 0}, hero->heading);
    for (const auto& fig : {hero, twin}) {
        ASSERT_TRUE(fig->setMotion("TURN", false, false, false, false));
        fig->idx = 2;
    }
    twin->bakeTurn();
    ASSERT_NE(twin->heading, hero->heading);
    hero->decals["X"] = Figure::Decal{};
    hero->anim["FLAMELIG"] = TextureAnim{};
    hero->footOverride = 12;

    // BEAST has no TURN: the figure starts a looping STAND.
    g.world().cmdChangeMyForm(*g.waiter(MiniGame::figure), words({"BEAST"}));
    EXPECT_EQ(hero->heading, twin->heading);
    EXPECT_TRUE(hero->decals.empty());
    EXPECT_TRUE(hero->anim.empty());
    EXPECT_FALSE(hero->footOverride);
    EXPECT_EQ(hero->motion, "STAND");
    EXPECT_TRUE(hero->loop);
    EXPECT_EQ(hero->idx, 0);
}

// Each bad call is made twice, yet each distinct warning text appears once. A null and an unknown
// current figure share one text, as do no argument and a non-text argument. The hero's form never
// changes.
TEST(WorldMechanics, ChangeMyFormWarnsOnceAndChangesNothing) {
    MechanicsGame g;
    World& w = g.world();
    const auto hero = g.figure(MiniGame::figure);
    for (int round = 0; round < 2; ++round) {
        w.cmdChangeMyForm(*g.waiter(std::nullopt), words({"BEAST"}));
        w.cmdChangeMyForm(*g.waiter("NOBODY"), words({"BEAST"}));
        w.cmdChangeMyForm(*g.waiter(MiniGame::figure), {});
        w.cmdChangeMyForm(*g.waiter(MiniGame::figure), {ScriptValue::ofInt(3)});
        w.cmdChangeMyForm(*g.waiter(MiniGame::figure), words({"ghost"}));
        // A name that tries to leave the body folder is only ever looked up inside it.
        w.cmdChangeMyForm(*g.waiter(MiniGame::figure), words({"../BODY/HERO"}));
    }
    EXPECT_EQ(g.warned("CHANGEMYFORM: no current figure (error 0x4d)"), 1u);
    EXPECT_EQ(g.warned("CHANGEMYFORM: needs a form name (error 0x64)"), 1u);
    EXPECT_EQ(g.warned("CHANGEMYFORM GHOST: no such form (error 0x20)"), 1u);
    EXPECT_EQ(g.warned("CHANGEMYFORM ../BODY/HERO: no such form (error 0x20)"), 1u);
    EXPECT_EQ(hero->type, MiniGame::sampleType);
}

// Names resolve case-insensitively. CURFIG and CURITEM mean the process's own figure and item, and
// a name with no figure falls back to the first item of that type. SETREFERENT with a name that
// resolves to nothing, or with no argument, keeps the previous referent.
TEST(WorldMechanics, ScriptObjectAndSetReferent) {
    MechanicsGame g;
    World& w = g.world();
    const auto hero = g.figure(MiniGame::figure);
    const auto key = w.itemByType("KEY");
    ASSERT_TRUE(key);
    const auto p = g.waiter(MiniGame::figure, key->key);

    EXPECT_EQ(w.scriptObject(*p, ScriptValue::ofStr("curfig")).fig, hero);
    EXPECT_EQ(w.scriptObject(*p, ScriptValue::ofStr("CURITEM")).item, key);
    EXPECT_EQ(w.scriptObject(*p, ScriptValue::ofStr("key")).item, key);  // no figure KEY: the first item of the type
    const auto none = w.scriptObject(*p, ScriptValue::ofStr("NOBODY"));
    EXPECT_FALSE(none.fig);
    EXPECT_FALSE(none.item);
    // A figure of the level's definitions is created on the way; a found figure brings no item.
    const auto guard = w.scriptObject(*p, ScriptValue::ofStr("guard"));
    EXPECT_TRUE(guard.fig);
    EXPECT_FALSE(guard.item);

    w.cmdSetReferent(*p, words({"KEY"}));
    EXPECT_EQ(p->referent, key);
    w.cmdSetReferent(*p, words({MiniGame::figure}));
    EXPECT_EQ(p->referent, hero);
    w.cmdSetReferent(*p, words({"NOBODY"}));
    w.cmdSetReferent(*p, {});
    EXPECT_EQ(p->referent, hero);
}

TEST(WorldMechanics, ReferentOfANewProcess) {
    MechanicsGame g;
    World& w = g.world();
    const auto key = w.itemByType("KEY");
    const auto hero = g.figure(MiniGame::figure);
    // A non-empty current figure decides the referent even when it names no figure (then null). An
    // empty name falls through to the item, and an unknown item gives null.
    EXPECT_EQ(w.referent(*g.waiter(MiniGame::figure, key->key)), hero);
    // A missing figure is the answer even when the process has an item.
    EXPECT_EQ(w.referent(*g.waiter("NOBODY", key->key)), nullptr);
    EXPECT_EQ(w.referent(*g.waiter("", key->key)), key);
    EXPECT_EQ(w.referent(*g.waiter(std::nullopt, "NOKEY")), nullptr);
    EXPECT_EQ(w.referent(*g.waiter(std::nullopt)), nullptr);
}

// Ending the processes tied to an item marks the caller ended but keeps it registered and not
// done. The other tied processes are removed, a process tied to a figure is untouched, and a
// process waiting on a removed one keeps waiting with a warning. A null item ends nothing.
TEST(WorldMechanics, KillItemReferentsEndsTheOthersAndLeavesTheirWaitersWaiting) {
    MechanicsGame g;
    World& w = g.world();
    ScriptVM& vm = g.vm();
    const auto key = w.itemByType("KEY");
    const auto caller = g.waiter(std::nullopt);
    const auto tied = g.waiter(std::nullopt);
    const auto alsoTied = g.waiter(std::nullopt);
    const auto other = g.waiter(std::nullopt);
    const auto waiting = g.waiter(std::nullopt);
    for (const auto& p : {caller, tied, alsoTied}) p->referent = key;
    other->referent = g.figure(MiniGame::figure);
    waiting->waitOn = tied;
    tied->waiters.push_back(waiting);

    w.killItemReferents(nullptr, caller.get());
    w.killItemReferents(key.get(), caller.get());
    EXPECT_TRUE(caller->ended);
    EXPECT_FALSE(caller->done);
    EXPECT_EQ(vm.process(caller->handle), caller.get());
    for (const auto& p : {tied, alsoTied}) {
        EXPECT_TRUE(p->done);
        EXPECT_EQ(vm.process(p->handle), nullptr);
    }
    EXPECT_EQ(vm.process(other->handle), other.get());
    EXPECT_EQ(waiting->waitOn, tied);
    EXPECT_FALSE(waiting->done);
    const auto logged = std::any_of(vm.warnings.begin(), vm.warnings.end(), [&](const std::string& text) {
        return text.find("process " + std::to_string(waiting->handle) + " keeps waiting for ended process " +
                         std::to_string(tied->handle)) != std::string::npos;
    });
    EXPECT_TRUE(logged);

    // Without a caller every tied process ends at once.
    const auto last = g.waiter(std::nullopt);
    last->referent = key;
    w.killItemReferents(key.get(), nullptr);
    EXPECT_EQ(vm.process(last->handle), nullptr);
}

TEST(WorldMechanics, IncVirtualSeconds) {
    MechanicsGame g;
    World& w = g.world();
    // Repeated calls without an argument stop raising the factor at 20.
    for (int i = 0; i < 25; ++i) w.cmdIncVirtualSeconds({});
    EXPECT_EQ(w.speedFactor, 20);

    w.speedFactor = 3;
    g.vm().globals["_timetest"] = ScriptValue::ofInt(9);
    // After 0 and the text 5 the factor is 5 and _timetest is untouched. A negative value then
    // leaves the factor as it is but sets _timetest to 0.
    w.cmdIncVirtualSeconds({ScriptValue::ofInt(0)});
    w.cmdIncVirtualSeconds(words({"5"}));
    EXPECT_EQ(w.speedFactor, 5);
    EXPECT_EQ(g.vm().globals["_timetest"], ScriptValue::ofInt(9));
    w.cmdIncVirtualSeconds({ScriptValue::ofInt(-2)});
    EXPECT_EQ(w.speedFactor, 5);
    EXPECT_EQ(g.vm().globals["_timetest"], ScriptValue::ofInt(0));
}

TEST(WorldMechanics, ForceReloadSetsTheHitPointsOpensOptionsAndPauses) {
    struct Case {
        bool god;
        bool stored;  // a record with 40 hit points is stored for the player
        std::int64_t hitPoints;
    };
    // Only god mode with a stored record keeps its 40 hit points. Without god mode, or with no
    // stored record, slot 0 becomes -1.
    for (const Case c : {Case{true, true, 40}, Case{false, true, -1}, Case{true, false, -1}}) {
        MechanicsGame g;
        World& w = g.world();
        const auto me = w.figure(std::optional<std::string>("player"));
        ASSERT_TRUE(me);
        const std::string key = w.objectKey(me->name);
        // The record is erased first so the unstored case starts from no record at all.
        g.vm().objects.erase(key);
        if (c.stored) g.setRecord(me->name, 40, 50);
        w.setGodMode(c.god);
        const auto p = g.waiter(std::nullopt);
        // Besides the hit points, the command opens the options and gives the process a wait
        // predicate, which is already true here.
        w.cmdForceReload(*p);
        EXPECT_EQ(g.vm().objectRecord(key)[0], ScriptValue::ofInt(c.hitPoints)) << c.god << c.stored;
        EXPECT_TRUE(w.options());
        ASSERT_TRUE(p->waitPred);
        EXPECT_TRUE(p->waitPred());
    }
}

}  // namespace
}  // namespace quarvane
