// Script positions: the block starts, names and nesting of arbitrary script bytes. The input's first
// two bytes are the block number (signed 16 bits) and the next four the offset (signed 32 bits); the
// rest is the script file.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "save/ScriptPositions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quarvane::ByteView input(data, size);
    const std::int64_t block = size >= 2 ? quarvane::s16(input, 0) : 1;
    const std::int64_t pc = size >= 6 ? quarvane::s32(input, 2) : 0;
    const quarvane::ByteView text = input.subspan(std::min<std::size_t>(size, 6));

    const std::vector<quarvane::ScriptBlockStart> starts = quarvane::scriptBlockStarts(text);
    const std::vector<std::string> names = quarvane::scriptBlockNames(text);
    if (names.size() != starts.size()) __builtin_trap();
    std::int64_t previous = -1;
    for (const quarvane::ScriptBlockStart& start : starts) {
        if (start.offset <= previous || start.offset >= static_cast<std::int64_t>(text.size())) __builtin_trap();
        const std::uint8_t c = text[static_cast<std::size_t>(start.offset)];
        if (start.timeline != (c == '[') || (c != '[' && c != '{' && c != ':')) __builtin_trap();
        previous = start.offset;
    }
    const quarvane::SaveWrite::Nesting nesting = quarvane::blockNestingIn(text, starts, block, pc);
    if (nesting.depth < 1) __builtin_trap();
    if ((block < 1 || block > static_cast<std::int64_t>(starts.size())) && nesting != quarvane::SaveWrite::Nesting{})
        __builtin_trap();
    return 0;
}
