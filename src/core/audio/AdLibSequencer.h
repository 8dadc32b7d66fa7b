#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "audio/AdLibBank.h"
#include "audio/AdLibDriver.h"
#include "audio/MusicSequencer.h"

namespace quarvane {

// Runs the AdLib driver on a fixed service clock of 60 services per second of music time. Before
// service s it sends the driver the MIDI messages of 120 Hz ticks up to 2s + 1, runs the driver's
// periodic service while music is served, and stamps every register write that results with the
// OPL2 sample at which the service begins (s * 49716 / 60). Main thread only.
class AdLibSequencer {
public:
    // One OPL2 register write, applied at `sample` (49716 a second of music time).
    struct Write {
        std::int64_t sample = 0;
        std::uint8_t reg = 0;  // the register
        std::uint8_t value = 0;

        bool operator==(const Write&) const = default;
    };

    // A driver over the bank; its start-up writes come out of the first advance, at sample 0.
    explicit AdLibSequencer(AdLibBank bank);

    // The 120 Hz tick of a time in seconds: floor(time * 120 + 0.5).
    static std::int64_t tick(double time);

    // Takes the events and serving changes (time, on) that the music sequencer produced, runs
    // every service s with 2s < tick(through), and returns the writes made, in order. Events and
    // changes due after the last service run stay pending for the next call.
    std::vector<Write> advance(const std::vector<MusicMIDIEvent>& events,
                               const std::vector<std::pair<double, bool>>& serving, double through);

private:
    void flush(std::int64_t sample);

    AdLibDriver driver_;
    std::int64_t nextServe_ = 0;
    bool serving_ = false;
    std::vector<MusicMIDIEvent> pending_;
    std::vector<std::pair<double, bool>> pendingServing_;
    std::vector<Write> output_;
};

}  // namespace quarvane
