// GO and steering, FACE, MOTION and SNAPTOPOSE, and LEAP, run from script text on the arena's
// guards (types with WALK, RUN and TAUNT1) and the course's walker (no RUN).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "formats/IntMath.h"
#include "script/ScriptProcess.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/StatementScripts.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::runLines;
using testing::WorldHarness;

// Builds the standard game at the arena level and keeps GUARD1, whose type has WALK, RUN and
// TAUNT1.
struct Arena : WorldHarness {
    Arena() : WorldHarness(MiniGame::standard(), Start::built, MiniGame::arena) {
        guard = figure(MiniGame::guard1);
    }
    // Looks for a world warning equal to the whole text.
    bool warned(const std::string& text) const {
        const auto& w = world().warnings();
        return std::find(w.begin(), w.end(), text) != w.end();
    }
    // True while the process waits on its condition.
    static bool waiting(const ScriptProcess& p) { return !p.done && p.waitPred && !p.waitPred(); }
    std::shared_ptr<Figure> guard;
};

// GO without WALK or RUN moves the figure at once and leaves no goal, so the script reaches SETAI
// in the same run.
TEST(GoStatement, WithoutWalkOrRunTheFigureSnapsAndTheScriptGoesOn) {
    Arena h;
    const auto p = runLines(h, "GO POST2\nSETAI 7\n", MiniGame::guard1);
    EXPECT_TRUE(p->done);
    EXPECT_EQ(h.guard->aiType, "7");
    ASSERT_TRUE(h.guard->pos);
    // POST2 lies at (3000, -3000); the snap also sets the heading to 0.
    EXPECT_EQ((*h.guard->pos)[0], 3000);
    EXPECT_EQ((*h.guard->pos)[1], -3000);
    EXPECT_EQ(h.guard->heading, 0);
    EXPECT_FALSE(h.guard->go);
}

TEST(GoStatement, CoordinatesGiveTargetAndRadius) {
    struct Case {
        const char* line;
        std::int64_t radius;
    };
    // Coordinates are scaled by 256, so 10 and 20 become 2560 and 5120. An explicit radius of 50
    // gives 1024, while none or 0 gives 614. The modifier word may be lower-case.
    for (const Case& c : {Case{"GO 10 20 30 WALK 50\n", 1024}, Case{"GO 10 20 30 WALK\n", 614},
                          Case{"GO 10 20 30 run 0\n", 614}}) {
        Arena h;
        const auto p = runLines(h, c.line, MiniGame::guard1);
        ASSERT_TRUE(h.guard->go) << c.line;
        EXPECT_EQ(h.guard->go->target[0], 2560) << c.line;
        EXPECT_EQ(h.guard->go->target[1], 5120) << c.line;
        EXPECT_EQ(h.guard->go->radius, c.radius) << c.line;
        // The goal records the motion the figure was put into.
        EXPECT_EQ(h.guard->go->motion, h.guard->motion) << c.line;
        // The process waits on the goal instead of finishing.
        EXPECT_TRUE(Arena::waiting(*p)) << c.line;
        // Turned towards the target once: from (0, -2048) to (2560, 5120).
        EXPECT_DOUBLE_EQ(h.guard->heading, std::atan2(-2560.0, -7168.0) * 57.29577951308232) << c.line;
    }
}

TEST(GoStatement, FailuresWarnAndSetNoGoal) {
    struct Case {
        const char* line;
        const char* warning;
    };
    // JUMP is not a modifier and NOWHERE names nothing; with only two numbers the first, 1, is
    // read as a target name.
    for (const Case& c : {Case{"GO 10 20 30 JUMP\n", "GO JUMP: unknown modifier (error 0x120)"},
                          Case{"GO NOWHERE WALK\n", "GO NOWHERE: unknown target"},
                          Case{"GO 1 2 WALK\n", "GO 1: unknown target"}}) {
        Arena h;
        // manualControl is set beforehand to show that a failed GO still clears it.
        h.guard->manualControl = true;
        const auto before = *h.guard->pos;
        const auto p = runLines(h, c.line, MiniGame::guard1);
        EXPECT_TRUE(h.warned(c.warning)) << c.line;
        EXPECT_FALSE(h.guard->go) << c.line;
        EXPECT_TRUE(p->done) << c.line;
        EXPECT_FALSE(h.guard->manualControl) << c.line;
        // The position is unchanged because no snap happened.
        EXPECT_EQ(*h.guard->pos, before) << c.line;
    }
}

