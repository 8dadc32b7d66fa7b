/*
 * Tests Figure on its own, each case on a fresh sampleFigure, so no state passes between cases.
 * They cover the defaults and setMotion: what it accepts, what it resets and what the old motion
 * leaves in the position. They also cover baking a turn limb into the heading, stopMotion's frozen
 * copy of the current frame, the motion gate that refuses requests during some tasks, and
 * dropDeferred's marking of deferred-motion tokens. Each accepted setMotion takes the next motId,
 * and a token id of -1 marks a deferred motion dropped before it started.
 */
#include <gtest/gtest.h>

#include "world/Figure.h"
#include "world/WorldAssets.h"
#include "WorldFixture.h"

namespace quarvane {
namespace {

using testing::sampleFigure;

// Builds a one-frame motion whose root stands at the given height. It replaces a figure's frames
// so the next setMotion reads that height as the last root height.
std::shared_ptr<const std::vector<MotionFrame>> oneFrameAt(std::int32_t height) {
    MotionFrame frame;
    frame.pos = {0, 0, height};
    return std::make_shared<const std::vector<MotionFrame>>(1, frame);
}

TEST(Figure, ConstructorAndDefaults) {
    const auto fig = sampleFigure();
    EXPECT_EQ(fig->name, "HERO1");
    EXPECT_EQ(fig->type, "HERO");
    EXPECT_EQ(fig->speed, 64);
    EXPECT_EQ(fig->elasticity, 150);
    EXPECT_EQ(fig->pos, (Vec3d{1, 2, 10}));
    EXPECT_EQ(fig->heading, 90.0);
    EXPECT_TRUE(fig->loop);
    EXPECT_TRUE(fig->gravity);
    EXPECT_EQ(fig->motId, 0);
    EXPECT_EQ(fig->durId, -1);  // differs from every motId
    EXPECT_FALSE(fig->motion);
    EXPECT_FALSE(fig->frames);
    EXPECT_EQ(fig->step, (IntVec3{0, 0, 0}));
    EXPECT_EQ(fig->comboName, "");
    EXPECT_TRUE(fig->aiProc.expired());  // no AI process
    // collisions() holds until noCollide is set.
    EXPECT_TRUE(fig->collisions());
    EXPECT_FALSE(fig->turning());
    fig->noCollide = true;
    EXPECT_FALSE(fig->collisions());
}

// Motion names are looked up without regard to case, so "walk" finds WALK. A refused request
// returns false and changes nothing.
TEST(Figure, SetMotionStartsASharedMotionOrChangesNothing) {
    const auto fig = sampleFigure();
    fig->taskName = "RECOIL";
    fig->pendingIdle = Figure::PendingIdle{"IDLE", 4};
    fig->hitDone = fig->stopped = fig->unwaited = fig->idleRequest = fig->finished = true;
    fig->idx = 3;
    fig->phase = 100;

    EXPECT_FALSE(fig->setMotion("run", true, false, false, false));  // the type has no RUN
    EXPECT_EQ(fig->motId, 0);
    EXPECT_EQ(fig->idx, 3);
    EXPECT_TRUE(fig->hitDone);

    // Here the four flags come out as loop off and frozen, engineRequest and noIdle on. Acceptance
    // resets idx and phase to 0, moves motId from 0 to 1, and clears the task name, pending idle
    // and the five done/stop flags.
    ASSERT_TRUE(fig->setMotion("walk", false, true, true, true));
    const Motion* walk = fig->assets->motion("WALK");
    EXPECT_EQ(fig->motion, "WALK");
    EXPECT_EQ(fig->motionInfo.get(), walk);    // shared with the type, not copied
    EXPECT_EQ(fig->frames.get(), &walk->frames);
    EXPECT_EQ(fig->motId, 1);
    EXPECT_EQ(fig->idx, 0);
    EXPECT_EQ(fig->phase, 0);
    EXPECT_FALSE(fig->loop);
    EXPECT_TRUE(fig->frozen);
    EXPECT_TRUE(fig->engineRequest);
    EXPECT_TRUE(fig->noIdle);
    EXPECT_TRUE(fig->rootStart);
    EXPECT_FALSE(fig->rises);
    EXPECT_FALSE(fig->hoverMotion);  // it has gravity
    EXPECT_FALSE(fig->taskName || fig->pendingIdle);
    EXPECT_FALSE(fig->hitDone || fig->stopped || fig->unwaited || fig->idleRequest || fig->finished);

    // Once the root has been applied, the next change records the current frame's root height,
    // from the last frame when the index lies past the frames.
    fig->rootStart = false;
    fig->idx = 9;
    ASSERT_TRUE(fig->setMotion("STAND", true, false, false, false));
    // 31 is read from WALK, the motion current at the change, at its last frame.
    EXPECT_EQ(fig->appliedRootZ, 31);
    EXPECT_EQ(fig->motId, 2);
    EXPECT_EQ(fig->frozen, false);
}

// While DIE is current and unfinished, every request is refused, DIE itself in either case
// included, and motId stays at 1. Setting finished lets STAND start again.
TEST(Figure, AnUnfinishedDeathRefusesEveryMotion) {
    const auto fig = sampleFigure();
    ASSERT_TRUE(fig->setMotion("DIE", false, false, true, false));
    for (const char* name : {"STAND", "DIE", "die"}) {
        EXPECT_FALSE(fig->setMotion(name, true, false, false, false)) << name;
        EXPECT_EQ(fig->motId, 1) << name;
    }
    fig->finished = true;
    EXPECT_TRUE(fig->setMotion("STAND", true, false, false, false));
}

TEST(Figure, WhatTheOldMotionLeavesInThePosition) {
    const struct {
        const char* what;
        bool gravity;
        const char* first;  // started before the change
        std::int32_t lastHeight;  // replaces the old frames when not 0
        bool finished;
        double z;
        bool teeter;
    } cases[] = {
        {"a finished rising motion adds its last root height", true, "RISE", 0, true, 10 + 75, true},
        {"an unfinished rising motion only sets teeter", true, "RISE", 0, false, 10, true},
        {"a hover height of 100 is added", false, "STAND", 100, true, 110, false},
        {"a hover height of 99 is not", false, "STAND", 99, true, 10, false},
        {"an unfinished hover adds nothing", false, "STAND", 100, false, 10, false},
        {"with gravity nothing is added", true, "STAND", 100, true, 10, false},
    };
    // A finished RISE adds its last root height, 10 + 75 = 85. Without gravity, a finished motion
    // adds its last height only when it is at least 100: 100 gives 110, 99 leaves 10. RISE sets
    // teeter whether finished or not.
    for (const auto& c : cases) {
        const auto fig = sampleFigure();
        fig->gravity = c.gravity;
        ASSERT_TRUE(fig->setMotion(c.first, true, false, false, false)) << c.what;
        EXPECT_EQ(fig->hoverMotion, !c.gravity) << c.what;
        if (c.lastHeight != 0) fig->frames = oneFrameAt(c.lastHeight);
        fig->finished = c.finished;
        ASSERT_TRUE(fig->setMotion("WALK", true, false, false, false)) << c.what;
        EXPECT_EQ((*fig->pos)[2], c.z) << c.what;
        EXPECT_EQ(fig->teeter, c.teeter) << c.what;
        EXPECT_FALSE(fig->rises) << c.what;
    }
}

// The baked angle is the frame's root turn minus frame 0's, so frame 1 gives 12 - 4 = 8 and frame
// 2 gives 36 - 4 = 32. Each unit is 1.40625 degrees, so 32 units are 45 and 8 are 11.25.
TEST(Figure, BakeTurn) {
    // TURN's root limb turns 4, 12 and 36 in its three frames; STILL's frames have no limbs.
    const struct {
        const char* what;
        const char* motion;
        std::int64_t idx;
        bool stillFrames;
        double heading;
    } cases[] = {
        {"frame 0 adds nothing", "TURN", 0, false, 90},
        {"8 units", "TURN", 1, false, 90 - 8 * 1.40625},
        {"32 units", "TURN", 2, false, 90 - 45},
        {"an index past the frames reads the last", "TURN", 9, false, 90 - 45},
        {"a missing limb 0 counts as angle 0", "TURN", 1, true, 90},
        {"a motion that does not turn", "WALK", 1, false, 90},
    };
    for (const auto& c : cases) {
        const auto fig = sampleFigure();
        ASSERT_TRUE(fig->setMotion(c.motion, true, false, false, false));
        // Aliases STILL's frames while owning the assets, giving frames with no limbs.
        if (c.stillFrames) fig->frames = std::shared_ptr<const std::vector<MotionFrame>>(fig->assets->assets, &fig->assets->motion("STILL")->frames);
        fig->idx = c.idx;
        fig->bakeTurn();
        EXPECT_EQ(fig->heading, c.heading) << c.what;
    }
}

TEST(Figure, StopMotionFreezesACopyOfTheCurrentFrame) {
    {
        const auto fig = sampleFigure();
        fig->pendingIdle = Figure::PendingIdle{"IDLE", 4};
        fig->stopMotion();  // without frames: only the pending idle goes
        EXPECT_FALSE(fig->pendingIdle);
        EXPECT_EQ(fig->motId, 0);
        EXPECT_FALSE(fig->stopped || fig->frozen || fig->finished);
    }
    {
        // TURN at frame 2 bakes 32 units: 90 - 45 = 45. The token never started, so it is marked
        // -1. motId goes from 1 to 2, but the motion name and shared info stay.
        const auto fig = sampleFigure();
        ASSERT_TRUE(fig->setMotion("TURN", true, false, false, false));
        const auto token = std::make_shared<MotionToken>();
        fig->afterGo = Figure::AfterGo{"WALK", true, token};
        fig->go = std::make_shared<const Go>(Go{{5, 5}, 0, "WALK", 10});
        fig->idx = 2;
        fig->phase = 77;
        fig->stopMotion();

        EXPECT_EQ(fig->heading, 45);  // the turn is baked into the heading...
        ASSERT_EQ(fig->frames->size(), 1u);
        EXPECT_EQ((*fig->frames)[0].limbs[0], (Vec3i{0, 0, 4}));  // ...and taken out of the copy
        EXPECT_EQ(fig->assets->motion("TURN")->frames[2].limbs[0][2], 36);  // the type's frames are untouched
        EXPECT_EQ(fig->idx, 0);
        EXPECT_EQ(fig->phase, 0);
        EXPECT_FALSE(fig->loop);
        EXPECT_TRUE(fig->frozen && fig->finished && fig->stopped);
        EXPECT_FALSE(fig->go);
        EXPECT_FALSE(fig->afterGo);
        EXPECT_EQ(token->id, -1);
        EXPECT_EQ(fig->motId, 2);
        EXPECT_EQ(fig->motion, "TURN");
        EXPECT_EQ(fig->motionInfo.get(), fig->assets->motion("TURN"));
    }
    {
        const auto fig = sampleFigure();
        // RISE is stopped at frame 1. The copy's root height is zeroed so the climb added to z is
        // not applied again.
        ASSERT_TRUE(fig->setMotion("RISE", true, false, false, false));
        fig->idx = 1;
        fig->stopMotion();
        EXPECT_EQ((*fig->pos)[2], 10 + 75);  // the climb is applied once, here
        EXPECT_EQ((*fig->frames)[0].pos[2], 0);
        EXPECT_FALSE(fig->rises);
        EXPECT_TRUE(fig->teeter);
    }
}

// In these cases no task never refuses, and a RECOIL_L task refuses only while unfinished.
// DIE_BACK and SUPER_REC2 refuse any motion while unfinished. KICK refuses only another KICK while
// unfinished, and SUPER lets STAND through.
TEST(Figure, MotionGateRefuses) {
    const struct {
        std::optional<std::string> task;
        bool finished;
        const char* asked;
        bool refuses;
    } cases[] = {
        {std::nullopt, false, "RECOIL", false},  {"RECOIL_L", true, "STAND", false}, {"RECOIL_L", false, "STAND", true},
        {"DIE_BACK", false, "WALK", true},       {"SUPER_REC2", false, "X", true},   {"KICK", false, "KICK", true},
        {"KICK", false, "STAND", false},         {"KICK", true, "KICK", false},      {"SUPER", false, "STAND", false},
    };
    for (const auto& c : cases) {
        const auto fig = sampleFigure();
        fig->taskName = c.task;
        fig->finished = c.finished;
        EXPECT_EQ(fig->motionGateRefuses(c.asked), c.refuses) << c.task.value_or("(none)") << " " << c.finished << " " << c.asked;
    }
}

// dropDeferred clears afterGo. It marks the token -1 only when the token still holds the fresh id.
// A token that started (id 5) keeps its id, and a null token is simply dropped.
TEST(Figure, DropDeferredMarksOnlyATokenThatNeverStarted) {
    const auto fig = sampleFigure();
    const auto waiting = std::make_shared<MotionToken>();
    fig->afterGo = Figure::AfterGo{"KICK", false, waiting};
    fig->dropDeferred();
    EXPECT_EQ(waiting->id, -1);
    EXPECT_FALSE(fig->afterGo);

    const auto started = std::make_shared<MotionToken>(MotionToken{5});
    fig->afterGo = Figure::AfterGo{"KICK", false, started};
    fig->dropDeferred();
    EXPECT_EQ(started->id, 5);

    fig->afterGo = Figure::AfterGo{"KICK", false, nullptr};
    fig->dropDeferred();
    EXPECT_FALSE(fig->afterGo);
}

}  // namespace
}  // namespace quarvane
