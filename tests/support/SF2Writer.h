#pragma once

#include <cstdint>

#include "formats/Bytes.h"

namespace quarvane::testing {

// Writes the smallest SoundFont 2 file a synthesizer plays exactly: one 16-bit mono sample of
// whole sine cycles, looped over whole cycles, with no attack and a short release, and two
// presets over it: a melodic one (bank 0, program 0) and a drum kit (bank 128, program 0). Each
// preset sets its own root key, so a key sounds at a known pitch: key k of the melodic preset at
// 440 x 2^((k - melodicRoot) / 12) Hz, of the drum kit likewise from drumRoot.
struct SF2Writer {
    // One cycle is `cycle` samples at `sampleRate`, so the sample's own pitch is 440 Hz.
    static constexpr std::int64_t cycle = 100;
    static constexpr std::int64_t sampleRate = 44000;
    static constexpr std::int64_t cycles = 8;

    int melodicRoot = 69;
    int drumRoot = 57;
    // Release of the volume envelope in timecents (-12000 is a millisecond).
    int releaseTimecents = -6000;

    // The frequency in Hz at which a key of a preset with that root key sounds.
    static double pitch(int key, int root);

    Bytes write() const;
};

}  // namespace quarvane::testing