TEST(GoStatement, GoalHeights) {
    // With gravity: the floor under the target plus the foot offset (or the figure's own).
    {
        Arena h;
        // The foot offset comes from the guard's loaded figure type.
        const std::int64_t foot = h.guard->assets->footOffset;
        // No modifier means a snap, so the height lands on the floor plus the foot, not on the
        // given 1.
        runLines(h, "GO 10 20 1\n", MiniGame::guard1);
        EXPECT_EQ((*h.guard->pos)[2], foot);
        runLines(h, "GO 12 20 1 WALK\n", MiniGame::guard1);
        ASSERT_TRUE(h.guard->go);
        EXPECT_EQ(h.guard->go->z, foot);
        // footOverride takes the place of the type's foot offset.
        h.guard->footOverride = 77;
        runLines(h, "GO 14 20 1\n", MiniGame::guard1);
        EXPECT_EQ((*h.guard->pos)[2], 77);
        // No floor under coordinates: the height as given.
        runLines(h, "GO 100 100 5\n", MiniGame::guard1);
        // The given height 5 times 256 is 1280, kept as is because no box lies under (100, 100).
        EXPECT_EQ(*h.guard->pos, (Vec3d{25600, 25600, 1280}));
        // A named target outside every box: no floor, so the lowest height plus the foot.
        h.world().data.waypoints["FAR"] = h.world().data.points["FAR"] = Vec3d{-25600, 25600, 1280};
        h.guard->footOverride.reset();
        runLines(h, "GO FAR\n", MiniGame::guard1);
        EXPECT_EQ(*h.guard->pos, (Vec3d{-25600, 25600, static_cast<double>(foot - 819200)}));
    }
    // Without gravity: the height less the current root height, the applied one while a motion's
    // first root is pending, else that of the frame (the last one past the end).
    {
        Arena h;
        h.guard->gravity = false;
        h.guard->rootStart = true;
        // With rootStart set, the applied root height 300 is subtracted from 1 × 256.
        h.guard->appliedRootZ = 300;
        runLines(h, "GO 10 20 1\n", MiniGame::guard1);
        EXPECT_EQ((*h.guard->pos)[2], 256 - 300);
        h.guard->rootStart = false;
        MotionFrame frame;
        frame.pos = {0, 0, 640};
        h.guard->frames = std::make_shared<const std::vector<MotionFrame>>(std::vector<MotionFrame>{frame});
        // idx 5 is past the single frame, so that last frame's 640 is subtracted instead.
        h.guard->idx = 5;
        runLines(h, "GO 12 20 1\n", MiniGame::guard1);
        EXPECT_EQ((*h.guard->pos)[2], 256 - 640);
    }
    // A figure target: its own height, neither floor nor root.
    {
        Arena h;
        const auto other = h.figure(MiniGame::guard2);
        other->pos = Vec3d{2048, -2048, 333};
        runLines(h, "GO GUARD2\n", MiniGame::guard1);
        // GO to a figure takes its full position, height 333 included.
        EXPECT_EQ(*h.guard->pos, (Vec3d{2048, -2048, 333}));
    }
}

TEST(GoStatement, AHalfUnitStillWalks) {
    Arena h;
    // The guard stands half a unit past the target in x; a goal is still set, and atan2(0.5, 0)
    // gives the heading 90.
    h.guard->pos = Vec3d{2560.5, 5120, 0};
    runLines(h, "GO 10 20 30 WALK\n", MiniGame::guard1);
    ASSERT_TRUE(h.guard->go);
    EXPECT_EQ(h.guard->heading, 90);
}

TEST(GoStatement, ATypeWithoutRunSnaps) {
    WorldHarness h(MiniGame::standard(), WorldHarness::Start::built, MiniGame::course);
    const auto walker = h.figure(MiniGame::walker);
    const auto p = runLines(h, "GO POST RUN\n", MiniGame::walker);
    const auto& w = h.world().warnings();
    // WALKER has no RUN, so GO RUN warns, snaps to POST at (6000, -6000) and finishes.
    EXPECT_NE(std::find(w.begin(), w.end(), "WALKER has no RUN motion; snapping"), w.end());
    EXPECT_TRUE(p->done);
    EXPECT_FALSE(walker->go);
    EXPECT_EQ((*walker->pos)[0], 6000);
    EXPECT_EQ((*walker->pos)[1], -6000);
}

