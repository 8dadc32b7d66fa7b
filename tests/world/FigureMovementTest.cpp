// Figure movement on the course level: falls, the teeter at a ledge, sub-stepped moves, pushing
// off other figures and avoided points, and the end of a GO walk.
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "world/EntityRecords.h"
#include "world/Figure.h"
#include "world/MotionMaths.h"
#include "world/WorldAssets.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldHarness;

// A session on COURSE. The walker's hull is 512 each way in the plan and 1843 high, with no foot
// depth: standing on a floor at z, its hull spans z to z + 1843.
struct Course : WorldHarness {
    Course() : WorldHarness(MiniGame::standard(), Start::built, MiniGame::course) {}

    // A walker of the course's type, standing at `at`, with hit points.
    std::shared_ptr<Figure> walker(const std::string& name, const Vec3d& at, double heading = 0) {
        auto fig = place(MiniGame::walkerType, name, at, heading);
        setRecord(name, 50, 50);
        return fig;
    }

    // A process that waits for a long time, to serve as a figure's AI.
    std::shared_ptr<ScriptProcess> idleProcess() {
        if (!vm().blocks.contains("IDLER")) addScript("{ IDLER\n\tWAIT 1000\n}\n", "IDLER.scr");
        return run("IDLER");
    }
};

TEST(FigureMovement, WalkerHullAsTheTestsAssume) {
    Course c;
    const auto fig = c.walker("W", {0, 0, 0});
    EXPECT_EQ(fig->assets->footOffset, 0);
    EXPECT_EQ(c.world().hull(*fig, {0, 0, 0}), (Hull{{-512, -512, 0}, {512, 512, 1843}}));
}

TEST(FigureMovement, AFallStartsWhenTheFloorIsOutOfReach) {
    // The ledge threshold lies 2 x floorDiv(1843, 4) = 920 below the hull's bottom: a floor at 0
    // is out of reach from z 921 on.
    const struct {
        double z;
        bool falls;
    } cases[] = {{0, false}, {920, false}, {921, true}, {3000, true}};
    for (const auto& t : cases) {
        Course c;
        World& w = c.world();
        const auto fig = c.walker("W", {-2000, -2000, t.z});
        const auto ai = c.idleProcess();
        fig->aiProc = ai;
        fig->hold = 2;
        w.settle(*fig);
        EXPECT_EQ(fig->falling, t.falls) << t.z;
        EXPECT_EQ(ai->suspended, t.falls) << t.z;
        EXPECT_EQ(fig->hold, t.falls ? 3 : 2) << t.z;
        EXPECT_EQ(fig->vz, t.falls ? -102 : 0) << t.z;
        // A figure at rest is put on its floor; a falling one has made its first step down.
        EXPECT_EQ((*fig->pos)[2], t.falls ? t.z - 102 : 0) << t.z;
    }
}

TEST(FigureMovement, AFallFromRestAcceleratesTo1326) {
    Course c;
    World& w = c.world();
    const auto fig = c.walker("W", {-6144, 10240, 0});  // over the shaft
    std::vector<std::int64_t> speeds;
    double fallen = 0;
    for (int i = 0; i < 16; ++i) {
        const double before = (*fig->pos)[2];
        w.settle(*fig);
        speeds.push_back(fig->vz);
        fallen += before - (*fig->pos)[2];
    }
    std::vector<std::int64_t> expected;
    for (int k = 1; k <= 13; ++k) expected.push_back(-102 * k);
    expected.insert(expected.end(), {-1326, -1326, -1326});
    EXPECT_EQ(speeds, expected);
    EXPECT_EQ(fallen, 102 * 91 + 3 * 1326);
    EXPECT_EQ(fig->hold, 1);  // one fall, one hold
}

