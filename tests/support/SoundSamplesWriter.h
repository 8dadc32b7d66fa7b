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

// The samples of one bank and the names of its name table.
struct SoundBankSpec {
    std::vector<SoundSampleSpec> samples;
    std::vector<std::string> names;
};

// The name table of a sample archive: one 9-byte record a name (UTF-8 text written as Latin-1),
// zero-filled; a name of 9 bytes fills its record without a zero, a longer one is cut to 9 bytes
// as the game's own tool cut it.
Bytes soundNameTable(const std::vector<std::string>& names);
// A sample archive ("SOUND/<language>SAMPLES.FLX"): a Flex archive of one entry per sample and, as
// the last entry, the name table (soundNameTable of the names, or the table's bytes as given).
Bytes soundSamplesArchive(const std::vector<SoundSampleSpec>& samples, const std::vector<std::string>& names);
Bytes soundSamplesArchive(const std::vector<SoundSampleSpec>& samples, const Bytes& nameTable);
Bytes soundSamplesArchive(const SoundBankSpec& bank);

// Signed 8-bit PCM: a sine of `frequency` Hz at `rate` samples per second and amplitude `peak`
// (1 to 127), `length` samples long, starting at phase 0.
Bytes sinePcm(int length, double frequency, int rate, int peak);

}  // namespace quarvane::testing