TEST(GoStatement, TheWaitEndsWithTheGoal) {
    {  // replaced by a newer goal
        Arena h;
        const auto first = runLines(h, "GO POST2 WALK\n", MiniGame::guard1);
        EXPECT_TRUE(Arena::waiting(*first));
        const auto second = runLines(h, "GO POST2 RUN\n", MiniGame::guard1);
        // A newer GO for the same figure releases the earlier wait.
        EXPECT_TRUE(first->waitPred());
        EXPECT_TRUE(Arena::waiting(*second));
        // ended by a snap
        h.world().goSnap(*h.guard, Vec3d{0, 0, 0});
        EXPECT_TRUE(second->waitPred());
    }
    {  // the figure leaves the table
        Arena h;
        const auto p = runLines(h, "GO POST2 WALK\n", MiniGame::guard1);
        EXPECT_TRUE(Arena::waiting(*p));
        // Removing the figure from the table releases the wait as well.
        h.world().figures.remove(MiniGame::guard1);
        EXPECT_TRUE(p->waitPred());
    }
}

TEST(GoStatement, SteeringTurnsTenDegreesThenLands) {
    Arena h;
    Figure& g = *h.guard;
    g.pos = Vec3d{0, 0, 0};
    // Five degrees in radians.
    const double want = 5 * 0.017453292519943295;
    // The target lies 4096 units away at bearing 5 degrees, with heading 0 facing -y; then come z
    // 0, WALK and radius 614.
    g.go = std::make_shared<const Go>(Go{{-std::sin(want) * 4096, -std::cos(want) * 4096}, 0, "WALK", 614});
    ASSERT_TRUE(g.setMotion("WALK", true, false, false, false));
    // From 350 the target is 15 degrees away, more than one step, so the heading moves by 10 to
    // 360; the next call is within 10 and lands exactly on 5.
    g.heading = 350;
    h.world().steerGo(g);
    EXPECT_EQ(g.heading, 360);
    h.world().steerGo(g);
    EXPECT_NEAR(g.heading, 5, 1e-9);

    // Only the walking motions and ATK_M8 steer.
    g.heading = 100;
    // ATK_M2 does not steer; ATK_M8 does, turning from 100 by 10 to 90.
    g.motion = "ATK_M2";
    h.world().steerGo(g);
    EXPECT_EQ(g.heading, 100);
    g.motion = "ATK_M8";
    h.world().steerGo(g);
    EXPECT_EQ(g.heading, 90);
    // Once arriving is set, steering stops.
    g.arriving = true;
    h.world().steerGo(g);
    EXPECT_EQ(g.heading, 90);
}

TEST(GoStatement, RelAngleIsTheBearingFromTheFacing) {
    Arena h;
    Figure& g = *h.guard;
    g.pos = Vec3d{0, 0, 0};
    g.heading = 0;  // facing -y
    // The target's z does not change the bearing.
    EXPECT_NEAR(h.world().relAngle(g, Vec3d{0, -100, 50}), 0, 1e-9);
    // For the points behind and beside, only the magnitude is checked, leaving the sign open.
    EXPECT_NEAR(std::fabs(h.world().relAngle(g, Vec3d{0, 100, 0})), 180, 1e-9);
    EXPECT_NEAR(std::fabs(h.world().relAngle(g, Vec3d{100, 0, 0})), 90, 1e-9);
}

TEST(MotionStatements, FaceHeadingOrTarget) {
    Arena h;
    runLines(h, "FACE 90\n", MiniGame::guard1);
    EXPECT_EQ(h.guard->heading, 90);
    // GUARD2 stands 2048 units along +x.
    runLines(h, "FACE GUARD2\n", MiniGame::guard1);
    // GUARD2 along +x gives -90, with heading 0 facing -y.
    EXPECT_EQ(h.guard->heading, -90);
    h.guard->pos = Vec3d{3000, -3000, 0};
    // Standing on POST2 itself, FACE POST2 leaves the heading at -90; FACE NOBODY only warns.
    runLines(h, "FACE POST2\nFACE NOBODY\n", MiniGame::guard1);
    EXPECT_EQ(h.guard->heading, -90);
    EXPECT_TRUE(h.warned("FACE NOBODY: unknown object"));
}

