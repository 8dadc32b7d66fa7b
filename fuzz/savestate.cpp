// A save folder given as a file map (the container of packFileMap): the whole load, the files
// written back, and the current level's objects. Level files and MISC.DAT must come back as read.
#include <cstddef>
#include <cstdint>

#include "formats/GameFolder.h"
#include "formats/Latin1Case.h"
#include "save/SaveState.h"
#include "support/SaveFolderBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto files = quarvane::testing::unpackFileMap(quarvane::ByteView(data, size));
    try {
        const quarvane::SaveState state = quarvane::SaveState::fromFiles(files, "fuzz", std::nullopt);
        const auto written = state.files();
        // A level is kept under its name less ".IFF"; of names with the same key the last one wins.
        std::map<std::string, const quarvane::Bytes*> lastOfKey;
        for (const auto& [name, bytes] : files)
            if (quarvane::latin1UpperCased(name).ends_with(".IFF")) lastOfKey[name.substr(0, name.size() - 4)] = &bytes;
        if (lastOfKey.size() != state.levels.size()) __builtin_trap();
        for (const auto& [key, bytes] : lastOfKey)
            if (written.at(key + ".IFF") != *bytes) __builtin_trap();
        for (const auto& [name, bytes] : files) {
            if (quarvane::namesEqualIgnoringCase(name, "MISC.DAT")) {
                if (written.at("MISC.DAT") != bytes) __builtin_trap();
                break;
            }
        }
        const auto count = static_cast<std::int64_t>(state.levelObjects().size());
        for (std::int64_t n = -1; n <= count + 1; ++n) (void)state.describeObj(n);
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