TEST(FigureMovement, TeeterAtTheLedgeOfTheStage) {
    // STAGE spans x 2048..6144, y -2048..2048 and stands 1024 above the hall's floor. Heading 0
    // faces -y; left of it is +x.
    const struct {
        const char* what;
        Vec3d at;
        double heading;
        bool invulnerable;
        std::optional<std::string> motion;
    } cases[] = {
        {"drop in front", {4096, -1800, 1024}, 0, false, "WHOAH_FORWARD"},
        {"drop behind", {4096, 1800, 1024}, 0, false, "WHOAH_BACKWARD"},
        {"drop on the left", {5800, 0, 1024}, 0, false, "WHOAH_LEFT"},
        {"drop on the right", {2400, 0, 1024}, 0, false, "WHOAH_RIGHT"},
        {"turned round, the drop in front is behind", {4096, -1800, 1024}, 180, false, "WHOAH_BACKWARD"},
        {"in the middle of the stage", {4096, 0, 1024}, 0, false, "STAND"},
        {"on the hall's floor", {0, 0, 0}, 0, false, "STAND"},
        {"a dead figure never teeters", {4096, -1800, 1024}, 0, true, "STAND"},
    };
    for (const auto& t : cases) {
        Course c;
        World& w = c.world();
        const auto fig = c.walker("W", t.at, t.heading);
        fig->invulnerable = t.invulnerable;
        w.settle(*fig);
        EXPECT_EQ(fig->motion, t.motion) << t.what;
        EXPECT_EQ(fig->teeter, *t.motion != "STAND") << t.what;
        EXPECT_EQ(fig->pos, t.at) << t.what;
    }
}

TEST(FigureMovement, TeeterStartsOnceAndEndsWhereTheFloorIsNear) {
    Course c;
    World& w = c.world();
    const auto fig = c.walker("W", {4096, -1800, 1024});
    w.settle(*fig);
    ASSERT_EQ(fig->motion, "WHOAH_FORWARD");
    fig->setMotion("STAND", true, false, false, false);
    w.settle(*fig);
    EXPECT_EQ(fig->motion, "STAND");  // still teetering: not started again
    EXPECT_TRUE(fig->teeter);
    w.setPos(*fig, {4096, 0, 1024}, true);
    w.settle(*fig);
    EXPECT_FALSE(fig->teeter);
}

TEST(FigureMovement, AProbeOverNoBoxNeverTeeters) {
    Course c;
    World& w = c.world();
    const auto fig = c.walker("W", {40000, 40000, 0});
    // Without an area a probe over no box finds no floor at all (-819200), which is no drop.
    const Hull h = w.hull(*fig, *fig->pos);
    w.whoah(*fig, h.lo, h.hi, 100, nullptr);
    EXPECT_EQ(fig->motion, "STAND");
    EXPECT_FALSE(fig->teeter);
}

TEST(FigureMovement, MovesAreSubSteppedByTheHullsSmallestSize) {
    // STAGE's face at x 2048 stops the walker's hull (x +- 512) at y -2000. The smallest hull size
    // is 1024: a move of 3072 takes 3 sub-steps of 1024.
    const struct {
        const char* what;
        Vec3d start;
        Vec3d target;
        bool reached;
        Vec3d pos;
        Vec3d lastGood;
        IntVec3 step;
    } cases[] = {
        {"3 sub-steps, the second blocked", {-500, -2000, 0}, {2572, -2000, 0}, false, {1548, -2000, 0}, {524, -2000, 0},
         {2048, 0, 0}},
        {"3 sub-steps, clear", {-3000, -7000, 0}, {72, -7000, 0}, true, {72, -7000, 0}, {72, -7000, 0}, {3072, 0, 0}},
        {"short: one test at the target", {1000, -2000, 0}, {2000, -2000, 0}, false, {2000, -2000, 0}, {1000, -2000, 0},
         {3072, 0, 0}},
        {"short and clear", {-500, -2000, 0}, {500, -2000, 0}, true, {500, -2000, 0}, {500, -2000, 0}, {3072, 0, 0}},
    };
    for (const auto& t : cases) {
        Course c;
        World& w = c.world();
        const auto fig = c.walker("W", t.start);
        fig->step = {3072, 0, 0};
        EXPECT_EQ(w.mover(*fig, t.target), t.reached) << t.what;
        EXPECT_EQ(fig->pos, t.pos) << t.what;
        EXPECT_EQ(fig->lastGood, t.lastGood) << t.what;
        EXPECT_EQ(fig->step, t.step) << t.what;
    }
}