TEST(MotionStatements, ContinueLoopsOnlyCyclicNonGestures) {
    struct Case {
        const char* line;
        const char* motion;
        bool loop;
    };
    // Of these, only WALK loops: it is cyclic and not a gesture, while TAUNT1 is a gesture and
    // ATK_STAND is not cyclic. The lower-case walk is upper-cased.
    for (const Case& c : {Case{"MOTION TAUNT1 CONTINUE\n", "TAUNT1", false},
                          Case{"MOTION walk CONTINUE\n", "WALK", true},
                          Case{"MOTION ATK_STAND CONTINUE\n", "ATK_STAND", false},
                          Case{"MOTION WALK\n", "WALK", false}}) {
        Arena h;
        const auto p = runLines(h, std::string(c.line) + "SETAI 1\n", MiniGame::guard1);
        EXPECT_EQ(h.guard->motion, c.motion) << c.line;
        EXPECT_EQ(h.guard->loop, c.loop) << c.line;
        EXPECT_EQ(h.guard->taskName, c.motion) << c.line;
        // With CONTINUE the motion is unwaited and the process finishes; without it the process
        // waits.
        const bool cont = std::string(c.line).find("CONTINUE") != std::string::npos;
        EXPECT_EQ(h.guard->unwaited, cont) << c.line;
        EXPECT_EQ(p->done, cont) << c.line;
    }
}

TEST(MotionStatements, StartFrameWords) {
    struct Case {
        const char* word;
        std::int64_t idx;
    };
    // -3 becomes 0, 12 becomes 3 and 2 stays 2; a quoted "+5" and an overflowing value both give
    // 0.
    for (const Case& c : {Case{"-3", 0}, Case{"12", 3}, Case{"2", 2}, Case{"\"+5\"", 0},
                          Case{"\"99999999999999999999\"", 0}}) {
        Arena h;
        runLines(h, std::string("MOTION WALK CONTINUE ") + c.word + "\n", MiniGame::guard1);
        EXPECT_EQ(h.guard->idx, c.idx) << c.word;
    }
}

TEST(MotionStatements, AWaitedMotionEndsWhenFinished) {
    Arena h;
    // NO_SCRIPT leaves taskName unset, while the process still waits for the motion.
    const auto p = runLines(h, "MOTION ATK_STAND NO_SCRIPT\nSETAI 3\n", MiniGame::guard1);
    EXPECT_FALSE(h.guard->taskName);
    EXPECT_TRUE(Arena::waiting(*p));
    // Twelve ticks let ATK_STAND finish, which ends the wait so SETAI runs.
    h.tick(12);
    EXPECT_TRUE(p->done);
    EXPECT_EQ(h.guard->aiType, "3");
}

TEST(MotionStatements, DeferredBehindGoAndDroppedByTheNextGo) {
    Arena h;
    runLines(h, "GO POST2 WALK\n", MiniGame::guard1);
    // A MOTION issued during a GO is deferred into afterGo rather than replacing WALK.
    const auto waiter = runLines(h, "MOTION ATK_STAND 2\n", MiniGame::guard1);
    ASSERT_TRUE(h.guard->afterGo);
    EXPECT_EQ(h.guard->afterGo->name, "ATK_STAND");
    const auto token = h.guard->afterGo->token;
    ASSERT_TRUE(token);
    // The token's id stays unset while the deferred motion is pending.
    EXPECT_FALSE(token->id);
    EXPECT_EQ(h.guard->motion, "WALK");
    EXPECT_TRUE(Arena::waiting(*waiter));
    runLines(h, "GO POST1 WALK\n", MiniGame::guard1);
    // The next GO marks the token with id -1, drops the deferred motion and releases its waiter.
    EXPECT_EQ(token->id, -1);
    EXPECT_FALSE(h.guard->afterGo);
    EXPECT_TRUE(waiter->waitPred());

    // With CONTINUE the deferred motion has no token and nobody waits.
    const auto free = runLines(h, "MOTION TAUNT1 CONTINUE\n", MiniGame::guard1);
    EXPECT_TRUE(free->done);
    ASSERT_TRUE(h.guard->afterGo);
    EXPECT_FALSE(h.guard->afterGo->token);
}

