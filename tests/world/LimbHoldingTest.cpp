// Figures held by a limb (GRABCRITTER, RELEASEFROMLIMB, the per-tick placement) and FREEHAND.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;

ScriptValue str(const char* text) { return ScriptValue::ofStr(text); }

void expectNear(const std::optional<Vec3d>& actual, const Vec3d& expected, const char* what) {
    ASSERT_TRUE(actual.has_value()) << what;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((*actual)[i], expected[i], 1e-9) << what << " [" << i << "]";
}

// A session on TITLE: the player (type PLR, with the hands LTHAND and RTHAND at the end of its
// body) standing at (100, 200, 0) facing 90 degrees, and the level's HERO1 and GUARD (type HERO).
// In the player's own frame, standing, its body runs from (0, 0, 30) to (0, 50, 30); RTHAND points
// along +x and LTHAND along -x, each 10 long. Facing 90 degrees turns the own frame's (x, y) into
// the world's (y, -x) about the player's position.
struct LimbGame : SessionGame {
    LimbGame() {
        player = world().figure(std::optional<std::string>("player"));
        player->pos = Vec3d{100, 200, 0};
        player->heading = 90;
        hero = figure(MiniGame::figure);
        guard = figure(MiniGame::guard);
    }
    // A process of the VM that no block runs: the statements read only its current figure.
    std::shared_ptr<ScriptProcess> as(std::optional<std::string> curFig) {
        ScriptContext context;
        context.curFig = std::move(curFig);
        return std::make_shared<ScriptProcess>(vm(), 999, nullptr, nullptr, context);
    }
    void grab(const char* by, const char* object, const char* limb) {
        world().cmdGrabCritter(*as(by), {str(object), str(limb)});
    }
    void release(const char* by, const char* limb) { world().cmdReleaseFromLimb(*as(by), {str(limb)}); }
    std::shared_ptr<Item> hold(const std::string& type, const std::string& slot) {
        auto item = world().addItem(std::make_shared<Item>(type, type, std::nullopt));
        item->owner = player->name;
        item->slot = slot;
        return item;
    }

    std::shared_ptr<Figure> player;
    std::shared_ptr<Figure> hero;
    std::shared_ptr<Figure> guard;
};

TEST(LimbHolding, GrabThenReleaseFreesOnlyForTheHolder) {
    LimbGame g;
    g.place(MiniGame::playerType, "OTHER", {0, 0, 0}, 0);
    g.grab("player", "hero1", "rthand");
    ASSERT_TRUE(g.hero->limbHolder);
    EXPECT_EQ(g.hero->limbHolder->holder, "PLAYER");
    EXPECT_EQ(g.hero->limbHolder->limb, "RTHAND");

    g.release("OTHER", "RTHAND");  // another holder with the same limb finds nothing
    EXPECT_TRUE(g.hero->limbHolder);
    g.release("PLAYER", "LTHAND");  // the right holder, another limb
    EXPECT_TRUE(g.hero->limbHolder);
    g.release("PLAYER", "rthand");
    EXPECT_FALSE(g.hero->limbHolder);
    g.release("PLAYER", "RTHAND");  // nothing held any more: not an error
    EXPECT_TRUE(g.world().warnings().empty());

    // A later grab replaces an earlier hold, without checking the limb.
    g.grab("player", "HERO1", "RTHAND");
    g.grab("OTHER", "HERO1", "TAIL");
    EXPECT_EQ(g.hero->limbHolder->holder, "OTHER");
    EXPECT_EQ(g.hero->limbHolder->limb, "TAIL");
}

TEST(LimbHolding, OneReleaseFreesTheFirstHeldInTableOrder) {
    LimbGame g;
    const std::vector<std::string> keys = g.world().figures.keys();
    const auto at = [&](const char* name) { return std::find(keys.begin(), keys.end(), name) - keys.begin(); };
    ASSERT_LT(at(MiniGame::figure), at(MiniGame::guard));
    // Grabbed in the other order: the table's order counts, not the grab's.
    g.grab("PLAYER", "GUARD", "RTHAND");
    g.grab("PLAYER", "HERO1", "RTHAND");
    g.release("PLAYER", "RTHAND");
    EXPECT_FALSE(g.hero->limbHolder);
    EXPECT_TRUE(g.guard->limbHolder);
    g.release("PLAYER", "RTHAND");
    EXPECT_FALSE(g.guard->limbHolder);
}

