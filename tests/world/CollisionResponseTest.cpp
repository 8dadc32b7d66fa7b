// Blocked moves on the course level: climbing low steps, sliding along walls, landings and their
// nudges, the player's straight fall, mantles onto the climbable crate, bump sounds and bounces.
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/PhysicsFixture.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::boxFigure;
using testing::MiniGame;
using testing::PhysicsGame;
using testing::physBox;
using testing::WorldHarness;

// Box indices of COURSE.
constexpr std::size_t stepBox = 3;
constexpr std::size_t crateBox = 5;

// A session on COURSE; its walkers' hulls are 512 each way in the plan and 1843 high from their
// feet (a quarter of that is 460).
struct Course : WorldHarness {
    Course() : WorldHarness(MiniGame::standard(), Start::built, MiniGame::course) {
        world().soundNameProbe = [this](const std::string& name) -> std::optional<std::int64_t> {
            asked.push_back(name);
            const auto found = samples.find(name);
            return found == samples.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
        };
    }

    std::shared_ptr<Figure> walker(const std::string& name, const Vec3d& at, double heading = 0) {
        auto fig = place(MiniGame::walkerType, name, at, heading);
        setRecord(name, 50, 50);
        return fig;
    }

    // The sample indices of the sounds started so far.
    std::vector<std::int64_t> played() const {
        std::vector<std::int64_t> indices;
        for (const SoundHandle& entry : world().soundHandles) indices.push_back(entry.index);
        return indices;
    }

    std::map<std::string, std::int64_t> samples;  // the sound names the bank "has"
    std::vector<std::string> asked;              // every name looked up
};

TEST(CollisionResponse, ALowStepIsClimbedAtOnce) {
    // STEP (y -6144..-4096) is 256 high; a step up to a quarter of the hull (460) is not climbed.
    const struct {
        std::int64_t height;
        bool climbed;
    } cases[] = {{256, true}, {459, true}, {460, false}, {1024, false}};
    for (const auto& t : cases) {
        Course c;
        World& w = c.world();
        w.data.phys[stepBox].hi[2] = static_cast<double>(t.height);
        const auto fig = c.walker("W", {0, -3400, 0});
        w.setPosTrace.emplace();
        EXPECT_FALSE(w.moveAndRespond(*fig, {0, -3700, 0})) << t.height;
        const Vec3d expected = t.climbed ? Vec3d{0, -3700, static_cast<double>(t.height)} : Vec3d{0, -3400, 0};
        EXPECT_EQ(fig->pos, expected) << t.height;
        EXPECT_EQ(fig->motion, "STAND") << t.height;
        EXPECT_EQ(w.setPosTrace->size(), t.climbed ? 1u : 0u) << t.height;
    }
}

TEST(CollisionResponse, ADiagonalMoveSlidesAlongTheWall) {
    const struct {
        const char* what;
        Vec3d start;
        std::int64_t vx, vy;
        Vec3d end;
    } cases[] = {
        // The pillar WALL (x -6144..-4096, y -2048..2048) stops the y motion; x goes on.
        {"along the pillar's face", {-5000, -2610, 0}, 200, 200, {-4800, -2610, 0}},
        // Its side face (x -4096) stops the x motion; y goes on.
        {"along its side", {-3530, 0, 0}, -200, 150, {-3530, 150, 0}},
        // Into the hall's corner (8192, -8192) neither slide fits: back to the last good position.
        {"into a corner", {7592, -7592, 0}, 200, -200, {7592, -7592, 0}},
    };
    for (const auto& t : cases) {
        Course c;
        World& w = c.world();
        const auto fig = c.walker("W", t.start);
        fig->vx = t.vx;
        fig->vy = t.vy;
        w.settle(*fig);
        EXPECT_EQ(fig->pos, t.end) << t.what;
        EXPECT_EQ(fig->vx, 0) << t.what;
        EXPECT_EQ(fig->vy, 0) << t.what;
        EXPECT_EQ(fig->vz, 0) << t.what;
    }
}

