// The tick clock on its own, with callbacks that count and script the hold.
#include <gtest/gtest.h>

#include <vector>

#include "host/TickClock.h"

namespace quarvane {
namespace {

constexpr double tick = 1.0 / 30.0;

struct Driver {
    TickClock clock;
    double time = 100;
    int ticks = 0;
    int nowCalls = 0;
    std::vector<bool> holds;  // answers of holdDue, in order; false once they run out
    int stopAt = 0;           // the tick (1-based) that answers false; 0 never

    TickClock::Outcome advance(double dt) {
        std::size_t asked = 0;
        return clock.advance(
            dt, [&] { ++nowCalls; return time; },
            [&] { return asked < holds.size() && holds[asked++]; },
            [&] { ++ticks; return ticks != stopAt; });
    }
};

TEST(TickClock, AccumulatesAndCapsTheBacklog) {
    struct Case {
        const char* name;
        std::vector<double> dts;
        int ticks;
        double left;
        int lastRan;  // the last advance's outcome
    };
    const Case cases[] = {
        {"short advance", {0.02}, 0, 0.02, 0},
        {"two short advances", {0.02, 0.02}, 1, 0.04 - tick, 1},
        {"two 60 Hz frames make exactly one tick", {1.0 / 60.0, 1.0 / 60.0}, 1, 0, 1},
        {"three ticks", {0.1}, 3, ((0.1 - tick) - tick) - tick, 3},
        {"long stall", {1.0}, 8, 0, 8},
        {"nine ticks' worth", {0.3}, 8, 0, 8},
        {"zero", {0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver run;
        TickClock::Outcome last;
        for (double dt : c.dts) last = run.advance(dt);
        EXPECT_EQ(run.ticks, c.ticks);
        EXPECT_EQ(run.clock.gameClock, c.left);
        EXPECT_FALSE(run.clock.holding());
        EXPECT_EQ(run.nowCalls, 0);  // the time is asked only for holds
        EXPECT_EQ(last, TickClock::Outcome::ran(c.lastRan));
    }
    // 0.1 s is three ticks and a rounding error, not a fourth tick later.
    Driver run;
    run.advance(0.1);
    EXPECT_GT(run.clock.gameClock, 0);
    EXPECT_LT(run.clock.gameClock, 1e-16);
    EXPECT_NEAR(run.clock.gameClock, 1.4e-17, 0.05e-17);
}

TEST(TickClock, HoldStopsTheBatchAndRestartsEmpty) {
    Driver run;
    run.holds = {false, true};
    EXPECT_EQ(run.advance(0.1), TickClock::Outcome::ran(1));
    EXPECT_EQ(run.ticks, 1);
    EXPECT_EQ(run.clock.pictureHoldUntil, 102.0);
    EXPECT_EQ(run.clock.gameClock, 0);

    // While it lasts, time is thrown away.
    run.holds.clear();
    run.time = 101.9;
    EXPECT_EQ(run.advance(0.25), TickClock::Outcome::holding());
    EXPECT_EQ(run.clock.gameClock, 0);
    EXPECT_EQ(run.ticks, 1);

    // At its end the clock starts from that advance's dt alone.
    run.time = 102.0;
    EXPECT_EQ(run.advance(0.05), TickClock::Outcome::ran(1));
    EXPECT_FALSE(run.clock.holding());
    EXPECT_EQ(run.clock.gameClock, 0.05 - tick);
    EXPECT_EQ(run.ticks, 2);
}

TEST(TickClock, HoldBeforeTheFirstTickRunsNothing) {
    Driver run;
    run.holds = {true};
    EXPECT_EQ(run.advance(0.04), TickClock::Outcome::ran(0));
    EXPECT_EQ(run.ticks, 0);
    EXPECT_TRUE(run.clock.holding());
    // A short advance asks nothing about holds: none is due without a due tick.
    Driver idle;
    idle.holds = {true};
    EXPECT_EQ(idle.advance(0.01), TickClock::Outcome::ran(0));
    EXPECT_FALSE(idle.clock.holding());
}

TEST(TickClock, StoppingTickKeepsTheRest) {
    Driver run;
    run.stopAt = 3;
    EXPECT_EQ(run.advance(0.25), TickClock::Outcome::stopped());
    EXPECT_EQ(run.ticks, 3);
    EXPECT_EQ(run.clock.gameClock, ((0.25 - tick) - tick) - tick);
}

TEST(TickClock, ResetForgetsTimeAndHold) {
    Driver run;
    run.holds = {false, true};
    run.advance(0.1);
    run.clock.gameClock = 0.02;
    run.clock.reset();
    EXPECT_EQ(run.clock.gameClock, 0);
    EXPECT_FALSE(run.clock.holding());
}

}  // namespace
}  // namespace quarvane
