// The function side of World::call: the function list with its integer rules, run from script
// text through the session's VM, and the resolvers it shares with the statements (velocityFigure,
// loadItemPhysics, scriptObject).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "render/MonitorScreen.h"
#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::I;
using testing::MiniGame;
using testing::S;
using testing::WorldHarness;

// Extremes for the RANDOM bounds and COUNTBITS positions, where a span or a count would overflow.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The value the expression gives in a block run with that current figure (and current item).
ScriptValue value(WorldHarness& h, const std::string& expression,
                  const std::optional<std::string>& curFig = std::string(MiniGame::figure),
                  const std::optional<std::string>& curItem = std::nullopt) {
    // The static counter gives each call a new block name (FN1, FN2, …), so addScript never meets
    // a name it already has.
    static int count = 0;
    const std::string block = "FN" + std::to_string(++count);
    h.addScript("{ " + block + "\nRETURN " + expression + "\n}\n", block + ".scr");
    ScriptContext context;
    context.curFig = curFig;
    context.curItem = curItem;
    // The result is read from the process that spawn returns, so the block must have reached its
    // RETURN by then.
    return h.vm().spawn(block, {}, context, true, "level")->retval;
}

// Counts exact matches, used to check that a repeated fault warns only once.
std::int64_t count(const std::vector<std::string>& texts, const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
}

// All rows share one harness and one hero, so setups build on each other. The c01b row depends on
// the camera "C01B" set one row before, and hold stays 1 after its ISAION row.
TEST(FunctionDispatch, IntegerRulesFromScriptText) {
    struct Case {
        const char* expression;
        std::function<void(World&, Figure&)> setup;
        std::int64_t expected;
    };
    const auto at = [](double x) { return [x](World&, Figure& f) { f.pos = Vec3d{x, 0, 0}; }; };
    const auto none = [](World&, Figure&) {};
    // COUNTBITS 5 0 2 counts bits 0..2 of binary 101, which gives 2. For -1 from 62 to 65 the
    // answer is 4, so positions above 63 repeat the sign bit. Negative positions count nothing,
    // and a range whose end is below its start gives 0. COORDX values fit floor division by 256:
    // -1.5 gives -1 and 511.9 gives 1. VELOCITY keeps the low 16 bits as signed: 65535 gives -1,
    // and 0x18000 gives -32768.
    const std::vector<Case> cases = {
        {"RANDOM 3 3", none, 3},
        {"RANDOM A 3", none, 0},
        {"COUNTBITS 5 0 2", none, 2},
        {"COUNTBITS -1 62 65", none, 4},
        {"COUNTBITS 1 -3 0", none, 1},
        {"COUNTBITS 1 2 1", none, 0},
        {"COORDX HERO1", at(-1.5), -1},
        {"COORDX HERO1", at(511.9), 1},
        {"COORDX HERO1", at(-256.0), -1},
        {"COORDX HERO1", at(std::nan("")), 0},
        {"COORDY CURFIG", [](World&, Figure& f) { f.pos = Vec3d{0, 1024, 0}; }, 4},
        {"VELOCITYX CURFIG", [](World&, Figure& f) { f.vx = 65535; }, -1},
        {"VELOCITYZ CURFIG", [](World&, Figure& f) { f.vz = 0x18000; }, -32768},
        {"ISKEYPRESSED 257", [](World& w, Figure&) { w.keysHeld = {1}; }, 1},
        {"ISKEYPRESSED 258", none, 0},
        {"ISKEYPRESSED 1", [](World& w, Figure&) { w.keysHeld = {}, w.keysCaptured = {1}; }, 1},
        {"ISINCOMBATMODE", [](World&, Figure& f) { f.combat = true; }, 64},
        {"ISCURRENTCAMERA C01", [](World& w, Figure&) { w.camera = "C01B"; }, 1},
        {"ISCURRENTCAMERA c01b", none, 1},
        {"ISCURRENTCAMERA C0", none, 0},
        {"ISCURRENTCAMERA HALL", [](World& w, Figure&) { w.switchingTo = "HALL"; }, 1},
        {"GETROOMAMBIENT", none, -1},
        {"GETCAMERAAMBIENT", [](World& w, Figure&) { w.cameraAmbient = 7; }, 7},
        {"ISLEVEL title", none, 1},
        {"ISLEVEL CELLAR", none, 0},
        {"ISHIDDEN", [](World&, Figure& f) { f.hidden = true; }, 1},
        {"ISINVULNERABLE", none, 0},
        {"MOTIONEXISTS walk", none, 1},
        {"MOTIONEXISTS FLY", none, 0},
        {"ISMYMOTION stand", none, 1},
        {"ISMYMOTION stand", [](World&, Figure& f) { f.finished = true; }, 0},
        {"ISMYFORM hero", none, 1},
        {"ISAION", none, 1},
        {"ISAION", [](World&, Figure& f) { f.hold = 1; }, 0},
        {"ISGRAVITYON CURFIG", [](World&, Figure& f) { f.gravity = true; }, 1},
        {"ISKEYBOARDCAPTURED", [](World& w, Figure&) { w.keyboardCaptured = true; }, 1},
        {"SETCURRENTFIGURE PLAYER", [](World& w, Figure&) { w.setPlayerName("GUARD"); }, 1},
        {"SETCURRENTFIGURE NOBODY", none, 0},
        {"ISHANDLEPLAYING 999999", none, 0},
        {"ISMONITORRUNNING", none, 0},
    };
    WorldHarness h;
    World& world = h.world();
    const auto hero = h.figure(MiniGame::figure);
    for (const Case& c : cases) {
        c.setup(world, *hero);
        EXPECT_EQ(value(h, c.expression), I(c.expected)) << c.expression;
    }
    // gtest evaluates the streamed message only on failure, so front() is reached only when
    // warnings exist.
    EXPECT_TRUE(world.warnings().empty()) << world.warnings().front();
}

