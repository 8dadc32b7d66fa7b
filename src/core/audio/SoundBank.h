#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"
#include "formats/GameFolder.h"

namespace quarvane {

class Flex;

// One sample of a sound bank: where its signed 8-bit PCM lies in the archive and how it plays.
struct SoundSample {
    std::int64_t index = 0;  // position of its entry in the archive, from 0
    std::string name;        // from the archive's name table; empty when the table has no record for it
    std::int64_t rate = 0;   // samples per second
    std::int64_t loopStart = 0;
    std::int64_t loopEnd = 0;    // loop start + loop length; 0 when the sample does not loop
    std::int64_t length = 0;     // PCM samples: the header's count, at most the entry size - 32 (may be < 0)
    std::int64_t pcmOffset = 0;  // first PCM byte in the archive file

    bool operator==(const SoundSample&) const = default;
};

// The sound effects of one language of the game: every sample of the archive
// "SOUND/<language>SAMPLES.FLX" and the table of sound names the scripts use, from
// SCRIPT/SOUNDS.DEF (one name a line, numbered in order) and SCRIPT/SOUNDS2.DEF (aliases
// "name = name or number"). A bank never changes once built and is shared (std::shared_ptr) by the
// game resources, the world and the mixer.
struct SoundBank {
    // Throws FormatError "<path> not found in <folder>" (the folder with '\' for '/') for a missing
    // archive or name file; for a damaged archive (or a sample header outside the file) the
    // reader's FormatError after the archive's display path and ": "; and FileReadError when an
    // existing file cannot be read.
    SoundBank(const GameFolder& game, std::string_view language);
    // The same from the bytes of the three files (the fuzz target's entry).
    SoundBank(Bytes archive, const Bytes& soundsDef, const Bytes& sounds2Def);

    // A copy of the sample's PCM clamped to the file: empty when it starts outside the file or its
    // length is below 1. The number must name a sample of the bank.
    std::vector<std::int8_t> pcm(std::int64_t index) const;
    // Seconds the sample plays at its rate less the pitch (a rate below 1 counting as 1).
    double duration(std::int64_t index, std::int64_t pitch) const;

    // Names are 24 characters at most: longer ones are stored under their first 24.
    static constexpr std::size_t nameLength = 24;
    // Bytes of one record of the archive's name table.
    static constexpr std::int64_t nameRecordSize = 9;
    // Bytes of the header before a sample's PCM.
    static constexpr std::int64_t headerSize = 32;

    std::vector<SoundSample> samples;  // the record at position i has index i
    Bytes data;                        // the whole archive file
    // Sound name, lower-cased and cut to 24 characters, to sample number; every number names a
    // sample of the bank.
    std::map<std::string, std::int64_t> ids;

private:
    // The sample records of the archive.
    void readSamples(const Flex& archive);
    // The name table from the two name files.
    void readNames(const Bytes& soundsDef, const Bytes& sounds2Def);
};

}  // namespace quarvane