TEST(CollisionResponse, LandingsEndTheFallAndPickTheirMotionBySpeed) {
    const struct {
        std::int64_t vIn;
        const char* motion;
    } cases[] = {{-102, "LAND_SOFT"},   {-306, "LAND_SOFT"},   {-319, "LAND_SOFT"}, {-320, "LAND_MEDIUM"},
                 {-408, "LAND_MEDIUM"}, {-639, "LAND_MEDIUM"}, {-640, "LAND_HARD"}, {-714, "LAND_HARD"}};
    for (const auto& t : cases) {
        Course c;
        World& w = c.world();
        const auto fig = c.walker("W", {-2000, 2000, 100});
        c.addScript("{ IDLER\n\tWAIT 1000\n}\n", "IDLER.scr");
        const auto ai = c.run("IDLER");
        ai->suspended = true;
        fig->aiProc = ai;
        fig->falling = true;
        fig->hold = 1;
        fig->vz = t.vIn;
        EXPECT_FALSE(w.moveAndRespond(*fig, {-2000, 2000, 100 + static_cast<double>(t.vIn)})) << t.vIn;
        EXPECT_EQ(fig->motion, t.motion) << t.vIn;
        EXPECT_EQ(fig->pos, (Vec3d{-2000, 2000, 0})) << t.vIn;
        EXPECT_FALSE(fig->falling) << t.vIn;
        EXPECT_EQ(fig->hold, 0) << t.vIn;
        EXPECT_FALSE(ai->suspended) << t.vIn;
        EXPECT_EQ(fig->vz, 0) << t.vIn;
    }
}

TEST(CollisionResponse, AHoldIsNeverTakenBelowZero) {
    Course c;
    World& w = c.world();
    const auto fig = c.walker("W", {-2000, 2000, 100});
    fig->falling = true;
    fig->vz = -306;
    EXPECT_FALSE(w.moveAndRespond(*fig, {-2000, 2000, -206}));
    EXPECT_EQ(fig->hold, 0);
}

TEST(CollisionResponse, AFallingPlayerBlockedSidewaysFallsOnStraight) {
    // Falling beside the pillar and pushed into it: the player keeps falling in the free column
    // below its start; another figure lands, and since the pillar's top (8192) lies more than 4096
    // above the blocked bottom it goes back to its start first and lands there.
    for (const bool isPlayer : {true, false}) {
        Course c;
        World& w = c.world();
        const auto fig = c.walker("W", {-3500, 0, 3000});
        if (isPlayer) w.setPlayerName("W");
        fig->falling = true;
        fig->vx = -700;
        fig->vz = -204;
        w.setPosTrace.emplace();
        EXPECT_FALSE(w.moveAndRespond(*fig, {-4200, 0, 2796}));
        if (isPlayer) {
            EXPECT_EQ(fig->pos, (Vec3d{-3500, 0, 2796}));
            EXPECT_TRUE(fig->falling);
            EXPECT_EQ(fig->vx, 0);
            EXPECT_EQ(fig->vz, -204);
            EXPECT_TRUE(w.setPosTrace->empty());
        } else {
            EXPECT_EQ(fig->pos, (Vec3d{-3500, 0, 0}));
            EXPECT_FALSE(fig->falling);
            EXPECT_EQ(fig->motion, "LAND_SOFT");
            ASSERT_FALSE(w.setPosTrace->empty());
            EXPECT_EQ(w.setPosTrace->front(), (Vec3d{-3500, 0, 3000}));
        }
    }
}

TEST(CollisionResponse, ALandingIsNudgedUntilTheFigureFits) {
    // A figure of 204 each way lands across the west face (x 0) of a room: nudged +x by 512 at the
    // third try it fits. In a pit narrower than the figure nothing fits: after 40 placements it is
    // put back where it landed.
    const struct {
        const char* what;
        std::vector<Phys> boxes;
        Vec3d end;
        std::size_t placements;  // between the landing and the final raw placement
    } cases[] = {
        {"fits after two nudges", {physBox("ROOM", {0, -5000, 0}, {5000, 5000, 5000}, 0)}, {612, 1000, 0}, 3},
        {"never fits", {physBox("PIT", {50, 950, 0}, {150, 1050, 1000}, 0)}, {100, 1000, 0}, 40},
    };
    for (const auto& t : cases) {
        PhysicsGame g(t.boxes);
        World& w = g.world();
        const auto fig = boxFigure(Vec3d{100, 1000, 50});
        w.updateArea(*fig, *fig->pos);
        fig->falling = true;
        fig->vz = -300;
        fig->pos = Vec3d{100, 1000, -100};
        w.setPosTrace.emplace();
        w.verticalResponse(*fig, {100, 1000, 50}, {100, 1000, 50}, -100);
        EXPECT_EQ(fig->pos, t.end) << t.what;
        ASSERT_EQ(w.setPosTrace->size(), t.placements + 2) << t.what;
        const std::vector<Vec3d>& trace = *w.setPosTrace;
        EXPECT_EQ(trace.front(), (Vec3d{100, 1000, 0})) << t.what;
        EXPECT_EQ(trace[1], (Vec3d{100, 1000, 0})) << t.what;  // k = 0: no offset
        EXPECT_EQ(trace[2], (Vec3d{100, 744, 0})) << t.what;   // k = 1: 256 toward -y
        EXPECT_EQ(trace[3], (Vec3d{612, 1000, 0})) << t.what;  // k = 2: 512 toward +x
        EXPECT_EQ(trace.back(), t.end) << t.what;
        if (t.placements == 40) {
            EXPECT_EQ(trace[38], (Vec3d{100, 1000 - 256.0 * 37, 0})) << t.what;  // k = 37
            EXPECT_EQ(trace[39], (Vec3d{100 + 256.0 * 38, 1000, 0})) << t.what;  // k = 38
            EXPECT_EQ(trace[40], (Vec3d{100, 1000, 0})) << t.what;  // k = 39: back, untested
        }
    }
}

