/*
 * Feeds the AdLib driver the music sequencer's MIDI events and serving changes on a 60 Hz service
 * clock. Each advance queues its input, runs every service now due, and returns the driver's
 * register writes stamped with the service's start sample. Input not yet due stays queued for the
 * next call.
 */
#include "audio/AdLibSequencer.h"

#include <cmath>
#include <cstddef>

#include "audio/OPL2.h"
#include "formats/IntMath.h"

namespace quarvane {

namespace {

constexpr std::int64_t servicesPerSecond = 60;

}  // namespace

// Moves the driver's start-up writes into the output at sample 0, so the first advance returns
// them ahead of everything else.
AdLibSequencer::AdLibSequencer(AdLibBank bank) : driver_(std::move(bank)) { flush(0); }

std::int64_t AdLibSequencer::tick(double time) { return truncToInt64(std::floor(time * 120 + 0.5)); }

void AdLibSequencer::flush(std::int64_t sample) {
    for (const auto& [reg, value] : driver_.writes)
        output_.push_back(Write{sample, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
    driver_.writes.clear();
}

std::vector<AdLibSequencer::Write> AdLibSequencer::advance(const std::vector<MusicMIDIEvent>& events,
                                                           const std::vector<std::pair<double, bool>>& serving,
                                                           double through) {
    pending_.insert(pending_.end(), events.begin(), events.end());
    pendingServing_.insert(pendingServing_.end(), serving.begin(), serving.end());
    const std::int64_t end = tick(through);
    std::size_t sent = 0;
    std::size_t applied = 0;
    while (2 * nextServe_ < end) {
        const std::int64_t s = nextServe_;
        // Service s covers ticks 2s and 2s + 1. For example, s = 3 takes every event with tick up
        // to 7 (times below 0.0625 s), and it runs only once 6 < tick(through).
        const std::int64_t last = 2 * s + 1;
        // Each scan stops at the first entry past the bound, so the queues are consumed strictly
        // in the order given.
        for (; sent < pending_.size() && tick(pending_[sent].time) <= last; ++sent) driver_.send(pending_[sent].bytes);
        for (; applied < pendingServing_.size() && tick(pendingServing_[applied].first) <= last; ++applied)
            serving_ = pendingServing_[applied].second;
        if (serving_) driver_.serve();
        // Integer division: service 3 is stamped 3 * 49716 / 60 = 2485.
        flush(s * OPL2::rate / servicesPerSecond);
        ++nextServe_;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(sent));
    pendingServing_.erase(pendingServing_.begin(), pendingServing_.begin() + static_cast<std::ptrdiff_t>(applied));
    return std::exchange(output_, {});
}

}  // namespace quarvane
