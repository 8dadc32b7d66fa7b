// The figure motion clock: frame durations with difficulty and the player's attack repetition,
// frame stepping with root movement, and the requests for a motion or the idle stance.
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::FigureTypeWriter;
using testing::MiniGame;
using testing::WorldHarness;

// A frame of the GUARD type (four limbs, all at rest) with its root at (x, y, z).
MotionFrame at(std::int32_t x, std::int32_t y, std::int32_t z = 900) {
    MotionFrame f = FigureTypeWriter::frame(z, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    f.pos[0] = x;
    f.pos[1] = y;
    return f;
}

Motion still(const char* name, std::size_t frames, std::int32_t frameTime = 2) {
    Motion m = FigureTypeWriter::motion(name, std::vector<MotionFrame>(frames, at(0, 0)));
    m.frameTime = frameTime;
    return m;
}

// The MiniGame with the clock's test motions added to the GUARD type.
MiniGame clockGame() {
    MiniGame mini = MiniGame::standard();
    std::vector<Motion> motions = {still("TICK1", 4, 1), still("ATK_H1", 2), still("ATK_F2", 2), still("ATK_SHO", 2),
                                   still("ATK_F9", 2),   still("LAND_SOFT", 3), still("ZERO", 3, 0),
                                   // Root starting away from the motion's start, with and without flag bit 0.
                                   FigureTypeWriter::motion("STRIDE", {at(0, -100), at(0, -200)}, 1),
                                   FigureTypeWriter::motion("SHUFFLE", {at(0, -100), at(0, -200)}, 0),
                                   // Rises 300 at its end (flag bit 1).
                                   FigureTypeWriter::motion("CLIMB", {at(0, 0, 0), at(0, 0, 300)}, 2)};
    for (FigureTypeWriter& type : mini.figureTypes)
        if (type.type == MiniGame::guardType) type.motionFiles.emplace_back("CLOCK.MTN", std::move(motions));
    return mini;
}

struct Clock {
    WorldHarness h{clockGame(), WorldHarness::Start::built, MiniGame::arena};
    World& w = h.world();

    std::shared_ptr<Figure> guard(const Vec3d& pos = {0, 0, 0}, double heading = 0) {
        auto fig = h.place(MiniGame::guardType, "G", pos, heading);
        h.setRecord("G", 50, 50);
        return fig;
    }
    std::shared_ptr<Figure> player() {
        w.setPlayerName("P");
        auto fig = h.place(MiniGame::guardType, "P", {0, 0, 0}, 0);
        h.setRecord("P", 50, 50);
        return fig;
    }
    void difficulty(std::int64_t d) { h.setGlobal("_DIFFICULTY_LEVEL", ScriptValue::ofInt(d)); }
    // Starts the motion and asks its duration, as the tick does once per started motion.
    std::int64_t start(Figure& fig, const char* motion) {
        EXPECT_TRUE(fig.setMotion(motion, true, false, false, false)) << motion;
        return w.motionDuration(fig);
    }
};

TEST(MotionClock, NonPlayerDurationFollowsDifficulty) {
    for (const auto& [difficulty, expected] : {std::pair{0, 640}, {1, 448}, {3, 320}}) {
        Clock c;
        c.difficulty(difficulty);
        auto g = c.guard();
        EXPECT_EQ(c.start(*g, "TICK1"), expected) << "difficulty " << difficulty;
    }
    // Cached against the motion: a changed difficulty counts from the next motion on.
    Clock c;
    auto g = c.guard();
    EXPECT_EQ(c.start(*g, "TICK1"), 640);
    c.difficulty(1);
    EXPECT_EQ(c.w.motionDuration(*g), 640);
    EXPECT_EQ(c.start(*g, "TICK1"), 448);
}

TEST(MotionClock, FourFramesInFiveTicksAt640) {
    Clock c;
    auto g = c.guard();
    g->setMotion("TICK1", true, false, false, false);
    std::vector<std::int64_t> frames;
    for (int i = 0; i < 5; ++i) {
        c.w.step();
        frames.push_back(g->idx);
    }
    EXPECT_EQ(frames, (std::vector<std::int64_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(g->phase, 0);
}

TEST(MotionClock, PlayerAttackRepetition) {
    Clock c;
    c.difficulty(1);
    auto p = c.player();
    // The player has no difficulty term; the same ATK_H motion again costs 1024 a repetition.
    EXPECT_EQ(c.start(*p, "ATK_H1"), 1024);
    EXPECT_EQ(c.start(*p, "ATK_H1"), 2048);
    EXPECT_EQ(c.start(*p, "ATK_H1"), 3072);
    EXPECT_EQ(p->comboCount, 2);
    // ATK_F2 and ATK_SHO end the repetition at once.
    for (const char* breaker : {"ATK_F2", "ATK_SHO"}) {
        EXPECT_EQ(c.start(*p, breaker), 1024) << breaker;
        EXPECT_EQ(c.start(*p, "ATK_H1"), 1024) << breaker;
        EXPECT_EQ(c.start(*p, "ATK_H1"), 2048) << breaker;
    }
    // ATK_F9 keeps it for 46 half-ticks from its start.
    c.h.vm().tick = 10;
    EXPECT_EQ(c.start(*p, "ATK_F9"), 1024);
    EXPECT_EQ(c.w.comboTimer, 20);
    c.h.vm().tick += 22;
    EXPECT_EQ(c.start(*p, "ATK_H1"), 3072);
    EXPECT_EQ(c.start(*p, "ATK_F9"), 1024);
    c.h.vm().tick += 23;
    EXPECT_EQ(c.start(*p, "ATK_H1"), 1024);
    EXPECT_EQ(c.w.comboTimer, 0);

    // At difficulty 0 repetition costs nothing.
    Clock easy;
    auto q = easy.player();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(easy.start(*q, "ATK_H1"), 1024);
    // A non-player repeats for free too.
    auto g = c.guard();
    EXPECT_EQ(c.start(*g, "ATK_H1"), 1024 - 64);
    EXPECT_EQ(c.start(*g, "ATK_H1"), 1024 - 64);
}

TEST(MotionClock, RepetitionTermWrapsAndTheTickGoesOn) {
    Clock c;
    c.difficulty(1);
    auto p = c.player();
    p->comboName = "ATK_H1";
    p->comboCount = 31;
    // 1 x 32 x 1024 taken as a signed 16-bit value is -32768.
    EXPECT_EQ(c.start(*p, "ATK_H1"), 1024 - 32768);
    // A frame of no length advances one frame a tick and never spins.
    c.w.step();
    EXPECT_EQ(p->idx, 1);
    EXPECT_EQ(p->phase, 0);
    c.w.step();
    EXPECT_EQ(p->idx, 0);  // wrapped (looping)

    // A frameTime of 0 in data does the same for a player.
    EXPECT_EQ(c.start(*p, "ZERO"), 0);
    c.w.step();
    EXPECT_EQ(p->idx, 1);
    EXPECT_EQ(p->phase, 0);
}

TEST(MotionClock, SubStepCounts) {
    struct Case {
        std::int64_t frame, duration, expected;
    };
    const Case cases[] = {
        {0, 640, 1}, {1, 640, 1}, {3, 640, 2},     // five ticks over four frames
        {0, 448, 1}, {1, 448, 1}, {2, 448, 1},     // a frame shorter than a tick still moves once
        {0, 1024, 2}, {5, 1024, 2}, {0, 1152, 2},  // two ticks a frame (and a bit)
        {1, 1152, 2}, {3, 1152, 3},                //
        {0, -32768, 1}, {0, 0, 1},                 // no time at all: one sub-step
    };
    for (const Case& k : cases)
        EXPECT_EQ(World::subSteps(k.frame, k.duration), k.expected) << k.frame << " at " << k.duration;
}

TEST(MotionClock, WalkCyclesDuringGoWhileAnEngineOneShotEnds) {
    Clock c;
    auto g = c.guard();
    g->go = std::make_shared<const Go>(Go{{0, -100000}, 0, "WALK", 0});
    g->setMotion("WALK", false, false, false, false);
    for (int i = 0; i < 4; ++i) c.w.advance(*g);
    EXPECT_EQ(g->idx, 0);  // wrapped
    EXPECT_FALSE(g->finished);

    g->setMotion("LAND_SOFT", false, false, false, false);
    for (int i = 0; i < 3; ++i) c.w.advance(*g);
    EXPECT_EQ(g->idx, 2);
    EXPECT_TRUE(g->finished);

    // Without a goal a non-looping motion ends on its last frame.
    g->go.reset();
    g->setMotion("WALK", false, false, false, false);
    for (int i = 0; i < 5; ++i) c.w.advance(*g);
    EXPECT_EQ(g->idx, 3);
    EXPECT_TRUE(g->finished);
}

TEST(MotionClock, FrameZeroRootOffset) {
    Clock c;
    auto g = c.guard();
    g->setMotion("STRIDE", true, false, false, false);
    c.w.applyFirstRoot(*g);
    EXPECT_FALSE(g->rootStart);
    EXPECT_EQ(g->rootDelta, (std::array<double, 2>{0, -100}));  // once at the start
    c.w.advance(*g);
    EXPECT_EQ(g->rootDelta, (std::array<double, 2>{0, -200}));
    c.w.advance(*g);  // the wrap adds frame 0's own offset again (flag bit 0)
    EXPECT_EQ(g->idx, 0);
    EXPECT_EQ(g->rootDelta, (std::array<double, 2>{0, -300}));

    // Without flag bit 0 the wrap moves nothing.
    auto s = c.guard();
    s->setMotion("SHUFFLE", true, false, false, false);
    c.w.applyFirstRoot(*s);
    c.w.advance(*s);
    c.w.advance(*s);
    EXPECT_EQ(s->rootDelta, (std::array<double, 2>{0, -200}));
    // On a followed route (a GO) the wrap moves it, flag or not.
    s->go = std::make_shared<const Go>(Go{{0, -100000}, 0, "SHUFFLE", 0});
    c.w.advance(*s);
    c.w.advance(*s);
    EXPECT_EQ(s->rootDelta, (std::array<double, 2>{0, -400}));

    // A frozen or arriving figure gets no first step.
    auto f = c.guard();
    f->setMotion("STRIDE", true, true, false, false);
    c.w.applyFirstRoot(*f);
    EXPECT_EQ(f->rootDelta, (std::array<double, 2>{0, 0}));
    EXPECT_FALSE(f->rootStart);
}

TEST(MotionClock, GoStepWithinTheRadiusArrives) {
    Clock c;
    auto g = c.guard();
    g->go = std::make_shared<const Go>(Go{{0, -100}, 0, "WALK", 200});
    g->setMotion("WALK", true, false, false, false);
    c.w.advance(*g);
    EXPECT_TRUE(g->arriving);
    EXPECT_TRUE(g->rootMoved);
    EXPECT_EQ(g->rootDelta, (std::array<double, 2>{0, 0}));
    c.w.advance(*g);  // the clock stands while arriving
    EXPECT_EQ(g->idx, 1);

    // Farther out the step is taken.
    auto far = c.guard();
    far->go = std::make_shared<const Go>(Go{{0, -1000}, 0, "WALK", 200});
    far->setMotion("WALK", true, false, false, false);
    c.w.advance(*far);
    EXPECT_FALSE(far->arriving);
    EXPECT_EQ(far->rootDelta, (std::array<double, 2>{0, -64}));
}

TEST(MotionClock, RequestMotionPrefersTheTypeBlock) {
    Clock c;
    c.h.addScript("{ GUARD_TICK1\n\t_SCORE = 9\n}\n");
    c.h.setGlobal("_SCORE", ScriptValue::ofInt(0));
    auto g = c.guard();
    g->manualControl = true;
    c.w.requestMotion(*g, "TICK1", true);
    EXPECT_EQ(c.h.vm().globals.at("_score"), ScriptValue::ofInt(9));
    EXPECT_EQ(g->motion, "STAND");
    EXPECT_TRUE(g->manualControl);

    c.w.requestMotion(*g, "ATK_H1", false);
    EXPECT_EQ(g->motion, "ATK_H1");
    EXPECT_FALSE(g->loop);
    EXPECT_TRUE(g->engineRequest);
    EXPECT_FALSE(g->manualControl);

    const std::int64_t before = g->motId;
    c.w.requestMotion(*g, "NO_SUCH_MOTION", true);
    EXPECT_EQ(g->motion, "ATK_H1");
    EXPECT_EQ(g->motId, before);
}

TEST(MotionClock, RequestIdleDefersWhileTheVmWalks) {
    Clock c;
    auto g = c.guard();
    g->combat = true;
    g->setMotion("TICK1", true, false, false, false);
    c.h.vm().walking = true;
    c.w.requestIdle(*g);
    EXPECT_EQ(g->motion, "TICK1");
    ASSERT_TRUE(g->pendingIdle);
    EXPECT_EQ(g->pendingIdle->name, "ATK_STAND");
    EXPECT_EQ(g->pendingIdle->tick, c.h.vm().tick);
    c.h.vm().walking = false;
    c.h.vm().tick += 1;
    c.w.endOfWalk();
    EXPECT_EQ(g->motion, "ATK_STAND");

    g->combat = false;
    c.w.requestIdle(*g);
    EXPECT_EQ(g->motion, "STAND");
    EXPECT_TRUE(g->engineRequest);
}

}  // namespace
}  // namespace quarvane