TEST(FigureMovement, AHeightCapHoldsTheTargetDown) {
    Course c;
    World& w = c.world();
    const auto fig = c.walker("W", {0, -2000, 100});
    fig->gravity = false;
    fig->zCap = 300;
    w.updateArea(*fig, *fig->pos);
    EXPECT_TRUE(w.mover(*fig, {0, -2000, 900}));
    EXPECT_EQ(fig->pos, (Vec3d{0, -2000, 300}));  // the hall's bottom (0) + 300
}

TEST(FigureMovement, FiguresPushTheTargetOutOfTheirCircles) {
    // Two walkers of 45 cm each: 921 + 921 world units.
    const struct {
        const char* what;
        std::int64_t moverHP, otherHP;
        bool hidden;
        std::optional<std::int64_t> radiusOverride;
        bool pushed;
    } cases[] = {
        {"both alive", 50, 50, false, std::nullopt, true},
        {"the other is dead", 50, 0, false, std::nullopt, false},
        {"the mover is dead", 0, 50, false, std::nullopt, false},
        {"the other is hidden", 50, 50, true, std::nullopt, false},
        {"the override shrinks every radius", 50, 50, false, 10, false},
        {"the override grows every radius", 50, 50, false, 100, true},
    };
    for (const auto& t : cases) {
        Course c;
        World& w = c.world();
        const auto a = c.walker("A", {0, -7000, 0});
        const auto b = c.walker("B", {1000, -7000, 0});
        c.setRecord("A", t.moverHP, 50);
        c.setRecord("B", t.otherHP, 50);
        b->hidden = t.hidden;
        if (t.radiusOverride) w.propOverrides["PERSONAL_RADIUS"] = *t.radiusOverride;
        const std::int64_t r = 2 * ((t.radiusOverride.value_or(45) * 2048) / 100);
        const Vec3d target = w.pushTarget(*a, {0, -7000, 0});
        const Vec3d expected = t.pushed ? pushOut({0, -7000, 0}, *b->pos, r) : Vec3d{0, -7000, 0};
        EXPECT_EQ(target, expected) << t.what;
        if (t.pushed) {
            // pushOut's fixed point lands within a sixteenth of the radius inside the circle.
            EXPECT_LE(planDistance(target, *b->pos), r) << t.what;
            EXPECT_GE(planDistance(target, *b->pos), r - r / 16) << t.what;
        }
    }
}

TEST(FigureMovement, TheRadiusFollowsEveryChangeOfItsOverride) {
    Course c;
    World& w = c.world();
    const auto a = c.walker("A", {0, -7000, 0});
    const auto b = c.walker("B", {1000, -7000, 0});
    const Vec3d at{0, -7000, 0};
    const Vec3d pushed = w.pushTarget(*a, at);
    EXPECT_NE(pushed, at);
    w.propOverrides["PERSONAL_RADIUS"] = 10;
    EXPECT_EQ(w.pushTarget(*a, at), at);
    w.propOverrides.erase("PERSONAL_RADIUS");
    EXPECT_EQ(w.pushTarget(*a, at), pushed);
    (void)b;
}

TEST(FigureMovement, TheWalkersMovePushesOffTheOther) {
    Course c;
    World& w = c.world();
    const auto a = c.walker("A", {0, -7000, 0});
    const auto b = c.walker("B", {2500, -7000, 0});
    a->vx = 1000;  // would end 1500 short of B; the circle is 1842
    w.settle(*a);
    EXPECT_EQ(a->pos, pushOut({1000, -7000, 0}, *b->pos, 1842));
    EXPECT_LT((*a->pos)[0], 1000);
}