TEST(LimbHolding, EachWarningOnceAndTheSilentCases) {
    LimbGame g;
    World& w = g.world();
    struct Case {
        std::optional<std::string> curFig;
        void (World::*statement)(ScriptProcess&, const std::vector<ScriptValue>&);
        std::vector<ScriptValue> args;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"PLAYER", &World::cmdGrabCritter, {str("HERO1")}, "GRABCRITTER: needs an object and a limb (error 0x123)"},
        {"PLAYER", &World::cmdGrabCritter, {str("HERO1"), ScriptValue::ofInt(3)},
         "GRABCRITTER: needs an object and a limb (error 0x123)"},
        {std::nullopt, &World::cmdGrabCritter, {str("HERO1"), str("RTHAND")}, "GRABCRITTER: no current figure (error 0x4d)"},
        {"PLAYER", &World::cmdReleaseFromLimb, {}, "RELEASEFROMLIMB: needs a limb (error 0x4f)"},
        {"NOBODY", &World::cmdReleaseFromLimb, {str("RTHAND")}, "RELEASEFROMLIMB: no current figure (error 0x4d)"},
        {"PLAYER", &World::cmdReleaseFromLimb, {str("tail")}, "RELEASEFROMLIMB TAIL: PLR has no such limb (error 0x126)"},
        {std::nullopt, &World::cmdFreeHand, {str("RTHAND")}, "FREEHAND: no current figure (error 0x4d)"},
        {"PLAYER", &World::cmdFreeHand, {ScriptValue::ofInt(1)}, "FREEHAND: needs a hand (error 0x4f)"},
        // Silent: a grab target that names no figure, an empty hand.
        {"PLAYER", &World::cmdGrabCritter, {str("NOBODY"), str("RTHAND")}, nullptr},
        {"PLAYER", &World::cmdFreeHand, {str("RTHAND")}, nullptr},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        for (int twice = 0; twice < 2; ++twice) (w.*c.statement)(*g.as(c.curFig), c.args);
        if (c.warning && std::find(expected.begin(), expected.end(), c.warning) == expected.end())
            expected.push_back(c.warning);
    }
    EXPECT_EQ(w.warnings(), expected);
    EXPECT_FALSE(g.hero->limbHolder);
    EXPECT_EQ(g.player->motion, "STAND");
}

TEST(LimbHolding, HeldFigureFollowsTheLimbAndItsAttachment) {
    LimbGame g;
    World& w = g.world();
    // HERO1's own ON_RTHAND is 0 0 90 10 0 0 0: K = 90 degrees (a_K = 64, a quarter turn) and
    // LENGTH = 10 (u(10) = 204). The limb's end is (10, 50, 30); the limb frame's row 1 is +x,
    // turned a quarter turn about axis 2 it is +y, so the point is (10, 50 + 204, 30), in the world
    // (254, -10) from the player.
    expectNear(w.limbHeldPose(*g.player, *g.hero, "RTHAND"), {354, 190, 30}, "seven integers");
    // HERO's ON_LTHAND 0 0 90 10X 0 0 0 has a named word: number words, X = 10 and no LENGTH. The
    // offset u(10) runs along row 0 of the unturned LTHAND frame (+y) from its end (-10, 50, 30).
    expectNear(w.limbHeldPose(*g.player, *g.hero, "LTHAND"), {354, 210, 30}, "named word");
    // GUARD has no attachment for the hand: the end of the limb itself.
    expectNear(w.limbHeldPose(*g.player, *g.guard, "RTHAND"), {150, 190, 30}, "no attachment");
    EXPECT_EQ(w.limbHeldPose(*g.player, *g.hero, "TAIL"), std::nullopt);
    EXPECT_EQ(w.limbHeldPose(*g.hero, *g.guard, "RTHAND"), std::nullopt);  // HERO has no hands

    // The tick places the held figure: position, previous position and last good position.
    g.grab("PLAYER", "HERO1", "RTHAND");
    g.grab("PLAYER", "GUARD", "TAIL");  // an inert hold: GUARD stays where it is
    const auto guardAt = g.guard->pos;
    g.tick();
    for (const auto* field : {&g.hero->pos, &g.hero->prevPos, &g.hero->lastGood}) expectNear(*field, {354, 190, 30}, "placed");
    EXPECT_EQ(g.guard->pos, guardAt);
    EXPECT_TRUE(g.guard->limbHolder);

    // The holder moves: the held figure follows at the next pass.
    g.player->pos = Vec3d{0, 0, 100};
    w.placeLimbHeld();
    expectNear(g.hero->pos, {254, -10, 130}, "followed");

    // A holder without a position moves nothing and keeps the hold.
    g.player->pos.reset();
    w.placeLimbHeld();
    expectNear(g.hero->pos, {254, -10, 130}, "unplaced holder");
    EXPECT_TRUE(g.hero->limbHolder);
}

