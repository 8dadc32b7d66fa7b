/*
 * Builds sample archives as Flex files. Each sample becomes one entry, a 32-byte header followed
 * by its PCM. The name table of 9-byte records is added as the final entry.
 */
#include "support/SoundSamplesWriter.h"

#include <cmath>
#include <numbers>

#include "support/FlexWriter.h"

namespace quarvane::testing {

Bytes soundNameTable(const std::vector<std::string>& names) {
    Bytes table;
    for (const std::string& name : names) {
        const Bytes record = padded(latin1Bytes(name), 9);
        table.insert(table.end(), record.begin(), record.end());
    }
    return table;
}

Bytes soundSamplesArchive(const std::vector<SoundSampleSpec>& samples, const Bytes& nameTable) {
    FlexWriter writer;
    for (const SoundSampleSpec& sample : samples) {
        // The header starts zero-filled; bytes 6-7 and 16-31 are never set.
        Bytes entry(32, 0);
        // The header's length defaults to the PCM size, but a given length is written even when it
        // differs.
        putU32(entry, 0, sample.length.value_or(static_cast<std::uint32_t>(sample.pcm.size())));
        putU16(entry, 4, sample.rate);
        putU32(entry, 8, sample.loopStart);
        putU32(entry, 12, sample.loopLength);
        entry.insert(entry.end(), sample.pcm.begin(), sample.pcm.end());
        writer.add(std::move(entry));
    }
    // The table is added after all samples, so with n samples it is entry n.
    writer.add(nameTable);
    return writer.write();
}

Bytes soundSamplesArchive(const std::vector<SoundSampleSpec>& samples, const std::vector<std::string>& names) {
    return soundSamplesArchive(samples, soundNameTable(names));
}

Bytes soundSamplesArchive(const SoundBankSpec& bank) { return soundSamplesArchive(bank.samples, bank.names); }

Bytes sinePcm(int length, double frequency, int rate, int peak) {
    Bytes pcm(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        const double x = peak * std::sin(2 * std::numbers::pi * frequency * i / rate);
        // The value is rounded, then stored as its two's-complement byte, so -100 becomes 156.
        pcm[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(x)));
    }
    return pcm;
}

}  // namespace quarvane::testing
