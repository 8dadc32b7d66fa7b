// Reads any bytes as a save Flex archive and writes it back: what parse accepts, encode reproduces
// (but for the offsets of empty entries, which it writes as 0).
#include <cstddef>
#include <cstdint>

#include "save/SaveFlex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const quarvane::SaveFlex flex = quarvane::SaveFlex::parse(quarvane::ByteView(data, size));
        const quarvane::Bytes again = flex.encode();
        if (again.size() != size) __builtin_trap();
        if (quarvane::SaveFlex::parse(again) != flex) __builtin_trap();
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