TEST(LimbHolding, HolderLeavingTheTableEndsTheHold) {
    LimbGame g;
    World& w = g.world();
    g.grab("PLAYER", "HERO1", "RTHAND");
    w.placeLimbHeld();
    const auto placed = g.hero->pos;
    w.figures.remove("PLAYER");
    w.placeLimbHeld();
    EXPECT_FALSE(g.hero->limbHolder);
    EXPECT_EQ(g.hero->pos, placed);
}

TEST(LimbHolding, AttachmentArithmeticWrapsOnHugeNumbers) {
    MiniGame mini = MiniGame::standard();
    mini.figures = *mini.figures + "{ HERO1\n< ON_LTHAND = 9223372036854775807 9223372036854775807 9223372036854775807 "
                                   "9223372036854775807 9223372036854775807 1 9223372036854775807 >\n}\n";
    SessionGame h(mini);
    const auto player = h.world().figure(std::optional<std::string>("player"));
    player->pos = Vec3d{0, 0, 0};
    const auto pose = h.world().limbHeldPose(*player, *h.figure(MiniGame::figure), "LTHAND");
    ASSERT_TRUE(pose);  // no undefined behaviour under the sanitizers, and a finite point
    for (const double v : *pose) EXPECT_TRUE(std::isfinite(v));
}

TEST(LimbHolding, FreeHand) {
    LimbGame g;
    World& w = g.world();
    // The left hand: into the inventory at once, no motion and no wait.
    const auto sword = g.hold("SWORD", "LTHAND");
    sword->pos = Vec3d{1, 2, 3};
    auto left = g.as("PLAYER");
    w.cmdFreeHand(*left, {str("lthand")});
    EXPECT_EQ(sword->slot, "INVENTORY");
    EXPECT_EQ(sword->pos, std::nullopt);
    EXPECT_FALSE(left->waitPred);
    EXPECT_EQ(g.player->motion, "STAND");

    // A slot that is no hand: found, but it stays.
    const auto lamp = g.hold("LAMP", "BODY");
    w.cmdFreeHand(*g.as("PLAYER"), {str("BODY")});
    EXPECT_EQ(lamp->slot, "BODY");
    EXPECT_FALSE(w.stowItem(*g.hero, *sword));  // not its owner

    // The right hand: the put-down motion starts and the caller waits for it.
    const auto key = g.hold("KEY", "RTHAND");
    g.player->manualControl = true;
    auto right = g.as("PLAYER");
    w.cmdFreeHand(*right, {str("RTHAND")});
    EXPECT_EQ(g.player->motion, "PUT_DOWN_RTHAND");
    EXPECT_FALSE(g.player->manualControl);
    EXPECT_EQ(key->slot, "RTHAND");  // the motion's frame events take it out of the hand
    ASSERT_TRUE(right->waitPred);
    EXPECT_FALSE(right->waitPred());
    g.player->finished = true;
    EXPECT_TRUE(right->waitPred());
    g.player->finished = false;

    // Replaced by another motion.
    auto replaced = g.as("PLAYER");
    w.cmdFreeHand(*replaced, {str("RTHAND")});
    ASSERT_TRUE(replaced->waitPred);
    EXPECT_FALSE(replaced->waitPred());
    ASSERT_TRUE(g.player->setMotion("STAND", true, false, false, false));
    EXPECT_TRUE(replaced->waitPred());

    // The figure gone from the world.
    auto gone = g.as("PLAYER");
    w.cmdFreeHand(*gone, {str("RTHAND")});
    ASSERT_TRUE(gone->waitPred);
    EXPECT_FALSE(gone->waitPred());
    w.figures.remove("PLAYER");
    EXPECT_TRUE(gone->waitPred());

    // A holder without the motion: nothing further, no wait.
    auto noMotion = g.as(MiniGame::figure);
    const auto held = w.addItem(std::make_shared<Item>("KEY", "KEY", std::nullopt));
    held->owner = MiniGame::figure;
    held->slot = "RTHAND";
    w.cmdFreeHand(*noMotion, {str("RTHAND")});
    EXPECT_FALSE(noMotion->waitPred);
    EXPECT_EQ(held->slot, "RTHAND");
    EXPECT_TRUE(w.warnings().empty());
}

TEST(LimbHolding, FreeHandWaitHoldsTheFigureWeakly) {
    LimbGame g;
    World& w = g.world();
    g.hold("KEY", "RTHAND");
    auto process = g.as("PLAYER");
    w.cmdFreeHand(*process, {str("RTHAND")});
    ASSERT_TRUE(process->waitPred);
    std::weak_ptr<Figure> watch = g.player;
    w.figures.remove("PLAYER");
    g.player.reset();
    EXPECT_TRUE(watch.expired());  // the wait does not keep it alive
    EXPECT_TRUE(process->waitPred());
}

}  // namespace
}  // namespace quarvane