TEST(MotionStatements, TheWaitRunsThroughTheWalkAndTheDeferredMotion) {
    Arena h;
    const auto walker = runLines(h, "GO POST1 WALK\n", MiniGame::guard1);
    const auto waiter = runLines(h, "MOTION ATK_STAND\nSETAI 5\n", MiniGame::guard1);
    std::int64_t ticks = 0;
    // The 600-tick limit keeps the loop finite if the guard never arrives.
    while (h.guard->go && ticks < 600) {
        h.tick();
        ++ticks;
    }
    ASSERT_FALSE(h.guard->go);
    // On arrival the deferred ATK_STAND starts, and its waiter waits for it to finish.
    EXPECT_EQ(h.guard->motion, "ATK_STAND");
    EXPECT_FALSE(waiter->done);
    h.tick(12);
    // Twelve further ticks end it, and both processes are done.
    EXPECT_TRUE(walker->done);
    EXPECT_TRUE(waiter->done);
    EXPECT_EQ(h.guard->aiType, "5");
}

TEST(MotionStatements, FreezeAndSnapToPose) {
    Arena h;
    runLines(h, "MOTION ATK_STAND CONTINUE FREEZE\n", MiniGame::guard1);
    // FREEZE on MOTION sets noIdle.
    EXPECT_TRUE(h.guard->noIdle);

    runLines(h, "GO POST2 WALK\n", MiniGame::guard1);
    // SNAPTOPOSE drops the goal, upper-cases the motion, jumps to frame 1 and freezes.
    runLines(h, "SNAPTOPOSE atk_stand 1 FREEZE\n", MiniGame::guard1);
    EXPECT_FALSE(h.guard->go);
    EXPECT_EQ(h.guard->motion, "ATK_STAND");
    EXPECT_TRUE(h.guard->frozen);
    EXPECT_EQ(h.guard->idx, 1);

    // A quoted "2" gives frame 0, and without FREEZE the figure is unfrozen.
    runLines(h, "SNAPTOPOSE ATK_STAND \"2\"\n", MiniGame::guard1);
    EXPECT_FALSE(h.guard->frozen);
    EXPECT_EQ(h.guard->idx, 0);
    // 9 becomes 2 here; an unknown motion warns, for SNAPTOPOSE and MOTION alike, and leaves the
    // frame alone.
    runLines(h, "SNAPTOPOSE ATK_STAND 9\nSNAPTOPOSE NOPE\nMOTION NOPE\n", MiniGame::guard1);
    EXPECT_EQ(h.guard->idx, 2);
    EXPECT_TRUE(h.warned("GUARD has no motion NOPE"));
}

TEST(MotionStatements, ARefusedMotionDoesNotWait) {
    Arena h;
    // DIE is set directly, so the MOTION that follows is refused.
    ASSERT_TRUE(h.guard->setMotion("DIE", false, false, false, false));
    const auto p = runLines(h, "MOTION ATK_STAND\n", MiniGame::guard1);
    // A refused motion does not make the process wait.
    EXPECT_TRUE(p->done);
    EXPECT_EQ(h.guard->motion, "DIE");
}

TEST(LeapStatement, PushAlongTheForwardRow) {
    Arena h;
    const FixedMat3 rows = h.world().orientation(*h.guard);
    struct Case {
        const char* line;
        std::int64_t v;
    };
    // The speed becomes speed × 2048 / 100, truncated: 100 gives 2048, -50 gives -1024 and 1 gives
    // 20.
    for (const Case& c : {Case{"LEAP CURFIG 0 100\n", 2048}, Case{"LEAP CURFIG 0 -50\n", -1024},
                          Case{"LEAP CURFIG 0 1\n", 20}}) {
        h.guard->vx = h.guard->vy = h.guard->vz = 0;
        runLines(h, c.line, MiniGame::guard1);
        // Each component adds the speed times the forward-row entry, floor-divided by 256.
        EXPECT_EQ(h.guard->vx, floorDiv(c.v * rows[1][0], 256)) << c.line;
        EXPECT_EQ(h.guard->vy, floorDiv(c.v * rows[1][1], 256)) << c.line;
        EXPECT_EQ(h.guard->vz, floorDiv(c.v * rows[1][2], 256)) << c.line;
    }
    // Twice adds twice.
    h.guard->vx = h.guard->vy = h.guard->vz = 0;
    runLines(h, "LEAP CURFIG 0 100\nLEAP CURFIG 0 100\n", MiniGame::guard1);
    // 2048 / 256 = 8 per LEAP, added twice.
    EXPECT_EQ(h.guard->vy, 2 * 8 * rows[1][1]);
}