TEST(FunctionDispatch, RandomDrawsFromTheWorldsGenerator) {
    WorldHarness h;
    World& world = h.world();
    for (int i = 0; i < 20; ++i) {
        // Copying the generator and drawing from the copy predicts both the value and the state.
        // For RANDOM 5 2, the bounds are reversed, and the result is 2 plus randbelow(4), that is
        // 2..5.
        PyRandom expected = world.rng;
        const std::int64_t drawn = 2 + expected.randbelow(4);
        EXPECT_EQ(value(h, "RANDOM 5 2"), I(drawn));
        EXPECT_EQ(world.rng.state(), expected.state());
    }
    // Equal bounds still draw once.
    PyRandom expected = world.rng;
    // Equal bounds still advance the generator by one randbelow(1).
    expected.randbelow(1);
    EXPECT_EQ(value(h, "RANDOM 3 3"), I(3));
    EXPECT_EQ(world.rng.state(), expected.state());

    // Any bounds have a defined result inside them, the full range included.
    const auto p = h.vm().spawn("TITLE_LOAD", {}, std::nullopt, false);
    // Spans such as kMin..kMax do not fit in int64, so only the range of the result is checked.
    for (const auto& [a, b] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {kMin, kMax}, {kMax, kMin}, {-5, kMax}, {kMin, 7}, {kMax, kMax}}) {
        const ScriptValue answer = world.call(CallKind::function, "RANDOM", {I(a), I(b)}, *p);
        ASSERT_TRUE(answer.isInt());
        EXPECT_GE(answer.asInt(), std::min(a, b));
        EXPECT_LE(answer.asInt(), std::max(a, b));
    }
    // Far positions count the sign bit without walking them; the full count wraps.
    EXPECT_EQ(world.call(CallKind::function, "COUNTBITS", {I(5), I(0), I(kMax)}, *p), I(2));
    EXPECT_EQ(world.call(CallKind::function, "COUNTBITS", {I(-2), I(64), I(kMax)}, *p), I(kMax - 63));
    EXPECT_EQ(world.call(CallKind::function, "COUNTBITS", {I(-1), I(kMin), I(kMax)}, *p), I(kMin));
}

