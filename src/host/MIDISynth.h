#pragma once

#include <cstdint>
#include <span>

namespace quarvane {

// A General MIDI synthesizer the audio scheduler drives: short channel messages stamped "this
// many seconds after your own render clock". The shell's implementation renders them on its audio
// thread; tests record them.
class MIDISynth {
public:
    virtual ~MIDISynth() = default;

    // Queues one channel message (status byte, then up to two data bytes) to take effect `after`
    // seconds from now; a negative delay means now.
    virtual void send(std::span<const std::uint8_t> bytes, double after) = 0;
};

}  // namespace quarvane
