#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/AdLibSequencer.h"
#include "audio/OPL2.h"

namespace quarvane {

// The queue between the AdLib sequencer (main thread) and the audio device (its own thread):
// sample-stamped register writes wait here and are applied to the emulated chip at their sample,
// sample-accurately, while render() pulls the chip's output. A write stamped `sample` applies at
// rendered sample `sample + pad`; a write already behind the rendered clock applies at the start of
// the next render.
//
// Every call holds the stream's own lock for its whole duration and takes no other lock. render()
// allocates nothing once the queue and the scratch buffer have their size: the scratch holds
// `scratchSamples` from construction, and applied writes leave the front of the queue only when
// `compactAt` or more have gathered, which moves the rest without allocating.
class OPL2Stream {
public:
    static constexpr std::size_t scratchSamples = 4096;  // the largest chunk an audio feed asks for
    static constexpr std::size_t compactAt = 4097;

    OPL2Stream();

    // A fresh chip, an empty queue, the clock at 0, and `pad` and `lead` both set to `pad`.
    void reset(std::int64_t pad);
    // Called with the first sample of newly produced writes: when it would apply before the
    // samples already rendered, moves the pad so that it applies `lead` samples after them.
    void keepUp(std::int64_t sample);
    // Appends writes (in order) to the queue.
    void push(const std::vector<AdLibSequencer::Write>& writes);
    // Fills `into[0]` to `into[count - 1]` with the next `count` samples as floats in -1 ... 1,
    // applying every write at its sample.
    void render(float* into, std::size_t count);

    // Samples rendered since the last reset.
    std::int64_t clock();
    // The offset from a write's sample to the rendered sample at which it applies.
    std::int64_t pad();
    // Writes held, applied ones at the front included, and the index of the first not yet applied.
    std::size_t queueLength();
    std::size_t head();

private:
    std::mutex lock_;
    OPL2 chip_;
    std::vector<AdLibSequencer::Write> queue_;
    std::size_t head_ = 0;
    std::int64_t clock_ = 0;
    std::int64_t pad_ = 0;
    std::int64_t lead_ = 0;
    std::vector<std::int16_t> scratch_;
};

}  // namespace quarvane