TEST(FigureMovement, AnAvoidedPointPushes) {
    Course c;
    World& w = c.world();
    const auto fig = c.walker("W", {5500, -6000, 0});
    fig->avoid = {{"", 50}, {"NOWHERE", 50}, {"POST", 50}};  // POST is at (6000, -6000)
    // Pushed to about 50 cm (1024) from the post.
    EXPECT_EQ(w.pushTarget(*fig, {5500, -6000, 0}), pushOut({5500, -6000, 0}, {6000, -6000, 0}, 1024));
    EXPECT_EQ(w.pushTarget(*fig, {5500, -6000, 0}), (Vec3d{5000, -6000, 0}));
}

TEST(FigureMovement, AGoWalkEndsWithItsFinalMove) {
    const struct {
        const char* what;
        std::optional<std::string> after;
        Vec3d at;
        bool ends;
        std::optional<std::string> motion;
        std::int64_t idx;
    } cases[] = {
        {"the after-GO motion", "LAND_SOFT", {0, -7000, 0}, true, "LAND_SOFT", 0},
        {"no after-GO motion: a looping STAND", std::nullopt, {0, -7000, 0}, true, "STAND", 0},
        {"a motion the type lacks: the frame goes back to 0", "NOSUCH", {0, -7000, 0}, true, "WALK", 0},
        {"a blocked final move keeps the walk", "LAND_SOFT", {-5000, 0, 0}, false, "WALK", 2},
    };
    for (const auto& t : cases) {
        Course c;
        World& w = c.world();
        const auto fig = c.walker("W", t.at);
        fig->setMotion("WALK", true, false, false, false);
        fig->idx = 2;
        fig->gravity = false;
        fig->go = std::make_shared<const Go>(Go{{t.at[0], t.at[1]}, 0, "WALK", 100});
        auto token = std::make_shared<MotionToken>();
        if (t.after) fig->afterGo = Figure::AfterGo{*t.after, false, token};
        fig->arriving = true;
        fig->rootMoved = true;
        w.settle(*fig);
        EXPECT_FALSE(fig->arriving) << t.what;
        EXPECT_EQ(fig->go == nullptr, t.ends) << t.what;
        EXPECT_EQ(fig->motion, t.motion) << t.what;
        EXPECT_EQ(fig->idx, t.idx) << t.what;
        if (t.ends && t.motion == "STAND") {
            EXPECT_TRUE(fig->loop) << t.what;
        }
        if (t.ends && t.after) {
            EXPECT_EQ(token->id, fig->motId) << t.what;
        }
        if (!t.ends) {
            EXPECT_FALSE(token->id) << t.what;
        }
    }
}

TEST(FigureMovement, TheTickSettlesPlacedFiguresThatAreNotCarried) {
    Course c;
    World& w = c.world();
    const auto free = c.walker("FREE", {-2000, -2000, 3000});
    const auto held = c.walker("HELD", {2000, -7000, 3000});
    held->limbHolder = Figure::LimbHolder{"FREE", "BODY"};
    c.tick();
    EXPECT_TRUE(free->falling);
    EXPECT_EQ(free->vz, -102);
    EXPECT_FALSE(held->falling);
    EXPECT_EQ(held->vz, 0);
    (void)w;
}

TEST(FigureMovement, AWalkCarriesTheFigureForward) {
    Course c;
    const auto fig = c.figure(MiniGame::walker);
    fig->setMotion("WALK", true, false, false, false);
    c.tick(8);
    EXPECT_LT((*fig->pos)[1], 0);  // heading 0 walks toward -y
    EXPECT_EQ((*fig->pos)[0], 0);
    EXPECT_EQ((*fig->pos)[2], 0);
    EXPECT_FALSE(fig->falling);
}

}  // namespace
}  // namespace quarvane