TEST(CollisionResponse, MantlesOntoTheClimbableCrate) {
    // CRATE spans x -2048..2048, y 4096..6144 and is 1536 high; the walker's hull is 1024 wide, so
    // it fits within the crate's x range less 614 on each side.
    const struct {
        const char* what;
        Vec3d start;
        Vec3d target;
        double heading;
        std::int64_t top;
        bool engine;
        std::optional<std::string> motion;
        double headingAfter;
        std::array<double, 2> crateY{4096, 6144};
    } cases[] = {
        {"from the south, facing it", {0, 3484, 0}, {0, 3784, 0}, 180, 1536, true, "MANTLE_3", -180},
        {"10 degrees off: snapped", {0, 3484, 0}, {0, 3784, 0}, 170, 1536, true, "MANTLE_3", 180},
        {"a top of 3072", {0, 3484, 0}, {0, 3784, 0}, 180, 3072, true, "MANTLE_6", -180},
        {"a top of 4096", {0, 3484, 0}, {0, 3784, 0}, 180, 4096, true, "MANTLE_9", -180},
        {"a top out of reach", {0, 3484, 0}, {0, 3784, 0}, 180, 4097, true, "WALK", 180},
        {"30 degrees off", {0, 3484, 0}, {0, 3784, 0}, 150, 1536, true, "WALK", 150},
        {"a walk the script asked for", {0, 3484, 0}, {0, 3784, 0}, 180, 1536, false, "WALK", 180},
        {"from the north", {0, 6756, 0}, {0, 6456, 0}, 0, 1536, true, "MANTLE_3", 0},
        {"from the north, 10 degrees off", {0, 6756, 0}, {0, 6456, 0}, -10, 1536, true, "MANTLE_3", 0},
        {"from the west, facing +x", {-2660, 5000, 0}, {-2360, 5000, 0}, -80, 1536, true, "MANTLE_3", -90, {3000, 7000}},
        {"from the west, too wide for the crate", {-2660, 5000, 0}, {-2360, 5000, 0}, -90, 1536, true, "WALK", -90},
    };
    for (const auto& t : cases) {
        Course c;
        World& w = c.world();
        w.data.phys[crateBox].hi[2] = static_cast<double>(t.top);
        w.data.phys[crateBox].lo[1] = t.crateY[0];
        w.data.phys[crateBox].hi[1] = t.crateY[1];
        const auto fig = c.walker("W", t.start, t.heading);
        fig->setMotion("WALK", true, false, t.engine, false);
        EXPECT_FALSE(w.moveAndRespond(*fig, t.target)) << t.what;
        EXPECT_EQ(fig->pos, t.start) << t.what;  // slid back out of the crate
        EXPECT_EQ(fig->motion, t.motion) << t.what;
        EXPECT_EQ(fig->heading, t.headingAfter) << t.what;
    }
}

