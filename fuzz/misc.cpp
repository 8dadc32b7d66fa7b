// Reads any bytes as MISC.DAT; an accepted file is written back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "save/Misc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const quarvane::Misc misc{quarvane::ByteView(data, size)};
        const quarvane::Bytes again = misc.encode();
        if (!std::equal(again.begin(), again.end(), data, data + size)) __builtin_trap();
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