TEST(LeapStatement, PitchTurnsTheForwardRowTowardsUp) {
    Arena h;
    // GUARD1's rows at 0 degrees: forward +y, up +z.
    const FixedMat3 rows = h.world().orientation(*h.guard);
    ASSERT_EQ(rows[1], (std::array<std::int64_t, 3>{0, 256, 0}));
    ASSERT_EQ(rows[2], (std::array<std::int64_t, 3>{0, 0, 256}));
    struct Case {
        const char* line;
        IntVec3 velocity;
    };
    // The table's cosines of 30 and 60 degrees are 222 and 128; forward = 222 fwd + 128 up (/256),
    // and 2048 / 256 = 8 times that is added.
    for (const Case& c : {Case{"LEAP CURFIG 30 100\n", {0, 1776, 1024}}, Case{"LEAP CURFIG -30 100\n", {0, 1776, -1024}},
                          Case{"LEAP CURFIG 90 100\n", {0, 0, 2048}}, Case{"LEAP CURFIG 30 -50\n", {0, -888, -512}}}) {
        // -30 makes the up part negative and 90 points straight up. Speed -50 gives -1024, so
        // forward is -1024 × 222 / 256 = -888 and up is -1024 × 128 / 256 = -512.
        h.guard->vx = h.guard->vy = h.guard->vz = 0;
        runLines(h, c.line, MiniGame::guard1);
        EXPECT_EQ((IntVec3{h.guard->vx, h.guard->vy, h.guard->vz}), c.velocity) << c.line;
    }
}

TEST(LeapStatement, TowardsATarget) {
    Arena h;
    const auto other = h.figure(MiniGame::guard2);
    // Straight above: forward is up.
    other->pos = Vec3d{(*h.guard->pos)[0], (*h.guard->pos)[1], 5000};
    runLines(h, "LEAP CURFIG GUARD2 0 100\n", MiniGame::guard1);
    EXPECT_EQ(h.guard->vx, 0);
    EXPECT_EQ(h.guard->vy, 0);
    EXPECT_EQ(h.guard->vz, 2048);
    // On the same spot: nothing added, no warning.
    other->pos = h.guard->pos;
    runLines(h, "LEAP CURFIG GUARD2 0 100\n", MiniGame::guard1);
    EXPECT_EQ(h.guard->vz, 2048);
    EXPECT_FALSE(h.warned("LEAP GUARD2: no such object"));
    // Along x.
    other->pos = Vec3d{(*h.guard->pos)[0] + 4096, (*h.guard->pos)[1], (*h.guard->pos)[2]};
    runLines(h, "LEAP CURFIG GUARD2 0 100\n", MiniGame::guard1);
    EXPECT_EQ(h.guard->vx, 2048);

    runLines(h, "LEAP CURFIG NOBODY 0 100\n", MiniGame::guard1);
    EXPECT_TRUE(h.warned("LEAP NOBODY: no such object"));
    // Without a position the guard cannot aim, and the warning names the target.
    h.guard->pos.reset();
    runLines(h, "LEAP CURFIG GUARD2 0 100\n", MiniGame::guard1);
    EXPECT_TRUE(h.warned("LEAP GUARD2: no such object"));
}

TEST(LeapStatement, AnItemLoadsItsPhysicsAndUsesItsMatrix) {
    Arena h;
    // The item starts without a matrix.
    const auto rock = h.world().addItem(std::make_shared<Item>("ROCK", "PEBBLE", std::nullopt));
    runLines(h, "LEAP PEBBLE 0 100\n", MiniGame::guard1);
    // LEAP loads the item's physics before pushing it.
    EXPECT_TRUE(rock->physicsLoaded);
    EXPECT_EQ(rock->vel[0], 0);
    EXPECT_EQ(rock->vel[1], 2048);  // identity rows without a matrix
    // Rows from the matrix, times 256 and rounded: forward along -x.
    rock->matrix = Mat3{{Vec3d{0, 1, 0}, Vec3d{-1, 0, 0}, Vec3d{0, 0, 1}}};
    // The forward row is (-1, 0, 0) × 256 and speed 50 gives 1024, so vel[0] becomes -1024 while
    // vel[1] keeps the earlier 2048.
    runLines(h, "LEAP PEBBLE 0 50\n", MiniGame::guard1);
    EXPECT_EQ(rock->vel[0], -1024);
    EXPECT_EQ(rock->vel[1], 2048);
}

}  // namespace
}  // namespace quarvane
