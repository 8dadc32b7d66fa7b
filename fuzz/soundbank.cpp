// Builds a sound bank from any bytes: the first two bytes give the sizes of SOUNDS.DEF and
// SOUNDS2.DEF (one byte each, taken from the end), the rest is the sample archive. Checks what the
// bank promises: sample records in entry order, table entries naming samples, PCM inside the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "audio/SoundBank.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t sounds = data[0], sounds2 = data[1];
    const std::uint8_t* rest = data + 2;
    const std::size_t left = size - 2;
    if (sounds + sounds2 > left) sounds = sounds2 = 0;
    const std::size_t archiveSize = left - sounds - sounds2;
    const quarvane::Bytes archive(rest, rest + archiveSize);
    const quarvane::Bytes soundsDef(rest + archiveSize, rest + archiveSize + sounds);
    const quarvane::Bytes sounds2Def(rest + archiveSize + sounds, rest + left);
    try {
        const quarvane::SoundBank bank(archive, soundsDef, sounds2Def);
        const auto count = static_cast<std::int64_t>(bank.samples.size());
        for (std::int64_t i = 0; i < count; ++i) {
            const quarvane::SoundSample& sample = bank.samples[static_cast<std::size_t>(i)];
            if (sample.index != i || sample.rate < 0 || sample.rate > 0xFFFF) __builtin_trap();
            const auto pcm = bank.pcm(i);
            if (pcm.size() > bank.data.size() || static_cast<std::int64_t>(pcm.size()) > std::max<std::int64_t>(sample.length, 0))
                __builtin_trap();
            if (!(bank.duration(i, 0) == bank.duration(i, 0))) __builtin_trap();  // never NaN
        }
        for (const auto& [name, index] : bank.ids)
            if (index < 0 || index >= count || name.empty() || name.size() > quarvane::SoundBank::nameLength)
                __builtin_trap();
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