TEST(FunctionDispatch, SoundsAndTheirHandles) {
    WorldHarness h;
    World& world = h.world();
    // A sample the bank does not know plays as a stand-in that scripts can wait on.
    h.addScript("{ UNKNOWNSOUND\n~0 = SOUND NOSUCH\nRETURN ISHANDLEPLAYING ~0\n}\n", "SOUNDS.scr");
    // ISHANDLEPLAYING answers 1 for an unknown sample, yet nothing is added to soundHandles.
    EXPECT_EQ(h.run("UNKNOWNSOUND", std::string(MiniGame::figure))->retval, I(1));
    EXPECT_TRUE(world.soundHandles.empty());

    // A known sample is tied to its placed figure; GETSOUNDHANDLE finds the newest playing one.
    const ScriptValue handle = value(h, "SOUND 1 80");
    ASSERT_TRUE(handle.isInt());
    ASSERT_EQ(world.soundHandles.size(), 1u);
    // The handle is stored paired with sample 1.
    EXPECT_EQ(world.soundHandles[0], (SoundHandle{handle.asInt(), 1}));
    // Near the camera: full volume, whatever the script asked.
    EXPECT_EQ(world.soundPos.at(handle.asInt()), (PositionedSound{MiniGame::figure, 255}));
    EXPECT_EQ(value(h, "GETSOUNDHANDLE 1"), handle);
    EXPECT_EQ(value(h, "ISSOUNDPLAYING 1"), I(1));
    EXPECT_EQ(value(h, "ISSOUNDPLAYING 2"), I(0));

    // A current figure that does not exist: -1 and one warning.
    EXPECT_EQ(value(h, "SOUND 1", std::string("NOBODY")), I(-1));
    EXPECT_EQ(value(h, "SOUND 1", std::string("NOBODY")), I(-1));
    EXPECT_EQ(count(world.warnings(), "SOUND 1: current figure NOBODY not found"), 1);
}

TEST(FunctionDispatch, Warnings) {
    WorldHarness h;
    World& world = h.world();
    // Every row answers 0, and only three of them warn; the exact vector at the end checks both
    // their order and that the KEY rows added nothing.
    EXPECT_EQ(value(h, "ISMYFORM \"\""), I(0));
    EXPECT_EQ(value(h, "ISAION", std::nullopt), I(0));
    EXPECT_EQ(value(h, "ISGRAVITYON nobody"), I(0));
    // An item of that type, or the current item, is known: no warning, and its gravity is not read.
    EXPECT_EQ(value(h, "ISGRAVITYON KEY"), I(0));
    EXPECT_EQ(value(h, "ISGRAVITYON CURITEM", std::nullopt, std::string("KEY")), I(0));
    EXPECT_EQ(world.warnings(), (std::vector<std::string>{"ISMYFORM: no form name", "ISAION: no current figure",
                                                          "ISGRAVITYON nobody: no such object"}));
}

TEST(FunctionDispatch, InventoryFrameFromTheItemsBlock) {
    WorldHarness h;
    World& world = h.world();
    // LAMP's block gives frame 7. SPECIAL's block is found by the item's own name before its type
    // LAMP, and gives 9. KEY and GONE give 0.
    h.addScript("{ LAMP\n< MONITOR ART FRAME 7 >\n< MONITOR ART >\n}\n"
                "{ SPECIAL\n< MONITOR ART FRAME 2 9 >\n}\n",
                "ART.scr");
    world.addItem(std::make_shared<Item>("MYLAMP", "LAMP", "INVENTORY"));
    world.addItem(std::make_shared<Item>("SPECIAL", "LAMP", "INVENTORY"));
    // Without a monitor the answer is 0. Note that the script name LSTT and the element lstT
    // differ only in case.
    EXPECT_EQ(value(h, "MON_INVITEMFRAME LSTT"), I(0));  // no monitor screen

    world.setMonitor(std::make_shared<MonitorScreen>("TEST", h.resources->game()));
    MonitorScreen::Element* list = world.monitor()->element("lstT");
    ASSERT_NE(list, nullptr);
    list->items = {"MYLAMP", "SPECIAL", "KEY", "GONE"};
    const std::vector<std::int64_t> frames = {7, 9, 0, 0};  // by type; by the item's own name first
    for (std::size_t i = 0; i < frames.size(); ++i) {
        list->selected = static_cast<std::int64_t>(i);
        EXPECT_EQ(value(h, "MON_INVITEMFRAME lstT"), I(frames[i])) << list->items[i];
        EXPECT_EQ(value(h, "MON_LISTGETINDEX lstT"), I(static_cast<std::int64_t>(i)));
    }
    // An unknown list gives 0. ISMONITORRUNNING now answers 1, where the table test, run without a
    // monitor, gave 0.
    EXPECT_EQ(value(h, "MON_LISTGETINDEX NOSUCH"), I(0));
    EXPECT_EQ(value(h, "ISMONITORRUNNING"), I(1));
}

