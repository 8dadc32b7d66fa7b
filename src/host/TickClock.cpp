#include "host/TickClock.h"

#include "world/GameSession.h"

namespace quarvane {

TickClock::Outcome TickClock::advance(double dt, const std::function<double()>& now,
                                      const std::function<bool()>& holdDue, const std::function<bool()>& tick) {
    // Compared as the double 1/30, so that three ticks of 0.1 s leave only rounding behind.
    constexpr double tickLength = 1.0 / rate;
    if (pictureHoldUntil) {
        if (now() < *pictureHoldUntil) return Outcome::holding();
        pictureHoldUntil.reset();
        gameClock = 0;
    }
    gameClock += dt;
    int ran = 0;
    while (gameClock >= tickLength && ran < maxCatchUp) {
        if (holdDue()) {
            pictureHoldUntil = now() + GameSession::pictureHold;
            gameClock = 0;
            return Outcome::ran(ran);
        }
        gameClock -= tickLength;
        if (!tick()) return Outcome::stopped();
        ++ran;
    }
    // A stall's backlog is dropped, a remainder shorter than a tick included.
    if (ran == maxCatchUp) gameClock = 0;
    return Outcome::ran(ran);
}

}  // namespace quarvane
