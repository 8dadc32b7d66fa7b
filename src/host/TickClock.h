#pragma once

#include <functional>
#include <optional>

namespace quarvane {

// Turns real time into fixed game ticks of 1/30 s, at most maxCatchUp per advance (the rest of a
// backlog is dropped, so game time falls behind real time rather than racing to catch up). Before
// each due tick it asks whether the game wants its picture held; a hold lasts GameSession::pictureHold
// seconds of platform time, runs no tick, and restarts the clock from an empty accumulator when it ends.
struct TickClock {
    static constexpr double rate = 30.0;  // ticks per second
    static constexpr int maxCatchUp = 8;  // most ticks run by one advance

    // What one advance did.
    struct Outcome {
        enum class Kind { ran, holding, stopped };
        Kind kind = Kind::ran;
        int ticks = 0;  // for ran: the ticks this advance ran, 0 ... maxCatchUp

        static Outcome ran(int ticks) { return {Kind::ran, ticks}; }
        static Outcome holding() { return {Kind::holding, 0}; }
        static Outcome stopped() { return {Kind::stopped, 0}; }
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    double gameClock = 0;                    // real time received but not yet spent on ticks
    std::optional<double> pictureHoldUntil;  // on the now() clock; none means no hold

    bool holding() const { return pictureHoldUntil.has_value(); }
    void reset() { *this = TickClock{}; }

    // `now` is asked only when a hold starts or is in force; `holdDue` before each due tick;
    // `tick` runs one tick and answers false to stop the batch (the clock keeps what is left).
    Outcome advance(double dt, const std::function<double()>& now, const std::function<bool()>& holdDue,
                    const std::function<bool()>& tick);
};

}  // namespace quarvane
