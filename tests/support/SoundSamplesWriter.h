#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane::testing {

// One sample of a sound archive: the 32-byte header (length, rate, loop start, loop length) and
// the signed 8-bit PCM after it.
struct SoundSampleSpec {
    Bytes pcm;
    std::uint16_t rate = 11025;
    std::uint32_t loopStart = 0;
    std::uint32_t loopLength = 0;
    std::optional<std::uint32_t> length;  // the header's length; the PCM size when absent
};

// A sample archive ("SOUND/<language>SAMPLES.FLX"): a Flex archive of one entry per sample and, as
// the last entry, the name table of 9-byte zero-filled records (names are cut to 9 bytes).
Bytes soundSamplesArchive(const std::vector<SoundSampleSpec>& samples, const std::vector<std::string>& names);

}  // namespace quarvane::testing
