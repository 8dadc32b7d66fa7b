/*
 * Registers four sound bank seeds, each laid out by seed. The archives come from the mini game,
 * the German language bank, a single short sample, and a names-only archive with no samples.
 */
#include "Seeds.h"
#include "support/MiniGame.h"
#include "support/ScriptWriter.h"
#include "support/SoundSamplesWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::testing::ScriptDefFiles;
using quarvane::testing::SoundSampleSpec;

// The fuzz target's layout: the two name files' sizes, the archive, then the two files.
Bytes seed(const Bytes& archive, const Bytes& sounds, const Bytes& sounds2) {
    // Each size takes one byte, the low eight bits of the file's size. The archive's length is not
    // written, so the archive is whatever lies between the size bytes and the two name files.
    Bytes out{static_cast<std::uint8_t>(sounds.size()), static_cast<std::uint8_t>(sounds2.size())};
    out.insert(out.end(), archive.begin(), archive.end());
    out.insert(out.end(), sounds.begin(), sounds.end());
    out.insert(out.end(), sounds2.begin(), sounds2.end());
    return out;
}

const int registered = quarvane::seeds::add("soundbank", [] {
    const auto mini = quarvane::testing::MiniGame::standard();
    // sounds mixes plain names, a name with leading spaces and trailing text, and one without an
    // underscore. sounds2 has assignments by name, by number, a negative one and an empty one.
    const Bytes sounds = ScriptDefFiles::soundsDef({"_BOOM", "_HISS", "  _LATER with text", "NONAME"});
    const Bytes sounds2 = ScriptDefFiles::soundsDef({"_BANG = _BOOM", "_TWO=1", "_NEG = -4", "_NOTHING ="});
    const Bytes longNames = ScriptDefFiles::soundsDef({"_ABCDEFGHIJKLMNOPQRSTUVWXYZ123", "_abcdefghijklmnopqrstuvwxyz"});
    // claimsMore carries only three data bytes, and short.bin pairs it with a name list of 20 'A'
    // bytes and an empty second name file.
    SoundSampleSpec claimsMore{Bytes{1, 2, 3}, 8000, 5, 0, 4000};
    return std::vector<quarvane::seeds::Seed>{
        {"minigame.bin", seed(quarvane::testing::soundSamplesArchive(*mini.samples, mini.sampleNames), sounds, sounds2)},
        {"german.bin", seed(quarvane::testing::soundSamplesArchive(quarvane::testing::MiniGame::languageBank('G')),
                            longNames, sounds2)},
        {"short.bin", seed(quarvane::testing::soundSamplesArchive({claimsMore}, Bytes(20, 'A')), sounds, {})},
        {"names-only.bin", seed(quarvane::testing::soundSamplesArchive({}, std::vector<std::string>{"ONE"}), sounds, sounds2)},
    };
});

}  // namespace