TEST(CollisionResponse, TheColliderIsTheSolidSharingMostVolume) {
    Course c;
    World& w = c.world();
    const auto fig = c.walker("W", {0, 3700, 0});  // 116 into the crate
    EXPECT_EQ(w.collider(*fig), (CollisionBox{5, {-2048, 4096, 0}, {2048, 6144, 1536}}));
    fig->pos = Vec3d{-3700, 4000, 0};  // 116 into the pillar, 20 into the crate
    w.data.phys[4].hi[1] = 4500;
    EXPECT_EQ(w.collider(*fig)->index, 4);
    fig->pos = Vec3d{0, 0, 0};  // touching nothing: the area's anchor box, HALL
    EXPECT_EQ(w.collider(*fig), std::nullopt);  // without an area, none
    w.updateArea(*fig, *fig->pos);
    EXPECT_EQ(w.collider(*fig), (CollisionBox{0, {-8192, -8192, 0}, {8192, 8192, 8192}}));
}

TEST(CollisionResponse, ABumpNamesTheBoxSurface) {
    const struct {
        const char* what;
        Vec3d start, target;
        std::vector<std::string> asked;
    } cases[] = {
        {"the crate's surface", {0, 3484, 0}, {0, 3784, 0},
         {"_WALKER_BONK_WALK_METAL", "_WALKER_BONK_WALK", "_WALKER_BONK", "_WALKER"}},
        {"the pillar has none", {-3500, 0, 0}, {-3800, 0, 0},
         {"_WALKER_BONK_WALK_", "_WALKER_BONK_WALK", "_WALKER_BONK", "_WALKER"}},
    };
    for (const auto& t : cases) {
        Course c;
        World& w = c.world();
        const auto fig = c.walker("W", t.start, 180);
        fig->setMotion("WALK", true, false, false, false);
        w.moveAndRespond(*fig, t.target);
        EXPECT_EQ(c.asked, t.asked) << t.what;
        EXPECT_TRUE(c.played().empty()) << t.what;

        // With a sample for the shorter name, that one plays.
        c.asked.clear();
        c.samples["_WALKER_BONK"] = 3;
        w.moveAndRespond(*fig, t.target);
        EXPECT_EQ(c.played(), std::vector<std::int64_t>{3}) << t.what;
        EXPECT_EQ(w.soundPos.begin()->second.key, "W") << t.what;
    }
}

TEST(CollisionResponse, ABouncyFigureBouncesOffTheCellWall) {
    Course c;
    World& w = c.world();
    c.samples["_RUBBER_BOUNCE"] = 2;
    const auto ball = c.figure(MiniGame::bouncer);
    ASSERT_TRUE(ball->bouncy);
    ASSERT_EQ(ball->elasticity, 200);
    ball->vx = 100;
    ball->vy = 50;
    w.settle(*ball);
    EXPECT_EQ(ball->vx, -21);  // -100 - ((-100 x 200) >> 8)
    EXPECT_EQ(ball->vy, 11);   // damped, same sign
    EXPECT_EQ(ball->vz, 0);
    EXPECT_EQ(ball->pos, (Vec3d{10464, 50, 0}));  // backed off along x only
    EXPECT_EQ(ball->step, (IntVec3{22, 11, 0}));
    EXPECT_EQ(c.played(), std::vector<std::int64_t>{2});
}

TEST(CollisionResponse, ABounceEndsAFall) {
    Course c;
    World& w = c.world();
    const auto ball = c.figure(MiniGame::bouncer);
    ball->pos = Vec3d{10464, 0, 300};
    ball->prevPos = ball->pos;
    ball->falling = true;
    ball->hold = 1;
    ball->vz = -408;
    EXPECT_FALSE(w.moveAndRespond(*ball, {10464, 0, -108}));
    EXPECT_FALSE(ball->falling);
    EXPECT_EQ(ball->hold, 0);
    EXPECT_EQ(ball->pos, (Vec3d{10464, 0, 300}));  // backed off along z
    EXPECT_EQ(ball->vz, 408 - ((408 * 200) >> 8));
}

TEST(CollisionResponse, ABouncingFigureComesToRest) {
    Course c;
    const auto ball = c.figure(MiniGame::bouncer);
    ball->vx = 100;
    int ticks = 0;
    while ((ball->vx != 0 || ball->vy != 0 || ball->vz != 0) && ticks < 300) {
        c.tick();
        ++ticks;
    }
    EXPECT_LT(ticks, 300);
    const Vec3d rest = *ball->pos;
    c.tick(10);
    EXPECT_EQ(ball->pos, rest);
    EXPECT_EQ((*ball->pos)[2], 0);
}

}  // namespace
}  // namespace quarvane