TEST(FunctionDispatch, VelocityObjectsInOrder) {
    WorldHarness h;
    World& world = h.world();
    h.addScript("{ BALL\n< IS_BOUNCY = 1 >\n< ELASTICITY = +150 >\n< HAS_GRAVITY = 0 >\n< EXTENT = 10 20 30 >\n"
                "< IS_REFLECTIVE = X >\n}\n",
                "BALL.scr");
    const auto hero = h.figure(MiniGame::figure);
    const auto guard = h.figure(MiniGame::guard);
    hero->vx = 1;
    guard->vx = 2;
    auto ball = world.addItem(std::make_shared<Item>("BALL", "BALL", std::nullopt));
    ball->vel = {3, 0x1FFFF, 0};
    // An item named ODD whose type is CURFIG, for the fallback rows below.
    auto curfigItem = world.addItem(std::make_shared<Item>("ODD", "CURFIG", std::nullopt));
    curfigItem->vel = {4, 0, 0};

    // Reading the velocity loads BALL's physics first. A y of 0x1FFFF keeps its low 16 bits,
    // 0xFFFF, which reads as -1. "+150" parses to 150. The extents fit a factor of 20.48
    // truncated: 10 gives 204 and 30 gives 614.
    EXPECT_EQ(value(h, "VELOCITYY CURITEM", std::string(MiniGame::figure), std::string("BALL")), I(-1));
    EXPECT_TRUE(ball->physicsLoaded);
    EXPECT_TRUE(ball->bouncy);
    EXPECT_FALSE(ball->reflective);  // not a number: the default
    EXPECT_FALSE(ball->gravity);
    EXPECT_EQ(ball->elasticity, 150);
    EXPECT_EQ(ball->extent, (IntVec3{204, 409, 614}));

    EXPECT_EQ(value(h, "VELOCITYX CURITEM"), I(0));  // no current item
    EXPECT_EQ(value(h, "VELOCITYX CURFIG"), I(1));
    EXPECT_EQ(value(h, "VELOCITYX guard"), I(2));
    EXPECT_EQ(value(h, "VELOCITYX ball"), I(3));
    // CURFIG without a current figure falls back to an item of that type, as scriptObject does.
    EXPECT_EQ(value(h, "VELOCITYX CURFIG", std::nullopt), I(4));
    curfigItem->pos = Vec3d{512, 0, 0};
    // 512 fits floor division by 256, which gives 2, while HERO1 at x 10 gives 0.
    EXPECT_EQ(value(h, "COORDX CURFIG", std::nullopt), I(2));
    EXPECT_EQ(value(h, "COORDX CURFIG"), I(0));  // HERO1 at x 10
}

TEST(FunctionDispatch, ItemPhysicsAreReadOnce) {
    WorldHarness h;
    World& world = h.world();
    h.addScript("{ ROCK\n< EXTENT = 10 X >\n< ELASTICITY = 5 >\n}\n{ DART\n< ELASTICITY = 5 >\n}\n", "ROCK.scr");
    Item rock("ROCK", "ROCK", std::nullopt);
    rock.extent = {1, 2, 3};
    world.loadItemPhysics(rock);
    EXPECT_EQ(rock.extent, (IntVec3{1, 2, 3}));  // fewer than three words: unchanged
    EXPECT_EQ(rock.elasticity, 5);
    // Loading again leaves the changed 9, so the type's block is read only once per item.
    rock.elasticity = 9;
    world.loadItemPhysics(rock);
    EXPECT_EQ(rock.elasticity, 9);

    Missile dart("DART", "DART");
    // The Missile keeps the default elasticity of 200 and stays unloaded, although DART's block
    // sets ELASTICITY to 5.
    world.loadItemPhysics(dart);
    EXPECT_FALSE(dart.physicsLoaded);
    EXPECT_EQ(dart.elasticity, 200);
}

}  // namespace
}  // namespace quarvane
